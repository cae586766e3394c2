#pragma once
// The tray item: the app's icon with today's badge drawn into it and written
// into the tooltip, a click that opens or closes the popover (a frameless
// popup under the icon, or at the pointer when the tray reports no
// geometry), and a small context menu for trays that never report a click.
// Without a tray the application runs on without it.

#include "TaskScreenLayout.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;
class QAction;
class QQmlEngine;
class QQuickWindow;
class QSystemTrayIcon;
class TaskStudioViewModel;

class MenuBarTaskController final : public QObject {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 340;
    static constexpr int popoverHeight = 430;
    static constexpr int iconPixels = 64;

    struct Seams {
        QQmlEngine *engine = nullptr; // not owned
        QUrl root;                    // empty: the popover view
        std::function<TaskScreenLayout()> screens; // empty: Qt's
        std::function<QPointF()> pointer;          // empty: the cursor
        QIcon baseIcon;               // empty: the app's icon
    };

    MenuBarTaskController(TaskStudioViewModel &viewModel, std::function<void()> onOpenStudio,
                          std::function<void()> onOpenQuickCapture, std::function<void()> onQuit, Seams seams,
                          QObject *parent = nullptr);
    ~MenuBarTaskController() override;

    void togglePopover();
    void closePopover();
    void tearDown();

    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    QQuickWindow *popover() const { return m_popover.get(); }
    QQuickItem *popoverRoot() const { return m_popoverRoot; }
    QMenu *contextMenu() const { return m_menu.get(); }
    QString lastTitle() const { return m_lastTitle; }
    // How often the badge was written to the icon and tooltip.
    int titleWrites() const { return m_titleWrites; }

    // The short text drawn into the icon: the count, or the whole minutes
    // left (rounded up) of a countdown such as "🔥 12:04" or "⏱ 1:05:00".
    static QString iconBadgeText(const QString &badgeTitle);
    // The base icon on a dark plate (legible on light and dark panels) with
    // the badge drawn into its lower right corner.
    static QIcon badgedIcon(const QIcon &base, const QString &badge, int pixels);
    // The app's icon: the desktop theme's, else the drawn emblem.
    static QIcon applicationIcon();

private:
    void refreshButtonTitle();
    void retitleMenu();

    TaskStudioViewModel &m_viewModel;
    std::function<void()> m_onOpenStudio;
    std::function<void()> m_onOpenQuickCapture;
    std::function<void()> m_onQuit;
    Seams m_seams;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_studioAction = nullptr;
    QAction *m_captureAction = nullptr;
    QAction *m_quitAction = nullptr;
    std::unique_ptr<QQuickWindow> m_popover;
    QPointer<QQuickItem> m_popoverRoot;
    QString m_lastTitle;
    int m_titleWrites = 0;
};
