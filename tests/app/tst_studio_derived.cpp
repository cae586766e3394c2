// The lists the views read, on the demo workspace: filters and lenses, what
// ignores the filters, the selected day, and that each list is computed once
// per change of what it reads and always equals a fresh computation.
#include "StudioFixture.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSchedulingEngine.h"
#include "engine/TaskSmartFilterEngine.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using PelkTest::StudioFixture;

namespace {

QUuid demoProject(int n)
{
    return PelkTest::demoProjectID(n);
}

QUuid demoTask(int n)
{
    return PelkTest::demoTaskID(n);
}

// Keeps the list's order, so comparing titles checks the sorting as well as the membership.
QStringList titles(const QList<PelkTaskItem> &tasks)
{
    QStringList out;
    for (const PelkTaskItem &t : tasks)
        out << t.title;
    return out;
}

// Every derived value against the engines called afresh at the clock's time.
void compareWithFreshCalls(const TaskStudioViewModel &vm, const QDateTime &now)
{
    const Calendar cal = PelkTest::demoCalendar();
    const TaskWorkspaceSnapshot &w = vm.workspace();
    const QList<PelkTaskItem> filtered = TaskSmartFilterEngine::filter(
        w.tasks, w.tasks, w.projects, vm.selectedLens(), vm.selectedProjectFilterID(), vm.selectedPriorityFilter(),
        vm.selectedTagFilter(), vm.searchQuery(), now, cal);
    QCOMPARE(vm.filteredTasks(), filtered);
    // Overdue tasks are a subset of the filtered list in the same order, so the filters narrow
    // them too.
    QList<PelkTaskItem> overdue;
    for (const PelkTaskItem &t : filtered)
        if (t.isOverdue(now, cal))
            overdue << t;
    QCOMPARE(vm.overdueTasks(), overdue);
    // The ranking reads all tasks of the workspace and not the filtered ones: the suggested task
    // must not change when the user filters or searches.
    const QList<PelkTaskItem> queue = TaskSchedulingEngine::rankedActionableQueue(w.tasks, false, now, cal);
    // Presence is compared first, so that the dereference below happens only when both sides have
    // a task.
    QCOMPARE(vm.nextBestTask().has_value(), !queue.isEmpty());
    if (!queue.isEmpty())
        QCOMPARE(*vm.nextBestTask(), queue.first());
    QCOMPARE(vm.todayTasksOfFiltered(), TaskSchedulingEngine::todayTasks(filtered, now, cal));
    // Each count uses its lens alone, with no project, priority, tag or search, whatever is
    // selected at the moment.
    for (const TaskSmartLens lens : TaskSmartLens::allCases())
        QCOMPARE(vm.countForLens(lens),
                 TaskSmartFilterEngine::filter(w.tasks, w.tasks, w.projects, lens, std::nullopt, std::nullopt,
                                               std::nullopt, QString(), now, cal)
                     .size());
    // The focus summary is taken from the view model itself, so this checks the shutdown built
    // from it and not the summary's own numbers.
    QCOMPARE(vm.dailyShutdownSummary(), TaskSmartFilterEngine::buildDailyShutdown(w, vm.focusSummary(), now, cal));
}

} // namespace

// Tests that change the workspace, move the clock or count computations build their own fixture.
// Only the filter table shares one, because its rows change nothing but the filters.
class StudioDerivedTest : public QObject {
    Q_OBJECT
    // One demo for the filter table: each row starts from cleared filters.
    std::unique_ptr<StudioFixture> m_shared;

private Q_SLOTS:
    // Qt Test calls this once before the first test and cleanupTestCase() once after the last, so
    // the fixture is built and destroyed while the application object exists.
    void initTestCase() { m_shared = std::make_unique<StudioFixture>(); }
    void cleanupTestCase() { m_shared.reset(); }
    void filtersAndLenses_data();
    void filtersAndLenses();
    void lensCountsOfTheDemo();
    void searchMatchingNothing();
    void selectionAndProjects();
    void selectedDaySessionsAndBlocks();
    void computedOncePerInput();
    void equalsFreshCalls_data();
    void equalsFreshCalls();
    void clearAllFiltersAnnouncesEveryFilter();
};

void StudioDerivedTest::filtersAndLenses_data()
{
    // Lens, priority and tag are given as text because the test sets them through the text
    // setters. An empty string means that filter is off.
    QTest::addColumn<QString>("lens");
    QTest::addColumn<int>("project");   // 0: none
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected"); // empty: only the count matters
    QTest::addColumn<int>("count");

    QTest::newRow("all active, archived left out") << "allActive" << 0 << "" << "" << "" << QStringList() << 28;
    QTest::newRow("inbox") << "inbox" << 0 << "" << "" << ""
                           << QStringList{"Call the dentist", "Read chapter 4 of the design book",
                                          "Idea: dark mode for the dashboard", "Reconnect with my mentor"}
                           << 4;
    QTest::newRow("blocked chain") << "blocked" << 0 << "" << "" << ""
                                   << QStringList{"Implement API endpoints", "Write integration tests",
                                                  "Release v2.0 to beta testers"}
                                   << 3;
    QTest::newRow("recurring") << "recurring" << 0 << "" << "" << ""
                               << QStringList{"Daily stand-up notes", "Weekly planning", "Morning yoga",
                                              "Monthly budget review"}
                               << 4;
    QTest::newRow("project") << "allActive" << 2 << "" << "" << "" << QStringList() << 10;
    // The project itself matches, but the active lens leaves archived tasks out, so the two
    // together give nothing.
    QTest::newRow("archived project, archived task") << "allActive" << 4 << "" << "" << "" << QStringList() << 0;
    QTest::newRow("priority") << "allActive" << 0 << "urgent" << "" << ""
                              << QStringList{"Finalize landing page copy", "Fix checkout crash on iOS",
                                             "Book flights for the conference", "Prepare the investor pitch deck"}
                              << 4;
    QTest::newRow("Turkish tag") << "allActive" << 0 << "" << "müşteri" << ""
                                 << QStringList{"Finalize landing page copy", "Send invoice to Acme",
                                                "Reply to client feedback"}
                                 << 3;
    // Tags match regardless of case, here with a Turkish dotless i at the end.
    QTest::newRow("Turkish tag, other case") << "allActive" << 0 << "" << "Toplantı" << "" << QStringList() << 2;
    // Filters combine by narrowing: the inbox row above has 4 tasks, and 3 of them are of low
    // priority.
    QTest::newRow("lens and priority") << "inbox" << 0 << "low" << "" << "" << QStringList() << 3;
    // Gives the same 3 as the tag alone, so every task with this tag belongs to project 1.
    QTest::newRow("project and tag") << "allActive" << 1 << "" << "müşteri" << "" << QStringList() << 3;
    // The query matches the name of a task's project, and in lower case although the project is
    // written "Mobil Uygulama".
    QTest::newRow("search by project name") << "allActive" << 0 << "" << "" << "mobil uygulama" << QStringList() << 10;
}

void StudioDerivedTest::filtersAndLenses()
{
    QFETCH(QString, lens);
    QFETCH(int, project);
    QFETCH(QString, priority);
    QFETCH(QString, tag);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    QFETCH(int, count);
    TaskStudioViewModel &vm = m_shared->viewModel();
    // The fixture is shared, so filters left by the previous row would otherwise narrow this one.
    vm.clearAllFilters();
    vm.setSelectedLensText(lens);
    if (project)
        vm.setSelectedProjectFilterID(demoProject(project));
    vm.setSelectedPriorityFilterText(priority);
    vm.setSelectedTagFilterText(tag);
    vm.setSearchQuery(search);
    // Compares order as well as content. Rows without titles rely on the count and on the
    // comparison with the engines.
    if (!expected.isEmpty())
        QCOMPARE(titles(vm.filteredTasks()), expected);
    QCOMPARE(vm.filteredTasks().size(), count);
    compareWithFreshCalls(vm, m_shared->timers().now());
}

void StudioDerivedTest::lensCountsOfTheDemo()
{
    StudioFixture fixture;
    const TaskStudioViewModel &vm = fixture.viewModel();
    const QList<QPair<QString, int>> expected = {{"allActive", 28}, {"inbox", 4},    {"upcoming7Days", 10},
                                                 {"recurring", 4},  {"blocked", 3},  {"deepFocusOnly", 7}};
    for (const auto &[lens, count] : expected)
        QCOMPARE(vm.countForLens(lens), count);
    // Unknown lens text counts nothing instead of falling back to a default lens such as allActive
    // with its 28.
    QCOMPARE(vm.countForLens(QStringLiteral("nonsense")), 0);
    QCOMPARE(vm.inProgressCount(), 2);
    QCOMPARE(titles(vm.overdueTasks()), QStringList({"Fix checkout crash on iOS", "Send invoice to Acme"}));
}

void StudioDerivedTest::searchMatchingNothing()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Taken before the search as a baseline for the values that must ignore it.
    QList<qint64> counts;
    for (const TaskSmartLens lens : TaskSmartLens::allCases())
        counts << vm.countForLens(lens);
    const std::optional<PelkTaskItem> next = vm.nextBestTask();
    const qint64 inProgress = vm.inProgressCount();
    QVERIFY(next);
    // The demo must have overdue tasks at first, or the empty list after the search would prove
    // nothing.
    QVERIFY(!vm.overdueTasks().isEmpty());

    vm.setSearchQuery(QStringLiteral("qqxqqz"));
    QVERIFY(vm.filteredTasks().isEmpty());
    QVERIFY(vm.overdueTasks().isEmpty());
    QVERIFY(vm.todayTasksOfFiltered().isEmpty());
    // Matches by index, which works because both loops walk allCases() in the same order.
    for (int i = 0; i < counts.size(); ++i)
        QCOMPARE(vm.countForLens(TaskSmartLens::allCases()[i]), counts[i]);
    QCOMPARE(vm.nextBestTask(), next);
    QCOMPARE(vm.inProgressCount(), inProgress);
}

void StudioDerivedTest::selectionAndProjects()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    vm.setSelectedTaskID(demoTask(13));
    QCOMPARE(vm.selectedTask()->title, QStringLiteral("Idea: dark mode for the dashboard"));
    // The task is deleted behind the selection's back, by a direct workspace change rather than
    // through a delete operation that could tidy up the selection.
    QVERIFY(vm.mutateWorkspace(QStringLiteral("Delete task"), QStringLiteral("Görevi sil"), [](TaskWorkspaceSnapshot &w) {
        w.tasks.removeIf([](const PelkTaskItem &t) { return t.id == demoTask(13); });
    }));
    // The ID outlives its task: selectedTaskID() still holds a value while selectedTask() is
    // empty. Code that needs the task must test the latter.
    QVERIFY(vm.selectedTaskID());
    QVERIFY(!vm.selectedTask());
    // Text that is no valid ID clears the selection; it does not keep the previous one.
    vm.setSelectedTaskIDText(QStringLiteral("not an id"));
    QVERIFY(!vm.selectedTaskID());

    QStringList active;
    for (const TaskProject &p : vm.activeProjects())
        active << p.name;
    // The archived project is missing from the active list but can still be looked up by its ID,
    // as the next check shows. An empty or unknown ID yields no project.
    QCOMPARE(active, QStringList({"Website Relaunch", "Mobil Uygulama", "Personal"}));
    QCOMPARE(vm.project(demoProject(4))->name, QStringLiteral("Legacy Portal"));
    QVERIFY(!vm.project(std::nullopt));
    QVERIFY(!vm.project(QUuid::createUuid()));
}

void StudioDerivedTest::selectedDaySessionsAndBlocks()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Breaks are left out; the two sessions starting at 09:30 keep their
    // stored order behind the earlier one.
    QStringList goals;
    for (const CompletedFocusSession &s : vm.completedFocusSessionsForSelectedDay())
        goals << s.goalText;
    QCOMPARE(goals, QStringList({"Finalize landing page copy", "Update hero illustrations", "Inbox triage"}));

    QStringList blocks;
    for (const TimeBlockSlot &b : vm.blocksForSelectedDay())
        blocks << b.title;
    QCOMPARE(blocks, QStringList({"Finalize landing page copy", "Review pull request #482",
                                  "Migrate analytics to the new SDK", "Inbox zero"}));

    // Switching the day must announce the derived values exactly once, although both the sessions
    // and the blocks depend on it.
    QSignalSpy derived(&vm, &TaskStudioViewModel::derivedValuesChanged);
    vm.setSelectedDayKey(QStringLiteral("2025-03-13"));
    QCOMPARE(derived.count(), 1);
    QCOMPARE(vm.blocksForSelectedDay().size(), 1);
    QCOMPARE(vm.blocksForSelectedDay().first().title, QStringLiteral("Design API schema"));
    // The 13th has a block but no session, and the 11th below has a session, so the two lists are
    // shown to follow the day independently.
    QVERIFY(vm.completedFocusSessionsForSelectedDay().isEmpty());
    vm.setSelectedDayKey(QStringLiteral("2025-03-11"));
    QCOMPARE(vm.completedFocusSessionsForSelectedDay().size(), 1);

    // Equal starts keep their workspace order.
    QVERIFY(vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        // Prepending reverses the order of the calls: "Early twin", added second, ends up ahead of
        // "Late twin" in the workspace. Both start at minute 600, so only a stable sort lists them
        // that way.
        w.timeBlocks.prepend(TimeBlockSlot(QUuid::createUuid(), std::nullopt, "Late twin", std::nullopt, "2025-03-11",
                                           600, 30, false));
        w.timeBlocks.prepend(TimeBlockSlot(QUuid::createUuid(), std::nullopt, "Early twin", std::nullopt,
                                           "2025-03-11", 600, 30, false));
        // Stored last but starting at minute 360, so it must come first. This shows that the list
        // is sorted by start and not merely kept in stored order.
        w.timeBlocks.append(TimeBlockSlot(QUuid::createUuid(), std::nullopt, "Dawn", std::nullopt, "2025-03-11", 360,
                                          30, false));
    }));
    blocks.clear();
    for (const TimeBlockSlot &b : vm.blocksForSelectedDay())
        blocks << b.title;
    QCOMPARE(blocks, QStringList({"Dawn", "Early twin", "Late twin"}));
}

void StudioDerivedTest::computedOncePerInput()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Reads everything three times, so a value that is not cached would raise its counter by more
    // than one. The badge title and the live status have no counter of their own here; they are
    // read to show that they do not trigger extra work in the others.
    const auto read = [&] {
        for (int i = 0; i < 3; ++i) {
            vm.filteredTasks();
            vm.overdueTasks();
            vm.todayTasksOfFiltered();
            vm.nextBestTask();
            vm.menuBarBadgeTitle();
            vm.buildLiveStatus();
            vm.dailyShutdownSummary();
            for (const TaskSmartLens lens : TaskSmartLens::allCases())
                vm.countForLens(lens);
        }
    };
    // The first read fills the caches. The counters are copied after it, so later checks measure
    // differences and do not depend on how much work the start-up took.
    read();
    const TaskStudioViewModel::DerivedComputations start = vm.derivedComputations();
    read();
    // The clock goes from 10:30 to 10:40. The engines take the current time, but a step within the
    // day must not make the cached values stale.
    fixture.timers().advance(10min); // the same day
    read();
    QCOMPARE(vm.derivedComputations().filter, start.filter);
    QCOMPARE(vm.derivedComputations().lensCounts, start.lensCounts);
    QCOMPARE(vm.derivedComputations().rankedQueue, start.rankedQueue);
    QCOMPARE(vm.derivedComputations().todayList, start.todayList);
    QCOMPARE(vm.derivedComputations().dailyShutdown, start.dailyShutdown);

    // A filter change recomputes only what the filters feed.
    vm.setSearchQuery(QStringLiteral("api"));
    read();
    // Nine reads have been made by now, yet the filter ran just once more, for the new search
    // text.
    QCOMPARE(vm.derivedComputations().filter, start.filter + 1);
    QCOMPARE(vm.derivedComputations().todayList, start.todayList + 1);
    QCOMPARE(vm.derivedComputations().lensCounts, start.lensCounts);
    QCOMPARE(vm.derivedComputations().rankedQueue, start.rankedQueue);
    QCOMPARE(vm.derivedComputations().dailyShutdown, start.dailyShutdown);

    // A workspace change recomputes everything once; the filtered lists and
    // the ranking came with its publish, from the store's thread.
    QVERIFY(vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) { w.tasks.removeLast(); }));
    read();
    // Still one above the start, the step counted for the search. If the view model filtered again
    // itself instead of taking the published list, this would be two.
    QCOMPARE(vm.derivedComputations().filter, start.filter + 1);
    QCOMPARE(vm.derivedComputations().todayList, start.todayList + 1);
    // One step covers all lenses together, although read() asks for each of them in turn.
    QCOMPARE(vm.derivedComputations().lensCounts, start.lensCounts + 1);
    QCOMPARE(vm.derivedComputations().rankedQueue, start.rankedQueue);
    QCOMPARE(vm.derivedComputations().dailyShutdown, start.dailyShutdown + 1);
}

// The starts sit on both edges of a day and in its middle, because overdue and today depend on
// where midnight falls in the calendar's zone and not in UTC.
void StudioDerivedTest::equalsFreshCalls_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("advanceSeconds");
    // Local times in Istanbul (UTC+3).
    QTest::newRow("00:00:01") << PelkTest::utc("2025-03-11T21:00:01Z") << 0;
    QTest::newRow("10:30") << PelkTest::demoNow() << 0;
    QTest::newRow("23:59:59") << PelkTest::utc("2025-03-12T20:59:59Z") << 0;
    // Two seconds take the clock from 23:59:59 on the 12th to 00:00:01 on the 13th, so next to no
    // time passes and the date alone makes the cached values stale.
    QTest::newRow("across midnight") << PelkTest::utc("2025-03-12T20:59:59Z") << 2;
    // Istanbul's offset does not change, so 86400 seconds lead to 10:30 on the next day.
    QTest::newRow("a day later") << PelkTest::demoNow() << 86400;
}

void StudioDerivedTest::equalsFreshCalls()
{
    QFETCH(QDateTime, start);
    QFETCH(int, advanceSeconds);
    StudioFixture fixture({.now = start});
    TaskStudioViewModel &vm = fixture.viewModel();
    compareWithFreshCalls(vm, fixture.timers().now()); // fills the caches
    if (advanceSeconds) {
        // Each row that advances crosses exactly one midnight, so a second signal would mean the
        // change was announced twice.
        QSignalSpy day(&vm, &TaskStudioViewModel::dayChanged);
        fixture.timers().advance(std::chrono::seconds(advanceSeconds));
        QCOMPARE(day.count(), 1);
        // The caches were filled for the old day. Values kept past midnight would differ from the
        // engines here.
        compareWithFreshCalls(vm, fixture.timers().now());
        // The metrics moved to the new day with it.
        QCOMPARE(vm.metrics(), TaskAnalyticsEngine::computeMetrics(vm.workspace(), vm.todayFocusSlices(),
                                                                   fixture.timers().now(), PelkTest::demoCalendar()));
        // The day the planner shows stays where the user left it.
        QCOMPARE(vm.selectedDayKey(), FocusStorageService::dayKey(start, PelkTest::demoCalendar()));
    }
}

void StudioDerivedTest::clearAllFiltersAnnouncesEveryFilter()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Pointers to the change signals, so that one loop can watch them all. The trailing underscore
    // avoids Qt's signals keyword, which is a macro.
    const QList<void (TaskStudioViewModel::*)()> signals_ = {
        &TaskStudioViewModel::selectedLensChanged, &TaskStudioViewModel::selectedProjectFilterIDChanged,
        &TaskStudioViewModel::selectedPriorityFilterChanged, &TaskStudioViewModel::selectedTagFilterChanged,
        &TaskStudioViewModel::searchQueryChanged};
    // QSignalSpy can be neither copied nor moved, so the vector holds pointers to the spies.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto s : signals_)
        spies.push_back(std::make_unique<QSignalSpy>(&vm, s));
    vm.clearAllFilters(); // nothing set: still five announcements
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 1);

    // Sets a lens, a priority and a search together. The count of 1 confirms that they are in
    // force before they are cleared.
    vm.setSelectedLens(TaskSmartLens::inbox);
    vm.setSelectedPriorityFilter(TaskPriority::low);
    vm.setSearchQuery("call");
    QCOMPARE(vm.filteredTasks().size(), 1);
    vm.clearAllFilters();
    // 28 is the count of the active lens without filters, so nothing of the previous selection is
    // left. The lens goes back to allActive, while the other filters become empty.
    QCOMPARE(vm.filteredTasks().size(), 28);
    QCOMPARE(vm.selectedLens(), TaskSmartLens::allActive);
    QVERIFY(!vm.selectedPriorityFilter() && !vm.selectedProjectFilterID() && !vm.selectedTagFilter());
    QVERIFY(vm.searchQuery().isEmpty());
}

// Uses the full application class of the linked Qt modules, unlike a test with a guiless main.
QTEST_MAIN(StudioDerivedTest)
#include "tst_studio_derived.moc"
