#pragma once
// Bounded undo and redo stacks of whole workspaces, owned by its caller and
// kept only in memory.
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
    // The newest undo entry, whose snapshot becomes the current workspace;
    // `current` becomes redoable under the same labels. Nothing when empty.
    std::optional<WorkspaceHistoryEntry> undo(const TaskWorkspaceSnapshot &current);
    // The mirror image of undo.
    std::optional<WorkspaceHistoryEntry> redo(const TaskWorkspaceSnapshot &current);
    void clear();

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
    };
    using Stack = std::deque<Step>; // oldest first

    void push(Stack &stack, TaskWorkspaceSnapshot state, const QString &labelEN, const QString &labelTR) const;
    static WorkspaceHistoryEntry pop(Stack &stack);

    qint64 m_maxEntries;
    Stack m_undoStack;
    Stack m_redoStack;
};
