#include "TaskStudioWindowController.h"

#include "TaskSurfaceRoots.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "StudioNoticeText.h"

#include "appshell/PelkAppMenuController.h"
#include "appshell/PelkHostedSceneFocus.h"
#include "design/PelkPalettes.h"
#include "design/PelkUnifiedTitlebarMode.h"
#include "design/PelkWindowChrome.h"
#include "desktop/PelkX11WindowHints.h"
#include "localization/PelkSettingsWriter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QDataStream>
#include <QTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQmlError>
#include <QCoreApplication>
#include <QSettings>
#include <QWindow>

void TaskStudioMainWindow::closeEvent(QCloseEvent *event)
{
    if (onClose)
        onClose();
    event->accept();
}

TaskStudioWindowController::TaskStudioWindowController(TaskStudioViewModel &viewModel, Seams seams, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_seams(std::move(seams))
{
    if (!m_seams.timerFactory)
        m_seams.timerFactory = qtTaskTimerFactory();
    if (m_seams.root.isEmpty())
        m_seams.root = TaskSurfaceRoots::studio();
    if (!m_seams.screens)
        m_seams.screens = &TaskScreenLayout::current;
    m_settleTimer = m_seams.timerFactory();
    m_stateSettleTimer = m_seams.timerFactory();
}

TaskStudioWindowController::~TaskStudioWindowController()
{
    // The scene and its root go with the window's container.
    delete m_window;
}

void TaskStudioWindowController::createWindow()
{
    m_window = new TaskStudioMainWindow;
    m_window->setWindowTitle(QStringLiteral("PelkTask — by QuespoOn"));
    m_window->setMinimumSize(minimumWidth, minimumHeight);
    if (m_seams.menuBar)
        m_window->setMenuBar(m_seams.menuBar);

    // A native Qt Quick window inside the main window: it is sized by the
    // window system with every resize and maximise, draws straight to its own
    // surface (a widget-hosted scene is drawn offscreen and composed, which
    // left the ground white on X11), and gives the root its required view
    // model as it is created.
    m_scene = m_seams.engine ? new QQuickView(m_seams.engine, nullptr) : new QQuickView;
    m_scene->setResizeMode(QQuickView::SizeRootObjectToView);
    // Named apart from the app's panels, which are found by their titles.
    m_scene->setTitle(QStringLiteral("PelkTask studio scene"));
    // Until the first frame the window shows the ground's darkest colour,
    // never a white flash.
    m_scene->setColor(PelkPalettes::resolve(QStringLiteral("deepCobalt")).groundStops().bottomRight);
    m_scene->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&m_viewModel)}});
    m_scene->setSource(m_seams.root);
    m_root = m_scene->rootObject();
    if (!m_root) {
        for (const QQmlError &error : m_scene->errors())
            qWarning("cannot create %s: %s", qPrintable(m_seams.root.toString()), qPrintable(error.toString()));
    }
    m_view = QWidget::createWindowContainer(m_scene, m_window);
    // The reader is told the scene's control, never the container.
    PelkHostedSceneFocus::install();
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setMinimumSize(1, 1);
    // The menu's edit commands look for the item focused inside the scene.
    m_view->setProperty(PelkAppMenuController::hostedSceneProperty, QVariant::fromValue<QObject *>(m_scene.data()));
    m_window->setCentralWidget(m_view);
    // Keys typed into the studio belong to the scene (the menu bar takes no
    // focus): whenever the window is active, its scene has the keyboard.
    m_window->setFocusProxy(m_view);

    QPointer<TaskStudioWindowController> self(this);
    m_window->onClose = [self] {
        if (!self)
            return;
        self->windowShouldClose();
        self->windowWillClose();
    };

    const QByteArray saved = savedFrameBytes();
    // Qt refuses a frame saved on a screen more than a quarter wider or
    // narrower than the one it now has (a large monitor, since unplugged,
    // and the laptop's own screen): that frame is still the one left, and
    // is fitted to the screen below like any other.
    const bool restored = !saved.isEmpty() && m_window->restoreGeometry(saved);
    const std::optional<SavedFrame> refused = restored ? std::nullopt : readSavedFrame(saved);
    if (refused) {
        m_window->setGeometry(refused->client);
    } else if (!restored) {
        const auto screen = m_seams.screens().primaryScreen();
        const QRect available = screen ? screen->availableGeometry.toAlignedRect() : QRect();
        m_window->resize(defaultWidth, defaultHeight);
        if (available.isValid())
            m_window->move(available.center() - QPoint(defaultWidth / 2, defaultHeight / 2));
    }
    placeInsideScreen();
    // After the fitting, so that the frame it comes back to lies on screen.
    if (refused && refused->states)
        m_window->setWindowState(m_window->windowState() | refused->states);
    m_window->winId(); // the native window, for the hints below
    if (QWindow *handle = m_window->windowHandle()) {
        pelkConfigureUnifiedTitlebar(handle, PelkUnifiedTitlebarMode::unifiedHeader);
        PelkX11WindowHints::setSkipTaskbar(handle, m_seams.skipTaskbar);
    }
    m_window->installEventFilter(this);
    // The container would ask for the scene's activation whenever it gains
    // the focus, and that request arrives late: after a panel shown at the
    // same moment took the focus, which then goes back to the studio. The
    // scene is focused only when the window system has focused the studio.
    m_view->installEventFilter(this);
    // The scene keeps its focus while the window system hands the keyboard
    // to the studio's own frame (see eventFilter).
    m_scene->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (!focused || !m_window || focused != m_window->windowHandle())
            return;
        // Looked at once the events already queued are handled: a panel
        // focused right after the studio keeps its focus.
        QTimer::singleShot(0, this, [this] {
            if (m_window && QGuiApplication::focusWindow() == m_window->windowHandle())
                giveSceneTheKeyboard();
        });
    });
    // The scene is given the keyboard only once the window manager calls the
    // studio active, which it may say after the studio's frame had the focus.
    PelkX11WindowHints::watchActiveWindow(this, [this] {
        if (m_window && QGuiApplication::focusWindow() == m_window->windowHandle())
            giveSceneTheKeyboard();
    });
}

std::optional<TaskStudioWindowController::SavedFrame> TaskStudioWindowController::readSavedFrame(const QByteArray &saved)
{
    // As QWidget::saveGeometry writes it: a magic number, a version, the
    // outer frame, the window's normal geometry, its screen's number, the
    // maximised and full-screen flags, then (from version 2) that screen's
    // width and (from version 3) the window's geometry.
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    stream >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || major > 3 || normal.isEmpty())
        return std::nullopt;
    SavedFrame read{normal, {}};
    if (fullScreen)
        read.states = Qt::WindowFullScreen;
    else if (maximized)
        read.states = Qt::WindowMaximized;
    return read;
}

bool TaskStudioWindowController::keepsSceneFocus(const QWindow *newFocus) const
{
    // A window manager focuses the frame's client, the main window, on every
    // click into it (its own button grab, before the press reaches the
    // scene), and the focus goes back to the scene right after. To the scene
    // that is no loss of focus: taken as one, its active item would lose the
    // focus and every open picker list close under the press meant for one
    // of its entries, the press then landing on the control underneath.
    return newFocus && m_window && newFocus == m_window->windowHandle();
}

void TaskStudioWindowController::giveSceneTheKeyboard()
{
    // X11 delivers keys to the window it focused: the window manager focuses
    // the main window (at first show, after a click, after a menu closes),
    // and the scene inside only gets keys once the server focuses it. Qt's
    // own request carries the last timestamp Qt saw, which the server refuses
    // when the window manager focused the frame later.
    if (m_scene && m_scene->isVisible() && QGuiApplication::focusWindow() != m_scene)
        PelkX11WindowHints::focusEmbeddedWindow(m_scene);
}

void TaskStudioWindowController::show(quint32 pressTime)
{
    if (!m_window)
        createWindow();
    // Minimised as the window system knows it, or only as the widget does:
    // either way it comes back, and is then raised and activated.
    QWindow *handle = m_window->windowHandle();
    const bool minimized = m_window->isMinimized() || (handle && handle->windowStates().testFlag(Qt::WindowMinimized));
    if (m_window->isMinimized())
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | m_statesWhenShown);
    if (handle && handle->windowStates().testFlag(Qt::WindowMinimized))
        handle->setWindowStates((handle->windowStates() & ~Qt::WindowMinimized) | m_statesWhenShown);
    // Already in front with the keyboard (a menu key pressed in the studio):
    // activating again would have the window manager focus the frame, and
    // the keys typed next would reach the frame, not the scene, until the
    // scene is focused again. A focus the application still remembers from
    // before it was minimised does not count.
    QWindow *focused = QGuiApplication::focusWindow();
    const bool inFront = !minimized && m_window->isVisible() && focused
        && (focused == m_scene || focused == m_window->windowHandle());
    if (!m_window->isVisible()) {
        // Minimised once by the app and restored by the window manager since,
        // it would otherwise map minimised.
        PelkX11WindowHints::startNormal(handle);
        if (m_statesWhenHidden)
            m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | m_statesWhenHidden);
        // The screens may have changed while it was hidden. The frame is
        // known only once the window manager has drawn it: placed again then.
        placeInsideScreen();
        m_framePending = true;
    }
    m_window->show();
    if (!inFront) {
        m_window->raise();
        m_window->activateWindow();
        // Qt asks as of the last input it saw, which a window manager that
        // keeps the focus from late requests refuses a minimised studio.
        if (pressTime)
            PelkX11WindowHints::activateForPress(m_window->windowHandle(), pressTime);
        // The focus proxy hands the container the focus only once the window
        // manager activates the window; the menu's edit commands look through
        // the container before that too. Not while the scene has the
        // keyboard: focusing a widget asks for its top level's activation.
        m_view->setFocus(Qt::ActiveWindowFocusReason);
    }
    recordFrame();
}

void TaskStudioWindowController::askForAttention()
{
    // The window manager drops the mark once it activates the studio.
    if (QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
        handle && !PelkX11WindowHints::isShownAndActive(handle) && !PelkX11WindowHints::demandAttention(handle))
        handle->alert(0);
}

void TaskStudioWindowController::hide()
{
    if (m_window) {
        saveGeometry();
        m_statesWhenHidden = m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        // Hidden directly: no close event, so nothing is undocked.
        m_window->hide();
    }
    clearFrame();
}

bool TaskStudioWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void TaskStudioWindowController::setSkipTaskbar(bool skip)
{
    m_seams.skipTaskbar = skip;
    if (m_window && m_window->windowHandle())
        PelkX11WindowHints::setSkipTaskbar(m_window->windowHandle(), skip);
}

QRectF TaskStudioWindowController::currentFrame() const
{
    return m_window ? QRectF(m_window->frameGeometry()) : QRectF();
}

bool TaskStudioWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::FocusIn)
        return true; // see createWindow: the scene's focus follows the window system's
    if (watched == m_scene && event->type() == QEvent::FocusOut && keepsSceneFocus(QGuiApplication::focusWindow()))
        return true;
    // Openbox drops the maximised state as it minimises the window, and
    // says so before it says the window is minimised, at times in an update
    // of its own: a state read while the window manager hides the window is
    // not the one it comes back in. A state gained counts at once; one
    // dropped only once the change has settled with the window still shown.
    if (watched == m_window && event->type() == QEvent::WindowStateChange && !m_window->isMinimized()
        && !PelkX11WindowHints::isHiddenByWindowManager(m_window->windowHandle())) {
        const Qt::WindowStates now = m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if ((now & m_statesWhenShown) == m_statesWhenShown) {
            m_statesWhenShown = now;
        } else {
            QPointer<TaskStudioWindowController> self(this);
            m_stateSettleTimer->start(std::chrono::milliseconds(stateSettleMilliseconds), false, [self] {
                if (self && self->m_window && !self->m_window->isMinimized()
                    && !PelkX11WindowHints::isHiddenByWindowManager(self->m_window->windowHandle()))
                    self->m_statesWhenShown
                        = self->m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            });
        }
    }
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (m_framePending && m_window->windowHandle() && !m_window->windowHandle()->frameMargins().isNull()) {
            m_framePending = false;
            placeInsideScreen();
        }
        // Settles 0.14 s after the last move or resize: X11 reports no end
        // of a live resize.
        QPointer<TaskStudioWindowController> self(this);
        m_settleTimer->start(std::chrono::milliseconds(settleMilliseconds), false, [self] {
            if (self && self->isVisible())
                self->recordFrame();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TaskStudioWindowController::placeInsideScreen()
{
    if (!m_window || m_window->isMaximized() || m_window->isFullScreen())
        return;
    QWindow *handle = m_window->windowHandle();
    const QMargins frame
        = handle ? TaskPanelPlacement::roomyFrame(handle->frameMargins(), handle->devicePixelRatio()) : QMargins();
    const QRect client = m_window->geometry();
    const TaskScreenLayout screens = m_seams.screens();
    const QSize minimum
        = TaskPanelPlacement::fittedMinimum(screens, frame, client, QSize(minimumWidth, minimumHeight));
    m_window->setMinimumSize(minimum);
    const QRect placed = TaskPanelPlacement::placedWindow(screens, frame, client, minimum);
    if (placed == client)
        return;
    if (m_window->isVisible()) {
        m_window->setGeometry(placed);
    } else {
        // Not framed yet: the position is the frame's (the window manager
        // keeps the title bar where it is asked to be), the rest is fitted
        // again once the frame is known.
        m_window->resize(placed.size());
        m_window->move(placed.topLeft() - QPoint(frame.left(), frame.top()));
    }
}

void TaskStudioWindowController::recordFrame()
{
    if (!m_window)
        return;
    const QRectF frame = currentFrame();
    m_viewModel.updateLiveStudioWindowFrame(frame);
    saveGeometry();
    Q_EMIT frameRecorded(frame);
}

void TaskStudioWindowController::clearFrame()
{
    m_settleTimer->stop();
    m_viewModel.updateLiveStudioWindowFrame(std::nullopt);
}

namespace {

// The settings the frame is kept in, named on the window's thread so the
// writer's thread need not ask the application object.
struct FrameSettingsPlace {
    QString path;
    QString organization;
    QString application;

    QString store() const { return path.isEmpty() ? QStringLiteral("app:") + organization + u'/' + application : path; }
    std::unique_ptr<QSettings> open() const
    {
        if (path.isEmpty())
            return std::make_unique<QSettings>(organization, application);
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
};

FrameSettingsPlace frameSettingsPlace(const QString &path)
{
    return {path, QCoreApplication::organizationName(), QCoreApplication::applicationName()};
}

} // namespace

QByteArray TaskStudioWindowController::savedFrameBytes() const
{
    const FrameSettingsPlace place = frameSettingsPlace(m_seams.settingsPath);
    if (const std::optional<QVariant> waiting = PelkSettingsWriter::shared().pending(place.store(), frameSettingsKey()))
        return waiting->toByteArray();
    return place.open()->value(frameSettingsKey()).toByteArray();
}

void TaskStudioWindowController::saveGeometry()
{
    if (!m_window)
        return;
    // Every move and resize of the window ends here: written on the
    // settings writer's thread, never on the window's.
    const FrameSettingsPlace place = frameSettingsPlace(m_seams.settingsPath);
    PelkSettingsWriter::shared().write(place.store(), [place] { return place.open(); }, frameSettingsKey(),
                                       m_window->saveGeometry());
}

void TaskStudioWindowController::windowShouldClose()
{
    if (m_viewModel.focusBridge()->isStandaloneTimerRunning())
        m_viewModel.showToast(m_viewModel.text(StudioNoticeText::timerGoesOnInTray(),
                                               StudioNoticeText::timerGoesOnInTray(StudioNoticeText::Language::turkish)),
                              false);
}

void TaskStudioWindowController::windowWillClose()
{
    saveGeometry();
    clearFrame();
    if (m_viewModel.focusBridge()->isFocusDockedInside() && !m_viewModel.liveMiniPanelFrame())
        m_viewModel.focusBridge()->undockPelkFocus(std::nullopt);
}
