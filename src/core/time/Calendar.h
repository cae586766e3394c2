#pragma once
// The calendar every engine receives together with `now`: a time zone plus the
// weekend days. All day arithmetic goes through it, so engines never depend on
// the machine's zone and DST gaps and overlaps are resolved in one place:
//  - a local time that falls into a gap resolves to the next existing time
//    (the instant the clocks jump to);
//  - a local time that exists twice resolves to the first of the two.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QTimeZone>

struct CalendarDateComponents {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 5; // 1 = Sunday … 7 = Saturday
};

class Calendar {
public:
    static constexpr qint64 secondsPerDay = 86400;

    // Weekend days counted 1 = Sunday … 7 = Saturday.
    explicit Calendar(QTimeZone zone = QTimeZone::utc(), QList<int> weekendDays = {1, 7});

    // The user's calendar: the system zone, Saturday and Sunday as weekend.
    static Calendar current();

    const QTimeZone &timeZone() const { return m_zone; }
    const QList<int> &weekendDays() const { return m_weekend; }

    // Local wall-clock components of an instant.
    CalendarDateComponents components(const QDateTime &instant) const;
    QDate localDate(const QDateTime &instant) const;
    QTime localTime(const QDateTime &instant) const;
    int weekday(const QDateTime &instant) const;            // 1 = Sunday … 7 = Saturday
    bool isWeekend(const QDateTime &instant) const;
    int minuteOfDay(const QDateTime &instant) const;         // hour * 60 + minute, local

    // The instant of a local date and time, with the gap/overlap policy above.
    QDateTime instant(const QDate &date, const QTime &time = QTime(0, 0)) const;
    QDateTime startOfDay(const QDateTime &instant) const;
    QDateTime startOfDay(const QDate &date) const { return instant(date); }
    // "The date with hour H, minute M, second S on the day of d".
    QDateTime dateBySetting(int hour, int minute, int second, const QDateTime &dayOf) const;

    // Adds calendar days / months keeping the local wall-clock time; months
    // clamp the day to the end of a shorter month (31 Jan + 1 month = 28/29 Feb).
    QDateTime addingDays(const QDateTime &instant, qint64 days) const;
    QDateTime addingMonths(const QDateTime &instant, int months) const;

    bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    // Whole calendar days from the day of `from` to the day of `to`.
    qint64 daysBetween(const QDateTime &from, const QDateTime &to) const;

private:
    int offsetAt(qint64 utcSecs) const;
    QTimeZone m_zone;
    QList<int> m_weekend;
    bool m_isUtc = true;
};
