#pragma once
// Smart lenses, the combined task filter, fuzzy matching, the tag cloud and
// the daily shutdown review. Pure functions: the time and the calendar come
// from the caller.

#include "models/DailyShutdownSummary.h"
#include "models/FocusSummary.h"
#include "models/PelkTaskItem.h"
#include "models/TagCloudEntry.h"
#include "models/TaskEnums.h"
#include "models/TaskProject.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "models/TaskSmartLens.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace TaskSmartFilterEngine {

// The tasks of `tasks` that pass the lens, the project, the priority, the tag
// and the search text, in input order; archived tasks never pass. Blockers are
// looked up in `allTasks`, project names (for the search) in `projects`.
QList<PelkTaskItem> filter(const QList<PelkTaskItem> &tasks, const QList<PelkTaskItem> &allTasks,
                           const QList<TaskProject> &projects, TaskSmartLens lens,
                           const std::optional<QUuid> &projectID, const std::optional<TaskPriority> &priority,
                           const std::optional<QString> &tag, const QString &query, const QDateTime &now,
                           const Calendar &calendar);

// How many tasks `filter` keeps for each lens alone (no project, priority,
// tag or text), in the order of TaskSmartLens::allCases(), in one pass.
QList<qint64> countsByLens(const QList<PelkTaskItem> &tasks, const QList<PelkTaskItem> &allTasks, const QDateTime &now,
                           const Calendar &calendar);

// 200 for the whole text, 150 for a prefix, 100 for a substring, else a
// subsequence score (0 when the query's characters do not all appear in
// order). Compares lower-cased user-perceived characters; a blank query
// scores 1.
qint64 fuzzyScore(const QString &query, const QString &candidate);

// The tags of open tasks, trimmed and lower-cased, most used first, equal
// counts in code-point order; at most max(limit, 1) entries.
QList<TagCloudEntry> tagCloud(const QList<PelkTaskItem> &tasks, qint64 limit);

// The end-of-day review for the day of `now`: tasks finished today, today's
// list still open, the remaining estimates due tomorrow, and the day's focus
// from the focus summary (when there is one) or the finished tasks.
DailyShutdownSummary buildDailyShutdown(const TaskWorkspaceSnapshot &workspace,
                                        const std::optional<FocusSummary> &focusSummary, const QDateTime &now,
                                        const Calendar &calendar);

// The review as a short Markdown stand-up note, in Turkish or English.
QString exportShutdownStandupMarkdown(const DailyShutdownSummary &summary, bool languageIsTR);

} // namespace TaskSmartFilterEngine
