/*
 * Checks the figures worked out from a task workspace: the day's metrics from TaskAnalyticsEngine,
 * and the end-of-day summary with its Markdown export from TaskSmartFilterEngine. The tests build
 * tasks with small helpers, wrap them in a workspace snapshot and pass it in together with a "now"
 * and a Calendar, so the results do not hang on the machine's clock or zone. Expected numbers are
 * worked out by hand from the listed tasks, so changing a stamp, an estimate or a helper's default
 * shifts them. The standup tests chain two steps: the summary built first is the input of the
 * export.
 */
#include "AnalyticsTestData.h"
#include "TestSupport.h"

#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSmartFilterEngine.h"

#include <QtTest>

#include <limits>

using namespace PelkTest;

namespace {

const Calendar kIstanbul(zone("Europe/Istanbul"));
const Calendar kNewYork(zone("America/New_York"));
// A fixed Saturday. Date keys and standup texts below spell out 2026-03-14, so moving this date
// breaks them.
const QDate kToday(2026, 3, 14);

// Counts in local calendar days and wall-clock time: ist(-1, 23, 59, 59) is the last second before
// ist(0, 0), today's first instant.
QDateTime ist(int daysFromToday, int h, int m = 0, int s = 0)
{
    return kIstanbul.instant(kToday.addDays(daysFromToday), QTime(h, m, s));
}

// Status and stamp are set independently, so a test can build tasks that contradict themselves:
// done without a stamp, or open with one.
PelkTaskItem completedAt(int n, TaskStatus status, const std::optional<QDateTime> &when)
{
    PelkTaskItem t = makeTask(n, QStringLiteral("done %1").arg(n), status);
    t.completedAt = when;
    return t;
}

PelkTaskItem dueAt(int n, const QDateTime &when, qint64 estimate = 30)
{
    PelkTaskItem t = makeTask(n, QStringLiteral("due %1").arg(n));
    t.dueDate = when;
    t.estimatedMinutes = estimate;
    return t;
}

// Keeps the order of the list, so comparing titles checks the sorting as well as the membership.
QStringList titles(const QList<PelkTaskItem> &tasks)
{
    QStringList out;
    for (const PelkTaskItem &t : tasks)
        out << t.title;
    return out;
}
} // namespace

// QtTest runs the private slots in the order declared here. shutdownFocus_data() is no test of its
// own: it supplies the rows for shutdownFocus(), and only the name suffix ties the two together.
class TaskMetricsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyWorkspace();
    void completionWindows();
    void sevenDayWindowAcrossDaylightSaving();
    void overdueAndTodayLoad();
    void estimationAccuracy();
    void rollups();
    void absurdValuesDoNotStopTheCount();
    void shutdownSummary();
    void shutdownFocus_data();
    void shutdownFocus();
    void standupGolden();
    void standupEmptyDay();
};

void TaskMetricsTest::emptyWorkspace()
{
    TaskWorkspaceSnapshot w = makeWorkspace({}, {});
    const CombinedProductivityMetrics m = TaskAnalyticsEngine::computeMetrics(w, {}, ist(0, 10), kIstanbul);
    // Two values are not zero even without tasks: the capacity of 360 minutes, and an accuracy of
    // 100, which is the result when no finished task can be measured.
    QCOMPARE(m, CombinedProductivityMetrics(0, 0, 0, 0, 0, 360, 0, 100, 0, 0, {}));
    QVERIFY(!m.isOverbookedToday());
}

void TaskMetricsTest::completionWindows()
{
    const QList<PelkTaskItem> tasks{
        completedAt(1, TaskStatus::done, ist(0, 0, 0, 0)), // first second of today
        completedAt(2, TaskStatus::done, ist(-1, 23, 59, 59)), // last second of yesterday
        completedAt(3, TaskStatus::archived, ist(0, 9)), // archived counts as completed
        completedAt(4, TaskStatus::done, ist(-6, 0)), // the window's first instant
        completedAt(5, TaskStatus::done, ist(-7, 0)), // seven days ago: outside
        completedAt(6, TaskStatus::done, ist(2, 12)), // in the future: in the seven days, not today
        completedAt(7, TaskStatus::done, std::nullopt),
        completedAt(8, TaskStatus::todo, ist(0, 8)), // open, whatever its stamp says
    };
    const CombinedProductivityMetrics m =
        TaskAnalyticsEngine::computeMetrics(makeWorkspace({}, tasks), {}, ist(0, 10), kIstanbul);
    // Tasks 1 and 3. The stamp decides the day and the status decides whether it counts, so task 8
    // is left out although it is stamped today.
    QCOMPARE(m.completedTodayCount, 2);
    // Tasks 1, 2, 3, 4 and 6. The window has a lower bound only: task 6 lies two days ahead and is
    // still in it, while task 7 has no stamp to place.
    QCOMPARE(m.completedLast7DaysCount, 5);
    QCOMPARE(m.totalOpenTasks, 1);

    // The same instants seen from UTC: 00:00 in Istanbul is 21:00 the day
    // before, so the first task is no longer today's.
    const CombinedProductivityMetrics utcView =
        TaskAnalyticsEngine::computeMetrics(makeWorkspace({}, tasks), {}, ist(0, 10), Calendar());
    // Only the archived task is left: 09:00 in Istanbul is 06:00 UTC on the same date.
    QCOMPARE(utcView.completedTodayCount, 1);
}

void TaskMetricsTest::sevenDayWindowAcrossDaylightSaving()
{
    // Clocks spring forward in New York on 8 March: the window still opens at
    // local midnight six days back, not 144 hours before today's start.
    const auto ny = [](int day, int h, int m) { return kNewYork.instant(QDate(2026, 3, day), QTime(h, m)); };
    // New York is at UTC−5 on 4 March and at UTC−4 on 10 March. Going back 144 hours from midnight
    // on the 10th lands at 23:00 on the 3rd, which would wrongly let in the second task, at 23:59.
    const QList<PelkTaskItem> tasks{completedAt(1, TaskStatus::done, ny(4, 0, 0)),
                                    completedAt(2, TaskStatus::done, ny(3, 23, 59))};
    const CombinedProductivityMetrics m =
        TaskAnalyticsEngine::computeMetrics(makeWorkspace({}, tasks), {}, ny(10, 9, 0), kNewYork);
    QCOMPARE(m.completedLast7DaysCount, 1);
}

void TaskMetricsTest::overdueAndTodayLoad()
{
    PelkTaskItem pinned = makeTask(1, "pinned, nearly done");
    pinned.isPinnedToday = true;
    pinned.trackedFocusSeconds = 28 * 60; // 30 − 28 = 2, raised to 5
    // Neither pinned nor given a due date here: being in progress is enough to put its minutes on
    // today's load.
    PelkTaskItem running = makeTask(2, "running over", TaskStatus::inProgress);
    running.trackedFocusSeconds = 40 * 60; // past its estimate: still 5
    const QList<PelkTaskItem> tasks{
        pinned, running,
        dueAt(3, ist(0, 0), 45), // due at today's first instant: today, not overdue
        dueAt(4, ist(-1, 23, 59), 20), // overdue
        dueAt(5, ist(0, 23, 59), 10), // later today
        dueAt(6, ist(1, 0), 100), // tomorrow: not on today's list
        completedAt(7, TaskStatus::done, ist(0, 8)),
    };
    TaskWorkspaceSnapshot w = makeWorkspace({}, tasks);
    // Index 6 is task 7, the last of the list above. Reordering that list would give this due date
    // to another task and change the overdue count.
    w.tasks[6].dueDate = ist(-3, 9); // completed: never overdue
    w.settings.dailyCapacityMinutes = 30; // assigned unclamped; reported as 60
    const CombinedProductivityMetrics m = TaskAnalyticsEngine::computeMetrics(w, {}, ist(0, 10), kIstanbul);
    QCOMPARE(m.overdueCount, 1);
    // One term per task 1 to 5, in list order. What remains of each estimate is added, with a
    // floor of 5 minutes, and the overdue task weighs on today as well.
    QCOMPARE(m.plannedMinutesToday, 5 + 5 + 45 + 20 + 10);
    QCOMPARE(m.dailyCapacityMinutes, 60);
    // The percentage uses the raised capacity; dividing by the assigned 30 would give 283.
    QCOMPARE(m.capacityUtilizationPercent, 142); // 85 / 60 = 141.67 %
    QVERIFY(m.isOverbookedToday());
}

void TaskMetricsTest::estimationAccuracy()
{
    const auto finished = [](int n, qint64 estimate, double tracked) {
        // Twenty days back, well outside the seven-day window: accuracy is measured over finished
        // tasks whatever their age.
        PelkTaskItem t = completedAt(n, TaskStatus::done, ist(-20, 9));
        t.estimatedMinutes = estimate;
        t.trackedFocusSeconds = tracked;
        return t;
    };
    const auto accuracy = [](const QList<PelkTaskItem> &tasks) {
        return TaskAnalyticsEngine::computeMetrics(makeWorkspace({}, tasks), {}, ist(0, 10), kIstanbul)
            .estimationAccuracyPercent;
    };
    // An hour tracked on an open task. If it were counted, the last check below would fall under
    // 100.
    PelkTaskItem open = makeTask(9, "open");
    open.trackedFocusSeconds = 3600;
    // The smaller of estimate and tracked time is divided by the larger, so 30 / 45 = 66.7 % comes
    // out the same in both directions and never exceeds 100.
    QCOMPARE(accuracy({finished(1, 45, 30 * 60)}), 67); // under-run
    QCOMPARE(accuracy({finished(1, 30, 45 * 60)}), 67); // over-run, same ratio
    // The ratios are averaged per task and the half is rounded up. Dividing summed minutes instead
    // would give 45 / 90 = 50.
    QCOMPARE(accuracy({finished(1, 30, 30 * 60), finished(2, 60, 15 * 60)}), 63); // (1 + 0.25) / 2 = 62.5 %
    QCOMPARE(accuracy({finished(1, 30, 59), open}), 100); // too little tracked; open tasks never count
}

// Covers which tasks, projects and activity slices reach a project's rollup, how the rollups are
// sorted, and when tracked time turns into revenue.
void TaskMetricsTest::rollups()
{
    TaskProject a = makeProject(1, "Alpha", true, 0); // billable at rate 0: no revenue
    TaskProject b = makeProject(2, "Beta", false, 200); // not billable: no revenue
    TaskProject c = makeProject(3, "Gamma", true, 100);
    TaskProject archived = makeProject(4, "Archived");
    archived.isArchived = true;
    TaskProject e = makeProject(5, "Epsilon");
    const auto inProject = [](int n, const TaskProject &p, TaskStatus status, double tracked = 0) {
        PelkTaskItem t = makeTask(n, QStringLiteral("t%1").arg(n), status);
        t.projectID = p.id;
        t.trackedFocusSeconds = tracked;
        return t;
    };
    const QList<PelkTaskItem> tasks{
        inProject(1, a, TaskStatus::todo), inProject(2, a, TaskStatus::done),
        inProject(3, a, TaskStatus::archived, 999 * 60), // left out of the rollup only
        inProject(4, b, TaskStatus::todo, 30 * 60), // 30 tracked minutes = 1800 s
        inProject(5, e, TaskStatus::todo, 10 * 60), inProject(6, e, TaskStatus::review, 5 * 60),
        inProject(7, archived, TaskStatus::todo),
    };
    // Slices find their project by name, ignoring case: the 20 minutes of "alpha" and the 10 of
    // "ALPHA" together make Alpha's 1800 s.
    const QList<ActivitySlice> slices{
        makeSlice("alpha", FocusCategory::deepWork, ist(0, 9), ist(0, 9, 20)),
        makeSlice("ALPHA", FocusCategory::distraction, ist(0, 9, 20), ist(0, 9, 30)), // any category counts
        makeSlice("Alpha", FocusCategory::deepWork, ist(0, 11), ist(0, 10)), // backwards: nothing
        makeSlice("Epsilon", FocusCategory::research, ist(0, 8), ist(0, 8, 30)),
    };
    const CombinedProductivityMetrics m =
        TaskAnalyticsEngine::computeMetrics(makeWorkspace({a, b, c, archived, e}, tasks), slices, ist(0, 10), kIstanbul);
    // Alpha, Beta and Epsilon tie at 1800 s: two tasks before one, then the
    // stored order; Gamma has no tasks but still a rollup; no archived project.
    QStringList names;
    for (const ProjectProductivityRollup &r : m.projectRollups)
        names << r.projectName;
    QCOMPARE(names, (QStringList{"Alpha", "Epsilon", "Beta", "Gamma"}));
    // Two tasks, one of them done, and 60 estimated minutes: the archived task 3 adds neither to
    // the counts nor its 999 minutes to the tracked time, which stays 0.
    QCOMPARE(m.projectRollups[0], ProjectProductivityRollup(a.id, "Alpha", a.colorHex, 2, 1, 60, 0, 1800, true, 0));
    QCOMPARE(m.projectRollups[0].completionRatio(), 0.5);
    QCOMPARE(m.projectRollups[0].estimatedBillableRevenue(), 0.0);
    // Epsilon has 15 minutes from its tasks (900 s) and 30 from activity (1800 s). The larger one
    // is taken, not the sum of 2700, so work recorded in both places is not counted twice.
    QCOMPARE(m.projectRollups[1].combinedTrackedSeconds(), 1800.0);
    QCOMPARE(m.projectRollups[1].trackedFocusMinutes, 15);
    QCOMPARE(m.projectRollups[2].estimatedBillableRevenue(), 0.0);
    QCOMPARE(m.projectRollups[3], ProjectProductivityRollup(c.id, "Gamma", c.colorHex, 0, 0, 0, 0, 0, true, 100));
    // With no tasks the ratio is 0 rather than a division by zero.
    QCOMPARE(m.projectRollups[3].completionRatio(), 0.0);
    // Archived tasks still count for the totals.
    QCOMPARE(m.totalTaskFocusMinutes, 999 + 30 + 10 + 5);
    // 90 tracked minutes are 1.5 hours, at a rate of 100 per hour.
    QCOMPARE(ProjectProductivityRollup(c.id, "Gamma", 0, 1, 0, 0, 90, 0, true, 100).estimatedBillableRevenue(), 150.0);
}

void TaskMetricsTest::absurdValuesDoNotStopTheCount()
{
    // One such task strains the conversion, since the largest double divided by 60 is far beyond
    // qint64. The second strains the addition, since twice the largest qint64 does not fit either.
    // Totals must stop at the maximum instead of wrapping to a negative number.
    PelkTaskItem huge = completedAt(1, TaskStatus::done, ist(0, 9));
    huge.trackedFocusSeconds = std::numeric_limits<double>::max();
    huge.completedPomodoros = std::numeric_limits<qint64>::max();
    PelkTaskItem more = huge;
    more.id = fixedId(2);
    const CombinedProductivityMetrics m =
        TaskAnalyticsEngine::computeMetrics(makeWorkspace({}, {huge, more}), {}, ist(0, 10), kIstanbul);
    QCOMPARE(m.totalTaskFocusMinutes, std::numeric_limits<qint64>::max());
    QCOMPARE(m.totalCompletedPomodoros, std::numeric_limits<qint64>::max());
    // An ordinary estimate divided by an enormous tracked time rounds to 0.
    QCOMPARE(m.estimationAccuracyPercent, 0);
    // The summary must hold the same limit when both sources are huge, the tasks' time and the
    // activity's 1e300 seconds.
    const DailyShutdownSummary s =
        TaskSmartFilterEngine::buildDailyShutdown(makeWorkspace({}, {huge, more}), makeFocusSummary(1e300, 1e300), ist(0, 10), kIstanbul);
    QCOMPARE(s.totalFocusedMinutesToday, std::numeric_limits<qint64>::max());
}

void TaskMetricsTest::shutdownSummary()
{
    // Stored after the pinned task but expected before it, so the check on unfinished titles
    // proves that the summary sorts them.
    PelkTaskItem urgent = dueAt(1, ist(-1, 18), 40);
    urgent.title = "overdue urgent";
    urgent.priority = TaskPriority::urgent;
    PelkTaskItem pinned = makeTask(2, "pinned");
    pinned.isPinnedToday = true;
    PelkTaskItem tomorrow = dueAt(3, ist(1, 0), 30);
    tomorrow.trackedFocusSeconds = 28 * 60;
    PelkTaskItem doneTomorrow = dueAt(6, ist(1, 12), 60);
    doneTomorrow.status = TaskStatus::done;
    const QList<PelkTaskItem> tasks{
        completedAt(10, TaskStatus::done, ist(-1, 22)), // yesterday
        completedAt(11, TaskStatus::archived, ist(0, 9)),
        completedAt(12, TaskStatus::done, std::nullopt),
        pinned, urgent, tomorrow,
        dueAt(4, ist(1, 23, 59), 50), // tomorrow's last minute
        dueAt(5, ist(2, 0), 45), // the day after
        doneTomorrow,
        completedAt(13, TaskStatus::done, ist(0, 23, 59)),
    };
    TaskWorkspaceSnapshot w = makeWorkspace({}, tasks);
    w.settings.dailyCapacityMinutes = 300;
    // "Now" is 21:00, yet the task stamped 23:59 counts as completed today: the whole local day is
    // taken, not the time up to now.
    const DailyShutdownSummary s = TaskSmartFilterEngine::buildDailyShutdown(w, std::nullopt, ist(0, 21), kIstanbul);
    QCOMPARE(s.dateKey, QStringLiteral("2026-03-14"));
    QCOMPARE(s.tomorrowKey, QStringLiteral("2026-03-15"));
    QCOMPARE(titles(s.completedToday), (QStringList{"done 11", "done 13"}));
    QCOMPARE(titles(s.unfinishedTodayOrOverdue), (QStringList{"overdue urgent", "pinned"}));
    // Task 3 has 30 − 28 = 2 minutes left, raised to 5, and task 4 brings 50. Midnight ending
    // tomorrow is the bound that keeps out task 5, and the finished task adds nothing.
    QCOMPARE(s.tomorrowScheduledMinutes, 5 + 50);
    QCOMPARE(s.dailyCapacityMinutes, 300);
    QCOMPARE(s.focusScorePercent, 0);

    // Around a change of the clocks the keys still name local days.
    const QDateTime lateOnShortDay = kNewYork.instant(QDate(2026, 3, 8), QTime(23, 30));
    const DailyShutdownSummary ny = TaskSmartFilterEngine::buildDailyShutdown(makeWorkspace({}, {}), std::nullopt,
                                                                              lateOnShortDay, kNewYork);
    QCOMPARE(ny.dateKey, QStringLiteral("2026-03-08"));
    QCOMPARE(ny.tomorrowKey, QStringLiteral("2026-03-09"));
}

void TaskMetricsTest::shutdownFocus_data()
{
    // Column types must match the QFETCH types in shutdownFocus() exactly. That is why the rows
    // wrap plain numbers in qint64: an int literal would not be accepted for the column.
    QTest::addColumn<std::optional<FocusSummary>>("summary");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("score");
    // Finished tasks track 45 and 30 minutes.
    QTest::newRow("no summary") << std::optional<FocusSummary>() << qint64(75) << qint64(0);
    // Activity has 60 productive minutes, fewer than the tasks' 75, so the larger figure stands.
    // The score is a separate ratio, 3600 / 4800 = 75 %.
    QTest::newRow("an hour of activity") << std::optional(makeFocusSummary(4800, 3600)) << qint64(75) << qint64(75);
    // Here activity is the larger source, 100 minutes against 75; the two are not added to 175.
    QTest::newRow("100 productive minutes") << std::optional(makeFocusSummary(6000, 6000)) << qint64(100) << qint64(100);
    // A total of zero seconds must give a score of 0, not a division by zero.
    QTest::newRow("nothing tracked") << std::optional(makeFocusSummary(0, 0)) << qint64(75) << qint64(0);
    QTest::newRow("30 of 40 minutes") << std::optional(makeFocusSummary(2400, 1800)) << qint64(75) << qint64(75);
}

void TaskMetricsTest::shutdownFocus()
{
    QFETCH(std::optional<FocusSummary>, summary);
    QFETCH(qint64, minutes);
    QFETCH(qint64, score);
    // The two tasks give the 75 minutes that four of the five rows expect; changing either one
    // means changing those rows.
    PelkTaskItem a = completedAt(1, TaskStatus::done, ist(0, 9));
    a.trackedFocusSeconds = 45 * 60;
    PelkTaskItem b = completedAt(2, TaskStatus::done, ist(0, 11));
    b.trackedFocusSeconds = 30 * 60;
    const DailyShutdownSummary s =
        TaskSmartFilterEngine::buildDailyShutdown(makeWorkspace({}, {a, b}), summary, ist(0, 18), kIstanbul);
    QCOMPARE(s.totalFocusedMinutesToday, minutes);
    QCOMPARE(s.focusScorePercent, score);
}

void TaskMetricsTest::standupGolden()
{
    PelkTaskItem written = completedAt(1, TaskStatus::done, ist(0, 9));
    written.title = "Write report";
    written.trackedFocusSeconds = 45 * 60;
    PelkTaskItem shipped = completedAt(2, TaskStatus::archived, ist(0, 11));
    // Non-ASCII letters, a dash and asterisks, which mean emphasis in Markdown: the stored texts
    // pin down how such a title is exported.
    shipped.title = QString::fromUtf8("Sürüm 1.2 — yayın *notları*");
    shipped.trackedFocusSeconds = 89; // 1.48 minutes
    PelkTaskItem login = dueAt(3, ist(0, 8), 40);
    login.title = "Fix login";
    login.priority = TaskPriority::urgent;
    PelkTaskItem review = makeTask(4, "Review PR #42", TaskStatus::inProgress);
    review.priority = TaskPriority::low;
    review.trackedFocusSeconds = 12 * 60;
    const TaskWorkspaceSnapshot w = makeWorkspace({}, {written, shipped, login, review});
    const DailyShutdownSummary s =
        TaskSmartFilterEngine::buildDailyShutdown(w, makeFocusSummary(3600, 2700), ist(0, 18), kIstanbul);
    // Compared character by character with the stored text, so any change to wording, spacing or
    // the tasks above needs both fixtures updated. The flag picks the language: false for English,
    // true for Turkish.
    QCOMPARE(TaskSmartFilterEngine::exportShutdownStandupMarkdown(s, false),
             QString::fromUtf8(readFile(testFixture("analytics/standup-en.md"))));
    QCOMPARE(TaskSmartFilterEngine::exportShutdownStandupMarkdown(s, true),
             QString::fromUtf8(readFile(testFixture("analytics/standup-tr.md"))));
}

void TaskMetricsTest::standupEmptyDay()
{
    const DailyShutdownSummary s =
        TaskSmartFilterEngine::buildDailyShutdown(makeWorkspace({}, {}), std::nullopt, ist(0, 18), kIstanbul);
    // With nothing to report, the completed section stays and shows a placeholder, no section for
    // unfinished work is written, and the text ends in a single newline.
    QCOMPARE(TaskSmartFilterEngine::exportShutdownStandupMarkdown(s, false),
             QString::fromUtf8("## Daily Shutdown Summary — 2026-03-14\n\n"
                               "- **Completed Tasks:** 0 · **Focused Time:** 0m · **PelkFocus Score:** 0%\n\n"
                               "### Completed Today\n"
                               "- *(No completed tasks yet)*\n"));
    // Turkish changes more than the words: the percent sign goes before the number, and minutes
    // are written "dk" after a space.
    QCOMPARE(TaskSmartFilterEngine::exportShutdownStandupMarkdown(s, true),
             QString::fromUtf8("## Gün Sonu Özeti — 2026-03-14\n\n"
                               "- **Tamamlanan Görev:** 0 · **Odak Süresi:** 0 dk · **PelkFocus Skoru:** %0\n\n"
                               "### Bugün Bitirilenler\n"
                               "- *(Henüz tamamlanan görev yok)*\n"));
}

// Runs with a QCoreApplication only, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TaskMetricsTest)
#include "tst_taskmetrics.moc"
