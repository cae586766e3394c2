#pragma once
// Focus summaries, the system's compact duration text and timesheets.

#include "models/ActivitySlice.h"
#include "models/FocusSettings.h"
#include "models/FocusSummary.h"

#include <QList>
#include <QString>

namespace FocusReportExporter {

// Totals of the slices with a slice's amount at its project's hourly rate (a
// rule matched by lower-cased project name, the first of equal names winning,
// else the default rate). Slices that do not end after they start count
// nowhere. Breakdowns are largest first; equal ones keep first-seen order.
FocusSummary summarize(const QList<ActivitySlice> &slices, const FocusSettings &settings);

// "%dh %02dm" from an hour up, "%dm %02ds" from a minute up, else "<n>s".
// Rounds halves away from zero first; negative values read as 0s.
QString formatDuration(double seconds);

// One line per slice under a fixed header, every line ended by a line feed.
// Text fields that start like a spreadsheet formula get an apostrophe in
// front: window titles come from any web page. `settings` is not read.
QString exportCSV(const QList<ActivitySlice> &slices, const FocusSettings &settings);

// Totals and a per-project table; nothing in it is escaped.
QString exportMarkdown(const FocusSummary &summary, const QString &dateLabel, const QString &currencySymbol);

} // namespace FocusReportExporter
