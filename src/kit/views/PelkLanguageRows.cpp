#include "views/PelkLanguageRows.h"

#include "localization/PelkLocalizationStore.h"

QString PelkLanguageRow::code() const
{
    return language ? language->rawValue() : QString::fromLatin1(PelkLanguage::systemPreferenceCode);
}

namespace PelkLanguageRows {

QString systemRowText(PelkLanguage uiLanguage)
{
    return pelkText(QStringLiteral("System Language"), QStringLiteral("Sistem Dili"), uiLanguage) + u" ("
           + PelkLanguage::systemResolved().nativeName() + u')';
}

QList<PelkLanguageRow> build(PelkLanguage shown, bool followingSystem)
{
    QList<PelkLanguageRow> rows;
    const QList<PelkLanguage> languages = PelkLanguage::sortedCases();
    rows.reserve(languages.size() + 1);
    rows.append({std::nullopt, systemRowText(shown), followingSystem});
    for (PelkLanguage language : languages)
        rows.append({language, language.displayName(), !followingSystem && language == shown});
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
