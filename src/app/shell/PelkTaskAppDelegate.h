#pragma once
// The application's delegate: owns the controllers of the studio window, the
// quick-capture panel, the mini companion and the tray item, and runs
// start-up, the suite commands addressed to the app, reopening and the one
// way out. Main thread only.

#include "PelkTaskShellSeams.h"

#include "viewmodels/TaskDesktopSupport.h"

#include "suite/PelkSuiteCommandEnvelope.h"
#include "suite/PelkSuiteCommandKind.h"

#include <QObject>
#include <QSet>

class QProcessEnvironment;

#include <memory>

class FloatingMiniTaskPanelController;
class MenuBarTaskController;
class PelkAppLogger;
class PelkDistributedNotification;
class PelkGlobalHotkeyManager;
class PelkSuiteCommandBus;
class PelkTaskMainMenu;
class QMenuBar;
class QQmlEngine;
class QuickCapturePanelController;
class TaskStudioViewModel;
class TaskStudioWindowController;

class PelkTaskAppDelegate final : public QObject {
    Q_OBJECT
public:
    // The quit alert's answers, in button order.
    enum QuitAnswer { keepInMenuBar = 0, saveAndQuit = 1, cancel = 2 };

    PelkTaskAppDelegate(TaskStudioViewModel &viewModel, PelkTaskShellSeams seams, QObject *parent = nullptr);
    ~PelkTaskAppDelegate() override;

    // Commands whose launch must not open the studio.
    static const QSet<PelkSuiteCommandKind> &silentCompanionCommands();
    // XDG_SESSION_TYPE says wayland, or WAYLAND_DISPLAY is set (the app then
    // runs through XWayland).
    static bool isWaylandSession(const QProcessEnvironment &environment);

    void applicationDidFinishLaunching();
    // Hides the mini companion (a docked timer stays docked), then shows the
    // studio; activated for a press at `pressTime` the app never saw, when
    // one is given.
    void showStudio(quint32 pressTime = 0);
    void handleSuiteCommand(const PelkSuiteCommandEnvelope &envelope);
    // Brings the studio forward; before start-up, the studio shows then.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // The desktop's way to quick capture (`PelkTask --quick-capture`, the
    // desktop entry's action, the bus): opens the panel, or brings forward
    // the one already open with what is typed in it. Before start-up, the
    // panel opens then instead of the studio.
    void openQuickCapture();
    // The same two, asked by a later start of the app that a launcher gave
    // `startupId`: the window answers the launcher's press, and the
    // launcher hears the start is done.
    void reopenForLaunch(const QString &startupId);
    void openQuickCaptureForLaunch(const QString &startupId);
    // True: leave now. While the built-in timer runs, asks first.
    bool applicationShouldTerminate();
    // The teardown; runs once, later calls do nothing.
    void applicationWillTerminate();

    // Quit from the menu, the popover or the tray: asks, then leaves.
    void requestQuit();
    // A signal or the end of the session: nobody can be asked.
    void terminateNow();

    bool launchedSilentlyForMini() const { return m_launchedSilentlyForMini; }
    bool hasTerminated() const { return m_terminated; }

    TaskStudioViewModel &viewModel() const { return m_viewModel; }
    TaskStudioWindowController *studioWindowController() const { return m_studio.get(); }
    QuickCapturePanelController *quickCaptureController() const { return m_capture.get(); }
    FloatingMiniTaskPanelController *miniCompanionController() const { return m_mini.get(); }
    MenuBarTaskController *menuBarController() const { return m_menuBar.get(); }
    PelkTaskMainMenu *menuController() const { return m_menu.get(); }
    QQmlEngine *engine() const;
    bool isListeningForCommands() const { return bool(m_suiteCommandObserver); }

Q_SIGNALS:
    // Each teardown step as it runs: "undock", "hotkeys", "commands", "tray",
    // "capture", "mini", "shutdown".
    void teardownStep(const QString &step);

private:
    void setupMainMenu();
    void registerSuiteCommandBus();
    TaskDesktopSupport::HotKey registerQuickCaptureHotKey();
    void setActivationPolicy(bool hideDockIcon);
    void switchToMiniCompanion();
    void toggleMiniCompanion();
    void toggleQuickCapture();
    void orderStudioOut();
    void reloadWorkspace();
    QDateTime now() const;

    TaskStudioViewModel &m_viewModel;
    PelkTaskShellSeams m_seams;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    PelkSuiteCommandBus *m_commandBus = nullptr;
    PelkAppLogger *m_logger = nullptr;
    std::unique_ptr<PelkGlobalHotkeyManager> m_hotkeys;
    std::unique_ptr<PelkTaskMainMenu> m_menu;
    std::unique_ptr<TaskStudioWindowController> m_studio;
    std::unique_ptr<QuickCapturePanelController> m_capture;
    std::unique_ptr<FloatingMiniTaskPanelController> m_mini;
    std::unique_ptr<MenuBarTaskController> m_menuBar;
    std::unique_ptr<PelkDistributedNotification> m_suiteCommandObserver;
    bool m_launchedSilentlyForMini = false;
    bool m_launched = false;
    // Asked for before start-up, done by it.
    bool m_studioRequestedAtLaunch = false;
    bool m_quickCaptureRequestedAtLaunch = false;
    bool m_terminated = false;
};
