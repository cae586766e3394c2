/*
 * Acts on the application's own top-level windows through Qt and on other applications through a
 * desktop session. The window commands start from the window that holds the focus, climbed to its
 * top-level ancestor. Hiding records what it actually hid in two lists, one of windows and one of
 * applications, and showAll takes both lists back, so it restores only what these commands put
 * away. Without a usable session the commands on other applications do nothing, while those on own
 * windows still work.
 */
#include "PelkAppWindowService.h"

#include "desktop/X11DesktopSession.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace
{

bool isPanel(const QWindow *w)
{
    // The type is a value within the masked bits, not a set of independent flags: Qt::Tool
    // contains all the bits of Qt::Dialog, so a bare bit test for Dialog would match panels too.
    // Hence mask first, then compare for equality.
    return (w->flags() & Qt::WindowType_Mask) == Qt::Tool;
}

// QWindow::showMinimized and showNormal replace the window's states: a
// maximised or full-screen window would come back at its normal size.
void showMinimizedKeepingState(QWindow *w)
{
    // Adds one bit to the states: a maximised window becomes maximised and minimised, and
    // showUnminimized later clears only the second.
    w->setWindowStates(w->windowStates() | Qt::WindowMinimized);
    w->setVisible(true);
}

void showUnminimized(QWindow *w)
{
    w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
    w->setVisible(true);
}

} // namespace

PelkAppWindowService::PelkAppWindowService(std::shared_ptr<DesktopSession> session)
    : m_desktop(std::move(session))
{
}

QWindow *PelkAppWindowService::activeWindow()
{
    // The focus can sit in a child window embedded in another; the walk up ends at the window that
    // can be minimised or closed. Null when no window of this application has the focus.
    QWindow *w = QGuiApplication::focusWindow();
    while (w && w->parent())
        w = w->parent();
    return w;
}

bool PelkAppWindowService::isRegularWindow(const QWindow *window)
{
    const Qt::WindowType type = Qt::WindowType(int(window->flags() & Qt::WindowType_Mask));
    return type == Qt::Window || type == Qt::Dialog;
}

QList<QWindow *> PelkAppWindowService::listedWindows()
{
    QList<QWindow *> listed;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // A title of spaces only counts as empty, as it would give a blank menu entry.
        if (window->isVisible() && isRegularWindow(window) && !window->title().trimmed().isEmpty())
            listed.append(window);
    }
    return listed;
}

void PelkAppWindowService::bringForward(QWindow *window)
{
    if (!window)
        return;
    // Restored first, because raising alone does not bring a window out of the minimised state.
    if (window->visibility() == QWindow::Minimized)
        showUnminimized(window);
    window->raise();
    window->requestActivate();
}

bool PelkAppWindowService::canMinimize() const
{
    QWindow *w = activeWindow();
    return w && isRegularWindow(w) && w->visibility() != QWindow::Minimized;
}

void PelkAppWindowService::minimizeActive()
{
    if (QWindow *w = activeWindow(); w && isRegularWindow(w))
        showMinimizedKeepingState(w);
}

bool PelkAppWindowService::canCloseActive() const
{
    return activeWindow() != nullptr;
}

void PelkAppWindowService::closeActive()
{
    if (QWindow *w = activeWindow())
        w->close();
}

bool PelkAppWindowService::canBringAllToFront() const
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWindow *w) { return w->isVisible() && isRegularWindow(w); });
}

void PelkAppWindowService::bringAllToFront()
{
    QWindow *active = activeWindow();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (w->isVisible() && isRegularWindow(w) && w->visibility() != QWindow::Minimized && w != active)
            w->raise();
    }
    // The active window is raised last, so it ends above the others.
    if (active) {
        active->raise();
        active->requestActivate();
    }
}

void PelkAppWindowService::hideApplication()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        // Windows already hidden or minimised are not recorded, so showAll leaves them as they
        // were, and a second call straight after the first adds no duplicates.
        if (!w->isVisible())
            continue;
        if (isPanel(w)) {
            m_hiddenWindows.append({ w, true });
            w->hide();
        } else if (isRegularWindow(w) && w->visibility() != QWindow::Minimized) {
            m_hiddenWindows.append({ w, false });
            showMinimizedKeepingState(w);
        }
    }
}

DesktopSession *PelkAppWindowService::desktop()
{
    // A session given to the constructor wins. Otherwise creation is tried once, but availability
    // is asked on every call, so the answer can change.
    if (!m_desktop && !m_desktopTried) {
        m_desktopTried = true;
        // Other applications' windows are reachable on X11 only.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            m_desktop = std::make_shared<X11DesktopSession>();
    }
    return m_desktop && m_desktop->isAvailable() ? m_desktop.get() : nullptr;
}

bool PelkAppWindowService::canHideOthers()
{
    return desktop() != nullptr;
}

void PelkAppWindowService::hideOtherApplications()
{
    DesktopSession *session = desktop();
    if (!session)
        return;
    const qint32 self = qint32(::getpid());
    const QList<RunningApplication> apps = session->runningApplications();
    for (const RunningApplication &app : apps) {
        if (app.pid() == self || !app.isRegular || app.isShell || app.isHidden)
            continue;
        // Recorded only when hiding succeeded.
        if (session->hide(app))
            m_hiddenApplications.append(app);
    }
}

void PelkAppWindowService::showAll()
{
    // Taken before anything is shown, since showing windows can move the focus.
    QWindow *active = activeWindow();
    // Emptying the list as it is read means a repeated call restores nothing twice.
    const QList<HiddenWindow> windows = std::exchange(m_hiddenWindows, {});
    for (const HiddenWindow &hidden : windows) {
        if (!hidden.window)
            continue;
        if (hidden.wasPanel)
            hidden.window->show();
        else if (hidden.window->visibility() == QWindow::Minimized)
            showUnminimized(hidden.window);
    }
    const QList<RunningApplication> apps = std::exchange(m_hiddenApplications, {});
    DesktopSession *session = desktop();
    if (session) {
        for (const RunningApplication &app : apps) {
            // Applications that have quit or are already visible again are left alone.
            if (!session->isTerminated(app) && session->isHidden(app))
                session->activate(app);
        }
    }
    // Showing others again does not take the focus from this application.
    if (!apps.isEmpty() && session)
        session->activateSelf();
    if (active) {
        active->raise();
        active->requestActivate();
    }
}
