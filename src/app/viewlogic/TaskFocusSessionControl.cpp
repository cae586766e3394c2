#include "TaskFocusSessionControl.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "util/CoreFormat.h"

namespace TaskFocusSessionControl {

void send(TaskStudioViewModel *viewModel, PelkSuiteCommandKind kind, bool launchIfNeeded)
{
    if (!viewModel)
        return;
    viewModel->focusBridge()->commandBus()->send(kind, PelkSuiteApp::pelkTask, PelkSuiteApp::pelkFocus, std::nullopt,
                                                 std::nullopt, std::nullopt, launchIfNeeded, false);
}

void toggleSubtask(TaskStudioViewModel *viewModel, const std::optional<QUuid> &shownTaskID, const QString &subtaskID)
{
    if (const auto id = CoreFormat::parseUuid(subtaskID); viewModel && id && shownTaskID)
        viewModel->toggleSubtask(*shownTaskID, *id);
}

} // namespace TaskFocusSessionControl
