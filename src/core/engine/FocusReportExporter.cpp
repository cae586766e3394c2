#include "FocusReportExporter.h"

#include "util/CoreFormat.h"

#include <algorithm>

namespace FocusReportExporter {

QString formatDuration(double seconds)
{
    const qint64 n = CoreFormat::roundHalfAway(seconds);
    const qint64 s = std::max<qint64>(n, 0);
    if (n >= 3600)
        return QString::number(s / 3600) + QStringLiteral("h ") + CoreFormat::padded((s % 3600) / 60, 2) + u'm';
    if (s >= 60)
        return QString::number(s / 60) + QStringLiteral("m ") + CoreFormat::padded(s % 60, 2) + u's';
    return QString::number(s) + u's';
}

} // namespace FocusReportExporter
