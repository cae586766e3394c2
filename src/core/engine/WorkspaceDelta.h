#pragma once
// What turns one workspace into another, kept small when the two differ in
// a few records: for each list of records, the one run of records that
// differs (everything before and after it is taken from the base), and the
// workspace's other fields whole. Applied to the base it was taken against,
// it gives back a workspace equal to the target.

#include "models/TaskWorkspaceSnapshot.h"

#include <QList>

template <typename Record>
struct RecordListDelta {
    qsizetype at = 0;       // records of the base kept in front
    qsizetype replaced = 0; // base records from `at` on that `records` stand for
    QList<Record> records;

    static RecordListDelta between(const QList<Record> &base, const QList<Record> &target)
    {
        RecordListDelta delta;
        if (base.constData() == target.constData() && base.size() == target.size()) {
            delta.at = base.size();
            return delta;
        }
        const qsizetype shorter = std::min(base.size(), target.size());
        qsizetype front = 0;
        while (front < shorter && base[front] == target[front])
            ++front;
        qsizetype back = 0;
        while (back < shorter - front && base[base.size() - 1 - back] == target[target.size() - 1 - back])
            ++back;
        delta.at = front;
        delta.replaced = base.size() - front - back;
        // A list changed throughout keeps the target's own array.
        delta.records = target.mid(front, target.size() - front - back);
        return delta;
    }

    QList<Record> applyTo(const QList<Record> &base) const
    {
        if (replaced == 0 && records.isEmpty())
            return base;
        if (at == 0 && replaced == base.size())
            return records;
        QList<Record> out;
        out.reserve(base.size() - replaced + records.size());
        out.append(base.constBegin(), base.constBegin() + at);
        out.append(records.constBegin(), records.constEnd());
        out.append(base.constBegin() + at + replaced, base.constEnd());
        return out;
    }
};

struct WorkspaceDelta {
    // The target with its record lists left empty; they come from the deltas.
    TaskWorkspaceSnapshot rest;
    RecordListDelta<TaskProject> projects;
    RecordListDelta<PelkTaskItem> tasks;
    RecordListDelta<TimeBlockSlot> timeBlocks;

    static WorkspaceDelta between(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &target);
    TaskWorkspaceSnapshot applyTo(const TaskWorkspaceSnapshot &base) const;
    // Room for records in the arrays the delta holds.
    qsizetype heldRecords() const;
};
