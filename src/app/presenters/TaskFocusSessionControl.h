#pragma once
// The session controls the companion surfaces send to the focus app: fire and
// forget, never raising it, so an unreachable one simply changes nothing.
// Only `launchIfNeeded` starts one that is not running.

#include "suite/PelkSuiteCommandKind.h"

class TaskStudioViewModel;

namespace TaskFocusSessionControl {

// Nothing without a view model.
void send(TaskStudioViewModel *viewModel, PelkSuiteCommandKind kind, bool launchIfNeeded = false);

} // namespace TaskFocusSessionControl
