/*
 * Turns tracked activity slices into totals, and turns slices or totals into text. summarize does
 * the adding up in one pass and returns a FocusSummary, which exportMarkdown prints in the order
 * it receives, without sorting or recalculating. exportCSV works from the raw slices instead, so
 * its rows include ones that summarize leaves out. The functions share no state; formatDuration
 * supplies the duration text for the Markdown.
 */
#include "FocusReportExporter.h"

#include "time/IsoDate.h"
#include "util/CoreFormat.h"
#include "util/CsvText.h"
#include "util/MarkdownText.h"

#include <QHash>

#include <algorithm>

namespace FocusReportExporter {

FocusSummary summarize(const QList<ActivitySlice> &slices, const FocusSettings &settings)
{
    // Rates are keyed by lower-cased name, while the breakdowns below are keyed by the exact name.
    // Slices for "Atlas" and "atlas" therefore share one rate but get two rows.
    QHash<QString, double> rates;
    rates.reserve(settings.rules.size());
    for (const ProjectRule &rule : settings.rules) {
        const QString key = rule.projectName.toLower();
        // QHash::insert replaces an existing value, so without this check the last rule of a name
        // would win.
        if (!rates.contains(key))
            rates.insert(key, rule.hourlyRate);
    }

    FocusSummary summary;
    // Projects in first-seen order, so that equal totals keep a stable order.
    QHash<QString, qsizetype> projectIndex;
    QList<ProjectBreakdown> projects;
    for (const ActivitySlice &slice : slices) {
        if (!slice.startedAt.isValid() || !slice.endedAt.isValid())
            continue;
        const double duration = double(slice.startedAt.msecsTo(slice.endedAt)) / 1000.0;
        if (!(duration > 0))
            continue;
        summary.categoryTotals[slice.category] += duration;
        // Slices that are neither distraction nor productive reach neither of these sums, so the
        // two need not add up to totalSeconds.
        if (slice.category == FocusCategory::distraction)
            summary.distractionSeconds += duration;
        else if (slice.category.isProductive())
            summary.productiveSeconds += duration;

        double amount = 0;
        if (slice.isBillable) {
            const auto rate = rates.constFind(slice.projectName.toLower());
            // 1800 seconds at a rate of 50 give 0.5 × 50 = 25. Amounts are summed unrounded.
            amount = duration / 3600.0 * (rate != rates.cend() ? *rate : settings.defaultHourlyRate);
            summary.billableSeconds += duration;
            summary.estimatedBillableAmount += amount;
        }

        const auto known = projectIndex.constFind(slice.projectName);
        if (known == projectIndex.cend()) {
            projectIndex.insert(slice.projectName, projects.size());
            // The row's category is that of the project's first counted slice; later slices in
            // other categories add time without changing it.
            projects.append(ProjectBreakdown(slice.projectName, slice.category, duration, amount));
        } else {
            ProjectBreakdown &project = projects[*known];
            project.totalSeconds += duration;
            project.billableAmount += amount;
        }
        summary.totalSeconds += duration;
    }
    // Positions held in projectIndex are stale after this sort, so it has to come after the last
    // lookup.
    std::stable_sort(projects.begin(), projects.end(),
                     [](const ProjectBreakdown &a, const ProjectBreakdown &b) { return a.totalSeconds > b.totalSeconds; });
    summary.projectBreakdowns = std::move(projects);
    return summary;
}

QString formatDuration(double seconds)
{
    // Rounding comes before the unit is chosen, so 59.6 becomes 60 and reads "1m 00s" rather than
    // "60s"; 3661 reads "1h 01m", its odd second dropped.
    const qint64 n = CoreFormat::roundHalfAway(seconds);
    const qint64 s = std::max<qint64>(n, 0);
    if (n >= 3600)
        return QString::number(s / 3600) + QStringLiteral("h ") + CoreFormat::padded((s % 3600) / 60, 2) + u'm';
    if (s >= 60)
        return QString::number(s / 60) + QStringLiteral("m ") + CoreFormat::padded(s % 60, 2) + u's';
    return QString::number(s) + u's';
}

QString exportCSV(const QList<ActivitySlice> &slices, const FocusSettings &settings)
{
    Q_UNUSED(settings);
    QString out = QStringLiteral("StartedAt,EndedAt,DurationMinutes,Project,App,WindowTitle,Category,Billable\n");
    out.reserve(out.size() + slices.size() * 120);
    for (const ActivitySlice &slice : slices) {
        out += CsvText::quotedIfNeeded(IsoDate::format(slice.startedAt));
        out += u',';
        out += CsvText::quotedIfNeeded(IsoDate::format(slice.endedAt));
        out += u',';
        // Minutes with two decimals: 90 seconds are written as 1.50.
        out += CoreFormat::fixed(slice.durationSeconds() / 60.0, 2);
        out += u',';
        out += CsvText::guarded(slice.projectName);
        out += u',';
        out += CsvText::guarded(slice.appName);
        out += u',';
        out += CsvText::guarded(slice.windowTitle);
        out += u',';
        out += CsvText::guarded(slice.category.labelEN());
        out += u',';
        out += slice.isBillable ? QLatin1String("true") : QLatin1String("false");
        out += u'\n';
    }
    return out;
}

QString exportMarkdown(const FocusSummary &summary, const QString &dateLabel, const QString &currencySymbol)
{
    // The date label and the currency symbol come from the user's settings
    // as much as a project name does.
    const QString cellCurrency = MarkdownText::escaped(currencySymbol, MarkdownText::Place::tableCell);
    QString out;
    out += QStringLiteral("# PelkFocus Timesheet — ") + MarkdownText::escaped(dateLabel, MarkdownText::Place::listItem)
        + QStringLiteral("\n\n");
    out += QStringLiteral("- **Total Tracked:** ") + formatDuration(summary.totalSeconds) + u'\n';
    out += QStringLiteral("- **Focus Score:** ") + QString::number(summary.focusScorePercent()) + QStringLiteral("%\n");
    // The currency symbol is escaped for a list item here and for a table cell in the rows below,
    // since the two places are escaped separately.
    out += QStringLiteral("- **Billable Time:** ") + formatDuration(summary.billableSeconds) + QStringLiteral(" (")
        + MarkdownText::escaped(currencySymbol, MarkdownText::Place::listItem)
        + CoreFormat::fixed(summary.estimatedBillableAmount, 2) + QStringLiteral(")\n\n");
    out += QStringLiteral("| Project | Category | Duration | Billable |\n");
    out += QStringLiteral("|---|---|---:|---:|\n");
    for (const ProjectBreakdown &project : summary.projectBreakdowns) {
        out += QStringLiteral("| ") + MarkdownText::escaped(project.projectName, MarkdownText::Place::tableCell)
            + QStringLiteral(" | ") + project.category.labelEN()
            + QStringLiteral(" | ") + formatDuration(project.totalSeconds) + QStringLiteral(" | ") + cellCurrency
            + CoreFormat::fixed(project.billableAmount, 2) + QStringLiteral(" |\n");
    }
    return out;
}

} // namespace FocusReportExporter
