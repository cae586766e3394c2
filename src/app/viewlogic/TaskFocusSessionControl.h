#pragma once
// The session controls the companion surfaces send to the focus app: fire and
// forget, never raising it, so an unreachable one simply changes nothing.
// Only `launchIfNeeded` starts one that is not running. Sent on the focus
// bridge's worker, never on the window's thread.

#include "suite/PelkSuiteCommandKind.h"

#include <QString>
#include <QUuid>

#include <optional>

class TaskStudioViewModel;

namespace TaskFocusSessionControl {

// Nothing without a view model.
void send(TaskStudioViewModel *viewModel, PelkSuiteCommandKind kind, bool launchIfNeeded = false);

// Ticks or clears a subtask of the task as a surface drew it, so a tick lands
// on the task whose checklist was shown; nothing without a view model, a
// shown task or a subtask identifier.
void toggleSubtask(TaskStudioViewModel *viewModel, const std::optional<QUuid> &shownTaskID, const QString &subtaskID);

} // namespace TaskFocusSessionControl
