#include "engine/TaskSchedulingEngine.h"

#include "util/CoreFormat.h"
#include "util/SaturatingMath.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace TaskSchedulingEngine {
namespace {

constexpr qint64 kMinutesPerDay = 1440;
constexpr qint64 kShortestBlock = 15;
constexpr qint64 kLongestBlock = 120;
constexpr qint64 kBreakBuffer = 10;

struct Interval {
    qint64 start;
    qint64 end;
};

// The next multiple of 5 at or after `minute` (negative minutes included).
qint64 roundUpToFive(qint64 minute)
{
    const qint64 rest = ((minute % 5) + 5) % 5;
    return rest == 0 ? minute : minute + (5 - rest);
}

// Minutes still to plan for a task: the estimate less the tracked minutes,
// held to one block's limits. Saturating, so absurd stored values (assigned
// fields are not clamped) cannot overflow.
qint64 blockMinutes(const PelkTaskItem &task)
{
    const qint64 tracked = CoreFormat::roundHalfAway(task.trackedFocusSeconds / 60.0);
    return std::clamp(SaturatingMath::sub(task.estimatedMinutes, tracked), kShortestBlock, kLongestBlock);
}

// The earliest start in the window where `duration` minutes fit before the
// next busy interval (or the window end). `occupied` is ordered by start.
std::optional<qint64> findFirstFreeMinute(qint64 duration, qint64 windowStart, qint64 windowEnd,
                                          const std::vector<Interval> &occupied)
{
    qint64 cursor = windowStart;
    for (const Interval &busy : occupied) {
        if (busy.end <= cursor)
            continue;
        if (std::min(busy.start, windowEnd) - cursor >= duration)
            return cursor;
        cursor = roundUpToFive(busy.end);
    }
    if (windowEnd - cursor >= duration)
        return cursor;
    return std::nullopt;
}

// Inserts after every interval with the same start, as a stable sort would.
void insertOccupied(std::vector<Interval> &occupied, Interval interval)
{
    const auto at = std::upper_bound(occupied.begin(), occupied.end(), interval,
                                     [](const Interval &a, const Interval &b) { return a.start < b.start; });
    occupied.insert(at, interval);
}

} // namespace

QList<TimeBlockSlot> autoTimeboxDay(const QString &dayKey, const QList<PelkTaskItem> &tasks,
                                    const QList<TimeBlockSlot> &existingBlocks, const TaskWorkspaceSettings &settings,
                                    const QDateTime &now, const Calendar &calendar,
                                    const std::function<QUuid()> &newId)
{
    std::vector<Interval> occupied;
    QSet<QUuid> scheduled;
    for (const TimeBlockSlot &block : existingBlocks) {
        if (block.dayKey != dayKey)
            continue;
        if (block.taskID)
            scheduled.insert(*block.taskID);
        insertOccupied(occupied, {block.startMinuteOfDay, std::min(block.endMinuteOfDay(), kMinutesPerDay)});
    }

    QList<TimeBlockSlot> placed;
    const QList<PelkTaskItem> queue = rankedActionableQueue(tasks, false, now, calendar);
    // The settings' clamps keep the hours inside the day; assigned values are
    // held there too so the minute arithmetic cannot overflow.
    const qint64 windowStart = std::clamp<qint64>(settings.workdayStartHour, 0, 24) * 60;
    const qint64 windowEnd = std::clamp<qint64>(settings.workdayEndHour, 0, 24) * 60;
    const qint64 buffer = settings.autoCreateBreakBufferInTimebox ? kBreakBuffer : 0;
    for (const PelkTaskItem &task : queue) {
        if (scheduled.contains(task.id))
            continue;
        const qint64 duration = blockMinutes(task);
        const std::optional<qint64> start = findFirstFreeMinute(duration, windowStart, windowEnd, occupied);
        if (!start) {
            // Where even the shortest block has no room, no later task fits:
            // the walk over the busy intervals does not depend on the length.
            if (!findFirstFreeMinute(kShortestBlock, windowStart, windowEnd, occupied))
                break;
            continue;
        }
        placed.append(TimeBlockSlot(newId ? newId() : CoreFormat::newUuid(), task.id, task.title, task.projectID, dayKey,
                                    *start, duration, false));
        insertOccupied(occupied, {*start, std::min(*start + duration + buffer, windowEnd)});
    }
    return placed;
}

} // namespace TaskSchedulingEngine
