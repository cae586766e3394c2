/*
 * Starts or reuses the QApplication, stores the delegate and the menu controller for the process
 * and runs the event loop. The application object must come first, because the controller builds
 * widgets. The delegate's start call waits in a zero timer until the loop runs, and its closing
 * call hangs on aboutToQuit.
 */
#include "PelkAppKitLauncher.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

namespace {

// The process keeps both for as long as it runs; a later run() replaces them.
std::shared_ptr<PelkApplicationDelegate> &strongDelegate()
{
    static std::shared_ptr<PelkApplicationDelegate> delegate;
    return delegate;
}

std::unique_ptr<PelkAppMenuController> &strongMenuController()
{
    static std::unique_ptr<PelkAppMenuController> controller;
    return controller;
}

} // namespace

int PelkAppKitLauncher::run(int &argc, char **argv, std::shared_ptr<PelkApplicationDelegate> delegate,
                            PelkAppMenuOptions options)
{
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    // An application object made by the caller may be of a class without widgets; the cast then
    // gives null and run() leaves the stored delegate and controller untouched.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        qWarning("PelkAppKitLauncher: the running application object has no widgets; the menu needs QApplication");
        return 1;
    }

    strongDelegate() = std::move(delegate);
    // The new controller is built before the old one is destroyed, so a second run() has both for
    // a moment.
    strongMenuController() = std::make_unique<PelkAppMenuController>(std::move(options));

    QMetaObject::Connection quitting = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        if (const auto &d = strongDelegate())
            d->applicationWillTerminate();
    });
    QTimer::singleShot(0, app, [] {
        if (const auto &d = strongDelegate())
            d->applicationDidFinishLaunching();
    });

    const int code = QApplication::exec();
    // A reused application would otherwise keep this connection, and after the next run() the
    // delegate would hear of quitting twice.
    QObject::disconnect(quitting);
    if (ownApplication) {
        // Widgets cannot outlive the application object made here.
        strongMenuController().reset();
        ownApplication.reset();
    }
    return code;
}

PelkAppMenuController *PelkAppKitLauncher::menuController()
{
    return strongMenuController().get();
}

PelkApplicationDelegate *PelkAppKitLauncher::delegate()
{
    return strongDelegate().get();
}
