/*
 * Turns a parsed capture draft into an ordered list of chip rows. One local helper appends each
 * row, so the order of its calls is the order of the list, and an optional part the draft lacks
 * adds no row.
 */
#include "TaskCaptureChips.h"

#include "presenters/StudioPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "localization/PelkLocalizationStore.h"

#include <QLocale>

namespace TaskCaptureChips {

QList<PresenterRowsModel::Row> rows(const ParsedTaskDraft &draft, const Calendar &calendar, PelkLanguage language,
                                    double fillOpacity)
{
    QList<PresenterRowsModel::Row> out;
    const auto chip = [&](const QString &key, const QString &text, const QColor &tint) {
        // The four values stand in the order of the Role enum: key, text, tint, fill. A change to
        // one order needs the same change in the other.
        out.append({key, text, tint, StudioPresenter::tinted(tint, fillOpacity)});
    };
    const auto paletteAccent = [](PelkProductPalette::Case palette) { return PelkProductPalette(palette).accentColor(); };
    chip(QStringLiteral("priority"), draft.priority.shortCode(), pelkColor(draft.priority.colorHex()));
    chip(QStringLiteral("estimate"), QStringLiteral("~%1m").arg(draft.estimatedMinutes), StudioPresenter::studioAccent());
    if (draft.projectName)
        chip(QStringLiteral("project"), QStringLiteral("#") + *draft.projectName, StudioPresenter::studioFocusAccent());
    // The tag is part of the key, so different tags get different keys: "home" gives the key
    // "tag:home" and the text "@home".
    for (const QString &tag : draft.tags)
        chip(QStringLiteral("tag:") + tag, QStringLiteral("@") + tag, paletteAccent(PelkProductPalette::deepViolet));
    // The month name follows the default locale, not `language`, which only the repeat chip uses.
    if (draft.dueDate)
        chip(QStringLiteral("due"),
             QLocale().toString(draft.dueDate->toTimeZone(calendar.timeZone()), QStringLiteral("d MMM HH:mm")),
             PelkGlassTokens::warning());
    if (draft.recurrence.isRecurring())
        chip(QStringLiteral("repeat"), pelkText(draft.recurrence.labelEN(), draft.recurrence.labelTR(), language),
             paletteAccent(PelkProductPalette::deepCyan));
    return out;
}

} // namespace TaskCaptureChips
