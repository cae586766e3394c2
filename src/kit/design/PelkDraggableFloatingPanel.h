#pragma once
// A floating panel the user moves by dragging anywhere on it, while its
// controls keep working: a press on a passive area arms a drag, 4 logical
// pixels of movement turn it into a window move, and the release ending a
// move reaches the controls far outside every item, so the button under the
// pointer does not fire. Text inputs, sliders, scroll bars and items marked
// with PelkCustomDragTracking keep the mouse.
//
// Geometry is in Qt global coordinates (y down); the signals carry the
// panel's frame (dragBegan, dragMoved) or its top-left (dragEnded).

#include "PelkFloatingPanelDragTracker.h"

#include <QPointF>
#include <QQuickWindow>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQuickItem;

class PelkDraggableFloatingPanel : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT

public:
    using MouseLocationProvider = std::function<QPointF()>;

    explicit PelkDraggableFloatingPanel(QWindow *parent = nullptr);
    ~PelkDraggableFloatingPanel() override;

    // Where the pointer is, in global coordinates; all drag geometry uses it.
    // Defaults to QCursor::pos().
    void setScreenMouseLocationProvider(MouseLocationProvider provider);

    // True for an item that keeps the mouse, or one inside such an item.
    static bool keepsMouse(const QQuickItem *item);
    // The deepest visible item at `scenePoint`, the content item when no
    // child lies there.
    QQuickItem *deepestItemAt(QPointF scenePoint) const;

    PelkFloatingPanelDragTracker::State dragState() const { return m_tracker.state(); }

    // Where the release ending a move is delivered, in window coordinates.
    static constexpr QPointF farAwayPoint{-10000, -10000};

Q_SIGNALS:
    void dragBegan(QRectF frame);
    void dragMoved(QRectF frame);
    void dragEnded(QPointF origin);
    void dragCancelled();
    void escapePressed();

protected:
    bool event(QEvent *event) override;

private:
    void apply(const PelkFloatingPanelDragTracker::Step &step, QEvent *event);
    void sendFarAway(QEvent::Type type, const QMouseEvent *source);
    void cancelDrag(bool notify);

    PelkFloatingPanelDragTracker m_tracker;
    MouseLocationProvider m_mouseLocation;
};
