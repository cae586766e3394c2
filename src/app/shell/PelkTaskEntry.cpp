#include "PelkTaskEntry.h"

#include "PelkTaskBuildInfo.h"
#include "design/PelkEngineSetup.h"
#include "foundation/PelkBundle.h"
#include "suite/PelkSuiteApp.h"

#include <QApplication>
#include <QTimer>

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
    // Hot keys, panel placement and other windows' titles need X11; Wayland
    // sessions run the app through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelkTask"));
    QApplication::setOrganizationName(QStringLiteral("QuespoOn"));
    QApplication::setQuitOnLastWindowClosed(false);
    PelkEngineSetup::registerPackagedFonts();
    PelkBundle::setMain(pelkTaskBundle());
    // The suite tests whether PelkTask runs by this name's owner. A second
    // instance finds it taken (what it does then is the shell's decision).
    [[maybe_unused]] const bool firstInstance = PelkSuiteApp(PelkSuiteApp::pelkTask).claimBusName();
    // Until the shell lands the program starts and quits cleanly.
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
