#pragma once
// What another writer (the CLI, a sync tool, a second copy of the app) puts
// at the workspace's place when it starts anew: a workspace of its own made
// at `now`, holding the one task it captured, as the store encodes it.

#include "models/TaskWorkspaceSnapshot.h"
#include "services/SharedProductivityStore.h"
#include "time/Calendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace PelkTest {

inline QByteArray anotherWritersNewStart(const QString &title, const QDateTime &now, const Calendar &calendar)
{
    TaskWorkspaceSnapshot theirs = TaskWorkspaceSnapshot::empty(now);
    SharedProductivityStore::captureTask(theirs, title, TaskStatus::todo, now, calendar);
    return theirs.encode();
}

} // namespace PelkTest
