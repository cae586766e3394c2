#pragma once
// What a person can click in a loaded scene, found from its item tree so a
// control added later is found without naming it: buttons of every kind
// (switches, check boxes, list rows and menu entries are buttons too),
// pickers, sliders, text fields, mouse areas and items with a tap handler. Also the geometry a layout
// check reads: an item's rectangle in the window, the card, clipping item or
// scroll area it has to stay inside, and the texts drawn cut short; the
// popups open in a window, and scrolling an item into view.

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <functional>

namespace PelkTest {

enum class ControlKind { None, Button, Picker, Slider, TextField, MouseArea, Tap };

inline bool inheritsClass(const QObject *object, const char *className)
{
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), className) == 0)
            return true;
    return false;
}

// The QML type name ("PelkGlassCard") of an item made from a QML file, else its class name.
inline QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype cut = name.indexOf(QLatin1String("_QML"));
    return cut > 0 ? name.left(cut) : name;
}

inline ControlKind controlKind(const QQuickItem *item)
{
    if (inheritsClass(item, "QQuickComboBox"))
        return ControlKind::Picker;
    if (inheritsClass(item, "QQuickAbstractButton"))
        return ControlKind::Button;
    if (inheritsClass(item, "QQuickSlider"))
        return ControlKind::Slider;
    if ((inheritsClass(item, "QQuickTextInput") || inheritsClass(item, "QQuickTextEdit"))
        && !item->property("readOnly").toBool())
        return ControlKind::TextField;
    if (inheritsClass(item, "QQuickMouseArea") && (item->acceptedMouseButtons() & Qt::LeftButton))
        return ControlKind::MouseArea;
    // A tap handler is no item: it sits among its item's own objects.
    for (const QObject *child : item->children())
        if (inheritsClass(child, "QQuickTapHandler") && child->property("enabled").toBool()
            && (child->property("acceptedButtons").toInt() & Qt::LeftButton))
            return ControlKind::Tap;
    return ControlKind::None;
}

// Visible all the way up and taking input.
inline bool isShownAndEnabled(const QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() < 1 || item->height() < 1)
        return false;
    for (const QQuickItem *up = item; up; up = up->parentItem())
        if (up->opacity() <= 0.01)
            return false;
    return true;
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Calls `visit` for `root` and every item below it, children before their
// later siblings; `visit` returns false to skip an item's children.
inline void walkItems(QQuickItem *root, const std::function<bool(QQuickItem *)> &visit)
{
    if (!root || !visit(root))
        return;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        walkItems(child, visit);
}

inline bool isScrollArea(const QQuickItem *item)
{
    return inheritsClass(item, "QQuickFlickable");
}

// The layer a window shows its popups on.
inline QQuickItem *overlayOf(QQuickWindow *window)
{
    for (QQuickItem *child : window->contentItem()->childItems())
        if (inheritsClass(child, "QQuickOverlay"))
            return child;
    return nullptr;
}

// The popups open now, the topmost last: the frames on the overlay that
// show (a modal popup's dimming behind it is none).
inline QList<QQuickItem *> openPopups(QQuickWindow *window)
{
    QList<QQuickItem *> open;
    if (QQuickItem *overlay = overlayOf(window))
        for (QQuickItem *child : overlay->childItems())
            if (inheritsClass(child, "QQuickPopupItem") && child->isVisible() && child->width() > 0 && child->height() > 0
                && child->opacity() > 0.01)
                open << child;
    return open;
}

// Scrolls every scroll area above `item`, as far as each goes, until the
// item's middle is in the middle of what it shows.
inline void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!isScrollArea(up))
            continue;
        const QRectF inArea = item->mapRectToItem(up, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = up->property("contentY").toReal();
        const qreal originY = up->property("originY").toReal();
        const qreal contentHeight = up->property("contentHeight").toReal();
        if (inArea.top() < 0 || inArea.bottom() > up->height()) {
            const qreal wanted = contentY + inArea.center().y() - up->height() / 2;
            const qreal highest = originY + std::max<qreal>(0, contentHeight - up->height());
            up->setProperty("contentY", std::clamp(wanted, originY, highest));
        }
        const qreal contentX = up->property("contentX").toReal();
        const qreal contentWidth = up->property("contentWidth").toReal();
        if ((inArea.left() < 0 || inArea.right() > up->width()) && contentWidth > up->width()) {
            const qreal originX = up->property("originX").toReal();
            const qreal wanted = contentX + inArea.center().x() - up->width() / 2;
            up->setProperty("contentX", std::clamp(wanted, originX, originX + contentWidth - up->width()));
        }
    }
}

// The item a control has to stay inside: the nearest card, clipping item or
// scroll area's content above it; null when only the window bounds it.
inline QQuickItem *boundingAncestor(const QQuickItem *item)
{
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->parentItem() && isScrollArea(up->parentItem()))
            return up; // the scroll area's content: as long as it needs, as wide as its area unless it scrolls sideways
        if (up->clip() || typeName(up) == QLatin1String("PelkGlassCard"))
            return up;
    }
    return nullptr;
}

// Whether a text item is drawn cut short (elided or fewer lines than it has).
inline bool isTextCut(const QQuickItem *item)
{
    return inheritsClass(item, "QQuickText") && item->property("truncated").toBool();
}

} // namespace PelkTest
