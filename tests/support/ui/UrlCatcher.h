#pragma once
// Stands in for the desktop's browser: takes the http(s) URLs that
// QDesktopServices::openUrl hands out, so a test sees exactly what would
// have been opened. Other schemes are counted, never opened.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace PelkTest {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    ~UrlCatcher() override { uninstall(); }

    void install()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "take");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "take");
        for (const char *scheme : {"file", "javascript", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "takeOther");
    }
    void uninstall()
    {
        for (const char *scheme : {"https", "http", "file", "javascript", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QStringList urls() const { return m_urls; }
    int otherSchemes() const { return m_other; }
    void clear()
    {
        m_urls.clear();
        m_other = 0;
    }

public Q_SLOTS:
    void take(const QUrl &url) { m_urls.append(url.toString(QUrl::FullyEncoded)); }
    void takeOther(const QUrl &) { ++m_other; }

private:
    QStringList m_urls;
    int m_other = 0;
};

} // namespace PelkTest
