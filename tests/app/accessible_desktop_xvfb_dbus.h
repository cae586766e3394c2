#pragma once
// The desktop a screen reader's real-process test runs the app on: the
// test's X server seen through X11Eyes, openbox holding it, and the
// accessibility bus of the test's own session, as a desktop session starts
// it. Set up once a test case; the app and the reader come and go per test.

#include "AccessibilityBus.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

namespace PelkTest {

struct AccessibleDesktop {
    X11Eyes eyes;
    WindowManager windowManager;
    AccessibilityBus bus;

    // Why a reader's test cannot run here (it skips), else empty.
    static QString missing()
    {
        if (const QString missing = missingForWindowedApp(); !missing.isEmpty())
            return missing;
        return missingForAccessibility();
    }
    // What did not come up, else empty.
    QString start()
    {
        if (!eyes.isConnected())
            return QStringLiteral("no connection to the X server");
        if (!windowManager.start([this] { return eyes.hasWindowManager(); }))
            return windowManagerCommand().first() + QStringLiteral(" did not take the screen");
        if (!bus.start())
            return QStringLiteral("the accessibility bus did not come up");
        return {};
    }
    void stop()
    {
        windowManager.stop();
        bus.stop();
    }
};

} // namespace PelkTest
