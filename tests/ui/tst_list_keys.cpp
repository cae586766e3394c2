// A list is one Tab stop worked by its keys (PelkListKeys): which row each
// key goes to, how many rows a page holds, which row takes the focus when
// the focused one goes away, which part of a window F6 goes to and where in
// it, and the letters a picker takes. Then a
// list of a thousand rows, a row of two lists and a page around them in a
// real scene: Tab in and out, the arrows, Page Down and End scrolling the
// row into view, a removed row, a row moved to the other list.

#include "QuickItemLookup.h"
#include "design/PelkEngineSetup.h"
#include "design/PelkFocusRegions.h"
#include "design/PelkListKeys.h"
#include "desktop/PelkX11WindowHints.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// A field, a list of `rows` rows each with a button, a row of two short
// lists (a board's columns) and a field after them.
const char *const scene = R"(
import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
Item {
    id: root
    width: 600; height: 400
    property var rows
    property var leftRows
    property var rightRows
    component Entry: T.AbstractButton {
        id: entry
        required property var model
        readonly property bool listRow: true
        objectName: "row-" + model.key
        width: ListView.view ? ListView.view.width : 0
        height: 30
        T.AbstractButton { objectName: "button-" + entry.model.key; x: 200; width: 40; height: 20 }
    }
    component Lane: Item {
        property alias model: cards.model
        readonly property bool listRow: true
        readonly property PelkListKeys listKeys: keys
        width: 130; height: 300
        ListView {
            id: cards
            anchors.fill: parent
            delegate: Entry {}
            PelkListKeys { id: keys; view: cards; keyRole: "key"; group: laneKeys }
        }
    }
    PelkFocusKeeper { item: root }
    TextInput { objectName: "before"; width: 100; height: 20; activeFocusOnTab: true }
    ListView {
        id: list
        objectName: "list"
        y: 30; width: 300; height: 300
        clip: true
        model: root.rows
        delegate: Entry {}
        PelkListKeys { view: list; keyRole: "key" }
    }
    Row {
        id: lanes
        x: 320; y: 30
        PelkListKeys { id: laneKeys; view: lanes; orientation: Qt.Horizontal }
        Lane { objectName: "leftLane"; model: root.leftRows }
        Lane { objectName: "rightLane"; model: root.rightRows }
    }
    TextInput { objectName: "after"; y: 350; width: 100; height: 20; activeFocusOnTab: true }
}
)";

// Two parts of a window, each with two controls that are not rows of a list.
const char *const parts = R"(
import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
Item {
    width: 400; height: 200
    property alias regions: regions
    Item {
        id: left
        width: 200; height: 200
        T.AbstractButton { objectName: "left-first"; width: 50; height: 20 }
        T.AbstractButton { objectName: "left-second"; y: 30; width: 50; height: 20 }
    }
    Item {
        id: right
        x: 200; width: 200; height: 200
        TextInput { objectName: "right-first"; width: 100; height: 20; activeFocusOnTab: true }
        TextInput { objectName: "right-second"; y: 30; width: 100; height: 20; activeFocusOnTab: true }
    }
    PelkFocusRegions { id: regions; regions: [left, right] }
}
)";

// A closed picker of two languages among a page that counts the keys passed
// on to it.
const char *const picker = R"(
import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
Item {
    width: 300; height: 200
    property int chosen: -1
    property var passedOn: []
    // Letters and signs only: a modifier's own press goes by any picker.
    Keys.onPressed: event => { if (event.key < Qt.Key_Escape) passedOn = passedOn.concat([event.key]) }
    T.ComboBox {
        id: picker
        objectName: "picker"; width: 120; height: 24
        model: ["English", "Français", "Türkçe"]
        onActivated: index => chosen = index
        PelkPickerKeys { picker: picker }
        delegate: T.ItemDelegate { width: 120; height: 20 }
        popup: T.Popup {
            width: 120; height: 80
            contentItem: ListView { model: picker.delegateModel; currentIndex: picker.highlightedIndex; implicitHeight: contentHeight }
        }
    }
}
)";

// A QML scene made with `properties` and shown, active, in a window of its own.
struct ShownScene {
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QQuickWindow window;
    QString problem;
    QQuickItem *root() const { return qobject_cast<QQuickItem *>(object.get()); }

    ShownScene(const char *qml, const QVariantMap &properties, QSize size)
    {
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        object.reset(component.isReady() ? component.createWithInitialProperties(properties) : nullptr);
        if (!root()) {
            problem = component.errorString();
            return;
        }
        window.resize(size);
        root()->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        if (!QTest::qWaitForWindowActive(&window))
            problem = QStringLiteral("the window did not become active");
    }
};

QStandardItemModel *rowsModel(const QString &prefix, int count, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    model->setItemRoleNames({{Qt::UserRole, "key"}});
    for (int i = 0; i < count; ++i) {
        auto *item = new QStandardItem;
        item->setData(QString(prefix + QString::number(i)), Qt::UserRole);
        model->appendRow(item);
    }
    return model;
}

QString focusedName(QQuickWindow &window)
{
    QQuickItem *item = window.activeFocusItem();
    return item ? item->objectName() : QString();
}

// Shown whole inside the list's viewport.
bool shownIn(QQuickItem *item, QQuickItem *view)
{
    if (!item || !view)
        return false;
    const QRectF box = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
    return box.top() >= -0.5 && box.bottom() <= view->height() + 0.5;
}

} // namespace

class ListKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepGoesToTheRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << int(Qt::Key_Down) << false << 3 << 10 << 4 << 4;
        QTest::newRow("down at the end stays") << int(Qt::Key_Down) << false << 9 << 10 << 4 << 9;
        QTest::newRow("up") << int(Qt::Key_Up) << false << 3 << 10 << 4 << 2;
        QTest::newRow("up at the start stays") << int(Qt::Key_Up) << false << 0 << 10 << 4 << 0;
        QTest::newRow("home") << int(Qt::Key_Home) << false << 7 << 10 << 4 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << false << 2 << 1000 << 4 << 999;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << false << 2 << 1000 << 9 << 11;
        QTest::newRow("page down past the end") << int(Qt::Key_PageDown) << false << 995 << 1000 << 9 << 999;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << false << 20 << 1000 << 9 << 11;
        QTest::newRow("page up past the start") << int(Qt::Key_PageUp) << false << 5 << 1000 << 9 << 0;
        QTest::newRow("a page of none moves one") << int(Qt::Key_PageDown) << false << 5 << 10 << 0 << 6;
        QTest::newRow("current past the rows left") << int(Qt::Key_Up) << false << 12 << 10 << 4 << 8;
        QTest::newRow("left and right are a row of lists'") << int(Qt::Key_Right) << false << 3 << 10 << 4 << -1;
        QTest::newRow("right") << int(Qt::Key_Right) << true << 0 << 6 << 4 << 1;
        QTest::newRow("right at the last column stays") << int(Qt::Key_Right) << true << 5 << 6 << 4 << 5;
        QTest::newRow("left") << int(Qt::Key_Left) << true << 2 << 6 << 4 << 1;
        QTest::newRow("up and down are a column's") << int(Qt::Key_Down) << true << 2 << 6 << 4 << -1;
        QTest::newRow("a letter is not the list's") << int(Qt::Key_A) << false << 2 << 6 << 4 << -1;
        QTest::newRow("an empty list takes no key") << int(Qt::Key_Down) << false << 0 << 0 << 4 << -1;
    }
    void stepGoesToTheRow()
    {
        QFETCH(int, key);
        QFETCH(bool, horizontal);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, expected);
        QCOMPARE(PelkListKeys::step(key, horizontal ? Qt::Horizontal : Qt::Vertical, current, count, page), expected);
    }

    void pagesAndLosses()
    {
        // Rows of 30 with 10 between them in 300: seven and a half rows, seven whole.
        QCOMPARE(PelkListKeys::pageSize(300, 30, 10), 7);
        QCOMPARE(PelkListKeys::pageSize(300, 30, 0), 10);
        QCOMPARE(PelkListKeys::pageSize(20, 30, 10), 1);
        QCOMPARE(PelkListKeys::pageSize(300, 0, 0), 1);
        // The row in the lost one's place; the one before it when it was the last.
        QCOMPARE(PelkListKeys::indexAfterLoss(0, 4), 0);
        QCOMPARE(PelkListKeys::indexAfterLoss(2, 4), 2);
        QCOMPARE(PelkListKeys::indexAfterLoss(4, 4), 3);
        QCOMPARE(PelkListKeys::indexAfterLoss(0, 0), -1);
    }

    void f6GoesRoundTheParts_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        const QList<bool> all{true, true, true};
        const QList<bool> noDrawer{true, true, false};
        QTest::newRow("sidebar to content") << 0 << all << true << 1;
        QTest::newRow("content to drawer") << 1 << all << true << 2;
        QTest::newRow("drawer round to sidebar") << 2 << all << true << 0;
        QTest::newRow("no drawer: content round to sidebar") << 1 << noDrawer << true << 0;
        QTest::newRow("back from sidebar to drawer") << 0 << all << false << 2;
        QTest::newRow("back from sidebar past no drawer") << 0 << noDrawer << false << 1;
        QTest::newRow("from outside every part: the first") << -1 << all << true << 0;
        QTest::newRow("from outside every part, back: the last") << -1 << noDrawer << false << 1;
        QTest::newRow("nothing shown") << 0 << QList<bool>{false, false, false} << true << -1;
    }
    void f6GoesRoundTheParts()
    {
        QFETCH(int, current);
        QFETCH(QList<bool>, shown);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        QCOMPARE(PelkFocusRegions::nextRegion(current, shown, forward), expected);
    }

    // F6 enters a part where the user last was in it, a field or a button
    // as well as a row; a part never entered, on its first stop.
    void f6ReturnsToTheLastControlOfAPart()
    {
        ShownScene shown(parts, {}, QSize(400, 200));
        QVERIFY2(shown.problem.isEmpty(), qPrintable(shown.problem));
        QQuickItem *root = shown.root();
        QQuickWindow &window = shown.window;
        auto *regions = root->property("regions").value<PelkFocusRegions *>();
        QVERIFY(regions);

        PelkTest::namedItem(root, QStringLiteral("right-second"))->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(regions->next(true));
        QCOMPARE(focusedName(window), QStringLiteral("left-first"));
        PelkTest::namedItem(root, QStringLiteral("left-second"))->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(regions->next(true));
        QCOMPARE(focusedName(window), QStringLiteral("right-second"));
        QVERIFY(regions->next(false));
        QCOMPARE(focusedName(window), QStringLiteral("left-second"));
    }

    // A panel shown for the app's own press a moment ago takes the keyboard
    // through the window manager; an older press is not the reason for it.
    void onlyAFreshPressActivatesAPanel()
    {
        QVERIFY(PelkX11WindowHints::pressAnswersShow(0));
        QVERIFY(PelkX11WindowHints::pressAnswersShow(PelkX11WindowHints::pressAnswersForMs));
        QVERIFY(!PelkX11WindowHints::pressAnswersShow(PelkX11WindowHints::pressAnswersForMs + 1));
        QVERIFY(!PelkX11WindowHints::pressAnswersShow(10 * 60 * 1000));
        QVERIFY(!PelkX11WindowHints::pressAnswersShow(-1));
    }

    // A letter never changes a closed picker, nor a letter with Ctrl, Alt or
    // Super any picker: the key goes on to the page as if the picker had no
    // use for it. In the open list a plain letter moves the highlight and
    // still chooses nothing until Enter.
    void aPickerChangesOnlyByAChoice_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("highlighted"); // after the key, in the open list
        QTest::newRow("closed, a letter") << false << Qt::Key_T << Qt::KeyboardModifiers() << -1;
        QTest::newRow("closed, a capital") << false << Qt::Key_T << Qt::KeyboardModifiers(Qt::ShiftModifier) << -1;
        QTest::newRow("closed, Alt and a letter") << false << Qt::Key_F << Qt::KeyboardModifiers(Qt::AltModifier) << -1;
        QTest::newRow("closed, Super and a letter") << false << Qt::Key_T << Qt::KeyboardModifiers(Qt::MetaModifier) << -1;
        QTest::newRow("open, Alt and a letter") << true << Qt::Key_F << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
        QTest::newRow("open, a letter") << true << Qt::Key_T << Qt::KeyboardModifiers() << 2;
    }

    void aPickerChangesOnlyByAChoice()
    {
        QFETCH(bool, open);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, highlighted);
        ShownScene shown(picker, {}, QSize(300, 200));
        QVERIFY2(shown.problem.isEmpty(), qPrintable(shown.problem));
        QQuickItem *box = PelkTest::namedItem(shown.root(), QStringLiteral("picker"));
        box->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(box->property("currentIndex").toInt(), 0);
        if (open) {
            QTest::keyClick(&shown.window, Qt::Key_Return);
            QTRY_VERIFY(box->property("popup").value<QObject *>()->property("visible").toBool());
        }
        QTest::keyClick(&shown.window, key, modifiers);
        QCOMPARE(box->property("currentIndex").toInt(), 0);
        QCOMPARE(shown.root()->property("chosen").toInt(), -1);
        if (open) {
            QCOMPARE(box->property("highlightedIndex").toInt(), highlighted);
            QTest::keyClick(&shown.window, Qt::Key_Escape);
            QTRY_VERIFY(!box->property("popup").value<QObject *>()->property("visible").toBool());
            QCOMPARE(box->property("currentIndex").toInt(), 0);
        }
        // Passed on, bar the letter the open list took.
        const QVariantList passedOn = shown.root()->property("passedOn").toList();
        QCOMPARE(passedOn.size(), open && modifiers == Qt::NoModifier ? 0 : 1);
        QCOMPARE(passedOn.value(0, int(key)).toInt(), int(key));
    }

    // In a scene: a thousand rows are one Tab stop, moved through by keys
    // with each row brought into view; a row's button follows the row; a
    // row that goes away leaves the focus on its neighbour, a row moved to
    // the other list of its group keeps it.
    void aListIsOneStopWorkedByKeys()
    {
        QStandardItemModel *rows = rowsModel(QStringLiteral("r"), 1000, this);
        QStandardItemModel *left = rowsModel(QStringLiteral("L"), 3, this);
        QStandardItemModel *right = rowsModel(QStringLiteral("R"), 2, this);
        ShownScene shown(scene,
                         {{QStringLiteral("rows"), QVariant::fromValue<QObject *>(rows)},
                          {QStringLiteral("leftRows"), QVariant::fromValue<QObject *>(left)},
                          {QStringLiteral("rightRows"), QVariant::fromValue<QObject *>(right)}},
                         QSize(600, 400));
        QVERIFY2(shown.problem.isEmpty(), qPrintable(shown.problem));
        QQuickItem *root = shown.root();
        QQuickWindow &window = shown.window;
        QQuickItem *list = PelkTest::namedItem(root, QStringLiteral("list"));
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(&window, key, modifiers);
        };

        // Tab from the field: the first row, its button, then the lanes.
        PelkTest::namedItem(root, QStringLiteral("before"))->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(window), QStringLiteral("row-r0"));
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(window), QStringLiteral("button-r0"));
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(window), QStringLiteral("row-L0"));
        // Back in: the row, not its button nor the rows made after it.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(window), QStringLiteral("row-r0"));

        // Down, Page Down, End, Page Up, Up, Home: each row shown.
        const int page = PelkListKeys::pageSize(list->height(), 30, 0);
        for (const auto &[key, expected] : {std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_PageDown, 1 + page},
                                            std::pair{Qt::Key_End, 999}, std::pair{Qt::Key_PageUp, 999 - page},
                                            std::pair{Qt::Key_Up, 998 - page}, std::pair{Qt::Key_Home, 0}}) {
            press(key);
            const QString wanted = QStringLiteral("row-r%1").arg(expected);
            QVERIFY2(focusedName(window) == wanted, qPrintable(QKeySequence(key).toString() + QStringLiteral(": ") + focusedName(window)));
            QVERIFY2(shownIn(window.activeFocusItem(), list), qPrintable(wanted + QStringLiteral(" out of view")));
        }
        // Down from a row's button goes on to the next row.
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(window), QStringLiteral("button-r0"));
        press(Qt::Key_Down);
        QCOMPARE(focusedName(window), QStringLiteral("row-r1"));

        // Out with Tab and back with Backtab from after: the row left.
        PelkTest::namedItem(root, QStringLiteral("after"))->forceActiveFocus(Qt::TabFocusReason);
        PelkTest::namedItem(root, QStringLiteral("before"))->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(window), QStringLiteral("row-r1"));

        // The lanes: Right to the other lane, Down along it, Left back.
        PelkTest::namedItem(root, QStringLiteral("row-L0"))->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        QCOMPARE(focusedName(window), QStringLiteral("row-L1"));
        press(Qt::Key_Right);
        QCOMPARE(focusedName(window), QStringLiteral("row-R0"));
        press(Qt::Key_Right);
        QCOMPARE(focusedName(window), QStringLiteral("row-R0"));
        press(Qt::Key_Left);
        QCOMPARE(focusedName(window), QStringLiteral("row-L1"));

        // A card moved to the other lane keeps the focus there.
        QList<QStandardItem *> moved = left->takeRow(1);
        right->appendRow(moved);
        QQuickItem *rightLane = PelkTest::namedItem(root, QStringLiteral("rightLane"));
        QTRY_VERIFY(focusedName(window) == QStringLiteral("row-L1") && rightLane->isAncestorOf(window.activeFocusItem()));
        // Tab from outside comes back to that lane and card.
        PelkTest::namedItem(root, QStringLiteral("after"))->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(window), QStringLiteral("row-L1"));

        // A middle row removed: the next one; the last one removed: the one before.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(window), QStringLiteral("row-r1"));
        rows->removeRow(1);
        QTRY_COMPARE(focusedName(window), QStringLiteral("row-r2"));
        press(Qt::Key_End);
        QCOMPARE(focusedName(window), QStringLiteral("row-r999"));
        rows->removeRow(rows->rowCount() - 1);
        QTRY_COMPARE(focusedName(window), QStringLiteral("row-r998"));
    }
};

QTEST_MAIN(ListKeysTest)
#include "tst_list_keys.moc"
