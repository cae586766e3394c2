#include "design/PelkAccessibility.h"
#include "design/PelkEngineSetup.h"
#include "design/PelkI18nState.h"
#include "design/PelkFocusKeeper.h"
#include "design/PelkListKeys.h"
#include "foundation/PelkKitText.h"
#include "localization/PelkLanguage.h"
#include "localization/PelkLocalizationStore.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

#include <QtGui/private/qaccessiblecache_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemview_p.h>
#include <QtQuickTemplates2/private/qquickcombobox_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>
#include <QtQuickTemplates2/private/qquickpopupitem_p_p.h>
#include <QtQuickTemplates2/private/qquickscrollbar_p.h>

namespace {

bool isPicker(const QObject *item) { return item && item->inherits("QQuickComboBox"); }
bool isButton(const QObject *item) { return item && item->inherits("QQuickAbstractButton"); }

// A row drawn as a card, whose clicks are its own mouse area's, names the
// button that holds it for the keyboard as `rowFocus`: the reader hears the
// card as a list item and presses that button through it.
QQuickItem *rowFocusOf(const QObject *item)
{
    return item && !isButton(item) ? item->property("rowFocus").value<QQuickItem *>() : nullptr;
}

// A control that says which of its kind is chosen (a tab, a filter chip, a
// colour) declares `selected`; the reader hears it as selectable, and
// selected while it holds.
constexpr char selectedProperty[] = "selected";
// A control that opens and closes what it heads (a section's disclosure)
// declares `expanded`; the reader hears it as expandable, and expanded
// while it holds.
constexpr char expandedProperty[] = "expanded";
bool declaresBool(const QObject *item, const char *name)
{
    const int index = item ? item->metaObject()->indexOfProperty(name) : -1;
    return index >= 0 && item->metaObject()->property(index).typeId() == QMetaType::Bool;
}
bool declaresSelected(const QObject *item) { return declaresBool(item, selectedProperty); }
bool declaresExpanded(const QObject *item) { return declaresBool(item, expandedProperty); }

} // namespace

// Tells the reader each change of its item's declared `selected` and
// `expanded`, the old choice's loss as well as the new one's gain, as the
// attached `Accessible.selected` tells its own.
class PelkStateRelay : public QObject {
    Q_OBJECT
public:
    explicit PelkStateRelay(QQuickItem *item) : QObject(item), m_item(item)
    {
        follow(selectedProperty, "selectedChanged()");
        follow(expandedProperty, "expandedChanged()");
    }

public Q_SLOTS:
    void selectedChanged()
    {
        QAccessible::State which;
        which.selected = true;
        tell(which);
    }
    void expandedChanged()
    {
        QAccessible::State which;
        which.expanded = true;
        tell(which);
    }

private:
    void tell(QAccessible::State which)
    {
        // An item forgotten on its way out tells nothing more.
        if (!QAccessible::isActive() || !QQuickItemPrivate::get(m_item)->isAccessible)
            return;
        QAccessibleStateChangeEvent event(m_item, which);
        QAccessible::updateAccessibility(&event);
    }
    void follow(const char *name, const char *slot)
    {
        if (!declaresBool(m_item, name))
            return;
        const QMetaObject *meta = m_item->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        if (property.hasNotifySignal())
            QMetaObject::connect(m_item, property.notifySignalIndex(), this, staticMetaObject.indexOfSlot(slot));
    }

    QQuickItem *m_item;
};

namespace {

// Whether the reader can say what `item` is: it has a name.
bool saysWhatItIs(QQuickItem *item)
{
    QAccessibleInterface *named = QQuickItemPrivate::get(item)->isAccessible ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return named && !named->text(QAccessible::Name).isEmpty();
}

// The screen's pixels of a rectangle in the scene's device-independent ones.
QRect onScreen(const QRect &rect, const QWindow *window)
{
    return window && rect.isValid() ? QHighDpi::toNativePixels(rect, window) : rect;
}

// A popup list worked by its keys (PelkPopupList: a Move menu, "+ Link", the
// hour list) holds the keyboard in its list view and highlights its current
// entry.
bool inPopup(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem())
        if (up->inherits("QQuickPopupItem"))
            return true;
    return false;
}
bool isKeyedPopupList(const QQuickItem *list)
{
    return list && list->inherits("QQuickListView") && list->hasActiveFocus() && inPopup(list);
}

// The list view of an open list (a picker's, a popup list's) that `item` is
// an entry of, else null.
QQuickItem *popupListOf(const QQuickItem *item)
{
    QQuickItem *list = item && item->parentItem() ? item->parentItem()->parentItem() : nullptr;
    return list && list->inherits("QQuickListView") && inPopup(list) ? list : nullptr;
}

// Where an entry of an open list stands among its entries ("3 of 12"), as
// a row of a list worked by its keys is told.
std::optional<PelkListKeys::Position> popupEntryPosition(const QQuickItem *item)
{
    const QQuickItem *list = popupListOf(item);
    if (!list)
        return std::nullopt;
    // Its own `index`, else the one its list's model gives the context it
    // was made in (a delegate from a file of its own sees it there).
    QVariant index = item->property("index");
    for (const QQmlContext *context = qmlContext(item); context && !index.isValid(); context = context->parentContext())
        index = context->contextProperty(QStringLiteral("index"));
    const int count = list->property("count").toInt();
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= count)
        return std::nullopt;
    return PelkListKeys::Position{index.toInt(), count};
}

// The entry of an open list that the keyboard highlights.
bool isHighlightedEntry(const QQuickItem *item)
{
    if (!item)
        return false;
    if (item->inherits("QQuickItemDelegate") && item->property("highlighted").toBool())
        return true;
    const QQuickItem *list = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
    return isKeyedPopupList(list) && list->property("currentItem").value<QQuickItem *>() == item;
}

QQuickItem *highlightedEntry(QQuickComboBox *picker)
{
    QQuickPopup *popup = picker->popup();
    if (!popup || !popup->isVisible())
        return nullptr;
    auto *list = qobject_cast<QQuickItemView *>(popup->contentItem());
    const int index = picker->highlightedIndex();
    if (!list || index < 0)
        return nullptr;
    // A list that has just opened makes its entries at its next layout: the
    // entry the picker opens on is made now (whatever its index), to be told.
    QQuickItem *entry = list->itemAtIndex(index);
    if (!entry) {
        list->forceLayout();
        entry = list->itemAtIndex(index);
    }
    return entry;
}

// Tells, once the present turn of the event loop is over, the focus on what
// the last `which` asked for then gives: a list that opens and moves its
// highlight to where it opens, in one turn, is told once, on the entry it
// settled on; a picker whose list closes on a choice is told itself.
void tellSoon(QObject *owner, const std::function<QObject *()> &which)
{
    // The owner is kept as a guarded pointer: one destroyed before its turn
    // came leaves a dead entry, which a new object at its address replaces.
    static QHash<QObject *, std::pair<QPointer<QObject>, std::function<QObject *()>>> pending;
    const auto it = pending.constFind(owner);
    const bool posted = it != pending.cend() && it->first;
    pending.insert(owner, {QPointer<QObject>(owner), which});
    if (posted)
        return;
    QMetaObject::invokeMethod(
        owner,
        [owner] {
            const std::function<QObject *()> last = pending.take(owner).second;
            if (QObject *told = last ? last() : nullptr)
                PelkAccessibility::announceFocus(told);
        },
        Qt::QueuedConnection);
}

// A picker keeps the keyboard focus while its list is open: the entry it
// opens on and each move of the highlight are told as the focus going to
// that entry, and closing it (by a choice or Escape) tells the picker again
// with its value, the entries it leaves being gone.
void followPicker(QQuickComboBox *picker)
{
    static const char following[] = "_pelkAccessiblePopup";
    static const char watching[] = "_pelkAccessiblePopupWatch";
    // A list made anew while the picker keeps the keyboard (its view
    // rebuilt in another language) is followed as it comes.
    if (!picker->property(watching).toBool()) {
        picker->setProperty(watching, true);
        QObject::connect(picker, &QQuickComboBox::popupChanged, picker, [picker] { followPicker(picker); });
    }
    QQuickPopup *popup = picker->popup();
    // A picker whose list was replaced (its view made anew) follows the new one.
    if (!popup || picker->property(following).value<QObject *>() == popup)
        return;
    picker->setProperty(following, QVariant::fromValue<QObject *>(popup));
    const QPointer<QQuickComboBox> guard(picker);
    const auto entry = [guard]() -> QObject * { return guard ? highlightedEntry(guard) : nullptr; };
    QObject::connect(picker, &QQuickComboBox::highlightedIndexChanged, popup, [picker, entry] { tellSoon(picker, entry); });
    QObject::connect(popup, &QQuickPopup::visibleChanged, picker, [picker, popup, entry, guard] {
        if (popup->isVisible()) {
            tellSoon(picker, entry);
            return;
        }
        tellSoon(picker, [guard]() -> QObject * { return guard && guard->hasActiveFocus() ? guard.data() : nullptr; });
    });
}

// The keyboard's focus has moved to `object`: a popup list's own view tells
// its current entry as it takes the keyboard and as the highlight moves; a
// picker follows its list.
void followHighlight(QObject *object)
{
    static const char following[] = "_pelkAccessibleHighlight";
    if (auto *list = qobject_cast<QQuickItem *>(object); isKeyedPopupList(list)) {
        const QPointer<QQuickItem> guard(list);
        const auto current = [guard]() -> QObject * {
            QQuickItem *entry = guard && guard->hasActiveFocus() ? guard->property("currentItem").value<QQuickItem *>() : nullptr;
            return entry;
        };
        if (auto *view = qobject_cast<QQuickItemView *>(list); view && !view->property(following).toBool()) {
            view->setProperty(following, true);
            QObject::connect(view, &QQuickItemView::currentItemChanged, view, [view, current] { tellSoon(view, current); });
        }
        tellSoon(list, current);
        return;
    }
    if (auto *picker = qobject_cast<QQuickComboBox *>(object))
        followPicker(picker);
}

// A popup is named after the control that opened it (a picker's list
// "Status: To Do", a Move menu "Move “…”"), unless a view names it.
QString popupName(QQuickItem *popupItem)
{
    if (!popupItem->inherits("QQuickPopupItem"))
        return {};
    QQuickPopup *popup = static_cast<QQuickPopupItemPrivate *>(QObjectPrivate::get(popupItem))->popup;
    if (!popup)
        return {};
    auto *opener = popup->property("opener").value<QQuickItem *>();
    if (!opener)
        opener = popup->parentItem();
    QAccessibleInterface *named = opener ? QAccessible::queryAccessibleInterface(opener) : nullptr;
    return named ? named->text(QAccessible::Name) : QString();
}

// A word of the kit's, in the language the item's views show.
QString kitWord(const PelkKitWord &word, const QQuickItem *item)
{
    const PelkI18nState *i18n = PelkEngineSetup::knownI18n(qmlEngine(item));
    const std::optional<PelkLanguage> shown = i18n ? PelkLanguage::fromRaw(i18n->language()) : std::nullopt;
    return pelkText(QString::fromUtf8(word.en), QString::fromUtf8(word.tr), QString::fromUtf8(word.key),
                    shown ? *shown : PelkLanguage::current());
}

// Where a row of a list worked by its keys, or an entry of an open list,
// stands ("2 of 9"): told after its name, as a reader tells a desktop
// list's position. Qt 6.4's bridge hands out no position of its own, and a
// row's place among the items of its view is not its place among the
// list's rows.
QString positionText(const QQuickItem *item)
{
    std::optional<PelkListKeys::Position> at = PelkListKeys::positionOf(item);
    if (!at)
        at = popupEntryPosition(item);
    if (!at)
        return {};
    return kitWord(PelkKitWords::listPosition, item).arg(at->index + 1).arg(at->count);
}

// A scroll bar says what it scrolls: its view's name, else its direction.
QString scrollBarName(QQuickItem *item)
{
    auto *bar = qobject_cast<QQuickScrollBar *>(item);
    if (!bar)
        return {};
    for (QQuickItem *up = bar->parentItem(); up; up = up->parentItem()) {
        if (!QQuickItemPrivate::get(up)->isAccessible)
            continue;
        if (QAccessibleInterface *view = QAccessible::queryAccessibleInterface(up))
            if (const QString name = view->text(QAccessible::Name); !name.isEmpty())
                return name;
        break;
    }
    return kitWord(bar->orientation() == Qt::Horizontal ? PelkKitWords::horizontalScrollBar : PelkKitWords::verticalScrollBar, item);
}

class PelkAccessibleItem : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QString text(QAccessible::Text which) const override
    {
        QString said = QAccessibleQuickItem::text(which);
        if (which == QAccessible::Name && said.isEmpty())
            said = popupName(item());
        if (which == QAccessible::Name && said.isEmpty())
            said = scrollBarName(item());
        if (which == QAccessible::Description)
            if (const QString place = positionText(item()); !place.isEmpty())
                said = said.isEmpty() ? place : said + QStringLiteral(", ") + place;
        return said;
    }

    QRect rect() const override
    {
        QRect place = onScreen(QAccessibleQuickItem::rect(), window());
        // Qt 6.4's bridge offers a reader an object's place (its Component
        // interface) only if the object has a size when the reader first
        // asks what it offers, and a reader keeps that answer: a control
        // asked about as its view was made, before its layout, never offered
        // its place to a reader running then. An item has a place, if only
        // a point, from the start.
        if (place.isEmpty())
            place.setSize(place.size().expandedTo(QSize(1, 1)));
        return place;
    }

    QAccessible::Role role() const override
    {
        // A row of a list is one of its list's items, though a button
        // draws it (a task row, a sidebar tab, a Move menu's target).
        return rowFocusOf(item()) || PelkListKeys::positionOf(item()) || popupEntryPosition(item()) ? QAccessible::ListItem
                                                                                                    : QAccessibleQuickItem::role();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        // A radio button or a check box says so by being checked.
        if (declaresSelected(item()) && role() != QAccessible::RadioButton && role() != QAccessible::CheckBox) {
            state.selectable = true;
            state.selected = item()->property(selectedProperty).toBool();
        }
        if (declaresExpanded(item())) {
            state.expandable = true;
            state.expanded = item()->property(expandedProperty).toBool();
        }
        if (isHighlightedEntry(item())) {
            state.selectable = state.selected = true;
            state.focusable = state.focused = true;
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleQuickItem::actionNames();
        if ((isButton(item()) || isPicker(item()) || rowFocusOf(item())) && !names.contains(pressAction()))
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        // A view's own handler first, as Qt has it.
        if (QQuickAccessibleAttached *attached = QQuickAccessibleAttached::attachedProperties(item());
            attached && attached->doAction(name))
            return;
        const bool toggles = name == toggleAction() && item()->property("checkable").toBool();
        if ((name == pressAction() || toggles) && PelkAccessibility::activate(item()))
            return;
        QAccessibleQuickItem::doAction(name);
    }
};

class PelkAccessibleWindow : public QAccessibleQuickWindow {
public:
    using QAccessibleQuickWindow::QAccessibleQuickWindow;
    QRect rect() const override { return onScreen(QAccessibleQuickWindow::rect(), qobject_cast<QWindow *>(object())); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    if (className == QLatin1String("QQuickWindow"))
        if (auto *window = qobject_cast<QQuickWindow *>(object))
            return new PelkAccessibleWindow(window);
    if (!object->isQuickItemType())
        return nullptr;
    auto *item = static_cast<QQuickItem *>(object);
    if (!QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    if ((declaresSelected(item) || declaresExpanded(item)) && !item->findChild<PelkStateRelay *>(QString(), Qt::FindDirectChildrenOnly))
        new PelkStateRelay(item);
    return new PelkAccessibleItem(item);
}

} // namespace

namespace {

// Forgets `item` and all it holds, a popup's items included: the reader's
// interfaces for them go, and nothing more is told of them. Without it,
// Qt 6.4 tells a listening reader of items as they are destroyed: each
// child an item lets go of in its destructor shows itself again (it has no
// parent left to hide it), and the reader's bridge asks a half-destroyed
// item what it is; the item's signals then go out from freed memory.
void forgetTree(QQuickItem *item, QSet<QQuickItem *> &seen)
{
    if (!item || seen.contains(item))
        return;
    seen.insert(item);
    QQuickItemPrivate::get(item)->isAccessible = false;
    if (const QAccessible::Id id = QAccessibleCache::instance()->idForObject(item))
        QAccessible::deleteAccessibleInterface(id);
    for (QQuickItem *child : item->childItems())
        forgetTree(child, seen);
    for (QObject *child : item->children()) {
        if (auto *popup = qobject_cast<QQuickPopup *>(child))
            forgetTree(popup->popupItem(), seen);
        else if (child->isQuickItemType())
            forgetTree(static_cast<QQuickItem *>(child), seen);
    }
}

void forgetBeforeItGoes(QObject *object)
{
    QSet<QQuickItem *> seen;
    if (auto *window = qobject_cast<QQuickWindow *>(object))
        forgetTree(window->contentItem(), seen);
    else if (object->isQuickItemType())
        forgetTree(static_cast<QQuickItem *>(object), seen);
    else if (auto *popup = qobject_cast<QQuickPopup *>(object))
        forgetTree(popup->popupItem(), seen);
}

// Sees each object dropped with deleteLater (a tab's old view as its Loader
// lets it go, a closed overlay, a panel's window) just before it goes.
class PelkTeardownWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete && QAccessible::isActive())
            forgetBeforeItGoes(watched);
        return false;
    }
};

} // namespace

namespace {

// Whether a listening reader should hear `event`. Qt Quick tells of every
// item, and a reader asks each event's source what it is: a tab switched
// told hundreds of items shown and hidden, named as they were made, and
// every item of the view let go as hidden once it had left its window, for
// the reader to ask about as it was destroyed. Kept: what a user's step
// changes in a view that stays (a focus, a name, a check, a selection).
// Set as the application begins to quit: every window then goes, and
// nothing told of it could still be asked about.
bool quitting = false;

bool worthTelling(QAccessibleEvent *event)
{
    if (quitting)
        return false;
    QObject *object = event->object();
    if (!object || !object->isQuickItemType())
        return true;
    auto *item = static_cast<QQuickItem *>(object);
    const QQuickItemPrivate *d = QQuickItemPrivate::get(item);
    // Forgotten on its way out, or outside any window (let go by its view,
    // or not yet placed): nothing a reader can reach.
    if (!d->isAccessible || !item->window())
        return false;
    switch (event->type()) {
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
        // Each item's "showing" as its view comes and goes: a reader learns
        // a view from its focus and its tree. A popup's own is told, as the
        // surface that opens or closes.
        return item->inherits("QQuickPopupItem");
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        // A name given while the item is made, or to one not showing, is
        // no change a reader can have heard of.
        return d->componentComplete && d->effectiveVisible;
    case QAccessible::StateChanged:
        // Nor is a state given while the item is made (a chip of a view
        // made and let go again in a run of quick switches).
        return d->componentComplete;
    default:
        return true;
    }
}

// Tells a listening reader that the object of `told` is now `value` in
// `state` as its own state-changed event, on the bridge's own connection,
// from the object the reader knows.
void sendState(QAccessibleInterface *told, const QString &state, bool value)
{
    QDBusConnection bridge(QStringLiteral("a11y"));
    if (!bridge.isConnected() || !told || !told->isValid())
        return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(told));
    QDBusMessage event = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    event.setArguments({state, int(value), 0, QVariant::fromValue(QDBusVariant(QVariant(0))), QVariant::fromValue(QVariantMap())});
    bridge.send(event);
}

// Qt 6.4's bridge turns a state change into a reader's event only for
// checked, active, enabled and focused: a tab chosen, the tab left, a
// section opened or closed were never heard. Those go out here.
void sendStatesQtLeavesOut(QAccessibleStateChangeEvent *event)
{
    const QAccessible::State changed = event->changedStates();
    if (!changed.selected && !changed.expanded)
        return;
    QAccessibleInterface *told = event->accessibleInterface();
    if (!told || !told->isValid())
        return;
    const QAccessible::State now = told->state();
    if (changed.selected)
        sendState(told, QStringLiteral("selected"), now.selected);
    if (changed.expanded)
        sendState(told, QStringLiteral("expanded"), now.expanded);
}

QAccessible::UpdateHandler qtUpdateHandler = nullptr;

void tellIfWorth(QAccessibleEvent *event)
{
    if (!worthTelling(event))
        return;
    if (event->type() == QAccessible::StateChanged)
        sendStatesQtLeavesOut(static_cast<QAccessibleStateChangeEvent *>(event));
    if (qtUpdateHandler) {
        qtUpdateHandler(event);
        return;
    }
    if (QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility *bridge = platform->accessibility())
            bridge->notifyAccessibilityUpdate(event);
}

} // namespace

namespace PelkAccessibility {

void install()
{
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
    static bool following = false;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = true;
    qtUpdateHandler = QAccessible::installUpdateHandler(tellIfWorth);
    // A view torn down forgets its items before they go: one dropped later
    // (a tab switched, an overlay closed) as its deletion comes, every
    // window's at the quit.
    app->installEventFilter(new PelkTeardownWatch(app));
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &PelkAccessibility::quitBegins);
    // Qt tells of the focus as an item takes it; a picker's list is worked
    // from the picker, whose highlight it follows.
    QObject::connect(app, &QGuiApplication::focusObjectChanged, app, [](QObject *focused) { followHighlight(focused); });
    // A window that takes the keyboard with no control focused (or, as it
    // opens, only a nameless holder of its keys, as a popover's root) leaves
    // a screen reader with nothing to say: with one running, the first
    // control the Tab key would reach inside it takes the focus (no ring: not
    // from the keyboard). Keys the holder handles still reach it from there.
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow *window) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !QAccessible::isActive())
            return;
        static const char hadKeyboard[] = "_pelkAccessibleHadKeyboard";
        const bool opening = !quick->property(hadKeyboard).toBool();
        quick->setProperty(hadKeyboard, true);
        QQuickItem *root = quick->contentItem();
        QQuickItem *holder = quick->activeFocusItem();
        if (!holder)
            holder = root;
        if (holder != root && (!opening || holder->activeFocusOnTab() || saysWhatItIs(holder)))
            return;
        QQuickItem *first = holder->nextItemInFocusChain(true);
        if (first && first != holder && (holder == root || holder->isAncestorOf(first)))
            first->forceActiveFocus(Qt::OtherFocusReason);
    });
}

bool activate(QQuickItem *item)
{
    if (QQuickItem *focus = rowFocusOf(item))
        return item->isEnabled() && item->isVisible() && activate(focus);
    if (!item || !item->isEnabled() || !item->isVisible() || !(isButton(item) || isPicker(item)))
        return false;
    // The focus, as a click gives it: a picker's open list then takes the
    // arrows, Enter and Escape.
    if (item->property("focusPolicy").toInt() & Qt::ClickFocus)
        item->forceActiveFocus(Qt::MouseFocusReason);
    // Space, as the keyboard presses it: a button clicks (a checkable one
    // flips first and reports it), a picker opens its list.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(item, &press);
    QCoreApplication::sendEvent(item, &release);
    return true;
}

void quitBegins()
{
    if (quitting)
        return;
    quitting = true;
    for (QWindow *window : QGuiApplication::allWindows())
        forgetBeforeItGoes(window);
}

void announceFocus(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QAccessible::isActive())
        return;
    QObject *accessible = QQuickAccessibleAttached::findAccessible(item);
    if (!accessible)
        return;
    QAccessibleEvent event(accessible, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace PelkAccessibility

void PelkReaderEntry::setSurface(QQuickItem *surface)
{
    if (m_surface == surface)
        return;
    m_surface = surface;
    Q_EMIT surfaceChanged();
}

void PelkReaderEntry::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (!shown || !m_surface)
        return;
    if (enterFromARow())
        return;
    if (QAccessible::isActive())
        enter(m_surface);
}

bool PelkReaderEntry::enterFromARow()
{
    if (!m_entry || !m_surface)
        return false;
    // Opened from a row of a list (a row's Enter, a card's Inspect): the
    // user means to work in it. Opened from a row's own button (its Focus)
    // or while typing elsewhere (a search field), the focus stays. The row
    // may be made again as its task is selected, the focus fallen
    // meanwhile: that too was the row's.
    QQuickWindow *window = m_surface->window();
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (focused && m_surface->isAncestorOf(focused))
        return true;
    const bool fromARow = window
        && (PelkFocusKeeper::hasFallen(focused, window->contentItem()) || PelkListKeys::positionOf(focused));
    if (!fromARow || !m_surface->isAncestorOf(m_entry))
        return false;
    // Once the surface's own items show too (they follow its visibility
    // in the same turn), unless the user has moved on meanwhile.
    QPointer<QQuickItem> wasFocused = focused;
    QMetaObject::invokeMethod(this, [this, wasFocused, focused] {
        QQuickWindow *window = m_surface ? m_surface->window() : nullptr;
        QQuickItem *now = window ? window->activeFocusItem() : nullptr;
        const bool stayed = now == focused && wasFocused == focused;
        if (!m_shown || !m_entry || !m_entry->isVisible()
            || !(stayed || PelkFocusKeeper::hasFallen(now, window->contentItem())))
            return;
        m_entry->forceActiveFocus(Qt::TabFocusReason);
    }, Qt::QueuedConnection);
    return true;
}

void PelkReaderEntry::setSubject(const QString &subject)
{
    if (m_subject == subject)
        return;
    const bool another = !m_subject.isEmpty() && !subject.isEmpty();
    m_subject = subject;
    Q_EMIT subjectChanged();
    // Another task shown in the open surface, from a row, is opened anew.
    if (another && m_shown)
        enterFromARow();
}

void PelkReaderEntry::setEntry(QQuickItem *entry)
{
    if (m_entry == entry)
        return;
    m_entry = entry;
    Q_EMIT entryChanged();
}

bool PelkReaderEntry::enter(QQuickItem *surface)
{
    QQuickWindow *window = surface ? surface->window() : nullptr;
    if (!window || !surface->isVisible())
        return false;
    if (QQuickItem *focused = window->activeFocusItem(); focused && surface->isAncestorOf(focused))
        return true;
    QQuickItem *first = surface->nextItemInFocusChain(true);
    if (!first || first == surface || !surface->isAncestorOf(first))
        return false;
    first->forceActiveFocus(Qt::OtherFocusReason);
    return first->hasActiveFocus();
}

#include "PelkAccessibility.moc"
