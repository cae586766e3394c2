#pragma once
// Where a popup list opens beside the control that opened it: below it when
// it fits, above it when only that fits, otherwise on the roomier side and
// shorter (the list scrolls). It never runs past the window's edges: it is
// narrowed to the window and slid sideways back inside. Every picker, menu
// and list popup of the suite binds its geometry to this one rule:
//   readonly property rect placed: PelkPopupPlacement.place(anchorItem, naturalWidth,
//                                                         naturalHeight, PelkPopupPlacement.AlignRight, visible)
//   x: placed.x; y: placed.y; width: placed.width; height: placed.height
//   margins: PelkPopupPlacement.windowMargin   // kept inside while the window is resized

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class PelkPopupPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double windowMargin READ margin CONSTANT)

public:
    // Which edge of the popup lines up with the same edge of the control
    // (a mirrored layout passes the other one).
    enum Alignment { AlignLeft, AlignRight };
    Q_ENUM(Alignment)

    // Space kept between a popup and the window's edges.
    static constexpr double windowMargin = 8;
    // Space between the control and the popup.
    static constexpr double gap = 4;

    explicit PelkPopupPlacement(QObject *parent = nullptr) : QObject(parent) {}
    static double margin() { return windowMargin; }

    // The popup's rectangle relative to the control's top-left corner (the
    // coordinates of a popup whose parent is the control). `anchor` is the
    // control's rectangle and `window` the window's size, both in the
    // window's coordinates; `natural` is the size the popup asks for.
    static QRectF placeWithin(const QRectF &anchor, const QSizeF &natural, const QSizeF &window, Alignment alignment);

    // The same for a control of a scene: its rectangle and window are read
    // from the item. `visible` only ties a binding to the popup's showing, so
    // that it is placed again where the control is at each opening. Without
    // a window the popup sits below the control at its natural size.
    Q_INVOKABLE QRectF place(QQuickItem *anchor, double naturalWidth, double naturalHeight, int alignment = AlignLeft,
                             bool visible = true) const;
};
