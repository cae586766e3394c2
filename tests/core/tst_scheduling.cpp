/*
 * Pins down how tasks are scored, ordered, blocked, placed in a day and repeated, and how project
 * rules are merged, by comparing engine results with values worked out by hand. The helpers build
 * tasks, dependency graphs and busy blocks from short texts, and ids are derived from names, so a
 * test can refer to a task that another helper made. Tests pass in a fixed instant and calendar
 * where the call takes them, so results do not depend on the machine's clock or zone. The today
 * list, the queue and the day plan are expected to follow the scores, so changing one weight can
 * move results well beyond the score tests.
 */
#include "engine/TaskSchedulingEngine.h"

#include "TestSupport.h"

#include <QtTest>

#include <limits>

// Lets a Calendar be a test data column, which QtTest stores as a meta type. The macro has to
// stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(Calendar)

namespace {

// New York: day boundaries differ from UTC by 4 to 5 hours, and 8 March 2026
// is the day its clocks jump from 02:00 to 03:00.
const Calendar kNewYork(PelkTest::zone("America/New_York"));
// Shared creation time of the tasks built by makeTask. As the queue breaks equal scores by age,
// tests about ties either overwrite createdAt or rely on list order.
const QDateTime kCreated = QDateTime(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());

// Turns a wall-clock time in the calendar's zone into an instant. The hour defaults to 09:00, so
// rows that give just a date mean nine in the morning there, which is a different UTC time before
// and after a clock change.
QDateTime local(const Calendar &calendar, int y, int mo, int d, int h = 9, int mi = 0)
{
    return calendar.instant(QDate(y, mo, d), QTime(h, mi));
}

// Every test names its tasks; the id follows from the name.
QUuid idOf(const QString &name)
{
    // A version 5 UUID is a hash of namespace and name, so one name gives the same id in every run
    // and two tasks with one name share an id. repeatedIdsDoNotFail depends on that.
    return QUuid::createUuidV5(QUuid(QStringLiteral("{6ba7b811-9dad-11d1-80b4-00c04fd430c8}")), name);
}

// With the defaults a task scores 74: 56 for medium priority and 18 for the schedule quadrant.
// Many expected values below are that base plus or minus one term. The 30 is the estimate in
// minutes, followed by zero tracked seconds and zero completed pomodoros, so an unmodified task
// asks the day planner for a 30-minute block.
PelkTaskItem makeTask(const QString &name, TaskStatus status = TaskStatus::todo,
                      TaskPriority priority = TaskPriority::medium,
                      EisenhowerQuadrant quadrant = EisenhowerQuadrant::schedule)
{
    return PelkTaskItem(idOf(name), name, QString(), status, priority, quadrant, TaskEnergyLevel::medium, std::nullopt, {},
                        {}, {}, 30, 0, 0, std::nullopt, TaskRecurrenceRule::none, TaskFocusShieldProfile(), false, kCreated,
                        kCreated);
}

// Works on a copy and appends to whatever prerequisites the task already has. Repeated names stay
// repeated and a name needs no matching task, which the tests use for duplicate and dangling
// prerequisites.
PelkTaskItem blockedBy(PelkTaskItem task, const QStringList &blockers)
{
    for (const QString &b : blockers)
        task.blockedByTaskIDs.append(idOf(b));
    return task;
}

// Keeps the order of the list, so comparing titles checks order as well as membership.
QStringList titles(const QList<PelkTaskItem> &tasks)
{
    QStringList out;
    for (const PelkTaskItem &t : tasks)
        out.append(t.title);
    return out;
}

// "B>A C>B": B is blocked by A, C by B; tasks are created in order of first
// mention. A name ending in "!" is a done task; a blocker starting with "?" is
// an id without a task.
QList<PelkTaskItem> graph(const QString &edges)
{
    QList<PelkTaskItem> tasks;
    // Finds a task by name or appends it, and returns its index. The "!" counts just on the first
    // mention: once the name exists, its status is left as it is.
    const auto ensure = [&](QString name) -> qsizetype {
        const bool done = name.endsWith(QLatin1Char('!'));
        if (done)
            name.chop(1);
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (tasks.at(i).title == name)
                return i;
        }
        tasks.append(makeTask(name, done ? TaskStatus::done : TaskStatus::todo));
        return tasks.size() - 1;
    };
    for (const QString &edge : edges.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList ends = edge.split(QLatin1Char('>'));
        // An index is kept rather than a reference because the call for the blocker may append to
        // the list and move its elements.
        const qsizetype from = ensure(ends.at(0));
        QString blocker = ends.at(1);
        // An unknown blocker gets an id but no task: "D>?gone" gives D the id of "gone", which no
        // lookup in the list can find.
        if (blocker.startsWith(QLatin1Char('?')))
            blocker.remove(0, 1);
        else
            blocker = tasks.at(ensure(blocker)).title;
        // Edges add up in the order written and are not deduplicated, so "X>A X>C X>A" leaves X
        // with three prerequisites: A, C, A.
        tasks[from].blockedByTaskIDs.append(idOf(blocker));
    }
    return tasks;
}

// Changes every task with that title and does nothing when none matches, so a misspelt name would
// go unnoticed here.
void setStatus(QList<PelkTaskItem> &tasks, const QString &name, TaskStatus status)
{
    for (PelkTaskItem &t : tasks) {
        if (t.title == name)
            t.status = status;
    }
}

} // namespace

// QtTest runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for its namesake. The class has no members and no init step, so the tests share no changing
// state and can be run singly.
class SchedulingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scoreTerms_data();
    void scoreTerms();
    void scoreDependentsAndBlockers();
    void scoresOfManyEqualOnePerTask();
    void todayList();
    void queueOrderAndFilter();
    void blockersAndBlockedState();
    void cycleCheck_data();
    void cycleCheck();
    void newlyUnblocked();
    void repeatedIdsDoNotFail();

    void timeboxPlacement_data();
    void timeboxPlacement();
    void timeboxSkipsScheduledDoneAndBlocked();
    void timeboxExtremeEffort();

    void nextOccurrenceDue_data();
    void nextOccurrenceDue();
    void nextOccurrenceFields();
    void mergeRules();
};

void SchedulingTest::scoreTerms_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<double>("expected");

    // Now is 00:30 on 9 March in New York (04:30 UTC): every day boundary
    // below is a local midnight, which UTC arithmetic would place elsewhere.
    const int todo = TaskStatus::todo, medium = TaskPriority::medium, schedule = EisenhowerQuadrant::schedule;
    // A default QDateTime is invalid. scoreTerms takes that as "no due date" and leaves the
    // optional unset, so these rows get no due term at all.
    const QDateTime none;
    const auto ny = [](int d, int h, int mi = 0) { return local(kNewYork, 2026, 3, d, h, mi); };
    // 112 for urgent plus 32 for doNow.
    QTest::newRow("urgent doNow") << todo << int(TaskPriority::urgent) << int(EisenhowerQuadrant::doNow) << false << none << 144.0;
    QTest::newRow("high delegate") << todo << int(TaskPriority::high) << int(EisenhowerQuadrant::delegate) << false << none << 92.0;
    // Low gives 28 and eliminate takes 12 away, so this quadrant lowers the score instead of
    // adding less.
    QTest::newRow("low eliminate") << todo << int(TaskPriority::low) << int(EisenhowerQuadrant::eliminate) << false << none << 16.0;
    // The base of 74 plus 45 for work in progress.
    QTest::newRow("in progress") << int(TaskStatus::inProgress) << medium << schedule << false << none << 119.0;
    QTest::newRow("pinned") << todo << medium << schedule << true << none << 100.0;
    QTest::newRow("review adds nothing") << int(TaskStatus::review) << medium << schedule << false << none << 74.0;
    // 74 - 120 = -46. The status alone brings the full penalty, with no prerequisite listed, and
    // the result may go below zero.
    QTest::newRow("blocked status") << int(TaskStatus::blocked) << medium << schedule << false << none << -46.0;
    // 00:10 less 1200 seconds is 23:50 on 8 March. Less than an hour has passed, yet it counts as
    // one day overdue because calendar days are compared, not elapsed hours: 74 + 60 + 6 = 140.
    QTest::newRow("due 20 minutes ago, yesterday") << todo << medium << schedule << false << ny(9, 0, 10).addSecs(-1200) << 140.0;
    QTest::newRow("3 days overdue") << todo << medium << schedule << false << ny(6, 12) << 152.0;
    // The overdue term is 60 plus 6 for each day, here 60 + 24 = 84. The due time is one minute
    // before midnight, so the row also fixes where the fourth day begins.
    QTest::newRow("4 days overdue") << todo << medium << schedule << false << ny(5, 23, 59) << 158.0;
    QTest::newRow("5 days overdue") << todo << medium << schedule << false << ny(4, 0) << 164.0;
    // The same value as for 5 days: the overdue term stops growing at 90, so an old task cannot
    // climb without limit.
    QTest::newRow("10 days overdue") << todo << medium << schedule << false << ny(1, 0) << 164.0;
    // Midnight today already belongs to today, although it lies before now. It earns the 42 for
    // due today and not the overdue term.
    QTest::newRow("due at today's midnight") << todo << medium << schedule << false << ny(9, 0) << 116.0;
    QTest::newRow("due late today") << todo << medium << schedule << false << ny(9, 23, 59) << 116.0;
    // The first instant of the next local day drops the term from 42 to 20.
    QTest::newRow("tomorrow") << todo << medium << schedule << false << ny(10, 0) << 94.0;
    QTest::newRow("in 2 days") << todo << medium << schedule << false << ny(11, 18) << 84.0;
    // Two and three days ahead both give 10. The last minute of 12 March still counts, and the
    // midnight that follows in the next row gives nothing.
    QTest::newRow("in 3 days") << todo << medium << schedule << false << ny(12, 23, 59) << 84.0;
    QTest::newRow("in 4 days") << todo << medium << schedule << false << ny(13, 0) << 74.0;
    // Done replaces the sum rather than adding to it: with urgent, doNow, pinned and overdue all
    // set, the score is still exactly -10000.
    QTest::newRow("done, pinned and overdue") << int(TaskStatus::done) << int(TaskPriority::urgent)
                                              << int(EisenhowerQuadrant::doNow) << true << ny(1, 0) << -10000.0;
    QTest::newRow("archived") << int(TaskStatus::archived) << medium << schedule << false << none << -10000.0;
}

void SchedulingTest::scoreTerms()
{
    QFETCH(int, status);
    QFETCH(int, priority);
    QFETCH(int, quadrant);
    QFETCH(bool, pinned);
    QFETCH(QDateTime, due);
    QFETCH(double, expected);
    // The columns hold plain ints, so the values are cast back to their enum cases here.
    PelkTaskItem task = makeTask(QStringLiteral("T"), TaskStatus::Case(status), TaskPriority::Case(priority),
                                 EisenhowerQuadrant::Case(quadrant));
    task.isPinnedToday = pinned;
    if (due.isValid())
        task.dueDate = due;
    const QDateTime now = local(kNewYork, 2026, 3, 9, 0, 30);
    // The task is the sole entry in the list, so no dependent or prerequisite can change the score
    // and each row shows its own terms alone.
    QCOMPARE(TaskSchedulingEngine::priorityScore(task, {task}, now, kNewYork), expected);
}

// Dependents raise a task's score and open prerequisites lower it, and both are looked up in the
// list passed along. The tasks cover the cases that must not count: a done dependent, an unknown
// id, and done or archived prerequisites.
void SchedulingTest::scoreDependentsAndBlockers()
{
    const QDateTime now = local(kNewYork, 2026, 3, 9, 10);
    // The worked example: urgent, doNow, in progress, pinned, due today, two open dependents.
    PelkTaskItem lead = makeTask(QStringLiteral("lead"), TaskStatus::inProgress, TaskPriority::urgent, EisenhowerQuadrant::doNow);
    lead.isPinnedToday = true;
    lead.dueDate = local(kNewYork, 2026, 3, 9, 17);
    // "twice" names the lead two times but is one dependent, and "finished" is done and so not
    // counted. That leaves "twice" and "once", hence 2 × 14 for the lead.
    const QList<PelkTaskItem> tasks{
        lead,
        blockedBy(makeTask(QStringLiteral("twice")), {QStringLiteral("lead"), QStringLiteral("lead")}),
        blockedBy(makeTask(QStringLiteral("once")), {QStringLiteral("lead")}),
        blockedBy(makeTask(QStringLiteral("finished"), TaskStatus::done), {QStringLiteral("lead")}),
        blockedBy(makeTask(QStringLiteral("dangling")), {QStringLiteral("nobody")}),
        blockedBy(makeTask(QStringLiteral("after done")), {QStringLiteral("finished")}),
        blockedBy(makeTask(QStringLiteral("after archived")), {QStringLiteral("shelved")}),
        makeTask(QStringLiteral("shelved"), TaskStatus::archived),
    };
    const auto score = [&](int i) { return TaskSchedulingEngine::priorityScore(tasks.at(i), tasks, now, kNewYork); };
    QCOMPARE(score(0), 285.0);              // 112 + 32 + 45 + 26 + 42 + 2 × 14
    QCOMPARE(score(1), 74.0 - 120);         // an open prerequisite holds it back
    QCOMPARE(score(2), 74.0 - 120);
    QCOMPARE(score(3), -10000.0);
    QCOMPARE(score(4), 74.0);               // an unknown id neither blocks nor counts
    QCOMPARE(score(5), 74.0);               // done and archived prerequisites no longer block
    QCOMPARE(score(6), 74.0);
    QCOMPARE(score(7), -10000.0);
    // The score depends on the list it is given: alone, the lead has no dependents.
    QCOMPARE(TaskSchedulingEngine::priorityScore(lead, {lead}, now, kNewYork), 257.0);
}

// The batch call must agree with scoring one task at a time, so a change to one path without the
// other fails here.
void SchedulingTest::scoresOfManyEqualOnePerTask()
{
    const QDateTime now = local(kNewYork, 2026, 3, 9, 10);
    // First mention fixes the indexes used below: B is 0, A is 1, C is 2, D is 3, E is 4 and F,
    // which is done, is 5. "gone" adds no task.
    QList<PelkTaskItem> all = graph(QStringLiteral("B>A C>B D>?gone E>F!"));
    all[0].status = TaskStatus::inProgress;
    all[0].dueDate = local(kNewYork, 2026, 3, 8, 12);
    all[1].priority = TaskPriority::urgent;
    all.append(makeTask(QStringLiteral("shelved"), TaskStatus::archived));
    // A subset scored against the whole list, one not in it, and a repeat.
    QList<PelkTaskItem> some{all[2], all[0], all[4], makeTask(QStringLiteral("outsider")), all[2], all.last()};
    // The outsider is missing from the full list, yet its own prerequisite A is in it and open, so
    // it has to be held back like a listed task.
    some[3].blockedByTaskIDs.append(idOf(QStringLiteral("A")));
    const QList<double> scores = TaskSchedulingEngine::priorityScores(some, all, now, kNewYork);
    QCOMPARE(scores.size(), some.size());
    // Results are matched by position, so the repeated C needs its own score in both places and
    // the output must keep the order of the input.
    for (qsizetype i = 0; i < some.size(); ++i)
        QCOMPARE(scores[i], TaskSchedulingEngine::priorityScore(some[i], all, now, kNewYork));
    QVERIFY(TaskSchedulingEngine::priorityScores({}, all, now, kNewYork).isEmpty());
    // some[1] is B. Against an empty list its prerequisite A cannot be found, so both calls have
    // to treat B as free and without dependents.
    QCOMPARE(TaskSchedulingEngine::priorityScores(some, {}, now, kNewYork).at(1),
             TaskSchedulingEngine::priorityScore(some[1], {}, now, kNewYork));
}

// The list takes tasks that are in progress, pinned, overdue or due today, and leaves out done
// ones even when pinned. It is ordered by falling score.
void SchedulingTest::todayList()
{
    const QDateTime now = local(kNewYork, 2026, 3, 9, 12);
    const auto dated = [&](const QString &name, const QDateTime &due, TaskPriority p = TaskPriority::medium) {
        PelkTaskItem t = makeTask(name, TaskStatus::todo, p);
        t.dueDate = due;
        return t;
    };
    PelkTaskItem pinned = makeTask(QStringLiteral("pinned"));
    pinned.isPinnedToday = true;
    PelkTaskItem pinnedToo = makeTask(QStringLiteral("pinned too"));
    pinnedToo.isPinnedToday = true;
    PelkTaskItem donePinned = makeTask(QStringLiteral("done pinned"), TaskStatus::done);
    donePinned.isPinnedToday = true;
    const QList<PelkTaskItem> tasks{
        dated(QStringLiteral("tomorrow"), local(kNewYork, 2026, 3, 10, 0, 5)),
        pinned,                                                                    // 100
        dated(QStringLiteral("earlier today"), local(kNewYork, 2026, 3, 9, 0, 5)), // 116
        makeTask(QStringLiteral("plain")),
        makeTask(QStringLiteral("working"), TaskStatus::inProgress),               // 119
        donePinned,
        dated(QStringLiteral("overdue low"), local(kNewYork, 2026, 3, 8, 23, 0), TaskPriority::low), // 28 + 18 + 66
        pinnedToo,                                                                 // 100, after "pinned"
        dated(QStringLiteral("late tonight"), local(kNewYork, 2026, 3, 9, 23, 59)), // 116, after "earlier today"
    };
    // Expected scores are 119, 116, 116, 112, 100 and 100. Both ties come out in the order of the
    // input list. "tomorrow" misses by five minutes past midnight, and "plain" has nothing that
    // ties it to today.
    QCOMPARE(titles(TaskSchedulingEngine::todayTasks(tasks, now, kNewYork)),
             QStringList({QStringLiteral("working"), QStringLiteral("earlier today"), QStringLiteral("late tonight"),
                          QStringLiteral("overdue low"), QStringLiteral("pinned"), QStringLiteral("pinned too")}));
    QVERIFY(TaskSchedulingEngine::todayTasks({}, now, kNewYork).isEmpty());
}

// The queue is ordered by falling score, then by age with the oldest first, then by place in the
// list. The flag decides whether blocked tasks are included; done ones stay out either way.
void SchedulingTest::queueOrderAndFilter()
{
    const QDateTime now = local(kNewYork, 2026, 3, 9, 12);
    // Takes the task by value and returns the changed copy, so it can wrap makeTask and blockedBy
    // inside the list. Just the day in January differs, as age is what breaks ties.
    const auto created = [](PelkTaskItem t, int day) {
        t.createdAt = QDateTime(QDate(2026, 1, day), QTime(8, 0), QTimeZone::utc());
        return t;
    };
    // The tasks are listed out of order on purpose of the check: "young" comes first but was
    // created last among those at 74, and "low" is among the oldest yet ranks below them because
    // score goes before age.
    const QList<PelkTaskItem> tasks{
        created(makeTask(QStringLiteral("young")), 7),                                      // 74, youngest
        created(makeTask(QStringLiteral("newer")), 5),                                      // 74
        created(makeTask(QStringLiteral("older")), 2),                                      // 74, older
        created(makeTask(QStringLiteral("same age A")), 3),                                 // 74
        created(makeTask(QStringLiteral("done"), TaskStatus::done), 1),
        created(makeTask(QStringLiteral("urgent"), TaskStatus::todo, TaskPriority::urgent), 9), // 130
        created(makeTask(QStringLiteral("status blocked"), TaskStatus::blocked), 1),        // -46
        created(blockedBy(makeTask(QStringLiteral("waiting")), {QStringLiteral("newer")}), 1), // -46
        created(makeTask(QStringLiteral("same age B")), 3),                                 // 74, after A
        created(makeTask(QStringLiteral("low"), TaskStatus::todo, TaskPriority::low), 1),   // 46
    };
    // "newer" gains 14 from its dependent: 88.
    QCOMPARE(titles(TaskSchedulingEngine::rankedActionableQueue(tasks, false, now, kNewYork)),
             QStringList({QStringLiteral("urgent"), QStringLiteral("newer"), QStringLiteral("older"),
                          QStringLiteral("same age A"), QStringLiteral("same age B"), QStringLiteral("young"),
                          QStringLiteral("low")}));
    // With the flag set, the two blocked tasks join at the end with -46 each. Both were created on
    // the same day, so list order puts "status blocked" before "waiting".
    QCOMPARE(titles(TaskSchedulingEngine::rankedActionableQueue(tasks, true, now, kNewYork)),
             QStringList({QStringLiteral("urgent"), QStringLiteral("newer"), QStringLiteral("older"),
                          QStringLiteral("same age A"), QStringLiteral("same age B"), QStringLiteral("young"),
                          QStringLiteral("low"), QStringLiteral("status blocked"), QStringLiteral("waiting")}));
}

void SchedulingTest::blockersAndBlockedState()
{
    // X ends up with the prerequisites A, B, gone, C and A again. B is done, and C waits for X in
    // turn, so the list holds a loop that these direct lookups have to cope with.
    const QList<PelkTaskItem> tasks = graph(QStringLiteral("X>A X>B! X>?gone X>C X>A C>X"));
    const PelkTaskItem &x = tasks.at(0);
    // In listing order, a repeated prerequisite twice; done and unknown ones left out.
    QCOMPARE(titles(TaskSchedulingEngine::unresolvedBlockers(x, tasks)),
             QStringList({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("A")}));
    QVERIFY(TaskSchedulingEngine::isBlocked(x, tasks));
    const PelkTaskItem a = tasks.at(1);
    QVERIFY(!TaskSchedulingEngine::isBlocked(a, tasks));
    QVERIFY(TaskSchedulingEngine::unresolvedBlockers(a, tasks).isEmpty());
    PelkTaskItem flagged = a;
    flagged.status = TaskStatus::blocked;
    QVERIFY(TaskSchedulingEngine::isBlocked(flagged, tasks));
    // Only done/unknown prerequisites left: free to work on.
    const PelkTaskItem y = blockedBy(makeTask(QStringLiteral("Y")), {QStringLiteral("B"), QStringLiteral("gone")});
    QVERIFY(!TaskSchedulingEngine::isBlocked(y, tasks));
}

// Each row asks whether adding "task is blocked by blocker" would close a loop, which holds when
// following prerequisites from the blocker leads back to the task.
void SchedulingTest::cycleCheck_data()
{
    QTest::addColumn<QString>("edges");
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<bool>("cycle");

    // The list is empty here, so a task that blocks itself must be recognised from the two ids
    // alone.
    QTest::newRow("a task blocking itself") << QString() << QStringLiteral("A") << QStringLiteral("A") << true;
    QTest::newRow("direct back edge") << QStringLiteral("B>A") << QStringLiteral("A") << QStringLiteral("B") << true;
    QTest::newRow("no path back") << QStringLiteral("B>C") << QStringLiteral("A") << QStringLiteral("B") << false;
    // From E the walk goes D, C, B and reaches A, so a check of direct prerequisites alone would
    // miss it.
    QTest::newRow("long chain back") << QStringLiteral("B>A C>B D>C E>D") << QStringLiteral("A") << QStringLiteral("E") << true;
    // C already waits for A through B. The new edge is a shortcut in the same direction, and A has
    // no prerequisites to follow, so no loop arises.
    QTest::newRow("same direction again") << QStringLiteral("B>A C>B") << QStringLiteral("C") << QStringLiteral("A") << false;
    // A finished task no longer blocks, but its edges still count for loops. B leads on to A even
    // though A is done.
    QTest::newRow("through a done task") << QStringLiteral("B>A! C>B") << QStringLiteral("A") << QStringLiteral("C") << true;
    QTest::newRow("through an unknown id") << QStringLiteral("C>?D") << QStringLiteral("A") << QStringLiteral("C") << false;
    // B and C already block each other and A is not reachable from them. A walk that did not
    // remember visited ids would circle there without end.
    QTest::newRow("existing loop elsewhere") << QStringLiteral("B>C C>B D>B") << QStringLiteral("A") << QStringLiteral("D") << false;
    QTest::newRow("existing loop on the path") << QStringLiteral("B>C C>B C>A") << QStringLiteral("A") << QStringLiteral("B") << true;
    // Two ways lead from B to E and then on to A. Meeting E a second time must neither stop the
    // search early nor hide the loop.
    QTest::newRow("diamond") << QStringLiteral("B>C B>D C>E D>E E>A") << QStringLiteral("A") << QStringLiteral("B") << true;
}

void SchedulingTest::cycleCheck()
{
    QFETCH(QString, edges);
    QFETCH(QString, task);
    QFETCH(QString, blocker);
    QFETCH(bool, cycle);
    QCOMPARE(TaskSchedulingEngine::wouldCreateCycle(idOf(task), idOf(blocker), graph(edges)), cycle);
}

// Finds the tasks that completing one task sets free: open ones that list it and have no other
// open prerequisite. The completed task is left out of the count even though the list still shows
// it as open.
void SchedulingTest::newlyUnblocked()
{
    // C is being completed, so it is still open in the list.
    QList<PelkTaskItem> tasks = graph(QStringLiteral("X>C X>D Y>C Z!>C W>C W>?gone V>D"));
    setStatus(tasks, QStringLiteral("Y"), TaskStatus::blocked); // flagged, and still freed by C
    auto freed = [&] { return titles(TaskSchedulingEngine::tasksNewlyUnblocked(idOf(QStringLiteral("C")), tasks)); };
    // X still waits for D, Z is done already, and V does not list C. W also names an unknown id,
    // which does not hold it back.
    QCOMPARE(freed(), QStringList({QStringLiteral("Y"), QStringLiteral("W")}));
    // The lambda captures the list by reference, so the next call sees D as done. X now has C as
    // its last open prerequisite and joins, in list order. V stays out because it was not waiting
    // for C.
    setStatus(tasks, QStringLiteral("D"), TaskStatus::done);
    QCOMPARE(freed(), QStringList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("W")}));
    QVERIFY(TaskSchedulingEngine::tasksNewlyUnblocked(idOf(QStringLiteral("nothing")), tasks).isEmpty());
}

void SchedulingTest::repeatedIdsDoNotFail()
{
    // Two records with one id: lookups pick one of them and carry on.
    PelkTaskItem open = makeTask(QStringLiteral("twin"));
    PelkTaskItem done = makeTask(QStringLiteral("twin"), TaskStatus::done);
    const PelkTaskItem dependent = blockedBy(makeTask(QStringLiteral("dep")), {QStringLiteral("twin")});
    // Three records share the id of "twin": one open, one done, and one that waits for "dep",
    // which itself waits for "twin".
    const QList<PelkTaskItem> tasks{open, done, dependent, blockedBy(open, {QStringLiteral("dep")})};
    const QDateTime now = local(kNewYork, 2026, 3, 9, 12);
    // Which record a lookup finds is left open: none is returned if it is the done one, one if it
    // is open. The duplicates must not add up to more.
    QVERIFY(TaskSchedulingEngine::unresolvedBlockers(dependent, tasks).size() <= 1);
    QVERIFY(TaskSchedulingEngine::wouldCreateCycle(idOf(QStringLiteral("twin")), idOf(QStringLiteral("dep")), tasks));
    // The size is 3 because just the done record drops out. Records with the same id are not
    // folded into one, and the flag keeps the blocked ones in.
    QCOMPARE(TaskSchedulingEngine::rankedActionableQueue(tasks, true, now, kNewYork).size(), 3);
    QCOMPARE(TaskSchedulingEngine::todayTasks(tasks, now, kNewYork).size(), 0);
}

namespace {

// The day key planned by the tests below. Its form must match the dates in the block texts, since
// blocks are assigned to days by this string.
const QString kDay = QStringLiteral("2026-03-09");

// "09:00+47" is a 47-minute block at 09:00 on kDay; a leading date puts it on that day instead.
TimeBlockSlot blockFrom(const QString &text, int n)
{
    // A space marks a leading date. For "2026-03-10 09:00+480" the date is taken off first, so the
    // time part is then the first entry in both forms.
    QStringList parts = text.split(QLatin1Char(' '));
    const QString day = parts.size() == 2 ? parts.takeFirst() : kDay;
    const QStringList startAndLength = parts.first().split(QLatin1Char('+'));
    const QTime start = QTime::fromString(startAndLength.at(0), QStringLiteral("HH:mm"));
    // Slots store the start as minutes after midnight: "09:00+47" gives 540 and 47, so it ends at
    // 587, which is 09:47. No task id is set, so these blocks take up time without marking a task
    // as planned.
    return TimeBlockSlot(idOf(QStringLiteral("block %1").arg(n)), std::nullopt, QStringLiteral("busy"), std::nullopt, day,
                         start.hour() * 60 + start.minute(), startAndLength.at(1).toInt(), false);
}

QStringList ranges(const QList<TimeBlockSlot> &blocks)
{
    QStringList out;
    for (const TimeBlockSlot &b : blocks)
        out.append(b.formattedRange());
    return out;
}

} // namespace

void SchedulingTest::timeboxPlacement_data()
{
    QTest::addColumn<QStringList>("estimates"); // "minutes" or "minutes/tracked minutes", in queue order
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("startHour");
    QTest::addColumn<int>("endHour");
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    // 200 minutes are cut to the longest block of 120 and 10 are raised to the shortest of 15, so
    // the day runs 09:00, 09:30, 11:30 and ends at 11:45.
    QTest::newRow("back to back, capped and raised")
        << QStringList{"30", "200", "10"} << none << 9 << 18 << false
        << QStringList{"09:00-09:30", "09:30-11:30", "11:30-11:45"};
    // The same lengths with 10 minutes between new blocks: 09:30 becomes 09:40, and 11:40 becomes
    // 11:50.
    QTest::newRow("break buffer between new blocks")
        << QStringList{"30", "200", "10"} << none << 9 << 18 << true
        << QStringList{"09:00-09:30", "09:40-11:40", "11:50-12:05"};
    // 09:00 plus 47 minutes is 09:47, rounded up to 09:50. With the 10-minute buffer added after
    // an existing block, the start would be 10:00 instead.
    QTest::newRow("existing end rounded up to 5, no buffer after it")
        << QStringList{"30"} << QStringList{"09:00+47"} << 9 << 18 << true << QStringList{"09:50-10:20"};
    QTest::newRow("right after an existing block")
        << QStringList{"30"} << QStringList{"09:00+30"} << 9 << 18 << true << QStringList{"09:30-10:00"};
    // The existing block runs from 09:30 to 17:30 and leaves two gaps of 30 minutes. The 60-minute
    // task fits neither, and the tasks behind it in the queue still get their turn.
    QTest::newRow("too long is skipped, shorter ones take the gaps")
        << QStringList{"60", "30", "30"} << QStringList{"09:30+480"} << 9 << 18 << false
        << QStringList{"09:00-09:30", "17:30-18:00"};
    // The existing blocks are given out of time order, so the planner cannot rely on their order.
    // The free hour is 17:00 to 18:00: 120 minutes do not fit, and the hour before the 19:00 block
    // is outside the working day.
    QTest::newRow("evening block does not extend the window")
        << QStringList{"120", "60"} << QStringList{"19:00+60", "09:00+480"} << 9 << 18 << false
        << QStringList{"17:00-18:00"};
    // The block began before the working day and ends at 08:00 plus 83 minutes, 09:23. The part
    // inside the window counts as busy, and rounding gives 09:25.
    QTest::newRow("block reaching into the window")
        << QStringList{"30"} << QStringList{"08:00+83"} << 9 << 18 << false << QStringList{"09:25-09:55"};
    QTest::newRow("fully booked") << QStringList{"30"} << QStringList{"09:00+480", "17:00+60"} << 9 << 18 << true << none;
    // Time left is the estimate less the tracked minutes: 60 - 50 = 10 and 30 - 100 = -70 are both
    // raised to 15, while 90 - 30 = 60 is used as it is.
    QTest::newRow("tracked time shortens the block")
        << QStringList{"60/50", "30/100", "90/30"} << none << 9 << 18 << false
        << QStringList{"09:00-09:15", "09:15-09:30", "09:30-10:30"};
    QTest::newRow("other days' blocks are free time")
        << QStringList{"30"} << QStringList{"2026-03-10 09:00+480"} << 9 << 18 << false << QStringList{"09:00-09:30"};
    // 270 minutes are placed although the test sets the daily capacity to 60. The last task needs
    // 120 but just 30 remain before 12:00, so it is dropped rather than shortened.
    QTest::newRow("short window, capacity not consulted")
        << QStringList{"120", "120", "30", "120"} << none << 7 << 12 << false
        << QStringList{"07:00-09:00", "09:00-11:00", "11:00-11:30"};
}

void SchedulingTest::timeboxPlacement()
{
    QFETCH(QStringList, estimates);
    QFETCH(QStringList, existing);
    QFETCH(int, startHour);
    QFETCH(int, endHour);
    QFETCH(bool, buffer);
    QFETCH(QStringList, expected);

    QList<PelkTaskItem> tasks;
    for (int i = 0; i < estimates.size(); ++i) {
        const QStringList parts = estimates.at(i).split(QLatin1Char('/'));
        PelkTaskItem t = makeTask(QStringLiteral("task %1").arg(i));
        t.estimatedMinutes = parts.at(0).toLongLong();
        // Texts give tracked time in minutes, but the field holds seconds.
        t.trackedFocusSeconds = parts.size() > 1 ? parts.at(1).toDouble() * 60 : 0;
        t.createdAt = kCreated.addSecs(60 * i); // equal scores: the queue keeps this order
        tasks.append(t);
    }
    QList<TimeBlockSlot> blocks;
    for (const QString &b : existing)
        blocks.append(blockFrom(b, int(blocks.size())));
    TaskWorkspaceSettings settings;
    settings.workdayStartHour = startHour;
    settings.workdayEndHour = endHour;
    settings.autoCreateBreakBufferInTimebox = buffer;
    settings.dailyCapacityMinutes = 60;

    // Noon: the morning hours already past are still planned.
    const QList<TimeBlockSlot> placed = TaskSchedulingEngine::autoTimeboxDay(
        kDay, tasks, blocks, settings, local(kNewYork, 2026, 3, 9, 12), kNewYork);
    QStringList wanted;
    // The rows use a plain hyphen for readability, while formattedRange puts an en dash between
    // spaces. An expected range has one hyphen, so replacing them all is enough.
    for (const QString &e : expected)
        wanted.append(QString(e).replace(QLatin1Char('-'), QStringLiteral(" \u2013 ")));
    QCOMPARE(ranges(placed), wanted);
    // Limits that hold for all rows, whatever the expected text says: 15 to 120 minutes for a
    // block, and no end after the working day.
    for (const TimeBlockSlot &b : placed) {
        QVERIFY(b.durationMinutes >= 15 && b.durationMinutes <= 120);
        QVERIFY(b.endMinuteOfDay() <= endHour * 60);
    }
}

// Tasks with a block on the planned day are passed over, as are done and blocked ones. What
// remains is placed by score, around the existing blocks.
void SchedulingTest::timeboxSkipsScheduledDoneAndBlocked()
{
    const QUuid project = idOf(QStringLiteral("project"));
    PelkTaskItem planned = makeTask(QStringLiteral("planned"), TaskStatus::todo, TaskPriority::urgent);
    PelkTaskItem plannedElsewhere = makeTask(QStringLiteral("planned tomorrow"), TaskStatus::todo, TaskPriority::urgent);
    PelkTaskItem best = makeTask(QStringLiteral("best"), TaskStatus::todo, TaskPriority::high);
    best.projectID = project;
    const QList<PelkTaskItem> tasks{
        planned,
        plannedElsewhere,
        makeTask(QStringLiteral("done"), TaskStatus::done, TaskPriority::urgent),
        makeTask(QStringLiteral("flagged"), TaskStatus::blocked, TaskPriority::urgent),
        blockedBy(makeTask(QStringLiteral("waiting"), TaskStatus::todo, TaskPriority::urgent), {QStringLiteral("best")}),
        best,
    };
    // Both urgent tasks have a block, but just the first is on the planned day. The other's block
    // lies on the next day, so that task is still placed on this one.
    const QList<TimeBlockSlot> existing{
        TimeBlockSlot(idOf(QStringLiteral("b1")), planned.id, planned.title, std::nullopt, kDay, 600, 30, true),
        TimeBlockSlot(idOf(QStringLiteral("b2")), plannedElsewhere.id, plannedElsewhere.title, std::nullopt,
                      QStringLiteral("2026-03-10"), 600, 30, false),
    };
    int ids = 0;
    const QList<TimeBlockSlot> placed = TaskSchedulingEngine::autoTimeboxDay(
        kDay, tasks, existing, TaskWorkspaceSettings(), local(kNewYork, 2026, 3, 9, 8), kNewYork,
        [&] { return idOf(QStringLiteral("new %1").arg(++ids)); });
    QCOMPARE(placed.size(), 2);
    QCOMPARE(placed.at(0).taskID, std::optional<QUuid>(plannedElsewhere.id));
    const TimeBlockSlot &b = placed.at(1);
    // Ids are drawn for placed blocks alone. The planned, done and blocked tasks used up none, so
    // the second block has the second id.
    QCOMPARE(b.id, idOf(QStringLiteral("new 2")));
    QCOMPARE(b.taskID, std::optional<QUuid>(best.id));
    QCOMPARE(b.title, QStringLiteral("best"));
    QCOMPARE(b.projectID, std::optional<QUuid>(project));
    QCOMPARE(b.dayKey, kDay);
    QCOMPARE(b.startMinuteOfDay, 10 * 60 + 30); // 09:40 leaves 20 minutes before the 10:00 block
    QCOMPARE(b.durationMinutes, 30);
    QVERIFY(!b.isCompleted);

    const QList<PelkTaskItem> onlyDone{makeTask(QStringLiteral("done"), TaskStatus::done)};
    QVERIFY(TaskSchedulingEngine::autoTimeboxDay(kDay, onlyDone, {}, TaskWorkspaceSettings(), local(kNewYork, 2026, 3, 9),
                                                 kNewYork)
                .isEmpty());
}

void SchedulingTest::timeboxExtremeEffort()
{
    // Assigned fields are not clamped: effort beyond 64-bit minutes must still plan.
    PelkTaskItem huge = makeTask(QStringLiteral("huge tracked"));
    // Tracked time far above the estimate leaves a huge negative remainder, which must become the
    // 15-minute minimum. Converting such a double to an integer before limiting it would be
    // undefined in C++.
    huge.trackedFocusSeconds = 1e300;
    PelkTaskItem negative = makeTask(QStringLiteral("negative tracked"));
    negative.trackedFocusSeconds = -1e300;
    // Subtracting a negative tracked time adds to the largest 64-bit estimate, which would
    // overflow integer arithmetic. The expected result is the 120-minute maximum.
    negative.estimatedMinutes = std::numeric_limits<qint64>::max();
    negative.createdAt = kCreated.addSecs(60);
    const QList<TimeBlockSlot> placed = TaskSchedulingEngine::autoTimeboxDay(
        kDay, {huge, negative}, {}, TaskWorkspaceSettings(), local(kNewYork, 2026, 3, 9), kNewYork);
    QCOMPARE(placed.size(), 2);
    QCOMPARE(placed.at(0).durationMinutes, 15);
    QCOMPARE(placed.at(1).durationMinutes, 120);
}

// The next due date is stepped in the calendar's local time from the old due date, or from the
// completion time when there is none. Wall-clock time is kept across clock changes.
void SchedulingTest::nextOccurrenceDue_data()
{
    QTest::addColumn<Calendar>("calendar");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("customDays");
    QTest::addColumn<QDateTime>("due"); // invalid: no due date
    QTest::addColumn<QDateTime>("completedAt");
    QTest::addColumn<QDateTime>("expected");

    const Calendar ist(PelkTest::zone("Europe/Istanbul"));
    // Weekend days are numbered from Sunday as 1, so 6 and 7 are Friday and Saturday. That differs
    // from QDate::dayOfWeek, where Monday is 1.
    const Calendar friSat(PelkTest::zone("Europe/Istanbul"), {6, 7});
    const Calendar &ny = kNewYork;
    const QDateTime none;
    const QDateTime wed = local(ist, 2026, 3, 4, 14); // 2 March 2026 is a Monday
    // The return type is written out because newRow returns a reference to the row that the <<
    // chain fills. Plain deduction would drop the reference and try to copy the row.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    using R = TaskRecurrenceRule;
    row("daily steps from the due date") << ist << int(R::daily) << 0 << local(ist, 2026, 3, 2) << wed << local(ist, 2026, 3, 3);
    // The seconds are part of the check: 15:42:17 on the day of completion becomes 15:42:17 on the
    // next, not a rounded or default hour.
    row("daily without due date keeps the completion time")
        << ist << int(R::daily) << 0 << none << ist.instant(QDate(2026, 3, 4), QTime(15, 42, 17))
        << ist.instant(QDate(2026, 3, 5), QTime(15, 42, 17));
    row("weekdays Thursday") << ist << int(R::weekdays) << 0 << local(ist, 2026, 3, 5) << wed << local(ist, 2026, 3, 6);
    // 6 March is a Friday, so the step skips Saturday and Sunday and lands on Monday the 9th.
    // Starting from Saturday gives the same Monday.
    row("weekdays Friday") << ist << int(R::weekdays) << 0 << local(ist, 2026, 3, 6) << wed << local(ist, 2026, 3, 9);
    row("weekdays Saturday") << ist << int(R::weekdays) << 0 << local(ist, 2026, 3, 7) << wed << local(ist, 2026, 3, 9);
    // From Thursday the 5th the walk skips Friday and Saturday and stops on Sunday the 8th, a
    // working day in this calendar.
    row("weekdays, Friday-Saturday weekend")
        << friSat << int(R::weekdays) << 0 << local(ist, 2026, 3, 5) << wed << local(ist, 2026, 3, 8);
    row("weekly") << ist << int(R::weekly) << 0 << local(ist, 2026, 3, 2) << wed << local(ist, 2026, 3, 9);
    row("biweekly") << ist << int(R::biweekly) << 0 << local(ist, 2026, 3, 2) << wed << local(ist, 2026, 3, 16);
    // February has no 31st, so the day is cut to the last of the month, the 28th. The leap-year
    // row below gives the 29th.
    row("monthly from 31 January") << ist << int(R::monthly) << 0 << local(ist, 2026, 1, 31) << wed << local(ist, 2026, 2, 28);
    row("monthly from 31 January, leap year")
        << ist << int(R::monthly) << 0 << local(ist, 2028, 1, 31) << wed << local(ist, 2028, 2, 29);
    row("monthly from 31 March") << ist << int(R::monthly) << 0 << local(ist, 2026, 3, 31) << wed << local(ist, 2026, 4, 30);
    row("monthly over the year end") << ist << int(R::monthly) << 0 << local(ist, 2026, 12, 15) << wed << local(ist, 2027, 1, 15);
    row("custom 10 days") << ist << int(R::customDays) << 10 << local(ist, 2026, 3, 2) << wed << local(ist, 2026, 3, 12);
    // An interval below one is treated as one day. Otherwise the next occurrence would fall on the
    // old due date or before it.
    row("custom 0 days steps one") << ist << int(R::customDays) << 0 << local(ist, 2026, 3, 2) << wed << local(ist, 2026, 3, 3);
    row("custom -3 days steps one") << ist << int(R::customDays) << -3 << local(ist, 2026, 3, 2) << wed << local(ist, 2026, 3, 3);
    // New York: clocks go forward on 8 March 2026 and back on 1 November.
    row("daily into the spring-forward day") << ny << int(R::daily) << 0 << local(ny, 2026, 3, 7) << wed << local(ny, 2026, 3, 8);
    // 02:30 does not exist on 8 March, as the clocks go from 02:00 to 03:00. The expected time is
    // the first one after the gap, not 03:30.
    row("daily onto a missing hour") << ny << int(R::daily) << 0 << local(ny, 2026, 3, 7, 2, 30) << wed
                                    << local(ny, 2026, 3, 8, 3, 0);
    row("monthly across spring forward") << ny << int(R::monthly) << 0 << local(ny, 2026, 2, 15) << wed << local(ny, 2026, 3, 15);
    row("weekly across fall back") << ny << int(R::weekly) << 0 << local(ny, 2026, 10, 31, 8, 30) << wed
                                  << local(ny, 2026, 11, 7, 8, 30);
    // 22:00 on 30 January in New York is already 31 January in UTC. Stepping a month in UTC would
    // cut to 28 February there, which is the evening of the 27th locally.
    row("month end in the evening") << ny << int(R::monthly) << 0 << local(ny, 2026, 1, 30, 22) << wed
                                   << local(ny, 2026, 2, 28, 22);
}

void SchedulingTest::nextOccurrenceDue()
{
    QFETCH(Calendar, calendar);
    QFETCH(int, kind);
    QFETCH(int, customDays);
    QFETCH(QDateTime, due);
    QFETCH(QDateTime, completedAt);
    QFETCH(QDateTime, expected);
    PelkTaskItem task = makeTask(QStringLiteral("repeat"));
    // A custom interval needs its number of days and so is built through every(), which also
    // receives the 0 and -3 of the rows. The other kinds follow from the enum value.
    task.recurrence = kind == TaskRecurrenceRule::customDays ? TaskRecurrenceRule::every(customDays)
                                                              : TaskRecurrenceRule(TaskRecurrenceRule::Kind(kind));
    if (due.isValid())
        task.dueDate = due;
    const auto next = TaskSchedulingEngine::nextRecurringOccurrence(task, completedAt, calendar);
    QVERIFY(next);
    QVERIFY(next->dueDate);
    QCOMPARE(*next->dueDate, expected);
    QCOMPARE(calendar.localTime(*next->dueDate), calendar.localTime(expected));
}

// Fixes what a repeated task carries over and what starts afresh. Description, priority, project,
// tags, profile and rule are kept, while progress, prerequisites and the pin are reset.
void SchedulingTest::nextOccurrenceFields()
{
    const Calendar ist(PelkTest::zone("Europe/Istanbul"));
    const QUuid project = idOf(QStringLiteral("project"));
    const TaskFocusShieldProfile profile(false, true, true, true, AmbientSoundProfile::softRain, FocusSessionMode::sprint90);
    PelkTaskItem task(idOf(QStringLiteral("old")), QStringLiteral("Water plants"), QStringLiteral("balcony"),
                      TaskStatus::inProgress, TaskPriority::high, EisenhowerQuadrant(EisenhowerQuadrant::delegate),
                      TaskEnergyLevel::low, project, {QStringLiteral("home")},
                      {TaskSubtask(idOf(QStringLiteral("s1")), QStringLiteral("fill can"), true, 5),
                       TaskSubtask(idOf(QStringLiteral("s2")), QStringLiteral("pour"), false, 3)},
                      {idOf(QStringLiteral("other"))}, 45, 1800, 3, local(ist, 2026, 3, 2), TaskRecurrenceRule::weekly,
                      profile, true, kCreated, kCreated.addDays(1), std::nullopt);
    // Values are assigned after construction to get past its limits. The copy must bring them back
    // into range: the subtask's 0 minutes become 1 and the task's 2000 become 960.
    task.subtasks[1].estimatedMinutes = 0; // assigned, so not clamped
    task.estimatedMinutes = 2000;
    const QDateTime completedAt = local(ist, 2026, 3, 4, 18);
    int ids = 0;
    const auto next = TaskSchedulingEngine::nextRecurringOccurrence(task, completedAt, ist,
                                                                    [&] { return idOf(QStringLiteral("n%1").arg(++ids)); });
    QVERIFY(next);
    QCOMPARE(next->subtasks.size(), 2);
    // Ids are drawn for the subtasks first and for the task last. Changing that order would change
    // these expected ids.
    QCOMPARE(next->subtasks.at(0).id, idOf(QStringLiteral("n1")));
    QCOMPARE(next->subtasks.at(1).id, idOf(QStringLiteral("n2")));
    QCOMPARE(next->id, idOf(QStringLiteral("n3")));
    QCOMPARE(next->subtasks.at(0).title, QStringLiteral("fill can"));
    QVERIFY(!next->subtasks.at(0).isCompleted && !next->subtasks.at(1).isCompleted);
    QCOMPARE(next->subtasks.at(0).estimatedMinutes, 5);
    QCOMPARE(next->subtasks.at(1).estimatedMinutes, 1);
    QCOMPARE(next->title, task.title);
    QCOMPARE(next->notes, task.notes);
    QCOMPARE(next->status, TaskStatus::todo);
    QCOMPARE(next->priority, TaskPriority::high);
    QCOMPARE(next->quadrant, EisenhowerQuadrant::delegate);
    QCOMPARE(next->energyLevel, TaskEnergyLevel::low);
    QCOMPARE(next->projectID, std::optional<QUuid>(project));
    QCOMPARE(next->tags, task.tags);
    QVERIFY(next->blockedByTaskIDs.isEmpty());
    QCOMPARE(next->estimatedMinutes, 960);
    QCOMPARE(next->trackedFocusSeconds, 0.0);
    QCOMPARE(next->completedPomodoros, 0);
    // One week after the old due date of 2 March, although the task was completed on the 4th. Late
    // completion does not shift the rhythm.
    QCOMPARE(next->dueDate, std::optional<QDateTime>(local(ist, 2026, 3, 9)));
    QVERIFY(next->recurrence == TaskRecurrenceRule(TaskRecurrenceRule::weekly));
    QVERIFY(next->focusProfile == profile);
    QVERIFY(!next->isPinnedToday);
    QCOMPARE(next->createdAt, completedAt);
    QCOMPARE(next->updatedAt, completedAt);
    QVERIFY(!next->completedAt);

    task.recurrence = TaskRecurrenceRule::none;
    QVERIFY(!TaskSchedulingEngine::nextRecurringOccurrence(task, completedAt, ist));

    // A calendar whose every day is weekend still ends the weekday walk.
    task.recurrence = TaskRecurrenceRule::weekdays;
    // With seven weekend days no working day is ever found, so the search needs an end of its own.
    // Just a later due date is required, not a certain one.
    const auto always = TaskSchedulingEngine::nextRecurringOccurrence(task, completedAt, Calendar(ist.timeZone(), {1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(always && always->dueDate && *always->dueDate > *task.dueDate);
}

// Existing rules keep their place and are updated from the project of the same name; projects
// without a rule get a new one at the end. Archived projects add none.
void SchedulingTest::mergeRules()
{
    // The flag, the 120.5 and the design category are the same in these projects, so they show up
    // in each rule that a project has updated or created.
    const auto project = [](const QString &name, const QString &bundle, const QString &title, bool archived = false) {
        return TaskProject(idOf(name), name, QString(), 0x5CC4FF, QStringLiteral("folder.fill"), true, 120.5,
                           FocusCategory::design, bundle, title, archived, kCreated);
    };
    const ProjectRule design(idOf(QStringLiteral("rule design")), QStringLiteral("design"), QStringLiteral("com.old"),
                             QStringLiteral("Old title"), FocusCategory::neutral, false, 0);
    const ProjectRule keep(idOf(QStringLiteral("rule keep")), QStringLiteral("Unrelated"), QStringLiteral("x"),
                           QStringLiteral("y"), FocusCategory::deepWork, false, 10);
    const ProjectRule quiet(idOf(QStringLiteral("rule quiet")), QStringLiteral("Quiet"), QStringLiteral("com.quiet"),
                            QStringLiteral("Quiet window"), FocusCategory::neutral, false, 0);
    // The bundle texts carry stray blanks, tabs and line breaks. "  com.figma\n" is trimmed to
    // "com.figma", while texts of white space alone count as empty and leave the old pattern in
    // place.
    const QList<TaskProject> projects{
        project(QStringLiteral("Design"), QStringLiteral("  com.figma\n"), QString()),
        project(QStringLiteral("Ops"), QString(), QStringLiteral("Grafana")),
        project(QStringLiteral("OPS"), QStringLiteral("org.terminal"), QStringLiteral(" ")),
        project(QStringLiteral("Archive"), QStringLiteral("com.archive"), QString(), true),
        project(QStringLiteral("quiet"), QStringLiteral(" \t"), QString()),
        project(QStringLiteral("Writing"), QStringLiteral("\n"), QStringLiteral("  ")),
    };
    int ids = 0;
    const QList<ProjectRule> merged = TaskSchedulingEngine::mergeProjectRules(
        projects, {keep, design, quiet}, [&] { return idOf(QStringLiteral("new rule %1").arg(++ids)); });

    // Three rules went in and two were added, for Ops and Writing. "OPS" finds the rule that "Ops"
    // has just made, so new rules must be visible to later projects in the same pass.
    QCOMPARE(merged.size(), 5);
    QVERIFY(merged.at(0) == keep);
    // Matched without regard to letter case; id and name stay; only non-empty patterns replace.
    QVERIFY(merged.at(1) == ProjectRule(design.id, QStringLiteral("design"), QStringLiteral("com.figma"),
                                        QStringLiteral("Old title"), FocusCategory::design, true, 120.5));
    QVERIFY(merged.at(2) == ProjectRule(quiet.id, QStringLiteral("Quiet"), QStringLiteral("com.quiet"),
                                        QStringLiteral("Quiet window"), FocusCategory::design, true, 120.5));
    // "Ops" creates a rule that "OPS" then updates.
    QVERIFY(merged.at(3) == ProjectRule(idOf(QStringLiteral("new rule 1")), QStringLiteral("Ops"),
                                        QStringLiteral("org.terminal"), QStringLiteral("Grafana"), FocusCategory::design,
                                        true, 120.5));
    // No pattern at all: the name stands in for the window title.
    QVERIFY(merged.at(4) == ProjectRule(idOf(QStringLiteral("new rule 2")), QStringLiteral("Writing"), QString(),
                                        QStringLiteral("Writing"), FocusCategory::design, true, 120.5));
    // Updates keep their ids and the archived project creates nothing, so the generator is called
    // twice.
    QCOMPARE(ids, 2);
    QCOMPARE(TaskSchedulingEngine::mergeProjectRules({}, {keep}), QList<ProjectRule>{keep});
}

// Runs the tests with a QCoreApplication, so no display or GUI platform plugin is needed.
QTEST_GUILESS_MAIN(SchedulingTest)
#include "tst_scheduling.moc"
