#include "TaskShellSurfacePresenter.h"

#include "viewmodels/TaskStudioViewModel.h"

TaskShellSurfacePresenter::TaskShellSurfacePresenter(QObject *parent) : QObject(parent) {}

void TaskShellSurfacePresenter::setViewModel(TaskStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        for (auto signal : {&TaskStudioViewModel::languageChanged, &TaskStudioViewModel::menuBarBadgeTitleChanged,
                            &TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::metricsChanged,
                            &TaskStudioViewModel::toastMessageChanged, &TaskStudioViewModel::toastIsErrorChanged,
                            &TaskStudioViewModel::derivedValuesChanged})
            connect(m_viewModel, signal, this, &TaskShellSurfacePresenter::textsChanged);
    }
    Q_EMIT viewModelChanged();
    Q_EMIT textsChanged();
}

QString TaskShellSurfacePresenter::text(const QString &en, const QString &tr) const
{
    return m_viewModel ? m_viewModel->text(en, tr) : en;
}

QString TaskShellSurfacePresenter::badgeTitle() const
{
    return m_viewModel ? m_viewModel->menuBarBadgeTitle() : QString();
}

QString TaskShellSurfacePresenter::todaySummary() const
{
    if (!m_viewModel)
        return {};
    const qsizetype open = m_viewModel->todayTasksOfFiltered().size();
    const qsizetype overdue = m_viewModel->overdueTasks().size();
    QString summary = text(QStringLiteral("%1 open today"), QStringLiteral("Bugün %1 açık görev")).arg(open);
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
    return m_viewModel ? m_viewModel->toastMessageText() : QString();
}

bool TaskShellSurfacePresenter::toastIsError() const
{
    return m_viewModel && m_viewModel->toastIsError();
}
