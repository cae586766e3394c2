/*
 * Passes session commands and checklist ticks on to the view model, and does nothing when the view
 * model or a needed identifier is absent.
 */
#include "TaskFocusSessionControl.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "util/CoreFormat.h"

namespace TaskFocusSessionControl {

void send(TaskStudioViewModel *viewModel, PelkSuiteCommandKind kind, bool launchIfNeeded)
{
    if (!viewModel)
        return;
    viewModel->focusBridge()->sendSessionControl(kind, launchIfNeeded);
}

void toggleSubtask(TaskStudioViewModel *viewModel, const std::optional<QUuid> &shownTaskID, const QString &subtaskID)
{
    // Text that does not parse as a UUID ends here, before the view model is touched.
    if (const auto id = CoreFormat::parseUuid(subtaskID); viewModel && id && shownTaskID)
        viewModel->toggleSubtask(*shownTaskID, *id);
}

} // namespace TaskFocusSessionControl
