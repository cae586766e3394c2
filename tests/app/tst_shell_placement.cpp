// Where the shell's panels go, on made-up screens in Qt global coordinates.

#include "controllers/TaskScreenLayout.h"
#include "controllers/TaskStudioWindowController.h"

#include <QtTest>

namespace {

// One 1440 x 900 screen with a 25-pixel top bar.
TaskScreenLayout desk()
{
    // The first rectangle is the whole screen, the second the part left free by bars. The trailing
    // 0 is the index of the primary screen. The available area runs from y 25 to y 900, and the
    // expected positions below are worked out from those edges.
    return {{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
}

// Wraps the position in the optional that the "timer" column is declared with. QTest wants a row's
// values to have exactly the column's type, which is also why rows without a timer spell out
// std::optional<QPointF>() and heights are written 356.0, not 356.
std::optional<QPointF> point(double x, double y)
{
    return QPointF(x, y);
}

} // namespace

// QtTest pairs the slots by name: it runs a slot ending in _data first to fill the table, then
// calls the slot without the suffix once per row. The screens are passed in as plain values and
// the results compared as returned, so no case depends on the machine's real display or on another
// case having run.
class TestShellPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void miniPanelSnap_data()
    {
        QTest::addColumn<TaskScreenLayout>("layout");
        QTest::addColumn<std::optional<QPointF>>("timer");
        QTest::addColumn<double>("height");
        QTest::addColumn<QPointF>("expected");
        // The panel goes 134 below the timer's origin and keeps its x: 178 + 134 = 312. Its bottom
        // is then 312 + 356 = 668, well inside the 900 limit.
        QTest::newRow("below the timer") << desk() << point(1000, 178) << 356.0 << QPointF(1000, 312);
        // Below would start at 712 and end at 1068, past 900. Above, the panel's bottom sits 14
        // over the timer's origin: 578 - 14 - 356 = 208.
        QTest::newRow("no room below: above it") << desk() << point(1000, 578) << 356.0 << QPointF(1000, 208);
        // The corner is 26 in from the right edge and 166 below the available top: 1440 - 318 - 26
        // = 1096 and 25 + 166 = 191.
        QTest::newRow("no timer: top-right corner") << desk() << std::optional<QPointF>() << 356.0 << QPointF(1096, 191);
        QTest::newRow("timer off every screen: corner") << desk() << point(5000, 5000) << 356.0 << QPointF(1096, 191);
        // The rightmost x allowed is 1440 - 318 - 12 = 1110, so 1300 is pulled back. The y is the
        // same as without the correction.
        QTest::newRow("near the right edge: kept 12 inside") << desk() << point(1300, 178) << 356.0 << QPointF(1110, 312);
        QTest::newRow("left of the area: kept 12 inside") << desk() << point(-60, 178) << 356.0 << QPointF(12, 312);
        // Neither side has room: below would end at 534 + 438 = 972, and above would start at 400
        // - 14 - 438 = -52. The y is then held at 25 + 12 = 37, even though the panel covers the
        // timer's origin there.
        QTest::newRow("above would leave the area: 12 below its top") << desk() << point(400, 400) << 438.0
                                                                       << QPointF(400, 37);
        // Same timer as in the "no room below" row, but a panel 64 high ends at 712 + 64 = 776 and
        // stays below. The choice of side depends on the panel's height, not on the timer's
        // position alone.
        QTest::newRow("compact below") << desk() << point(1000, 578) << 64.0 << QPointF(1000, 712);
        // The usual 166 from the top would put the bottom at 522 on a screen 400 high. The panel
        // moves up until 26 are left under it: 400 - 356 - 26 = 18.
        QTest::newRow("corner on a short screen") << TaskScreenLayout{{{QRectF(0, 0, 800, 400), QRectF(0, 0, 800, 400)}}, 0}
                                                  << std::optional<QPointF>() << 356.0 << QPointF(456, 18);
        // The result matches a 1440-wide area whose top is at 0, so the corner is 166 instead of
        // the 191 found under the top bar.
        QTest::newRow("no screens: the fallback area") << TaskScreenLayout{} << std::optional<QPointF>() << 356.0
                                                       << QPointF(1096, 166);
        // The timer's own screen is used, not the primary one.
        const TaskScreenLayout two{{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
                                    {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}},
                                   0};
        // The right limit comes from the second screen: 1440 + 1920 - 318 - 12 = 3030. With no top
        // bar there, y is simply 100 + 134 = 234.
        QTest::newRow("second screen") << two << point(3300, 100) << 356.0 << QPointF(3030, 234);
    }
    void miniPanelSnap()
    {
        QFETCH(TaskScreenLayout, layout);
        QFETCH(std::optional<QPointF>, timer);
        QFETCH(double, height);
        QFETCH(QPointF, expected);
        // The width is fixed at 318 for every row, and the expected x values count on it.
        QCOMPARE(TaskPanelPlacement::miniPanelSnapOrigin(layout, timer, QSizeF(318, height)), expected);
    }

    void onScreen_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("visible");
        QTest::newRow("inside") << QPointF(700, 400) << true;
        // The screen is grown by 120 on each side, so its far corner is (1440 + 120, 900 + 120). A
        // point exactly on that corner still counts as visible; one pixel further, in the next
        // row, does not.
        QTest::newRow("far corner of the grown frame") << QPointF(1560, 1020) << true;
        QTest::newRow("just beyond it") << QPointF(1561, 1020) << false;
        QTest::newRow("saved far away") << QPointF(5000, 5000) << false;
        // This tells the whole screen from its available area: grown by 120, the first reaches up
        // to -120, the second only to 25 - 120 = -95, which would leave -110 out.
        QTest::newRow("above the top, within 120") << QPointF(10, -110) << true;
    }
    void onScreen()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, visible);
        QCOMPARE(TaskPanelPlacement::isPointVisibleOnAnyScreen(desk(), point), visible);
        // With no screens nothing is visible, including the points that the desk shows. The check
        // repeats for each row.
        QVERIFY(!TaskPanelPlacement::isPointVisibleOnAnyScreen(TaskScreenLayout{}, point));
    }

    void overlapWithTimer_data()
    {
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<bool>("overlaps");
        QTest::newRow("on top of it") << QPointF(1000, 178) << true;
        // This row and the next bracket the lower limit, which lies between 303 and 305 for a
        // timer at y 178.
        QTest::newRow("within the 4-pixel margin below") << QPointF(1000, 303) << true;
        QTest::newRow("clear below") << QPointF(1000, 305) << false;
        // The panel's right edge is 677 + 318 = 995, short of the margin that starts at 1000 - 4 =
        // 996. From 679 it reaches 997 and overlaps.
        QTest::newRow("clear to the left") << QPointF(677, 178) << false;
        QTest::newRow("left, within the margin") << QPointF(679, 178) << true;
    }
    void overlapWithTimer()
    {
        QFETCH(QPointF, origin);
        QFETCH(bool, overlaps);
        QCOMPARE(TaskPanelPlacement::overlapsFocusTimer(origin, QSizeF(318, 356), QPointF(1000, 178)), overlaps);
    }

    void quickCaptureAndUndock()
    {
        // Centred across the screen, (1440 - 620) / 2 = 410, and 120 below the available top, 25 +
        // 120 = 145.
        QCOMPARE(TaskPanelPlacement::quickCaptureOrigin(desk(), QSizeF(620, 216)), std::optional<QPointF>(QPointF(410, 145)));
        // The primary screen, wherever it lies.
        const TaskScreenLayout two{{{QRectF(-1920, 0, 1920, 1080), QRectF(-1920, 0, 1920, 1040)}, desk().screens[0]}, 1};
        QCOMPARE(TaskPanelPlacement::quickCaptureOrigin(two, QSizeF(620, 216)), std::optional<QPointF>(QPointF(410, 145)));
        // Unlike the mini panel's snap, there is no fallback area here: callers get an empty
        // optional and have to handle it.
        QCOMPARE(TaskPanelPlacement::quickCaptureOrigin(TaskScreenLayout{}, QSizeF(620, 216)), std::nullopt);
        // The point is level with the panel's centre, 1000 + 318 / 2 = 1159, and 73 above its top,
        // 312 - 73 = 239.
        QCOMPARE(TaskPanelPlacement::undockPointAbove(QRectF(1000, 312, 318, 356)), QPointF(1159, 239));
    }

    void popover_data()
    {
        QTest::addColumn<QRectF>("icon");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("expected");
        // The popover is centred under the icon with a gap of 4: x is 1211 - 340 / 2 = 1041, y is
        // 2 + 22 + 4 = 28.
        QTest::newRow("under a top-bar icon") << QRectF(1200, 2, 22, 22) << QPointF() << QPointF(1041, 28);
        // Centring would give 1421 - 170 = 1251. The limit is 1440 - 340 = 1100, flush with the
        // edge, without the 12 that the mini panel keeps.
        QTest::newRow("icon at the right edge: kept inside") << QRectF(1410, 2, 22, 22) << QPointF() << QPointF(1100, 28);
        // Below the icon the popover would run far past 900, so it opens upwards with the same
        // gap: 870 - 4 - 430 = 436.
        QTest::newRow("icon in a bottom panel: above it") << QRectF(1200, 870, 22, 22) << QPointF() << QPointF(1041, 436);
        // An empty icon rectangle makes the pointer the anchor. It is centred on the pointer's x,
        // 300 - 170 = 130, and starts at its y with no gap.
        QTest::newRow("no geometry: at the pointer") << QRectF() << QPointF(300, 200) << QPointF(130, 200);
    }
    void popover()
    {
        QFETCH(QRectF, icon);
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, expected);
        QCOMPARE(TaskPanelPlacement::popoverOrigin(desk(), icon, pointer, QSizeF(340, 430)), expected);
    }

    // A framed window on a 1366 x 768 laptop with a 24-pixel bottom panel,
    // beside (or without) the 1920 x 1080 monitor the frame may have been
    // saved on. The frame is the window manager's (openbox: 1 at the sides,
    // a 20-pixel title bar, 5 at the bottom), unknown before it is drawn.
    void windowInsideTheScreen_data()
    {
        const PelkFloatingPanelPlacement::Screen laptop{QRectF(0, 0, 1366, 768), QRectF(0, 0, 1366, 744)};
        const PelkFloatingPanelPlacement::Screen monitor{QRectF(1366, 0, 1920, 1080), QRectF(1366, 0, 1920, 1080)};
        const TaskScreenLayout laptopOnly{{laptop}, 0};
        const TaskScreenLayout both{{laptop, monitor}, 0};
        const QMargins openbox(1, 20, 1, 5);
        const QSize studioMinimum(TaskStudioWindowController::minimumWidth, TaskStudioWindowController::minimumHeight);
        const QRect firstStart(23, -26, 1320, 820); // the default size, centred on the whole screen
        QTest::addColumn<TaskScreenLayout>("layout");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        // The height is cut from 820 to the available 744 and the top moves from -26 to 0. The x
        // of 23 already fits and is kept.
        QTest::newRow("first start, not framed yet: shrunk, top on the screen")
            << laptopOnly << QMargins() << firstStart << studioMinimum << QRect(23, 0, 1320, 744);
        // Takes the previous row's result as its input, as when the frame becomes known later. The
        // client area loses the title bar and bottom edge, 744 - 20 - 5 = 719, and starts at y 20.
        QTest::newRow("first start, framed: the title bar and the bottom edge inside")
            << laptopOnly << openbox << QRect(23, 0, 1320, 744) << studioMinimum << QRect(23, 20, 1320, 719);
        // The client starts under both bars, 32 + 37 = 69, and gets 736 - 37 = 699 of height.
        QTest::newRow("a 32-pixel top bar and a tall title bar: the minimum still fits")
            << TaskScreenLayout{{{QRectF(0, 0, 1366, 768), QRectF(0, 32, 1366, 736)}}, 0} << QMargins(0, 37, 0, 0)
            << firstStart << studioMinimum << QRect(23, 69, 1320, 699);
        QTest::newRow("saved on the monitor, now unplugged: on the laptop, shrunk")
            << laptopOnly << openbox << QRect(1500, 100, 1800, 950) << studioMinimum << QRect(1, 20, 1364, 719);
        QTest::newRow("saved on a 1920 x 1080 screen now a laptop's")
            << laptopOnly << openbox << QRect(100, 80, 1800, 950) << studioMinimum << QRect(1, 20, 1364, 719);
        QTest::newRow("saved on the monitor, still there: kept")
            << both << openbox << QRect(1600, 100, 1600, 900) << studioMinimum << QRect(1600, 100, 1600, 900);
        // The frame has to end inside the monitor, so x is 1366 + 1920 - 1 - 1400 = 1885 and y is
        // 1080 - 5 - 900 = 175. The size fits and is not touched.
        QTest::newRow("mostly on the monitor: moved into it, not onto the laptop")
            << both << openbox << QRect(2000, 300, 1400, 900) << studioMinimum << QRect(1885, 175, 1400, 900);
        QTest::newRow("already inside: as it is")
            << laptopOnly << openbox << QRect(40, 50, 1100, 660) << studioMinimum << QRect(40, 50, 1100, 660);
        QTest::newRow("left of the screen: moved in")
            << laptopOnly << openbox << QRect(-200, 30, 1100, 700) << studioMinimum << QRect(1, 30, 1100, 700);
        // The room inside the frame is 798 x 375, but the minimum of 860 x 440 wins over it. The
        // window then overflows at the right and bottom, while its top-left corner stays at the
        // frame's margins.
        QTest::newRow("a screen smaller than the minimum: the title bar stays inside")
            << TaskScreenLayout{{{QRectF(0, 0, 800, 400), QRectF(0, 0, 800, 400)}}, 0} << openbox
            << QRect(-30, -30, 1320, 820) << studioMinimum << QRect(1, 20, 860, 440);
        // The fallback area is 900 high, which cuts the height of 1000; the width of 1320 fits.
        QTest::newRow("no screens at all: the fallback area")
            << TaskScreenLayout{} << QMargins() << QRect(0, 0, 1320, 1000) << studioMinimum << QRect(0, 0, 1320, 900);
        QTest::newRow("a frameless panel saved past the right edge")
            << laptopOnly << QMargins() << QRect(1300, 200, 318, 356) << QSize(318, 356) << QRect(1048, 200, 318, 356);
    }
    void windowInsideTheScreen()
    {
        QFETCH(TaskScreenLayout, layout);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(TaskPanelPlacement::placedWindow(layout, frame, client, minimum), expected);
    }

    // The studio's minimum on a screen: the designed one wherever the
    // screen's available area holds it with its frame (a laptop at 125 %, or
    // with 144-dpi fonts and a panel); less on a smaller screen, never more
    // than the room inside it.
    void minimumFitsTheScreen_data()
    {
        const PelkFloatingPanelPlacement::Screen laptop125{QRectF(0, 0, 1093, 614), QRectF(0, 0, 1093, 614)};
        const PelkFloatingPanelPlacement::Screen laptopFonts144{QRectF(0, 0, 910, 512), QRectF(0, 0, 910, 512)};
        // With a 32-pixel panel along the bottom.
        const PelkFloatingPanelPlacement::Screen laptopFonts144Panel{QRectF(0, 0, 910, 512), QRectF(0, 0, 910, 480)};
        const PelkFloatingPanelPlacement::Screen smallestMade{QRectF(0, 0, 1000, 600), QRectF(0, 40, 1000, 560)};
        // A 1024 x 600 netbook at 125 %: smaller than the designed minimum.
        const PelkFloatingPanelPlacement::Screen netbook125{QRectF(0, 0, 819, 480), QRectF(0, 0, 819, 480)};
        const PelkFloatingPanelPlacement::Screen monitor150{QRectF(819, 0, 1280, 720), QRectF(819, 0, 1280, 720)};
        const QMargins openbox(1, 20, 1, 5);
        const QSize designed(TaskStudioWindowController::minimumWidth, TaskStudioWindowController::minimumHeight);
        QTest::addColumn<TaskScreenLayout>("layout");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("a laptop at 125 %: the designed minimum")
            << TaskScreenLayout{{laptop125}, 0} << openbox << QRect(1, 20, 1091, 589) << designed;
        QTest::newRow("a screen with 1000 x 560 available, a top bar and a tall title bar: the designed minimum")
            << TaskScreenLayout{{smallestMade}, 0} << QMargins(2, 36, 2, 4) << QRect(2, 76, 996, 520) << designed;
        QTest::newRow("a laptop with 144-dpi fonts: the designed minimum, with room to spare")
            << TaskScreenLayout{{laptopFonts144}, 0} << openbox << QRect(1, 20, 908, 487) << designed;
        // The tightest row: 480 - 37 - 1 = 442 of height is left, just 2 more than the designed
        // 440.
        QTest::newRow("144-dpi fonts, a panel and a tall title bar: the designed minimum")
            << TaskScreenLayout{{laptopFonts144Panel}, 0} << QMargins(1, 37, 1, 1) << QRect(1, 37, 908, 442) << designed;
        // Width and height are limited separately: 819 - 2 = 817 is less than 860, while 480 - 25
        // = 455 still holds 440.
        QTest::newRow("a netbook at 125 %: the room inside the frame")
            << TaskScreenLayout{{netbook125}, 0} << openbox << QRect(1, 20, 817, 455) << QSize(817, 440);
        QTest::newRow("not framed yet: the available area")
            << TaskScreenLayout{{netbook125}, 0} << QMargins() << QRect(0, 0, 1320, 820) << QSize(819, 440);
        QTest::newRow("on the monitor beside the netbook: the designed minimum")
            << TaskScreenLayout{{netbook125, monitor150}, 0} << openbox << QRect(1000, 40, 1100, 600) << designed;
        // The client straddles both screens: 809 of its 1000 pixels of width lie on the netbook
        // and 191 on the monitor, and the netbook decides the minimum.
        QTest::newRow("moved to the netbook: its room")
            << TaskScreenLayout{{netbook125, monitor150}, 0} << openbox << QRect(10, 30, 1000, 600) << QSize(817, 440);
    }
    void minimumFitsTheScreen()
    {
        QFETCH(TaskScreenLayout, layout);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        QFETCH(QSize, expected);
        // The client rectangle matters here for the screen it picks, not for its size.
        const QSize minimum = TaskPanelPlacement::fittedMinimum(layout, frame, client, QSize(TaskStudioWindowController::minimumWidth,
                                                                                              TaskStudioWindowController::minimumHeight));
        QCOMPARE(minimum, expected);
        // Placed with it, the frame lies inside the available area.
        const QRect placed = TaskPanelPlacement::placedWindow(layout, frame, client, minimum).marginsAdded(frame);
        // One screen has to hold the whole frame; lying across two neighbours does not count. A
        // row without screens would fail here, so the table has none.
        bool inside = false;
        for (const auto &screen : layout.screens)
            inside = inside || screen.availableGeometry.toAlignedRect().contains(placed);
        QVERIFY(inside);
    }

    // The frame placement works with: a logical pixel more on each side at a
    // fractional scale, where Qt's rounding of the margins may have taken up
    // to half of one off; as it is at a whole scale, and none while unknown.
    void frameIsTakenRoomyAtFractionalScales_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QMargins>("expected");
        const QMargins openbox(1, 11, 1, 3);
        QTest::newRow("100 %") << openbox << 1.0 << openbox;
        QTest::newRow("200 %") << openbox << 2.0 << openbox;
        QTest::newRow("125 %") << openbox << 1.25 << QMargins(2, 12, 2, 4);
        QTest::newRow("175 %") << openbox << 1.75 << QMargins(2, 12, 2, 4);
        // An all-zero frame means the window is not framed yet. Adding a pixel to it would reserve
        // room for a frame that is not known.
        QTest::newRow("not framed yet, 175 %") << QMargins() << 1.75 << QMargins();
    }
    void frameIsTakenRoomyAtFractionalScales()
    {
        QFETCH(QMargins, frame);
        QFETCH(qreal, ratio);
        QFETCH(QMargins, expected);
        QCOMPARE(TaskPanelPlacement::roomyFrame(frame, ratio), expected);
    }
};

// Starts a QCoreApplication, without the GUI part, so the tests run with no display. Code under
// test that needs QGuiApplication, such as a query for real screens, would not work here.
QTEST_GUILESS_MAIN(TestShellPlacement)
#include "tst_shell_placement.moc"
