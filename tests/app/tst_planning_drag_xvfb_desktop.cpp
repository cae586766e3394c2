// Real drags on a private X server: a board card dragged onto the Blocked
// column and a timebox sidebar row dragged onto the 14:00 row, the pointer
// driven through XTEST (xdotool), so the platform's own drag loop carries
// the task's identifier as plain text through the X drag-and-drop protocol.
// The workspace file is read back with python3's json.
//
// The drag loop runs nested inside the press that started it and reads the
// pointer from the X server, so synthetic Qt mouse events cannot move it:
// each pointer step is an xdotool run started from the event loop once the
// previous one has finished.

#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "presenters/TaskTimeboxPresenter.h"
#include "util/CoreFormat.h"

#include <QApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

using namespace PelkTest;

namespace
{

QPoint globalCentre(QQuickWindow *window, QQuickItem *item, qreal dy = 0)
{
    return window->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2 + dy)).toPoint());
}

// Runs xdotool steps one after another from the event loop, so that they
// keep going while the platform's drag loop runs nested inside a press.
class PointerScript : public QObject
{
public:
    explicit PointerScript(QList<QStringList> steps)
        : m_steps(std::move(steps))
    {
        connect(&m_process, &QProcess::finished, this, [this] { next(); });
    }
    void start() { next(); }
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }

private:
    void next()
    {
        if (m_process.state() == QProcess::NotRunning && m_started && m_process.exitCode() != 0)
            m_failed = true;
        if (m_steps.isEmpty()) {
            m_done = true;
            return;
        }
        m_started = true;
        m_process.start(QStringLiteral("xdotool"), m_steps.takeFirst());
    }
    QList<QStringList> m_steps;
    QProcess m_process;
    bool m_started = false;
    bool m_done = false;
    bool m_failed = false;
};

// Press at `from`, move in small steps to `to` (a few moves over the target
// so the drop target has answered), release.
QList<QStringList> dragSteps(QPoint from, QPoint to)
{
    const auto move = [](QPoint p) {
        return QStringList { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
            QString::number(p.y()) };
    };
    QList<QStringList> steps { move(from), { QStringLiteral("mousedown"), QStringLiteral("1") } };
    for (int i = 1; i <= 8; ++i)
        steps << move(from + (to - from) * i / 8 + QPoint(0, i == 1 ? 12 : 0));
    steps << move(to + QPoint(2, 1)) << move(to + QPoint(3, 2)) << move(to + QPoint(4, 2));
    steps << QStringList { QStringLiteral("mouseup"), QStringLiteral("1") };
    return steps;
}

} // namespace

class PlanningDragXvfbTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cardToBlockedColumn();
    void sidebarRowToTwoPm();

private:
    void drag(StudioFixture &f, TaskStudioTab tab, const std::function<QPair<QPoint, QPoint>(QQuickItem *, QQuickWindow *)> &ends,
        const std::function<bool()> &landed);
};

void PlanningDragXvfbTest::initTestCase()
{
    if (qgetenv("PELK_PRIVATE_X_SERVER") != "1")
        QSKIP("Needs a private X server: run through CTest with xvfb-run installed");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/packages.txt)");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void PlanningDragXvfbTest::drag(StudioFixture &f, TaskStudioTab tab,
    const std::function<QPair<QPoint, QPoint>(QQuickItem *, QQuickWindow *)> &ends, const std::function<bool()> &landed)
{
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(tab);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        window->raise();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window, PelkTest::stateWaitMs));
        const auto [from, to] = ends(root, window);
        QVERIFY(!from.isNull() && !to.isNull());
        PointerScript script(dragSteps(from, to));
        script.start();
        QTRY_VERIFY_WITH_TIMEOUT(script.done(), 20000);
        QVERIFY(!script.failed());
        QTRY_VERIFY_WITH_TIMEOUT(landed(), PelkTest::stateWaitMs);
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

void PlanningDragXvfbTest::cardToBlockedColumn()
{
    StudioFixture f;
    const QString id = CoreFormat::uuidText(demoTaskID(3));
    drag(
        f, TaskStudioTab::board,
        [&](QQuickItem *root, QQuickWindow *window) -> QPair<QPoint, QPoint> {
            QQuickItem *card = namedPart<QQuickItem>(root, QStringLiteral("card-") + id);
            QQuickItem *blocked = namedPart<QQuickItem>(root, QStringLiteral("column-blocked"));
            if (!card || !blocked)
                return {};
            // Press on the card's title, away from its buttons.
            return { globalCentre(window, card, -card->height() / 2 + 30), globalCentre(window, blocked) };
        },
        [&] {
            for (const PelkTaskItem &t : f.viewModel().workspace().tasks)
                if (t.id == demoTaskID(3))
                    return t.status == TaskStatus::blocked;
            return false;
        });
    QVERIFY(workspaceFileHolds(f.workspacePath(), QStringLiteral("t['%1']['status']=='blocked'").arg(id)));
}

void PlanningDragXvfbTest::sidebarRowToTwoPm()
{
    StudioFixture f;
    QString id;
    drag(
        f, TaskStudioTab::timebox,
        [&](QQuickItem *root, QQuickWindow *window) -> QPair<QPoint, QPoint> {
            auto *timebox = qobject_cast<TaskTimeboxPresenter *>(findNamed(root, QStringLiteral("timeboxPresenter")));
            if (!timebox || timebox->unscheduled()->count() == 0)
                return {};
            id = timebox->unscheduled()->get(0).value(QStringLiteral("taskId")).toString();
            QQuickItem *row = namedPart<QQuickItem>(root, QStringLiteral("sidebarRow-") + id);
            QQuickItem *hour = namedPart<QQuickItem>(root, QStringLiteral("hour-14"));
            if (!row || !hour)
                return {};
            // Press on the row's title, left of its plus button.
            return { window->mapToGlobal(row->mapToScene(QPointF(40, row->height() / 2)).toPoint()), globalCentre(window, hour) };
        },
        [&] {
            for (const TimeBlockSlot &b : f.viewModel().workspace().timeBlocks)
                if (b.taskID && CoreFormat::uuidText(*b.taskID) == id && b.startMinuteOfDay == 14 * 60)
                    return true;
            return false;
        });
    QVERIFY(workspaceFileHolds(f.workspacePath(),
        QStringLiteral("any(b.get('taskID')=='%1' and b['startMinuteOfDay']==840 and "
                       "b['dayKey']=='2025-03-12' for b in w['timeBlocks'])")
            .arg(id)));
}

int main(int argc, char **argv)
{
    // The suite runs everything offscreen; this test wants the real X server.
    if (qgetenv("PELK_PRIVATE_X_SERVER") == "1")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    PlanningDragXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_planning_drag_xvfb_desktop.moc"
