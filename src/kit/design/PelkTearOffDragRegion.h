#pragma once
// A grip from which the user tears something out of its window: pressing and
// dragging until the pointer leaves the window (grown by 4 on every side)
// reports tearOffStateChanged(true); releasing out there reports the drop
// point in Qt global coordinates. Released inside, nothing is dropped and the
// item snaps back. The window itself never moves.

#include "PelkTearOffDragTracker.h"

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PelkTearOffDragRegion : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    using MouseLocationProvider = std::function<QPointF()>;

    explicit PelkTearOffDragRegion(QQuickItem *parent = nullptr);
    ~PelkTearOffDragRegion() override;

    // The pointer in global coordinates, read at every step rather than taken
    // from events (the grab delivers moves outside the window too). Defaults
    // to QCursor::pos().
    void setScreenMouseLocationProvider(MouseLocationProvider provider);

    bool isTracking() const { return m_tracker.isTracking(); }

Q_SIGNALS:
    void tearOffStateChanged(bool isOutside);
    void tearOffDropped(QPointF screenPoint);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void apply(const PelkTearOffDragTracker::Step &step);

    PelkTearOffDragTracker m_tracker;
    MouseLocationProvider m_mouseLocation;
    bool m_destroying = false;
};
