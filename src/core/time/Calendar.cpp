#include "Calendar.h"

#include <algorithm>

namespace {

qint64 localEpochSeconds(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * Calendar::secondsPerDay + time.msecsSinceStartOfDay() / 1000;
}
} // namespace

Calendar::Calendar(QTimeZone zone, QList<int> weekendDays)
    : m_zone(zone.isValid() ? std::move(zone) : QTimeZone::utc())
    , m_weekend(std::move(weekendDays))
{
    m_isUtc = m_zone == QTimeZone::utc() || m_zone.id() == "UTC";
}

Calendar Calendar::current()
{
    return Calendar(QTimeZone::systemTimeZone());
}

int Calendar::offsetAt(qint64 utcSecs) const
{
    if (m_isUtc)
        return 0;
    return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSecs, Qt::UTC));
}

CalendarDateComponents Calendar::components(const QDateTime &instant) const
{
    const qint64 secs = instant.toSecsSinceEpoch();
    const qint64 local = secs + offsetAt(secs);
    qint64 days = local / Calendar::secondsPerDay;
    qint64 rem = local % Calendar::secondsPerDay;
    if (rem < 0) {
        rem += Calendar::secondsPerDay;
        --days;
    }
    const QDate date = QDate(1970, 1, 1).addDays(days);
    CalendarDateComponents c;
    c.year = date.year();
    c.month = date.month();
    c.day = date.day();
    c.hour = int(rem / 3600);
    c.minute = int((rem % 3600) / 60);
    c.second = int(rem % 60);
    c.weekday = date.dayOfWeek() % 7 + 1; // Qt: Monday = 1 … Sunday = 7
    return c;
}

QDate Calendar::localDate(const QDateTime &instant) const
{
    const auto c = components(instant);
    return QDate(c.year, c.month, c.day);
}

QTime Calendar::localTime(const QDateTime &instant) const
{
    const auto c = components(instant);
    return QTime(c.hour, c.minute, c.second);
}

int Calendar::weekday(const QDateTime &instant) const
{
    return components(instant).weekday;
}

bool Calendar::isWeekend(const QDateTime &instant) const
{
    return m_weekend.contains(weekday(instant));
}

int Calendar::minuteOfDay(const QDateTime &instant) const
{
    const auto c = components(instant);
    return c.hour * 60 + c.minute;
}

QDateTime Calendar::instant(const QDate &date, const QTime &time) const
{
    const qint64 local = localEpochSeconds(date, time);
    if (m_isUtc)
        return QDateTime::fromSecsSinceEpoch(local, Qt::UTC);
    // Candidate offsets: those in force well before and well after, and at the
    // naive guess. An instant is a valid reading of the local time when the
    // zone's offset at that instant is the one used to compute it.
    const int candidates[3] = {offsetAt(local - 2 * Calendar::secondsPerDay), offsetAt(local), offsetAt(local + 2 * Calendar::secondsPerDay)};
    std::optional<qint64> best;
    for (int i = 0; i < 3; ++i) {
        const int o = candidates[i];
        // Away from a transition the three agree; each zone lookup is costly
        // (a few hundred nanoseconds), so an offset is checked only once.
        if ((i > 0 && o == candidates[0]) || (i > 1 && o == candidates[1]))
            continue;
        const qint64 t = local - o;
        if (offsetAt(t) == o && (!best || t < *best))
            best = t;
    }
    if (best)
        return QDateTime::fromSecsSinceEpoch(*best, Qt::UTC);
    // In a gap: the local time never occurs; take the moment the clocks jump,
    // which is the first existing time after it.
    const qint64 before = local - candidates[0];
    const QTimeZone::OffsetData transition = m_zone.previousTransition(QDateTime::fromSecsSinceEpoch(before + 1, Qt::UTC));
    if (transition.atUtc.isValid())
        return transition.atUtc.toUTC();
    return QDateTime::fromSecsSinceEpoch(before, Qt::UTC);
}

QDateTime Calendar::startOfDay(const QDateTime &instantValue) const
{
    return instant(localDate(instantValue), QTime(0, 0));
}

QDateTime Calendar::dateBySetting(int hour, int minute, int second, const QDateTime &dayOf) const
{
    return instant(localDate(dayOf), QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), std::clamp(second, 0, 59)));
}

QDateTime Calendar::addingDays(const QDateTime &instantValue, qint64 days) const
{
    const auto c = components(instantValue);
    const QDate date = QDate(c.year, c.month, c.day).addDays(days);
    return instant(date, QTime(c.hour, c.minute, c.second)).addMSecs(instantValue.time().msec());
}

QDateTime Calendar::addingMonths(const QDateTime &instantValue, int months) const
{
    const auto c = components(instantValue);
    const QDate date = QDate(c.year, c.month, c.day).addMonths(months); // clamps to month end
    return instant(date, QTime(c.hour, c.minute, c.second)).addMSecs(instantValue.time().msec());
}

bool Calendar::isSameDay(const QDateTime &a, const QDateTime &b) const
{
    return localDate(a) == localDate(b);
}

qint64 Calendar::daysBetween(const QDateTime &from, const QDateTime &to) const
{
    return localDate(from).daysTo(localDate(to));
}
