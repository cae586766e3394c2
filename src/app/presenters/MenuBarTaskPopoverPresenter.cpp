/*
 * Feeds the tray popover from the view model and carries its actions back. Rows and header are
 * recomputed on workspace, derived value, day and language changes, and the header also on live
 * focus status. Fixed texts are not stored: their getters translate on each read, and textsChanged
 * tells QML to read again. The quick add text is the one piece of user input held here.
 */
#include "MenuBarTaskPopoverPresenter.h"

#include "rows/TaskDisplayText.h"

#include "StudioPresenter.h"
#include "design/PelkGlassTokens.h"

#include "viewlogic/TaskFocusReadout.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "util/CoreFormat.h"

#include <QColor>

MenuBarTaskPopoverPresenter::MenuBarTaskPopoverPresenter(QObject *parent)
    : StudioPresenter(parent), m_rows(PresenterRowsModel::forRoles<Role>(this))
{
}

void MenuBarTaskPopoverPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // Rows and header both come from today's filtered tasks, so each of these signals must refresh
    // the two together, or the count would disagree with the list.
    for (auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
                        &TaskStudioViewModel::dayChanged, &TaskStudioViewModel::languageChanged}) {
        connect(&vm, signal, this, &MenuBarTaskPopoverPresenter::refreshRows);
        connect(&vm, signal, this, &MenuBarTaskPopoverPresenter::refreshHeader);
    }
    connect(&vm, &TaskStudioViewModel::languageChanged, this, &MenuBarTaskPopoverPresenter::textsChanged);
    connect(&vm, &TaskStudioViewModel::workspaceLoadedChanged, this, &MenuBarTaskPopoverPresenter::textsChanged);
    TaskFocusBridgeCoordinator *bridge = vm.focusBridge();
    connect(bridge, &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged, this,
            &MenuBarTaskPopoverPresenter::refreshHeader);
    // Whether the sibling is installed decides showFocusHUD, whose property is announced by
    // textsChanged.
    connect(bridge, &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &MenuBarTaskPopoverPresenter::textsChanged);
}

// The argument goes unused because the refresh methods read viewModel() themselves, which also
// lets signals call them directly.
void MenuBarTaskPopoverPresenter::rebuild(TaskStudioViewModel &)
{
    Q_EMIT textsChanged();
    refreshRows();
    refreshHeader();
}

void MenuBarTaskPopoverPresenter::refreshHeader()
{
    QString status;
    bool countdown = false;
    if (viewModel()) {
        // Only the sibling's running session shows here, never the built-in timer.
        if (const auto badge = TaskFocusReadout::siblingCountdownBadge(*viewModel()->focusBridge())) {
            status = *badge;
            countdown = true;
        } else {
            // Without a running sibling session the header counts all of today's filtered tasks,
            // not just the rows shown: with 8 tasks it reads "8 today" above six rows.
            status = QString::number(viewModel()->todayTasksOfFiltered().size()) + QLatin1Char(' ')
                     + text(QStringLiteral("today"), QStringLiteral("bugün"));
        }
    }
    // Live status can arrive often; when neither text nor kind has changed, no signal goes out and
    // QML has nothing to evaluate again.
    if (status == m_headerStatus && countdown == m_headerIsCountdown)
        return;
    m_headerStatus = status;
    m_headerIsCountdown = countdown;
    Q_EMIT headerChanged();
}

void MenuBarTaskPopoverPresenter::refreshRows()
{
    QList<PresenterRowsModel::Row> rows;
    if (viewModel()) {
        // mid() copes with shorter lists: 4 tasks give 4 rows, 8 give the first 6, and none gives
        // an empty model.
        for (const PelkTaskItem &task : viewModel()->todayTasksOfFiltered().mid(0, maxRows))
            rows.append({CoreFormat::uuidText(task.id), TaskDisplayText::shown(task.title),
                         QStringLiteral("%1 · ~%2m").arg(task.priority.shortCode()).arg(task.remainingEstimatedMinutes()),
                         QVariant::fromValue(QColor::fromRgb(QRgb(task.priority.colorHex())))});
    }
    m_rows->setRows(std::move(rows));
}

QString MenuBarTaskPopoverPresenter::emptyText() const
{
    return emptyListText(QStringLiteral("All clear for today!"), QStringLiteral("Bugünkü tüm görevler tamam!"));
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
    // Tests the view model before reaching for the bridge, so the button is hidden while there is
    // none.
    return viewModel() && viewModel()->focusBridge()->isPelkFocusInstalled();
}

void MenuBarTaskPopoverPresenter::setQuickAddText(const QString &text)
{
    // Stops a binding loop: a text field writing back the value it has just received ends here
    // without another signal.
    if (text == m_quickAddText)
        return;
    m_quickAddText = text;
    Q_EMIT quickAddTextChanged();
}

void MenuBarTaskPopoverPresenter::addQuick()
{
    const QString trimmed = m_quickAddText.trimmed();
    if (!viewModel() || trimmed.isEmpty())
        return;
    // Clearing goes through the setter so that the field and canAdd are both updated. If no task
    // is created, the typed text stays for another try.
    if (viewModel()->quickAddTask(trimmed, TaskStatus::todo, true))
        setQuickAddText(QString());
}

void MenuBarTaskPopoverPresenter::completeRow(const QString &taskID)
{
    // The id is parsed in the if's initialiser; a bad id or an absent view model makes the call a
    // no-op. It toggles completion, so the current state of the task decides the outcome.
    if (const auto id = CoreFormat::parseUuid(taskID); viewModel() && id)
        viewModel()->toggleTaskCompletion(*id);
}

void MenuBarTaskPopoverPresenter::focusRow(const QString &taskID)
{
    if (viewModel())
        viewModel()->startFocusOnTask(taskID, true);
}

void MenuBarTaskPopoverPresenter::openMini()
{
    // The callback is optional and is tested before the call; when nobody has set it, the action
    // does nothing.
    if (viewModel() && viewModel()->onSwitchToMiniCompanionRequested)
        viewModel()->onSwitchToMiniCompanionRequested();
}

void MenuBarTaskPopoverPresenter::openFocusHUD()
{
    if (viewModel())
        viewModel()->focusBridge()->openPelkFocusMiniHUD();
}

QColor MenuBarTaskPopoverPresenter::headerColor() const
{
    return m_headerIsCountdown ? StudioPresenter::studioFocusAccent() : PelkGlassTokens::textSecondary();
}
