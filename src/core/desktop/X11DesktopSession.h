#pragma once
// The desktop as the focus engines see it, read over X11 with the EWMH
// conventions: applications are the processes owning top-level windows, the
// desktop entries name them, minimising and activation are requests to the
// window manager, quitting is a signal through a pidfd.
//
// Without an X11 display (a Wayland session) the session is unavailable: it
// reports nothing and does nothing.

#include "services/DesktopSession.h"

#include <QHash>
#include <QStringList>

#include <memory>

class X11DesktopSession final : public DesktopSession {
public:
    // `displayName` empty: $DISPLAY. Desktop entries come from `folders` read
    // with `localeKeys` (defaults: this user's folders and messages locale).
    explicit X11DesktopSession(const QString &displayName = QString());
    X11DesktopSession(const QString &displayName, QStringList folders, QStringList localeKeys);
    ~X11DesktopSession() override;
    X11DesktopSession(const X11DesktopSession &) = delete;
    X11DesktopSession &operator=(const X11DesktopSession &) = delete;

    bool isAvailable() const override;
    QList<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<QString> focusedWindowTitle(qint32 pid) override;
    double idleSeconds() override;
    bool isTerminated(const RunningApplication &app) override;
    bool isHidden(const RunningApplication &app) override;
    bool hide(const RunningApplication &app) override;
    void minimizeWindows(const RunningApplication &app) override;
    bool terminate(const RunningApplication &app) override;
    void forceTerminate(const RunningApplication &app) override;
    void activate(const RunningApplication &app) override;
    void activateSelf() override;
    QList<DesktopWindow> windowList() override;
    double primaryScreenHeight() override;

    struct Connection;

private:
    std::unique_ptr<Connection> m_x;
    QStringList m_folders;
    QStringList m_localeKeys;
};
