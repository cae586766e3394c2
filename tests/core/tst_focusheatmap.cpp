/*
 * Checks how activity slices and finished sessions become a grid of 84 day cells ending on the
 * reference day, with levels, streaks and totals. The helpers place wall-clock times in a named
 * time zone, so results do not depend on the machine's zone or, apart from one check in emptyGrid,
 * on its clock. Two tests probe single rules, the level thresholds and the merging of intervals;
 * the others go through buildSummary, where both act day by day.
 */
#include "AnalyticsTestData.h"
#include "TestSupport.h"

#include "engine/FocusHeatmapEngine.h"
#include "services/DayKey.h"

#include <QtTest>

using namespace PelkTest;

namespace {

// Istanbul keeps one offset all year, so days there are 24 hours long; New York changes its clocks
// and serves the daylight saving test.
const Calendar kIstanbul(zone("Europe/Istanbul"));
const Calendar kNewYork(zone("America/New_York"));

QDateTime local(const Calendar &calendar, const QDate &date, int h, int m = 0)
{
    return calendar.instant(date, QTime(h, m));
}

// The default category counts as focus time, so a test names a category only where it matters.
ActivitySlice slice(const QDateTime &start, const QDateTime &end, FocusCategory category = FocusCategory::deepWork)
{
    return makeSlice(QStringLiteral("P"), category, start, end);
}

// A missing duration and a stored 0.0 are different inputs, hence the optional. The id is null in
// each session made here, so tests cannot tell sessions apart by it.
CompletedFocusSession session(const QDateTime &start, const QDateTime &end, std::optional<double> duration,
                              bool wasBreak = false)
{
    return CompletedFocusSession(QUuid(), start, end, duration, QString(), wasBreak);
}

QList<int> levels(const FocusStreakSummary &s)
{
    QList<int> out;
    for (const HeatmapDayCell &c : s.cells)
        out << c.intensityLevel;
    return out;
}

} // namespace

class FocusHeatmapTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyGrid();
    void intensityThresholds_data();
    void intensityThresholds();
    void mergedDurations_data();
    void mergedDurations();
    void slicesAndSessionsMerge();
    void windowAndCategories();
    void streaks_data();
    void streaks();
    void acrossDaylightSaving();
};

void FocusHeatmapTest::emptyGrid()
{
    const QDateTime ref = local(kIstanbul, QDate(2026, 3, 14), 15, 20); // a Saturday
    const FocusStreakSummary s = FocusHeatmapEngine::buildSummary({}, {}, ref, kIstanbul);
    QCOMPARE(s.cells.size(), FocusHeatmapEngine::gridDays);
    QCOMPARE(FocusHeatmapEngine::weeksCount * FocusHeatmapEngine::daysPerWeek, FocusHeatmapEngine::gridDays);
    QCOMPARE(s.cells.last().dayKey, QStringLiteral("2026-03-14"));
    // The reference is 15:20, but the cell carries the local midnight that opens its day.
    QCOMPARE(s.cells.last().date, local(kIstanbul, QDate(2026, 3, 14), 0));
    // 83 days before, not aligned to any weekday (a Saturday, like the reference).
    QCOMPARE(s.cells.first().dayKey, QStringLiteral("2025-12-21"));
    QCOMPARE(s.cells.first().date, local(kIstanbul, QDate(2025, 12, 21), 0));
    QCOMPARE(levels(s), QList<int>(84, 0));
    QCOMPARE(s.currentStreakDays, 0);
    QCOMPARE(s.longestStreakDays, 0);
    QCOMPARE(s.totalFocusedHours, 0.0);
    QCOMPARE(s.totalCompletedSessions, 0);
    QCOMPARE(FocusStreakSummary::empty(ref, kIstanbul), s);
    // The clock-reading form ends today (either side of a midnight passing
    // during the call).
    const QString before = DayKey::dayKey(QDateTime::currentDateTimeUtc(), Calendar::current());
    const FocusStreakSummary today = FocusStreakSummary::empty();
    const QString after = DayKey::dayKey(QDateTime::currentDateTimeUtc(), Calendar::current());
    QCOMPARE(today.cells.size(), 84);
    QVERIFY(today.cells.last().dayKey == before || today.cells.last().dayKey == after);
}

void FocusHeatmapTest::intensityThresholds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("sessions");
    QTest::addColumn<int>("level");
    QTest::newRow("nothing") << 0.0 << qint64(0) << 0;
    QTest::newRow("negative nothing") << -5.0 << qint64(-1) << 0;
    QTest::newRow("session without time") << 0.0 << qint64(1) << 1;
    QTest::newRow("a second") << 1.0 << qint64(0) << 1;
    QTest::newRow("just under half an hour") << 1799.9 << qint64(0) << 1;
    QTest::newRow("half an hour") << 1800.0 << qint64(0) << 2;
    QTest::newRow("two hours") << 7200.0 << qint64(0) << 3;
    QTest::newRow("just under four hours") << 14399.0 << qint64(9) << 3;
    QTest::newRow("four hours") << 14400.0 << qint64(0) << 4;
}

void FocusHeatmapTest::intensityThresholds()
{
    QFETCH(double, seconds);
    QFETCH(qint64, sessions);
    QFETCH(int, level);
    QCOMPARE(FocusHeatmapEngine::intensityLevel(seconds, sessions), level);
}

// Each interval is a start and an end in seconds, and shared time counts once. Some rows are out
// of order, so the merge cannot rely on sorted input.
void FocusHeatmapTest::mergedDurations_data()
{
    using I = FocusHeatmapEngine::Interval;
    QTest::addColumn<QList<I>>("intervals");
    QTest::addColumn<double>("seconds");
    QTest::newRow("none") << QList<I>{} << 0.0;
    QTest::newRow("overlapping") << QList<I>{{0, 3600}, {1800, 7200}} << 7200.0;
    QTest::newRow("touching") << QList<I>{{3600, 7200}, {0, 3600}} << 7200.0;
    QTest::newRow("contained") << QList<I>{{0, 7200}, {600, 1200}} << 7200.0;
    // {0, 100} and {50, 200} join to 200 seconds, and {5000, 5600} adds 600, which makes 800.
    QTest::newRow("apart, unsorted") << QList<I>{{5000, 5600}, {0, 100}, {50, 200}} << 800.0;
    // The shorter {0, 100} must not pull the end back from 300 to 100; the result is 300 + 100 =
    // 400.
    QTest::newRow("same start, longer later") << QList<I>{{0, 300}, {0, 100}, {400, 500}} << 400.0;
    QTest::newRow("negative alone") << QList<I>{{100, 50}} << 0.0;
}

void FocusHeatmapTest::mergedDurations()
{
    QFETCH(QList<FocusHeatmapEngine::Interval>, intervals);
    QFETCH(double, seconds);
    QCOMPARE(FocusHeatmapEngine::mergedDuration(intervals), seconds);
}

void FocusHeatmapTest::slicesAndSessionsMerge()
{
    const QDate day(2026, 3, 14);
    const QDateTime ref = local(kIstanbul, day, 22);
    const auto at = [&](int h, int m = 0) { return local(kIstanbul, day, h, m); };
    const QList<ActivitySlice> slices{slice(at(9), at(10)), slice(at(9, 30), at(11), FocusCategory::research)};
    // A session inside the tracked activity adds no time; one whose stored
    // duration runs past its end extends it; a break counts for nothing.
    const QList<CompletedFocusSession> sessions{
        session(at(9, 15), at(9, 40), std::nullopt), session(at(13), at(13, 10), 1800.0),
        session(at(14), at(15), std::nullopt, true), session(at(16), at(16), 0.0)};
    const FocusStreakSummary s = FocusHeatmapEngine::buildSummary(slices, sessions, ref, kIstanbul);
    const HeatmapDayCell &cell = s.cells.last();
    // The slices overlap and join to 9:00 to 11:00, 7200 seconds. The session at 13:00 ends at
    // 13:10 but stores 1800 seconds, so it contributes the full half hour.
    QCOMPARE(cell.focusedSeconds, 7200.0 + 1800.0);
    // The break is left out, while the session at 16:00 counts although it took no time.
    QCOMPARE(cell.completedSessions, 3);
    QCOMPARE(cell.intensityLevel, 3);
    QCOMPARE(s.totalFocusedHours, 2.5);
    QCOMPARE(s.totalCompletedSessions, 3);
}

// cells[i] stands for the day 83 - i days before the reference day, so cells[82] is the day before
// it. Activity is booked whole on the day it started and not split at midnight.
void FocusHeatmapTest::windowAndCategories()
{
    const QDate day(2026, 3, 14);
    const QDateTime ref = local(kIstanbul, day, 8);
    QList<ActivitySlice> slices{
        slice(local(kIstanbul, day.addDays(-84), 10), local(kIstanbul, day.addDays(-84), 12)), // before the grid
        slice(local(kIstanbul, day.addDays(-83), 10), local(kIstanbul, day.addDays(-83), 10, 30)), // first cell
        slice(local(kIstanbul, day.addDays(1), 10), local(kIstanbul, day.addDays(1), 12)), // after the reference day
        slice(local(kIstanbul, day, 20), local(kIstanbul, day, 23)), // later on the reference day still counts
        slice(local(kIstanbul, day.addDays(-1), 23, 30), local(kIstanbul, day, 0, 30)), // on the day it started
        slice(local(kIstanbul, day.addDays(-2), 9), local(kIstanbul, day.addDays(-2), 12), FocusCategory::communication),
        slice(local(kIstanbul, day.addDays(-2), 9), local(kIstanbul, day.addDays(-2), 12), FocusCategory::distraction),
        slice(local(kIstanbul, day.addDays(-2), 9), local(kIstanbul, day.addDays(-2), 12), FocusCategory::neutral),
        slice(local(kIstanbul, day.addDays(-3), 12), local(kIstanbul, day.addDays(-3), 9)), // backwards
    };
    const QList<CompletedFocusSession> sessions{
        session(local(kIstanbul, day.addDays(-84), 23, 59), local(kIstanbul, day.addDays(-83), 0, 30), std::nullopt)};
    const FocusStreakSummary s = FocusHeatmapEngine::buildSummary(slices, sessions, ref, kIstanbul);
    QCOMPARE(s.cells[0].focusedSeconds, 1800.0);
    // The session ended on the first cell's day but began at 23:59 the day before, outside the
    // grid, so it is dropped.
    QCOMPARE(s.cells[0].completedSessions, 0);
    QCOMPARE(s.cells[83].focusedSeconds, 3.0 * 3600);
    QCOMPARE(s.cells[82].focusedSeconds, 3600.0);
    QCOMPARE(s.cells[81].intensityLevel, 0);
    QCOMPARE(s.cells[80].intensityLevel, 0);
    QCOMPARE(s.totalFocusedHours, 4.5);
}

// A current run may end today or yesterday, so an empty today does not break it yet. {0, 2, 3, 4}
// has a current run of 1, cut off by the gap one day ago, and a longest run of 3.
void FocusHeatmapTest::streaks_data()
{
    QTest::addColumn<QList<int>>("activeDaysAgo");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("longest");
    QTest::newRow("today only") << QList<int>{0} << qint64(1) << qint64(1);
    QTest::newRow("yesterday and the day before") << QList<int>{1, 2} << qint64(2) << qint64(2);
    QTest::newRow("only the day before yesterday") << QList<int>{2} << qint64(0) << qint64(1);
    QTest::newRow("today after a gap") << QList<int>{0, 2, 3, 4} << qint64(1) << qint64(3);
    QList<int> all;
    // 90 days exceed the 84 cells, so the six oldest fall outside and both runs stop at 84.
    for (int i = 0; i < 90; ++i)
        all << i;
    QTest::newRow("every day, capped by the grid") << all << qint64(84) << qint64(84);
}

void FocusHeatmapTest::streaks()
{
    QFETCH(QList<int>, activeDaysAgo);
    QFETCH(qint64, current);
    QFETCH(qint64, longest);
    const QDate day(2026, 3, 14);
    QList<CompletedFocusSession> sessions;
    // Start equals end and the duration is 0.0, so the completed session alone has to make the day
    // active.
    for (int ago : activeDaysAgo)
        sessions << session(local(kIstanbul, day.addDays(-ago), 10), local(kIstanbul, day.addDays(-ago), 10), 0.0);
    const FocusStreakSummary s = FocusHeatmapEngine::buildSummary({}, sessions, local(kIstanbul, day, 12), kIstanbul);
    QCOMPARE(s.currentStreakDays, current);
    QCOMPARE(s.longestStreakDays, longest);
}

// Days must be stepped by calendar date, not by 24 hours. Counting back 48 hours from midnight on
// 10 March gives 23:00 on 7 March, because 8 March is an hour short, and the slice starting then
// would land in the cell of the 8th.
void FocusHeatmapTest::acrossDaylightSaving()
{
    // New York springs forward on Sunday 8 March 2026 (a 23-hour day) and the
    // grid reaches back over the November change too: every cell still starts
    // at local midnight, and activity lands on its local day.
    const QDate ref(2026, 3, 10);
    QList<ActivitySlice> slices;
    QList<CompletedFocusSession> sessions;
    for (const QDate &d : {QDate(2026, 3, 7), QDate(2026, 3, 8), QDate(2026, 3, 9)})
        slices << slice(local(kNewYork, d, 23, 0), local(kNewYork, d, 23, 45));
    // 00:30 on the short day, before the clocks jump.
    sessions << session(local(kNewYork, QDate(2026, 3, 8), 0, 30), local(kNewYork, QDate(2026, 3, 8), 0, 30), 0.0);
    const FocusStreakSummary s = FocusHeatmapEngine::buildSummary(slices, sessions, local(kNewYork, ref, 7), kNewYork);
    QCOMPARE(s.cells.first().dayKey, QStringLiteral("2025-12-17"));
    for (int i = 0; i < s.cells.size(); ++i) {
        const QDate date = ref.addDays(i - 83);
        QCOMPARE(s.cells[i].dayKey, date.toString(Qt::ISODate));
        QCOMPARE(s.cells[i].date, local(kNewYork, date, 0));
    }
    QCOMPARE(s.cells[83 - 3].focusedSeconds, 2700.0);
    QCOMPARE(s.cells[83 - 2].focusedSeconds, 2700.0);
    // The zero-length session at 0:30 counts for 8 March but leaves its 2700 seconds unchanged.
    QCOMPARE(s.cells[83 - 2].completedSessions, 1);
    QCOMPARE(s.cells[83 - 1].focusedSeconds, 2700.0);
    QCOMPARE(s.cells[83].intensityLevel, 0);
    // The reference day is empty: the run that ended yesterday is current.
    QCOMPARE(s.currentStreakDays, 3);
    QCOMPARE(s.longestStreakDays, 3);
    QCOMPARE(s.totalFocusedHours, 3 * 0.75);
}

QTEST_GUILESS_MAIN(FocusHeatmapTest)
#include "tst_focusheatmap.moc"
