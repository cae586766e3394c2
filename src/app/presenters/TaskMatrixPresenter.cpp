/*
 * Sorts the studio's open tasks into four quadrant cards and offers two ways to move a task
 * between them, a menu and a drop. rebuild() refills the card rows and the task rows of each
 * quadrant; a changed drag target only patches the highlight roles, through the same helper. A
 * move is passed to the view model and shows once its signals have scheduled a rebuild. Row values
 * are read by position and must follow the role enums.
 */
#include "TaskMatrixPresenter.h"

#include "rows/TaskDisplayText.h"

#include "viewlogic/TaskDragPayload.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "util/CoreFormat.h"

#include <algorithm>
#include <vector>

TaskMatrixPresenter::TaskMatrixPresenter(QObject *parent)
    : PlanningPresenter(parent)
    , m_ui(new MatrixDropUIState(this))
    , m_quadrants(PresenterRowsModel::forRoles<QuadrantRole>(this))
    , m_moveTargets(PresenterRowsModel::forRoles<MoveRole>(this))
{
    // Filled by reference, since the array starts with null pointers. Each model is made once, so
    // the pointer stored in its card stays the same across rebuilds.
    for (PresenterRowsModel *&rows : m_rows)
        rows = PresenterRowsModel::forRoles<RowRole>(this);
    connect(m_ui, &DropHighlightState::targetChanged, this, &TaskMatrixPresenter::refreshTargetedQuadrant);
}

PresenterRowsModel *TaskMatrixPresenter::tasks(const QString &quadrant) const
{
    const auto value = EisenhowerQuadrant::fromRaw(quadrant);
    // The quadrant's value is the index here and in the buckets of rebuild(), so the quadrants
    // need the values 0 to 3.
    return value ? m_rows[size_t(value->value)] : nullptr;
}

void TaskMatrixPresenter::connectInputs(TaskStudioViewModel &vm)
{
    for (const auto signal : { &TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
             &TaskStudioViewModel::languageChanged })
        connect(&vm, signal, this, &TaskMatrixPresenter::scheduleRebuild);
}

// The roles that follow the drag target. The color comes from the caller, which lets
// refreshTargetedQuadrant() pass the one already stored in the card.
QList<QPair<int, QVariant>> TaskMatrixPresenter::highlight(const QString &key, const QColor &color) const
{
    const bool targeted = m_ui->target() == key;
    return {
        { QuadrantTargetedRole, targeted },
        { QuadrantPlaceholderColorRole, targeted ? color : PelkGlassTokens::textMuted() },
        { QuadrantHighlightRole, targeted ? color : QColor(Qt::transparent) },
    };
}

void TaskMatrixPresenter::rebuild(TaskStudioViewModel &vm)
{
    m_title = text(QStringLiteral("Eisenhower Priority Matrix"), QStringLiteral("Eisenhower Öncelik Matrisi"));
    m_subtitle = text(QStringLiteral("Focus your deep-work energy on Q1 & Q2 — move tasks between quadrants in 1 click."),
        QStringLiteral("Derin odak enerjinizi Q1 ve Q2 üzerinde toplayın — görevleri tek tıkla kadranlar arasında taşıyın."));

    // One pass: each open task goes to its quadrant's bucket.
    const QList<PelkTaskItem> &filtered = vm.filteredTasks();
    // The buckets point into the view model's list instead of copying tasks. The pointers hold
    // only while that list is unchanged, so they must not be kept beyond this method.
    std::array<std::vector<const PelkTaskItem *>, 4> buckets;
    for (const PelkTaskItem &task : filtered)
        if (!task.status.isCompleted())
            buckets[size_t(task.quadrant.value)].push_back(&task);

    QList<PresenterRowsModel::Row> quadrants;
    QList<PresenterRowsModel::Row> moves;
    for (const EisenhowerQuadrant quadrant : EisenhowerQuadrant::allCases()) {
        std::vector<const PelkTaskItem *> &bucket = buckets[size_t(quadrant.value)];
        // The higher rank comes first; stability leaves equal ranks in the order of the filtered
        // list.
        std::stable_sort(bucket.begin(), bucket.end(),
            [](const PelkTaskItem *a, const PelkTaskItem *b) { return a->priority.sortRank() > b->priority.sortRank(); });
        QList<PresenterRowsModel::Row> rows;
        rows.reserve(qsizetype(bucket.size()));
        // The detail line shows the remaining estimate, whereas a board card shows the task's
        // whole estimate.
        for (const PelkTaskItem *task : bucket)
            rows.append({ TaskDragPayload::text(task->id), TaskDisplayText::shown(task->title),
                QString(task->priority.shortCode() + QStringLiteral(" · ~") + minutesText(task->remainingEstimatedMinutes())) });
        // Read before the rows are moved into their model.
        const qint64 count = qint64(rows.size());
        m_rows[size_t(quadrant.value)]->setRows(std::move(rows));

        const QColor color = pelkColor(quadrant.colorHex());
        const QString title = text(quadrant.labelEN(), quadrant.labelTR());
        // In the order of QuadrantRole, with placeholders at indices 7 to 9 that highlight() fills
        // below. A rebuild during a drag therefore keeps the targeted card marked.
        PresenterRowsModel::Row card {
            quadrant.rawValue(),
            title,
            text(quadrant.subtitleEN(), quadrant.subtitleTR()),
            color,
            count,
            tinted(color, 0.18),
            text(QStringLiteral("Drag & drop any task here."), QStringLiteral("Herhangi bir görevi buraya sürükleyip bırakın.")),
            false,
            QColor(),
            QColor(),
            QVariant::fromValue(m_rows[size_t(quadrant.value)]),
        };
        for (const auto &[role, value] : highlight(quadrant.rawValue(), color))
            card[role - Qt::UserRole] = value;
        quadrants.append(std::move(card));
        moves.append({ quadrant.rawValue(), title });
    }
    m_quadrants->setRows(std::move(quadrants));
    m_moveTargets->setRows(std::move(moves));
}

void TaskMatrixPresenter::refreshTargetedQuadrant()
{
    // Both the card left and the card entered may need a new look, so all are recomputed. Key and
    // color are read back from the rows, without going to the workspace.
    for (int i = 0; i < m_quadrants->count(); ++i)
        m_quadrants->setValues(i,
            highlight(
                m_quadrants->value(i, QuadrantKeyRole).toString(), m_quadrants->value(i, QuadrantColorRole).value<QColor>()));
}

void TaskMatrixPresenter::moveTask(const QString &taskID, const QString &quadrant)
{
    // The task has to be found first, since its present quadrant decides whether there is anything
    // to do.
    const PelkTaskItem *task = taskOf(taskID);
    const auto value = EisenhowerQuadrant::fromRaw(quadrant);
    // As on the board: the row's own quadrant is no move.
    if (task && value && *value != task->quadrant)
        viewModel()->moveTaskToQuadrant(task->id, *value);
}

bool TaskMatrixPresenter::dropOnQuadrant(const QString &quadrant, const QString &plainText)
{
    TaskStudioViewModel *vm = viewModel();
    const auto value = EisenhowerQuadrant::fromRaw(quadrant);
    const auto id = TaskDragPayload::taskID(plainText);
    // All checks come before the change, so a refused drop has no effect. A text that parses is
    // accepted without looking for its task.
    if (!vm || !value || !id)
        return false;
    vm->moveTaskToQuadrant(*id, *value);
    return true;
}
