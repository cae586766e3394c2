#pragma once
// Where a popup list opens beside the control that opened it: below it when
// it fits, above it when only that fits, otherwise on the roomier side and
// shorter (the list scrolls). It never runs past the window's edges: it is
// narrowed to the window and slid sideways back inside. Every picker, menu
// and list popup of the suite binds its geometry to this one rule through a
// PelkPopupPlace, which places it again at each opening and, while it is
// open, whenever the window is resized:
//   T.Popup {
//       id: menu
//       readonly property PelkPopupPlace place: PelkPopupPlace {
//           popup: menu; anchor: anchorItem; naturalWidth: 340; naturalHeight: list.contentHeight
//           alignment: PelkPopupPlacement.AlignRight
//       }
//       x: place.placed.x; y: place.placed.y; width: place.placed.width; height: place.placed.height
//       margins: PelkPopupPlacement.windowMargin
//   }

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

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
    // from the item. Without a window the popup sits below the control at
    // its natural size.
    static QRectF place(const QQuickItem *anchor, const QSizeF &natural, Alignment alignment);

    // Closes every popup open under `root`: a list left open when the view
    // beneath it is replaced (another tab, a sheet over it) would be drawn
    // over what replaced it.
    Q_INVOKABLE static void closeAll(QQuickItem *root);
};

// One popup's place by the rule above. What the rule reads besides its own
// properties (where the control is in the window, the window's size) has no
// binding to follow, so it is read again when the popup opens and, while it
// is open, when the window changes size.
class PelkPopupPlace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QQuickItem *anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
    Q_PROPERTY(double naturalWidth READ naturalWidth WRITE setNaturalWidth NOTIFY naturalSizeChanged)
    Q_PROPERTY(double naturalHeight READ naturalHeight WRITE setNaturalHeight NOTIFY naturalSizeChanged)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(QRectF placed READ placed NOTIFY placedChanged)

public:
    explicit PelkPopupPlace(QObject *parent = nullptr);

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    QQuickItem *anchor() const;
    void setAnchor(QQuickItem *anchor);
    double naturalWidth() const { return m_natural.width(); }
    void setNaturalWidth(double width);
    double naturalHeight() const { return m_natural.height(); }
    void setNaturalHeight(double height);
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    QRectF placed() const { return m_placed; }

Q_SIGNALS:
    void popupChanged();
    void anchorChanged();
    void naturalSizeChanged();
    void alignmentChanged();
    void placedChanged();

private Q_SLOTS:
    void update();

private:
    void setNatural(const QSizeF &natural);
    void followWindow();
    bool isShown() const;

    QPointer<QObject> m_popup;
    QPointer<QQuickItem> m_anchor;
    QSizeF m_natural;
    int m_alignment = PelkPopupPlacement::AlignLeft;
    QRectF m_placed;
    QMetaObject::Connection m_popupShown;
    QMetaObject::Connection m_anchorWindow;
    QList<QMetaObject::Connection> m_windowSize;
};
