#pragma once
// Turns one typed line with English or Turkish keywords into a task draft:
// "Ship API cache #QuespoOn @backend !1 ~50m tomorrow 14:00 weekly".
// Pure: the same text, `now`, calendar and pomodoro length always give the
// same draft; every date is computed in the calendar passed in.

#include "models/ParsedTaskDraft.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QString>

namespace TaskNaturalLanguageParser {

// `defaultPomodoroMinutes` is the workspace's pomodoro length: the estimate
// when the line names none (at least 5) and the unit of "<n>p" tokens.
ParsedTaskDraft parse(const QString &text, const QDateTime &now, const Calendar &calendar, qint64 defaultPomodoroMinutes);

} // namespace TaskNaturalLanguageParser
