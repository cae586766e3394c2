/*
 * Works out the version badge's text and tooltip from two optional overrides and the bundle's
 * version, and tracks whether the sheet is open. Setters signal only on a real change. The texts
 * are computed on each read, so one shared signal covers them all, while the sheet's state has its
 * own.
 */
#include "views/PelkVersionBadgePresenter.h"

#include "foundation/PelkAppVersion.h"
#include "localization/PelkLocalizationStore.h"

QString PelkVersionBadgePresenter::shortVersion() const
{
    // The fallback is resolved on read and not stored, so setting an empty string later returns to
    // the bundle's version.
    return m_shortVersion.isEmpty() ? PelkAppVersion::current(PelkBundle::main()).shortVersion : m_shortVersion;
}

void PelkVersionBadgePresenter::setShortVersion(const QString &value)
{
    if (value == m_shortVersion)
        return;
    m_shortVersion = value;
    Q_EMIT changed();
}

QString PelkVersionBadgePresenter::buildNumber() const
{
    return m_buildNumber.isEmpty() ? PelkAppVersion::current(PelkBundle::main()).buildNumber : m_buildNumber;
}

void PelkVersionBadgePresenter::setBuildNumber(const QString &value)
{
    if (value == m_buildNumber)
        return;
    m_buildNumber = value;
    Q_EMIT changed();
}

void PelkVersionBadgePresenter::setShowBuild(bool show)
{
    if (show == m_showBuild)
        return;
    m_showBuild = show;
    Q_EMIT changed();
}

void PelkVersionBadgePresenter::setLanguage(const QString &code)
{
    // An unknown code becomes English before the comparison, so passing one while English is
    // already set signals nothing.
    const PelkLanguage language = PelkLanguage::fromRaw(code).value_or(PelkLanguage::en);
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT changed();
}

QString PelkVersionBadgePresenter::badgeText(const QString &shortVersion, const QString &buildNumber, bool showBuild)
{
    const PelkAppVersion version(shortVersion, buildNumber);
    return showBuild ? version.detailedDisplay() : version.tag();
}

QString PelkVersionBadgePresenter::tooltip() const
{
    const QString version = PelkAppVersion(shortVersion(), buildNumber()).detailedDisplay();
    return pelkText(u"Version " + version + u" — Click to view Release History & Logs",
                    u"Sürüm " + version + u" — Sürüm Geçmişi ve Logları görmek için tıklayın", m_language);
}

void PelkVersionBadgePresenter::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    Q_EMIT isPresentedChanged();
}
