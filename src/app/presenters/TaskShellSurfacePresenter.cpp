/*
 * Turns the view model's state and language into short display strings and flags, worked out at
 * each read and never cached here. The input signals and every rebuild are funnelled into one
 * notification, textsChanged, on which bindings read the getters again. Getters that read the view
 * model's data give an empty or false value while there is none.
 */
#include "TaskShellSurfacePresenter.h"

#include "viewmodels/TaskStudioViewModel.h"

TaskShellSurfacePresenter::TaskShellSurfacePresenter(QObject *parent) : StudioPresenter(parent) {}

void TaskShellSurfacePresenter::connectInputs(TaskStudioViewModel &vm)
{
    // The braced list compiles only while its signals share one member-pointer type; a signal with
    // other parameters needs a connect of its own. Each one is chained straight to textsChanged,
    // with no slot between.
    for (auto signal : {&TaskStudioViewModel::languageChanged, &TaskStudioViewModel::menuBarBadgeTitleChanged,
                        &TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::metricsChanged,
                        &TaskStudioViewModel::toastMessageChanged, &TaskStudioViewModel::toastIsErrorChanged,
                        &TaskStudioViewModel::derivedValuesChanged})
        connect(&vm, signal, this, &TaskShellSurfacePresenter::textsChanged);
}

void TaskShellSurfacePresenter::rebuild(TaskStudioViewModel &)
{
    // No string or row is stored here, so asking the bindings to read again is the whole rebuild.
    Q_EMIT textsChanged();
}

QString TaskShellSurfacePresenter::badgeTitle() const
{
    return viewModel() ? viewModel()->menuBarBadgeTitle() : QString();
}

QString TaskShellSurfacePresenter::todaySummary() const
{
    // Without a view model the summary is empty rather than a misleading "0 open today".
    if (!viewModel())
        return {};
    const qsizetype open = viewModel()->todayTasksOfFiltered().size();
    const qsizetype overdue = viewModel()->overdueTasks().size();
    QString summary = text(QStringLiteral("%1 open today"), QStringLiteral("Bugün %1 açık görev")).arg(open);
    // The overdue part appears only above zero: 3 open and 0 overdue read "3 open today", while 3
    // and 1 read "3 open today · 1 overdue".
    if (overdue > 0)
        summary += QStringLiteral(" · ")
            + text(QStringLiteral("%1 overdue"), QStringLiteral("%1 gecikmiş")).arg(overdue);
    return summary;
}

QString TaskShellSurfacePresenter::studioTitle() const
{
    return text(QStringLiteral("Studio"), QStringLiteral("Stüdyo"));
}

QString TaskShellSurfacePresenter::quickCaptureTitle() const
{
    return text(QStringLiteral("Quick Capture Task…"), QStringLiteral("Hızlı Görev Yakala…"));
}

QString TaskShellSurfacePresenter::quitTitle() const
{
    return text(QStringLiteral("Quit"), QStringLiteral("Çıkış"));
}

QString TaskShellSurfacePresenter::miniTitle() const
{
    return text(QStringLiteral("Today"), QStringLiteral("Bugün"));
}

QString TaskShellSurfacePresenter::closeTitle() const
{
    return text(QStringLiteral("Close"), QStringLiteral("Kapat"));
}

QString TaskShellSurfacePresenter::toastMessage() const
{
    return viewModel() ? viewModel()->toastMessageText() : QString();
}

bool TaskShellSurfacePresenter::toastIsError() const
{
    return viewModel() && viewModel()->toastIsError();
}
