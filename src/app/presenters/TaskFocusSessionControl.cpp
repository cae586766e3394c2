/*
 * Puts one session command on the focus bridge's command bus, addressed from pelkTask to
 * pelkFocus, or does nothing when there is no view model.
 */
#include "TaskFocusSessionControl.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

namespace TaskFocusSessionControl {

void send(TaskStudioViewModel *viewModel, PelkSuiteCommandKind kind, bool launchIfNeeded)
{
    if (!viewModel)
        return;
    viewModel->focusBridge()->commandBus()->send(kind, PelkSuiteApp::pelkTask, PelkSuiteApp::pelkFocus, std::nullopt,
                                                 std::nullopt, std::nullopt, launchIfNeeded, false);
}

} // namespace TaskFocusSessionControl
