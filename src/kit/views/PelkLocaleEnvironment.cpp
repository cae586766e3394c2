/*
 * Answers locale and direction questions for a language code. Both go through languageOf, so an
 * unknown code gets the English locale and the English direction together.
 */
#include "views/PelkLocaleEnvironment.h"

#include "localization/PelkLanguage.h"
#include "views/PelkLanguageRows.h"

namespace {
PelkLanguage languageOf(const QString &code)
{
    return PelkLanguage::fromRaw(code).value_or(PelkLanguage::en);
}
} // namespace

QLocale PelkLocaleEnvironment::localeFor(const QString &code)
{
    return languageOf(code).locale();
}

bool PelkLocaleEnvironment::isRightToLeft(const QString &code)
{
    return PelkLanguageRows::layoutDirection(languageOf(code)) == Qt::RightToLeft;
}
