/*
 * Turns the view model's metrics, focus summaries and history state into the texts and row models
 * of the analytics tab. The input signals only schedule a rebuild, which writes all texts and
 * hands fresh rows to the three models; these work out what changed, so the views keep their rows
 * while the keys stay the same. Whether the heatmap is expanded lives in the UI state object,
 * outside the rebuild, and its signal is passed on directly. The export actions go straight to the
 * view model.
 */
#include "TaskAnalyticsPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/FocusReportExporter.h"
#include "util/CoreFormat.h"

#include <algorithm>
#include <cmath>

TaskAnalyticsPresenter::TaskAnalyticsPresenter(QObject *parent)
    : StudioPresenter(parent),
      m_ui(new AnalyticsUIState(this)),
      m_tiles(PresenterRowsModel::forRoles<TileRole>(this)),
      m_cells(PresenterRowsModel::forRoles<CellRole>(this)),
      m_rollups(PresenterRowsModel::forRoles<RollupRole>(this))
{
    connect(m_ui, &AnalyticsUIState::isHeatmapExpandedChanged, this, &TaskAnalyticsPresenter::heatmapExpandedChanged);
    // totalsVisible depends on the expansion as well as on the history notice, so it has to be
    // announced here and in rebuild.
    connect(m_ui, &AnalyticsUIState::isHeatmapExpandedChanged, this, &TaskAnalyticsPresenter::totalsVisibleChanged);
}

void TaskAnalyticsPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // The tab's appearance: fresh focus data once, read away from the
    // window; the rebuild its signals ask for shows it when it is back.
    if (!m_appeared) {
        // Never lowered again, so a view model set later is connected without another reload.
        m_appeared = true;
        vm.refreshFocusAnalytics();
    }
    // The loop works because these signals share one member function type. The slot is named
    // through this class because it is a protected member of the base, whose pointer a subclass
    // may form only through itself.
    for (const auto signal : {&TaskStudioViewModel::metricsChanged, &TaskStudioViewModel::heatmapSummaryChanged,
                              &TaskStudioViewModel::focusSummaryChanged, &TaskStudioViewModel::languageChanged,
                              &TaskStudioViewModel::currencySymbolChanged})
        connect(&vm, signal, this, &TaskAnalyticsPresenter::scheduleRebuild);
}

QColor TaskAnalyticsPresenter::historyNoticeColor()
{
    return PelkGlassTokens::warning();
}

QColor TaskAnalyticsPresenter::levelFill(int level, const QColor &focusAccent)
{
    // Days without a level get a faint white instead of the accent, so the grid stays visible
    // where nothing was focused.
    if (level < 1)
        return pelkColor(0xFFFFFF, 0.08);
    static constexpr double opacities[] = {0.28, 0.52, 0.76, 1.0};
    // Level 1 takes index 0 (0.28) and level 4 index 3 (1.0); a level of 9 is first cut to 4. The
    // check above keeps the index from going negative.
    return tinted(focusAccent, opacities[std::min(level, 4) - 1]);
}

qreal TaskAnalyticsPresenter::heatmapCellWidth(qreal gridWidth, int cellCount)
{
    // Rounds up to whole columns: 84 cells give (84 + 6) / 7 = 12, and 85 give 13. The lower bound
    // of 1 keeps an empty heatmap from dividing by zero below.
    const int columns = std::max(1, (cellCount + heatmapRows() - 1) / heatmapRows());
    // Takes the gaps off before sharing out: 510 wide with 12 columns leaves 510 - 44 = 466, or
    // 38.8 each, floored to 38.
    const qreal width = std::floor((gridWidth - (columns - 1) * heatmapSpacing()) / columns);
    // The minimum wins over fitting: a grid 100 wide would give 4, but gets 6, and the columns
    // then need 116.
    return std::max<qreal>(6, width);
}

qreal TaskAnalyticsPresenter::heatmapCellHeight(qreal cellWidth)
{
    // A cell 10 wide is 10 high, while one 38 wide stops at 24.
    return std::min(cellWidth, heatmapMaxCellHeight());
}

QString TaskAnalyticsPresenter::amountText(const QString &currencySymbol, double amount, int decimals)
{
    return currencySymbol + CoreFormat::fixed(amount, decimals);
}

void TaskAnalyticsPresenter::rebuild(TaskStudioViewModel &vm)
{
    const auto num = [](qint64 n) { return QString::number(n); };
    m_title = text(QStringLiteral("Combined PelkTask × PelkFocus Analytics"),
                   QStringLiteral("Birleşik PelkTask × PelkFocus Analitiği"));
    m_subtitle = text(
        QStringLiteral("Unifies task estimates, Pomodoro velocity, 84-day focus streak, and real PelkFocus activity slices."),
        QStringLiteral("Görev tahminleri, Pomodoro hızı, 84 günlük odak serisi ve gerçek PelkFocus aktivite kayıtlarını birleştirir."));
    m_copyLabel = text(QStringLiteral("Copy Markdown"), QStringLiteral("Markdown Kopyala"));
    m_backupLabel = text(QStringLiteral("JSON Backup"), QStringLiteral("JSON Yedek"));
    m_heatmapTitle = text(QStringLiteral("84-Day Shared PelkFocusCore Activity Heatmap"),
                          QStringLiteral("84 Günlük Ortak PelkFocusCore Odak Isı Haritası"));
    m_tableTitle = text(QStringLiteral("Project Effort & Billable Summary"),
                        QStringLiteral("Proje Efor & Faturalandırma Özeti"));

    // Tiles.
    const CombinedProductivityMetrics &metrics = vm.metrics();
    const FocusStreakSummary &heatmap = vm.heatmapSummary();
    // With no focus summary the tile reads 0%.
    const qint64 focusScore = vm.focusSummary() ? vm.focusSummary()->focusScorePercent() : 0;
    // The order of the values must follow TileRole, since the model finds a column by its role's
    // offset from Qt::UserRole. The same holds for CellRole and RollupRole below.
    const auto tile = [](const char *key, const QString &title, const QString &value, const QColor &tint) {
        return PresenterRowsModel::Row{QString::fromLatin1(key), title, value, tint};
    };
    // The four keys and their order are fixed, so after the first fill a rebuild updates tiles in
    // place and never resets this model.
    m_tiles->setRows({
        tile("accuracy", text(QStringLiteral("Estimation Accuracy"), QStringLiteral("Tahmin İsabeti")),
             num(metrics.estimationAccuracyPercent) + u'%', accent()),
        tile("completions", text(QStringLiteral("7-Day Completions"), QStringLiteral("7 Günlük Biten")),
             num(metrics.completedLast7DaysCount), PelkGlassTokens::success()),
        tile("streak", text(QStringLiteral("PelkFocus Streak"), QStringLiteral("PelkFocus Serisi")),
             num(heatmap.currentStreakDays) + QStringLiteral("d (max ") + num(heatmap.longestStreakDays)
                 + QStringLiteral("d)"),
             focusAccent()),
        tile("focusScore", text(QStringLiteral("Today Focus Score"), QStringLiteral("Bugünkü Odak Skoru")),
             num(focusScore) + u'%', PelkProductPalette(PelkProductPalette::deepCyan).accentColor()),
    });

    // Heatmap.
    QList<PresenterRowsModel::Row> cells;
    cells.reserve(heatmap.cells.size());
    for (const HeatmapDayCell &cell : heatmap.cells) {
        const QString tooltip = cell.dayKey + QStringLiteral(": ") + FocusReportExporter::formatDuration(cell.focusedSeconds)
                                + QStringLiteral(" · ") + num(cell.completedSessions) + QStringLiteral(" sessions");
        // The day is the key, so new figures for the same days repaint single cells, while a
        // shifted range of days resets the grid.
        cells.append(PresenterRowsModel::Row{cell.dayKey, levelFill(cell.intensityLevel, focusAccent()), tooltip,
                                             cell.intensityLevel});
    }
    m_cells->setRows(std::move(cells));
    const QString hours = CoreFormat::fixed(heatmap.totalFocusedHours, 1);
    const QString sessions = num(heatmap.totalCompletedSessions);
    m_totalsText = text(QStringLiteral("Total Focused (84d): ") + hours + QStringLiteral("h · ") + sessions
                            + QStringLiteral(" Pomodoro sessions"),
                        QStringLiteral("Toplam Odak (84g): ") + hours + QStringLiteral(" saat · ") + sessions
                            + QStringLiteral(" Pomodoro oturumu"));
    // Emptied first, so the notice goes away with the rebuild that finds the problem gone.
    m_historyNotice.clear();
    // It is the presence of a problem that counts, not its text: an empty one still gives the
    // notice, just without the reason in brackets.
    if (const std::optional<QString> &problem = vm.focusHistoryProblem()) {
        // Without a Turkish wording the general one stands in, so the reason is not lost.
        const QString problemTR = vm.focusHistoryProblemTR().value_or(*problem);
        const QString why = problem->isEmpty() ? QString() : QStringLiteral(" (") + *problem + u')';
        const QString whyTR = problemTR.isEmpty() ? QString() : QStringLiteral(" (") + problemTR + u')';
        m_historyNotice = text(QStringLiteral("The PelkFocus session history could not be read") + why
                                   + QStringLiteral(": the streak, heatmap and totals leave it out. It was left as it is; "
                                                    "sessions finished meanwhile are kept and written once it can be read."),
                               QStringLiteral("PelkFocus oturum geçmişi okunamadı") + whyTR
                                   + QStringLiteral(": seri, ısı haritası ve toplamlar onu içermiyor. Dosyaya dokunulmadı; "
                                                    "bu arada biten oturumlar tutuluyor ve okunabildiğinde yazılacak."));
    }
    // The notice may have appeared or gone, and totalsVisible has its own signal, which the
    // rebuilt signal does not replace. It is sent even when the value is unchanged.
    Q_EMIT totalsVisibleChanged();

    // Project table.
    const QString doneWord = text(QStringLiteral("done"), QStringLiteral("bitti"));
    QList<PresenterRowsModel::Row> rows;
    rows.reserve(metrics.projectRollups.size());
    for (const ProjectProductivityRollup &r : metrics.projectRollups) {
        // A hairline between rows; the card's own edge closes the last one.
        const bool divider = &r != &metrics.projectRollups.back();
        // Three finished tasks of eight read "3/8 done".
        const QString count = num(r.completedTasks) + u'/' + num(r.totalTasks) + u' ' + doneWord;
        // A dash tells a project that is not billable from a billable one whose amount is zero.
        const QString amount = r.isBillable ? amountText(vm.currencySymbol(), r.estimatedBillableRevenue(), 2)
                                            : QStringLiteral("—");
        rows.append(PresenterRowsModel::Row{CoreFormat::uuidText(r.id), r.projectName, pelkColor(r.colorHex), count,
                                            FocusReportExporter::formatDuration(r.combinedTrackedSeconds()), amount, divider});
    }
    m_rollups->setRows(std::move(rows));
}

void TaskAnalyticsPresenter::toggleHeatmap()
{
    // Only the UI state is changed here; its signal, connected in the constructor, tells the
    // views.
    m_ui->setHeatmapExpanded(!m_ui->isHeatmapExpanded());
}

void TaskAnalyticsPresenter::copyMarkdown()
{
    // Like both exports below, this does nothing while no view model is set.
    if (TaskStudioViewModel *vm = viewModel())
        vm->copyMarkdownSummary();
}

void TaskAnalyticsPresenter::exportCSV()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->exportCSVToDisk();
}

void TaskAnalyticsPresenter::exportBackup()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->exportWorkspaceJSON();
}
