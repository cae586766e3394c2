#include "PelkTaskEntry.h"

#include "PelkTaskActivationService.h"
#include "PelkTaskAppDelegate.h"
#include "PelkTaskBuildInfo.h"
#include "PelkTaskRenderer.h"
#include "PelkTaskTerminationSignals.h"

#include "controllers/MenuBarTaskController.h"
#include "viewmodels/TaskStudioEnvironment.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "design/PelkEngineSetup.h"
#include "design/PelkI18nState.h"
#include "desktop/PelkX11WindowHints.h"
#include "foundation/PelkBundle.h"
#include "services/FocusStorageService.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QQmlEngine>
#include <QWindow>
#include <QSessionManager>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include <unistd.h>

PelkBundle pelkTaskBundle()
{
    PelkBundle versioned = PelkBundle::forVersion(QStringLiteral(PELK_SHORT_VERSION), QStringLiteral(PELK_BUILD_NUMBER));
    QVariantMap info = versioned.infoDictionary();
    // What the running program is called: its emblem and identity follow.
    info.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quespoon.pelktask"));
    info.insert(QStringLiteral("CFBundleName"), QStringLiteral("PelkTask"));
    return PelkBundle(info, versioned.resourceRoot());
}

int pelkTaskMain(int argc, char **argv)
{
    // Past a file-size limit a write must fail (EFBIG) and be reported as a
    // failed save, with what is held kept; the signal's default would end
    // the app with its unsaved changes.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every change replaces lists over all tasks (the derived views, each
    // list model's rows) and frees the old ones. glibc raises its mapping
    // threshold to the largest block ever freed, so after the first save of
    // a large workspace such lists came from the heap, whose freed space it
    // keeps: the process grew with every capture. With a fixed threshold a
    // large block is mapped on its own and handed back when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Hot keys, panel placement and other windows' titles need X11; Wayland
    // sessions run the app through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    PelkTaskRenderer::apply();
    // Qt takes the launcher's startup id out of the environment as it starts;
    // a start that only hands its request on passes it along.
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    const QString activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelkTask"));
    QApplication::setOrganizationName(QStringLiteral("QuespoOn"));
    QApplication::setDesktopFileName(QStringLiteral("com.quespoon.pelktask"));
    QApplication::setQuitOnLastWindowClosed(false);

    // `--quick-capture` is what the desktop entry's action and a shortcut
    // bound in the desktop's keyboard settings run: the capture panel, with
    // the studio left as it is.
    const bool quickCapture = QCoreApplication::arguments().contains(QStringLiteral("--quick-capture"));

    // One instance per session, settled before anything is loaded, published
    // or logged: a second start hands its request to the first one and leaves
    // without touching its files. Without a session bus there is no guard.
    if (!PelkSuiteApp(PelkSuiteApp::pelkTask).claimBusName() && QDBusConnection::sessionBus().isConnected()) {
        if (PelkTaskActivationService::activateRunningInstance(
                quickCapture ? PelkTaskActivationService::quickCaptureAction() : QString(), startupId,
                activationToken))
            return 0;
        std::fprintf(stderr, "PelkTask is already running but did not answer.\n");
        return 1;
    }

    // Published at once, so a start racing this one waits for the answer
    // instead of finding no object; calls are served once the event loop runs.
    PelkTaskAppDelegate *running = nullptr;
    // Another program's request: the app's last key or click was not made for it.
    PelkTaskActivationService activation({[&running](const QString &startupId) {
                                              PelkX11WindowHints::forgetInAppInput();
                                              if (running)
                                                  running->reopenForLaunch(startupId);
                                          },
                                          [&running](const QString &startupId) {
                                              PelkX11WindowHints::forgetInAppInput();
                                              if (running)
                                                  running->openQuickCaptureForLaunch(startupId);
                                          }});
    activation.publish();

    // Signals are heard from here on; until the start-up is over they end
    // the process at once (see PelkTaskTerminationSignals), taking along
    // the live files the start may have published.
    const QString liveStatus = PelkSuiteTelemetryBus::shared().statusFilePath(PelkSuiteApp::pelkTask).value_or(QString());
    const QString liveTile = PelkSuiteTelemetryBus::shared().liveTilePath(PelkSuiteApp::pelkTask);
    PelkTaskTerminationSignals terminationSignals([status = QFile::encodeName(liveStatus), tile = QFile::encodeName(liveTile)] {
        if (!status.isEmpty())
            ::unlink(status.constData());
        ::unlink(tile.constData());
    });

    PelkEngineSetup::registerPackagedFonts();
    PelkBundle::setMain(pelkTaskBundle());
    QApplication::setWindowIcon(MenuBarTaskController::applicationIcon());

    FocusStorageService focusStorage;
    auto viewModel = std::make_unique<TaskStudioViewModel>(TaskStudioEnvironment::standard(
        SharedProductivityStore::shared(), focusStorage, PelkSuiteTelemetryBus::shared()));

    QQmlEngine engine;
    PelkEngineSetup::prepare(engine);
    if (PelkI18nState *i18n = PelkEngineSetup::i18n(engine)) {
        i18n->setLanguage(viewModel->languageCode());
        QObject::connect(viewModel.get(), &TaskStudioViewModel::languageChanged, i18n,
                         [i18n, vm = viewModel.get()] { i18n->setLanguage(vm->languageCode()); });
    }

    PelkTaskShellSeams seams;
    seams.engine = &engine;
    auto delegate = std::make_unique<PelkTaskAppDelegate>(*viewModel, std::move(seams));
    running = delegate.get();
    if (quickCapture)
        delegate->openQuickCapture();

    // Signals and the end of the session cannot wait for an answer.
    QObject::connect(&terminationSignals, &PelkTaskTerminationSignals::received, delegate.get(),
                     [d = delegate.get()] { d->terminateNow(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, delegate.get(),
                     [d = delegate.get()](QSessionManager &) { d->terminateNow(); }, Qt::DirectConnection);
    // Where the workspace file cannot be watched, a window the user turns
    // to is the moment to look for other programs' changes to it. (A window
    // restored from the taskbar takes the focus; the application as a whole
    // need not have been inactive meanwhile.)
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, viewModel.get(),
                     [vm = viewModel.get()](QWindow *focused) {
                         if (focused)
                             vm->windowActivated();
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(),
                     [d = delegate.get()] { d->applicationWillTerminate(); });

    QTimer::singleShot(0, delegate.get(), [d = delegate.get(), termination = &terminationSignals] {
        d->applicationDidFinishLaunching();
        // Whatever the launch queued (the views' first frames) comes first.
        QTimer::singleShot(0, termination, [termination] { termination->startUpFinished(); });
    });
    const int status = app.exec();
    running = nullptr;
    // A quit that could keep the unsaved changes nowhere says so by its
    // status too, for a session manager or script that only looks at that.
    const bool lost = viewModel->shutdownLostChanges();
    const int exitStatus = lost && status == 0 ? 1 : status;
    if (viewModel->leftWorkUnderWay()) {
        // A disk that never answered holds a job of ours: what the user did
        // is kept already (the quit saw to it), and tearing down what that
        // job still uses would only crash under it, or wait for ever.
        viewModel->flushLogBriefly();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(exitStatus);
    }
    delegate.reset();
    viewModel.reset();
    return exitStatus;
}
