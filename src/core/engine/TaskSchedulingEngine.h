#pragma once
// Ranking, dependencies, time-boxing, recurrence and focus-rule merge over
// the workspace's tasks. Pure functions: time and calendar come from the
// caller; lists keep their input order unless stated.

#include "models/PelkTaskItem.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

namespace TaskSchedulingEngine {

// The open tasks that list `completedTaskID` as a prerequisite and whose only
// unresolved prerequisite is that task, in list order. Pass the list as it was
// before the completion.
QList<PelkTaskItem> tasksNewlyUnblocked(const QUuid &completedTaskID, const QList<PelkTaskItem> &tasks);

// The next copy of a recurring task, stepped from its due date (or from the
// completion moment when it has none); nothing for a task that does not recur.
// `newId` supplies identifiers (fresh random ones when empty).
std::optional<PelkTaskItem> nextRecurringOccurrence(const PelkTaskItem &task, const QDateTime &completedAt,
                                                    const Calendar &calendar,
                                                    const std::function<QUuid()> &newId = {});

} // namespace TaskSchedulingEngine
