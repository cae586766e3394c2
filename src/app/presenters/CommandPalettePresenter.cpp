/*
 * Turns the palette's query into ranked rows and runs the one chosen. A query change ranks at
 * once, while changes in the view model schedule a rebuild; both end in rebuild(), which stores
 * the trimmed query, the ranking and the rows together. submit(), run() and createFromQuery() act
 * on that state and ask for dismissal afterwards.
 */
#include "CommandPalettePresenter.h"

CommandPalettePresenter::CommandPalettePresenter(QObject *parent)
    : StudioPresenter(parent),
      m_rows(new PresenterRowsModel({"id", "title", "subtitle", "symbol", "tint", "shortcut", "score"}, this))
{
}

QColor CommandPalettePresenter::cardTop()
{
    // fromRgbF takes components from 0 to 1, hence the division by 255; the alpha of 0.97 lets a
    // little of the background through.
    return QColor::fromRgbF(29 / 255.f, 78 / 255.f, 137 / 255.f, 0.97f);
}

QColor CommandPalettePresenter::cardBottom()
{
    return QColor::fromRgbF(13 / 255.f, 28 / 255.f, 56 / 255.f, 0.98f);
}

void CommandPalettePresenter::setUi(CommandPaletteUIState *ui)
{
    // When adoptUi returns false there is no signal and no new ranking.
    if (!adoptUi(m_ui, ui, &CommandPaletteUIState::queryChanged, [this] { rankNow(); }))
        return;
    Q_EMIT uiChanged();
    rankNow();
}

void CommandPalettePresenter::connectInputs(TaskStudioViewModel &vm)
{
    for (const auto signal : {&TaskStudioViewModel::languageChanged, &TaskStudioViewModel::canUndoChanged,
                              &TaskStudioViewModel::canRedoChanged, &TaskStudioViewModel::workspaceChanged})
        connect(&vm, signal, this, &CommandPalettePresenter::scheduleRebuild);
}

void CommandPalettePresenter::rankNow()
{
    // Scheduling first gives the flush a pending rebuild to carry out, so the rows needn't wait
    // for the event loop.
    scheduleRebuild();
    flushPendingRebuild();
}

void CommandPalettePresenter::rebuild(TaskStudioViewModel &vm)
{
    m_trimmedQuery = m_ui ? m_ui->query().trimmed() : QString();
    m_ranked = PaletteCommandCatalogue::rank(PaletteCommandCatalogue::candidates(vm, accent(), focusAccent()),
                                             m_trimmedQuery);
    QList<PresenterRowsModel::Row> rows;
    rows.reserve(m_ranked.size());
    for (const PaletteCommandItem &item : std::as_const(m_ranked)) {
        const PaletteCommandCandidate &c = item.candidate;
        // The values must stay in the order of the role names given to the model in the
        // constructor.
        rows.append({c.id, c.title, c.subtitle, c.symbol, c.tint, c.shortcut, item.score});
    }
    m_rows->setRows(std::move(rows));
    m_placeholder = text(QStringLiteral("Type a command, jump to a task, or press Enter to create..."),
                         QStringLiteral("Komut yazın, göreve atlayın veya Enter ile yeni görev oluşturun..."));
    const QString quoted = u'"' + m_trimmedQuery + u'"';
    m_quickAddText = text(QStringLiteral("Create task: "), QStringLiteral("Yeni görev oluştur: ")) + quoted;
    m_quickAddTag = text(QStringLiteral("Natural Language"), QStringLiteral("Doğal Dil"));
}

void CommandPalettePresenter::submit()
{
    // Enter runs the first ranked row; a task is created just when nothing matched and the query
    // isn't blank.
    if (!m_ranked.isEmpty())
        run(m_ranked.first().candidate.id);
    else if (!m_trimmedQuery.isEmpty())
        createFromQuery();
}

void CommandPalettePresenter::run(const QString &id)
{
    QPointer<TaskStudioViewModel> vm = viewModel();
    // An id that is no longer among the rows is ignored, as after a rebuild that dropped it.
    if (!vm || m_rows->indexOfKey(id) < 0)
        return;
    // The command may destroy this presenter, so the signal is sent only if it still exists.
    QPointer<CommandPalettePresenter> self(this);
    PaletteCommandCatalogue::run(*vm, id);
    if (self)
        Q_EMIT dismissRequested();
}

void CommandPalettePresenter::createFromQuery()
{
    TaskStudioViewModel *vm = viewModel();
    // Read afresh from the UI state rather than from m_trimmedQuery, which is as old as the last
    // rebuild.
    const QString trimmed = m_ui ? m_ui->query().trimmed() : QString();
    if (!vm || trimmed.isEmpty())
        return;
    QPointer<CommandPalettePresenter> self(this);
    vm->quickAddTask(trimmed, TaskStatus::todo, true);
    if (self)
        Q_EMIT dismissRequested();
}

void CommandPalettePresenter::dismiss()
{
    Q_EMIT dismissRequested();
}
