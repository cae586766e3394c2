#pragma once
// Bounded undo and redo stacks of whole workspaces, owned by its caller and
// kept only in memory.
//
// Entries are copies of the caller's snapshots, but the snapshot's lists are
// implicitly shared: a copy costs a few reference counts, and the records
// themselves (texts, tags, subtasks) stay shared even after the caller's list
// detaches to change one task. Forty entries therefore cost forty list arrays
// at most, not forty copies of every text in the workspace.

#include "engine/WorkspaceHistoryEntry.h"

#include <QList>
#include <QString>

#include <optional>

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

    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    qint64 undoCount() const { return m_undoStack.size(); }
    qint64 redoCount() const { return m_redoStack.size(); }
    std::optional<QString> nextUndoLabelEN() const;
    std::optional<QString> nextUndoLabelTR() const;
    std::optional<QString> nextRedoLabelEN() const;
    std::optional<QString> nextRedoLabelTR() const;
    qint64 maxEntries() const { return m_maxEntries; }

private:
    void push(QList<WorkspaceHistoryEntry> &stack, WorkspaceHistoryEntry entry) const;

    qint64 m_maxEntries;
    QList<WorkspaceHistoryEntry> m_undoStack; // oldest first
    QList<WorkspaceHistoryEntry> m_redoStack; // oldest first
};
