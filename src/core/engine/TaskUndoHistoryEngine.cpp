#include "engine/TaskUndoHistoryEngine.h"

#include "engine/WorkspaceMerge.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A record the step changed, as undoing the step leaves it: the fields the
// step changed as `before` had them, every other field as it is now.
template <typename Record>
Record revertFields(const Record &current, const Record &before, const Record &after)
{
    if (current == after || current == before)
        return before;
    return WorkspaceMerge::mergeRecord(after, before, current);
}

// `current` with what `change` did to the records of `before` taken back:
// the fields it changed changed back, records it removed put back where they
// stood, records it added removed. Everything else of `current` stays as it
// is.
template <typename Record>
QList<Record> revertRecords(const QList<Record> &current, const QList<Record> &before,
                            const RecordListDelta<Record> &change)
{
    // Only the run the change replaced can differ; within it, a record that
    // is the same on both sides was merely shifted.
    QHash<QUuid, const Record *> was;
    for (qsizetype i = change.at; i < change.at + change.replaced; ++i)
        was.insert(before[i].id, &before[i]);
    QSet<QUuid> touched;
    for (const Record &r : change.records) {
        const auto b = was.constFind(r.id);
        if (b == was.cend() || !(**b == r))
            touched.insert(r.id);
    }
    QHash<QUuid, const Record *> after;
    for (const Record &r : change.records)
        after.insert(r.id, &r);
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (!after.contains(it.key()))
            touched.insert(it.key());
    if (touched.isEmpty())
        return current;

    QList<Record> out;
    out.reserve(current.size() + touched.size());
    QSet<QUuid> present;
    for (const Record &r : current) {
        if (!touched.contains(r.id)) {
            out.append(r);
            present.insert(r.id);
        } else if (const auto b = was.constFind(r.id); b != was.cend() && !present.contains(r.id)) {
            const auto a = after.constFind(r.id);
            out.append(a == after.cend() ? **b : revertFields(r, **b, **a));
            present.insert(r.id);
        }
    }
    // Records the change removed (or someone removed since) come back after
    // the nearest record that stood before them and is still there.
    bool missing = false;
    for (qsizetype i = change.at; i < change.at + change.replaced; ++i)
        missing = missing || (touched.contains(before[i].id) && !present.contains(before[i].id));
    if (!missing)
        return out;
    QList<Record> atFront;
    QHash<QUuid, QList<Record>> following; // by the kept record they follow
    std::optional<QUuid> anchor;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const Record &r = before[i];
        if (present.contains(r.id))
            anchor = r.id;
        else if (touched.contains(r.id) && i >= change.at && i < change.at + change.replaced)
            (anchor ? following[*anchor] : atFront).append(r);
    }
    QList<Record> placed = std::move(atFront);
    placed.reserve(out.size() + placed.size());
    for (const Record &r : std::as_const(out)) {
        placed.append(r);
        if (const auto it = following.constFind(r.id); it != following.cend())
            placed.append(*it);
    }
    return placed;
}

TaskWorkspaceSnapshot revert(const TaskWorkspaceSnapshot &current, const TaskWorkspaceSnapshot &before,
                             const WorkspaceDelta &change)
{
    TaskWorkspaceSnapshot out = current;
    out.projects = revertRecords(current.projects, before.projects, change.projects);
    out.tasks = revertRecords(current.tasks, before.tasks, change.tasks);
    out.timeBlocks = revertRecords(current.timeBlocks, before.timeBlocks, change.timeBlocks);
    if (!(change.rest.settings == before.settings))
        out.settings = revertFields(current.settings, before.settings, change.rest.settings);
    return out;
}

} // namespace

TaskUndoHistoryEngine::TaskUndoHistoryEngine(qint64 maxEntries)
    : m_maxEntries(std::max<qint64>(maxEntries, 1))
{
}

void TaskUndoHistoryEngine::push(Stack &stack, TaskWorkspaceSnapshot state, const QString &labelEN,
                                 const QString &labelTR, std::optional<WorkspaceDelta> change) const
{
    // Room first, so an entry about to fall off the bound is never diffed.
    while (qint64(stack.size()) >= m_maxEntries)
        stack.pop_front();
    if (!stack.empty()) {
        Step &top = stack.back();
        top.state = WorkspaceDelta::between(state, std::get<TaskWorkspaceSnapshot>(top.state));
    }
    stack.push_back(Step{std::move(state), labelEN, labelTR, std::move(change)});
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::take(Stack &from, Stack &to,
                                                                 const TaskWorkspaceSnapshot &current) const
{
    if (from.empty())
        return std::nullopt;
    Step top = std::move(from.back());
    from.pop_back();
    TaskWorkspaceSnapshot state = std::get<TaskWorkspaceSnapshot>(std::move(top.state));
    if (!from.empty()) {
        Step &next = from.back();
        next.state = std::get<WorkspaceDelta>(next.state).applyTo(state);
    }
    // The labels travel with the change, so redo names the change undo named.
    if (!top.change) {
        push(to, current, top.labelEN, top.labelTR, std::nullopt);
        return WorkspaceHistoryEntry(std::move(state), std::move(top.labelEN), std::move(top.labelTR));
    }
    TaskWorkspaceSnapshot reverted = revert(current, state, *top.change);
    // Taken back, the step changes exactly the records it just put back.
    push(to, current, top.labelEN, top.labelTR, WorkspaceDelta::between(current, reverted));
    return WorkspaceHistoryEntry(std::move(reverted), std::move(top.labelEN), std::move(top.labelTR));
}

void TaskUndoHistoryEngine::recordBeforeMutation(const TaskWorkspaceSnapshot &before, const QString &labelEN,
                                                 const QString &labelTR)
{
    push(m_undoStack, before, labelEN, labelTR, std::nullopt);
    m_redoStack.clear();
}

void TaskUndoHistoryEngine::recordMutation(const TaskWorkspaceSnapshot &before, const TaskWorkspaceSnapshot &after,
                                           const QString &labelEN, const QString &labelTR)
{
    push(m_undoStack, before, labelEN, labelTR, WorkspaceDelta::between(before, after));
    m_redoStack.clear();
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::undo(const TaskWorkspaceSnapshot &current)
{
    return take(m_undoStack, m_redoStack, current);
}

std::optional<WorkspaceHistoryEntry> TaskUndoHistoryEngine::redo(const TaskWorkspaceSnapshot &current)
{
    return take(m_redoStack, m_undoStack, current);
}

void TaskUndoHistoryEngine::clear()
{
    m_undoStack.clear();
    m_redoStack.clear();
}

void TaskUndoHistoryEngine::keepWholeSnapshots()
{
    for (Stack *stack : {&m_undoStack, &m_redoStack})
        for (Step &step : *stack)
            step.change.reset();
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
            if (step.change)
                held += step.change->heldRecords();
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
