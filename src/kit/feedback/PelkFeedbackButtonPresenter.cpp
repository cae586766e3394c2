/*
 * Holds the feedback button's settings and derives its look and texts from them. Each setter turns
 * its raw value into a typed one, stops if nothing changed, and otherwise emits the one shared
 * changed() signal. activate() passes the stored values to the opener, or to the browser when none
 * is set.
 */
#include "PelkFeedbackButtonPresenter.h"

#include "PelkFeedbackDesktop.h"
#include "localization/PelkLocalizationStore.h"

PelkFeedbackButtonPresenter::PelkFeedbackButtonPresenter(QObject *parent) : QObject(parent) {}

void PelkFeedbackButtonPresenter::setAppName(const QString &value)
{
    if (value == m_appName)
        return;
    m_appName = value;
    Q_EMIT changed();
}

void PelkFeedbackButtonPresenter::setShortVersion(const QString &value)
{
    if (value == m_shortVersion)
        return;
    m_shortVersion = value;
    Q_EMIT changed();
}

void PelkFeedbackButtonPresenter::setKind(const QString &value)
{
    // An unknown kind leaves the current one in place, whereas an unknown language code falls back
    // to English.
    const auto kind = PelkFeedbackKind::fromRaw(value);
    if (!kind || *kind == m_kind)
        return;
    m_kind = *kind;
    Q_EMIT changed();
}

void PelkFeedbackButtonPresenter::setLanguage(const QString &code)
{
    const PelkLanguage language = PelkLanguage::fromRaw(code).value_or(PelkLanguage::en);
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT changed();
}

void PelkFeedbackButtonPresenter::setButtonStyle(const QString &style)
{
    // Any other text, not just "compactIcon", selects the compact look.
    const bool labeled = style == u"labeledPill";
    if (labeled == m_labeled)
        return;
    m_labeled = labeled;
    Q_EMIT changed();
}

void PelkFeedbackButtonPresenter::setBaseURL(const QVariant &value)
{
    // Only a QString counts as an override. An empty string is still one, distinct from nullopt,
    // so changing between the two emits changed().
    std::optional<QString> url;
    if (value.typeId() == QMetaType::QString)
        url = value.toString();
    if (url == m_baseURL)
        return;
    m_baseURL = url;
    Q_EMIT changed();
}

QString PelkFeedbackButtonPresenter::title() const
{
    return pelkText(QStringLiteral("Send Feedback & Ideas"), QStringLiteral("Geri Bildirim & Fikir Gönder"), m_language);
}

QString PelkFeedbackButtonPresenter::tooltip() const
{
    return pelkText(QStringLiteral("Listening to you — Report a bug or share an idea"),
                    QStringLiteral("Sizi dinliyoruz — Hata bildir veya fikir paylaş"), m_language);
}

void PelkFeedbackButtonPresenter::activate()
{
    // The build number plays no part in the page link.
    const PelkAppVersion version(m_shortVersion, QString());
    // A set opener replaces the browser call entirely, including the address check made there.
    if (m_opener) {
        m_opener(m_appName, version, m_kind, m_language, m_baseURL);
        return;
    }
    PelkFeedbackService::openInBrowser(m_appName, version, m_kind, m_language, m_baseURL);
}
