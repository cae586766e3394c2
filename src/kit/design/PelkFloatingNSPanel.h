#pragma once
// The transient panel of PelkFloatingPanelController: a frameless floating
// tool window that takes the keyboard, turns an unhandled Escape into
// onEscapePressed, and moves through the window manager when dragged from a
// background that no item takes (content hosts opt out).

#include <QQuickWindow>

#include <functional>

class PelkFloatingNSPanel : public QQuickWindow {
    Q_OBJECT

public:
    explicit PelkFloatingNSPanel(QWindow *parent = nullptr);

    std::function<void()> onEscapePressed;

    // Whether a press at `scenePoint`, taken by no item, moves the window.
    bool pressMovesWindow(QPointF scenePoint) const;

Q_SIGNALS:
    // A press on the bare background asked the window manager to move it.
    void systemMoveStarted();

protected:
    bool event(QEvent *event) override;

private:
    bool m_backgroundPress = false;
    QPointF m_pressPosition;
};
