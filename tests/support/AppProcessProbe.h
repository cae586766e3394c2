#pragma once
// Reading a running PelkTask from outside, for the tests that start the real
// process on a private X server: python3's view of a JSON file, waiting for
// a condition, and the quick-capture panel as xdotool sees it.

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace PelkTest {

// What `expression` (over `d`, the file's JSON) prints in python3.
inline QString pythonJson(const QString &path, const QString &expression)
{
    const ProcessResult r = runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"), QStringLiteral("import json,sys\nd=json.load(open(sys.argv[1]))\nprint(%1)").arg(expression), path});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QStringLiteral("<error %1>").arg(QString::fromUtf8(r.err));
}

// Polls `condition` (the event loop turning meanwhile) up to `milliseconds`.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = stateWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        if (condition())
            return true;
        QTest::qWait(50);
    }
    return condition();
}

inline QString xdotool()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

// Why the real app cannot be driven here (a test skips with it), or empty:
// it needs a private X server and session bus, and xdotool to type into it.
inline QString missingForRealApp()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QStringLiteral("needs a private X server and session bus");
    if (xdotool().isEmpty())
        return QStringLiteral("needs xdotool");
    return {};
}

// The capture panel is the app's one visible window named "PelkTask".
inline bool capturePanelVisible()
{
    return runProcess(xdotool(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  QStringLiteral("^PelkTask$")})
               .exitCode
        == 0;
}

// Keys typed before the panel holds the X keyboard focus are lost: a
// loaded machine maps the panel well before its activation lands.
inline bool capturePanelHasKeyboard()
{
    const ProcessResult panels = runProcess(xdotool(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--name"), QStringLiteral("^PelkTask$")});
    const ProcessResult focused = runProcess(xdotool(), {QStringLiteral("getwindowfocus")});
    if (panels.exitCode != 0 || focused.exitCode != 0)
        return false;
    return panels.out.trimmed().split('\n').contains(focused.out.trimmed());
}

// Opens the capture panel with the hot key until it holds the keyboard. A
// press made before the app has grabbed the key is lost, and nothing outside
// tells when the grab is in place; a window that shows after the panel takes
// the keyboard from it (the studio, which a loaded machine can map seconds
// after start): so a press that has not brought the panel with the keyboard
// within a sixth of the shared wait is made again (the panel closed first,
// as a user would), and the whole ends at the shared wait.
inline bool openCapturePanelWithKeyboard()
{
    constexpr int pressAgainMs = stateWaitMs / 6;
    const auto hotKey = [] { return runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("alt+super+t")}).exitCode == 0; };
    return waitFor(
        [&] {
            if (!capturePanelVisible() && !(hotKey() && waitFor(&capturePanelVisible, pressAgainMs)))
                return false;
            if (waitFor(&capturePanelHasKeyboard, pressAgainMs))
                return true;
            hotKey();
            waitFor([] { return !capturePanelVisible(); }, pressAgainMs);
            return false;
        });
}

} // namespace PelkTest
