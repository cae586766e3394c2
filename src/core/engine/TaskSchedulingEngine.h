#pragma once
// Ranking, dependencies, time-boxing, recurrence and focus-rule merge over
// the workspace's tasks. Pure functions: time and calendar come from the
// caller; lists keep their input order unless stated.

#include "models/PelkTaskItem.h"
#include "models/ProjectRule.h"
#include "models/TaskProject.h"
#include "models/TaskWorkspaceSettings.h"
#include "models/TimeBlockSlot.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class TaskDependencyIndex;

namespace TaskSchedulingEngine {

// ---- Ranking ----------------------------------------------------------------

// Urgency of a task, higher is more urgent; -10000 for a completed task.
// Dependents and blockers are looked up in `allTasks`. Always a whole number.
double priorityScore(const PelkTaskItem &task, const QList<PelkTaskItem> &allTasks, const QDateTime &now,
                     const Calendar &calendar);

// priorityScore of each of `tasks`, in order, against `allTasks`: one shared
// look-up of `allTasks` serves every task, where a call per task would build
// it anew each time.
QList<double> priorityScores(const QList<PelkTaskItem> &tasks, const QList<PelkTaskItem> &allTasks,
                             const QDateTime &now, const Calendar &calendar);

// Open tasks that are in progress, pinned, overdue or due today, highest score
// first; equal scores keep their input order.
QList<PelkTaskItem> todayTasks(const QList<PelkTaskItem> &tasks, const QDateTime &now, const Calendar &calendar);

// Open tasks, without the blocked ones unless `includeBlocked`, highest score
// first, then oldest first; the first element is the next best task.
QList<PelkTaskItem> rankedActionableQueue(const QList<PelkTaskItem> &tasks, bool includeBlocked, const QDateTime &now,
                                          const Calendar &calendar);

// ---- Dependencies -----------------------------------------------------------

// The open tasks of `tasks` that `task` lists as prerequisites, in the order it
// lists them (twice when listed twice). Ids without a task are ignored.
QList<PelkTaskItem> unresolvedBlockers(const PelkTaskItem &task, const QList<PelkTaskItem> &tasks);
// The same over an index built once, for callers that ask for many tasks of one list.
QList<PelkTaskItem> unresolvedBlockers(const PelkTaskItem &task, const TaskDependencyIndex &index);

// Status blocked, or at least one unresolved prerequisite.
bool isBlocked(const PelkTaskItem &task, const QList<PelkTaskItem> &tasks);

// Whether making `addingBlocker` a prerequisite of `taskID` would close a
// cycle (a task blocking itself included).
bool wouldCreateCycle(const QUuid &taskID, const QUuid &addingBlocker, const QList<PelkTaskItem> &tasks);

// The open tasks that list `completedTaskID` as a prerequisite and whose only
// unresolved prerequisite is that task, in list order. Pass the list as it was
// before the completion.
QList<PelkTaskItem> tasksNewlyUnblocked(const QUuid &completedTaskID, const QList<PelkTaskItem> &tasks);

// ---- Time-boxing ------------------------------------------------------------

// New blocks for the best actionable tasks without a block on `dayKey`, placed
// into the free time of the workday window, in placement order. Proposes
// only: nothing is changed. `newId` supplies block identifiers (fresh random
// ones when empty).
QList<TimeBlockSlot> autoTimeboxDay(const QString &dayKey, const QList<PelkTaskItem> &tasks,
                                    const QList<TimeBlockSlot> &existingBlocks, const TaskWorkspaceSettings &settings,
                                    const QDateTime &now, const Calendar &calendar,
                                    const std::function<QUuid()> &newId = {});

// ---- Recurrence and focus rules --------------------------------------------

// The next copy of a recurring task, stepped from its due date (or from the
// completion moment when it has none); nothing for a task that does not recur.
// `newId` supplies identifiers (fresh random ones when empty).
std::optional<PelkTaskItem> nextRecurringOccurrence(const PelkTaskItem &task, const QDateTime &completedAt,
                                                    const Calendar &calendar,
                                                    const std::function<QUuid()> &newId = {});

// The focus application's project rules with the active projects merged in:
// a rule with the project's name (any letter case) is updated in place,
// otherwise a rule is appended. Nothing is removed. `newId` supplies the new
// rules' identifiers (fresh random ones when empty).
QList<ProjectRule> mergeProjectRules(const QList<TaskProject> &projects, const QList<ProjectRule> &rules,
                                     const std::function<QUuid()> &newId = {});

} // namespace TaskSchedulingEngine
