#pragma once
// The calendar day of an instant as "%04d-%02d-%02d" in the calendar's zone.
// Keys of the Gregorian calendar sort by text in date order.

#include "time/Calendar.h"

#include <QDateTime>
#include <QString>

namespace DayKey {
QString dayKey(const QDateTime &instant, const Calendar &calendar);
QString dayKey(int year, int month, int day);
} // namespace DayKey
