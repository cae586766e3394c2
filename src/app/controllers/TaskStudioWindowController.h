#pragma once
// Owns the studio: a main window with the application's menu bar around the
// studio's root view. The window is made on first show and kept; closing it
// only hides it. Its frame (the outer frame, in global coordinates) goes to
// the view model's live status once a move or resize has settled for 0.14 s,
// and into the settings file, so the window comes back where it was left.

#include "TaskScreenLayout.h"
#include "support/TaskTimer.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenuBar;
class QQmlEngine;
class QSettings;
class QWindow;
class TaskStudioViewModel;

class TaskStudioMainWindow final : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override;
};

class TaskStudioWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr int settleMilliseconds = 140;
    // How long a dropped window state settles before it counts as the one
    // the window is shown in (a window manager may say it in two updates).
    static constexpr int stateSettleMilliseconds = 120;
    static constexpr int defaultWidth = 1320;
    static constexpr int defaultHeight = 820;
    // The designed minimum, in logical pixels. A 1366 x 768 laptop with
    // 144-dpi fonts (a scale of 1.5) has 910 x 512; a title bar and borders
    // (up to about 25 high and 8 wide) and a panel along the top or bottom
    // (up to 32) leave at least 902 x 455 of it, so the window can still be
    // made smaller there, with some 40 pixels across for a narrow dock at
    // the side. A smaller screen lowers it further (see
    // TaskPanelPlacement::fittedMinimum).
    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 440;
    static QString frameSettingsKey() { return QStringLiteral("com.quespoon.pelktask.studioWindow"); }

    struct Seams {
        QQmlEngine *engine = nullptr;   // not owned; shared by the app's views
        QUrl root;                      // the hosted view; empty: the studio's
        QString settingsPath;           // an INI file; empty: the application's settings
        TaskTimerFactory timerFactory;  // empty: Qt's timers
        QMenuBar *menuBar = nullptr;    // taken over by the window when it is made
        bool skipTaskbar = false;
        std::function<TaskScreenLayout()> screens; // empty: the screens Qt knows
    };

    TaskStudioWindowController(TaskStudioViewModel &viewModel, Seams seams, QObject *parent = nullptr);
    ~TaskStudioWindowController() override;

    // Makes the window if needed, restores it from minimised, raises and
    // activates it, and records its frame. With `pressTime`, activated as of
    // that press, which the app never saw (a launcher's).
    void show(quint32 pressTime = 0);
    // For a show no press of the user's asked for (another program's
    // request): unless the window manager made the studio active after all,
    // it asks for the user's attention instead of taking the keyboard.
    void askForAttention();
    // Hides the window without the closing callbacks and clears the live frame.
    void hide();
    bool isVisible() const;
    TaskStudioMainWindow *window() const { return m_window; }
    // The widget that hosts the scene in the main window, and the scene.
    QWidget *view() const { return m_view; }
    QQuickView *scene() const { return m_scene; }
    QQuickItem *root() const { return m_root; }

    // The taskbar hint (the setting "hide the Dock icon").
    void setSkipTaskbar(bool skip);

    QRectF currentFrame() const;

Q_SIGNALS:
    // A frame went to the view model (changed or not).
    void frameRecorded(QRectF frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A frame saved under frameSettingsKey(): the window's normal client
    // geometry and the states it had then (maximised or full screen).
    struct SavedFrame {
        QRect client;
        Qt::WindowStates states;
    };
    // Read without Qt's judgement of the screen it was saved on; nothing for
    // a value that is no saved frame or is damaged.
    static std::optional<SavedFrame> readSavedFrame(const QByteArray &saved);
    void createWindow();
    void giveSceneTheKeyboard();
    // Whether the scene keeps its focus when `newFocus` takes the window
    // system's focus from it.
    bool keepsSceneFocus(const QWindow *newFocus) const;
    // Keeps the outer frame inside its screen's available area (see
    // TaskPanelPlacement::placedWindow), the minimum size no larger than
    // that area; a maximised window is left alone.
    void placeInsideScreen();
    void recordFrame();
    void clearFrame();
    void saveGeometry();
    // The frame last saved: one given to the settings writer and not yet
    // written, else the settings file's.
    QByteArray savedFrameBytes() const;
    void windowShouldClose();
    void windowWillClose();

    TaskStudioViewModel &m_viewModel;
    Seams m_seams;
    QPointer<TaskStudioMainWindow> m_window;
    QPointer<QWidget> m_view;
    QPointer<QQuickView> m_scene;
    QPointer<QQuickItem> m_root;
    std::unique_ptr<TaskTimer> m_settleTimer;
    std::unique_ptr<TaskTimer> m_stateSettleTimer;
    // Shown, and not yet placed with the frame the window manager drew.
    bool m_framePending = false;
    // Maximised or full screen when last hidden (Mini, the tray): a window
    // withdrawn loses the state with the window manager, and comes back
    // with it.
    Qt::WindowStates m_statesWhenHidden;
    // Maximised or full screen when last shown unminimised: openbox drops
    // the state Qt reads while the window is minimised, and restoring it
    // with the state Qt holds then would ask for a window of normal size.
    Qt::WindowStates m_statesWhenShown;
};
