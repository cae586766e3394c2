#pragma once
// Productivity metrics of the task workspace and its two text exports. Pure
// functions: the time and the calendar come from the caller.

#include "models/ActivitySlice.h"
#include "models/CombinedProductivityMetrics.h"
#include "models/FocusSummary.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace TaskAnalyticsEngine {

// Dashboard numbers for `now`, with one rollup per active project (most
// tracked first). `focusSlices` is the day's tracked activity, filed to
// projects by name regardless of letter case.
CombinedProductivityMetrics computeMetrics(const TaskWorkspaceSnapshot &workspace,
                                           const QList<ActivitySlice> &focusSlices, const QDateTime &now,
                                           const Calendar &calendar);

// The English productivity report in Markdown: dashboard, optional focus
// score, project table and the first 40 open tasks.
QString exportMarkdownReport(const TaskWorkspaceSnapshot &workspace, const CombinedProductivityMetrics &metrics,
                             const std::optional<FocusSummary> &focusSummary, const QString &dateLabel,
                             const QString &currencySymbol);

// Every task as one CSV row. Free-text fields that start like a spreadsheet
// formula get an apostrophe in front.
QString exportTasksCSV(const TaskWorkspaceSnapshot &workspace);

} // namespace TaskAnalyticsEngine
