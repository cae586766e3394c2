#pragma once
// One calendar day of a calendar, for testing many instants against it: the
// same answer as Calendar::isSameDay, but instants more than a time-zone
// offset away from the day are turned down without asking the zone.

#include "time/Calendar.h"

#include <QDate>
#include <QDateTime>

class CalendarDay {
public:
    // The day of `instant` in `calendar`; the calendar must outlive this value.
    CalendarDay(const Calendar &calendar, const QDateTime &instant);

    const QDate &date() const { return m_date; }
    bool contains(const QDateTime &instant) const;

private:
    const Calendar *m_calendar;
    QDate m_date;
    qint64 m_earliest = 0; // seconds since the epoch, bounds that no zone reaches past
    qint64 m_latest = 0;
};
