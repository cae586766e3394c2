#include "engine/TaskUndoHistoryEngine.h"

#include <algorithm>

TaskUndoHistoryEngine::TaskUndoHistoryEngine(qint64 maxEntries)
    : m_maxEntries(std::max<qint64>(maxEntries, 1))
{
}

void TaskUndoHistoryEngine::push(Stack &stack, TaskWorkspaceSnapshot state, const QString &labelEN,
                                 const QString &labelTR) const
{
    // Room first, so an entry about to fall off the bound is never diffed.
    while (qint64(stack.size()) >= m_maxEntries)
        stack.pop_front();
    if (!stack.empty()) {
        Step &top = stack.back();
        top.state = WorkspaceDelta::between(state, std::get<TaskWorkspaceSnapshot>(top.state));
    }
    stack.push_back(Step{std::move(state), labelEN, labelTR});
}

WorkspaceHistoryEntry TaskUndoHistoryEngine::pop(Stack &stack)
{
    Step top = std::move(stack.back());
    stack.pop_back();
    TaskWorkspaceSnapshot state = std::get<TaskWorkspaceSnapshot>(std::move(top.state));
    if (!stack.empty()) {
        Step &next = stack.back();
        next.state = std::get<WorkspaceDelta>(next.state).applyTo(state);
    }
    return WorkspaceHistoryEntry(std::move(state), std::move(top.labelEN), std::move(top.labelTR));
}

void TaskUndoHistoryEngine::recordBeforeMutation(const TaskWorkspaceSnapshot &before, const QString &labelEN,
                                                 const QString &labelTR)
{
    push(m_undoStack, before, labelEN, labelTR);
    m_redoStack.clear();
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::undo(const TaskWorkspaceSnapshot &current)
{
    if (m_undoStack.empty())
        return std::nullopt;
    WorkspaceHistoryEntry entry = pop(m_undoStack);
    // The labels travel with the change, so redo names the change undo named.
    push(m_redoStack, current, entry.labelEN, entry.labelTR);
    return entry;
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::redo(const TaskWorkspaceSnapshot &current)
{
    if (m_redoStack.empty())
        return std::nullopt;
    WorkspaceHistoryEntry entry = pop(m_redoStack);
    push(m_undoStack, current, entry.labelEN, entry.labelTR);
    return entry;
}

void TaskUndoHistoryEngine::clear()
{
    m_undoStack.clear();
    m_redoStack.clear();
}

qint64 TaskUndoHistoryEngine::heldRecords() const
{
    qint64 held = 0;
    for (const Stack *stack : {&m_undoStack, &m_redoStack})
        for (const Step &step : *stack) {
            if (const auto *whole = std::get_if<TaskWorkspaceSnapshot>(&step.state))
                held += whole->projects.capacity() + whole->tasks.capacity() + whole->timeBlocks.capacity();
            else
                held += std::get<WorkspaceDelta>(step.state).heldRecords();
        }
    return held;
}

std::optional<QString> TaskUndoHistoryEngine::nextUndoLabelEN() const
{
    return canUndo() ? std::optional<QString>(m_undoStack.back().labelEN) : std::nullopt;
}

std::optional<QString> TaskUndoHistoryEngine::nextUndoLabelTR() const
{
    return canUndo() ? std::optional<QString>(m_undoStack.back().labelTR) : std::nullopt;
}

std::optional<QString> TaskUndoHistoryEngine::nextRedoLabelEN() const
{
    return canRedo() ? std::optional<QString>(m_redoStack.back().labelEN) : std::nullopt;
}

std::optional<QString> TaskUndoHistoryEngine::nextRedoLabelTR() const
{
    return canRedo() ? std::optional<QString>(m_redoStack.back().labelTR) : std::nullopt;
}
