// The draggable floating panel with real Qt Quick controls inside, driven by
// injected pointer events: a drag from a button moves the panel without
// firing it, presses on controls that track drags never move it, and every
// way a drag ends leaves the cursor stack as it was. Also the tear-out grip,
// the header's drag area and the transient panel controller.

#include "design/PelkDraggableFloatingPanel.h"
#include "design/PelkFirstClickHostingView.h"
#include "design/PelkFloatingPanelController.h"
#include "design/PelkFloatingPanelPlacement.h"
#include "design/PelkTearOffDragRegion.h"
#include "design/PelkWindowDragArea.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

// The aliases let the test fetch the controls by property name through item(). "passive" handles
// no input, so the drags that should not involve a control start there. "marked" has a child at
// its centre, to check that its mark covers what is inside it.
constexpr const char *panelContent = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    import PelkKit.UI
    Rectangle {
        width: 300; height: 320
        color: "#223"
        property int clicks: 0
        property alias button: button
        property alias field: field
        property alias slider: slider
        property alias scrollBar: scrollBar
        property alias marked: marked
        property alias passive: passive
        Button { id: button; objectName: "button"; x: 10; y: 10; width: 120; height: 40; text: "Go"; onClicked: parent.clicks++ }
        TextField { id: field; x: 10; y: 60; width: 200; height: 36 }
        Slider { id: slider; x: 10; y: 110; width: 200; height: 30 }
        Flickable {
            x: 10; y: 150; width: 200; height: 80
            contentHeight: 400
            clip: true
            ScrollBar.vertical: ScrollBar { id: scrollBar; policy: ScrollBar.AlwaysOn; width: 12 }
        }
        Rectangle {
            id: marked; x: 10; y: 240; width: 80; height: 30; color: "#446"
            PelkCustomDragTracking.enabled: true
            Rectangle { anchors.centerIn: parent; width: 10; height: 10 }
        }
        Item { id: passive; x: 150; y: 240; width: 100; height: 60 }
    }
)";

// Drives a window with a pointer held in global coordinates, as the panel's
// location provider reads it. Events go straight to the window with their
// own timestamps, so nothing is added between them.
struct Pointer {
    // The window must be set before any event is sent, both as the receiver and for working out
    // the local position.
    QWindow *window = nullptr;
    QPointF global;
    // The time only moves forward, by the gap given with each event, so the tests decide how far
    // apart two presses are without waiting.
    quint64 time = 1000;

    // This follows the window. Once a drag has moved the panel, the same global point gives
    // another local one, as with a real pointer.
    QPointF local() const { return global - QPointF(window->position()); }
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, quint64 after = 16)
    {
        QMouseEvent event(type, local(), local(), global, button, buttons, {});
        time += after;
        event.setTimestamp(time);
        // sendEvent() delivers at once, so the panel has handled the event when this returns and
        // the test can check the result on its next line.
        QGuiApplication::sendEvent(window, &event);
    }
    void press(QPointF at, quint64 after = 16)
    {
        // The position is stored before the event is sent, because the panel reads it through its
        // location provider while handling the event.
        global = at;
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, after);
    }
    void moveTo(QPointF at)
    {
        global = at;
        // A move has no button of its own, but the left one is still held, and this is what makes
        // it part of a drag.
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    void release() { send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); }
    // The gap applies before the press, and the release follows 16 ms later. Two clicks with a gap
    // of 50 therefore have their presses 66 ms apart.
    void click(QPointF at, quint64 after)
    {
        press(at, after);
        release();
    }
};

QPointF globalCentre(const QQuickItem *item)
{
    // The result holds for the window's present position. After a drag it has to be worked out
    // again.
    return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
}

// Only the names are joined, as in "began moved ended", so a test can compare the order of signals
// in one line and look at the values separately.
QString signalLog(const QList<QPair<QString, QVariant>> &log)
{
    QStringList words;
    for (const auto &[name, value] : log)
        words << name;
    return words.join(u' ');
}

} // namespace

// init() gives each test a fresh panel with the controls inside and records the panel's signals in
// m_log. The tests send events through m_pointer, then compare the position, the log and the
// cursor stack. The tear-out, header, placement and controller tests bring their own objects and
// leave that panel alone.
class TestFloatingPanel : public QObject {
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    PelkDraggableFloatingPanel *m_panel = nullptr;
    QObject *m_content = nullptr;
    Pointer m_pointer;
    // One entry per signal in order of arrival. "began" and "moved" carry the panel's frame,
    // "ended" its position, and the other two an empty value.
    QList<QPair<QString, QVariant>> m_log;

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = new QQmlEngine(this);
        // The QML modules are compiled into the resources, and without this path the import of
        // PelkKit.UI in the panel content would not be found.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }

    void init()
    {
        m_panel = new PelkDraggableFloatingPanel;
        m_panel->resize(300, 320);
        // The expected positions in the tests are counted from this point: a drag by (40, 25) must
        // end at (240, 175).
        m_panel->setPosition(200, 150);
        QQmlComponent component(m_engine);
        component.setData(panelContent, QUrl(QStringLiteral("qrc:/panel-content.qml")));
        m_content = component.create();
        QVERIFY2(m_content, qPrintable(component.errorString()));
        // This sets the visual parent only. The content does not belong to the panel, which is why
        // cleanup() deletes both.
        qobject_cast<QQuickItem *>(m_content)->setParentItem(m_panel->contentItem());
        m_pointer = {m_panel, {}};
        // The panel asks here for the pointer position instead of reading the real cursor, which
        // the injected events do not move.
        m_panel->setScreenMouseLocationProvider([this] { return m_pointer.global; });
        m_log.clear();
        connect(m_panel, &PelkDraggableFloatingPanel::dragBegan, this, [this](QRectF f) { m_log.append({"began", f}); });
        connect(m_panel, &PelkDraggableFloatingPanel::dragMoved, this, [this](QRectF f) { m_log.append({"moved", f}); });
        connect(m_panel, &PelkDraggableFloatingPanel::dragEnded, this, [this](QPointF p) { m_log.append({"ended", p}); });
        connect(m_panel, &PelkDraggableFloatingPanel::dragCancelled, this, [this] { m_log.append({QStringLiteral("cancelled"), QVariant()}); });
        connect(m_panel, &PelkDraggableFloatingPanel::escapePressed, this, [this] { m_log.append({QStringLiteral("escape"), QVariant()}); });
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    }

    void cleanup()
    {
        // Both may already be null after destroyedMidDragGivesTheCursorBack(), and deleting null
        // does nothing.
        delete m_content;
        delete m_panel;
        m_panel = nullptr;
        // This runs after each test, so a test that leaves an override cursor behind fails even if
        // it does not look at the cursor itself.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    QQuickItem *item(const char *name) { return m_content->property(name).value<QQuickItem *>(); }

    void dragFromButtonMovesWithoutFiring()
    {
        QQuickItem *button = item("button");
        const QPointF start = globalCentre(button);
        m_pointer.press(start);
        QVERIFY(button->property("pressed").toBool());
        // This is about 2.2 pixels from the press, too little to start a drag. The next move, 4
        // pixels from the press, is enough.
        m_pointer.moveTo(start + QPointF(2, 1));
        QCOMPARE(m_panel->position(), QPoint(200, 150));
        m_pointer.moveTo(start + QPointF(4, 0));
        // The panel moves by the whole distance from the press, including the part covered before
        // the drag began, so the pointer stays over the spot it took hold of.
        QCOMPARE(m_panel->position(), QPoint(204, 150));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
        // The button has lost its press by now. If it kept it, the release at the end of the drag
        // would count as a click.
        QVERIFY(!button->property("pressed").toBool());
        // The offset counts from the press, not from the last move, so the panel goes from (200,
        // 150) to (240, 175) in total.
        m_pointer.moveTo(start + QPointF(40, 25));
        m_pointer.release();
        QCOMPARE(m_panel->position(), QPoint(240, 175));
        QCOMPARE(m_content->property("clicks").toInt(), 0);
        // The move that starts the drag gives both "began" and "moved". The second move adds one
        // more "moved".
        QCOMPARE(signalLog(m_log), u"began moved moved ended");
        // "began" already reports the frame after the first step, 204 and not 200.
        QCOMPARE(m_log.at(0).second.toRectF(), QRectF(204, 150, 300, 320));
        QCOMPARE(m_log.at(2).second.toRectF(), QRectF(240, 175, 300, 320));
        QCOMPARE(m_log.at(3).second.toPointF(), QPointF(240, 175));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // The next plain click on the button fires it.
        m_pointer.press(globalCentre(button));
        m_pointer.release();
        // The count goes from 0 to 1, so the cancelled press has left the button in working order.
        QCOMPARE(m_content->property("clicks").toInt(), 1);
    }

    void smallMovementIsAClick()
    {
        const QPointF start = globalCentre(item("button"));
        m_pointer.press(start);
        // The distance is about 2.8 pixels, still below the start of a drag, so the release
        // reaches the button as a click.
        m_pointer.moveTo(start + QPointF(2, 2));
        m_pointer.release();
        QCOMPARE(m_panel->position(), QPoint(200, 150));
        QCOMPARE(m_content->property("clicks").toInt(), 1);
        QVERIFY(m_log.isEmpty());
    }

    void controlsKeepTheMouse_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("text field") << "field" << QPointF();
        QTest::newRow("slider handle") << "slider" << QPointF();
        QTest::newRow("slider track") << "slider" << QPointF(80, 0);
        QTest::newRow("scroll bar") << "scrollBar" << QPointF(0, -20);
        // The centre of the marked item is covered by its small child, so the press lands on an
        // item that has no mark of its own.
        QTest::newRow("inside a marked item") << "marked" << QPointF();
        // From the centre at (40, 15) this offset leads to (70, 25), which is on the marked item
        // but outside its child.
        QTest::newRow("marked item's edge") << "marked" << QPointF(30, 10);
    }

    void controlsKeepTheMouse()
    {
        QFETCH(QString, control);
        QFETCH(QPointF, offset);
        // The temporary byte array lives until the end of this statement, long enough for item()
        // to use its characters.
        const QPointF start = globalCentre(item(control.toUtf8().constData())) + offset;
        m_pointer.press(start);
        // Ten pixels would already have started a drag on the button or the passive item, so an
        // unmoved panel means that the control kept the mouse.
        m_pointer.moveTo(start + QPointF(10, 0));
        m_pointer.moveTo(start + QPointF(60, 40));
        m_pointer.release();
        QCOMPARE(m_panel->position(), QPoint(200, 150));
        QVERIFY(m_log.isEmpty());
    }

    void keeperDetection()
    {
        QVERIFY(PelkDraggableFloatingPanel::keepsMouse(item("field")));
        QVERIFY(!PelkDraggableFloatingPanel::keepsMouse(item("button")));
        QVERIFY(!PelkDraggableFloatingPanel::keepsMouse(item("passive")));
        QVERIFY(!PelkDraggableFloatingPanel::keepsMouse(nullptr));
        // (40, 15) is the centre of the 80 x 30 item, in its own coordinates.
        const QPointF inMarked = item("marked")->mapToScene(QPointF(40, 15));
        QQuickItem *deepest = m_panel->deepestItemAt(inMarked);
        QCOMPARE(deepest->parentItem(), item("marked"));
        // The item hit is the unmarked child, so the answer has to come from looking up through
        // its parents.
        QVERIFY(PelkDraggableFloatingPanel::keepsMouse(deepest));
        item("marked")->setProperty("visible", true);
    }

    void escape()
    {
        // Without a drag only the Escape is reported.
        QTest::keyClick(m_panel, Qt::Key_Escape);
        QCOMPARE(signalLog(m_log), u"escape");
        m_log.clear();

        // A focused text field leaves the Escape to the panel.
        item("field")->forceActiveFocus();
        QTest::keyClick(m_panel, Qt::Key_Escape);
        // The text field has the focus and would be first to see the key, yet the panel still
        // reports it.
        QCOMPARE(signalLog(m_log), u"escape");
        m_log.clear();

        // Mid-drag: cancelled first, the panel stays where the drag put it.
        const QPointF start = globalCentre(item("passive"));
        m_pointer.press(start);
        // One move is enough for both "began" and "moved", because 30 pixels is well past the
        // start of a drag.
        m_pointer.moveTo(start + QPointF(30, 0));
        QTest::keyClick(m_panel, Qt::Key_Escape);
        QCOMPARE(signalLog(m_log), u"began moved cancelled escape");
        // Cancelling does not put the panel back. It stays 30 pixels to the right of where it
        // started.
        QCOMPARE(m_panel->position(), QPoint(230, 150));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        m_pointer.release();
        // The button is released after the drag was cancelled, and the unchanged log shows that no
        // "ended" follows.
        QCOMPARE(signalLog(m_log), u"began moved cancelled escape");
    }

    void endingsMidDrag_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("hide") << "hide";
        QTest::newRow("focus lost") << "focus";
        QTest::newRow("press mid-drag") << "press";
    }

    void endingsMidDrag()
    {
        QFETCH(QString, ending);
        const QPointF start = globalCentre(item("passive"));
        m_pointer.press(start);
        m_pointer.moveTo(start + QPointF(0, 30));
        QVERIFY(QGuiApplication::overrideCursor());
        if (ending == u"hide") {
            m_panel->hide();
            QCOMPARE(signalLog(m_log), u"began moved cancelled");
            // Hiding a hidden panel, or showing and hiding it once more, must not report the
            // finished drag a second time.
            m_panel->hide();
            m_panel->show();
            m_panel->hide();
            QCOMPARE(signalLog(m_log), u"began moved cancelled");
        } else if (ending == u"focus") {
            // The event is sent by hand, so the outcome does not depend on how the platform hands
            // the focus from window to window.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QGuiApplication::sendEvent(m_panel, &out);
            QCOMPARE(signalLog(m_log), u"began moved cancelled");
        } else {
            // The release never came; a new press starts afresh, silently.
            m_pointer.press(start + QPointF(0, 30));
            // The abandoned drag reports neither an end nor a cancel, and the new press has not
            // moved far enough to begin another.
            QCOMPARE(signalLog(m_log), u"began moved");
            m_pointer.release();
        }
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The tracker must be idle after all three endings, or the next press would be handled as
        // part of the old drag.
        QCOMPARE(m_panel->dragState(), PelkFloatingPanelDragTracker::State::idle);
    }

    void destroyedMidDragGivesTheCursorBack()
    {
        const QPointF start = globalCentre(item("passive"));
        m_pointer.press(start);
        m_pointer.moveTo(start + QPointF(0, 30));
        QVERIFY(QGuiApplication::overrideCursor());
        // The content goes first, while its window still exists, and both pointers are cleared so
        // that cleanup() does not delete them again.
        delete m_content;
        m_content = nullptr;
        delete m_panel;
        m_panel = nullptr;
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The panel's destruction gives the cursor back without a "cancelled" signal, so no
        // receiver is called from a half-destroyed panel.
        QCOMPARE(signalLog(m_log), u"began moved");
    }

    void tearOffRegion()
    {
        QQuickView view;
        // On the screen the window covers x from 100 to 300 and y from 100 to 250. The grip set up
        // below covers 120 to 180 and 120 to 160, so (150, 140) is on it and (400, 300) is outside
        // the window.
        view.setGeometry(100, 100, 200, 150);
        auto *grip = new PelkTearOffDragRegion(view.contentItem());
        grip->setSize({60, 40});
        grip->setPosition({20, 20});
        QCOMPARE(grip->cursor().shape(), Qt::OpenHandCursor);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Pointer pointer{&view, {}};
        grip->setScreenMouseLocationProvider([&pointer] { return pointer.global; });
        QStringList events;
        connect(grip, &PelkTearOffDragRegion::tearOffStateChanged, this,
                [&](bool outside) { events << (outside ? QStringLiteral("out") : QStringLiteral("in")); });
        connect(grip, &PelkTearOffDragRegion::tearOffDropped, this, [&](QPointF at) {
            events << QStringLiteral("drop %1,%2").arg(at.x()).arg(at.y());
        });

        pointer.press({150, 140});
        // Ten pixels start the drag and bring the closed hand. The pointer is still inside the
        // window, so no event is recorded yet.
        pointer.moveTo({160, 140});
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
        pointer.moveTo({400, 300});
        pointer.moveTo({150, 150});
        pointer.moveTo({420, 310});
        pointer.release();
        // The pointer leaves, comes back and leaves again. A release outside first reports "in",
        // which ends the torn-out state, and then the drop at the pointer's position.
        QCOMPARE(events, QStringList({"out", "in", "out", "in", "drop 420,310"}));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // This drag does not move its window, unlike one on the floating panel.
        QCOMPARE(view.position(), QPoint(100, 100));

        // Losing the grab outside ends the gesture without a drop.
        events.clear();
        pointer.press({150, 140});
        pointer.moveTo({400, 300});
        grip->ungrabMouse();
        // "in" is still sent when the grab is lost, so a receiver that reacted to "out" is told to
        // take it back.
        QCOMPARE(events, QStringList({"out", "in"}));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        pointer.release();

        // Destroyed mid-drag: the closed hand is popped, nobody is told.
        events.clear();
        pointer.press({150, 140});
        pointer.moveTo({400, 300});
        QVERIFY(QGuiApplication::overrideCursor());
        delete grip;
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Only the "out" from before the destruction is there. Unlike a lost grab, destruction
        // sends no closing "in".
        QCOMPARE(events, QStringList({"out"}));
    }

    void headerDragArea()
    {
        QQuickView view;
        view.setGeometry(50, 50, 400, 100);
        // The area covers the top 52 pixels, which is y from 50 to 102 on the screen. The button
        // created below spans x from 350 to 430 and y from 56 to 96, so (390, 76) is its centre
        // and (150, 76) is on the area alone.
        auto *area = new PelkWindowDragArea(view.contentItem());
        area->setSize({400, 52});
        QQmlComponent component(m_engine);
        component.setData("import QtQuick.Controls.Basic\nButton { x: 300; y: 6; width: 80; height: 40; property "
                          "int clicks: 0; onClicked: clicks++ }",
                          QUrl(QStringLiteral("qrc:/header-button.qml")));
        auto *button = qobject_cast<QQuickItem *>(component.create());
        QVERIFY(button);
        // The button joins the window after the area and is therefore stacked above it, so it gets
        // the presses first.
        button->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        int reads = 0;
        QString preference = QStringLiteral("Minimize");
        // The reader counts how often the preference is asked for. The count thus tells whether a
        // double click was recognised, even where the window state does not change.
        PelkTitlebarDoubleClick::setPreferenceReader([&] {
            ++reads;
            return preference;
        });
        Pointer pointer{&view, {}};
        // A double click on the control above the area is the control's.
        pointer.click({390, 76}, 1000);
        // No double-click event is sent, just two presses 66 ms apart. The button takes both as
        // ordinary clicks, and the area must not react.
        pointer.click({390, 76}, 50);
        QCOMPARE(button->property("clicks").toInt(), 2);
        QCOMPARE(reads, 0);
        QCOMPARE(view.windowStates(), Qt::WindowNoState);

        // Presses too far apart in time are two single presses.
        pointer.click({150, 76}, 1000);
        pointer.click({150, 76}, 1000);
        // The two presses are 1016 ms apart by their timestamps, too long for a double click.
        QCOMPARE(reads, 0);
        // This press comes 66 ms after the previous one and a pixel beside it, and the pair counts
        // as a double click.
        pointer.click({151, 76}, 50);
        QCOMPARE(reads, 1);
        QVERIFY(view.windowStates() & Qt::WindowMinimized);
        // The reader refers to local variables, so it has to be taken out before this function
        // returns.
        PelkTitlebarDoubleClick::setPreferenceReader({});
        delete button;
    }

    void placement_data()
    {
        using Screen = PelkFloatingPanelPlacement::Screen;
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<int>("primary");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("expected");

        // The first rectangle is the whole screen and the second the usable part. The first
        // decides where the pointer is, the second where the panel goes. Here the top 32 pixels
        // are not usable.
        const Screen left{QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048)};
        const Screen right{QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 984)};
        // Centred across, x is (1920 - 620) / 2 = 650. The exact middle of the height would be 32
        // + (1048 - 216) / 2 = 448, and the panel sits 40 above that, at 408.
        QTest::newRow("pointer on the primary screen")
            << QList<Screen>{left, right} << 0 << QPointF(100, 100) << QSizeF(620, 216) << QPointF(650, 408);
        // The same rule on the other screen gives 1920 + (1280 - 620) / 2 = 2250 and (984 - 216) /
        // 2 - 40 = 344.
        QTest::newRow("pointer on the secondary screen")
            << QList<Screen>{left, right} << 0 << QPointF(2000, 500) << QSizeF(620, 216) << QPointF(2250, 344);
        // The pointer is on neither screen, so the primary index decides, here 1 for the right
        // one.
        QTest::newRow("pointer between screens: the primary")
            << QList<Screen>{left, right} << 1 << QPointF(-50, 2000) << QSizeF(620, 216) << QPointF(2250, 344);
        QTest::newRow("bad primary index: the first")
            << QList<Screen>{left, right} << 7 << QPointF(-50, 2000) << QSizeF(620, 216) << QPointF(650, 408);
        // Centring and raising by 40 would give (400 - 480) / 2 - 40 = -80, with the bottom at the
        // very edge, 400. The limit of 24 wins with 400 - 24 - 480 = -104, even though the top
        // goes off the screen.
        QTest::newRow("a panel taller than the area keeps its bottom 24 above the edge")
            << QList<Screen>{Screen{QRectF(0, 0, 800, 440), QRectF(0, 0, 800, 400)}} << 0 << QPointF(10, 10)
            << QSizeF(300, 480) << QPointF(250, -104);
    }

    void placement()
    {
        QFETCH(QList<PelkFloatingPanelPlacement::Screen>, screens);
        QFETCH(int, primary);
        QFETCH(QPointF, pointer);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, expected);
        const auto target = PelkFloatingPanelPlacement::targetScreen(screens, pointer, primary);
        QVERIFY(target);
        QCOMPARE(PelkFloatingPanelPlacement::centeredOrigin(target->availableGeometry, size), expected);
        // With no screens there is nothing to choose from, and the result is empty rather than a
        // made-up screen.
        QVERIFY(!PelkFloatingPanelPlacement::targetScreen({}, pointer, 0));
        // The panel lines up with the anchor's left and bottom edges: the anchor ends at 700 + 20
        // = 720, so a panel 200 high starts at 520.
        QCOMPARE(PelkFloatingPanelPlacement::anchoredOrigin(QRectF(40, 700, 30, 20), QSizeF(300, 200)),
                 QPointF(40, 520));
    }

    void controller()
    {
        int dismissals = 0;
        auto *controller = new PelkFloatingPanelController(QSizeF(320, 200), false, [&] { ++dismissals; });
        QVERIFY(!controller->isVisible());
        controller->hide();
        // Hiding runs the callback even though nothing was shown yet, so the counts further down
        // start from 1.
        QCOMPARE(dismissals, 1);

        QQmlComponent content(m_engine);
        content.setData("import QtQuick\nRectangle { property string label; property int serial: 0; "
                        "Component.onCompleted: serial = Math.random() * 1e9 }",
                        QUrl(QStringLiteral("qrc:/controller-content.qml")));
        // A fixed pointer keeps the choice of screen independent of where the real cursor is.
        controller->pointerLocation = [] { return QPointF(5, 5); };
        controller->toggle(true, std::nullopt, &content, {{QStringLiteral("label"), QStringLiteral("first")}});
        QVERIFY(controller->isVisible());
        PelkFloatingNSPanel *panel = controller->panel();
        QVERIFY(panel->flags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(panel->flags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(panel->size(), QSize(320, 200));
        const QRectF available = QRectF(QGuiApplication::primaryScreen()->availableGeometry());
        // Without an anchor the panel is centred by the same rule that placement() checks with
        // plain numbers.
        QCOMPARE(QPointF(panel->position()), PelkFloatingPanelPlacement::centeredOrigin(available, {320, 200}));
        // This looks the content up afresh at each call, because showing the panel again replaces
        // it.
        auto hosted = [&] {
            const QList<QQuickItem *> children = panel->contentItem()->childItems();
            for (QQuickItem *child : children) {
                if (auto *host = qobject_cast<PelkFirstClickHostingView *>(child); host && host->parentItem())
                    return host->content();
            }
            // The cast gives both returns the same type, which the lambda needs to work out its
            // result.
            return static_cast<QQuickItem *>(nullptr);
        };
        QCOMPARE(hosted()->property("label").toString(), u"first");
        // The content sets no size of its own, so this size comes from the view that hosts it.
        QCOMPARE(hosted()->size(), QSizeF(320, 200));
        // A press on the hosted content never moves the window.
        QVERIFY(!panel->pressMovesWindow({50, 50}));

        // Escape hides it once; toggle shows it again with fresh content at the anchor.
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(!controller->isVisible());
        QCOMPARE(dismissals, 2);
        // This is kept for comparing addresses only. It must not be used to reach the item, which
        // may be deleted by then.
        const QQuickItem *before = hosted();
        controller->toggle(true, QRectF(40, 700, 30, 20), &content, {{QStringLiteral("label"), QStringLiteral("again")}});
        QCOMPARE(panel->position(), QPoint(40, 520));
        // Objects handed to deleteLater() would otherwise wait for the event loop. Deleting them
        // now keeps hosted() from finding the old content.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hosted() != before);
        QCOMPARE(hosted()->property("label").toString(), u"again");
        // The window itself is reused between showings, and only the content in it is new.
        QCOMPARE(controller->panel(), panel);
        controller->toggle(false, std::nullopt, &content);
        QVERIFY(!controller->isVisible());
        QCOMPARE(dismissals, 3);

        // Once the controller is gone, so is its panel: nothing is told later.
        delete controller;
        // Deleting the controller runs no callback, so the count stays where the last hide left
        // it.
        QCOMPARE(dismissals, 3);
    }

    void controllerDismissesOnResignKeyOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("dismissOnResignKey");
        QTest::newRow("dismiss") << true;
        QTest::newRow("stay") << false;
    }

    void controllerDismissesOnResignKeyOnlyWhenAsked()
    {
        QFETCH(bool, dismissOnResignKey);
        int dismissals = 0;
        PelkFloatingPanelController controller(QSizeF(200, 100), dismissOnResignKey, [&] { ++dismissals; });
        // A null component is accepted here, and the panel opens without content.
        controller.show(false, std::nullopt, nullptr);
        // The panel has to be active first, or the other window could not take the activation away
        // from it.
        QVERIFY(QTest::qWaitForWindowActive(controller.panel()));
        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The dismissal arrives with the change of active window, so this waits for it. In the
        // "stay" row the condition already holds and the check passes at once.
        QTRY_COMPARE(controller.isVisible(), !dismissOnResignKey);
        // Losing the activation runs the callback exactly once when asked to dismiss, and not at
        // all otherwise.
        QCOMPARE(dismissals, dismissOnResignKey ? 1 : 0);
    }
};

QTEST_MAIN(TestFloatingPanel)
#include "tst_floating_panel.moc"
