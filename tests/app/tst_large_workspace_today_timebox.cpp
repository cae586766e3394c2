// The Today, timebox, analytics and settings tabs over ten thousand open
// tasks, drawn offscreen in the studio: wherever each of the tab's scrolling
// views stands (top, middle, foot), only a small number of items exist, and
// the rows that do are the ones the view shows. A tab that made a delegate
// for every task would hold hundreds of thousands of items.

#include "LargeWorkspace.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "rows/PresenterRowsModel.h"
#include "presenters/TaskTodayCommandPresenter.h"
#include "viewmodels/TaskStudioTab.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <functional>

using namespace PelkTest;

namespace
{

int itemsBelow(const QQuickItem *root)
{
    int count = 1;
    for (const QQuickItem *child : root->childItems())
        count += itemsBelow(child);
    return count;
}

// Every scrolling view below `root` that has more to show than it is tall.
QList<QQuickItem *> scrollingViews(QQuickItem *root)
{
    QList<QQuickItem *> found;
    if (root->inherits("QQuickFlickable") && root->isVisible()
        && root->property("contentHeight").toReal() > root->height() + 1)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << scrollingViews(child);
    return found;
}

// A list's contents beyond the rows it made are an estimate: its own ends
// are where it puts them.
void scrollTo(QQuickItem *view, qreal fraction)
{
    if (view->inherits("QQuickItemView") && (fraction == 0.0 || fraction == 1.0)) {
        QMetaObject::invokeMethod(view, fraction == 0.0 ? "positionViewAtBeginning" : "positionViewAtEnd");
        return;
    }
    const qreal travel = view->property("contentHeight").toReal() - view->height();
    view->setProperty("contentY", view->property("originY").toReal() + fraction * travel);
}

// The rows named `prefix` + key of `model` that `list` shows whole, by index.
QList<int> rowsShown(QQuickItem *root, QQuickItem *list, PresenterRowsModel *model, const QString &prefix)
{
    const QHash<QString, QQuickItem *> made = namedLike(root, prefix);
    const QRectF shownArea = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QList<int> shown;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        QQuickItem *row = it.value();
        const QRectF at = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        if (row->isVisible() && shownArea.contains(at))
            shown << model->indexOfKey(it.key().mid(prefix.size()));
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Ten thousand open tasks beside the demo's own, so its time blocks and
// focus sessions stay.
void addLargeWorkspace(TaskStudioViewModel &vm)
{
    vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        const TaskWorkspaceSnapshot large = largeWorkspace(10000, demoNow());
        w.projects += large.projects;
        w.tasks += large.tasks;
    });
}

// Runs `body` on the Today tab drawn over the large workspace, with its
// presenter and its page.
void onLargeToday(const std::function<void(QQuickItem *, QQuickWindow *, TaskTodayCommandPresenter *, QQuickItem *)> &body)
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    addLargeWorkspace(vm);
    vm.setActiveTab(TaskStudioTab::today);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *today = namedPart<TaskTodayCommandPresenter>(root, QStringLiteral("todayPresenter"));
        auto *page = namedPart<QQuickItem>(root, QStringLiteral("todayPage"));
        QVERIFY(today && page);
        body(root, window, today, page);
        ran = !QTest::currentTestFailed();
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

} // namespace

class LargeWorkspaceTodayTimeboxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabsMakeOnlyWhatIsInView_data();
    void tabsMakeOnlyWhatIsInView();
    void todayKeepsItsPlaceAsTheQueueChanges();
    void tabWalksTodaysQueueInOrder();
    void todayStaysAtItsTopAsTheHeaderGrows();
};

void LargeWorkspaceTodayTimeboxTest::tabsMakeOnlyWhatIsInView_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("presenter");
    // The list over tasks the tab shows, its model's property on the
    // presenter and the name its rows carry before the task's identifier.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("listModel");
    QTest::addColumn<QString>("rowPrefix");
    QTest::addRow("today") << int(TaskStudioTab::today) << "todayPresenter" << "todayPage" << "queue" << "todayRow-";
    QTest::addRow("timebox") << int(TaskStudioTab::timebox) << "timeboxPresenter" << "unscheduledList" << "unscheduled"
                             << "sidebarRow-";
    QTest::addRow("analytics") << int(TaskStudioTab::analytics) << "analyticsPresenter" << "" << "" << "";
    QTest::addRow("settings") << int(TaskStudioTab::settings) << "settingsPresenter" << "" << "" << "";
}

void LargeWorkspaceTodayTimeboxTest::tabsMakeOnlyWhatIsInView()
{
    QFETCH(int, tab);
    QFETCH(QString, presenter);
    QFETCH(QString, list);
    QFETCH(QString, listModel);
    QFETCH(QString, rowPrefix);

    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    addLargeWorkspace(vm);
    vm.setActiveTab(TaskStudioTab(TaskStudioTab::Case(tab)));
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *tabPresenter = namedPart<QObject>(root, presenter);
        QVERIFY(tabPresenter);
        auto *view = qobject_cast<QQuickItem *>(tabPresenter->parent());
        QVERIFY(view);
        // A window of 1320 × 820 shows about fifteen task rows in a list;
        // each list keeps a few more ready beyond its edges. The tab's fixed
        // parts (cards, buttons, the hour grid) make up the rest.
        const int mostRows = 60;
        const int mostItems = 4000;
        const int itemsAtTop = itemsBelow(view);
        QVERIFY2(itemsAtTop <= mostItems, qPrintable(QStringLiteral("%1 items at the top").arg(itemsAtTop)));

        PresenterRowsModel *rows = nullptr;
        QQuickItem *rowList = nullptr;
        if (!list.isEmpty()) {
            rows = tabPresenter->property(qPrintable(listModel)).value<PresenterRowsModel *>();
            rowList = namedPart<QQuickItem>(root, list);
            QVERIFY(rows && rowList);
            // Enough rows that a delegate for each could not pass for a few.
            QVERIFY2(rows->count() >= 1000, qPrintable(QString::number(rows->count())));
        }
        const auto bounded = [&](const QString &where) {
            const int items = itemsBelow(view);
            QVERIFY2(items <= mostItems, qPrintable(QStringLiteral("%1 items at %2").arg(items).arg(where)));
            if (!rows)
                return;
            const int made = namedLike(view, rowPrefix).size();
            QVERIFY2(made <= mostRows, qPrintable(QStringLiteral("%1 rows at %2").arg(made).arg(where)));
        };
        bounded(QStringLiteral("the top"));
        if (QTest::currentTestFailed())
            return;

        const QList<QQuickItem *> views = scrollingViews(view);
        if (rows)
            QVERIFY(views.contains(rowList));
        for (QQuickItem *scrolled : views) {
            for (const qreal fraction : {0.5, 1.0, 0.0}) {
                scrollTo(scrolled, fraction);
                QVERIFY(drawTwice(window));
                const QString where = QStringLiteral("%1 of %2").arg(fraction).arg(scrolled->objectName());
                bounded(where);
                if (QTest::currentTestFailed())
                    return;
                if (scrolled != rowList)
                    continue;
                // The rows in view are there, one after another, and at the
                // foot the list's last row is among them.
                const QList<int> shown = rowsShown(view, rowList, rows, rowPrefix);
                QVERIFY2(shown.size() >= 3, qPrintable(where));
                QCOMPARE(shown.last() - shown.first(), shown.size() - 1);
                if (fraction == 1.0) {
                    // Rows that wrap grow once laid out, so the last may stand partly below.
                    const QString last = rows->get(rows->count() - 1).value(QStringLiteral("taskId")).toString();
                    QQuickItem *lastRow = namedLike(view, rowPrefix).value(rowPrefix + last);
                    QVERIFY(lastRow && lastRow->isVisible());
                    const QRectF area = rowList->mapRectToScene(QRectF(0, 0, rowList->width(), rowList->height()));
                    QVERIFY(area.contains(lastRow->mapToScene(QPointF(0, 0))));
                    QVERIFY(shown.last() >= rows->count() - 2);
                }
                if (fraction == 0.5)
                    QVERIFY(shown.first() > 0 && shown.last() < rows->count() - 1);
            }
        }
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

// Finishing a task far down today's queue takes its row away and leaves the
// page where it was: the row below moves up into its place.
void LargeWorkspaceTodayTimeboxTest::todayKeepsItsPlaceAsTheQueueChanges()
{
    onLargeToday([](QQuickItem *root, QQuickWindow *window, TaskTodayCommandPresenter *today, QQuickItem *page) {
        PresenterRowsModel *queue = today->queue();
        const int before = queue->count();
        scrollTo(page, 0.5);
        QVERIFY(drawTwice(window));
        const QList<int> shown = rowsShown(root, page, queue, QStringLiteral("todayRow-"));
        QVERIFY(shown.size() >= 3);
        const int index = shown.at(1);
        const QString finished = queue->get(index).value(QStringLiteral("taskId")).toString();
        const QString next = queue->get(index + 1).value(QStringLiteral("taskId")).toString();
        QQuickItem *row = namedPart<QQuickItem>(root, QStringLiteral("todayRow-") + finished);
        QVERIFY(row);
        const qreal rowY = row->mapToScene(QPointF(0, 0)).y();
        auto *toggle = namedPart<QQuickItem>(row, QStringLiteral("completionToggle"));
        QVERIFY(toggle);
        QTest::mouseClick(window, Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_COMPARE(queue->count(), before - 1);
        QCOMPARE(queue->indexOfKey(finished), -1);
        QVERIFY(drawTwice(window));
        QQuickItem *moved = namedLike(root, QStringLiteral("todayRow-")).value(QStringLiteral("todayRow-") + next);
        QVERIFY(moved && moved->isVisible());
        QCOMPARE(moved->mapToScene(QPointF(0, 0)).y(), rowY);
    });
}

// Tab from the quick-add field reaches the queue (one stop), and Down then
// walks its rows one after another, well past those made at first, each row
// it reaches in view.
void LargeWorkspaceTodayTimeboxTest::tabWalksTodaysQueueInOrder()
{
    onLargeToday([](QQuickItem *root, QQuickWindow *window, TaskTodayCommandPresenter *today, QQuickItem *page) {
        auto *field = namedPart<QQuickItem>(root, QStringLiteral("quickAddField"));
        QVERIFY(field);
        window->requestActivate();
        field->forceActiveFocus();
        const QRectF pageArea = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
        // The row holding the keyboard, by its index in the queue, or -1.
        const auto focusedRow = [&]() -> std::pair<int, QQuickItem *> {
            for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem())
                if (item->objectName().startsWith(QStringLiteral("todayRow-")))
                    return {today->queue()->indexOfKey(item->objectName().mid(9)), item};
            return {-1, nullptr};
        };
        int press = 0;
        for (; press < 40 && focusedRow().first < 0; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(drawTwice(window));
        }
        QCOMPARE(focusedRow().first, 0);
        for (int expected = 1; expected < 40; ++expected) {
            QTest::keyClick(window, Qt::Key_Down);
            QVERIFY(drawTwice(window));
            const auto [index, row] = focusedRow();
            QVERIFY2(index == expected, qPrintable(QStringLiteral("row %1, not %2").arg(index).arg(expected)));
            QVERIFY(pageArea.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))));
        }
    });
}

// The inspector opening narrows the page, and the focus banner above the
// queue takes a second line: the page, read from its top, still shows its top.
void LargeWorkspaceTodayTimeboxTest::todayStaysAtItsTopAsTheHeaderGrows()
{
    onLargeToday([](QQuickItem *, QQuickWindow *window, TaskTodayCommandPresenter *today, QQuickItem *page) {
        auto *header = page->property("headerItem").value<QQuickItem *>();
        QVERIFY(header);
        const qreal heightBefore = header->height();
        const qreal pageTop = page->mapToScene(QPointF(0, 0)).y();
        QCOMPARE(header->mapToScene(QPointF(0, 0)).y(), pageTop);
        today->viewModel()->setSelectedTaskID(demoTaskID(1));
        QVERIFY(drawTwice(window));
        QTRY_VERIFY2(header->height() > heightBefore, qPrintable(QStringLiteral("%1 %2 %3").arg(header->height()).arg(heightBefore).arg(page->width())));
        QCOMPARE(header->mapToScene(QPointF(0, 0)).y(), pageTop);
    });
}

QTEST_MAIN(LargeWorkspaceTodayTimeboxTest)
#include "tst_large_workspace_today_timebox.moc"
