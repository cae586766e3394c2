#pragma once
// The rules of one task row card: the four flags (selected, completed,
// blocked, focusing) and every text and colour the card shows. Lists of row
// cards are PresenterRowsModels with these roles, keyed by the task's
// upper-case identifier.

#include "viewlogic/TaskFocusLink.h"

#include "engine/TaskDependencyIndex.h"
#include "localization/PelkLanguage.h"
#include "models/PelkTaskItem.h"
#include "models/TaskProject.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <QVariant>

#include <optional>

class PresenterRowsModel;

namespace TaskRowCard {
Q_NAMESPACE

enum Role {
    TaskIdRole = Qt::UserRole,
    TitleRole,
    CompletedRole,
    BlockedRole,
    FocusingRole,
    SelectedRole,
    ToggleSymbolRole,
    ToggleColorRole,
    TitleColorRole,
    FillColorRole,
    BorderColorRole,
    BorderWidthRole,
    FocusingLabelRole,
    BlockedLabelRole,
    PriorityCodeRole,
    PriorityColorRole,
    ProjectTextRole,  // "" without a project found
    ProjectColorRole,
    MinutesTextRole,
    ChecklistTextRole, // "" without subtasks
    RecurringRole,
    TagsRole,          // the first three tags, each "@tag"
    FocusLabelRole,
    FocusTooltipRole,
};
Q_ENUM_NS(Role)

PresenterRowsModel *newModel(QObject *parent);

// What every card of one rebuild shares.
struct Context {
    const QList<PelkTaskItem> *allTasks = nullptr;
    const TaskDependencyIndex *blockers = nullptr; // over *allTasks
    QHash<QUuid, TaskProject> projects;            // first project of each id, archived ones included
    std::optional<QUuid> selectedTaskID;
    TaskFocusLink focus;
    PelkLanguage language;
    QColor accent;
    QColor focusAccent;
};

bool isBlocked(const PelkTaskItem &task, const Context &context);
QList<QVariant> row(const PelkTaskItem &task, const Context &context);

// The rows of one list kept from its last rebuild. A task whose record,
// blocked state, selection and focus are as they were, under the same
// language and colours, and with its project as it was, gets the row it had, shared rather than
// made again: a change to one task among thousands makes one row, and the
// memory the others would take and hand back on every change is never
// touched.
class RowReuse {
public:
    QList<QList<QVariant>> rows(const QList<PelkTaskItem> &tasks, const Context &context);

private:
    struct Made {
        bool blocked = false;
        bool selected = false;
        bool focusing = false;
        bool operator==(const Made &) const = default;
    };
    QList<PelkTaskItem> m_tasks;
    QList<QList<QVariant>> m_rows;
    QList<Made> m_made;
    bool m_any = false;
    PelkLanguage m_language;
    QColor m_accent;
    QColor m_focusAccent;
    QHash<QUuid, TaskProject> m_projects;
};

// Brings the selection and focus roles (selected, focusing, fill and border)
// of every row up to date, announcing only the rows and roles that differ;
// every other role is left alone.
void applyLiveState(PresenterRowsModel &model, const Context &context);

} // namespace TaskRowCard
