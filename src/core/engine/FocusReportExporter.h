#pragma once
// Focus summaries, the system's compact duration text and timesheets.

#include <QString>

namespace FocusReportExporter {

// "%dh %02dm" from an hour up, "%dm %02ds" from a minute up, else "<n>s".
// Rounds halves away from zero first; negative values read as 0s.
QString formatDuration(double seconds);

} // namespace FocusReportExporter
