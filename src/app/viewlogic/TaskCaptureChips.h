#pragma once
// The preview chips of a natural-language capture line, as the Today card
// and the quick-capture panel show them: priority and estimate always, then
// the project, each tag, the due date and the repetition when the parser
// read them. Rows for a PresenterRowsModel with the roles below, keyed by
// the chip's kind ("priority", "estimate", "project", "tag:<tag>", "due",
// "repeat").

#include "rows/PresenterRowsModel.h"

#include "localization/PelkLanguage.h"
#include "models/ParsedTaskDraft.h"
#include "time/Calendar.h"

#include <QList>
#include <QObject>

namespace TaskCaptureChips {
Q_NAMESPACE

enum Role { KeyRole = Qt::UserRole, TextRole, TintRole, FillRole };
Q_ENUM_NS(Role)

// `fillOpacity` is how strongly each chip's capsule takes its tint. The due
// date reads "d MMM HH:mm" in the default locale, in the calendar's zone.
QList<PresenterRowsModel::Row> rows(const ParsedTaskDraft &draft, const Calendar &calendar, PelkLanguage language,
                                    double fillOpacity);

} // namespace TaskCaptureChips
