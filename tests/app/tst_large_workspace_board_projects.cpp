// Ten thousand open tasks in the studio: the board's columns, the projects
// tab's dependency rows and the sidebar's tags and projects. Only the
// delegates in or near the window exist, wherever their lists are scrolled,
// and the ones made sit inside the list that shows them.

#include "LargeWorkspace.h"
#include "SceneControls.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "presenters/TaskKanbanBoardPresenter.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/TaskProjectsPresenter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <functional>

using namespace PelkTest;

namespace
{

constexpr int kTasks = 10000;

// The large workspace in place of the demo's, after `adjust`.
void openLargeWorkspace(TaskStudioViewModel &vm, const std::function<void(QList<PelkTaskItem> &)> &adjust = {})
{
    TaskWorkspaceSnapshot large = largeWorkspace(kTasks, demoNow());
    if (adjust)
        adjust(large.tasks);
    QVERIFY(vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.projects = large.projects;
        w.tasks = large.tasks;
    }));
}

// Whether `made` holds the delegate named `name`, visible, with its middle
// inside the part of `list` the window shows.
bool shownIn(const QHash<QString, QQuickItem *> &made, const QString &name, QQuickItem *list)
{
    QQuickItem *item = made.value(name);
    return item && item->isVisible() && sceneRect(list).contains(sceneRect(item).center());
}

// The model row at the middle of what `list` shows (or just above it, when
// the middle falls between two rows).
int rowInMiddle(QQuickItem *list)
{
    const qreal middle = list->property("contentY").toReal() + list->height() / 2;
    int row = -1;
    for (qreal y = middle; row < 0 && y > middle - list->height() / 2; y -= 4)
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, list->width() / 2), Q_ARG(qreal, y));
    return row;
}

void positionAtEnd(QQuickItem *list)
{
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
}

// Scrolls a list halfway down its content, as dragging its bar would.
void scrollToMiddle(QQuickItem *list)
{
    const qreal top = list->property("originY").toReal();
    const qreal travel = list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", top + travel / 2);
}

} // namespace

class LargeWorkspaceBoardProjectsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void boardMakesOnlyCardsInView();
    void projectsMakeOnlyRowsInView();
    void sidebarShowsBoundedTagsAndProjects();
};

// A third of the tasks in each of the inbox, to-do and in-progress columns:
// each column scrolls its own list, which makes only the cards it shows,
// at its top, its middle and its end, and whichever columns the board is
// scrolled to; a card made at the far end still moves its task.
void LargeWorkspaceBoardProjectsTest::boardMakesOnlyCardsInView()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    openLargeWorkspace(vm);
    vm.setActiveTab(TaskStudioTab::board);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        QVERIFY(drawTwice(window));
        auto *board = namedPart<TaskKanbanBoardPresenter>(root, QStringLiteral("boardPresenter"));
        auto *lanes = namedPart<QQuickItem>(root, QStringLiteral("boardLanes"));
        QVERIFY(board && lanes);
        // About six cards fit a column's height; each list keeps a few more
        // ready beyond its edges, and four or five columns are in view.
        const int mostCards = 100;
        const auto cards = [&] { return namedLike(root, QStringLiteral("card-")); };
        const auto cardName = [&](const QString &status, int row) -> QString {
            return QStringLiteral("card-") + board->cards(status)->get(row).value(QStringLiteral("taskId")).toString();
        };
        const QHash<QString, QQuickItem *> lists = namedLike(root, QStringLiteral("cards-"));
        QCOMPARE(lists.size(), 6);
        const QStringList full = { QStringLiteral("inbox"), QStringLiteral("todo"), QStringLiteral("inProgress") };
        int onBoard = 0;
        for (const QString &status : full) {
            QVERIFY2(board->cards(status)->count() > 3000, qPrintable(status));
            onBoard += board->cards(status)->count();
        }
        QCOMPARE(onBoard, kTasks);
        for (const QString &status : full)
            QVERIFY2(shownIn(cards(), cardName(status, 0), lists.value(QStringLiteral("cards-") + status)), qPrintable(status));
        QVERIFY2(cards().size() <= mostCards, qPrintable(QString::number(cards().size())));

        for (const QString &status : full) {
            QQuickItem *list = lists.value(QStringLiteral("cards-") + status);
            const int count = board->cards(status)->count();

            scrollToMiddle(list);
            QVERIFY(drawTwice(window));
            QVERIFY2(cards().size() <= mostCards, qPrintable(QString::number(cards().size())));
            QVERIFY(!shownIn(cards(), cardName(status, 0), list));
            const int middle = rowInMiddle(list);
            QVERIFY2(middle > count / 4 && middle < count * 3 / 4, qPrintable(QString::number(middle)));
            QVERIFY(shownIn(cards(), cardName(status, middle), list));

            positionAtEnd(list);
            QVERIFY(drawTwice(window));
            QVERIFY2(cards().size() <= mostCards, qPrintable(QString::number(cards().size())));
            QVERIFY2(shownIn(cards(), cardName(status, count - 1), list), qPrintable(status));
        }

        // The columns past the right edge, then a card at the far end of to-do moved to review.
        lanes->setProperty("contentX", lanes->property("contentWidth").toReal() - lanes->width());
        QVERIFY(drawTwice(window));
        QVERIFY2(cards().size() <= mostCards, qPrintable(QString::number(cards().size())));
        lanes->setProperty("contentX", 0);
        QVERIFY(drawTwice(window));
        const QString last = cardName(QStringLiteral("todo"), board->cards(QStringLiteral("todo"))->count() - 1);
        QQuickItem *card = cards().value(last);
        QVERIFY(card);
        QVERIFY(chooseMoveTarget(window, card, QStringLiteral("review")));
        QTRY_COMPARE(board->cards(QStringLiteral("review"))->count(), 1);
        QCOMPARE(QStringLiteral("card-") + board->cards(QStringLiteral("review"))->get(0).value(QStringLiteral("taskId")).toString(), last);
        QVERIFY(drawTwice(window));
        QVERIFY2(cards().size() <= mostCards, qPrintable(QString::number(cards().size())));
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

// Every other task waits on the one before it: five thousand dependency
// rows below the form, the twenty project cells and the templates. Only the
// rows in or near the window exist, at the page's top, middle and end, each
// where a list of every row would put it.
void LargeWorkspaceBoardProjectsTest::projectsMakeOnlyRowsInView()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    openLargeWorkspace(vm, [](QList<PelkTaskItem> &tasks) {
        for (qsizetype i = 1; i < tasks.size(); i += 2)
            tasks[i].blockedByTaskIDs = { tasks[i - 1].id };
    });
    vm.setActiveTab(TaskStudioTab::projects);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *projects = namedPart<TaskProjectsPresenter>(root, QStringLiteral("projectsPresenter"));
        auto *page = namedPart<QQuickItem>(root, QStringLiteral("projectsPage"));
        QVERIFY(projects && page);
        const int count = projects->dependencies()->count();
        QCOMPARE(count, kTasks / 2);
        QCOMPARE(namedLike(root, QStringLiteral("projectCell-")).size(), 20);
        // Fourteen rows fit the window's height; the list keeps a few more ready.
        const int mostRows = 40;
        const auto rows = [&] { return namedLike(root, QStringLiteral("dependencyRow")); };
        const auto rowName = [](int row) { return QStringLiteral("dependencyRow%1").arg(row); };
        // Made, inside the page, and one row's height below the row before it.
        const auto rowShown = [&](int row) {
            const QHash<QString, QQuickItem *> made = rows();
            if (!shownIn(made, rowName(row), page))
                return false;
            QQuickItem *before = made.value(rowName(row - 1));
            return !before || qAbs(sceneRect(made.value(rowName(row))).y() - sceneRect(before).bottom()) < 0.5;
        };
        QVERIFY(rows().size() <= mostRows);

        scrollToMiddle(page);
        QVERIFY(drawTwice(window));
        QVERIFY2(rows().size() <= mostRows, qPrintable(QString::number(rows().size())));
        const int middle = rowInMiddle(page);
        QVERIFY2(middle > count / 4 && middle < count * 3 / 4, qPrintable(QString::number(middle)));
        QVERIFY(rowShown(middle));
        QVERIFY(rowShown(middle + 1));

        positionAtEnd(page);
        QVERIFY(drawTwice(window));
        QVERIFY2(rows().size() <= mostRows, qPrintable(QString::number(rows().size())));
        QVERIFY(rowShown(count - 1));
        QCOMPARE(rows().value(rowName(count - 1))->property("title").toString(),
            projects->dependencies()->get(count - 1).value(QStringLiteral("title")).toString());
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

// A tag of its own on every task: the cloud still shows the presenter's
// few most used, the project filters one row per project, scrolled or not.
void LargeWorkspaceBoardProjectsTest::sidebarShowsBoundedTagsAndProjects()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    openLargeWorkspace(vm, [](QList<PelkTaskItem> &tasks) {
        for (qsizetype i = 0; i < tasks.size(); ++i)
            tasks[i].tags.append(QStringLiteral("own%1").arg(i));
    });
    vm.setActiveTab(TaskStudioTab::matrix);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *scroll = namedPart<QQuickItem>(root, QStringLiteral("sidebarScroll"));
        QVERIFY(scroll);
        const auto tags = [&] { return namedLike(root, QStringLiteral("sidebarTag-")); };
        const auto projectRows = [&] { return namedLike(root, QStringLiteral("sidebarProject-")); };
        QCOMPARE(tags().size(), int(MainTaskStudioSidebarPresenter::tagCloudLimit));
        QVERIFY(tags().contains(QStringLiteral("sidebarTag-work")));
        QCOMPARE(projectRows().size(), 20);

        scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toReal() - scroll->height()));
        QVERIFY(drawTwice(window));
        QCOMPARE(tags().size(), int(MainTaskStudioSidebarPresenter::tagCloudLimit));
        QCOMPARE(projectRows().size(), 20);
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

QTEST_MAIN(LargeWorkspaceBoardProjectsTest)
#include "tst_large_workspace_board_projects.moc"
