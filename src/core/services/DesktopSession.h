#pragma once
// What the focus engines need from the desktop: the running applications, the
// front one, window titles and frames, idle time, and the few actions the app
// lock takes. The X11 implementation lives in the desktop library; tests use
// fakes, so the rules on top run headless.

#include "services/ProcessIdentity.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One application with at least one top-level window, as seen at one moment.
struct RunningApplication {
    ProcessIdentity process;
    std::optional<QString> bundleIdentifier; // the desktop-entry id, when one is known
    std::optional<QString> localizedName;
    QString bundlePath; // the desktop entry's file, or empty
    bool isRegular = false; // has a window that belongs in the task bar
    bool isHidden = false;  // every window minimised or unmapped
    bool isShell = false;   // panels, desktop and window manager: never acted on
    QList<quint32> windows; // its top-level windows, bottom to top

    qint32 pid() const { return process.pid; }
    bool operator==(const RunningApplication &) const = default;
};

// One top-level window that is on screen, front to back in a window list.
struct DesktopWindow {
    qint64 windowNumber = 0;
    std::optional<qint32> pid;
    std::optional<int> layer; // 0 for ordinary windows
    std::optional<QRectF> frame; // top-left origin
    bool operator==(const DesktopWindow &) const = default;
};

class DesktopSession {
public:
    virtual ~DesktopSession() = default;

    // False where the desktop cannot be read (no X11 display): every query is
    // then empty and every action does nothing.
    virtual bool isAvailable() const = 0;

    // In the desktop's order (the order windows first appeared).
    virtual QList<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::optional<QString> focusedWindowTitle(qint32 pid) = 0;
    virtual double idleSeconds() = 0;

    // Fresh state of an application read earlier.
    virtual bool isTerminated(const RunningApplication &app) = 0;
    virtual bool isHidden(const RunningApplication &app) = 0;

    // The hide request: minimises every window; true when it could be sent.
    virtual bool hide(const RunningApplication &app) = 0;
    // Leaves full screen and minimises each window.
    virtual void minimizeWindows(const RunningApplication &app) = 0;
    // The polite quit request; true when delivered.
    virtual bool terminate(const RunningApplication &app) = 0;
    virtual void forceTerminate(const RunningApplication &app) = 0;
    virtual void activate(const RunningApplication &app) = 0;
    // Brings the calling program's own windows to the front.
    virtual void activateSelf() = 0;

    // On-screen windows without desktop elements, front to back.
    virtual QList<DesktopWindow> windowList() = 0;
    virtual double primaryScreenHeight() = 0;
};
