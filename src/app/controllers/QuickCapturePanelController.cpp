/*
 * Keeps one floating window for reuse and builds a new root item inside it on every show. show()
 * makes the window on first use, replaces the root, then places and activates the window. Escape,
 * the root's dismiss signal and a lost keyboard lead to hide(), which drops the root again.
 * m_reclaimed and m_pressAtShow, set anew by each show(), let the keyboard-loss callback ask for
 * the keyboard back once before it hides.
 */
#include "QuickCapturePanelController.h"

#include "TaskSurfaceRoots.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "design/PelkPanelKeyboardLoss.h"
#include "desktop/PelkX11WindowHints.h"

#include <QQmlEngine>
#include <QGuiApplication>
#include <QQuickItem>

QuickCapturePanelController::QuickCapturePanelController(TaskStudioViewModel &viewModel, Seams seams, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_seams(std::move(seams))
{
    m_seams.fillDefaults(TaskSurfaceRoots::quickCapture());
}

QuickCapturePanelController::~QuickCapturePanelController()
{
    dropRoot();
}

PelkDraggableFloatingPanel *QuickCapturePanelController::ensurePanel()
{
    if (m_panel)
        return m_panel.get();
    m_panel = TaskFloatingPanelSetup::makePanel(QSize(panelWidth, panelHeight));
    connect(m_panel.get(), &PelkDraggableFloatingPanel::escapePressed, this, &QuickCapturePanelController::hide);
    new PelkPanelKeyboardLoss(m_panel.get(), [this] {
        // The window manager finishing an activation of the studio asked
        // for a moment before the press (its frame focused again): no input
        // of the user's since the panel showed, the keyboard still with the
        // app. Asked back once.
        if (!m_reclaimed && QGuiApplication::focusWindow() && !PelkX11WindowHints::pressedInAppAfter(m_pressAtShow)) {
            m_reclaimed = true;
            PelkX11WindowHints::reclaimActivation(m_panel.get());
            return;
        }
        // A click elsewhere dismisses quick capture.
        hide();
    });
    return m_panel.get();
}

void QuickCapturePanelController::dropRoot()
{
    if (m_root) {
        // Detached at once, since deleteLater() leaves the item alive until the event loop runs
        // and it would stay in the scene beside its successor. The deletion is deferred because
        // hide() can be reached from this root's own signal.
        m_root->setParentItem(nullptr);
        m_root->deleteLater();
    }
    m_root = nullptr;
}

void QuickCapturePanelController::show()
{
    PelkDraggableFloatingPanel *panel = ensurePanel();
    dropRoot();
    m_root = m_seams.createRoot(m_viewModel);
    if (m_root) {
        m_root->setParentItem(panel->contentItem());
        m_root->setSize(QSizeF(panelWidth, panelHeight));
        // The root's deferred deletion can come after the controller is gone, hence the guarded
        // pointer.
        QPointer<QuickCapturePanelController> self(this);
        TaskSurfaceRoots::onSignal(m_root, "dismissRequested()", [self] {
            if (self)
                self->hide();
        });
    }
    panel->resize(panelWidth, panelHeight);
    if (const auto origin = TaskPanelPlacement::quickCaptureOrigin(m_seams.screens(), QSizeF(panelWidth, panelHeight)))
        panel->setPosition(origin->toPoint());
    m_reclaimed = false;
    // Read before the window is shown, so that a later press counts as the user's and the callback
    // hides instead of reclaiming.
    m_pressAtShow = PelkX11WindowHints::latestPressTime();
    panel->show();
    panel->raise();
    panel->requestActivate();
    PelkX11WindowHints::activateForUserInput(panel);
    if (m_root)
        m_root->forceActiveFocus();
    Q_EMIT shown();
}

void QuickCapturePanelController::hide()
{
    // Read before hiding: a hide() of a panel that is not on screen emits nothing.
    const bool wasVisible = isVisible();
    if (m_panel)
        m_panel->hide();
    dropRoot();
    if (wasVisible)
        Q_EMIT hidden();
}

void QuickCapturePanelController::toggle()
{
    if (isVisible())
        hide();
    else
        show();
}

bool QuickCapturePanelController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}
