/*
 * Keeps one panel window and gives it new content at each showing: ensurePanel() makes the window
 * once, show() puts a new host and root view into it, and hide() discards both but keeps the
 * window. Positions go to the view model through savePosition() and the shown frame through
 * recordFrame(), while hide() reports that there is no frame. The size is worked out from the
 * compact setting and the docked state at each use, so an open panel follows a change of either
 * only when updateSizeIfVisible() is called.
 */
#include "FloatingMiniTaskPanelController.h"

#include "TaskSurfaceRoots.h"

#include "presenters/TaskMiniCompanionPresenter.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "design/PelkFirstClickHostingView.h"
#include "desktop/PelkX11WindowHints.h"
#include "models/FocusSettings.h"

#include <QQmlEngine>
#include <QQuickItem>

FloatingMiniTaskPanelController::FloatingMiniTaskPanelController(TaskStudioViewModel &viewModel,
                                                                 std::function<void()> onExpandFullStudio,
                                                                 Seams seams, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_onExpandFullStudio(std::move(onExpandFullStudio)),
      m_seams(std::move(seams))
{
    // Must run before show(), which calls the screens and createRoot seams without testing them.
    m_seams.fillDefaults(TaskSurfaceRoots::miniCompanion());
}

FloatingMiniTaskPanelController::~FloatingMiniTaskPanelController()
{
    // The host sits in the panel's item tree, so it goes first: m_panel is destroyed only after
    // this body. After hide() the pointer is null and the delete does nothing.
    delete m_host;
}

bool FloatingMiniTaskPanelController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

QSizeF FloatingMiniTaskPanelController::currentPreferredSize() const
{
    // Compact wins over docked: the height is 64 even with the timer inside. Otherwise it is 438
    // docked and 356 undocked, at the same width of 318.
    if (m_viewModel.workspace().settings.miniPanelCompact)
        return {panelWidth, compactHeight};
    return {panelWidth, double(m_viewModel.focusBridge()->isFocusDockedInside() ? dockedHeight : regularHeight)};
}

PelkDraggableFloatingPanel *FloatingMiniTaskPanelController::ensurePanel()
{
    // The size below matters only for the first call. Later calls return the existing panel as it
    // is, which is why show() resizes it again.
    if (m_panel)
        return m_panel.get();
    // Shown without taking the focus: the first click still acts.
    m_panel = TaskFloatingPanelSetup::makePanel(currentPreferredSize().toSize());
    connect(m_panel.get(), &PelkDraggableFloatingPanel::dragEnded, this, [this](QPointF origin) {
        savePosition(origin);
        recordFrame();
    });
    return m_panel.get();
}

std::optional<QPointF> FloatingMiniTaskPanelController::focusTimerOrigin() const
{
    // The sibling stores its timer's top-left corner in Qt global
    // coordinates, as every suite application does: used as stored, as the
    // last focus refresh read it.
    const FocusSettings &settings = m_viewModel.focusSettings();
    // Both coordinates are needed: with only one stored, the timer counts as having no known
    // position.
    if (settings.hudOriginX && settings.hudOriginY)
        return QPointF(*settings.hudOriginX, *settings.hudOriginY);
    return std::nullopt;
}

TaskMiniCompanionPresenter *FloatingMiniTaskPanelController::presenter() const
{
    // Read from the root at each call rather than kept, so it cannot outlive the view: m_root
    // turns null when the item is destroyed.
    return m_root ? qobject_cast<TaskMiniCompanionPresenter *>(m_root->property("presenter").value<QObject *>())
                  : nullptr;
}

// Called once for each root that show() creates. As each root brings its own presenter, repeated
// showings do not stack up connections.
void FloatingMiniTaskPanelController::connectRoot()
{
    TaskMiniCompanionPresenter *content = presenter();
    if (!content) {
        qWarning("The mini companion view has no presenter: its controls do nothing");
        return;
    }
    // Connections end with the view: the presenter lives inside it.
    connect(content, &TaskMiniCompanionPresenter::toggleCompactRequested, this,
            &FloatingMiniTaskPanelController::toggleCompactMode);
    connect(content, &TaskMiniCompanionPresenter::snapBelowFocusHUDRequested, this,
            [this] { snapBelowPelkFocusHUD(true); });
    connect(content, &TaskMiniCompanionPresenter::undockFocusDefaultRequested, this,
            &FloatingMiniTaskPanelController::undockFocusAboveMiniPanel);
    connect(content, &TaskMiniCompanionPresenter::tearOffFocusRequested, this,
            [this](QPointF point) { m_viewModel.focusBridge()->undockPelkFocus(point); });
    connect(content, &TaskMiniCompanionPresenter::expandFullStudioRequested, this, [this] {
        // Passing true leaves a docked timer docked for the studio that opens next, whereas the
        // close request below passes false and may undock it.
        hide(true);
        if (m_onExpandFullStudio)
            m_onExpandFullStudio();
    });
    connect(content, &TaskMiniCompanionPresenter::closeRequested, this, [this] { hide(false); });
}

void FloatingMiniTaskPanelController::show()
{
    PelkDraggableFloatingPanel *panel = ensurePanel();
    const QSizeF size = currentPreferredSize();
    panel->resize(size.toSize());

    // A call while the panel is already shown replaces its content too, so the old host must leave
    // the window before the new one enters.
    if (m_host) {
        m_host->setParentItem(nullptr);
        m_host->deleteLater();
    }
    m_host = new PelkFirstClickHostingView;
    m_host->setParentItem(panel->contentItem());
    m_host->setSize(size);
    m_root = m_seams.createRoot(m_viewModel);
    if (m_root) {
        m_host->setContent(m_root);
        connectRoot();
    }

    // The sibling may have moved its timer since the settings were last
    // read: read again, away from the window, for the snaps that follow.
    m_viewModel.refreshFocusAnalytics();
    const TaskScreenLayout layout = m_seams.screens();
    const TaskWorkspaceSettings &settings = m_viewModel.workspace().settings;
    const std::optional<QPointF> timer = focusTimerOrigin();
    // The saved origin is used only if both coordinates exist, the point lies on a screen and the
    // panel would not cover the floating timer. When any of these fails, the panel snaps instead.
    // A docked timer or one without a known position skips the overlap test.
    bool snap = !settings.miniPanelOriginX || !settings.miniPanelOriginY;
    QPointF saved;
    if (!snap) {
        saved = QPointF(*settings.miniPanelOriginX, *settings.miniPanelOriginY);
        snap = !TaskPanelPlacement::isPointVisibleOnAnyScreen(layout, saved)
            || (!m_viewModel.focusBridge()->isFocusDockedInside() && timer
                && TaskPanelPlacement::overlapsFocusTimer(saved, size, *timer));
    }
    if (snap) {
        snapBelowPelkFocusHUD(false);
    } else {
        // Saved on a screen since unplugged or made smaller: moved inside,
        // and kept where it is shown.
        const QRect frame(saved.toPoint(), size.toSize());
        // A corner on a screen does not mean that the whole panel is: a regular panel saved at x
        // 1800 on a screen 1920 wide would reach to 2118. Only the corner of the result is used,
        // as the size is already set.
        const QPoint inside = TaskPanelPlacement::placedWindow(layout, {}, frame, frame.size()).topLeft();
        panel->setPosition(inside);
        // Saved only when the panel was moved, so an ordinary showing does not rewrite the stored
        // position.
        if (inside != frame.topLeft())
            savePosition(inside);
    }

    // Shown without activation: the panel configuration asks for that.
    panel->show();
    panel->raise();
    // Needed even after a snap: recordFrame() ignores a hidden panel, so the call made while
    // snapping had no effect if the panel was not yet shown.
    recordFrame();
}

void FloatingMiniTaskPanelController::takeKeyboard()
{
    // Does nothing for a hidden panel, so it has to follow show().
    if (!m_panel || !m_panel->isVisible())
        return;
    m_panel->raise();
    m_panel->requestActivate();
    PelkX11WindowHints::activateForUserInput(m_panel.get());
}

void FloatingMiniTaskPanelController::snapBelowPelkFocusHUD(bool animate)
{
    (void)animate; // X11 moves panels at once
    if (!m_panel)
        return;
    const QSizeF size = currentPreferredSize();
    const QPointF origin = TaskPanelPlacement::miniPanelSnapOrigin(m_seams.screens(), focusTimerOrigin(), size);
    // Size and position are set together because the origin was worked out for this size.
    m_panel->setGeometry(QRect(origin.toPoint(), size.toSize()));
    savePosition(origin);
    recordFrame();
}

void FloatingMiniTaskPanelController::hide(bool preserveDockedFocusForStudio)
{
    // The timer is undocked only if the caller does not want it kept, it is docked and the studio
    // has no live window frame. This comes before the panel is hidden, as the undocking point is
    // taken from the panel's geometry.
    if (!preserveDockedFocusForStudio && m_viewModel.focusBridge()->isFocusDockedInside()
        && !m_viewModel.liveStudioWindowFrame())
        undockFocusAboveMiniPanel();
    if (m_panel) {
        m_panel->hide();
        if (m_host) {
            // The close and expand requests arrive from the presenter inside this host, so it is
            // deleted later, once its own signal has returned.
            m_host->setParentItem(nullptr);
            m_host->deleteLater();
        }
        m_host = nullptr;
        m_root = nullptr;
    }
    // Sent even when no panel was ever made, so that no old frame stays in the live status.
    m_viewModel.updateLiveMiniPanelFrame(std::nullopt);
}

void FloatingMiniTaskPanelController::undockFocusAboveMiniPanel()
{
    // Stays empty without a panel, and the bridge is then asked to undock with no point given.
    std::optional<QPointF> point;
    if (m_panel)
        point = TaskPanelPlacement::undockPointAbove(QRectF(m_panel->geometry()));
    m_viewModel.focusBridge()->undockPelkFocus(point);
}

void FloatingMiniTaskPanelController::updateSizeIfVisible()
{
    if (!isVisible())
        return;
    // Top and left edges stay where they are; the panel grows downward.
    const QSizeF size = currentPreferredSize();
    m_panel->resize(size.toSize());
    if (m_host)
        m_host->setSize(size);
    recordFrame();
}

void FloatingMiniTaskPanelController::toggleCompactMode()
{
    // The setting changes first, because the resize reads it back: a regular panel goes from 356
    // to 64 high.
    m_viewModel.updateSettings([](TaskWorkspaceSettings &s) { s.miniPanelCompact = !s.miniPanelCompact; });
    updateSizeIfVisible();
}

void FloatingMiniTaskPanelController::savePosition(QPointF origin)
{
    m_viewModel.saveMiniPanelPosition(origin.x(), origin.y());
}

void FloatingMiniTaskPanelController::recordFrame()
{
    // Also covers a panel not yet made, for which isVisible() is false.
    if (isVisible())
        m_viewModel.updateLiveMiniPanelFrame(QRectF(m_panel->geometry()));
}
