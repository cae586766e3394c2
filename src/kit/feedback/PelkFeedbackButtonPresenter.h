#pragma once
// The feedback button's rules: its texts in the button's language, which
// look shows what, and the click, which opens the web feedback page with the
// button's own fields. The QML button only lays these out.

#include "cloud/PelkFeedbackKind.h"
#include "foundation/PelkAppVersion.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PelkFeedbackButtonPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY changed)
    Q_PROPERTY(QString shortVersion READ shortVersion WRITE setShortVersion NOTIFY changed)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    // "compactIcon" or "labeledPill".
    Q_PROPERTY(QString buttonStyle READ buttonStyle WRITE setButtonStyle NOTIFY changed)
    // A text overrides the site's address; anything else (undefined) means none.
    Q_PROPERTY(QVariant baseURL READ baseURL WRITE setBaseURL NOTIFY changed)

    Q_PROPERTY(bool showsTitle READ showsTitle NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ tooltip NOTIFY changed)
    Q_PROPERTY(QString symbolName READ symbolName CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)

public:
    using Opener = std::function<void(const QString &appName, const PelkAppVersion &, PelkFeedbackKind, PelkLanguage,
                                      const std::optional<QString> &baseURL)>;

    explicit PelkFeedbackButtonPresenter(QObject *parent = nullptr);

    QString appName() const { return m_appName; }
    void setAppName(const QString &value);
    QString shortVersion() const { return m_shortVersion; }
    void setShortVersion(const QString &value);
    QString kind() const { return m_kind.rawValue(); }
    // Unknown kinds are ignored.
    void setKind(const QString &value);
    QString language() const { return m_language.rawValue(); }
    // Unknown codes mean English.
    void setLanguage(const QString &code);
    QString buttonStyle() const { return m_labeled ? QStringLiteral("labeledPill") : QStringLiteral("compactIcon"); }
    void setButtonStyle(const QString &style);
    QVariant baseURL() const { return m_baseURL ? QVariant(*m_baseURL) : QVariant(); }
    void setBaseURL(const QVariant &value);

    bool showsTitle() const { return m_labeled; }
    QString title() const;
    QString tooltip() const;
    static QString symbolName() { return QStringLiteral("bubble.left.and.exclamationmark.bubble.right"); }
    bool rightToLeft() const { return m_language.isRTL(); }

    // Where a click goes; the default opens the page in the browser.
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    Q_INVOKABLE void activate();

Q_SIGNALS:
    void changed();

private:
    QString m_appName;
    QString m_shortVersion;
    PelkFeedbackKind m_kind = PelkFeedbackKind::feature;
    PelkLanguage m_language = PelkLanguage::en;
    bool m_labeled = false;
    std::optional<QString> m_baseURL;
    Opener m_opener;
};
