#pragma once
// An empty stretch of title bar: pressing and dragging moves the window
// through the window manager, and a double click acts as the desktop's title-bar double click
// says (toggle maximised, minimise or nothing). Controls placed above it keep
// their own presses.

#include "PelkTitlebarDoubleClick.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class PelkWindowDragArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class PressAction { startMove, toggleMaximized, minimize, none };

    explicit PelkWindowDragArea(QQuickItem *parent = nullptr);

    // What a press with this click count does (startMove: once it drags); the preference is read only
    // for a double click, and afresh each time.
    static PressAction pressAction(int clickCount, const PelkTitlebarDoubleClick::PreferenceReader &preference);

    // Carries out `action` on the window (the real top-level one).
    static void perform(PressAction action, QWindow *window);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    PelkTitlebarDoubleClick::ClickCounter m_clicks;
    bool m_armed = false;
    QPointF m_pressPosition;
};
