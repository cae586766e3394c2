#pragma once
// The rows every language chooser shows, in order: the system choice (named
// after the language the system resolves to), then all 37 languages by
// English name. The kit's picker, its menu button and the main menu's
// Language submenu build their entries from here, so they never disagree.

#include "localization/PelkLanguage.h"

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

struct PelkLanguageRow {
    std::optional<PelkLanguage> language; // none: the system choice
    QString text;
    bool checked = false;

    bool isSystem() const { return !language.has_value(); }
    // "system" or the language's code.
    QString code() const;
    friend bool operator==(const PelkLanguageRow &, const PelkLanguageRow &) = default;
};

namespace PelkLanguageRows {

// "Türkçe (Turkish)": the language's display name, its native part isolated
// (FSI … PDI) when it is written right to left, so every row reads the same way.
QString rowText(PelkLanguage language);
// The native name, isolated when it is written right to left.
QString isolatedNativeName(PelkLanguage language);
// "System Language (Deutsch)", the label in `uiLanguage`.
QString systemRowText(PelkLanguage uiLanguage);
// The system row, then the 37 languages. The check mark sits on the system
// row while following the system, otherwise on `shown`.
QList<PelkLanguageRow> build(PelkLanguage shown, bool followingSystem);
// Index of the checked row.
int checkedIndex(const QList<PelkLanguageRow> &rows);
// Right to left for ar, fa and he.
Qt::LayoutDirection layoutDirection(PelkLanguage language);

} // namespace PelkLanguageRows
