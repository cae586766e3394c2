#pragma once
// The version badge button: the badge's text ("v1.4.0", with " (1042)" when
// the build is shown), its tooltip, which always names the build, and whether
// the version-and-logs sheet is presented. The badge opens the sheet; its
// close button, Escape or the window manager's close end it.

#include "localization/PelkLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PelkVersionBadgePresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Empty: the main bundle's version with the suite's fallbacks.
    Q_PROPERTY(QString shortVersion READ shortVersion WRITE setShortVersion NOTIFY changed)
    Q_PROPERTY(QString buildNumber READ buildNumber WRITE setBuildNumber NOTIFY changed)
    Q_PROPERTY(bool showBuild READ showBuild WRITE setShowBuild NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    explicit PelkVersionBadgePresenter(QObject *parent = nullptr) : QObject(parent) {}

    QString shortVersion() const;
    void setShortVersion(const QString &value);
    QString buildNumber() const;
    void setBuildNumber(const QString &value);
    bool showBuild() const { return m_showBuild; }
    void setShowBuild(bool show);
    QString language() const { return m_language.rawValue(); }
    void setLanguage(const QString &code);

    static QString badgeText(const QString &shortVersion, const QString &buildNumber, bool showBuild);
    QString badgeText() const { return badgeText(shortVersion(), buildNumber(), m_showBuild); }
    QString tooltip() const;

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);
    Q_INVOKABLE void present() { setPresented(true); }
    Q_INVOKABLE void dismiss() { setPresented(false); }

Q_SIGNALS:
    void changed();
    void isPresentedChanged();

private:
    QString m_shortVersion;
    QString m_buildNumber;
    bool m_showBuild = false;
    PelkLanguage m_language = PelkLanguage::en;
    bool m_presented = false;
};
