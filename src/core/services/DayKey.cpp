/*
 * Splits an instant into year, month and day by the given calendar and joins them zero-padded:
 * 2024, 3, 7 becomes "2024-03-07".
 */
#include "DayKey.h"

#include "util/CoreFormat.h"

namespace DayKey {

QString dayKey(int year, int month, int day)
{
    return CoreFormat::padded(year, 4) + u'-' + CoreFormat::padded(month, 2) + u'-' + CoreFormat::padded(day, 2);
}

QString dayKey(const QDateTime &instant, const Calendar &calendar)
{
    const CalendarDateComponents c = calendar.components(instant);
    return dayKey(c.year, c.month, c.day);
}

} // namespace DayKey
