#pragma once
// What the application delegate works with beyond the view model, passed in
// so the whole shell runs headless in tests: the command bus, the hot-key
// manager, the screens, the alert shown at quit, how the process leaves, the
// QML engine of the hosted views, the studio's settings file and what kind
// of desktop it runs on.

#include "controllers/TaskScreenLayout.h"
#include "support/TaskTimer.h"

#include "desktop/PelkGlobalHotkeyManager.h"
#include "foundation/PelkAppVersion.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class PelkAppLogger;
class PelkSuiteCommandBus;
class QQmlEngine;

struct PelkTaskShellSeams {
    // Not owned; absent: the process-wide bus.
    PelkSuiteCommandBus *commandBus = nullptr;
    // Owned by the delegate; absent: one on X11.
    std::unique_ptr<PelkGlobalHotkeyManager> hotkeys;
    // Not owned; absent: the "PelkTask" logger.
    PelkAppLogger *logger = nullptr;
    // Not owned; absent: an engine of the delegate's own.
    QQmlEngine *engine = nullptr;
    std::function<QDateTime()> clock;            // absent: the system clock
    std::function<TaskScreenLayout()> screens;   // absent: Qt's
    TaskTimerFactory timerFactory;               // absent: Qt's timers
    // The quit alert: message, informative text and the button titles, the
    // first being the default; the index of the button chosen, -1 for none.
    std::function<int(const QString &message, const QString &informative, const QStringList &buttons)> alert;
    // Ends the event loop; absent: QCoreApplication::exit(0).
    std::function<void()> exitEventLoop;
    // An INI file for the studio's frame; empty: the application's settings.
    QString settingsPath;
    // Hosted roots; empty: the views of PelkTask.Views.
    QUrl studioRoot;
    std::optional<PelkAppVersion> version;       // absent: the bundle's, with the fallbacks
    // Whether the desktop shows a system tray; absent: QSystemTrayIcon's answer.
    std::function<bool()> hasSystemTray;
    // Whether this is a Wayland session; absent: read from the environment.
    std::function<bool()> isWaylandSession;
};
