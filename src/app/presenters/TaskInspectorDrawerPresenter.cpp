/*
 * Turns the selected task into the texts, flags and row lists an inspector shows, and turns the
 * user's edits back into view model calls. Workspace, selection, language and focus-app-installed
 * signals each run rebuild at once; it copies the selected task into m_task and compares the plain
 * values with the published ones before it signals. Edits read m_task and write through the view
 * model, and the new value reaches the properties when the write's signal comes back through
 * rebuild. That nested rebuild replaces m_task in the middle of an edit, so edits copy out what
 * they still need beforehand.
 */
#include "TaskInspectorDrawerPresenter.h"

#include "rows/TaskDisplayText.h"

#include "design/PelkGlassTokens.h"
#include "models/TaskProject.h"
#include "util/CoreFormat.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace {

// These keys identify the rows of m_metadata and also select the branch in choose(). A new picker
// row needs a branch there as well, or choosing from it stores nothing.
const QString kStatus = QStringLiteral("status");
const QString kPriority = QStringLiteral("priority");
const QString kQuadrant = QStringLiteral("quadrant");
const QString kProject = QStringLiteral("project");
const QString kEstimate = QStringLiteral("estimate");
const QString kRepeat = QStringLiteral("repeat");

// Row keys of the automation switches. rebuildAutomation hands them out and automationField maps
// them back to a profile field, so both must know each key.
const QString kAppLock = QStringLiteral("autoEngageAppLock");
const QString kDomainShield = QStringLiteral("autoEngageDomainShield");
const QString kStrictMode = QStringLiteral("enableStrictMode");
const QString kAmbient = QStringLiteral("autoStartAmbient");

// The profile's switch named by `key`, or none for another text.
bool *automationField(TaskFocusShieldProfile &profile, const QString &key)
{
    if (key == kAppLock)
        return &profile.autoEngageAppLock;
    if (key == kDomainShield)
        return &profile.autoEngageDomainShield;
    if (key == kStrictMode)
        return &profile.enableStrictMode;
    if (key == kAmbient)
        return &profile.autoStartAmbient;
    // Null is the answer for an unknown key; setAutomation tests for it before it writes through
    // the pointer.
    return nullptr;
}

// The position of `value`, or -1 when it is absent. The pickers use that same -1 for "no entry
// shown", so the result goes into a row unchanged.
template <typename T>
int indexIn(const QList<T> &entries, const T &value)
{
    return int(entries.indexOf(value));
}

// Stores `value` only when it differs and reports whether it did. Callers emit their signal on
// true, which keeps a rebuild with equal values silent. It must really be called to store, so its
// place in an && or || expression matters.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// The row models are made once and exposed as CONSTANT properties. Later changes must go through
// setRows on these same objects, since no signal would announce a replaced pointer.
TaskInspectorDrawerPresenter::TaskInspectorDrawerPresenter(QObject *parent)
    : StudioPresenter(parent),
      m_ui(new TaskInspectorUIState(this)),
      m_metadata(PresenterRowsModel::forRoles<MetadataRole>(this)),
      m_subtasks(PresenterRowsModel::forRoles<SubtaskRole>(this)),
      m_automation(PresenterRowsModel::forRoles<AutomationRole>(this)),
      m_prerequisites(PresenterRowsModel::forRoles<PrerequisiteRole>(this)),
      m_candidates(PresenterRowsModel::forRoles<CandidateRole>(this))
{
}

// Lists what can make the shown state stale. A value read in rebuild from another source needs its
// own connection here, or it stays old until one of these signals happens to fire.
void TaskInspectorDrawerPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // Synchronous on purpose: an edit returns with its stored value shown.
    for (const auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::selectedTaskIDChanged,
                              &TaskStudioViewModel::languageChanged})
        connect(&vm, signal, this, &TaskInspectorDrawerPresenter::refreshNow);
    // The installed state belongs to the bridge, not the view model, and decides the wording of
    // the focus button.
    connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &TaskInspectorDrawerPresenter::refreshNow);
}

// Schedules and flushes in one call, so rebuild has finished before the code that emitted the
// signal goes on.
void TaskInspectorDrawerPresenter::refreshNow()
{
    scheduleRebuild();
    flushPendingRebuild();
}

QString TaskInspectorDrawerPresenter::estimateDisplay(const PelkTaskItem &task, const QString &minuteUnit)
{
    // The unit brings its own leading space where the language wants one: "m" gives "25m (🍅0/1)",
    // " dk" gives "25 dk (🍅0/1)".
    return QString::number(task.estimatedMinutes) + minuteUnit + QStringLiteral(" (🍅")
        + QString::number(task.completedPomodoros) + u'/' + QString::number(task.estimatedPomodoros()) + u')';
}

// The guard looks at the limit on the side of travel, and the clamp then brings an odd or outlying
// value into 5 to 480. From 478 up gives 483, clamped to 480; from 480 up gives none; from 7 down
// gives 2, clamped to 5; from 600 down gives 595, clamped to 480. A direction of 0 gives none.
std::optional<qint64> TaskInspectorDrawerPresenter::steppedEstimate(qint64 minutes, int direction)
{
    if (direction > 0 && minutes < maximumEstimate)
        return std::clamp(minutes + estimateStep, minimumEstimate, maximumEstimate);
    if (direction < 0 && minutes > minimumEstimate)
        return std::clamp(minutes - estimateStep, minimumEstimate, maximumEstimate);
    return std::nullopt;
}

// The result points into `tasks`, so it may be used only while that list is alive and unchanged.
// The scan stops once `limit` tasks are found; a limit of 0 gives an empty list.
QList<const PelkTaskItem *> TaskInspectorDrawerPresenter::prerequisiteCandidates(const PelkTaskItem &task,
                                                                          const QList<PelkTaskItem> &tasks, int limit)
{
    // A set keeps the membership test below cheap, as it runs for each open task.
    const QSet<QUuid> existing(task.blockedByTaskIDs.cbegin(), task.blockedByTaskIDs.cend());
    QList<const PelkTaskItem *> out;
    for (const PelkTaskItem &other : tasks) {
        if (out.size() >= limit)
            break;
        if (other.id != task.id && !other.status.isCompleted() && !existing.contains(other.id))
            out.append(&other);
    }
    return out;
}

void TaskInspectorDrawerPresenter::rebuild(TaskStudioViewModel &vm)
{
    // `task` points into m_task, so the whole rebuild works on one copy and null stands for
    // "nothing selected" in the helpers too.
    m_task = vm.selectedTask();
    const PelkTaskItem *task = m_task ? &*m_task : nullptr;

    // Three labels name the task, so a change of its shown title also changes the label map and
    // brings a labelsChanged. Without a task the name in them is empty.
    const QString shownTitle = task ? TaskDisplayText::shown(task->title) : QString();
    QVariantMap labels{
        {QStringLiteral("caption"), text(QStringLiteral("TASK INSPECTOR"), QStringLiteral("GÖREV DETAYI"))},
        {QStringLiteral("today"), text(QStringLiteral("Today"), QStringLiteral("Bugün"))},
        {QStringLiteral("close"), text(QStringLiteral("Close the inspector"), QStringLiteral("Görev detayını kapat"))},
        {QStringLiteral("subtaskTitle"), text(QStringLiteral("New subtask"), QStringLiteral("Yeni alt görev"))},
        {QStringLiteral("titlePlaceholder"), text(QStringLiteral("Task Title"), QStringLiteral("Görev Başlığı"))},
        {QStringLiteral("deleteTask"), text(QStringLiteral("Delete Task"), QStringLiteral("Görevi Sil"))},
        {QStringLiteral("subtaskPlaceholder"), text(QStringLiteral("Add subtask..."), QStringLiteral("Alt görev ekle..."))},
        {QStringLiteral("addSubtask"), QStringLiteral("+")},
        {QStringLiteral("stepDown"), QStringLiteral("−")},
        {QStringLiteral("stepUp"), QStringLiteral("+")},
        // What the symbol buttons do, and to which task, for those who
        // cannot see the symbol.
        {QStringLiteral("addSubtaskName"),
         text(QStringLiteral("Add a subtask to “%1”"), QStringLiteral("“%1” görevine alt görev ekle")).arg(shownTitle)},
        {QStringLiteral("stepDownName"),
         text(QStringLiteral("Decrease estimate of “%1”"), QStringLiteral("“%1” tahminini azalt")).arg(shownTitle)},
        {QStringLiteral("stepUpName"),
         text(QStringLiteral("Increase estimate of “%1”"), QStringLiteral("“%1” tahminini artır")).arg(shownTitle)},
        {QStringLiteral("automationTitle"),
         text(QStringLiteral("PelkFocus Automation Profile"), QStringLiteral("PelkFocus Otomasyon Profili"))},
        {QStringLiteral("prerequisitesTitle"),
         text(QStringLiteral("Blocked By (Prerequisites)"), QStringLiteral("Bağımlılıklar (Önkoşullar)"))},
        {QStringLiteral("link"), text(QStringLiteral("+ Link"), QStringLiteral("+ Bağla"))},
        {QStringLiteral("noPrerequisites"),
         text(QStringLiteral("No prerequisites — ready to execute."), QStringLiteral("Önkoşul yok — hemen başlanabilir."))},
        {QStringLiteral("notesTitle"), text(QStringLiteral("Notes (Markdown)"), QStringLiteral("Notlar (Markdown)"))},
    };
    if (assign(m_labels, labels))
        Q_EMIT labelsChanged();

    // Taken from the published id, because m_task already holds the new selection at this point.
    const bool hadTask = !m_taskId.isEmpty();
    const QString id = task ? CoreFormat::uuidText(task->id) : QString();
    // Must be worked out before the assign below overwrites m_taskId. It is what lets another
    // task's title and notes through while a typing flag is still set from the previous one.
    const bool sameTask = id == m_taskId;
    if (assign(m_taskId, id))
        Q_EMIT taskIdChanged();
    // Only a step between "no task" and "a task" counts; going from one task to another changes
    // the id alone.
    if (hadTask != bool(task))
        Q_EMIT hasTaskChanged();

    // Text too long to show whole is shown cut, and cannot be edited here:
    // an edit would write the cut form over the whole text. A field being
    // typed in keeps what the user typed.
    if ((!m_typingTitle || !sameTask || m_ownEdit) && assign(m_title, task ? TaskDisplayText::shown(task->title) : QString()))
        Q_EMIT titleChanged();
    // While the field is held, the && keeps assign from running, so m_notes stays at its old text.
    // The difference is then still there to be found and published once setTyping lets go.
    if ((!m_typingNotes || !sameTask || m_ownEdit)
        && assign(m_notes, task ? TaskDisplayText::shown(task->notes, TaskDisplayText::noteLimit) : QString()))
        Q_EMIT notesChanged();
    // Judged on the stored text, not the shown one, so it is current even while a typed-in field
    // holds back an outside change. No task counts as editable.
    const bool titleEditable = !task || !TaskDisplayText::isCut(task->title);
    const bool notesEditable = !task || !TaskDisplayText::isCut(task->notes, TaskDisplayText::noteLimit);
    // Both are assigned before the one signal goes out.
    const bool titleEditableChanged = assign(m_titleEditable, titleEditable);
    // Kept in its own variable: written inside the || below, this assign would be skipped whenever
    // the title's flag had changed, and m_notesEditable would stay old.
    const bool notesEditableChanged = assign(m_notesEditable, notesEditable);
    if (titleEditableChanged || notesEditableChanged)
        Q_EMIT editableChanged();
    if (assign(m_isPinnedToday, task && task->isPinnedToday))
        Q_EMIT isPinnedTodayChanged();

    // The text follows only whether the sibling is installed; the bridge
    // decides where the session runs.
    const QString focusText = vm.focusBridge()->isPelkFocusInstalled()
                                  ? text(QStringLiteral("Focus in PelkFocus"), QStringLiteral("PelkFocus ile Odaklan"))
                                  : text(QStringLiteral("Start Focus"), QStringLiteral("Odağı Başlat"));
    if (assign(m_focusButtonText, focusText))
        Q_EMIT focusButtonTextChanged();
    const bool completed = task && task->status.isCompleted();
    const bool symbolChanged =
        assign(m_completionSymbol, completed ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark"));
    // The assign stands left of the || so that it always runs. With the two swapped, a changed
    // symbol would skip it and completionActive would lag behind. One signal serves both
    // properties.
    if (assign(m_completionActive, completed) || symbolChanged)
        Q_EMIT completionChanged();

    rebuildMetadata(vm, task);
    rebuildChecklist(task);
    rebuildAutomation(task);
    rebuildPrerequisites(vm, task);
}

// Builds each picker's entries in the order of the list its values come from. choose() turns a
// picked index back into a value through the same lists, so entry order and list order must stay
// equal.
void TaskInspectorDrawerPresenter::rebuildMetadata(TaskStudioViewModel &vm, const PelkTaskItem *task)
{
    // The six rows stand without a task too (no entry shown, no step), so the
    // drawer made ahead of its first opening already holds their pickers and
    // a selection only fills them in.
    const auto picker = [](const QString &key, const QString &label, const QStringList &entries, int index) {
        // The values follow the order of MetadataRole: key, label, stepper flag, entries, index,
        // display, step up, step down. An index of -1 leaves the display empty.
        return PresenterRowsModel::Row{key, label, false, entries, index,
                                       index >= 0 ? entries.value(index) : QString(), false, false};
    };
    // Takes a callable instead of a number so that the lookups through `task` run only when there
    // is one.
    const auto shown = [task](auto index) { return task ? index() : -1; };
    QStringList statuses;
    for (const TaskStatus s : TaskStatus::boardColumns())
        statuses << text(s.labelEN(), s.labelTR());
    QStringList priorities;
    for (const TaskPriority p : TaskPriority::allCases())
        priorities << text(p.labelEN(), p.labelTR());
    QStringList quadrants;
    for (const EisenhowerQuadrant q : EisenhowerQuadrant::allCases())
        quadrants << text(q.labelEN(), q.labelTR());
    QStringList projects{text(QStringLiteral("None"), QStringLiteral("Yok"))};
    // Runs parallel to `projects`, with no project at position 0. For active projects A and B the
    // entries are None, A, B and the ids are none, A's, B's, so picking index 2 stores B's id. A
    // task without a project finds index 0, one in a project that is not active finds -1.
    m_projectEntryIDs = {std::nullopt};
    for (const TaskProject &p : vm.activeProjects()) {
        projects << p.name;
        m_projectEntryIDs << p.id;
    }
    QStringList rules;
    for (const TaskRecurrenceRule &r : TaskRecurrenceRule::standardCases())
        rules << text(r.labelEN(), r.labelTR());

    // The step flags ask the same steppedEstimate that stepEstimate uses, so a button is offered
    // exactly when pressing it would write: at 480 only down, at 5 only up.
    m_metadata->setRows({
        picker(kStatus, text(QStringLiteral("Status"), QStringLiteral("Durum")), statuses,
               shown([&] { return indexIn(TaskStatus::boardColumns(), task->status); })),
        picker(kPriority, text(QStringLiteral("Priority"), QStringLiteral("Öncelik")), priorities,
               shown([&] { return indexIn(TaskPriority::allCases(), task->priority); })),
        picker(kQuadrant, text(QStringLiteral("Quadrant"), QStringLiteral("Matris")), quadrants,
               shown([&] { return indexIn(EisenhowerQuadrant::allCases(), task->quadrant); })),
        picker(kProject, text(QStringLiteral("Project"), QStringLiteral("Proje")), projects,
               shown([&] { return indexIn(m_projectEntryIDs, task->projectID); })),
        PresenterRowsModel::Row{kEstimate, text(QStringLiteral("Estimate"), QStringLiteral("Tahmin")), true,
                                QStringList(), -1, task ? estimateDisplay(*task, text(QStringLiteral("m"), QStringLiteral(" dk"))) : QString(),
                                task && steppedEstimate(task->estimatedMinutes, 1).has_value(),
                                task && steppedEstimate(task->estimatedMinutes, -1).has_value()},
        picker(kRepeat, text(QStringLiteral("Repeat"), QStringLiteral("Tekrar")), rules,
               shown([&] { return indexIn(TaskRecurrenceRule::standardCases(), task->recurrence); })),
    });
}

// Makes one row per subtask and counts the completed ones on the way. Without a task the list is
// empty and the heading reads 0/0.
void TaskInspectorDrawerPresenter::rebuildChecklist(const PelkTaskItem *task)
{
    QList<PresenterRowsModel::Row> rows;
    qint64 done = 0;
    if (task) {
        for (const TaskSubtask &s : task->subtasks) {
            done += s.isCompleted ? 1 : 0;
            rows << PresenterRowsModel::Row{
                CoreFormat::uuidText(s.id), TaskDisplayText::shown(s.title), s.isCompleted,
                s.isCompleted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                s.isCompleted ? PelkGlassTokens::success() : PelkGlassTokens::textMuted(),
                s.isCompleted ? PelkGlassTokens::textMuted() : PelkGlassTokens::textPrimary()};
        }
    }
    // Read rows.size() here, before the list is moved into the model below. With one of three
    // subtasks done this is "1/3)", and the translated part supplies the opening bracket.
    const QString counts = QString::number(done) + u'/' + QString::number(rows.size()) + u')';
    if (assign(m_checklistHeading,
               text(QStringLiteral("Subtasks (") + counts, QStringLiteral("Alt Görevler (") + counts)))
        Q_EMIT checklistHeadingChanged();
    m_subtasks->setRows(std::move(rows));
}

void TaskInspectorDrawerPresenter::rebuildAutomation(const PelkTaskItem *task)
{
    // The four switches stand without a task too (showing the default
    // profile), for the same reason as the metadata rows.
    const TaskFocusShieldProfile p = task ? task->focusProfile : TaskFocusShieldProfile{};
    // Each row is key, text, state, in the order of AutomationRole.
    m_automation->setRows({
        {kAppLock, text(QStringLiteral("Engage App Lock on Focus"), QStringLiteral("Odakta Uygulama Kilidini Aç")),
         p.autoEngageAppLock},
        {kDomainShield, text(QStringLiteral("Engage Browser Domain Shield"), QStringLiteral("Tarayıcı Domain Kalkanını Aç")),
         p.autoEngageDomainShield},
        {kStrictMode, text(QStringLiteral("Strict Mode (Lock until 00:00)"), QStringLiteral("Sıkı Mod (00:00'a kadar kilitli)")),
         p.enableStrictMode},
        {kAmbient, text(QStringLiteral("Auto-Play Deep Sea Ambient"), QStringLiteral("Derin Deniz Ambiyansını Otomatik Çal")),
         p.autoStartAmbient},
    });
}

// Fills the list of linked prerequisites on every rebuild, then the candidates for linking only
// when their inputs have changed.
void TaskInspectorDrawerPresenter::rebuildPrerequisites(TaskStudioViewModel &vm, const PelkTaskItem *task)
{
    const QList<PelkTaskItem> &tasks = vm.workspace().tasks;
    QList<PresenterRowsModel::Row> rows;
    if (task && !task->blockedByTaskIDs.isEmpty()) {
        // One pass over the workspace collects just the wanted tasks, so the loop below needs no
        // search per prerequisite. The pointers refer to the view model's own list and are not
        // kept beyond this method.
        QHash<QUuid, const PelkTaskItem *> byID;
        const QSet<QUuid> wanted(task->blockedByTaskIDs.cbegin(), task->blockedByTaskIDs.cend());
        for (const PelkTaskItem &t : tasks)
            if (wanted.contains(t.id) && !byID.contains(t.id)) // the first task with an id counts
                byID.insert(t.id, &t);
        // Walks the stored ids, so rows appear in the order of the task's own list and not in
        // workspace order.
        for (const QUuid &id : task->blockedByTaskIDs) {
            const PelkTaskItem *blocker = byID.value(id);
            if (!blocker) // a prerequisite that no longer exists shows nothing
                continue;
            const bool done = blocker->status.isCompleted();
            rows << PresenterRowsModel::Row{CoreFormat::uuidText(id), TaskDisplayText::shown(blocker->title), done,
                                            done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("lock.fill"),
                                            done ? PelkGlassTokens::success() : PelkGlassTokens::danger()};
        }
    }
    m_prerequisites->setRows(std::move(rows));
    // Follows the stored list and not the rows: a single stored id whose task is gone gives no
    // row, yet the text stays hidden.
    if (assign(m_noPrerequisitesVisible, task && task->blockedByTaskIDs.isEmpty()))
        Q_EMIT noPrerequisitesVisibleChanged();

    // Candidates read the whole workspace: once per revision and task.
    const std::optional<QUuid> taskID = task ? std::optional<QUuid>(task->id) : std::nullopt;
    // The task id is part of the test because a new selection can come without a new workspace
    // revision. The early return also leaves linkMenuVisible alone, which depends on nothing but
    // these rows.
    if (m_candidatesRevision == vm.workspaceRevision() && m_candidatesTaskID == taskID)
        return;
    m_candidatesRevision = vm.workspaceRevision();
    m_candidatesTaskID = taskID;
    QList<PresenterRowsModel::Row> candidates;
    if (task)
        for (const PelkTaskItem *c : prerequisiteCandidates(*task, tasks, candidateLimit))
            candidates << PresenterRowsModel::Row{CoreFormat::uuidText(c->id), TaskDisplayText::shown(c->title)};
    m_candidates->setRows(std::move(candidates));
    // Must come after setRows, as it reads the count of the new rows.
    if (assign(m_linkMenuVisible, m_candidates->count() > 0))
        Q_EMIT linkMenuVisibleChanged();
}

// ---- Edits -------------------------------------------------------------------

void TaskInspectorDrawerPresenter::updateTask(const std::function<void(PelkTaskItem &)> &change)
{
    // `change` is handed to the view model and never applied to m_task here; m_task catches up
    // through the rebuild that the write sets off.
    TaskStudioViewModel *vm = viewModel();
    if (vm && m_task) {
        const QUuid id = m_task->id;
        vm->updateTask(id, change);
    }
}

// Only clears the selection. The signal for that runs rebuild, which empties the properties and
// makes hasTask false.
void TaskInspectorDrawerPresenter::close()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setSelectedTaskID(std::nullopt);
}

void TaskInspectorDrawerPresenter::setPinnedToday(bool pinned)
{
    // The comparison stops a view that merely reports back the value it was given from causing
    // another write.
    if (m_task && m_task->isPinnedToday != pinned)
        updateTask([pinned](PelkTaskItem &t) { t.isPinnedToday = pinned; });
}

void TaskInspectorDrawerPresenter::editTitle(const QString &text)
{
    if (m_task && m_titleEditable && m_task->title != text) {
        // Lets the rebuild nested in this write publish the title although the field is being
        // typed in. Going from "Pla" to "Plan", m_title becomes "Plan" during updateTask; without
        // the flag it would stay "Pla" until the field lets go. The flag returns to its earlier
        // value when the scope ends.
        const QScopedValueRollback own(m_ownEdit, true);
        updateTask([&text](PelkTaskItem &t) { t.title = text; });
    }
}

void TaskInspectorDrawerPresenter::startFocus()
{
    TaskStudioViewModel *vm = viewModel();
    if (vm && m_task) {
        const PelkTaskItem copy = *m_task; // the call republishes the copy it was given
        vm->startFocusOnTask(copy, std::nullopt, true);
    }
}

void TaskInspectorDrawerPresenter::toggleCompletion()
{
    TaskStudioViewModel *vm = viewModel();
    if (vm && m_task) {
        const QUuid id = m_task->id;
        vm->toggleTaskCompletion(id);
    }
}

void TaskInspectorDrawerPresenter::choose(const QString &key, int index)
{
    TaskStudioViewModel *vm = viewModel();
    const int row = m_metadata->indexOfKey(key);
    // An unknown key gives a negative row. The estimate has a row but no entries, and changes
    // through stepEstimate instead.
    if (!vm || !m_task || row < 0 || key == kEstimate)
        return;
    const QStringList entries = m_metadata->value(row, MetadataEntriesRole).toStringList();
    // Checks against the entries as published, which keeps the at(index) calls below in range. For
    // a stored value that is not offered the shown index is -1, so choosing any entry, the first
    // included, counts as a change.
    if (index < 0 || index >= entries.size() || index == m_metadata->value(row, MetadataIndexRole).toInt())
        return;
    if (key == kStatus) {
        const QUuid id = m_task->id;
        // Status goes through its own view model call, while the other pickers write a single
        // field with updateTask.
        vm->setTaskStatus(id, TaskStatus::boardColumns().at(index));
    } else if (key == kPriority) {
        const TaskPriority value = TaskPriority::allCases().at(index);
        updateTask([value](PelkTaskItem &t) { t.priority = value; });
    } else if (key == kQuadrant) {
        const EisenhowerQuadrant value = EisenhowerQuadrant::allCases().at(index);
        updateTask([value](PelkTaskItem &t) { t.quadrant = value; });
    } else if (key == kProject) {
        // Copied out because the write rebuilds m_projectEntryIDs. Index 0 holds no id, so
        // choosing it takes the task out of its project.
        const std::optional<QUuid> value = m_projectEntryIDs.value(index);
        updateTask([value](PelkTaskItem &t) { t.projectID = value; });
    } else if (key == kRepeat) {
        const TaskRecurrenceRule value = TaskRecurrenceRule::standardCases().at(index);
        updateTask([value](PelkTaskItem &t) { t.recurrence = value; });
    }
}

// Steps from the stored minutes. As each write is back in m_task before the next press, two
// presses up from 25 give 30 and then 35.
void TaskInspectorDrawerPresenter::stepEstimate(int direction)
{
    if (!m_task)
        return;
    if (const auto value = steppedEstimate(m_task->estimatedMinutes, direction))
        updateTask([minutes = *value](PelkTaskItem &t) { t.estimatedMinutes = minutes; });
}

void TaskInspectorDrawerPresenter::deleteTask()
{
    TaskStudioViewModel *vm = viewModel();
    if (vm && m_task) {
        const QUuid id = m_task->id;
        vm->deleteTask(id);
    }
}

// Shares the guards of the subtask and prerequisite edits: no view model, no selected task, or
// text that is not an identifier means no call. The shown task's id is passed first and the other
// one second.
void TaskInspectorDrawerPresenter::withTaskAnd(const QString &otherID,
                                         void (TaskStudioViewModel::*call)(const QUuid &, const QUuid &))
{
    TaskStudioViewModel *vm = viewModel();
    const auto other = CoreFormat::parseUuid(otherID);
    if (!vm || !m_task || !other)
        return;
    const QUuid id = m_task->id;
    (vm->*call)(id, *other);
}

void TaskInspectorDrawerPresenter::toggleSubtask(const QString &subtaskID)
{
    withTaskAnd(subtaskID, &TaskStudioViewModel::toggleSubtask);
}

void TaskInspectorDrawerPresenter::removeSubtask(const QString &subtaskID)
{
    withTaskAnd(subtaskID, &TaskStudioViewModel::removeSubtask);
}

void TaskInspectorDrawerPresenter::addSubtask()
{
    TaskStudioViewModel *vm = viewModel();
    const QString trimmed = m_ui->newSubtaskTitle().trimmed();
    // Returns before the field is emptied, so text typed without a selected task is not lost.
    if (!vm || !m_task || trimmed.isEmpty())
        return;
    const QUuid id = m_task->id;
    vm->addSubtask(id, trimmed);
    m_ui->setNewSubtaskTitle(QString());
}

void TaskInspectorDrawerPresenter::setAutomation(const QString &key, bool on)
{
    if (!m_task)
        return;
    // This copy serves only to check the key and compare the old state; changing it stores
    // nothing.
    TaskFocusShieldProfile profile = m_task->focusProfile;
    bool *field = automationField(profile, key);
    if (!field || *field == on)
        return;
    // Looks the field up again in the task being written, because `field` points into the local
    // copy. The check above has already shown that the key is known, so the result is not null
    // here.
    updateTask([&key, on](PelkTaskItem &t) { *automationField(t.focusProfile, key) = on; });
}

void TaskInspectorDrawerPresenter::linkPrerequisite(const QString &taskID)
{
    withTaskAnd(taskID, &TaskStudioViewModel::addDependency);
}

void TaskInspectorDrawerPresenter::removePrerequisite(const QString &taskID)
{
    withTaskAnd(taskID, &TaskStudioViewModel::removeDependency);
}

void TaskInspectorDrawerPresenter::editNotes(const QString &text)
{
    if (m_task && m_notesEditable && m_task->notes != text) {
        // Same purpose as in editTitle: the notes being stored are published at once, even while
        // their field is held.
        const QScopedValueRollback own(m_ownEdit, true);
        updateTask([&text](PelkTaskItem &t) { t.notes = text; });
    }
}

// Holding a field blocks outside changes to its text, and letting go publishes them. If another
// program stores "b" while the notes field shows "a", m_notes stays "a" until typing turns false,
// and the refresh then brings "b". An unknown field name or a repeated state does nothing.
void TaskInspectorDrawerPresenter::setTyping(const QString &field, bool typing)
{
    bool *flag = field == QLatin1String("title") ? &m_typingTitle : field == QLatin1String("notes") ? &m_typingNotes : nullptr;
    if (!flag || *flag == typing)
        return;
    *flag = typing;
    // Let go: what the workspace holds now shows.
    if (!typing)
        refreshNow();
}
