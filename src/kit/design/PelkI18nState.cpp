/*
 * Keeps the interface language as a code, starting from the current language and following the
 * notifier through setLanguage, the same path a host uses.
 */
#include "design/PelkI18nState.h"

#include "localization/PelkLanguage.h"
#include "localization/PelkLanguageNotifier.h"
#include "localization/PelkLocalizationStore.h"

namespace {
PelkLanguage languageOf(const QString &code)
{
    return PelkLanguage::fromRaw(code).value_or(PelkLanguage::en);
}
} // namespace

PelkI18nState::PelkI18nState(QObject *parent)
    : QObject(parent), m_language(PelkLanguage::current().rawValue())
{
    connect(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange, this,
            [this](PelkLanguage language) { setLanguage(language.rawValue()); });
}

void PelkI18nState::setLanguage(const QString &code)
{
    // Normalised before the comparison, so an unknown code emits nothing while English is set.
    const QString normalised = languageOf(code).rawValue();
    if (normalised == m_language)
        return;
    m_language = normalised;
    Q_EMIT languageChanged();
}

bool PelkI18nState::rightToLeft() const
{
    return languageOf(m_language).isRTL();
}

QString PelkI18nState::resolve(const QString &language, const QString &en, const QString &tr) const
{
    // Uses the language passed in, not m_language, so the state stays untouched.
    return pelkText(en, tr, languageOf(language));
}
