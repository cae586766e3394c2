#pragma once
// What the shell's two floating panels (quick capture and the mini
// companion) share: the seams tests replace, the panel window made the same
// way, and a fresh root view over the studio's view model.

#include "TaskScreenLayout.h"

#include "design/PelkDraggableFloatingPanel.h"

#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class TaskStudioViewModel;

struct TaskFloatingPanelSeams {
    QQmlEngine *engine = nullptr; // not owned; none: the view model's
    QUrl root;                    // empty: the panel's own view
    std::function<TaskScreenLayout()> screens; // empty: Qt's

    // Fills what was left empty: the panel's own view and Qt's screens.
    void fillDefaults(const QUrl &ownRoot);
    // A new root view with the view model as its "viewModel", or null when
    // there is no engine or the view cannot be made.
    QQuickItem *createRoot(TaskStudioViewModel &viewModel) const;
};

namespace TaskFloatingPanelSetup {

// A frameless panel with a see-through ground, above the others, on every
// desktop and out of the taskbar; showing it takes the focus only when the
// panel asks for it.
std::unique_ptr<PelkDraggableFloatingPanel> makePanel(QSize size);

} // namespace TaskFloatingPanelSetup
