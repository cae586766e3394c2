#pragma once
// Picking tasks and projects out of a workspace the way every front end
// does: the list filters, id-prefix lookup and project lookup by name. Pure
// functions over the records; the caller supplies `now` and the calendar.

#include "models/PelkTaskItem.h"
#include "models/TaskProject.h"
#include "time/Calendar.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace TaskQuery {

enum class ListFilter {
    today,    // the today list, in its own order
    overdue,  // open and due before today
    inbox,    // status inbox
    all,      // everything but archived, done included
};

// Workspace order, except the today list, which keeps its ranking.
QList<PelkTaskItem> select(const QList<PelkTaskItem> &tasks, ListFilter filter, const QDateTime &now,
                           const Calendar &calendar);

// Whether `select` can show the task under `filter`. Leaving out tasks it
// cannot show does not change what `select` returns, provided none of them
// shares an id with a task left in: the today list looks prerequisites up by
// id among all the tasks it is given.
bool canShow(const PelkTaskItem &task, ListFilter filter, const QDateTime &now, const Calendar &calendar);
// What `canShow` says of any task of this status, where the status alone
// decides; nothing where the rest of the task matters too.
std::optional<bool> canShowByStatus(ListFilter filter, TaskStatus status);

// Open tasks whose canonical id text starts with `prefix` (any letter case),
// in workspace order; a task repeated under one id counts once.
QList<PelkTaskItem> openTasksMatchingPrefix(const QList<PelkTaskItem> &tasks, const QString &prefix);

// Project names match regardless of letter case, with the dotted and dotless
// i of Turkish (İ, I, ı, i) taken as one letter.
QString projectNameKey(QStringView name);
// The first project (archived ones included) whose name matches.
std::optional<QUuid> findProjectByName(const QList<TaskProject> &projects, const QString &name);

// Lower case for tags: "İ" becomes a plain "i", not "i" with a combining dot.
QString lowerTag(QStringView tag);

} // namespace TaskQuery
