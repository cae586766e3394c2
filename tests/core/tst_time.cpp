/*
 * Checks the time helpers: reading and writing ISO timestamps, calendar arithmetic in a given
 * zone, day keys and duration texts. Most cases are table rows, where a _data slot fills the
 * columns and the slot of the same name fetches them once per row. Results are mostly compared as
 * UTC text written by IsoDate::format, so the calendar tests rely on that codec; if both fail,
 * look at the codec tests first. Zones are named explicitly, which keeps the machine's own zone
 * out of the results.
 */
#include "time/Calendar.h"
#include "time/IsoDate.h"
#include "services/DayKey.h"
#include "engine/FocusReportExporter.h"

#include "TestSupport.h"

#include <QtTest>

class TimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isoCodec_data();
    void isoCodec();
    void isoWritesUtcWholeSeconds();
    void calendarAcrossDst_data();
    void calendarAcrossDst();
    void calendarArithmetic();
    void dayKey();
    void formatDuration_data();
    void formatDuration();
};

void TimeTest::isoCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty = rejected
    // This row and the next two name one instant: 11:30 at +03:00 and 03:30 at −05:00 are both
    // 08:30 UTC.
    QTest::newRow("zulu") << "2026-12-14T08:30:00Z" << "2026-12-14T08:30:00Z";
    QTest::newRow("plus offset") << "2026-12-14T11:30:00+03:00" << "2026-12-14T08:30:00Z";
    QTest::newRow("minus offset") << "2026-12-14T03:30:00-05:00" << "2026-12-14T08:30:00Z";
    // The fraction is accepted on reading but lost on writing, so this row does not come back as
    // it went in.
    QTest::newRow("fraction") << "2026-12-14T08:30:00.250Z" << "2026-12-14T08:30:00Z";
    QTest::newRow("bare date") << "2026-12-14" << "";
    QTest::newRow("no offset") << "2026-12-14T08:30:00" << "";
    QTest::newRow("space separator") << "2026-12-14 08:30:00Z" << "";
    QTest::newRow("bad month") << "2026-13-14T08:30:00Z" << "";
    QTest::newRow("feb 30") << "2026-02-30T08:30:00Z" << "";
    QTest::newRow("trailing") << "2026-12-14T08:30:00Zx" << "";
    // An offset needs its colon; the same time with +03:00 is accepted above.
    QTest::newRow("compact offset") << "2026-12-14T08:30:00+0300" << "";
    QTest::newRow("garbage") << "tomorrow" << "";
    QTest::newRow("empty") << "" << "";
    // Calendar arithmetic at its edges: leap rules, the epoch, offsets that
    // cross a day or a year, the first and last four-digit years.
    QTest::newRow("leap day") << "2024-02-29T12:00:00Z" << "2024-02-29T12:00:00Z";
    QTest::newRow("leap century") << "2000-02-29T00:00:00Z" << "2000-02-29T00:00:00Z";
    QTest::newRow("no leap century") << "2100-02-29T00:00:00Z" << "";
    QTest::newRow("no leap year") << "2026-02-29T00:00:00Z" << "";
    QTest::newRow("april 31") << "2026-04-31T00:00:00Z" << "";
    QTest::newRow("day 0") << "2026-04-00T00:00:00Z" << "";
    // Rejected, not rolled over to midnight of the next day.
    QTest::newRow("hour 24") << "2026-04-01T24:00:00Z" << "";
    QTest::newRow("before epoch") << "1969-12-31T23:59:59Z" << "1969-12-31T23:59:59Z";
    QTest::newRow("offset into last year") << "2026-01-01T01:00:00+03:00" << "2025-12-31T22:00:00Z";
    // 23:30 plus one hour passes midnight, and because 2024 is a leap year it lands on 29
    // February, not 1 March.
    QTest::newRow("offset into next day") << "2024-02-28T23:30:00-01:00" << "2024-02-29T00:30:00Z";
    QTest::newRow("first year") << "0001-01-01T00:00:00Z" << "0001-01-01T00:00:00Z";
    QTest::newRow("year 0") << "0000-06-01T00:00:00Z" << "";
    QTest::newRow("last year") << "9999-12-31T23:59:59Z" << "9999-12-31T23:59:59Z";
}

void TimeTest::isoCodec()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const auto parsed = IsoDate::parse(text);
    if (utc.isEmpty()) {
        QVERIFY(!parsed.has_value());
    } else {
        QVERIFY(parsed.has_value());
        QCOMPARE(IsoDate::format(*parsed), utc);
    }
}

void TimeTest::isoWritesUtcWholeSeconds()
{
    const QDateTime local(QDate(2026, 7, 1), QTime(12, 0, 5, 900), PelkTest::zone("Europe/Istanbul"));
    // Istanbul is three hours ahead of UTC. The 900 ms are dropped; rounding would give :06.
    QCOMPARE(IsoDate::format(local), QStringLiteral("2026-07-01T09:00:05Z"));
    // Seconds are cut towards the past on both sides of the epoch.
    QCOMPARE(IsoDate::format(QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)), QStringLiteral("1969-12-31T23:59:59Z"));
    QCOMPARE(IsoDate::format(QDateTime::fromMSecsSinceEpoch(-1000, Qt::UTC)), QStringLiteral("1969-12-31T23:59:59Z"));
    // −1001 ms lies in the second that starts at −2 s, hence :58. Plain integer division would cut
    // towards zero, give −1 and write :59.
    QCOMPARE(IsoDate::format(QDateTime::fromMSecsSinceEpoch(-1001, Qt::UTC)), QStringLiteral("1969-12-31T23:59:58Z"));
    QCOMPARE(IsoDate::format(QDateTime::fromMSecsSinceEpoch(86399999, Qt::UTC)), QStringLiteral("1970-01-01T23:59:59Z"));
    // Every day of a leap year and its neighbours, against QDate's calendar.
    for (QDate d(2023, 12, 30); d <= QDate(2025, 1, 2); d = d.addDays(1)) {
        // The last second of the day, so a day count that is off by one shows at once. The range
        // crosses two year ends and 29 February.
        const QDateTime instant(d, QTime(23, 59, 59), Qt::UTC);
        QCOMPARE(IsoDate::format(instant), instant.toString(Qt::ISODate));
        QCOMPARE(IsoDate::parse(instant.toString(Qt::ISODate)), std::optional<QDateTime>(instant));
    }
}

// Start of day, "hour H on the day of d" and adding days across DST changes.
void TimeTest::calendarAcrossDst_data()
{
    // The rows wrap the zone in QByteArray because QtTest takes a bare string literal as a
    // QString, which would not match this column.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("expectedUtc");

    // New York springs forward at 02:00 → 03:00 on 2026-03-08: 02:30 does not exist.
    QTest::newRow("NY gap → next existing time") << QByteArray("America/New_York") << QDate(2026, 3, 8) << 2 << 30 << "2026-03-08T07:00:00Z";
    QTest::newRow("NY before gap") << QByteArray("America/New_York") << QDate(2026, 3, 8) << 1 << 59 << "2026-03-08T06:59:00Z";
    // The same instant as the 02:30 row: a time inside the gap moves to the gap's end, not on by
    // the half hour to 03:30.
    QTest::newRow("NY after gap") << QByteArray("America/New_York") << QDate(2026, 3, 8) << 3 << 0 << "2026-03-08T07:00:00Z";
    // Falls back 02:00 → 01:00 on 2026-11-01: 01:30 happens twice; take the first.
    QTest::newRow("NY overlap → first") << QByteArray("America/New_York") << QDate(2026, 11, 1) << 1 << 30 << "2026-11-01T05:30:00Z";
    // Havana's clocks jump at midnight: the day starts at 01:00.
    QTest::newRow("Havana midnight gap") << QByteArray("America/Havana") << QDate(2026, 3, 8) << 0 << 0 << "2026-03-08T05:00:00Z";
    // 29 March is the day Berlin's clocks change, but Istanbul's do not, so midnight is simply
    // three hours earlier in UTC.
    QTest::newRow("Istanbul fixed +3") << QByteArray("Europe/Istanbul") << QDate(2026, 3, 29) << 0 << 0 << "2026-03-28T21:00:00Z";
    // The gap runs from 02:00 to 03:00, so 02:15 becomes 03:00 summer time (UTC+2), which is 01:00
    // UTC.
    QTest::newRow("Berlin gap") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29) << 2 << 15 << "2026-03-29T01:00:00Z";
    // The first 02:30 is still summer time, UTC+2, giving 00:30 UTC; the second would be 01:30
    // UTC.
    QTest::newRow("Berlin overlap") << QByteArray("Europe/Berlin") << QDate(2026, 10, 25) << 2 << 30 << "2026-10-25T00:30:00Z";
}

void TimeTest::calendarAcrossDst()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, expectedUtc);
    // The braces matter: with parentheses this line would declare a function taking a QTimeZone
    // named zone.
    const Calendar cal{QTimeZone(zone)};
    // Stops here if the system's zone data lacks the zone, instead of failing later with a
    // puzzling time.
    QVERIFY(cal.timeZone().isValid());
    QCOMPARE(IsoDate::format(cal.instant(day, QTime(hour, minute))), expectedUtc);
    // The same through "hour H on the day of d" from a noon instant of that day.
    const QDateTime noon = cal.instant(day, QTime(12, 0));
    QCOMPARE(IsoDate::format(cal.dateBySetting(hour, minute, 0, noon)), expectedUtc);
    // Only the midnight rows can be held against startOfDay(). For Havana it must return 01:00
    // local time, the first instant that day has.
    if (hour == 0 && minute == 0)
        QCOMPARE(IsoDate::format(cal.startOfDay(noon)), expectedUtc);
}

void TimeTest::calendarArithmetic()
{
    const Calendar ny{QTimeZone("America/New_York")};
    // Adding a day across spring-forward keeps the wall-clock time (23 real hours).
    const QDateTime sat9 = ny.instant(QDate(2026, 3, 7), QTime(9, 0));
    const QDateTime sun9 = ny.addingDays(sat9, 1);
    QCOMPARE(ny.localTime(sun9), QTime(9, 0));
    QCOMPARE(sat9.secsTo(sun9), qint64(23 * 3600));
    // One calendar day although only 23 hours passed; whole 24-hour periods would count 0.
    QCOMPARE(ny.daysBetween(sat9, sun9), qint64(1));
    // Days run from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek(), where Monday is 1
    // and Sunday 7.
    QCOMPARE(ny.weekday(sat9), 7);  // Saturday
    QCOMPARE(ny.weekday(sun9), 1);  // Sunday
    QVERIFY(ny.isWeekend(sat9) && ny.isWeekend(sun9));
    QVERIFY(!ny.isWeekend(ny.addingDays(sun9, 1)));
    // Months clamp to the end of a shorter month.
    const QDateTime jan31 = ny.instant(QDate(2026, 1, 31), QTime(10, 0));
    QCOMPARE(ny.localDate(ny.addingMonths(jan31, 1)), QDate(2026, 2, 28));
    // Same-day tests follow the zone, not UTC.
    const QDateTime lateLocal = ny.instant(QDate(2026, 6, 1), QTime(23, 30)); // 03:30Z next day
    QVERIFY(ny.isSameDay(lateLocal, ny.instant(QDate(2026, 6, 1), QTime(0, 10))));
    // In UTC the two instants are 03:30 on 2 June and 04:10 on 1 June, so a default Calendar sees
    // different days.
    QVERIFY(!Calendar().isSameDay(lateLocal, ny.instant(QDate(2026, 6, 1), QTime(0, 10))));
    QCOMPARE(ny.minuteOfDay(lateLocal), 23 * 60 + 30);
}

void TimeTest::dayKey()
{
    const QDateTime instant = QDateTime(QDate(2026, 3, 9), QTime(22, 30), Qt::UTC);
    QCOMPARE(DayKey::dayKey(instant, Calendar()), QStringLiteral("2026-03-09"));
    // 22:30 plus 14 hours is 12:30 on the 10th; in the next check, minus 11 hours is 11:30, still
    // the 9th.
    QCOMPARE(DayKey::dayKey(instant, Calendar(QTimeZone("Pacific/Kiritimati"))), QStringLiteral("2026-03-10")); // UTC+14
    QCOMPARE(DayKey::dayKey(instant, Calendar(QTimeZone("Pacific/Pago_Pago"))), QStringLiteral("2026-03-09"));  // UTC−11
    // Years are padded to four digits, while the longer year below is written in full.
    QCOMPARE(DayKey::dayKey(QDateTime(QDate(999, 1, 2), QTime(12, 0), Qt::UTC), Calendar()), QStringLiteral("0999-01-02"));
    QCOMPARE(DayKey::dayKey(12026, 1, 2), QStringLiteral("12026-01-02"));
}

// The rows fix the order of steps: the value is first rounded to whole seconds, then split into
// units. So 59.5 becomes 60 and reads "1m 00s", never "60s".
void TimeTest::formatDuration_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0s";
    QTest::newRow("59.4") << 59.4 << "59s";
    QTest::newRow("59.5") << 59.5 << "1m 00s";
    QTest::newRow("605") << 605.0 << "10m 05s";
    QTest::newRow("3599.4") << 3599.4 << "59m 59s";
    QTest::newRow("3599.5") << 3599.5 << "1h 00m";
    // From an hour up the seconds are cut, not rounded into the minutes: 59 of them still leave
    // "1h 00m".
    QTest::newRow("3659") << 3659.0 << "1h 00m";
    QTest::newRow("3725") << 3725.0 << "1h 02m";
    // 90061 = 25 × 3600 + 61. Hours run past 24, with no unit for days.
    QTest::newRow("90061") << 90061.0 << "25h 01m";
    // Negative and NaN input both read as zero.
    QTest::newRow("negative") << -12.0 << "0s";
    QTest::newRow("nan") << std::nan("") << "0s";
}

void TimeTest::formatDuration()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(FocusReportExporter::formatDuration(seconds), text);
}

QTEST_GUILESS_MAIN(TimeTest)
#include "tst_time.moc"
