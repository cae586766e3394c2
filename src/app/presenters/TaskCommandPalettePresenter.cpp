/*
 * Turns the typed query and the state of the studio into ranked command rows, and turns a chosen
 * row or the query itself into an action. A change of the query goes through rankNow, which ranks
 * at once, while the other inputs only schedule a rebuild. rebuild replaces the trimmed query, the
 * ranking and the row model together, and submit and run later decide from that stored result.
 */
#include "TaskCommandPalettePresenter.h"

TaskCommandPalettePresenter::TaskCommandPalettePresenter(QObject *parent)
    : StudioPresenter(parent),
      m_ui(new CommandPaletteUIState(this)),
      m_rows(PresenterRowsModel::forRoles<Role>(this))
{
    connect(m_ui, &CommandPaletteUIState::queryChanged, this, &TaskCommandPalettePresenter::rankNow);
}

QColor TaskCommandPalettePresenter::cardTop()
{
    return QColor::fromRgbF(29 / 255.f, 78 / 255.f, 137 / 255.f, 0.97f);
}

QColor TaskCommandPalettePresenter::cardBottom()
{
    return QColor::fromRgbF(13 / 255.f, 28 / 255.f, 56 / 255.f, 0.98f);
}

void TaskCommandPalettePresenter::connectInputs(TaskStudioViewModel &vm)
{
    // The braced list compiles only while its members share one pointer type, so a signal with
    // another signature needs its own connect.
    for (const auto signal : {&TaskStudioViewModel::languageChanged, &TaskStudioViewModel::canUndoChanged,
                              &TaskStudioViewModel::canRedoChanged, &TaskStudioViewModel::workspaceChanged})
        connect(&vm, signal, this, &TaskCommandPalettePresenter::scheduleRebuild);
}

void TaskCommandPalettePresenter::rankNow()
{
    // The rebuild is scheduled first so that the flush has one to carry out. Enter pressed right
    // after a keystroke then acts on the rows of the new query.
    scheduleRebuild();
    flushPendingRebuild();
}

void TaskCommandPalettePresenter::rebuild(TaskStudioViewModel &vm)
{
    m_trimmedQuery = m_ui->query().trimmed();
    m_ranked = PaletteCommandCatalogue::rank(PaletteCommandCatalogue::candidates(vm, accent(), focusAccent()),
                                             m_trimmedQuery);
    QList<PresenterRowsModel::Row> rows;
    rows.reserve(m_ranked.size());
    for (const PaletteCommandItem &item : std::as_const(m_ranked)) {
        const PaletteCommandCandidate &c = item.candidate;
        // The values stand in the order of the Role enum, from IdRole to ScoreRole, so a new role
        // needs its value at the same position here.
        rows.append({c.id, c.title, c.subtitle, c.symbol, c.tint, c.shortcut, item.score});
    }
    m_rows->setRows(std::move(rows));
    m_placeholder = text(QStringLiteral("Type a command, jump to a task, or press Enter to create..."),
                         QStringLiteral("Komut yazın, göreve atlayın veya Enter ile yeni görev oluşturun..."));
    // A query of "  buy milk " ends up as Create task: "buy milk". An empty query leaves a bare
    // pair of quotes, which quickAddVisible keeps hidden.
    const QString quoted = u'"' + m_trimmedQuery + u'"';
    m_quickAddText = text(QStringLiteral("Create task: "), QStringLiteral("Yeni görev oluştur: ")) + quoted;
    m_quickAddTag = text(QStringLiteral("Natural Language"), QStringLiteral("Doğal Dil"));
}

void TaskCommandPalettePresenter::submit()
{
    if (!m_ranked.isEmpty())
        run(m_ranked.first().candidate.id);
    else if (!m_trimmedQuery.isEmpty())
        createFromQuery();
}

void TaskCommandPalettePresenter::run(const QString &id)
{
    QPointer<TaskStudioViewModel> vm = viewModel();
    // An id that the latest rebuild has dropped from the rows is ignored, and the palette stays
    // open.
    if (!vm || m_rows->indexOfKey(id) < 0)
        return;
    // The command may lead to this presenter being destroyed. The guarded pointer is null in that
    // case and the signal is not emitted.
    QPointer<TaskCommandPalettePresenter> self(this);
    PaletteCommandCatalogue::run(*vm, id);
    if (self)
        Q_EMIT dismissRequested();
}

void TaskCommandPalettePresenter::createFromQuery()
{
    TaskStudioViewModel *vm = viewModel();
    // Trims the query as it stands now instead of taking the stored copy. Blank text creates
    // nothing and leaves the palette open.
    const QString trimmed = m_ui->query().trimmed();
    if (!vm || trimmed.isEmpty())
        return;
    QPointer<TaskCommandPalettePresenter> self(this);
    vm->quickAddTask(trimmed, TaskStatus::todo, true);
    if (self)
        Q_EMIT dismissRequested();
}

void TaskCommandPalettePresenter::dismiss()
{
    Q_EMIT dismissRequested();
}
