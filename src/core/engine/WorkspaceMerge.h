#pragma once
// One side's changes put on top of another's: the studio's on what another
// writer wrote meanwhile, and an undo or redo on what the workspace holds
// now.

#include "models/TaskWorkspaceSnapshot.h"

namespace WorkspaceMerge {

// Theirs, with what `mine` added, changed or removed since both held `base`
// on top, record by record: a record they removed that we did not touch
// stays removed; one we removed stays removed; records we put ahead of every
// older one stay ahead.
//
// A record only one side changed is that side's. A record both sides changed
// is merged field by field, over the record's own JSON form, so that a field
// added later is merged like every other (members a newer version wrote
// included). A field only one side changed is that side's; one both changed
// is merged by its row of the record's table of rules:
//  - ours (the user's latest): any field without a row of its own, a nested
//    object (recurrence, focus profile) counting as one field;
//  - as a set: a list of strings (tags, blocking tasks), theirs without
//    what we removed, then what we added;
//  - by id: a list of objects with ids (subtasks), merged as the records
//    are, field by field;
//  - as a counter: a count both sides added to (a task's focus seconds and
//    pomodoros) is ours + theirs - base; ours when either side lowered it;
//  - together: fields that only hold together are one field, ours when we
//    changed any of them (a task's status and completion time, the
//    workday's first and last hour, the mini panel's origin).
// A field without a row is merged as a set or by id when its lists have
// that shape.
// Settings both sides changed are merged the same way, setting by setting.
TaskWorkspaceSnapshot merge(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &mine,
                            TaskWorkspaceSnapshot theirs);

// One record (or the settings) both sides may have changed since `base`,
// merged field by field by the rules above.
PelkTaskItem mergeRecord(const PelkTaskItem &base, const PelkTaskItem &mine, const PelkTaskItem &theirs);
TaskProject mergeRecord(const TaskProject &base, const TaskProject &mine, const TaskProject &theirs);
TimeBlockSlot mergeRecord(const TimeBlockSlot &base, const TimeBlockSlot &mine, const TimeBlockSlot &theirs);
TaskWorkspaceSettings mergeRecord(const TaskWorkspaceSettings &base, const TaskWorkspaceSettings &mine,
                                  const TaskWorkspaceSettings &theirs);

} // namespace WorkspaceMerge
