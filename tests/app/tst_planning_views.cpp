// The board, matrix and timebox tabs drawn offscreen in the studio over the
// demo workspace: screenshots in English and Turkish, and drags from
// outside delivered as the window's own drag events (offscreen, a real
// QDrag returns at once): the highlight follows the pointer, a task's
// identifier lands in the workspace file, anything else is refused.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"
#include "TaskBuilder.h"

#include "presenters/TaskKanbanBoardPresenter.h"
#include "presenters/TaskMatrixPresenter.h"
#include "presenters/TaskTimeboxPresenter.h"
#include "util/CoreFormat.h"

#include <QMimeData>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace PelkTest;

namespace
{

// The drop state a view's presenter keeps for it.
template <typename Presenter> QObject *dropState(QQuickItem *root, const QString &presenterName)
{
    Presenter *presenter = namedPart<Presenter>(root, presenterName);
    return presenter ? presenter->ui() : nullptr;
}

// What the window does with a drag from another application carrying `text`.
class ExternalDrag
{
public:
    ExternalDrag(QQuickWindow *window, const QString &text)
        : m_window(window)
    {
        m_mime.setText(text);
    }
    void moveTo(QQuickItem *item)
    {
        // The middle of the part of the item the window shows.
        const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                 .intersected(QRectF(QPointF(0, 0), m_window->size()));
        const QPoint at = shown.center().toPoint();
        if (!m_entered) {
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &enter);
            m_entered = true;
        }
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &move);
        m_at = at;
    }
    // True when the drop was taken.
    bool drop()
    {
        QDropEvent drop(m_at, Qt::CopyAction | Qt::MoveAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &drop);
        return drop.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_window, &leave);
    }

private:
    QQuickWindow *m_window;
    QMimeData m_mime;
    QPoint m_at;
    bool m_entered = false;
};

// The plain text a drag source offers, read from its Drag attached object.
QString offeredText(QQuickItem *source)
{
    const QVariantMap mime = QQmlProperty(source, QStringLiteral("Drag.mimeData"), qmlContext(source)).read().toMap();
    return mime.value(QStringLiteral("text/plain")).toString();
}

int dragType(QQuickItem *source)
{
    return QQmlProperty(source, QStringLiteral("Drag.dragType"), qmlContext(source)).read().toInt();
}

} // namespace

class PlanningViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenshots_data();
    void screenshots();
    void boardTakesExternalDrops();
    void matrixTakesExternalDrops();
    void matrixCreatesOnlyRowsInView();
    void hourRowsTakeExternalDrops();
};

void PlanningViewsTest::screenshots_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("language");
    for (const char *tab : { "board", "matrix", "timebox" })
        for (const char *language : { "en", "tr" })
            QTest::addRow("%s %s", tab, language) << tab << language;
}

void PlanningViewsTest::screenshots()
{
    QFETCH(QString, tab);
    QFETCH(QString, language);
    StudioFixture f({ .language = *PelkLanguage::fromRaw(language) });
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTabText(tab);
    vm.setSelectedTaskID(demoTaskID(3));
    ViewRequest request = studioViewRequest(vm, language);
    request.name = tab;
    request.prepare = [&](QQuickItem *root, QQuickWindow *) {
        if (tab == QStringLiteral("board")) {
            auto *board = namedPart<TaskKanbanBoardPresenter>(root, QStringLiteral("boardPresenter"));
            QVERIFY(board);
            QCOMPARE(board->cards(QStringLiteral("todo"))->count(), 15);
            // The first cards of the to-do column exist; the last, far below the
            // fold, is not created while out of view.
            QVERIFY(namedPart<QQuickItem>(root, QStringLiteral("card-") + idText(demoTaskID(2))));
            QVERIFY(!findNamed(root, QStringLiteral("card-") + idText(demoTaskID(9))));
        } else if (tab == QStringLiteral("matrix")) {
            QVERIFY(namedPart<TaskMatrixPresenter>(root, QStringLiteral("matrixPresenter")));
            QVERIFY(namedPart<QQuickItem>(root, QStringLiteral("row-") + idText(demoTaskID(2))));
            QVERIFY(namedPart<QQuickItem>(root, QStringLiteral("quadrant-eliminate")));
        } else {
            auto *timebox = namedPart<TaskTimeboxPresenter>(root, QStringLiteral("timeboxPresenter"));
            QVERIFY(timebox);
            QVERIFY(timebox->bannerVisible());
            QVERIFY(namedPart<QQuickItem>(root, QStringLiteral("hour-9")));
        }
    };
    PELK_VERIFY_VIEW(request);
}

void PlanningViewsTest::boardTakesExternalDrops()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(TaskStudioTab::board);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        QObject *ui = dropState<TaskKanbanBoardPresenter>(root, QStringLiteral("boardPresenter"));
        auto *todo = namedPart<QQuickItem>(root, QStringLiteral("column-todo"));
        auto *inProgress = namedPart<QQuickItem>(root, QStringLiteral("column-inProgress"));
        auto *blocked = namedPart<QQuickItem>(root, QStringLiteral("column-blocked"));
        auto *card = namedPart<QQuickItem>(root, QStringLiteral("card-") + idText(demoTaskID(3)));
        QVERIFY(ui && todo && inProgress && blocked && card);
        QCOMPARE(offeredText(card), idText(demoTaskID(3)));
        QCOMPARE(dragType(card), 1); // Drag.Automatic: the platform runs the drag, other apps see it
        const auto targeted = [&] { return ui->property("targetedColumn").toString(); };

        // A title is refused: the highlight shows while over a column, the file stays.
        const QByteArray before = readFile(f.workspacePath());
        ExternalDrag title(window, QStringLiteral("Send invoice to Acme"));
        title.moveTo(todo);
        QCOMPARE(targeted(), QStringLiteral("todo"));
        QVERIFY(!title.drop());
        QCOMPARE(targeted(), QString());
        QCOMPARE(readFile(f.workspacePath()), before);

        // The identifier, carried across two columns into Blocked.
        ExternalDrag task(window, idText(demoTaskID(3)));
        task.moveTo(todo);
        task.moveTo(inProgress);
        QCOMPARE(targeted(), QStringLiteral("inProgress"));
        task.moveTo(blocked);
        QCOMPARE(targeted(), QStringLiteral("blocked"));
        QVERIFY(task.drop());
        QCOMPARE(targeted(), QString());

        // A drag that leaves the window clears the highlight.
        ExternalDrag away(window, idText(demoTaskID(2)));
        away.moveTo(todo);
        away.leave();
        QCOMPARE(targeted(), QString());
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
    QVERIFY(workspaceFileHolds(f.workspacePath(), QStringLiteral("t['%1']['status']=='blocked'").arg(idText(demoTaskID(3)))));
}

void PlanningViewsTest::matrixTakesExternalDrops()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(TaskStudioTab::matrix);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        QObject *ui = dropState<TaskMatrixPresenter>(root, QStringLiteral("matrixPresenter"));
        auto *doNow = namedPart<QQuickItem>(root, QStringLiteral("quadrant-doNow"));
        auto *eliminate = namedPart<QQuickItem>(root, QStringLiteral("quadrant-eliminate"));
        auto *row = namedPart<QQuickItem>(root, QStringLiteral("row-") + idText(demoTaskID(2)));
        QVERIFY(ui && doNow && eliminate && row);
        QCOMPARE(offeredText(row), idText(demoTaskID(2)));
        const auto targeted = [&] { return ui->property("targetedQuadrant").toString(); };

        const QByteArray before = readFile(f.workspacePath());
        ExternalDrag spaced(window, u' ' + idText(demoTaskID(2)));
        spaced.moveTo(eliminate);
        QCOMPARE(targeted(), QStringLiteral("eliminate"));
        QVERIFY(!spaced.drop());
        QCOMPARE(readFile(f.workspacePath()), before);

        // Two lines: only the first identifier moves.
        ExternalDrag task(window, idText(demoTaskID(2)).toLower() + u'\n' + idText(demoTaskID(17)));
        task.moveTo(doNow);
        task.moveTo(eliminate);
        QCOMPARE(targeted(), QStringLiteral("eliminate"));
        QVERIFY(task.drop());
        QCOMPARE(targeted(), QString());
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
    QVERIFY(workspaceFileHolds(f.workspacePath(),
        QStringLiteral("t['%1']['quadrant']=='eliminate' and t['%2']['quadrant']=='doNow'")
            .arg(idText(demoTaskID(2)), idText(demoTaskID(17)))));
}

// Ten thousand open tasks, a quarter in each quadrant: the cards are as
// tall as their counts, yet only the rows in or near the window exist,
// wherever the page is scrolled, and they sit where the page shows them;
// the move menu of such a row still moves its task.
void PlanningViewsTest::matrixCreatesOnlyRowsInView()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QList<PelkTaskItem> tasks;
    tasks.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        tasks.append(TaskBuilder(1000 + i, QStringLiteral("Task %1").arg(i)).priority(TaskPriority::allCases()[i % 4]).build());
    replaceTasks(vm, tasks);
    vm.setActiveTab(TaskStudioTab::matrix);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *matrix = namedPart<TaskMatrixPresenter>(root, QStringLiteral("matrixPresenter"));
        auto *page = namedPart<QQuickItem>(root, QStringLiteral("matrixPage"));
        QVERIFY(matrix && page);
        const QRectF pageRect = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
        // About fifteen rows fit the window's height in each of the two
        // columns of cards; each list keeps a few more ready beyond its edges.
        const int mostRows = 100;
        QObject *view = matrix->parent();
        const qreal pitch = view->property("rowHeight").toReal() + view->property("rowSpacing").toReal();
        const QHash<QString, QQuickItem *> lists = namedLike(root, QStringLiteral("rows-"));
        QCOMPARE(lists.size(), 4);
        const auto rows = [&] { return namedLike(root, QStringLiteral("row-")); };
        // Made, shown whole in the page, and where a list of every row would put it.
        const auto shown = [&](const QHash<QString, QQuickItem *> &made, const QString &quadrant, int index) {
            const QString id = matrix->tasks(quadrant)->get(index).value(QStringLiteral("taskId")).toString();
            QQuickItem *row = made.value(QStringLiteral("row-") + id);
            QQuickItem *list = lists.value(QStringLiteral("rows-") + quadrant);
            if (!row || !list || !row->isVisible())
                return false;
            const QRectF at = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            const QPointF expected = list->parentItem()->mapToScene(QPointF(0, index * pitch));
            return pageRect.contains(at) && qAbs(at.y() - expected.y()) < 0.5;
        };
        const auto rowShown = [&](const QString &quadrant, int index) { return shown(rows(), quadrant, index); };
        for (const EisenhowerQuadrant q : EisenhowerQuadrant::allCases())
            QCOMPARE(matrix->tasks(q.rawValue())->count(), 2500);
        QVERIFY(rowShown(QStringLiteral("doNow"), 0));
        QVERIFY(rows().size() <= mostRows);

        // The middle of the first cards, then the foot of the page.
        const qreal contentHeight = page->property("contentHeight").toReal();
        QVERIFY(contentHeight > 2 * 2500 * 44);
        page->setProperty("contentY", contentHeight / 4);
        QVERIFY(drawTwice(window));
        QVERIFY(rows().size() <= mostRows);
        QVERIFY(!rowShown(QStringLiteral("doNow"), 0));
        const QHash<QString, QQuickItem *> middle = rows();
        QList<int> shownInMiddle;
        for (int i = 0; i < 2500; ++i)
            if (shown(middle, QStringLiteral("doNow"), i))
                shownInMiddle << i;
        QVERIFY2(shownInMiddle.size() >= 5, qPrintable(QString::number(shownInMiddle.size())));

        // The move menu of a row made there: the row's task leaves for the chosen quadrant.
        const QString moved = matrix->tasks(QStringLiteral("doNow"))->get(shownInMiddle.first()).value(QStringLiteral("taskId")).toString();
        QQuickItem *row = middle.value(QStringLiteral("row-") + moved);
        QVERIFY(row);
        QVERIFY(chooseMoveTarget(window, row, QStringLiteral("eliminate")));
        QTRY_COMPARE(matrix->tasks(QStringLiteral("eliminate"))->indexOfKey(moved) >= 0, true);
        QCOMPARE(matrix->tasks(QStringLiteral("doNow"))->count(), 2499);

        page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
        QVERIFY(drawTwice(window));
        QVERIFY(rows().size() <= mostRows);
        QVERIFY(rowShown(QStringLiteral("eliminate"), 2500));
        QVERIFY(rowShown(QStringLiteral("delegate"), 2499));
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

void PlanningViewsTest::hourRowsTakeExternalDrops()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(TaskStudioTab::timebox);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    QString first;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        QObject *ui = dropState<TaskTimeboxPresenter>(root, QStringLiteral("timeboxPresenter"));
        auto *nine = namedPart<QQuickItem>(root, QStringLiteral("hour-9"));
        auto *ten = namedPart<QQuickItem>(root, QStringLiteral("hour-10"));
        auto *timebox = namedPart<TaskTimeboxPresenter>(root, QStringLiteral("timeboxPresenter"));
        QVERIFY(ui && nine && ten && timebox);
        first = timebox->unscheduled()->get(0).value(QStringLiteral("taskId")).toString();
        auto *source = namedPart<QQuickItem>(root, QStringLiteral("sidebarRow-") + first);
        QVERIFY(source);
        QCOMPARE(offeredText(source), first);
        const auto targeted = [&] { return ui->property("targetedHour").toInt(); };

        const QByteArray before = readFile(f.workspacePath());
        // An identifier that names no task is refused here.
        ExternalDrag unknown(window, QStringLiteral("0F0F0F0F-0000-4000-8000-0000000000FF"));
        unknown.moveTo(ten);
        QCOMPARE(targeted(), 10);
        QVERIFY(!unknown.drop());
        QCOMPARE(targeted(), -1);
        QCOMPARE(readFile(f.workspacePath()), before);

        ExternalDrag task(window, first);
        task.moveTo(nine);
        QCOMPARE(targeted(), 9);
        task.moveTo(ten);
        QCOMPARE(targeted(), 10);
        QVERIFY(task.drop());
        QCOMPARE(targeted(), -1);
        QTRY_VERIFY(timebox->unscheduled()->indexOfKey(first) < 0);
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
    QVERIFY(workspaceFileHolds(f.workspacePath(),
        QStringLiteral("any(b.get('taskID')=='%1' and b['startMinuteOfDay']==600 and "
                       "b['dayKey']=='2025-03-12' for b in w['timeBlocks'])")
            .arg(first)));
}

QTEST_MAIN(PlanningViewsTest)
#include "tst_planning_views.moc"
