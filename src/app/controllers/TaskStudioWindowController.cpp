#include "TaskStudioWindowController.h"

#include "TaskSurfaceRoots.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "design/PelkUnifiedTitlebarMode.h"
#include "design/PelkWindowChrome.h"
#include "desktop/PelkX11WindowHints.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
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
    m_settleTimer = m_seams.timerFactory();
}

TaskStudioWindowController::~TaskStudioWindowController()
{
    // The root hangs in the host's scene without a QObject parent: nothing
    // else would delete it, and a leaked root keeps its animations running.
    delete m_root.data();
    delete m_window;
}

void TaskStudioWindowController::createWindow()
{
    m_window = new TaskStudioMainWindow;
    m_window->setWindowTitle(QStringLiteral("PelkTask — by QuespoOn"));
    m_window->setMinimumSize(minimumWidth, minimumHeight);
    if (m_seams.menuBar)
        m_window->setMenuBar(m_seams.menuBar);

    // Qt 6.4's widget host cannot give a root its required properties: the
    // root is made here and put into the host's scene, following its size.
    m_view = m_seams.engine ? new QQuickWidget(m_seams.engine, m_window) : new QQuickWidget(m_window);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_view->setFocusPolicy(Qt::StrongFocus);
    QQuickItem *scene = m_view->quickWindow()->contentItem();
    m_root = TaskSurfaceRoots::create(*m_view->engine(), m_seams.root,
                                      {{QStringLiteral("viewModel"), QVariant::fromValue(&m_viewModel)}});
    if (m_root) {
        m_root->setParentItem(scene);
        auto follow = [root = m_root, scene] { root->setSize(scene->size()); };
        connect(scene, &QQuickItem::widthChanged, m_root, follow);
        connect(scene, &QQuickItem::heightChanged, m_root, follow);
        follow();
    }
    m_window->setCentralWidget(m_view);

    QPointer<TaskStudioWindowController> self(this);
    m_window->onClose = [self] {
        if (!self)
            return;
        self->windowShouldClose();
        self->windowWillClose();
    };

    const QByteArray saved = openSettings()->value(frameSettingsKey()).toByteArray();
    if (saved.isEmpty() || !m_window->restoreGeometry(saved)) {
        m_window->resize(defaultWidth, defaultHeight);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            m_window->move(available.center() - QPoint(defaultWidth / 2, defaultHeight / 2));
        }
    }
    m_window->winId(); // the native window, for the hints below
    if (QWindow *handle = m_window->windowHandle()) {
        pelkConfigureUnifiedTitlebar(handle, PelkUnifiedTitlebarMode::unifiedHeader);
        PelkX11WindowHints::setSkipTaskbar(handle, m_seams.skipTaskbar);
    }
    m_window->installEventFilter(this);
}

void TaskStudioWindowController::show()
{
    if (!m_window)
        createWindow();
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    recordFrame();
}

void TaskStudioWindowController::orderOut()
{
    if (m_window) {
        saveGeometry();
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
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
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

std::unique_ptr<QSettings> TaskStudioWindowController::openSettings() const
{
    if (m_seams.settingsPath.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_seams.settingsPath, QSettings::IniFormat);
}

void TaskStudioWindowController::saveGeometry()
{
    if (!m_window)
        return;
    openSettings()->setValue(frameSettingsKey(), m_window->saveGeometry());
}

void TaskStudioWindowController::windowShouldClose()
{
    if (m_viewModel.focusBridge()->isStandaloneTimerRunning())
        m_viewModel.showToast(m_viewModel.text(QStringLiteral("Focus timer continues safely in the system tray."),
                                               QStringLiteral("Odak sayacı sistem tepsisinde güvenle devam ediyor.")),
                              false);
}

void TaskStudioWindowController::windowWillClose()
{
    saveGeometry();
    clearFrame();
    if (m_viewModel.focusBridge()->isFocusDockedInside() && !m_viewModel.liveMiniPanelFrame())
        m_viewModel.focusBridge()->undockPelkFocus(std::nullopt);
}
