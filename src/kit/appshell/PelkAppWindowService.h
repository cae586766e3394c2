#pragma once
// The application's windows as the Window and application menus act on
// them: which one is active, which ones the Window menu lists, minimizing,
// closing and raising them, and hiding this and other applications until
// Show All brings back what was hidden in this run.

#include "services/DesktopSession.h"

#include <QList>
#include <QPointer>
#include <QWindow>

#include <memory>

class PelkAppWindowService final {
public:
    // Null: the X11 desktop when the application runs on X11, else none.
    explicit PelkAppWindowService(std::shared_ptr<DesktopSession> session = {});

    // The top-level window that has the keyboard focus.
    static QWindow *activeWindow();
    // A window of the application's own the Window menu and Minimize act
    // on: never a panel, popup, tooltip or splash.
    static bool isRegularWindow(const QWindow *window);
    // The windows the Window menu lists: visible, regular and titled.
    static QList<QWindow *> listedWindows();
    // Restores a listed window when minimized, raises it and gives it the
    // keyboard.
    static void bringForward(QWindow *window);

    bool canMinimize() const;
    void minimizeActive();
    bool canCloseActive() const;
    void closeActive();
    bool canBringAllToFront() const;
    void bringAllToFront();

    void hideApplication();
    bool canHideOthers();
    void hideOtherApplications();
    void showAll();

private:
    DesktopSession *desktop();

    std::shared_ptr<DesktopSession> m_desktop;
    bool m_desktopTried = false;

    // What Hide and Hide Others hid in this run, for Show All.
    struct HiddenWindow {
        QPointer<QWindow> window;
        bool wasPanel = false;
    };
    QList<HiddenWindow> m_hiddenWindows;
    QList<RunningApplication> m_hiddenApplications;
};
