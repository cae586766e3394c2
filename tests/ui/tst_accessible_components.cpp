// What a screen reader is told of each design component and of a view's own
// Templates controls, read from the accessible interface as Qt's bridge reads
// it (offscreen, at 125 %): role, name, states, the actions offered, and what
// each action does; the focus told when a window or an overlay takes the
// keyboard; positions on the screen's pixels.

#include "QuickItemLookup.h"
#include "design/PelkEngineSetup.h"
#include "design/PelkI18nState.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QScopeGuard>
#include <QtTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

namespace {

const char *const scene = R"(
import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
Item {
    width: 400; height: 300
    property int glassClicks: 0
    property int primaryClicks: 0
    property int plainClicks: 0
    property int toggles: 0
    property int switchToggles: 0
    property int handled: 0
    property int handledClicks: 0
    property int disabledClicks: 0
    property int cardClicks: 0
    property int chosen: -1
    Column {
        PelkGlassButton { objectName: "glass"; text: "Add"; onClicked: glassClicks++ }
        PelkGlassButton { objectName: "checkable"; text: "Billable"; checkable: true; onToggled: toggles++ }
        PelkPrimaryButton { objectName: "primary"; text: "Start"; onClicked: primaryClicks++ }
        PelkGlassButton { objectName: "disabled"; text: "Off"; enabled: false; onClicked: disabledClicks++ }
        T.AbstractButton {
            objectName: "plain"; width: 40; height: 20
            Accessible.name: "Daily Shutdown"
            onClicked: plainClicks++
        }
        T.AbstractButton {
            objectName: "handled"; width: 40; height: 20
            Accessible.name: "Morning yoga"
            Accessible.onPressAction: handled++
            onClicked: handledClicks++
        }
        T.AbstractButton {
            objectName: "tab"; width: 40; height: 20
            Accessible.name: "Board"
            Accessible.selectable: true
            Accessible.selected: true
        }
        T.Switch { objectName: "switch"; width: 40; height: 20; Accessible.name: "Today"; onToggled: switchToggles++ }
        T.ComboBox {
            id: picker
            objectName: "picker"; width: 120; height: 24
            model: ["Low", "Medium", "High"]
            currentIndex: 1
            Accessible.name: "Priority: " + displayText
            onActivated: index => chosen = index
            PelkPickerKeys { picker: picker }
            delegate: T.ItemDelegate {
                required property int index
                required property string modelData
                objectName: "entry:" + index
                width: 120; height: 20
                Accessible.name: modelData
                highlighted: picker.highlightedIndex === index
            }
            popup: T.Popup {
                objectName: "pickerList"
                width: 120; height: 80
                contentItem: ListView { model: picker.delegateModel; currentIndex: picker.highlightedIndex; implicitHeight: contentHeight }
            }
        }
        // A board's card: its mouse area takes the clicks, its row button the keyboard.
        Item {
            objectName: "card"; width: 120; height: 30
            Accessible.name: "Ship API cache, Backend"
            readonly property Item rowFocus: cardButton
            MouseArea { anchors.fill: parent; onClicked: cardClicks++ }
            PelkRowButton { id: cardButton; Accessible.name: parent.Accessible.name; onClicked: cardClicks++ }
        }
        T.AbstractButton {
            objectName: "chip"; width: 40; height: 20
            Accessible.name: "Overdue"
            property bool selected: true
        }
        T.AbstractButton {
            objectName: "section"; width: 40; height: 20
            Accessible.name: "Completed Today"
            property bool expanded: false
        }
        PelkGlassTextField { objectName: "field"; width: 120; placeholderText: "Search tasks" }
        PelkText { objectName: "label"; text: "Today at a Glance" }
        PelkSymbol { objectName: "symbol"; name: "checkmark" }
        // Lists worked by their keys: rows drawn as buttons (a sidebar's tabs,
        // one with a badge), and a list view's rows drawn as cards.
        Column {
            id: tabList
            PelkListKeys { view: tabList }
            Repeater {
                model: ["Inbox", "Today", "Board"]
                T.AbstractButton {
                    required property string modelData
                    required property int index
                    readonly property bool listRow: true
                    objectName: "tabRow" + index; width: 40; height: 10
                    Accessible.name: modelData
                    Accessible.description: index === 2 ? "3 tasks" : ""
                }
            }
        }
        ListView {
            id: cardList
            width: 120; height: 60
            model: 2
            PelkListKeys { view: cardList }
            delegate: Item {
                required property int index
                readonly property bool listRow: true
                readonly property Item rowFocus: listCardButton
                objectName: "listCard" + index; width: 120; height: 30
                Accessible.name: "Card " + index
                PelkRowButton { id: listCardButton; objectName: "listCardButton" + index; Accessible.name: parent.Accessible.name }
            }
        }
    }
}
)";

using PelkTest::namedItem;

// The objects the reader was told have the focus, whose state changed, and
// that showed or hid, in order.
QList<QObject *> focusEvents;
QList<QObject *> stateChanges;
QList<QObject *> shownOrHidden;
void recordUpdate(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        focusEvents << event->object();
    if (event->type() == QAccessible::StateChanged)
        stateChanges << event->object();
    if (event->type() == QAccessible::ObjectShow || event->type() == QAccessible::ObjectHide)
        shownOrHidden << event->object();
}

void itemsOf(QQuickItem *item, QSet<QObject *> &items)
{
    items.insert(item);
    for (QQuickItem *child : item->childItems())
        itemsOf(child, items);
}

} // namespace

class AccessibleComponentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QAccessible::installUpdateHandler(recordUpdate);
        // As a screen reader's arrival switches it on (Qt then tells of focus).
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        PelkEngineSetup::prepare(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(scene, QUrl());
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window.resize(400, 300);
        root()->setParentItem(m_window.contentItem());
        m_window.show();
        m_window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
    }

    // Each kind of control: its role, name and the actions it offers.
    void roleNameAndActions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("actions");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        QTest::newRow("glass button") << "glass" << int(QAccessible::Button) << "Add" << QStringList{press};
        // A button that stays down reads as one that is checked or not.
        QTest::newRow("checkable glass button") << "checkable" << int(QAccessible::CheckBox) << "Billable" << QStringList{toggle, press};
        QTest::newRow("primary button") << "primary" << int(QAccessible::Button) << "Start" << QStringList{press};
        QTest::newRow("a view's own button") << "plain" << int(QAccessible::Button) << "Daily Shutdown" << QStringList{press};
        QTest::newRow("switch") << "switch" << int(QAccessible::CheckBox) << "Today" << QStringList{toggle, press};
        QTest::newRow("picker") << "picker" << int(QAccessible::ComboBox) << "Priority: Medium" << QStringList{press};
        QTest::newRow("card row") << "card" << int(QAccessible::ListItem) << "Ship API cache, Backend" << QStringList{press};
        QTest::newRow("text field") << "field" << int(QAccessible::EditableText) << "Search tasks" << QStringList{};
        QTest::newRow("text") << "label" << int(QAccessible::StaticText) << "Today at a Glance" << QStringList{};
    }
    void roleNameAndActions()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QStringList, actions);
        QAccessibleInterface *iface = accessible(control);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QStringList offered = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList{};
        for (const QString &action : actions)
            QVERIFY2(offered.contains(action), qPrintable(control + u": no " + action + u" in " + offered.join(u',')));
        if (actions.isEmpty())
            QVERIFY2(!offered.contains(QAccessibleActionInterface::pressAction()), qPrintable(offered.join(u',')));
    }

    // A row of a list is read as a list item with its place among the rows,
    // in the interface's language, whatever draws it; a control outside any
    // list has no place to tell.
    void rowsTellTheirPlace_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("description");
        QTest::newRow("button row") << "en" << "tabRow0" << int(QAccessible::ListItem) << "1 of 3";
        QTest::newRow("button row with its own description") << "en" << "tabRow2" << int(QAccessible::ListItem) << "3 tasks, 3 of 3";
        QTest::newRow("card row") << "en" << "listCard1" << int(QAccessible::ListItem) << "2 of 2";
        QTest::newRow("card row's focus") << "en" << "listCardButton0" << int(QAccessible::ListItem) << "1 of 2";
        QTest::newRow("button row in Turkish") << "tr" << "tabRow1" << int(QAccessible::ListItem) << "2. sıra, toplam 3";
        QTest::newRow("card row's focus in Turkish") << "tr" << "listCardButton1" << int(QAccessible::ListItem) << "2. sıra, toplam 2";
        QTest::newRow("outside a list") << "en" << "plain" << int(QAccessible::Button) << "";
    }
    void rowsTellTheirPlace()
    {
        QFETCH(QString, language);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, description);
        PelkI18nState *i18n = PelkEngineSetup::i18n(m_engine);
        QVERIFY(i18n);
        i18n->setLanguage(language);
        const auto english = qScopeGuard([i18n] { i18n->setLanguage(QStringLiteral("en")); });
        QAccessibleInterface *iface = accessible(control);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    // A view's own states stay: a tab says it is the selected one.
    void viewStatesStay()
    {
        const QAccessible::State state = accessible(QStringLiteral("tab"))->state();
        QVERIFY(state.selectable && state.selected);
    }

    // A control that declares `selected` reads as selectable and selected
    // while it holds, and each change is told.
    void declaredSelectedIsTold()
    {
        QQuickItem *chip = namedItem(root(), QStringLiteral("chip"));
        QAccessible::State state = accessible(QStringLiteral("chip"))->state();
        QVERIFY(state.selectable && state.selected);
        stateChanges.clear();
        chip->setProperty("selected", false);
        state = accessible(QStringLiteral("chip"))->state();
        QVERIFY(state.selectable && !state.selected);
        QVERIFY2(stateChanges.contains(chip), "the change was not told");
        // Not a list item: a button that is chosen among its kind stays a button.
        QCOMPARE(int(accessible(QStringLiteral("chip"))->role()), int(QAccessible::Button));
        chip->setProperty("selected", true);
    }

    // A control that declares `expanded` reads as expandable, and expanded
    // while it holds, and each change is told.
    void declaredExpandedIsTold()
    {
        QQuickItem *section = namedItem(root(), QStringLiteral("section"));
        QAccessible::State state = accessible(QStringLiteral("section"))->state();
        QVERIFY(state.expandable && !state.expanded);
        stateChanges.clear();
        section->setProperty("expanded", true);
        state = accessible(QStringLiteral("section"))->state();
        QVERIFY(state.expandable && state.expanded);
        QVERIFY2(stateChanges.contains(section), "the change was not told");
        QVERIFY(!accessible(QStringLiteral("glass"))->state().expandable);
    }

    // A symbol is a drawing: never read out, whereas a text is.
    void symbolIsNotRead()
    {
        QList<QObject *> read;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; node && i < node->childCount(); ++i)
                if (QAccessibleInterface *child = node->child(i)) {
                    read << child->object();
                    walk(child);
                }
        };
        walk(QAccessible::queryAccessibleInterface(&m_window));
        QVERIFY(read.contains(namedItem(root(), QStringLiteral("label"))));
        QVERIFY(!read.contains(namedItem(root(), QStringLiteral("symbol"))));
    }

    // The reader's Press does what a click does, once; a view's own handler
    // replaces it; a disabled button does nothing.
    void pressActsAsAClick_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("counter");
        QTest::newRow("glass button") << "glass" << "Press" << "glassClicks";
        QTest::newRow("primary button") << "primary" << "Press" << "primaryClicks";
        QTest::newRow("a view's own button") << "plain" << "Press" << "plainClicks";
        QTest::newRow("checkable: toggled") << "checkable" << "Press" << "toggles";
        QTest::newRow("switch by Toggle: toggled") << "switch" << "Toggle" << "switchToggles";
        QTest::newRow("switch by Press: toggled") << "switch" << "Press" << "switchToggles";
        QTest::newRow("a view's handler") << "handled" << "Press" << "handled";
        QTest::newRow("card row: its row button") << "card" << "Press" << "cardClicks";
    }
    void pressActsAsAClick()
    {
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(QString, counter);
        const int before = root()->property(qPrintable(counter)).toInt();
        const int handledClicks = root()->property("handledClicks").toInt();
        const bool wasChecked = namedItem(root(), control)->property("checked").toBool();
        accessible(control)->actionInterface()->doAction(action);
        QCOMPARE(root()->property(qPrintable(counter)).toInt(), before + 1);
        QCOMPARE(root()->property("handledClicks").toInt(), handledClicks);
        if (namedItem(root(), control)->property("checkable").toBool())
            QCOMPARE(namedItem(root(), control)->property("checked").toBool(), !wasChecked);
        QCOMPARE(accessible(control)->state().checked, namedItem(root(), control)->property("checked").toBool());
    }
    void disabledDoesNothing()
    {
        accessible(QStringLiteral("disabled"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(root()->property("disabledClicks").toInt(), 0);
    }

    // Press opens a picker's list; its highlighted entry says it is selected
    // and focused, the entry it opens on and each move of the highlight are
    // told as a focus change (once the keys' turn is over), and closing the
    // list tells the picker again.
    void pickerOpensAndTellsItsHighlight()
    {
        // Pressed from elsewhere, as a reader presses: the picker takes the
        // focus as a click gives it.
        QQuickItem *picker = namedItem(root(), QStringLiteral("picker"));
        namedItem(root(), QStringLiteral("field"))->forceActiveFocus();
        QObject *list = picker->property("popup").value<QObject *>();
        QVERIFY(list && !list->property("visible").toBool());
        accessible(QStringLiteral("picker"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(list->property("opened").toBool());
        QCOMPARE(picker->property("highlightedIndex").toInt(), 1);
        QVERIFY(picker->hasActiveFocus());
        const auto entry = [&](int index) {
            QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
            QQuickItem *found = nullptr;
            QMetaObject::invokeMethod(content, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
            return found;
        };
        QVERIFY(entry(1));
        // The list is named after its picker.
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        QCOMPARE(QAccessible::queryAccessibleInterface(content->parentItem())->text(QAccessible::Name), QStringLiteral("Priority: Medium"));
        QAccessible::State shown = QAccessible::queryAccessibleInterface(entry(1))->state();
        QVERIFY(shown.focused && shown.selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(entry(0))->state().focused);
        QTRY_VERIFY2(focusEvents.contains(entry(1)), "the entry the list opened on was not told");

        focusEvents.clear();
        QTest::keyClick(&m_window, Qt::Key_Down);
        QCOMPARE(picker->property("highlightedIndex").toInt(), 2);
        QTRY_VERIFY2(focusEvents.contains(entry(2)), "the highlighted entry was not told");
        QVERIFY(QAccessible::queryAccessibleInterface(entry(2))->state().focused);
        focusEvents.clear();
        QTest::keyClick(&m_window, Qt::Key_Return);
        QCOMPARE(root()->property("chosen").toInt(), 2);
        QTRY_VERIFY(!list->property("visible").toBool());
        QTRY_VERIFY2(focusEvents.contains(picker), "closing the list did not tell the picker again");
    }

    // A window that takes the keyboard tells which control has the focus:
    // the one it focused before it was shown, else (while a screen reader
    // runs) its first control, given the focus without a ring, inside the
    // nameless item that holds its keys if one does.
    void windowTellsItsFocusWhenShown_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("focused before shown") << QByteArray(R"(PelkGlassButton { objectName: "first"; text: "Start"; focus: true })");
        QTest::newRow("nothing focused") << QByteArray(R"(Column {
        PelkText { text: "Mini" }
        PelkGlassButton { objectName: "first"; text: "Expand" }
        PelkGlassButton { text: "Close" }
    })");
        // A popover's root holds the keys (Escape) with no name of its own.
        QTest::newRow("a nameless holder focused") << QByteArray(R"(FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: visible = false
        Column {
            PelkText { text: "Today" }
            PelkGlassButton { objectName: "first"; text: "Open Studio" }
        }
    })");
    }
    void windowTellsItsFocusWhenShown()
    {
        QFETCH(QByteArray, content);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport PelkKit.UI\nWindow {\n    width: 200; height: 100\n    " + content + "\n}\n", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *surface = qobject_cast<QQuickWindow *>(object.get());
        QQuickItem *first = namedItem(surface->contentItem(), QStringLiteral("first"));
        QVERIFY(first);
        focusEvents.clear();
        surface->show();
        surface->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(surface));
        QTRY_VERIFY(first->hasActiveFocus());
        QVERIFY(!first->property("visualFocus").toBool());
        QTRY_VERIFY2(focusEvents.contains(first), "the reader was told of no focus in the new window");
    }

    // An overlay in the same window that takes the keyboard tells it too.
    void overlayTellsItsFocus()
    {
        m_window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import PelkKit.UI
FocusScope {
    width: 200; height: 100
    PelkGlassButton { id: close; objectName: "close"; text: "Close" }
    PelkOverlayFocus { target: close; active: true }
}
)",
                          QUrl());
        focusEvents.clear();
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(root())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *overlay = qobject_cast<QQuickItem *>(object.get());
        overlay->setParentItem(root());
        QQuickItem *close = namedItem(overlay, QStringLiteral("close"));
        QTRY_VERIFY(close->hasActiveFocus());
        QTRY_VERIFY2(focusEvents.contains(close), "the reader was told of no focus in the overlay");
    }

    // Positions are on the screen's pixels, the window's and a control's alike.
    void positionsAreOnTheScreensPixels()
    {
        QCOMPARE(m_window.devicePixelRatio(), 1.25);
        QQuickItem *button = namedItem(root(), QStringLiteral("primary"));
        const QPointF topLeft = button->mapToGlobal(QPointF(0, 0));
        const QRect shown = accessible(QStringLiteral("primary"))->rect();
        QVERIFY2(std::abs(shown.x() - topLeft.x() * 1.25) <= 1 && std::abs(shown.y() - topLeft.y() * 1.25) <= 1,
                 qPrintable(QStringLiteral("at %1,%2; drawn at %3,%4").arg(shown.x()).arg(shown.y()).arg(topLeft.x() * 1.25).arg(topLeft.y() * 1.25)));
        QVERIFY(std::abs(shown.width() - button->width() * 1.25) <= 1);
        const QRect window = QAccessible::queryAccessibleInterface(&m_window)->rect();
        QVERIFY(std::abs(window.width() - m_window.width() * 1.25) <= 1);
    }

    // A view torn down tells the reader nothing more of its items as they
    // are destroyed, whichever way it goes: a tab's Loader letting go of its
    // list (whose rows, let go of by their list in its destructor, would
    // otherwise show again half destroyed), or a window at the quit. A
    // listening reader asks each item it is told of what it is, and a
    // half-destroyed item answers from freed memory. Last: the quit forgets
    // every window's items.
    void teardownTellsNothingOfItsItems_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("a tab switched") << false;
        QTest::newRow("the quit") << true;
    }
    void teardownTellsNothingOfItsItems()
    {
        QFETCH(bool, quit);
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import QtQuick.Templates as T
Window {
    width: 200; height: 200
    property bool board: false
    Loader {
        objectName: "tab"
        anchors.fill: parent
        sourceComponent: board ? boardView : queueView
    }
    Component {
        id: queueView
        ListView {
            model: 4
            delegate: T.AbstractButton {
                required property int index
                width: 100; height: 20
                Accessible.name: "Row " + index
                readonly property bool selected: ListView.isCurrentItem
            }
        }
    }
    Component { id: boardView; Item {} }
}
)",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *surface = qobject_cast<QQuickWindow *>(object.get());
        surface->show();
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        auto *tab = namedItem(surface->contentItem(), QStringLiteral("tab"));
        QQuickItem *queue = tab->property("item").value<QQuickItem *>();
        QTRY_VERIFY(queue && queue->property("count").toInt() == 4);
        QSet<QObject *> old;
        itemsOf(queue, old);
        // The reader asked of each row, as it does of what it hears.
        for (QObject *item : std::as_const(old))
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item))
                iface->state();
        // The Loader hides the old view as it lets it go (told, the items
        // whole); what follows is their destruction.
        if (quit)
            QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        else
            object->setProperty("board", true);
        shownOrHidden.clear();
        if (quit)
            object.reset();
        else
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList told;
        for (QObject *item : std::as_const(shownOrHidden))
            if (old.contains(item))
                told << QString::number(quintptr(item), 16);
        shownOrHidden.clear();
        QVERIFY2(told.isEmpty(), qPrintable(QStringLiteral("%1 of the old view's items were told as they went").arg(told.size())));
    }

    void cleanupTestCase()
    {
        m_root.reset();
        QAccessible::installUpdateHandler(nullptr);
    }

private:
    QQuickItem *root() const { return qobject_cast<QQuickItem *>(m_root.get()); }
    QAccessibleInterface *accessible(const QString &name) const
    {
        QQuickItem *item = namedItem(root(), name);
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }

    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow m_window;
};

int main(int argc, char **argv)
{
    // The 125 % of a laptop's desktop.
    qputenv("QT_SCALE_FACTOR", "1.25");
    qputenv("TZ", "Europe/Istanbul");
    QGuiApplication app(argc, argv);
    AccessibleComponentsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessible_components.moc"
