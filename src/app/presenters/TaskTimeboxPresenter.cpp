/*
 * Builds the rows and texts of a day planner from the view model and passes the user's actions
 * back to it. Changes of the workspace, day, sessions or language schedule a rebuild, which
 * refills the pill, sidebar and hour models and the stored strings in one pass. The drag highlight
 * takes a shorter path: a new targeted hour rewrites only the look of the hour rows already there.
 * Actions that schedule, clear or remove blocks call the view model and leave the rows to a later
 * rebuild.
 */
#include "TaskTimeboxPresenter.h"

#include "rows/TaskDisplayText.h"

#include "viewlogic/TaskDragPayload.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/TaskSchedulingEngine.h"
#include "services/FocusStorageService.h"
#include "util/CoreFormat.h"

#include <algorithm>

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

TaskTimeboxPresenter::TaskTimeboxPresenter(QObject *parent)
    : PlanningPresenter(parent)
    , m_ui(new TimeboxUIState(this))
    , m_pills(PresenterRowsModel::forRoles<PillRole>(this))
    , m_choices(PresenterRowsModel::forRoles<ChoiceRole>(this))
    , m_unscheduled(PresenterRowsModel::forRoles<UnscheduledRole>(this))
    , m_hours(PresenterRowsModel::forRoles<HourRowRole>(this))
{
    // The picker's choices depend on neither the day nor the language, so they are filled once
    // here and rebuild leaves them alone.
    QList<PresenterRowsModel::Row> choices;
    for (int hour = TimeboxUIState::firstSlotHour; hour <= TimeboxUIState::lastSlotHour; ++hour)
        choices.append({ hour, hourLabel(hour) });
    m_choices->setRows(std::move(choices));
    connect(m_ui, &TimeboxUIState::targetedHourChanged, this, &TaskTimeboxPresenter::refreshTargetedHour);
    connect(m_ui, &TimeboxUIState::selectedHourToScheduleChanged, this, &TaskTimeboxPresenter::selectedHourLabelChanged);
}

QColor TaskTimeboxPresenter::bannerFill()
{
    return tinted(studioFocusAccent(), 0.12);
}

QColor TaskTimeboxPresenter::focusBlockFill()
{
    return tinted(studioFocusAccent(), 0.24);
}

QColor TaskTimeboxPresenter::focusBlockBorder()
{
    return tinted(studioFocusAccent(), 0.55);
}

QColor TaskTimeboxPresenter::sessionFill()
{
    return tinted(studioFocusAccent(), 0.14);
}

QColor TaskTimeboxPresenter::sessionBorder()
{
    return tinted(studioFocusAccent(), 0.45);
}

// For example, 90 seconds are 1.5 minutes and show as 2, while 20 seconds round to 0 and are
// raised to 1.
qint64 TaskTimeboxPresenter::sessionMinutes(double durationSeconds)
{
    // roundHalfAway maps NaN to 0 and clamps the infinities into range, so
    // no stored value reaches an undefined conversion.
    return std::max<qint64>(1, CoreFormat::roundHalfAway(durationSeconds / 60.0));
}

bool TaskTimeboxPresenter::titleBesideButtons(qreal headerWidth, qreal buttonsWidth)
{
    // With buttons 200 wide the title needs a header of 260 + 12 + 200 = 472 or more to stay
    // beside them.
    return headerWidth >= kTitleNarrowest + kHeaderSpacing + buttonsWidth;
}

qreal TaskTimeboxPresenter::listWidthBeside(qreal bodyWidth)
{
    // What the grid and the gap leave over goes to the list: a body of 600 leaves 244, one of 700
    // leaves 344 and is cut to 300, and one of 560 leaves 204, below the least 220, so the answer
    // is 0. The list first fits beside the grid at 576.
    const qreal room = bodyWidth - kColumnSpacing - kGridNarrowest;
    return room < kListNarrowest ? 0 : std::min(room, kListWidest);
}

qreal TaskTimeboxPresenter::stackedListHeight(qreal bodyHeight)
{
    // The grid's least height is 132 and the list's is 127. A body of 300 gives the list 300 - 14
    // - 132 = 154; one of 400 would give 254 and is cut to 200; one of 250 would give 104 and is
    // raised to 127, which the grid then pays for.
    return std::clamp(bodyHeight - kRowSpacing - kGridLeast, kStackedListLeast, kStackedListTallest);
}

bool TaskTimeboxPresenter::pageCompact(qreal bodyWidth, qreal pageHeight)
{
    // The sum behind kStackedPageLeast is 108 + 14 + 127 + 14 + 132 + 20 = 415, so a page is
    // compact when its body is narrower than 576 and its height is under 415. A wide body is not
    // compact, however low the page.
    return listWidthBeside(bodyWidth) <= 0 && pageHeight < kStackedPageLeast;
}

// With times 120 wide and a button of 100 the line needs 120 + 64 + 8 + 100 = 292; at exactly 292
// the button still stays beside the project.
bool TaskTimeboxPresenter::blockButtonBelow(qreal lineWidth, qreal timesWidth, qreal buttonWidth)
{
    // The times' width holds the spacing before the project.
    return timesWidth + kReadableProject + kBlockLineSpacing + buttonWidth > lineWidth;
}

QString TaskTimeboxPresenter::hourLabel(int hour)
{
    return CoreFormat::padded(hour, 2) + QStringLiteral(":00");
}

QString TaskTimeboxPresenter::selectedHourLabel() const
{
    return hourLabel(m_ui->selectedHourToSchedule());
}

void TaskTimeboxPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // The filters play no part here, so the derived-values signal is not wanted.
    for (const auto signal : { &TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::selectedDayKeyChanged,
             &TaskStudioViewModel::completedFocusSessionsChanged, &TaskStudioViewModel::languageChanged,
             &TaskStudioViewModel::dayChanged })
        connect(&vm, signal, this, &TaskTimeboxPresenter::scheduleRebuild);
}

// Both the pills and selectDay take their keys from here. That is what lets rebuild find the
// active pill by comparing strings, so the two must not form keys in different ways.
QString TaskTimeboxPresenter::dayKeyAt(const TaskStudioViewModel &vm, int offset) const
{
    const Calendar calendar = vm.calendar();
    const QDateTime now = vm.now();
    QDateTime day = calendar.addingDays(now, offset);
    // Should the day arithmetic give no valid date, the key falls back to the current day's.
    if (!day.isValid())
        day = now;
    return FocusStorageService::dayKey(day, calendar);
}

// Returns only the roles that depend on the drag target, as pairs of role and value. Rebuild
// writes them into fresh rows and refreshTargetedHour into existing ones, so both give an hour the
// same look. A role that varies with the target belongs in this list, or the highlight would go
// stale until the next rebuild.
QList<QPair<int, QVariant>> TaskTimeboxPresenter::hourLook(int hour) const
{
    const bool targeted = m_ui->targetedHour() == hour;
    const QColor accent = studioAccent();
    const QString label = hourLabel(hour);
    return {
        { HourRowTargetedRole, targeted },
        { HourRowLabelColorRole, targeted ? accent : PelkGlassTokens::textMuted() },
        { HourRowDividerColorRole, targeted ? tinted(accent, 0.9) : tinted(PelkGlassTokens::borderSubtle(), 0.5) },
        { HourRowFillRole, targeted ? tinted(accent, 0.16) : QColor(Qt::transparent) },
        { HourRowEmptyTextRole,
            targeted ? text(
                QStringLiteral("Drop here to schedule at ") + label, label + QStringLiteral(" saatine yerleştirmek için bırakın"))
                     : QString() },
    };
}

void TaskTimeboxPresenter::rebuild(TaskStudioViewModel &vm)
{
    const TaskWorkspaceSnapshot &workspace = vm.workspace();
    const Calendar calendar = vm.calendar();
    const QDateTime now = vm.now();

    // The texts are stored rather than read live; a language change reaches them because
    // languageChanged schedules a rebuild.
    m_title = text(QStringLiteral("Daily Timeboxing & Focus Blocks"), QStringLiteral("Günlük Zaman Bloklama & Odak Planı"));
    m_subtitle
        = text(QStringLiteral(
                   "Slot high-priority tasks into workday hours — click any block to launch PelkFocus for that exact duration."),
            QStringLiteral("Yüksek öncelikli görevleri çalışma saatlerine yerleştirin — herhangi bir bloğa tıklayıp o süreyle "
                           "PelkFocus başlatın."));
    m_autoTimeboxLabel = text(QStringLiteral("Auto-Timebox Day"), QStringLiteral("Akıllı Planla"));
    m_clearTooltip = text(QStringLiteral("Clear blocks for selected day"), QStringLiteral("Seçili günün bloklarını temizle"));
    m_slotHourLabel = text(QStringLiteral("Slot hour:"), QStringLiteral("Saat:"));
    m_sidebarEmptyText = text(QStringLiteral("All actionable tasks are scheduled!"),
        QStringLiteral("Tüm açık görevler zaman bloklarına yerleştirildi!"));
    m_focusBlockLabel = text(QStringLiteral("Focus Block"), QStringLiteral("Bloğu Başlat"));

    // Day pills: keys computed afresh, so a day that has passed shows no pill active.
    const QString selected = vm.selectedDayKey();
    // The array's size, the loop below and the range check in selectDay all count the same three
    // offsets, 0 to 2, and must change together.
    const std::array<std::pair<QString, QString>, 3> pillTexts { {
        { QStringLiteral("Today"), QStringLiteral("Bugün") },
        { QStringLiteral("Tomorrow"), QStringLiteral("Yarın") },
        { QStringLiteral("+2d"), QStringLiteral("+2g") },
    } };
    QList<PresenterRowsModel::Row> pills;
    for (int offset = 0; offset < 3; ++offset) {
        const QString key = dayKeyAt(vm, offset);
        pills.append({ offset, text(pillTexts[size_t(offset)].first, pillTexts[size_t(offset)].second), key, key == selected });
    }
    m_pills->setRows(std::move(pills));

    // Sidebar: actionable tasks in queue order without a block on the day.
    const QList<TimeBlockSlot> &blocks = vm.blocksForSelectedDay();
    // Blocks without a task are passed over, and a task with several blocks on the day goes into
    // the set once.
    QSet<QUuid> scheduled;
    for (const TimeBlockSlot &block : blocks)
        if (block.taskID)
            scheduled.insert(*block.taskID);
    QList<PresenterRowsModel::Row> rows;
    for (const PelkTaskItem &task : TaskSchedulingEngine::rankedActionableQueue(workspace.tasks, false, now, calendar)) {
        if (scheduled.contains(task.id))
            continue;
        // The values follow the order of UnscheduledRole. The first is the ID in the form
        // TaskDragPayload writes, which dropOnHour reads back through the same class. The last
        // reads like "~45m · " followed by the priority's short code, with the minutes still
        // remaining rather than the full estimate.
        rows.append({ TaskDragPayload::text(task.id), TaskDisplayText::shown(task.title), pelkColor(task.priority.colorHex()),
            QString(u'~' + minutesText(task.remainingEstimatedMinutes()) + QStringLiteral(" · ") + task.priority.shortCode()) });
    }
    // The count is taken before the rows are moved into the model, since a moved-from list no
    // longer holds them.
    const QString count = QString::number(rows.size()) + u')';
    m_sidebarHeading = text(QStringLiteral("Ready to Schedule ("), QStringLiteral("Planlanmaya Hazır (")) + count;
    m_unscheduled->setRows(std::move(rows));

    // Hour grid.
    QHash<QUuid, TaskProject> projects;
    // If two projects share an ID the first one wins; a plain insert would let the last replace
    // it.
    for (const TaskProject &project : workspace.projects)
        if (!projects.contains(project.id))
            projects.insert(project.id, project);
    const QList<CompletedFocusSession> &sessions = vm.completedFocusSessionsForSelectedDay();
    // The workday's hours, widened to every hour that holds a block of the
    // day: a block slotted at 22:00 or 05:00 must be seen to be removed.
    int first = std::min<int>(int(workspace.settings.workdayStartHour), 7);
    // The grid covers at least 7 to 21: a workday of 9 to 17 changes nothing, while a start of 6
    // or an end of 23 widens it.
    int last = std::max<int>(int(workspace.settings.workdayEndHour), 21);
    for (const TimeBlockSlot &block : blocks) {
        // A block starting at minute 1350 gives hour 22 and stretches the grid by one row beyond
        // 21. The clamp keeps a stray start minute from stretching it past the hours of a day.
        const int hour = int(std::clamp<qint64>(block.startMinuteOfDay / 60, 0, 23));
        first = std::min(first, hour);
        last = std::max(last, hour);
    }
    QList<PresenterRowsModel::Row> hours;
    for (int hour = first; hour <= last; ++hour) {
        QVariantList hourBlocks;
        for (const TimeBlockSlot &block : blocks) {
            // A block is listed once, under the hour it starts in: one from 9:45 to 11:00 starts
            // at minute 585, and 585 / 60 is 9, so it does not appear again under 10.
            if (block.startMinuteOfDay / 60 != hour)
                continue;
            QColor tint = studioAccent();
            QString projectText;
            // A block with no project, or with one the workspace does not hold, keeps the studio
            // accent and an empty project text.
            if (block.projectID)
                if (const auto found = projects.constFind(*block.projectID); found != projects.cend()) {
                    tint = pelkColor(found->colorHex);
                    projectText = QStringLiteral("#") + found->name;
                }
            hourBlocks.append(QVariantMap {
                { QStringLiteral("blockId"), CoreFormat::uuidText(block.id) },
                { QStringLiteral("title"), TaskDisplayText::shown(block.title) },
                { QStringLiteral("completed"), block.isCompleted },
                { QStringLiteral("titleColor"), block.isCompleted ? PelkGlassTokens::textMuted() : QColor(Qt::white) },
                { QStringLiteral("tint"), tint },
                { QStringLiteral("fill"), tinted(tint, 0.16) },
                { QStringLiteral("border"), tinted(tint, 0.45) },
                { QStringLiteral("rangeText"), block.formattedRange() },
                { QStringLiteral("durationText"), QString(u'(' + minutesText(block.durationMinutes) + u')') },
                { QStringLiteral("projectText"), projectText },
            });
        }
        QVariantList hourSessions;
        for (const CompletedFocusSession &session : sessions) {
            // Sessions hold points in time, not minutes of the day, so the hour comes from the
            // calendar's local time. As with blocks, only the start counts. Sessions do not widen
            // the grid, so one that began at 3:00 has no row unless a block or the workday brings
            // that hour in.
            if (calendar.localTime(session.startedAt).hour() != hour)
                continue;
            const QString range = calendar.localTime(session.startedAt).toString(QStringLiteral("HH:mm")) + QStringLiteral(" – ")
                + calendar.localTime(session.endedAt).toString(QStringLiteral("HH:mm"));
            // The length shown comes from the stored duration and not from the two clock times, so
            // it can be shorter or longer than the range beside it.
            hourSessions.append(QVariantMap {
                { QStringLiteral("sessionId"), CoreFormat::uuidText(session.id) },
                { QStringLiteral("goal"), session.goalText.isEmpty() ? QStringLiteral("PelkFocus") : session.goalText },
                { QStringLiteral("timeText"),
                    QString(range + QStringLiteral(" · ") + minutesText(sessionMinutes(session.durationSeconds))) },
            });
        }
        const bool isEmpty = hourBlocks.isEmpty() && hourSessions.isEmpty();
        // The values must stand in the order of HourRowRole. The blank ones at positions 2 to 6
        // only hold the places of the look roles.
        PresenterRowsModel::Row row { hour, hourLabel(hour), false, QColor(), QColor(), QColor(), QString(), isEmpty, hourBlocks,
            hourSessions };
        // A role's position is its distance from Qt::UserRole: HourRowFillRole is the sixth role,
        // so its value lands at index 5.
        for (const auto &[role, value] : hourLook(hour))
            row[role - Qt::UserRole] = value;
        hours.append(std::move(row));
    }
    m_hours->setRows(std::move(hours));

    // The banner counts every session of the day, those outside the grid's hours too.
    m_bannerVisible = !sessions.isEmpty();
    const QString n = QString::number(sessions.size());
    m_bannerText = text(n + QStringLiteral(" actual PelkFocus session(s) overlaid in emerald"),
        n + QStringLiteral(" gerçekleşen PelkFocus oturumu zümrüt şeritle gösteriliyor"));
}

void TaskTimeboxPresenter::refreshTargetedHour()
{
    // Every row is visited, because the signal does not say which hour was targeted before, and
    // that row has to lose its highlight. The hour is read from the row since the first row need
    // not be hour 0.
    for (int i = 0; i < m_hours->count(); ++i)
        m_hours->setValues(i, hourLook(m_hours->value(i, HourRowHourRole).toInt()));
}

void TaskTimeboxPresenter::selectDay(int offset)
{
    TaskStudioViewModel *vm = viewModel();
    // An offset without a pill is ignored, and the selected day stays as it was.
    if (vm && offset >= 0 && offset <= 2)
        vm->setSelectedDayKey(dayKeyAt(*vm, offset));
}

void TaskTimeboxPresenter::autoTimebox()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->autoTimeboxToday();
}

void TaskTimeboxPresenter::clearDay()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->clearSelectedDayTimeBlocks();
}

void TaskTimeboxPresenter::scheduleTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    const auto id = CoreFormat::parseUuid(taskID);
    const PelkTaskItem *task = id ? findTask(*id) : nullptr;
    // A malformed ID, a task that is not found and an absent view model all end here, before the
    // picker moves.
    if (!vm || !task)
        return;
    // m_ui is a child of this presenter and goes with it. The local guarded pointer lets the step
    // after the view model call find out whether the state still exists without touching a member.
    QPointer<TimeboxUIState> ui = m_ui;
    const int hour = ui->selectedHourToSchedule();
    // The task is copied because the pointer refers to an item held elsewhere, which may move or
    // vanish when the call changes the workspace.
    vm->addManualTimeBlock(PelkTaskItem(*task), hour, 0);
    if (ui)
        ui->setSelectedHourToSchedule(std::min(hour + 1, TimeboxUIState::lastSlotHour));
}

bool TaskTimeboxPresenter::dropOnHour(int hour, const QString &plainText)
{
    TaskStudioViewModel *vm = viewModel();
    const auto id = TaskDragPayload::taskID(plainText);
    const PelkTaskItem *task = id ? findTask(*id) : nullptr;
    if (!vm || !task)
        return false;
    // The block starts at minute 0 of the hour dropped on. The picker is left where it is, unlike
    // in scheduleTask.
    vm->addManualTimeBlock(PelkTaskItem(*task), hour, 0);
    return true;
}

void TaskTimeboxPresenter::focusBlock(const QString &blockID)
{
    TaskStudioViewModel *vm = viewModel();
    const auto id = CoreFormat::parseUuid(blockID);
    if (!vm || !id)
        return;
    for (const TimeBlockSlot &block : vm->workspace().timeBlocks)
        if (block.id == *id) {
            // The view model gets a copy, as the loop's reference points into the very workspace
            // the call may change. Returning right after keeps the loop from stepping on through
            // that list.
            vm->startFocusOnTimeBlock(TimeBlockSlot(block));
            return;
        }
}

void TaskTimeboxPresenter::removeBlock(const QString &blockID)
{
    TaskStudioViewModel *vm = viewModel();
    if (const auto id = CoreFormat::parseUuid(blockID); vm && id)
        vm->removeTimeBlock(*id);
}
