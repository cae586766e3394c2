/*
 * Computes a popup's rectangle beside an anchor item and keeps it current. place() reads the
 * anchor's rectangle and window from the scene and hands them to the plain arithmetic of
 * placeWithin(). In PelkPopupPlace the setters, the popup's visibleChanged, the anchor's
 * windowChanged and window resizes lead to update(), which renews the window connections, places
 * again and emits placedChanged() only for a different result. closeAll() stands apart and closes
 * the visible popups found under an item.
 */
#include "PelkPopupPlacement.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

QRectF PelkPopupPlacement::placeWithin(const QRectF &anchor, const QSizeF &natural, const QSizeF &window,
                                       Alignment alignment)
{
    // The inner max keeps the clamp's upper bound at zero or more in a window narrower than both
    // margins, since std::clamp needs its bounds in order.
    const double width = std::clamp(natural.width(), 0.0, std::max(0.0, window.width() - 2 * windowMargin));
    const double left = alignment == AlignRight ? anchor.right() - width : anchor.left();
    // For an anchor spanning 300 to 380 in a window 400 wide, a popup 340 wide aligned left is
    // slid from 300 to 52, which is returned as -248.
    const double x = std::clamp(left, windowMargin, std::max(windowMargin, window.width() - windowMargin - width));

    const double wanted = std::max(0.0, natural.height());
    const double belowTop = anchor.bottom() + gap;
    const double roomBelow = std::max(0.0, window.height() - windowMargin - belowTop);
    const double roomAbove = std::max(0.0, anchor.top() - gap - windowMargin);
    double y = belowTop;
    double height = wanted;
    // With the anchor from 100 to 130 in a window 300 high, there is room for 158 below and 88
    // above: a wanted height of 200 fits neither and is cut to 158 below. Equal room also goes
    // below.
    if (wanted > roomBelow) {
        if (wanted <= roomAbove) {
            y = anchor.top() - gap - wanted;
        } else if (roomAbove > roomBelow) {
            height = roomAbove;
            y = windowMargin;
        } else {
            height = roomBelow;
        }
    }
    return QRectF(x - anchor.left(), y - anchor.top(), width, height);
}

QRectF PelkPopupPlacement::place(const QQuickItem *anchor, const QSizeF &natural, Alignment alignment)
{
    if (!anchor)
        return {};
    QQuickWindow *window = anchor->window();
    if (!window || window->width() <= 0 || window->height() <= 0)
        return QRectF(QPointF(0, anchor->height() + gap), natural);
    const QRectF inWindow = anchor->mapRectToScene(QRectF(0, 0, anchor->width(), anchor->height()));
    return placeWithin(inWindow, natural, QSizeF(window->width(), window->height()), alignment);
}

PelkPopupPlace::PelkPopupPlace(QObject *parent) : QObject(parent) {}

void PelkPopupPlace::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    QObject::disconnect(m_popupShown);
    m_popup = popup;
    // A control moves while its list is closed: placed again at each opening.
    if (popup)
        m_popupShown = connect(popup, SIGNAL(visibleChanged()), this, SLOT(update()));
    Q_EMIT popupChanged();
    update();
}

QQuickItem *PelkPopupPlace::anchor() const
{
    return m_anchor;
}

void PelkPopupPlace::setAnchor(QQuickItem *anchor)
{
    if (m_anchor == anchor)
        return;
    QObject::disconnect(m_anchorWindow);
    m_anchor = anchor;
    if (anchor)
        m_anchorWindow = connect(anchor, &QQuickItem::windowChanged, this, &PelkPopupPlace::update);
    Q_EMIT anchorChanged();
    update();
}

void PelkPopupPlace::setNaturalWidth(double width)
{
    setNatural(QSizeF(width, m_natural.height()));
}

void PelkPopupPlace::setNaturalHeight(double height)
{
    setNatural(QSizeF(m_natural.width(), height));
}

// m_natural starts as QSizeF's default of -1 by -1, so a dimension not set yet counts as zero in
// placeWithin().
void PelkPopupPlace::setNatural(const QSizeF &natural)
{
    if (natural == m_natural)
        return;
    m_natural = natural;
    Q_EMIT naturalSizeChanged();
    update();
}

void PelkPopupPlace::setAlignment(int alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    Q_EMIT alignmentChanged();
    update();
}

bool PelkPopupPlace::isShown() const
{
    return m_popup && m_popup->property("visible").toBool();
}

void PelkPopupPlace::update()
{
    followWindow();
    // The property is a plain int: a value other than AlignRight means left.
    const QRectF placed = PelkPopupPlacement::place(
        m_anchor, m_natural,
        m_alignment == PelkPopupPlacement::AlignRight ? PelkPopupPlacement::AlignRight : PelkPopupPlacement::AlignLeft);
    if (placed == m_placed)
        return;
    m_placed = placed;
    Q_EMIT placedChanged();
}

// Only an open popup follows the window: a closed one is placed when it opens.
void PelkPopupPlace::followWindow()
{
    QQuickWindow *window = m_anchor && isShown() ? m_anchor->window() : nullptr;
    // Dropped and made anew on each update, so that repeated updates do not stack connections and
    // a closed popup or a former window keeps none.
    for (const QMetaObject::Connection &c : std::as_const(m_windowSize))
        QObject::disconnect(c);
    m_windowSize.clear();
    if (!window)
        return;
    // The control's own place in the window is laid out in the frame after
    // the resize: the popup is placed again once that frame has laid it out.
    const auto resized = [this, window] {
        // Placing at once fits the popup to the new size for the frame in between.
        update();
        connect(window, &QQuickWindow::afterAnimating, this, &PelkPopupPlace::update, Qt::SingleShotConnection);
    };
    m_windowSize << connect(window, &QWindow::widthChanged, this, resized)
                 << connect(window, &QWindow::heightChanged, this, resized);
}

void PelkPopupPlacement::closeAll(QQuickItem *root)
{
    if (!root)
        return;
    // A popup is no item: it belongs to the item it was declared in or made for.
    QList<QQuickItem *> items{root};
    QList<QObject *> open;
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeLast();
        for (QObject *child : item->children()) {
            if (child->inherits("QQuickPopup") && child->property("visible").toBool())
                open.append(child);
        }
        items.append(item->childItems());
    }
    // Closed only after the walk, so that what a closing popup sets off cannot alter the tree
    // while it is being walked.
    for (QObject *popup : std::as_const(open))
        QMetaObject::invokeMethod(popup, "close");
}
