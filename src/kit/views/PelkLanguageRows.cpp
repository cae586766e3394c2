#include "views/PelkLanguageRows.h"

#include "localization/PelkLocalizationStore.h"

QString PelkLanguageRow::code() const
{
    return language ? language->rawValue() : QString::fromLatin1(PelkLanguage::systemPreferenceCode);
}

namespace PelkLanguageRows {

QString isolatedNativeName(PelkLanguage language)
{
    // A right-to-left name at the start of a row would turn the whole row
    // right to left ("(Arabic) العربية"); isolated, it only orders itself.
    const QString native = language.nativeName();
    return language.isRTL() ? QChar(0x2068) + native + QChar(0x2069) : native;
}

QString rowText(PelkLanguage language)
{
    // The display name starts with the native name.
    const QString display = language.displayName();
    return isolatedNativeName(language) + QStringView(display).mid(language.nativeName().size());
}

QString systemRowText(PelkLanguage uiLanguage)
{
    return pelkText(QStringLiteral("System Language"), QStringLiteral("Sistem Dili"), uiLanguage) + u" ("
           + isolatedNativeName(PelkLanguage::systemResolved()) + u')';
}

QList<PelkLanguageRow> build(PelkLanguage shown, bool followingSystem)
{
    QList<PelkLanguageRow> rows;
    const QList<PelkLanguage> languages = PelkLanguage::sortedCases();
    rows.reserve(languages.size() + 1);
    rows.append({std::nullopt, systemRowText(shown), followingSystem});
    for (PelkLanguage language : languages)
        rows.append({language, rowText(language), !followingSystem && language == shown});
    return rows;
}

int checkedIndex(const QList<PelkLanguageRow> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).checked)
            return i;
    return 0;
}

Qt::LayoutDirection layoutDirection(PelkLanguage language)
{
    return language.isRTL() ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace PelkLanguageRows
