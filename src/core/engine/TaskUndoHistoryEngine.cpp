#include "engine/TaskUndoHistoryEngine.h"

#include <algorithm>

TaskUndoHistoryEngine::TaskUndoHistoryEngine(qint64 maxEntries)
    : m_maxEntries(std::max<qint64>(maxEntries, 1))
{
}

void TaskUndoHistoryEngine::push(QList<WorkspaceHistoryEntry> &stack, WorkspaceHistoryEntry entry) const
{
    stack.append(std::move(entry));
    if (stack.size() > m_maxEntries)
        stack.remove(0, stack.size() - m_maxEntries);
}

void TaskUndoHistoryEngine::recordBeforeMutation(const TaskWorkspaceSnapshot &before, const QString &labelEN,
                                                 const QString &labelTR)
{
    push(m_undoStack, WorkspaceHistoryEntry(before, labelEN, labelTR));
    m_redoStack.clear();
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::undo(const TaskWorkspaceSnapshot &current)
{
    if (m_undoStack.isEmpty())
        return std::nullopt;
    WorkspaceHistoryEntry entry = m_undoStack.takeLast();
    // The labels travel with the change, so redo names the change undo named.
    push(m_redoStack, WorkspaceHistoryEntry(current, entry.labelEN, entry.labelTR));
    return entry;
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::redo(const TaskWorkspaceSnapshot &current)
{
    if (m_redoStack.isEmpty())
        return std::nullopt;
    WorkspaceHistoryEntry entry = m_redoStack.takeLast();
    push(m_undoStack, WorkspaceHistoryEntry(current, entry.labelEN, entry.labelTR));
    return entry;
}

void TaskUndoHistoryEngine::clear()
{
    m_undoStack.clear();
    m_redoStack.clear();
}

std::optional<QString> TaskUndoHistoryEngine::nextUndoLabelEN() const
{
    return canUndo() ? std::optional<QString>(m_undoStack.last().labelEN) : std::nullopt;
}

std::optional<QString> TaskUndoHistoryEngine::nextUndoLabelTR() const
{
    return canUndo() ? std::optional<QString>(m_undoStack.last().labelTR) : std::nullopt;
}

std::optional<QString> TaskUndoHistoryEngine::nextRedoLabelEN() const
{
    return canRedo() ? std::optional<QString>(m_redoStack.last().labelEN) : std::nullopt;
}

std::optional<QString> TaskUndoHistoryEngine::nextRedoLabelTR() const
{
    return canRedo() ? std::optional<QString>(m_redoStack.last().labelTR) : std::nullopt;
}
