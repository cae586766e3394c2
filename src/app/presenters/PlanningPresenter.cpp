/*
 * Carries out select, focus and complete for task ids that arrive as text; an id that does not
 * parse, or an absent view model, ends the action quietly.
 */
#include "PlanningPresenter.h"

#include "util/CoreFormat.h"

void PlanningPresenter::selectTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    if (const auto id = CoreFormat::parseUuid(taskID); vm && id)
        vm->setSelectedTaskID(*id);
}

void PlanningPresenter::focusTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    const auto id = CoreFormat::parseUuid(taskID);
    if (!vm || !id)
        return;
    // Focusing needs the whole task, not just its id. It is copied so the argument does not point
    // into the workspace list while the session starts.
    if (const PelkTaskItem *task = findTask(*id))
        vm->startFocusOnTask(PelkTaskItem(*task), std::nullopt, true);
}

void PlanningPresenter::completeTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    if (const auto id = CoreFormat::parseUuid(taskID); vm && id)
        vm->completeTask(*id);
}

const PelkTaskItem *PlanningPresenter::findTask(const QUuid &id) const
{
    const TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return nullptr;
    for (const PelkTaskItem &task : vm->workspace().tasks)
        if (task.id == id)
            return &task;
    return nullptr;
}
