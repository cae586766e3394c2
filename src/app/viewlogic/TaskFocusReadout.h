#pragma once
// How every companion surface reads a focus session out loud: its clock and
// ring, the sibling's countdown badge, the shield's rule count, the task the
// sibling names and a task's checklist tally. One place, so the banner, the
// docked card, the mini panel and the tray popover never drift apart.

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <optional>

class TaskFocusBridgeCoordinator;
struct PelkFocusLiveStatus;
struct PelkTaskItem;
struct TaskWorkspaceSnapshot;

namespace TaskFocusReadout {

// A session's clock text and ring fill; compared to announce only changes.
struct Clock {
    QString text;
    double progress = 0;
    bool operator==(const Clock &) const = default;
};

// The bridge's clock format and its progress rule for any session.
Clock clock(qint64 remainingSeconds, qint64 totalSeconds);

// "🔥 12:34" while the sibling runs a session; nothing otherwise (the
// built-in timer never shows here).
std::optional<QString> siblingCountdownBadge(const TaskFocusBridgeCoordinator &bridge);

// The apps and domains the sibling's shield holds, as shown next to the lock.
QString lockCountText(const PelkFocusLiveStatus &status);
qint64 lockCount(const PelkFocusLiveStatus &status);

// The workspace task the sibling's live status names (its identifier in any
// letter case); null when there is no status, no such task or the text is no
// identifier.
const PelkTaskItem *siblingActiveTask(const TaskFocusBridgeCoordinator &bridge, const TaskWorkspaceSnapshot &workspace);

// Completed and all subtasks of a task.
struct Tally {
    qsizetype done = 0;
    qsizetype total = 0;
};
Tally checklistTally(const PelkTaskItem &task);

// The first `maxRows` subtasks of a task as checklist rows: key, title and
// whether it is done.
QList<QVariantList> checklistRows(const PelkTaskItem &task, int maxRows);

} // namespace TaskFocusReadout
