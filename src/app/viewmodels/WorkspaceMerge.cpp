#include "WorkspaceMerge.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// One list of records after another process wrote while our changes waited:
// theirs, with what we added, changed or removed since the file last held
// `base` on top. A record they removed that we did not touch stays removed;
// one we changed stays. Records we put ahead of every older one stay ahead.
template <typename Record>
QList<Record> mergeRecords(const QList<Record> &base, const QList<Record> &mine, const QList<Record> &theirs)
{
    QHash<QUuid, qsizetype> inBase;
    QHash<QUuid, qsizetype> inMine;
    for (qsizetype i = 0; i < base.size(); ++i)
        inBase.insert(base[i].id, i);
    for (qsizetype i = 0; i < mine.size(); ++i)
        inMine.insert(mine[i].id, i);
    const auto ours = [&](const Record &r) {
        const auto b = inBase.constFind(r.id);
        return b == inBase.cend() || !(base[*b] == r);
    };
    QList<Record> merged;
    merged.reserve(std::max(mine.size(), theirs.size()));
    QSet<QUuid> placed;
    qsizetype lead = 0;
    while (lead < mine.size() && !inBase.contains(mine[lead].id))
        ++lead;
    QSet<QUuid> inTheirs;
    for (const Record &t : theirs)
        inTheirs.insert(t.id);
    for (qsizetype i = 0; i < lead; ++i)
        if (!inTheirs.contains(mine[i].id) && !placed.contains(mine[i].id)) {
            merged.append(mine[i]);
            placed.insert(mine[i].id);
        }
    for (const Record &t : theirs) {
        if (placed.contains(t.id))
            continue;
        const auto m = inMine.constFind(t.id);
        if (m == inMine.cend()) {
            if (!inBase.contains(t.id))
                merged.append(t); // theirs alone
            // else: we removed it
        } else {
            merged.append(ours(mine[*m]) ? mine[*m] : t);
        }
        placed.insert(t.id);
    }
    for (const Record &r : mine)
        if (!placed.contains(r.id) && ours(r)) {
            merged.append(r);
            placed.insert(r.id);
        }
    return merged;
}

} // namespace

TaskWorkspaceSnapshot WorkspaceMerge::merge(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &mine,
                                            TaskWorkspaceSnapshot theirs)
{
    theirs.projects = mergeRecords(base.projects, mine.projects, theirs.projects);
    theirs.tasks = mergeRecords(base.tasks, mine.tasks, theirs.tasks);
    theirs.timeBlocks = mergeRecords(base.timeBlocks, mine.timeBlocks, theirs.timeBlocks);
    if (!(mine.settings == base.settings))
        theirs.settings = mine.settings;
    return theirs;
}

