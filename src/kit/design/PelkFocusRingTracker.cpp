/*
 * Works out where a window's keyboard focus ring lies and keeps the answer current. setLayer hands
 * the layer's window to attachWindow, which listens for changes of the active focus item and
 * filters the window's key presses. A focus change runs follow, which scrolls a text field reached
 * by keyboard into view, picks the control and ties its signals to update. update recomputes the
 * visibility, rectangle, radius and popup flag, and emits changed when one of them differs. While
 * a ring shows, update also runs once per frame, so its result is compared with the stored one
 * before anything is announced.
 */
#include "PelkFocusRingTracker.h"

#include "PelkOverlayFocus.h"

#include <QKeyEvent>
#include <QMetaProperty>

#include <algorithm>

namespace {

constexpr qreal kDefaultRadius = 6;

// Matches by class name, so types derived from these two count as well: a TextField is a
// QQuickTextInput, a TextArea a QQuickTextEdit.
bool isTextEntry(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isInPopup(const QQuickItem *control)
{
    for (const QQuickItem *item = control; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

qreal radiusOf(const QQuickItem *control)
{
    // A control's shape is its background's: a rounded rectangle, a circle.
    if (const auto *background = control->property("background").value<QQuickItem *>()) {
        // The background's radius wins over the control's own: 12 on the background and 4 on the
        // control give 12. Without a valid radius on either, the result is kDefaultRadius.
        const QVariant radius = background->property("radius");
        if (radius.isValid())
            return radius.toReal();
    }
    const QVariant radius = control->property("radius");
    return radius.isValid() ? radius.toReal() : kDefaultRadius;
}

// The text control a focused text entry belongs to (a TextField around its
// input), which knows how it took the focus; the entry itself otherwise.
QQuickItem *textControlFor(QQuickItem *entry)
{
    for (QQuickItem *item = entry; item; item = item->parentItem()) {
        if (item->metaObject()->indexOfProperty("focusReason") >= 0)
            return item;
        // The property is tested before this break, so a parent that is no text entry but has
        // focusReason is still returned; one without it ends the climb.
        if (item != entry && !isTextEntry(item))
            break;
    }
    return entry;
}

bool fromKeyboard(const QQuickItem *control)
{
    const QVariant reason = control->property("focusReason");
    // An item without focusReason can't tell how it got the focus and counts as not reached from
    // the keyboard.
    if (!reason.isValid())
        return false;
    const int value = reason.toInt();
    return value == Qt::TabFocusReason || value == Qt::BacktabFocusReason || value == Qt::ShortcutFocusReason;
}

} // namespace

PelkFocusRingTracker::PelkFocusRingTracker(QObject *parent) : QObject(parent) {}

void PelkFocusRingTracker::setLayer(QQuickItem *layer)
{
    if (m_layer == layer)
        return;
    if (m_layer)
        disconnect(m_layer, nullptr, this, nullptr);
    m_layer = layer;
    if (m_layer)
        connect(m_layer, &QQuickItem::windowChanged, this, &PelkFocusRingTracker::attachWindow);
    Q_EMIT layerChanged();
    // windowChanged does not fire for a layer that already sits in a window, so the current one is
    // passed by hand. A null layer detaches the tracker.
    attachWindow(m_layer ? m_layer->window() : nullptr);
}

QQuickItem *PelkFocusRingTracker::controlFor(QQuickItem *focused)
{
    for (QQuickItem *item = focused; item; item = item->parentItem()) {
        // Tested before visualFocus because menu items and popup items are controls that have that
        // property too. A control inside a popup is still found, since the climb meets it before
        // the popup item.
        if (isTextEntry(item) || item->inherits("QQuickMenuItem") || item->inherits("QQuickPopupItem"))
            return nullptr;
        if (item->metaObject()->indexOfProperty("visualFocus") >= 0)
            return item;
    }
    return nullptr;
}

QRectF PelkFocusRingTracker::visibleRect(const QQuickItem *item, const QQuickItem *layer)
{
    // Clipping is applied in scene coordinates, where rectangles of different ancestors can be
    // intersected. An item at y 90 to 130 in a list clipped to 0 to 100 leaves 90 to 100. The
    // item's own clip plays no part, as the walk starts at its parent.
    QRectF shown = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->clip())
            shown &= ancestor->mapRectToScene(ancestor->clipRect());
    }
    if (shown.isEmpty())
        return {};
    return layer->mapRectFromScene(shown);
}

void PelkFocusRingTracker::scrollIntoView(QQuickItem *item)
{
    constexpr qreal margin = 8;
    // Goes from the innermost flickable outwards, so an outer one measures the item where the
    // inner scroll has put it.
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable"))
            continue;
        auto *content = ancestor->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        // The item's own box: a text area's bounding rectangle is its text's.
        const QRectF box(0, 0, item->width(), item->height());
        const QRectF wanted = item->mapRectToItem(content, box).adjusted(-margin, -margin, margin, margin);
        // Scrolls one axis, given by property names. With contentY 0, a view 300 high and a wanted
        // span from 392 to 448, the end lies below the view and next becomes 448 - 300 = 148.
        const auto shift = [&](const char *position, const char *origin, const char *extent, qreal start, qreal length, qreal size) {
            const qreal current = ancestor->property(position).toReal();
            qreal next = current;
            if (start + length > current + size)
                next = start + length - size;
            // Comes second so that the start wins when the item is larger than the view.
            if (start < next)
                next = start;
            const qreal first = ancestor->property(origin).toReal();
            // The origin need not be 0 in a ListView. The max keeps last from falling below first
            // when the content is shorter than the view, which std::clamp requires.
            const qreal last = first + std::max<qreal>(0, ancestor->property(extent).toReal() - size);
            next = std::clamp(next, first, last);
            if (!qFuzzyCompare(next, current))
                ancestor->setProperty(position, next);
        };
        shift("contentY", "originY", "contentHeight", wanted.y(), wanted.height(), ancestor->height());
        shift("contentX", "originX", "contentWidth", wanted.x(), wanted.width(), ancestor->width());
    }
}

void PelkFocusRingTracker::attachWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_windowFocus);
    disconnect(m_frames);
    // An empty handle tells update that no frame connection exists, so it can make one on the new
    // window.
    m_frames = {};
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        m_windowFocus = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &PelkFocusRingTracker::follow);
        m_window->installEventFilter(this);
    }
    // Runs for a null window too: the control is then dropped and the ring goes away.
    follow();
}

bool PelkFocusRingTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    QQuickItem *focused = m_window->activeFocusItem();
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!tab || chord || !focused || !focused->inherits("QQuickTextEdit"))
        return QObject::eventFilter(watched, event);
    // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both go backward.
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    if (QQuickItem *next = PelkOverlayFocus::nextTabStop(m_window, focused, forward))
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Consumed even when there is no next stop, or the text area would insert a tab character.
    return true;
}

void PelkFocusRingTracker::follow()
{
    // A text field shows no ring, but one reached from the keyboard is
    // brought into view all the same: typing into a field out of sight
    // makes what the user never sees.
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem *field = focused && isTextEntry(focused) ? textControlFor(focused) : nullptr;
    // Scrolls once per arrival. Focus on anything but a text entry clears m_lastScrolledField, so
    // coming back by Tab scrolls again.
    if (field && field != m_lastScrolledField && fromKeyboard(field))
        scrollIntoView(field);
    m_lastScrolledField = field;
    QQuickItem *control = m_window ? controlFor(focused) : nullptr;
    if (control != m_control) {
        disconnect(m_controlFocus);
        disconnect(m_controlVisible);
        m_control = control;
        if (m_control) {
            const QMetaObject *meta = m_control->metaObject();
            const QMetaProperty visualFocus = meta->property(meta->indexOfProperty("visualFocus"));
            if (visualFocus.hasNotifySignal()) {
                // The notify signal is known only at run time, so the connection is made through
                // meta methods. update is found by this exact signature because it is declared as
                // a slot; renaming it or giving it a parameter breaks the lookup.
                const int slot = metaObject()->indexOfMethod("update()");
                m_controlFocus = QObject::connect(m_control, visualFocus.notifySignal(), this, metaObject()->method(slot));
            }
            m_controlVisible = connect(m_control, &QQuickItem::visibleChanged, this, &PelkFocusRingTracker::update);
        }
    }
    update();
}

void PelkFocusRingTracker::update()
{
    const bool shown = m_control && m_layer && m_control->isVisible() && m_control->property("visualFocus").toBool();
    // Once per arrival of the focus, not every frame: the user may scroll away.
    if (shown && m_lastScrolledControl != m_control)
        scrollIntoView(m_control);
    // Cleared whenever the control shows no keyboard focus, so the next time it does counts as a
    // new arrival.
    m_lastScrolledControl = shown ? m_control.data() : nullptr;
    const QRectF rect = shown ? visibleRect(m_control, m_layer) : QRectF();
    const bool nowShown = shown && !rect.isEmpty();
    const qreal radius = m_control ? radiusOf(m_control) : kDefaultRadius;
    const bool inPopup = m_control && ::isInPopup(m_control);
    // While a ring shows it follows its control through every frame: a list
    // scrolled, a drawer sliding in, a layout that moved it.
    if (nowShown && !m_frames && m_window)
        m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, &PelkFocusRingTracker::update);
    else if (!nowShown && m_frames) {
        disconnect(m_frames);
        m_frames = {};
    }
    // Frames in which nothing moved end here and cause no signal.
    if (nowShown == m_shown && rect == m_rect && radius == m_cornerRadius && inPopup == m_inPopup)
        return;
    m_shown = nowShown;
    m_inPopup = inPopup;
    m_rect = rect;
    m_cornerRadius = radius;
    Q_EMIT changed();
}
