// The floating panel's and the tear-out grip's gestures, step by step: what
// reaches the controls, what is reported and in which order, and that the
// cursor stack is balanced on every path.

#include "design/PelkFloatingPanelDragTracker.h"
#include "design/PelkTearOffDragTracker.h"

#include <QtTest>

namespace {

// Plays short text scripts of pointer gestures against the two drag trackers and compares their
// answers with tables of expected words. A runner parses one operation at a time, passes it to a
// tracker created for that script and turns the returned effects into words in the order given,
// while counting cursor pushes and pops. The panel runner also keeps the panel's position, which
// its tracker gets on press and release and changes through the move effect. The data functions
// supply the scripts; the test functions check the words and the cursor depth separately.
QPointF parsePoint(const QString &text)
{
    const QStringList xy = text.split(u',');
    // A missing part reads as an empty string and converts to 0, so an operation without
    // coordinates parses as 0,0 instead of stopping the script.
    return {xy.value(0).toDouble(), xy.value(1).toDouble()};
}

QString pointText(QPointF p)
{
    return QString::number(p.x()) + u',' + QString::number(p.y());
}

// Runs a script of panel gestures ("p x,y" passive press, "k x,y" press on an
// item that keeps the mouse, "m x,y" move, "r" release, "c" cancel, "q"
// silent cancel) and describes each step: "fwd"/"eat", then its effects.
struct PanelRun {
    QStringList steps;
    // Pushes minus pops: 0 is balanced, 1 a drag still under way, below 0 a pop without its push.
    int cursorDepth = 0;
    // Where the panel stands, apart from where the pointer is: a press at 10,10 and a move to
    // 14,10 shift it by 4, to 104,200.
    QPointF origin{100, 200};
};

PanelRun runPanel(const QString &script)
{
    using Effect = PelkFloatingPanelDragTracker::Effect;
    PelkFloatingPanelDragTracker tracker;
    PanelRun run;
    for (const QString &rawOp : script.split(u';', Qt::SkipEmptyParts)) {
        const QString op = rawOp.trimmed();
        const QString arg = op.mid(2);
        PelkFloatingPanelDragTracker::Step step;
        switch (op.at(0).unicode()) {
        case 'p': step = tracker.press(parsePoint(arg), run.origin, false); break;
        case 'k': step = tracker.press(parsePoint(arg), run.origin, true); break;
        case 'm': step = tracker.move(parsePoint(arg)); break;
        case 'r': step = tracker.release(run.origin); break;
        case 'c': step = tracker.cancel(true); break;
        case 'q': step = tracker.cancel(false); break;
        default: qFatal("bad op");
        }
        QStringList words{step.forward ? QStringLiteral("fwd") : QStringLiteral("eat")};
        for (Effect effect : step.effects) {
            switch (effect) {
            case Effect::pushCursor: words << QStringLiteral("push"); ++run.cursorDepth; break;
            case Effect::popCursor: words << QStringLiteral("pop"); --run.cursorDepth; break;
            case Effect::move:
                // Stored at once, so that the next press or release passes the new position to the
                // tracker.
                run.origin = step.origin;
                words << u"move(" + pointText(step.origin) + u')';
                break;
            case Effect::farMove: words << QStringLiteral("farMove"); break;
            case Effect::farRelease: words << QStringLiteral("farRelease"); break;
            case Effect::began: words << QStringLiteral("began"); break;
            case Effect::moved: words << QStringLiteral("moved"); break;
            // Prints the origin the tracker reports rather than the runner's own, so a release
            // that loses the position shows.
            case Effect::ended: words << u"ended(" + pointText(step.origin) + u')'; break;
            case Effect::cancelled: words << QStringLiteral("cancelled"); break;
            }
        }
        run.steps << words.join(u' ');
    }
    return run;
}

struct TearRun {
    QStringList steps;
    int cursorDepth = 0;
};

// "p x,y" press, "d x,y" drag in the window (0,0 100×100 in global
// coordinates), "n x,y" drag with no window, "r x,y" release, "c" cleanup.
TearRun runTear(const QString &script)
{
    using Effect = PelkTearOffDragTracker::Effect;
    PelkTearOffDragTracker tracker;
    TearRun run;
    const QRectF host(0, 0, 100, 100);
    for (const QString &rawOp : script.split(u';', Qt::SkipEmptyParts)) {
        const QString op = rawOp.trimmed();
        const QPointF at = parsePoint(op.mid(2));
        PelkTearOffDragTracker::Step step;
        switch (op.at(0).unicode()) {
        // press() hands back no step, so the default one stands and its entry reads "-".
        case 'p': tracker.press(at); break;
        case 'd': step = tracker.drag(at, host); break;
        case 'n': step = tracker.drag(at, std::nullopt); break;
        case 'r': step = tracker.release(at); break;
        case 'c': step = tracker.cleanup(); break;
        default: qFatal("bad op");
        }
        QStringList words;
        for (Effect effect : step.effects) {
            switch (effect) {
            case Effect::pushCursor: words << QStringLiteral("push"); ++run.cursorDepth; break;
            case Effect::popCursor: words << QStringLiteral("pop"); --run.cursorDepth; break;
            case Effect::tornOut: words << QStringLiteral("out"); break;
            case Effect::returned: words << QStringLiteral("in"); break;
            case Effect::dropped: words << u"drop(" + pointText(step.point) + u')'; break;
            }
        }
        // The dash keeps one entry per operation, so an effect reported a step too early or too
        // late can't match.
        run.steps << (words.isEmpty() ? QStringLiteral("-") : words.join(u' '));
    }
    return run;
}

} // namespace

class TestDragTrackers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelGesture_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("cursorDepth");

        QTest::newRow("click without movement is forwarded whole")
            << "p 10,10; r" << QStringList{"fwd", "fwd"} << 0;
        // 12.8,12.8 is about 3.96 from the press, just short of 4, though the two axes added
        // together make 5.6.
        QTest::newRow("movement below 4 stays a click")
            << "p 10,10; m 12,12; m 12.8,12.8; r" << QStringList{"fwd", "fwd", "fwd", "fwd"} << 0;
        QTest::newRow("exactly 4 starts the drag; begin before moved, both after the move")
            << "p 10,10; m 13,10; m 14,10"
            << QStringList{"fwd", "fwd", "eat push farMove move(104,200) began moved"} << 1;
        // 13,13 is about 4.24 from the press but only 3 from the last event. The distance covered
        // before the start counts too: the panel jumps the full 3,3.
        QTest::newRow("distance measured from the press, not the last event")
            << "p 10,10; m 12,10; m 13,10; m 13,13"
            << QStringList{"fwd", "fwd", "fwd", "eat push farMove move(103,203) began moved"} << 1;
        // Push, farMove and began come with the first dragging move only; the later one brings
        // just the move and its report.
        QTest::newRow("a completed drag reports the origin and pops the cursor")
            << "p 10,10; m 20,10; m 30,15; r"
            << QStringList{"fwd", "eat push farMove move(110,200) began moved", "eat move(120,205) moved",
                           "eat pop farRelease ended(120,205)"}
            << 0;
        QTest::newRow("moving back near the press keeps dragging")
            << "p 10,10; m 20,10; m 11,10; r"
            << QStringList{"fwd", "eat push farMove move(110,200) began moved", "eat move(101,200) moved",
                           "eat pop farRelease ended(101,200)"}
            << 0;
        QTest::newRow("a press on an item that keeps the mouse never moves the panel")
            << "k 10,10; m 200,10; m 300,300; r" << QStringList{"fwd", "fwd", "fwd", "fwd"} << 0;
        // After the cancel the tracker is idle until a new press, so the move to 40,10 and the
        // second cancel pass through. The panel keeps 110,200 and isn't put back to 100,200.
        QTest::newRow("escape, focus loss or hide mid-drag cancels once and stays put")
            << "p 10,10; m 20,10; c; m 40,10; r; c"
            << QStringList{"fwd", "eat push farMove move(110,200) began moved", "fwd pop cancelled", "fwd", "fwd",
                           "fwd"}
            << 0;
        QTest::newRow("cancel while armed or idle reports nothing")
            << "c; p 10,10; m 11,10; c; r" << QStringList{"fwd", "fwd", "fwd", "fwd", "fwd"} << 0;
        // The second press pops the cursor of the drag it cuts short and arms anew; 51,50 is 1
        // away from it, so the rest is a click.
        QTest::newRow("a press mid-drag settles the cursor without a report")
            << "p 10,10; m 20,10; p 50,50; m 51,50; r"
            << QStringList{"fwd", "eat push farMove move(110,200) began moved", "fwd pop", "fwd", "fwd"} << 0;
        QTest::newRow("a new drag after a press mid-drag starts from the new press")
            << "p 10,10; m 20,10; p 50,50; m 50,60; r"
            << QStringList{"fwd", "eat push farMove move(110,200) began moved", "fwd pop",
                           "eat push farMove move(110,210) began moved", "eat pop farRelease ended(110,210)"}
            << 0;
        QTest::newRow("going away mid-drag pops silently")
            << "p 10,10; m 20,10; q" << QStringList{"fwd", "eat push farMove move(110,200) began moved", "fwd pop"}
            << 0;
        QTest::newRow("moves after the release are the controls' again")
            << "p 10,10; m 20,10; r; m 40,10"
            << QStringList{"fwd", "eat push farMove move(110,200) began moved", "eat pop farRelease ended(110,200)",
                           "fwd"}
            << 0;
    }

    void panelGesture()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QFETCH(int, cursorDepth);
        const PanelRun run = runPanel(script);
        QCOMPARE(run.steps.mid(0, expected.size()), expected);
        QCOMPARE(run.cursorDepth, cursorDepth);
    }

    void tearOffGesture_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("cursorDepth");

        QTest::newRow("press and release in place: nothing, cursor untouched")
            << "p 50,50; d 55,50; r 55,50" << QStringList{"-", "-", "-"} << 0;
        // 57.9 is 7.9 from the press and does nothing, 58 is exactly 8 and pushes. The pointer
        // never left the window, so the release only pops.
        QTest::newRow("threshold 8 pushes the closed hand once, inside reports nothing")
            << "p 50,50; d 57.9,50; d 58,50; d 70,50; r 70,50" << QStringList{"-", "-", "push", "-", "pop"} << 0;
        QTest::newRow("3 outside the edge still counts as inside")
            << "p 50,50; d 103,50; r 103,50" << QStringList{"-", "push", "pop"} << 0;
        // With the row above this sets the edge's tolerance between 3 and 5. On release "in" comes
        // first, so the outside state is withdrawn before the drop is reported.
        QTest::newRow("5 outside the edge counts as outside; the drop follows the return")
            << "p 50,50; d 105,50; r 105,50" << QStringList{"-", "push out", "in pop drop(105,50)"} << 0;
        // 50,50 is the press point, within 8 of it, so that step changes nothing: no "in", and no
        // second "out" at 50,-5.
        QTest::newRow("left and top edges are outside at 5 too")
            << "p 50,50; d -5,50; d 50,50; d 50,-5; r 50,-5"
            << QStringList{"-", "push out", "-", "-", "in pop drop(50,-5)"} << 0;
        // The drop carries the release point 130,70, not the last drag's 120,60.
        QTest::newRow("leave, return, leave reports true, false, true")
            << "p 50,50; d 120,50; d 90,50; d 120,60; r 130,70"
            << QStringList{"-", "push out", "in", "out", "in pop drop(130,70)"} << 0;
        QTest::newRow("released inside after a return reports nothing more")
            << "p 50,50; d 120,50; d 90,50; r 90,50" << QStringList{"-", "push out", "in", "pop"} << 0;
        // 100,50 lies on the window's edge but only 2 from the press, so the position isn't judged
        // again and the state from 120,50 decides.
        QTest::newRow("back near the press keeps the outside state and drops there")
            << "p 98,50; d 120,50; d 100,50; r 100,50"
            << QStringList{"-", "push out", "-", "in pop drop(100,50)"} << 0;
        QTest::newRow("a drag without a window is ignored")
            << "p 50,50; n 200,50; r 200,50" << QStringList{"-", "-", "-"} << 0;
        // The cleanup takes back both the report and the cursor and forgets the press, so the
        // later release finds nothing to do.
        QTest::newRow("grab lost outside ends without a drop")
            << "p 50,50; d 200,50; c 0,0; r 200,50" << QStringList{"-", "push out", "in pop", "-"} << 0;
        QTest::newRow("a release without a press does nothing")
            << "r 200,50" << QStringList{"-"} << 0;
    }

    void tearOffGesture()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QFETCH(int, cursorDepth);
        const TearRun run = runTear(script);
        QCOMPARE(run.steps, expected);
        QCOMPARE(run.cursorDepth, cursorDepth);
    }
};

// A core application is enough: the trackers take points and return effects, and no window is
// opened.
QTEST_GUILESS_MAIN(TestDragTrackers)
#include "tst_drag_trackers.moc"
