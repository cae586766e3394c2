#pragma once
// Short display texts for byte counts, rates and durations with decimal
// (power-of-1000) units. Numbers always use a point and no grouping,
// whatever the process locale.

#include <QString>

namespace PelkByteFormatter {

QString format(qint64 bytes);
QString formatRate(double bytesPerSecond);
// "mm:ss" below an hour, "h:mm:ss" from an hour on; negative gives 00:00.
QString formatDuration(double seconds);
// Not clamped: a larger optimized size gives a negative percentage.
double savingsPercent(qint64 original, qint64 optimized);
// Always quoted; formula-looking text gets a leading apostrophe.
QString csvSafeField(const QString &text);

} // namespace PelkByteFormatter
