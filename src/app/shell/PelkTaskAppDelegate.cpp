/*
 * Runs the application's life from start to quit and joins the view model to its windows, panels,
 * menu, tray and hot key. The constructor settles every seam, applicationDidFinishLaunching()
 * builds the controllers and wires the callbacks, and from then on menu items, suite commands and
 * later starts all end in the same few methods, such as showStudio() and toggleQuickCapture().
 * Requests that come before launch is done are kept in flags and answered at its end. A quit goes
 * from requestQuit(), which may ask the user, through terminateNow() to
 * applicationWillTerminate(), whose work m_terminated limits to one run.
 */
#include "PelkTaskAppDelegate.h"

#include "PelkTaskActivationService.h"

#include "PelkTaskMainMenu.h"

#include "controllers/FloatingMiniTaskPanelController.h"
#include "controllers/MenuBarTaskController.h"
#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "StudioNoticeText.h"

#include "appshell/PelkAlertBox.h"
#include "design/PelkAccessibility.h"
#include "design/PelkEngineSetup.h"
#include "desktop/PelkGlobalHotkeyManager.h"
#include "desktop/PelkHotkeyDescriptor.h"
#include "desktop/PelkX11WindowHints.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"
#include "services/SharedProductivityStore.h"
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteCommandBus.h"

#include <QCoreApplication>
#include <QApplication>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QSystemTrayIcon>
#include <QUuid>

#include <chrono>

namespace {

// Long enough for a look at the sibling on a busy bus, short enough that a
// quit never seems to hang.
constexpr std::chrono::milliseconds quitSettleFocusStart{3000};

// Missing text, malformed text and the all-zero UUID all end as nullopt, so callers need just one
// test before they select a task.
std::optional<QUuid> uuidPayload(const std::optional<QString> &payload)
{
    if (!payload)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*payload);
    if (id.isNull())
        return std::nullopt;
    return id;
}

int standardAlert(const QString &message, const QString &informative, const QStringList &buttons)
{
    return PelkAlertBox::run(QStringLiteral("PelkTask"), message, informative, buttons);
}

} // namespace

// After this every function seam that the delegate calls is set, so the methods below call them
// without a null check. A seam handed in by the caller wins over the default.
PelkTaskAppDelegate::PelkTaskAppDelegate(TaskStudioViewModel &viewModel, PelkTaskShellSeams seams, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_seams(std::move(seams))
{
    m_commandBus = m_seams.commandBus ? m_seams.commandBus : &PelkSuiteCommandBus::shared();
    m_logger = m_seams.logger ? m_seams.logger : &PelkAppLogger::shared(QStringLiteral("PelkTask"));
    // The hot key manager is moved out of the seams, so m_hotkeys owns it and m_seams.hotkeys is
    // empty from here on.
    m_hotkeys = m_seams.hotkeys ? std::move(m_seams.hotkeys) : std::make_unique<PelkGlobalHotkeyManager>();
    if (!m_seams.clock)
        m_seams.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_seams.screens)
        m_seams.screens = &TaskScreenLayout::current;
    if (!m_seams.alert)
        m_seams.alert = &standardAlert;
    if (!m_seams.exitEventLoop)
        m_seams.exitEventLoop = [] { QCoreApplication::exit(0); };
    if (!m_seams.hasSystemTray)
        m_seams.hasSystemTray = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!m_seams.isWaylandSession)
        m_seams.isWaylandSession = [] { return isWaylandSession(QProcessEnvironment::systemEnvironment()); };
    // An engine handed in stays the caller's, and no second one is made. Only the delegate's own
    // engine is prepared here, before a view can load from it.
    if (!m_seams.engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        PelkEngineSetup::prepare(*m_ownEngine);
    }
}

// The order matters: the controllers were given pointers to the engine and, for the studio, to the
// menu. The members are reset by hand, since m_ownEngine must still be alive while the views are
// deleted.
PelkTaskAppDelegate::~PelkTaskAppDelegate()
{
    // The menu stops following the focus before the windows go; windows and
    // panels go before the engine their views came from.
    m_menu.reset();
    m_menuBar.reset();
    m_mini.reset();
    m_capture.reset();
    m_studio.reset();
    // Views dropped with deleteLater would otherwise outlive the engine and
    // keep animating against its freed state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Not owned by the caller; it is valid for as long as the delegate and an engine handed in through
// the seams live.
QQmlEngine *PelkTaskAppDelegate::engine() const
{
    return m_seams.engine ? m_seams.engine : m_ownEngine.get();
}

QDateTime PelkTaskAppDelegate::now() const
{
    return m_seams.clock();
}

// Commands that must not bring up the studio when they are what started the app. Selecting a task
// or opening today is not among them, because their handling shows the studio anyway.
const QSet<PelkSuiteCommandKind> &PelkTaskAppDelegate::silentCompanionCommands()
{
    static const QSet<PelkSuiteCommandKind> kinds{
        PelkSuiteCommandKind::taskOpenMiniCompanion, PelkSuiteCommandKind::taskDockFocusHUD,
        PelkSuiteCommandKind::taskOpenQuickCapture, PelkSuiteCommandKind::taskCompleteTask,
        PelkSuiteCommandKind::taskRefreshFromFocus};
    return kinds;
}

// One sign is enough: a session type of "Wayland" in whatever case, or a non-empty WAYLAND_DISPLAY
// even when the session type is unset.
bool PelkTaskAppDelegate::isWaylandSession(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(u"wayland", Qt::CaseInsensitive) == 0
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

// Builds everything in an order that later steps rely on: menu, studio, panels, callbacks, hot
// key, command listener, and last the windows that open at start.
void PelkTaskAppDelegate::applicationDidFinishLaunching()
{
    // A signal may end the app before its event loop first turns.
    if (m_terminated)
        return;
    PelkX11WindowHints::watchInputTimes();
    const PelkAppVersion version =
        m_seams.version ? *m_seams.version
                        : PelkAppVersion::current(PelkBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));

    // Peeked, not taken: the listener consumes it 0.35 s after it starts.
    const std::optional<PelkSuiteCommandEnvelope> pending =
        m_commandBus->peekPendingCommand(PelkSuiteApp::pelkTask, now(), 25);
    // Remembered past this method: it keeps the studio closed at start, and handleSuiteCommand()
    // reads it when the command itself is delivered.
    m_launchedSilentlyForMini = pending && silentCompanionCommands().contains(pending->kind);

    // The bridge's first look at its sibling may still be under way; it logs
    // what it finds when it arrives.
    const TaskFocusBridgeCoordinator &bridge = *m_viewModel.focusBridge();
    // Three answers rather than two, so that a look still under way is not logged as "not
    // installed".
    const QString focusInstalled = !bridge.hasLookedAtSibling() ? QStringLiteral("pending")
        : bridge.isPelkFocusInstalled()                         ? QStringLiteral("true")
                                                                : QStringLiteral("false");
    m_logger->info(QStringLiteral("PelkTask %1 launched (pelkFocusInstalled=%2, silentMini=%3)")
                       .arg(version.detailedDisplay(), focusInstalled,
                            m_launchedSilentlyForMini ? QStringLiteral("true") : QStringLiteral("false")),
                   QStringLiteral("lifecycle"));

    // Comes before the studio, whose seams take m_menu->mainMenu().
    setupMainMenu();
    // A copy taken once: the start-up decisions below all use these values, even if the workspace
    // changes while the controllers are built.
    const TaskWorkspaceSettings settings = m_viewModel.workspace().settings;

    // The callbacks below are stored in the view model and the controllers. The view model is only
    // referenced here and can outlive the delegate, so each callback holds a weak pointer and does
    // nothing once the delegate is gone.
    QPointer<PelkTaskAppDelegate> self(this);
    m_studio = std::make_unique<TaskStudioWindowController>(
        m_viewModel, TaskStudioWindowController::Seams{engine(), m_seams.studioRoot, m_seams.settingsPath,
                                                       m_seams.timerFactory, m_menu->mainMenu(),
                                                       settings.hideDockIcon, m_seams.screens});
    m_capture = std::make_unique<QuickCapturePanelController>(
        m_viewModel, QuickCapturePanelController::Seams{engine(), {}, m_seams.screens});
    m_mini = std::make_unique<FloatingMiniTaskPanelController>(
        m_viewModel,
        [self] {
            if (self)
                self->showStudio();
        },
        FloatingMiniTaskPanelController::Seams{engine(), {}, m_seams.screens});
    m_menuBar = std::make_unique<MenuBarTaskController>(
        m_viewModel,
        [self] {
            if (self)
                self->showStudio();
        },
        [self] {
            if (self)
                self->toggleQuickCapture();
        },
        [self] {
            if (self)
                self->requestQuit();
        },
        MenuBarTaskController::Seams{engine(), {}, m_seams.screens, {}, {}});
    // Has an effect only now that m_studio exists; setActivationPolicy() does nothing without it.
    setActivationPolicy(settings.hideDockIcon);

    // Keeps the taskbar entry in step when the setting changes after launch.
    m_viewModel.onHideDockIconChanged = [self](bool hide) {
        if (self)
            self->setActivationPolicy(hide);
    };
    m_viewModel.onOpenQuickCaptureRequested = [self] {
        if (self)
            self->toggleQuickCapture();
    };
    m_viewModel.onSwitchToMiniCompanionRequested = [self] {
        if (self)
            self->switchToMiniCompanion();
    };
    m_viewModel.onToggleMiniCompanionRequested = [self] {
        if (self)
            self->toggleMiniCompanion();
    };
    // Checks m_mini as well as the delegate, since the destructor resets the panel while the
    // delegate still exists.
    m_viewModel.onMiniPanelSizeNeedsUpdate = [self] {
        if (self && self->m_mini)
            self->m_mini->updateSizeIfVisible();
    };

    // Asked once, so that the support reported to the view model and the choice of the first
    // window rest on the same answer.
    const bool hasSystemTray = m_seams.hasSystemTray();
    m_viewModel.setDesktopSupport({hasSystemTray, registerQuickCaptureHotKey()});

    // The panels exist by now, so a command that arrives finds the window it wants to open.
    registerSuiteCommandBus();
    // Must be set before the windows open: while it is false, openQuickCapture() only records the
    // request and returns.
    m_launched = true;

    // Without a tray, starting in it alone would leave nothing to come back to.
    if (!hasSystemTray && settings.startInMenuBarOnly)
        m_logger->info(QStringLiteral("No system tray on this desktop: the studio opens at start"),
                       QStringLiteral("lifecycle"));
    // An explicit request for the studio beats everything else. Without one, a silent launch or a
    // quick capture request keeps it closed, and so does starting in the tray when there is a
    // tray. With startInMenuBarOnly set and no tray, a plain start still opens it.
    const bool studioAtStart = m_studioRequestedAtLaunch
        || (!m_launchedSilentlyForMini && !m_quickCaptureRequestedAtLaunch
            && (!settings.startInMenuBarOnly || !hasSystemTray));
    if (studioAtStart)
        showStudio();
    // Follows the studio, so when both were asked for the capture panel is shown last.
    if (m_quickCaptureRequestedAtLaunch)
        openQuickCapture();
    // Both requests are answered now; later ones act at once because m_launched is true.
    m_studioRequestedAtLaunch = false;
    m_quickCaptureRequestedAtLaunch = false;
}

// The result goes to the view model as part of the desktop support. Failure is not fatal: it is
// logged with the command the user can bind instead.
TaskDesktopSupport::HotKey PelkTaskAppDelegate::registerQuickCaptureHotKey()
{
    // Under XWayland an X11 grab fires only while one of the app's own windows
    // has the focus: a registration there would only look like success.
    if (m_seams.isWaylandSession()) {
        m_logger->warn(QStringLiteral("Global hot key Alt+Super+T is unavailable on a Wayland session; bind the "
                                      "command \"PelkTask --quick-capture\" in the desktop's keyboard settings"),
                       QStringLiteral("lifecycle"));
        return TaskDesktopSupport::HotKey::unavailableOnWayland;
    }
    // Alt+Super+T; another program holding it leaves the menu and the popover.
    QPointer<PelkTaskAppDelegate> self(this);
    // The press toggles the panel, so pressing the keys again closes it.
    const std::optional<quint32> id = m_hotkeys->registerHotKey(PelkHotkeyDescriptor(17, 2304), [self] {
        if (self)
            self->toggleQuickCapture();
    });
    if (!id) {
        m_logger->warn(QStringLiteral("Global hot key Alt+Super+T was refused (no X server, or the desktop or another "
                                      "program holds it); bind the command \"PelkTask --quick-capture\" in the "
                                      "desktop's keyboard settings"),
                       QStringLiteral("lifecycle"));
        return TaskDesktopSupport::HotKey::refused;
    }
    return TaskDesktopSupport::HotKey::registered;
}

// Builds the two item lists and the menu's own actions. Titles come in English and Turkish, and
// each action ends in the view model or in a method of this class.
void PelkTaskAppDelegate::setupMainMenu()
{
    using Item = PelkTaskMainMenu::Item;
    QPointer<PelkTaskAppDelegate> self(this);
    // A plain pointer, unlike self: the view model must outlive the menu, whose actions use it
    // without a check.
    TaskStudioViewModel *vm = &m_viewModel;
    // Actions hold the delegate weakly: without it the studio is not shown,
    // the view model's part still runs.
    auto studioThen = [self](std::function<void()> then) {
        // The studio is shown first and the action runs second, so a palette, sheet or tab changed
        // by the action appears in a window that is already up.
        return [self, then] {
            if (self)
                self->showStudio();
            then();
        };
    };
    // Wraps a tab change in studioThen: Ctrl+2, for instance, shows the studio and then sets the
    // board tab.
    auto tab = [studioThen, vm](TaskStudioTab value) { return studioThen([vm, value] { vm->setActiveTab(value); }); };

    // Items wrapped in studioThen bring the studio forward. Undo, redo and quick capture do not,
    // so they leave the user in the window at hand.
    const QList<std::optional<Item>> file{
        Item{QStringLiteral("Command Palette…"), QStringLiteral("Komut Paleti…"), QStringLiteral("k"), false,
             studioThen([vm] { vm->setPresentingCommandPalette(!vm->isPresentingCommandPalette()); })},
        Item{QStringLiteral("Quick Capture Task…"), QStringLiteral("Hızlı Görev Yakala…"), QStringLiteral("n"), false,
             [self] {
                 if (self)
                     self->toggleQuickCapture();
             }},
        Item{QStringLiteral("Daily Shutdown & Review…"), QStringLiteral("Gün Sonu Kapanışı…"), QStringLiteral("d"), true,
             studioThen([vm] { vm->setPresentingDailyShutdown(!vm->isPresentingDailyShutdown()); })},
        // Both give way to a text field being edited: Ctrl+Z then undoes the
        // typing through the Edit menu.
        Item{QStringLiteral("Undo Workspace Change"), QStringLiteral("Çalışma Alanı İşlemini Geri Al"),
             QStringLiteral("z"), false, [vm] { vm->undo(); }, true},
        Item{QStringLiteral("Redo Workspace Change"), QStringLiteral("Çalışma Alanı İşlemini Yinele"),
             QStringLiteral("z"), true, [vm] { vm->redo(); }, true},
        Item{QStringLiteral("Switch to Mini Companion Mode"), QStringLiteral("Mini Eşlikçi Moduna Geç"),
             QStringLiteral("m"), true,
             [self] {
                 // The hidden studio is part of the test: with the companion and the studio both
                 // visible, the item still switches to the companion and hides the studio.
                 if (!self)
                     return;
                 // Pressed again in the companion, the studio it stands for comes back.
                 if (self->m_mini && self->m_mini->isVisible() && self->m_studio && !self->m_studio->isVisible())
                     self->showStudio();
                 else
                     self->switchToMiniCompanion();
             }},
        Item{QStringLiteral("Auto-Timebox Today"), QStringLiteral("Bugünü Akıllı Planla (Timebox)"), QStringLiteral("b"),
             true, studioThen([vm] {
                 // The tab is set before the planning runs, so the result shows up on the schedule
                 // the user is looking at.
                 vm->setActiveTab(TaskStudioTab::timebox);
                 vm->autoTimeboxToday();
             })},
        std::nullopt,
        Item{QStringLiteral("Export Markdown Report…"), QStringLiteral("Markdown Raporu Dışa Aktar…"), QStringLiteral("e"),
             true, studioThen([vm] { vm->exportMarkdownToDisk(); })},
        Item{QStringLiteral("Export Tasks CSV…"), QStringLiteral("Görevleri CSV Dışa Aktar…"), QString(), false,
             studioThen([vm] { vm->exportCSVToDisk(); })},
        Item{QStringLiteral("Import Workspace JSON…"), QStringLiteral("Çalışma Alanını İçe Aktar (.json)…"), QString(),
             false, studioThen([vm] { vm->importWorkspaceJSON(); })},
    };
    // The numbered items follow one pattern through tab(). The project sync is the one entry here
    // that leaves the studio as it is.
    const QList<std::optional<Item>> workspace{
        Item{QStringLiteral("Start Focus on Next Best Task"), QStringLiteral("En Öncelikli Görevde Odaklan"),
             QStringLiteral("f"), true, studioThen([vm] { vm->startFocusOnNextBestTask(); })},
        Item{QStringLiteral("Sync Projects to PelkFocus Rules"),
             QStringLiteral("Projeleri PelkFocus Kurallarına Senkronize Et"), QString(), false,
             [vm] { vm->syncProjectsToPelkFocus(); }},
        std::nullopt,
        Item{QStringLiteral("Today Command Center"), QStringLiteral("Bugün Komuta Merkezi"), QStringLiteral("1"), false,
             tab(TaskStudioTab::today)},
        Item{QStringLiteral("Kanban & Sprint Board"), QStringLiteral("Kanban & Sprint Panosu"), QStringLiteral("2"), false,
             tab(TaskStudioTab::board)},
        Item{QStringLiteral("Timeboxing Schedule"), QStringLiteral("Zaman Blokları"), QStringLiteral("3"), false,
             tab(TaskStudioTab::timebox)},
        Item{QStringLiteral("Eisenhower Matrix"), QStringLiteral("Öncelik Matrisi"), QStringLiteral("4"), false,
             tab(TaskStudioTab::matrix)},
        Item{QStringLiteral("Projects & Dependencies"), QStringLiteral("Projeler & Bağımlılıklar"), QStringLiteral("5"),
             false, tab(TaskStudioTab::projects)},
        Item{QStringLiteral("Analytics & Heatmap"), QStringLiteral("Analitik & Isı Haritası"), QStringLiteral("6"), false,
             tab(TaskStudioTab::analytics)},
    };
    // The menu is built before the tray controller, so the last action looks for m_menuBar when it
    // is used, not when it is made.
    m_menu = std::make_unique<PelkTaskMainMenu>(m_viewModel, file, workspace,
                                                PelkTaskMainMenu::Actions{tab(TaskStudioTab::settings),
                                                                          [self] {
                                                                              if (self)
                                                                                  self->requestQuit();
                                                                          },
                                                                          [self] {
                                                                              if (self && self->m_menuBar)
                                                                                  self->m_menuBar->togglePopover();
                                                                          }});
}

// The returned observer is kept as a member, because applicationWillTerminate() resets it as its
// own step of the teardown.
void PelkTaskAppDelegate::registerSuiteCommandBus()
{
    QPointer<PelkTaskAppDelegate> self(this);
    m_suiteCommandObserver = m_commandBus->startListening(PelkSuiteApp::pelkTask, [self](const PelkSuiteCommandEnvelope &e) {
        if (self)
            self->handleSuiteCommand(e);
    });
}

// Called at launch and again on each change of the setting. Before the studio exists the call has
// no effect, which loses nothing: the studio is given the same setting when it is made.
void PelkTaskAppDelegate::setActivationPolicy(bool hideDockIcon)
{
    // No Dock on Linux: the studio leaves the taskbar instead.
    if (m_studio)
        m_studio->setSkipTaskbar(hideDockIcon);
}

// The mini panel goes first, since the companion stands in for the studio and the two should not
// be up together. A pressTime of 0 means the time of the user's press is not known.
void PelkTaskAppDelegate::showStudio(quint32 pressTime)
{
    if (m_mini)
        m_mini->hide(true);
    if (m_studio)
        m_studio->show(pressTime);
}

// Answers a later start of the app. The startup id serves three ends here: it is set on the
// window, read for the time of the press, and completed at the end so that the launcher's start
// counts as done.
void PelkTaskAppDelegate::reopenForLaunch(const QString &startupId)
{
    // Before start-up the studio's first show answers the start.
    if (!m_launched || !m_studio) {
        applicationShouldHandleReopen(true);
        return;
    }
    // The id itself first: a window manager that tracks startups activates
    // the studio as of the launcher's press when it learns it.
    if (m_studio->window())
        PelkX11WindowHints::setStartupId(m_studio->window()->windowHandle(), startupId);
    // An id without a "_TIME" part gives 0. The studio is then shown without a press time, and its
    // window asks for attention in case the window manager does not activate it.
    const quint32 pressed = PelkTaskActivationService::launchTime(startupId);
    showStudio(pressed);
    if (!pressed)
        m_studio->askForAttention();
    PelkX11WindowHints::completeStartup(m_studio->window()->windowHandle(), startupId);
}

// Before launch is done the request is only recorded, through openQuickCapture(), and the startup
// id is not kept.
void PelkTaskAppDelegate::openQuickCaptureForLaunch(const QString &startupId)
{
    if (!m_launched || !m_capture) {
        openQuickCapture();
        return;
    }
    // Taken by the panel's activation, as a hot key's press is.
    if (const quint32 pressed = PelkTaskActivationService::launchTime(startupId))
        PelkX11WindowHints::noteUserInputTime(pressed);
    // The press time has to be noted before this call, because opening the panel is what uses it.
    // An id without a time skips the note and the panel still opens.
    openQuickCapture();
    PelkX11WindowHints::completeStartup(m_capture->panel(), startupId);
}

// Before the studio exists there is no window to hide, but the view model may still hold a live
// frame, so that is cleared instead.
void PelkTaskAppDelegate::orderStudioOut()
{
    if (m_studio)
        m_studio->hide();
    else
        m_viewModel.updateLiveStudioWindowFrame(std::nullopt);
}

// Hides the studio, then shows the panel and gives it the keyboard, because the user asked to go
// on working there. toggleMiniCompanion() leaves the keyboard alone.
void PelkTaskAppDelegate::switchToMiniCompanion()
{
    orderStudioOut();
    if (m_mini) {
        m_mini->show();
        m_mini->takeKeyboard();
    }
}

// A panel that was never made and one that is hidden are both shown; only a visible one is hidden.
// The studio is not touched in any of these cases.
void PelkTaskAppDelegate::toggleMiniCompanion()
{
    if (!m_mini)
        return;
    if (!m_mini->exists())
        m_mini->show();
    else if (m_mini->isVisible())
        m_mini->hide(false);
    else
        m_mini->show();
}

// Closes an open panel. For a request that must end with the panel open, openQuickCapture() is the
// one to call.
void PelkTaskAppDelegate::toggleQuickCapture()
{
    if (m_capture)
        m_capture->toggle();
}

void PelkTaskAppDelegate::reloadWorkspace()
{
    // The view model's own load path: it knows then what the file holds, and
    // a file that cannot be read never replaces what it holds.
    m_viewModel.reloadWorkspace();
}

// Runs for each command another suite app sends to this one. The steps before the switch apply to
// every kind, known or not; the switch then picks the window or view model call.
void PelkTaskAppDelegate::handleSuiteCommand(const PelkSuiteCommandEnvelope &envelope)
{
    m_logger->info(QStringLiteral("Received suite command %1 from %2")
                       .arg(envelope.kind.rawValue(), envelope.sourceApp.rawValue()),
                   QStringLiteral("bridge"));
    // Asked by another program: a panel it opens is not the answer to the
    // app's own last key or click.
    PelkX11WindowHints::forgetInAppInput();
    // Reloaded before the switch, so that a task id in the payload is looked up in what the file
    // holds now, which the sending app may just have changed.
    reloadWorkspace();

    switch (envelope.kind) {
    case PelkSuiteCommandKind::taskOpenQuickCapture:
        toggleQuickCapture();
        break;
    case PelkSuiteCommandKind::taskOpenMiniCompanion:
        // The selection is set before the panel opens. A missing or malformed id keeps the
        // selection as it was, and the panel opens all the same.
        if (const auto id = uuidPayload(envelope.payload))
            m_viewModel.setSelectedTaskID(*id);
        // When the app was started silently, the first such command must show the panel, not
        // toggle it. The flag is cleared here, so from the second command on the panel toggles.
        if (m_launchedSilentlyForMini) {
            m_launchedSilentlyForMini = false;
            if (m_mini)
                m_mini->show();
        } else {
            toggleMiniCompanion();
        }
        break;
    case PelkSuiteCommandKind::taskDockFocusHUD: {
        // Only the exact text "studio" picks the studio; no payload or other text means the mini
        // companion.
        const bool studio = envelope.payload && *envelope.payload == QStringLiteral("studio");
        m_viewModel.focusBridge()->dockPelkFocusInside(studio ? QStringLiteral("studio") : QStringLiteral("mini"));
        if (studio) {
            m_viewModel.setActiveTab(TaskStudioTab::today);
            m_viewModel.showToast(m_viewModel.text(StudioNoticeText::focusDockedInStudio(),
                                                   StudioNoticeText::focusDockedInStudio(StudioNoticeText::Language::turkish)),
                                  false);
        } else if (m_mini) {
            // A panel already on screen is only resized to make room for the docked view; a hidden
            // or not yet made one is shown.
            if (!m_mini->isVisible())
                m_mini->show();
            else
                m_mini->updateSizeIfVisible();
        }
        break;
    }
    case PelkSuiteCommandKind::taskSelectTask:
        // Unlike the companion command, this one shows the studio even when the payload names no
        // valid task.
        showStudio();
        if (const auto id = uuidPayload(envelope.payload))
            m_viewModel.setSelectedTaskID(*id);
        break;
    // Nothing is marked complete here: the change comes in with the reload, and the toast tells
    // the user where it came from.
    case PelkSuiteCommandKind::taskCompleteTask:
        reloadWorkspace();
        m_viewModel.showToast(m_viewModel.text(StudioNoticeText::taskCompletedInFocusApp(),
                                               StudioNoticeText::taskCompletedInFocusApp(StudioNoticeText::Language::turkish)),
                              false);
        break;
    case PelkSuiteCommandKind::taskRefreshFromFocus:
        reloadWorkspace();
        m_viewModel.refreshFocusAnalytics();
        break;
    case PelkSuiteCommandKind::taskOpenToday:
        showStudio();
        m_viewModel.setActiveTab(TaskStudioTab::today);
        break;
    // Other kinds have had their log line and the reload above, and need nothing more.
    default:
        break;
    }
}

// Always answers true. The studio is brought up whether or not other windows are visible, because
// a visible mini panel or capture panel is not the studio.
bool PelkTaskAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    (void)hasVisibleWindows;
    if (!m_launched) {
        // Read at the end of applicationDidFinishLaunching(), where it wins over a silent launch
        // and over starting in the tray.
        m_studioRequestedAtLaunch = true;
        return true;
    }
    showStudio();
    return true;
}

// Leaves the panel open however often it is called, so a second press on a launcher does not close
// what the first one opened.
void PelkTaskAppDelegate::openQuickCapture()
{
    if (!m_launched) {
        // A request this early also keeps the studio from opening at start, unless the studio was
        // asked for as well.
        m_quickCaptureRequestedAtLaunch = true;
        return;
    }
    if (!m_capture)
        return;
    // A hidden panel is shown; a visible one is raised and activated instead, as it may lie behind
    // other windows.
    if (!m_capture->isVisible()) {
        m_capture->show();
    } else if (QWindow *panel = m_capture->panel()) {
        panel->raise();
        panel->requestActivate();
        PelkX11WindowHints::activateForUserInput(panel);
    }
}

// Returns true when the quit may go on. It can block twice: up to three seconds for the focus
// bridge to settle, and then for as long as the question stays open. With no standalone timer
// running it asks nothing.
bool PelkTaskAppDelegate::applicationShouldTerminate()
{
    // A focus session asked for just before the quit begins once the bridge
    // has looked at its sibling: waited for here, so it is asked about too.
    m_viewModel.focusBridge()->settleWaitingSteps(quitSettleFocusStart);
    // The quit's work itself (the save, the live files) is the teardown's,
    // once: asking only decides.
    if (!m_viewModel.focusBridge()->isStandaloneTimerRunning())
        return true;
    // Without a tray host nothing would be left to come back to: the session
    // stays in the mini companion, and the choice says so.
    const bool hasSystemTray = m_seams.hasSystemTray();
    const QString question =
        m_viewModel.text(StudioNoticeText::quitWhileTimerRuns(hasSystemTray),
                         StudioNoticeText::quitWhileTimerRuns(hasSystemTray, StudioNoticeText::Language::turkish));
    // The label names the place the session will really stay in, matching the branch taken below
    // for the same hasSystemTray.
    const QString keep = hasSystemTray
        ? m_viewModel.text(QStringLiteral("Keep in System Tray"), QStringLiteral("Sistem Tepsisinde Devam Et"))
        : m_viewModel.text(QStringLiteral("Keep in Mini Window"), QStringLiteral("Mini Pencerede Devam Et"));
    // The buttons are passed in the order keep, save and quit, cancel. The cases below depend on
    // that order, so the two must change together.
    const int answer = m_seams.alert(
        m_viewModel.text(QStringLiteral("Focus Session in Progress"), QStringLiteral("Devam Eden Odak Oturumu Var")),
        question,
        {keep, m_viewModel.text(QStringLiteral("Save & Quit"), QStringLiteral("Kaydet ve Çık")),
         m_viewModel.text(QStringLiteral("Cancel"), QStringLiteral("Vazgeç"))});
    switch (answer) {
    // Keeping the session means no quit, so this returns false after moving the app out of the
    // way.
    case keepInMenuBar:
        if (hasSystemTray)
            orderStudioOut();
        else
            switchToMiniCompanion();
        return false;
    // Nothing is saved at this point; the caller goes on to applicationWillTerminate(), which ends
    // in prepareForShutdown().
    case saveAndQuit:
        return true;
    // Cancel and every answer not named above keep the app running, so a dismissed question never
    // ends a session.
    default:
        return false;
    }
}

// Winds the app down from the outside in: first what can call into the app (hot keys, suite
// commands, the tray), then the panels, and last the view model. It may run before launch was
// done, so the parts made at launch are checked for null. Each teardownStep names a step that was
// carried out, and skipped steps emit nothing.
void PelkTaskAppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    // Set before the work starts, so a second call made while a step runs returns at once. It also
    // stops applicationDidFinishLaunching() from building windows after a quit.
    m_terminated = true;
    // The panels and windows going from here on are no news to a reader.
    PelkAccessibility::quitBegins();
    // Undocked while the bridge and the view model are still in full use, ahead of
    // prepareForShutdown().
    if (m_viewModel.focusBridge()->isFocusDockedInside()) {
        m_viewModel.focusBridge()->undockPelkFocus(std::nullopt);
        Q_EMIT teardownStep(QStringLiteral("undock"));
    }
    m_hotkeys->unregisterAll();
    Q_EMIT teardownStep(QStringLiteral("hotkeys"));
    // Dropped before the panels go, so that a late command does not open one again.
    if (m_suiteCommandObserver) {
        m_suiteCommandObserver.reset();
        Q_EMIT teardownStep(QStringLiteral("commands"));
    }
    if (m_menuBar) {
        m_menuBar->tearDown();
        Q_EMIT teardownStep(QStringLiteral("tray"));
    }
    if (m_capture) {
        m_capture->hide();
        Q_EMIT teardownStep(QStringLiteral("capture"));
    }
    if (m_mini) {
        m_mini->hide(false);
        Q_EMIT teardownStep(QStringLiteral("mini"));
    }
    // Comes last, so whatever the steps above changed in the view model is there when it prepares
    // for shutdown.
    m_viewModel.prepareForShutdown();
    Q_EMIT teardownStep(QStringLiteral("shutdown"));
}

// The way out that asks first. m_terminated is tested before the question, so nobody is asked
// about a session once the teardown has begun.
void PelkTaskAppDelegate::requestQuit()
{
    if (m_terminated || !applicationShouldTerminate())
        return;
    terminateNow();
}

// Quits without asking. If the teardown has already run, this returns without calling
// exitEventLoop.
void PelkTaskAppDelegate::terminateNow()
{
    if (m_terminated)
        return;
    // The teardown finishes before the loop is told to exit, so its steps run while the
    // application object and its event loop are still there.
    applicationWillTerminate();
    m_seams.exitEventLoop();
}
