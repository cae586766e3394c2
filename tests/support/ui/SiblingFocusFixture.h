#pragma once
// The sibling focus application as the companion surfaces see it: a live
// status published on the fixture's telemetry bus and read back by the
// bridge, and its timer docked inside. Header only, over StudioFixture.

#include "StudioFixture.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include <QCoreApplication>
#include <QPointF>
#include <QtTest>

namespace PelkTest {

// What the sibling publishes; defaults to a running 25-minute session with
// 754 seconds left and no task.
struct SiblingLive {
    bool running = true;
    bool isBreak = false;
    qint64 remaining = 754;
    qint64 total = 1500;
    QString intention;
    std::optional<QString> taskID;
    std::optional<QString> taskTitle;
    bool shield = false;
    qint64 lockedApps = 0;
    qint64 blockedDomains = 0;
    bool ambient = false;
};

// Publishes the status as the running, installed sibling and has the bridge read it.
inline void publishSiblingStatus(StudioFixture &f, const SiblingLive &l)
{
    f.siblingProbe->installed = true;
    f.siblingProbe->running = true;
    const PelkFocusLiveStatus status(f.timers().now(), qint32(QCoreApplication::applicationPid()), l.running, l.isBreak,
                                     QStringLiteral("pomodoro25"), l.remaining, l.total, l.intention, l.taskID,
                                     l.taskTitle, std::nullopt, l.shield, l.lockedApps, l.blockedDomains, false,
                                     l.ambient, 0, 0, 0, 0, false);
    f.telemetryBus().publishFocusStatus(status, false);
    f.viewModel().focusBridge()->refreshPelkFocusStatus();
    QVERIFY(f.viewModel().focusBridge()->pelkFocusLiveStatus());
}

// The sibling docks its timer: it is running, so the bridge keeps the dock.
inline void dockSiblingTimer(StudioFixture &f, const QString &surface = QStringLiteral("mini"))
{
    f.siblingProbe->installed = true;
    f.siblingProbe->running = true;
    f.viewModel().focusBridge()->dockPelkFocusInside(surface);
    QVERIFY(f.viewModel().focusBridge()->isFocusDockedInside());
}

// Where a click lands in the mini card's quick-add field (panel
// coordinates) while the sibling runs a session without a task; the view
// test checks the field is there, the desktop test clicks it.
inline constexpr QPointF miniQuickAddClickPoint{120, 103};

} // namespace PelkTest
