/*
 * Supplies the shared parts of the floating panels, where fillDefaults() has to run before
 * createRoot() reads root and before screens is called, as calling an empty std::function throws.
 */
#include "TaskFloatingPanelSetup.h"

#include "TaskSurfaceRoots.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "desktop/PelkX11WindowHints.h"

#include <QQmlEngine>
#include <QQuickItem>

void TaskFloatingPanelSeams::fillDefaults(const QUrl &ownRoot)
{
    if (root.isEmpty())
        root = ownRoot;
    if (!screens)
        screens = &TaskScreenLayout::current;
}

QQuickItem *TaskFloatingPanelSeams::createRoot(TaskStudioViewModel &viewModel) const
{
    QQmlEngine *chosen = engine ? engine : qmlEngine(&viewModel);
    if (!chosen)
        return nullptr;
    // The view model goes in as an initial property, so the view's bindings can use it from the
    // start.
    return TaskSurfaceRoots::create(*chosen, root, {{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}});
}

namespace TaskFloatingPanelSetup {

std::unique_ptr<PelkDraggableFloatingPanel> makePanel(QSize size)
{
    auto panel = std::make_unique<PelkDraggableFloatingPanel>();
    QSurfaceFormat format = panel->format();
    // The alpha channel has to be asked for before the native window is created; a later format
    // change does not reach it.
    format.setAlphaBufferSize(8);
    panel->setFormat(format);
    PelkX11WindowHints::configurePanel(panel.get());
    panel->setColor(PelkX11WindowHints::panelGround());
    panel->setTitle(QStringLiteral("PelkTask"));
    panel->resize(size);
    return panel;
}

} // namespace TaskFloatingPanelSetup
