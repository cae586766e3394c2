/*
 * Turns the studio view model's workspace into the rows a board view binds to: filter chips,
 * columns, their cards and the move menu. rebuild() refills every row model, while a new selection
 * or drag target only patches the roles it affects, using the same helpers as rebuild() so that
 * both paths give one look. User actions go to the view model, and the board follows when its
 * signals schedule a rebuild; no action edits a row itself. A row is a plain list read by
 * position, so its values must stand in the order of the role enum.
 */
#include "TaskKanbanBoardPresenter.h"

#include "viewlogic/TaskDragPayload.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/TaskSchedulingEngine.h"
#include "util/CoreFormat.h"

#include <algorithm>
#include <numeric>

namespace
{

// Written by rebuild() and compared in selectChip(), so it must differ from every priority's raw
// value.
const QString kAll = QStringLiteral("all");

// Done and archived fall out of the switch to the success color, which also serves any value not
// listed.
QColor columnTint(TaskStatus status)
{
    switch (status.value) {
    case TaskStatus::inbox:
        return PelkGlassTokens::textSecondary();
    case TaskStatus::todo:
        return StudioPresenter::studioAccent();
    case TaskStatus::inProgress:
        return StudioPresenter::studioFocusAccent();
    case TaskStatus::blocked:
        return PelkGlassTokens::danger();
    case TaskStatus::review:
        return PelkGlassTokens::warning();
    case TaskStatus::done:
    case TaskStatus::archived:
        break;
    }
    return PelkGlassTokens::success();
}

// The roles that depend on selection, as pairs of role and value. rebuild() writes them into new
// rows and refreshSelection() into existing ones, so a selected card looks the same either way.
QList<QPair<int, QVariant>> cardSelection(bool selected)
{
    const QColor accent = StudioPresenter::studioAccent();
    return {
        { TaskKanbanBoardPresenter::CardSelectedRole, selected },
        { TaskKanbanBoardPresenter::CardFillRole, selected ? StudioPresenter::tinted(accent, 0.24) : PelkGlassTokens::surface2() },
        { TaskKanbanBoardPresenter::CardBorderRole,
            selected ? StudioPresenter::tinted(accent, 0.70) : PelkGlassTokens::borderSubtle() },
    };
}

} // namespace

TaskKanbanBoardPresenter::TaskKanbanBoardPresenter(QObject *parent)
    : PlanningPresenter(parent)
    , m_ui(new KanbanDropUIState(this))
    , m_chips(PresenterRowsModel::forRoles<ChipRole>(this))
    , m_columns(PresenterRowsModel::forRoles<ColumnRole>(this))
    , m_moveTargets(PresenterRowsModel::forRoles<MoveRole>(this))
{
    // The elements are null until this loop; taking them by reference is what stores the new
    // models. They are made once and only refilled later, so the pointers handed out in the
    // columns' card role stay the same across rebuilds.
    for (PresenterRowsModel *&cards : m_cards)
        cards = PresenterRowsModel::forRoles<CardRole>(this);
    connect(m_ui, &DropHighlightState::targetChanged, this, &TaskKanbanBoardPresenter::refreshTargetedColumn);
}

TaskKanbanBoardPresenter::~TaskKanbanBoardPresenter() = default;

qreal TaskKanbanBoardPresenter::columnWidthFor(qreal viewportWidth)
{
    // The view's right margin lies outside it, so the next column, one
    // spacing past the last whole one, starts beyond the visible edge.
    const qreal room = viewportWidth - kColumnInset;
    // n columns need n widths and n - 1 gaps, so adding one spacing to both sides makes this a
    // plain division. A viewport of 1000 leaves 980, and 994 / 238 gives 4 columns.
    const qreal fitting = std::floor((room + kColumnSpacing) / (kNarrowestColumn + kColumnSpacing));
    const qreal all = qreal(TaskStatus::boardColumns().size());
    // At least one column counts even where none fits, which keeps the division below from zero.
    // The upper bound must not be under 1, so the list of board columns may not be empty.
    const qreal shown = std::clamp(fitting, qreal(1), all);
    // In the same example (980 - 3 * 14) / 4 is 234.5, floored to 234 below. The lower bound
    // matters in a tiny viewport: 200 leaves 180, yet the one column stays 224 wide.
    const qreal width = std::max((room - (shown - 1) * kColumnSpacing) / shown, kNarrowestColumn);
    // Capped only when every column is shown: below that the share is never
    // much wider than the narrowest, and a cap would bring the sliver back.
    return std::floor(shown == all ? std::min(width, kWidestColumn) : width);
}

QColor TaskKanbanBoardPresenter::wipWarningFill()
{
    return tinted(PelkGlassTokens::warning(), 0.18);
}

PresenterRowsModel *TaskKanbanBoardPresenter::cards(const QString &status) const
{
    const auto value = TaskStatus::fromRaw(status);
    // Archived is a valid status without a column, so it is refused before its value becomes an
    // index. The board statuses need the values 0 to 5 for this lookup and for the buckets in
    // rebuild().
    if (!value || *value == TaskStatus::archived)
        return nullptr;
    return m_cards[size_t(value->value)];
}

void TaskKanbanBoardPresenter::connectInputs(TaskStudioViewModel &vm)
{
    for (const auto signal : { &TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
             &TaskStudioViewModel::languageChanged })
        connect(&vm, signal, this, &TaskKanbanBoardPresenter::scheduleRebuild);
    // A new selection changes the look of two cards at most, so it is patched in place instead of
    // rebuilding the board.
    connect(&vm, &TaskStudioViewModel::selectedTaskIDChanged, this, &TaskKanbanBoardPresenter::refreshSelection);
}

// The column roles that vary with the drag target and the limit. The caller passes overLimit, so
// refreshTargetedColumn() can reuse the value stored in the row without counting tasks again.
QList<QPair<int, QVariant>> TaskKanbanBoardPresenter::columnLook(const QString &key, bool overLimit) const
{
    // An empty key never counts as targeted, even when the current target is empty too.
    const bool targeted = !key.isEmpty() && m_ui->target() == key;
    const QColor accent = studioAccent();
    QColor border = PelkGlassTokens::borderSubtle();
    double width = 1.0;
    // The drag target's look wins over the work-in-progress look.
    if (targeted) {
        border = accent;
        width = 1.8;
    } else if (overLimit) {
        border = tinted(PelkGlassTokens::warning(), 0.65);
    }
    return {
        { ColumnTargetedRole, targeted },
        { ColumnFillRole, targeted ? tinted(accent, 0.16) : PelkGlassTokens::surface1() },
        { ColumnBorderRole, border },
        { ColumnBorderWidthRole, width },
        { ColumnEmptyColorRole, targeted ? accent : PelkGlassTokens::textMuted() },
    };
}

void TaskKanbanBoardPresenter::rebuild(TaskStudioViewModel &vm)
{
    const TaskWorkspaceSnapshot &workspace = vm.workspace();
    const QList<PelkTaskItem> &all = workspace.tasks;
    // Built from all tasks rather than the filtered ones, since a blocker hidden by the filter
    // still blocks. A rebuild at the same workspace revision, such as one for a new language,
    // reuses the index.
    if (!m_blockers || m_blockersRevision != vm.workspaceRevision()) {
        m_blockers = std::make_unique<TaskDependencyIndex>(all);
        m_blockersRevision = vm.workspaceRevision();
    }
    // Stored before the cards are made: they are drawn from it, and refreshSelection() later
    // compares with it to find the card to clear.
    m_selectedTaskID = vm.selectedTaskID();
    const qint64 limit = workspace.settings.wipLimitInProgress;
    const qint64 inProgress = vm.inProgressCount();

    m_title = text(QStringLiteral("Kanban & Sprint Board"), QStringLiteral("Kanban & Sprint Panosu"));
    // Reaching the limit is allowed, passing it is not: with a limit of 3, three tasks show no
    // warning, and a fourth shows one whose text ends in "(4/3)".
    m_wipWarningVisible = limit < inProgress;
    const QString counts = QString::number(inProgress) + u'/' + QString::number(limit) + u')';
    m_wipWarningText = text(QStringLiteral("WIP Limit Exceeded ("), QStringLiteral("Eşzamanlı İş Sınırı Aşıldı (")) + counts;
    m_focusTooltip = text(QStringLiteral("Focus on this task"), QStringLiteral("Bu görevde odaklan"));
    m_moveLabel = text(QStringLiteral("Move"), QStringLiteral("Taşı"));

    // Chips.
    const std::optional<TaskPriority> &filter = vm.selectedPriorityFilter();
    QList<PresenterRowsModel::Row> chips;
    // The color shows only while the chip is selected; otherwise the chip takes neutral tones.
    const auto chip = [&](const QString &key, const QString &label, const QColor &color, bool selected, const QString &name) {
        chips.append({ key, label, selected, selected ? QColor(Qt::white) : PelkGlassTokens::textSecondary(),
            selected ? tinted(color, 0.32) : PelkGlassTokens::surface2(), selected ? color : PelkGlassTokens::borderSubtle(), name });
    };
    // Selected while the filter is empty. The comparison with each priority below is false for an
    // empty optional, so no other chip is lit at the same time.
    chip(kAll, text(QStringLiteral("All"), QStringLiteral("Tümü")), studioAccent(), !filter,
        text(QStringLiteral("All priorities"), QStringLiteral("Tüm öncelikler")));
    for (const TaskPriority priority : TaskPriority::allCases()) {
        // The word of the label ("P1 · Urgent"), the code after it.
        const QString word = text(priority.labelEN(), priority.labelTR()).section(QStringLiteral(" · "), -1);
        chip(priority.rawValue(), priority.shortCode(), pelkColor(priority.colorHex()), filter == priority,
            text(QStringLiteral("Only %1 priority (%2)"), QStringLiteral("Yalnızca %1 öncelik (%2)")).arg(word, priority.shortCode()));
    }
    m_chips->setRows(std::move(chips));

    // Column lists: the filtered tasks by status, all scored in one pass.
    const QList<PelkTaskItem> &filtered = vm.filteredTasks();
    // Archived tasks have no bucket, so they must be gone before the tasks are sorted by status.
    QList<PelkTaskItem> onBoard;
    onBoard.reserve(filtered.size());
    for (const PelkTaskItem &task : filtered)
        if (task.status != TaskStatus::archived)
            onBoard.append(task);
    // scores[i] belongs to onBoard[i]. The buckets hold indices into both lists, so onBoard must
    // not be reordered after this.
    const QList<double> scores = TaskSchedulingEngine::priorityScores(onBoard, all, vm.now(), vm.calendar());
    std::array<std::vector<qsizetype>, 6> buckets;
    for (qsizetype i = 0; i < onBoard.size(); ++i)
        buckets[size_t(onBoard[i].status.value)].push_back(i);

    // With duplicate project identifiers the first project wins; a bare insert would let the last
    // one replace it.
    QHash<QUuid, TaskProject> projects;
    for (const TaskProject &project : workspace.projects)
        if (!projects.contains(project.id))
            projects.insert(project.id, project);
    const QString subtasksWord = text(QStringLiteral("subtasks"), QStringLiteral("alt görev"));
    const bool turkish = vm.language() == PelkLanguage::tr;

    QList<PresenterRowsModel::Row> columns;
    QList<PresenterRowsModel::Row> moves;
    for (const TaskStatus status : TaskStatus::boardColumns()) {
        std::vector<qsizetype> &bucket = buckets[size_t(status.value)];
        // Stability keeps equal scores in the order the bucket was filled: tasks 2 and 7 with the
        // same score stay 2, then 7.
        std::stable_sort(bucket.begin(), bucket.end(), [&](qsizetype a, qsizetype b) { return scores[a] > scores[b]; });
        QList<PresenterRowsModel::Row> cards;
        cards.reserve(qsizetype(bucket.size()));
        for (const qsizetype at : bucket) {
            const PelkTaskItem &task = onBoard[at];
            QString projectText;
            QColor projectColor;
            // An identifier that matches no project leaves the text empty and the color invalid,
            // just as for a task without a project.
            if (task.projectID)
                if (const auto found = projects.constFind(*task.projectID); found != projects.cend()) {
                    projectText = found->name;
                    projectColor = pelkColor(found->colorHex);
                }
            // Counts unresolved blockers, not listed ones: three identifiers with one unresolved
            // give "Blocked by 1 task(s)".
            const qint64 blockers = std::count_if(task.blockedByTaskIDs.cbegin(), task.blockedByTaskIDs.cend(),
                [&](const QUuid &id) { return m_blockers->isUnresolved(id); });
            QString blockersText;
            if (blockers > 0)
                blockersText = turkish
                    ? QString(QString::number(blockers) + QStringLiteral(" görev tarafından bloklu"))
                    : QString(QStringLiteral("Blocked by ") + QString::number(blockers) + QStringLiteral(" task(s)"));
            // Two of five done reads "2/5 subtasks". Without subtasks the text is empty, and the
            // ratio is set to 0 without asking the task for it.
            const qsizetype subtasks = task.subtasks.size();
            const qsizetype doneSubtasks
                = std::count_if(task.subtasks.cbegin(), task.subtasks.cend(), [](const TaskSubtask &s) { return s.isCompleted; });
            // Listed in the order of CardRole. The last three values are placeholders, but they
            // must be there, because the loop below assigns by index and does not lengthen the
            // row.
            PresenterRowsModel::Row card {
                TaskDragPayload::text(task.id),
                task.title,
                task.priority.shortCode(),
                pelkColor(task.priority.colorHex()),
                projectText,
                projectColor,
                QString(u'~' + minutesText(task.estimatedMinutes)),
                blockersText,
                subtasks > 0,
                subtasks > 0 ? task.subtaskCompletionRatio() : 0.0,
                subtasks > 0 ? QString(QString::number(doneSubtasks) + u'/' + QString::number(subtasks) + u' ' + subtasksWord)
                             : QString(),
                !task.status.isCompleted(),
                false,
                QColor(),
                QColor(),
            };
            // CardSelectedRole is Qt::UserRole + 12, so its value goes to index 12, the first
            // placeholder.
            for (const auto &[role, value] : cardSelection(m_selectedTaskID == task.id))
                card[role - Qt::UserRole] = value;
            cards.append(std::move(card));
        }
        // Read before the list is moved into the model, after which its size can no longer be
        // relied on.
        const qint64 count = qint64(cards.size());
        m_cards[size_t(status.value)]->setRows(std::move(cards));

        // Counts the cards listed here, so tasks hidden by the filter do not add to it.
        const bool overLimit = status == TaskStatus::inProgress && limit < count;
        // The placeholders are at indices 7 to 10 and 12. columnLook() fills them from the current
        // drag target, so a rebuild in the middle of a drag keeps the highlight.
        PresenterRowsModel::Row column {
            status.rawValue(),
            text(status.labelEN(), status.labelTR()),
            status.symbolName(),
            columnTint(status),
            count,
            overLimit ? PelkGlassTokens::warning() : PelkGlassTokens::textSecondary(),
            overLimit,
            false,
            QColor(),
            QColor(),
            1.0,
            text(QStringLiteral("Drop task here"), QStringLiteral("Görevi buraya bırak")),
            QColor(),
            QVariant::fromValue(m_cards[size_t(status.value)]),
        };
        for (const auto &[role, value] : columnLook(status.rawValue(), overLimit))
            column[role - Qt::UserRole] = value;
        columns.append(std::move(column));
        moves.append({ status.rawValue(), text(status.labelEN(), status.labelTR()) });
    }
    // Set after the loop, so a view that reacts to the new columns finds their card models already
    // filled.
    m_columns->setRows(std::move(columns));
    m_moveTargets->setRows(std::move(moves));
}

void TaskKanbanBoardPresenter::refreshSelection()
{
    TaskStudioViewModel *vm = viewModel();
    // m_selectedTaskID is what the cards show now. If a rebuild has already drawn the new
    // selection, the two are equal and nothing is left to patch.
    if (!vm || vm->selectedTaskID() == m_selectedTaskID)
        return;
    // Saved before it is overwritten, since this is the card that must lose its highlight.
    const std::optional<QUuid> before = m_selectedTaskID;
    m_selectedTaskID = vm->selectedTaskID();
    const QString oldKey = before ? TaskDragPayload::text(*before) : QString();
    const QString newKey = m_selectedTaskID ? TaskDragPayload::text(*m_selectedTaskID) : QString();
    // The columns of the two cards are not known, so each model is asked. A task the board does
    // not list is found in none of them and is passed over.
    for (PresenterRowsModel *cards : m_cards) {
        if (!oldKey.isEmpty())
            if (const int at = cards->indexOfKey(oldKey); at >= 0)
                cards->setValues(at, cardSelection(false));
        if (!newKey.isEmpty())
            if (const int at = cards->indexOfKey(newKey); at >= 0)
                cards->setValues(at, cardSelection(true));
    }
}

void TaskKanbanBoardPresenter::refreshTargetedColumn()
{
    // The column left and the column entered both change, and this slot is told neither, so every
    // column is recomputed from the key and limit flag stored in its own row.
    for (int i = 0; i < m_columns->count(); ++i)
        m_columns->setValues(
            i, columnLook(m_columns->value(i, ColumnKeyRole).toString(), m_columns->value(i, ColumnOverLimitRole).toBool()));
}

void TaskKanbanBoardPresenter::selectChip(const QString &key)
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // A key that is neither "all" nor a priority leaves the filter as it is.
    if (key == kAll)
        vm->setSelectedPriorityFilter(std::nullopt);
    else if (const auto priority = TaskPriority::fromRaw(key))
        vm->setSelectedPriorityFilter(*priority);
}

void TaskKanbanBoardPresenter::moveTask(const QString &taskID, const QString &status)
{
    // The task itself is needed here, unlike in a drop, because its present status is compared
    // with the chosen one.
    const PelkTaskItem *task = taskOf(taskID);
    const auto value = TaskStatus::fromRaw(status);
    // The menu opens on the card's own column: Enter there chooses nothing
    // new, and must leave the task, its time of change and undo as they were.
    if (task && value && *value != TaskStatus::archived && *value != task->status)
        viewModel()->setTaskStatus(task->id, *value);
}

bool TaskKanbanBoardPresenter::dropOnColumn(const QString &status, const QString &plainText)
{
    TaskStudioViewModel *vm = viewModel();
    const auto value = TaskStatus::fromRaw(status);
    const auto id = TaskDragPayload::taskID(plainText);
    // The identifier is not looked up, so true means that text and column were understood, not
    // that a task has changed.
    if (!vm || !value || *value == TaskStatus::archived || !id)
        return false;
    vm->setTaskStatus(*id, *value);
    return true;
}
