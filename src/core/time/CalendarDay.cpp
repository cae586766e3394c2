/*
 * Tests instants against one local day: the constructor fixes the date and a widened range of UTC
 * seconds, so contains() consults the calendar only for instants inside that range.
 */
#include "CalendarDay.h"

namespace {
// Zone offsets stay within -12 h … +14 h; a little more is harmless.
constexpr qint64 kOffsetMargin = 16 * 3600;
} // namespace

CalendarDay::CalendarDay(const Calendar &calendar, const QDateTime &instant)
    : m_calendar(&calendar), m_date(calendar.localDate(instant))
{
    const qint64 localMidnight = (m_date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * Calendar::secondsPerDay;
    m_earliest = localMidnight - kOffsetMargin;
    m_latest = localMidnight + Calendar::secondsPerDay + kOffsetMargin;
}

bool CalendarDay::contains(const QDateTime &instant) const
{
    if (!instant.isValid())
        return false;
    const qint64 secs = instant.toSecsSinceEpoch();
    // For 1970-01-02 the range runs from 28800 up to, but excluding, 230400.
    if (secs < m_earliest || secs >= m_latest)
        return false;
    return m_calendar->localDate(instant) == m_date;
}
