/*
 * Turns a task into the values of one row card and keeps lists of such rows current at low cost.
 * row() builds a whole row from a task and a Context; RowReuse::rows() calls it only for tasks
 * that differ from the last rebuild and shares the old rows for the rest. applyLiveState() takes
 * the shorter way after a change of selection or focus and rewrites just the five values that
 * liveValues() yields. Since row() takes those five from liveValues() too, a rebuild and a live
 * update agree.
 */
#include "TaskRowCard.h"

#include "rows/TaskDisplayText.h"

#include "PresenterRowsModel.h"
#include "presenters/StudioPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "localization/PelkLocalizationStore.h"
#include "util/CoreFormat.h"

#include <algorithm>

namespace TaskRowCard {
namespace {

// Focus is tested before selection, so a row with both flags gets the focus border (0.75 tint,
// width 1.4), while its fill still shows the selection at 0.22.
QList<QPair<int, QVariant>> liveValues(bool selected, bool focusing, const Context &context)
{
    QColor border = PelkGlassTokens::borderSubtle();
    double width = 1.0;
    if (focusing) {
        border = StudioPresenter::tinted(context.focusAccent, 0.75);
        width = 1.4;
    } else if (selected) {
        border = StudioPresenter::tinted(context.accent, 0.70);
    }
    return {
        {SelectedRole, selected},
        {FocusingRole, focusing},
        {FillColorRole, selected ? StudioPresenter::tinted(context.accent, 0.22) : PelkGlassTokens::surface2()},
        {BorderColorRole, border},
        {BorderWidthRole, width},
    };
}

} // namespace

PresenterRowsModel *newModel(QObject *parent)
{
    return PresenterRowsModel::forRoles<Role>(parent);
}

// Either the stored status or an unresolved blocker is enough. context.blockers must point at an
// index unless the status already says blocked.
bool isBlocked(const PelkTaskItem &task, const Context &context)
{
    return task.status == TaskStatus::blocked || context.blockers->hasUnresolvedBlocker(task);
}

QList<QVariant> row(const PelkTaskItem &task, const Context &context)
{
    const auto t = [&](const QString &en, const QString &tr) { return pelkText(en, tr, context.language); };
    const bool completed = task.status.isCompleted();
    const bool selected = context.selectedTaskID == task.id;
    const bool focusing = context.focus.isFocusing(task.id);

    QString projectText;
    QColor projectColor;
    // A project id that is not in the map gives the same row as no project: empty text and an
    // invalid colour.
    if (task.projectID) {
        if (const auto found = context.projects.constFind(*task.projectID); found != context.projects.cend()) {
            projectText = QStringLiteral("#") + found->name;
            projectColor = pelkColor(found->colorHex);
        }
    }
    QString checklist;
    if (!task.subtasks.isEmpty()) {
        // With two of five subtasks done the text ends in "2/5".
        const auto done = std::count_if(task.subtasks.cbegin(), task.subtasks.cend(),
                                        [](const TaskSubtask &s) { return s.isCompleted; });
        checklist = QStringLiteral("\u2611 %1/%2").arg(done).arg(task.subtasks.size());
    }
    QStringList tags;
    for (qsizetype i = 0; i < task.tags.size() && i < 3; ++i)
        tags << QStringLiteral("@") + task.tags[i];

    // One slot for each role: FocusTooltipRole is the last enumerator, 23 above Qt::UserRole,
    // which makes 24 slots. A role added after it must replace it here, or set() would index past
    // the end.
    QList<QVariant> values(int(FocusTooltipRole) - int(Qt::UserRole) + 1);
    const auto set = [&](Role role, QVariant value) { values[int(role) - int(Qt::UserRole)] = std::move(value); };
    set(TaskIdRole, CoreFormat::uuidText(task.id));
    set(TitleRole, TaskDisplayText::shown(task.title));
    set(CompletedRole, completed);
    set(BlockedRole, isBlocked(task, context));
    set(ToggleSymbolRole, completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    set(ToggleColorRole, completed ? PelkGlassTokens::success() : pelkColor(task.priority.colorHex()));
    set(TitleColorRole, completed ? PelkGlassTokens::textMuted() : PelkGlassTokens::textPrimary());
    set(FocusingLabelRole, t(QStringLiteral("FOCUSING"), QStringLiteral("ODAKTA")));
    set(BlockedLabelRole, t(QStringLiteral("Blocked"), QStringLiteral("Bloklu")));
    set(PriorityCodeRole, task.priority.shortCode());
    set(PriorityColorRole, pelkColor(task.priority.colorHex()));
    set(ProjectTextRole, projectText);
    set(ProjectColorRole, projectColor);
    set(MinutesTextRole, QStringLiteral("%1/%2 %3")
                             .arg(task.trackedMinutes())
                             .arg(task.estimatedMinutes)
                             .arg(t(QStringLiteral("m"), QStringLiteral("dk"))));
    set(ChecklistTextRole, checklist);
    set(RecurringRole, task.recurrence.isRecurring());
    set(TagsRole, tags);
    set(FocusLabelRole, t(QStringLiteral("Focus"), QStringLiteral("Odak")));
    set(FocusTooltipRole, t(QStringLiteral("Start deep focus on this task in PelkFocus"),
                            QStringLiteral("Bu görevde PelkFocus ile derin odak başlat")));
    // Fills the five slots that the set() calls leave empty.
    for (const auto &[role, value] : liveValues(selected, focusing, context))
        values[role - int(Qt::UserRole)] = value;
    return values;
}

// m_tasks, m_rows and m_made run in parallel: one index means the same task of the last rebuild in
// all three.
QList<QList<QVariant>> RowReuse::rows(const QList<PelkTaskItem> &tasks, const Context &context)
{
    // Language and accents reach into every row, so a change in one of them remakes the whole
    // list. m_any is false until the first call has stored something to compare with.
    const bool sameContext = m_any && m_language == context.language && m_accent == context.accent
        && m_focusAccent == context.focusAccent;
    // A row shows its own task's project only: a project added or renamed
    // (a capture's #tag makes one) remakes the rows of that project alone.
    const bool sameProjects = m_projects == context.projects;
    const auto sameProject = [&](const PelkTaskItem &task) {
        if (sameProjects || !task.projectID)
            return true;
        const auto was = m_projects.constFind(*task.projectID);
        const auto is = context.projects.constFind(*task.projectID);
        // Missing from both maps counts as unchanged, since the row showed no project and still
        // shows none; missing from only one counts as changed.
        if (was == m_projects.cend() || is == context.projects.cend())
            return (was == m_projects.cend()) == (is == context.projects.cend());
        return *was == *is;
    };
    QHash<QUuid, qsizetype> before; // built only once the two orders part
    QList<QList<QVariant>> out;
    QList<Made> made;
    out.reserve(tasks.size());
    made.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const PelkTaskItem &task = tasks[i];
        const Made now{isBlocked(task, context), context.selectedTaskID == task.id, context.focus.isFocusing(task.id)};
        qsizetype old = -1;
        if (sameContext) {
            // The same position is tried first, which spares the hash while the order holds. Going
            // from A, B, C to A, C, task A matches at 0, but C meets B at 1, so the hash is built
            // and gives the old index 2.
            if (i < m_tasks.size() && m_tasks[i].id == task.id) {
                old = i;
            } else {
                if (before.isEmpty())
                    for (qsizetype k = 0; k < m_tasks.size(); ++k)
                        before.insert(m_tasks[k].id, k);
                old = before.value(task.id, -1);
            }
        }
        // The flags are compared apart from the record because they can change while the task
        // itself does not, for example when its blocker is completed.
        if (old >= 0 && m_made[old] == now && m_tasks[old] == task && sameProject(task))
            out.append(m_rows[old]);
        else
            out.append(row(task, context));
        made.append(now);
    }
    m_tasks = tasks;
    m_rows = out;
    m_made = std::move(made);
    m_any = true;
    m_language = context.language;
    m_accent = context.accent;
    m_focusAccent = context.focusAccent;
    m_projects = context.projects;
    return out;
}

void applyLiveState(PresenterRowsModel &model, const Context &context)
{
    // A selection moves on every capture, over lists of thousands of rows:
    // the ids asked about are written out once, and a row that was neither
    // selected nor focused and stays so keeps its values, which depend on
    // no context.
    const auto textOf = [](const std::optional<QUuid> &id) { return id ? CoreFormat::uuidText(*id) : QString(); };
    // An absent id becomes an empty string, which is() refuses, so a row with an empty key never
    // counts as selected or focused.
    const QString selectedText = textOf(context.selectedTaskID);
    const QString siblingText = textOf(context.focus.siblingTaskID);
    const QString standaloneText = textOf(context.focus.standaloneTaskID);
    const auto is = [](const QString &rowID, const QString &id) { return !id.isEmpty() && rowID == id; };
    for (int i = 0; i < model.count(); ++i) {
        const QString rowID = model.value(i, TaskIdRole).toString();
        const bool selected = is(rowID, selectedText);
        const bool focusing = is(rowID, siblingText) || is(rowID, standaloneText);
        // The row's old flags are asked too: a row that has just lost the selection must go on to
        // setValues() to be cleared.
        if (!selected && !focusing && !model.value(i, SelectedRole).toBool() && !model.value(i, FocusingRole).toBool())
            continue;
        // A row whose key is not a UUID keeps the values it has.
        if (!CoreFormat::parseUuid(rowID))
            continue;
        model.setValues(i, liveValues(selected, focusing, context));
    }
}

} // namespace TaskRowCard
