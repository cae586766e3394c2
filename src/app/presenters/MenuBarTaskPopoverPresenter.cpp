#include "MenuBarTaskPopoverPresenter.h"

#include "StudioPresenter.h"
#include "design/PelkGlassTokens.h"

#include "TaskFocusReadout.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "util/CoreFormat.h"

#include <QColor>

MenuBarTaskPopoverPresenter::MenuBarTaskPopoverPresenter(QObject *parent)
    : QObject(parent), m_rows(new PresenterRowsModel({"key", "title", "meta", "priorityColor"}, this))
{
}

void MenuBarTaskPopoverPresenter::setViewModel(TaskStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel) {
        disconnect(m_viewModel, nullptr, this, nullptr);
        disconnect(m_viewModel->focusBridge(), nullptr, this, nullptr);
    }
    m_viewModel = viewModel;
    if (m_viewModel) {
        for (auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
                            &TaskStudioViewModel::dayChanged, &TaskStudioViewModel::languageChanged}) {
            connect(m_viewModel, signal, this, &MenuBarTaskPopoverPresenter::refreshRows);
            connect(m_viewModel, signal, this, &MenuBarTaskPopoverPresenter::refreshHeader);
        }
        connect(m_viewModel, &TaskStudioViewModel::languageChanged, this, &MenuBarTaskPopoverPresenter::textsChanged);
        TaskFocusBridgeCoordinator *bridge = m_viewModel->focusBridge();
        connect(bridge, &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged, this,
                &MenuBarTaskPopoverPresenter::refreshHeader);
        connect(bridge, &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
                &MenuBarTaskPopoverPresenter::textsChanged);
    }
    Q_EMIT viewModelChanged();
    Q_EMIT textsChanged();
    refreshRows();
    refreshHeader();
}

QString MenuBarTaskPopoverPresenter::text(const QString &en, const QString &tr) const
{
    return m_viewModel ? m_viewModel->text(en, tr) : en;
}

void MenuBarTaskPopoverPresenter::refreshHeader()
{
    QString status;
    bool countdown = false;
    if (m_viewModel) {
        // Only the sibling's running session shows here, never the built-in timer.
        if (const auto badge = TaskFocusReadout::siblingCountdownBadge(*m_viewModel->focusBridge())) {
            status = *badge;
            countdown = true;
        } else {
            status = QString::number(m_viewModel->todayTasksOfFiltered().size()) + QLatin1Char(' ')
                     + text(QStringLiteral("today"), QStringLiteral("bugün"));
        }
    }
    if (status == m_headerStatus && countdown == m_headerIsCountdown)
        return;
    m_headerStatus = status;
    m_headerIsCountdown = countdown;
    Q_EMIT headerChanged();
}

void MenuBarTaskPopoverPresenter::refreshRows()
{
    QList<PresenterRowsModel::Row> rows;
    if (m_viewModel) {
        for (const PelkTaskItem &task : m_viewModel->todayTasksOfFiltered().mid(0, maxRows))
            rows.append({CoreFormat::uuidText(task.id), task.title,
                         QStringLiteral("%1 · ~%2m").arg(task.priority.shortCode()).arg(task.remainingEstimatedMinutes()),
                         QVariant::fromValue(QColor::fromRgb(QRgb(task.priority.colorHex())))});
    }
    m_rows->setRows(std::move(rows));
}

QString MenuBarTaskPopoverPresenter::emptyText() const
{
    return text(QStringLiteral("All clear for today!"), QStringLiteral("Bugünkü tüm görevler tamam!"));
}

QString MenuBarTaskPopoverPresenter::placeholder() const
{
    return text(QStringLiteral("Quick add (#proj !1 ~25m)..."), QStringLiteral("Hızlı ekle (#proje !1 ~25dk)..."));
}

QString MenuBarTaskPopoverPresenter::studioTitle() const
{
    return text(QStringLiteral("Studio"), QStringLiteral("Stüdyo"));
}

QString MenuBarTaskPopoverPresenter::quitTitle() const
{
    return text(QStringLiteral("Quit"), QStringLiteral("Çıkış"));
}

QString MenuBarTaskPopoverPresenter::focusTooltip() const
{
    return text(QStringLiteral("Start Focus"), QStringLiteral("Odaklan"));
}

bool MenuBarTaskPopoverPresenter::showFocusHUD() const
{
    return m_viewModel && m_viewModel->focusBridge()->isPelkFocusInstalled();
}

void MenuBarTaskPopoverPresenter::setQuickAddText(const QString &text)
{
    if (text == m_quickAddText)
        return;
    m_quickAddText = text;
    Q_EMIT quickAddTextChanged();
}

void MenuBarTaskPopoverPresenter::addQuick()
{
    const QString trimmed = m_quickAddText.trimmed();
    if (!m_viewModel || trimmed.isEmpty())
        return;
    if (m_viewModel->quickAddTask(trimmed, TaskStatus::todo, true))
        setQuickAddText(QString());
}

void MenuBarTaskPopoverPresenter::completeRow(const QString &taskID)
{
    if (const auto id = CoreFormat::parseUuid(taskID); m_viewModel && id)
        m_viewModel->toggleTaskCompletion(*id);
}

void MenuBarTaskPopoverPresenter::focusRow(const QString &taskID)
{
    if (m_viewModel)
        m_viewModel->startFocusOnTask(taskID, true);
}

void MenuBarTaskPopoverPresenter::openMini()
{
    if (m_viewModel && m_viewModel->onSwitchToMiniCompanionRequested)
        m_viewModel->onSwitchToMiniCompanionRequested();
}

void MenuBarTaskPopoverPresenter::openFocusHUD()
{
    if (m_viewModel)
        m_viewModel->focusBridge()->openPelkFocusMiniHUD();
}

QColor MenuBarTaskPopoverPresenter::headerColor() const
{
    return m_headerIsCountdown ? StudioPresenter::studioFocusAccent() : PelkGlassTokens::textSecondary();
}
