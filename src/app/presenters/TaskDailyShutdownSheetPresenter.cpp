/*
 * Fills the end-of-day sheet from the view model's daily shutdown summary and passes its buttons
 * back to the view model. Changes of the workspace, focus summary, language, day or the sheet's
 * presenting flag schedule a rebuild, which refreshes the texts, the figure cards and the
 * unfinished rows in one pass. The actions do not touch the stored values themselves, so their
 * effect shows up here only through a later rebuild. The unfinished count from that pass also
 * decides whether the rollover button or the success message is visible.
 */
#include "TaskDailyShutdownSheetPresenter.h"

#include "rows/TaskDisplayText.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "util/CoreFormat.h"

// Both models are created once with this presenter as parent and keep their address for its
// lifetime, as their CONSTANT properties require. Rebuilds replace only the rows inside them.
TaskDailyShutdownSheetPresenter::TaskDailyShutdownSheetPresenter(QObject *parent)
    : StudioPresenter(parent),
      m_cards(PresenterRowsModel::forRoles<CardRole>(this)),
      m_rows(PresenterRowsModel::forRoles<RowRole>(this))
{
}

QColor TaskDailyShutdownSheetPresenter::headerSymbolColor()
{
    return PelkProductPalette(PelkProductPalette::deepViolet).accentColor();
}

QColor TaskDailyShutdownSheetPresenter::backdropColor()
{
    return pelkColor(0x000000, 0.48);
}

QColor TaskDailyShutdownSheetPresenter::cardTopColor()
{
    return pelkColor(0x1D4E89, 0.97); // sRGB 29, 78, 137
}

QColor TaskDailyShutdownSheetPresenter::cardBottomColor()
{
    return pelkColor(0x0D1C38, 0.98); // sRGB 13, 28, 56
}

QColor TaskDailyShutdownSheetPresenter::cardBorderColor()
{
    return tinted(accent(), 0.62);
}

QColor TaskDailyShutdownSheetPresenter::cardShadowColor()
{
    return pelkColor(0x000000, 0.45);
}

QColor TaskDailyShutdownSheetPresenter::successColor()
{
    return PelkGlassTokens::success();
}

QColor TaskDailyShutdownSheetPresenter::successFill()
{
    return tinted(PelkGlassTokens::success(), 0.12);
}

void TaskDailyShutdownSheetPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // The summary reads the workspace, the focus summary and the clock's day;
    // showing the sheet again reads it afresh.
    for (const auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::focusSummaryChanged,
                              &TaskStudioViewModel::languageChanged, &TaskStudioViewModel::dayChanged,
                              &TaskStudioViewModel::isPresentingDailyShutdownChanged})
        connect(&vm, signal, this, &TaskDailyShutdownSheetPresenter::scheduleRebuild);
}

void TaskDailyShutdownSheetPresenter::rebuild(TaskStudioViewModel &vm)
{
    const DailyShutdownSummary summary = vm.dailyShutdownSummary();
    // Takes a qint64 so that list sizes, minutes and percentages all go through the same
    // conversion.
    const auto num = [](qint64 n) { return QString::number(n); };

    m_title = text(QStringLiteral("Daily Shutdown & Tomorrow Ritual"), QStringLiteral("Gün Sonu Kapanışı & Yarın Hazırlığı"));
    // Each language gets its own concatenation because the day keys sit at different places in the
    // sentence.
    m_subtitle = text(QStringLiteral("Wrap up ") + summary.dateKey + QStringLiteral(" cleanly and prepare ")
                          + summary.tomorrowKey + QStringLiteral(" for calm execution."),
                      summary.dateKey + QStringLiteral(" gününü düzenli kapatın ve ") + summary.tomorrowKey
                          + QStringLiteral(" için sakin bir plan hazırlayın."));

    // Each card lists key, title, value and tint in the order of CardRole. The unit is part of the
    // value, so 95 focused minutes read "95m" and a score of 80 reads "80%". The QString wrapper
    // makes a finished string of the concatenation, which a row value needs where Qt's string
    // builder makes + return a lazy expression.
    m_cards->setRows({
        {QStringLiteral("completed"), text(QStringLiteral("Completed Today"), QStringLiteral("Bugün Biten")),
         num(summary.completedToday.size()), PelkGlassTokens::success()},
        {QStringLiteral("focused"), text(QStringLiteral("Focused Time"), QStringLiteral("Odak Süresi")),
         QString(num(summary.totalFocusedMinutesToday) + u'm'), focusAccent()},
        {QStringLiteral("score"), text(QStringLiteral("PelkFocus Score"), QStringLiteral("PelkFocus Skoru")),
         QString(num(summary.focusScorePercent) + u'%'), accent()},
        {QStringLiteral("tomorrow"), text(QStringLiteral("Tomorrow Load"), QStringLiteral("Yarın Yükü")),
         QString(num(summary.tomorrowScheduledMinutes) + u'm'), PelkGlassTokens::warning()},
    });

    // Counted from the full list before the rows are cut, so 15 unfinished tasks give "(15)" in
    // the header above 12 rows. Zero shows the success message and hides the rollover button; a
    // higher count does the reverse.
    m_unfinishedCount = int(summary.unfinishedTodayOrOverdue.size());
    m_unfinishedHeader = text(QStringLiteral("Unfinished Today / Overdue ("), QStringLiteral("Bugünden Kalan / Gecikmişler ("))
                         + num(m_unfinishedCount) + u')';
    QList<PresenterRowsModel::Row> rows;
    // mid returns the whole list when it has fewer than maximumRows entries. The values follow
    // RowRole: key, priority code, its colour, title and remaining estimate, where 25 minutes read
    // "~25m".
    for (const PelkTaskItem &task : summary.unfinishedTodayOrOverdue.mid(0, maximumRows))
        rows.append({CoreFormat::uuidText(task.id), task.priority.shortCode(), pelkColor(task.priority.colorHex()),
                     TaskDisplayText::shown(task.title), QStringLiteral("~%1m").arg(task.remainingEstimatedMinutes())});
    m_rows->setRows(std::move(rows));

    m_rolloverLabel = text(QStringLiteral("Rollover All to Tomorrow"), QStringLiteral("Hepsini Yarına Aktar"));
    // Set on every rebuild, even while tasks are left, because successVisible alone decides
    // whether it is shown.
    m_successMessage = text(QStringLiteral("Zero loose ends left today — outstanding deep work!"),
                            QStringLiteral("Bugünden sarkan tek bir iş bile yok — harika bir gün!"));
    m_copyLabel = text(QStringLiteral("Copy Standup Markdown"), QStringLiteral("Gün Sonu Markdown Kopyala"));
    m_autoTimeboxLabel = text(QStringLiteral("Auto-Timebox Tomorrow"), QStringLiteral("Yarını Akıllı Planla"));
    m_finishLabel = text(QStringLiteral("Finish Ritual"), QStringLiteral("Kapanışı Bitir"));
}

void TaskDailyShutdownSheetPresenter::rolloverAll()
{
    // The rows and the count stay as they are here; they follow once one of the connected signals
    // schedules a rebuild.
    if (TaskStudioViewModel *vm = viewModel())
        vm->rolloverUnfinishedTodayToTomorrow();
}

void TaskDailyShutdownSheetPresenter::copyStandup()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->copyDailyShutdownStandupMarkdown();
}

void TaskDailyShutdownSheetPresenter::autoTimeboxTomorrow()
{
    if (TaskStudioViewModel *vm = viewModel()) {
        // The plan is made before the tab changes, so the timebox tab is opened after the planning
        // call has returned.
        vm->autoTimeboxTomorrow();
        vm->setActiveTab(TaskStudioTab::timebox);
    }
    // Stands outside the check for the view model, so the sheet asks to be closed even when there
    // was nothing to plan with.
    Q_EMIT dismissRequested();
}

void TaskDailyShutdownSheetPresenter::dismiss()
{
    Q_EMIT dismissRequested();
}
