#pragma once
// Bounded undo and redo stacks of whole workspaces, owned by its caller and
// kept only in memory.
//
// A step recorded with its result (recordMutation) is undone field by
// field: undo and redo put back only the fields that step changed, on the
// workspace as it is when they run, so what other writers added, changed or
// removed since stays, in the records the step touched too. It is the
// workspace merge with the step's result as the base, the side it goes back
// to as ours and the workspace now as theirs, so:
//  - a field both the step and someone else changed since goes back: the
//    user asked for their own change to be taken back, and the merge's
//    exceptions hold (lists of strings as sets: only what the step added or
//    removed is taken back; subtasks by id; fields that hold together go
//    back together);
//  - a record the step removed comes back as the step saw it;
//  - a record the step added is removed, even when someone changed it
//    since: it exists only by the step. Their change is not lost: redo puts
//    the record back as undo found it.
// A step recorded without its result (recordBeforeMutation) puts its whole
// workspace back.
//
// Only the newest entry of each stack is kept whole (a copy of the caller's
// snapshot, sharing its lists). Each older one is kept as the difference
// from the entry above it, so forty one-task changes cost a few records
// each, not forty arrays of every task: at 50,000 tasks an array alone is
// about 14 MB. Taking the newest entry rebuilds the one below it whole.

#include "engine/WorkspaceDelta.h"
#include "engine/WorkspaceHistoryEntry.h"

#include <QString>

#include <deque>
#include <optional>
#include <variant>

class TaskUndoHistoryEngine {
public:
    // A bound below 1 is raised to 1.
    explicit TaskUndoHistoryEngine(qint64 maxEntries);

    // Call before changing the workspace: remembers `before` with the change's
    // labels and forgets everything that could be redone.
    void recordBeforeMutation(const TaskWorkspaceSnapshot &before, const QString &labelEN, const QString &labelTR);
    // The same for a change that turned `before` into `after`: undoing it
    // reverts only the records that differ between the two.
    void recordMutation(const TaskWorkspaceSnapshot &before, const TaskWorkspaceSnapshot &after, const QString &labelEN,
                        const QString &labelTR);
    // The newest undo entry, whose snapshot becomes the current workspace
    // (for a step recorded with its result: `current` with that step's
    // records put back); `current` becomes redoable under the same labels.
    // Nothing when empty.
    std::optional<WorkspaceHistoryEntry> undo(const TaskWorkspaceSnapshot &current);
    // The mirror image of undo.
    std::optional<WorkspaceHistoryEntry> redo(const TaskWorkspaceSnapshot &current);
    void clear();
    // From now on every step held puts its whole workspace back, as after a
    // change that replaced the workspace whole (an imported backup): its
    // records say nothing about what a step did to the new one.
    void keepWholeSnapshots();

    bool canUndo() const { return !m_undoStack.empty(); }
    bool canRedo() const { return !m_redoStack.empty(); }
    qint64 undoCount() const { return qint64(m_undoStack.size()); }
    qint64 redoCount() const { return qint64(m_redoStack.size()); }
    std::optional<QString> nextUndoLabelEN() const;
    std::optional<QString> nextUndoLabelTR() const;
    std::optional<QString> nextRedoLabelEN() const;
    std::optional<QString> nextRedoLabelTR() const;
    qint64 maxEntries() const { return m_maxEntries; }
    // Room for records in the arrays both stacks hold: what the history
    // costs beyond the workspaces it was given.
    qint64 heldRecords() const;

private:
    struct Step {
        std::variant<TaskWorkspaceSnapshot, WorkspaceDelta> state; // whole only at the top
        QString labelEN;
        QString labelTR;
        // From `state` to what the step made of it; none: put `state` back whole.
        std::optional<WorkspaceDelta> change;
    };
    using Stack = std::deque<Step>; // oldest first

    void push(Stack &stack, TaskWorkspaceSnapshot state, const QString &labelEN, const QString &labelTR,
              std::optional<WorkspaceDelta> change) const;
    // Takes the newest step of `from` and makes `current` its other side in `to`.
    std::optional<WorkspaceHistoryEntry> take(Stack &from, Stack &to, const TaskWorkspaceSnapshot &current) const;

    qint64 m_maxEntries;
    Stack m_undoStack;
    Stack m_redoStack;
};
