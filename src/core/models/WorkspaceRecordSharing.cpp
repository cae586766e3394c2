/*
 * Goes through the project, task and time block lists of two snapshots and puts the older copy in
 * place of each equal record, so that Qt's implicitly shared data is held once.
 */
#include "WorkspaceRecordSharing.h"

#include <QHash>

namespace {

template <typename Record>
void shareRecords(QList<Record> &fresh, const QList<Record> &previous)
{
    // Both lists already use one buffer, so there is nothing to compare.
    if (fresh.constData() == previous.constData())
        return;
    if (fresh == previous) {
        fresh = previous;
        return;
    }
    QHash<QUuid, qsizetype> byId; // built only once the two orders part
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        // Reading through as_const keeps the list from detaching when nothing gets replaced.
        const Record &record = std::as_const(fresh)[i];
        const Record *old = nullptr;
        if (i < previous.size() && previous[i].id == record.id) {
            old = &previous[i];
        } else {
            if (byId.isEmpty())
                for (qsizetype k = 0; k < previous.size(); ++k)
                    byId.insert(previous[k].id, k);
            const auto at = byId.constFind(record.id);
            if (at != byId.cend())
                old = &previous[*at];
        }
        // The same id may carry edited content, so only full equality permits the swap.
        if (old && *old == record)
            fresh[i] = *old;
    }
}

} // namespace

void WorkspaceRecordSharing::shareUnchanged(TaskWorkspaceSnapshot &fresh, const TaskWorkspaceSnapshot &previous)
{
    shareRecords(fresh.projects, previous.projects);
    shareRecords(fresh.tasks, previous.tasks);
    shareRecords(fresh.timeBlocks, previous.timeBlocks);
}
