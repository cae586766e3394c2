#include "engine/TaskSchedulingEngine.h"

#include "engine/TaskDependencyIndex.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace TaskSchedulingEngine {
namespace {

qint64 priorityWeight(TaskPriority priority)
{
    switch (priority.value) {
    case TaskPriority::urgent:
        return 112;
    case TaskPriority::high:
        return 84;
    case TaskPriority::medium:
        return 56;
    case TaskPriority::low:
        return 28;
    }
    return 0;
}

qint64 quadrantWeight(EisenhowerQuadrant quadrant)
{
    switch (quadrant.value) {
    case EisenhowerQuadrant::doNow:
        return 32;
    case EisenhowerQuadrant::schedule:
        return 18;
    case EisenhowerQuadrant::delegate:
        return 8;
    case EisenhowerQuadrant::eliminate:
        return -12;
    }
    return 0;
}

constexpr qint64 kCompletedScore = -10000;

// Everything a score needs besides the task itself, built once per call.
//
// Due dates are placed against the starts of the few calendar days around
// today instead of converting each due date to a local date: a due date lies
// on local day D exactly when start(D) <= due < start(D + 1), so comparing the
// instant with precomputed boundaries gives the same whole-day difference as
// the calendar would, for the cost of a few integer comparisons per task.
class ScoreContext {
public:
    ScoreContext(const QList<PelkTaskItem> &tasks, const QDateTime &now, const Calendar &calendar)
        : m_index(tasks)
    {
        // Days -4 … +4 from today; index 4 is today.
        const QDate today = calendar.localDate(now);
        for (int i = 0; i < int(m_dayStarts.size()); ++i)
            m_dayStarts[i] = calendar.startOfDay(today.addDays(i - 4)).toMSecsSinceEpoch();
        m_dependents.reserve(tasks.size());
        for (const PelkTaskItem &t : tasks) {
            if (t.status.isCompleted())
                continue;
            // An open task counts once for each distinct prerequisite it lists.
            const QList<QUuid> &ids = t.blockedByTaskIDs;
            for (qsizetype i = 0; i < ids.size(); ++i) {
                if (std::find(ids.cbegin(), ids.cbegin() + i, ids.at(i)) == ids.cbegin() + i)
                    ++m_dependents[ids.at(i)];
            }
        }
    }

    // Whole calendar days from today to the due date, limited to -5 … 4:
    // nothing further away changes the score.
    int clampedDayOffset(const QDateTime &due) const
    {
        const qint64 ms = due.toMSecsSinceEpoch();
        const auto above = std::upper_bound(m_dayStarts.cbegin(), m_dayStarts.cend(), ms);
        return int(above - m_dayStarts.cbegin()) - 5;
    }

    bool isDueByEndOfToday(const QDateTime &due) const { return clampedDayOffset(due) <= 0; }

    qint64 score(const PelkTaskItem &task) const
    {
        if (task.status.isCompleted())
            return kCompletedScore;
        qint64 score = priorityWeight(task.priority) + quadrantWeight(task.quadrant);
        if (task.status == TaskStatus::inProgress)
            score += 45;
        if (task.isPinnedToday)
            score += 26;
        if (task.dueDate) {
            // A date the calendar cannot place counts as today.
            const int d = task.dueDate->isValid() ? clampedDayOffset(*task.dueDate) : 0;
            if (d < 0)
                score += std::min(6 * -d, 30) + 60;
            else if (d == 0)
                score += 42;
            else if (d == 1)
                score += 20;
            else if (d <= 3)
                score += 10;
        }
        score += 14 * m_dependents.value(task.id, 0);
        if (task.status == TaskStatus::blocked || m_index.hasUnresolvedBlocker(task))
            score -= 120;
        return score;
    }

    bool isActionable(const PelkTaskItem &task) const
    {
        return task.status != TaskStatus::blocked && !m_index.hasUnresolvedBlocker(task);
    }

private:
    TaskDependencyIndex m_index;
    QHash<QUuid, qint64> m_dependents;
    std::array<qint64, 9> m_dayStarts{};
};

struct RankKey {
    qint64 score;
    qint64 createdAtMs;
    qsizetype position;
};

QList<PelkTaskItem> pick(const QList<PelkTaskItem> &tasks, const std::vector<RankKey> &keys)
{
    QList<PelkTaskItem> out;
    out.reserve(qsizetype(keys.size()));
    for (const RankKey &k : keys)
        out.append(tasks.at(k.position));
    return out;
}

} // namespace

double priorityScore(const PelkTaskItem &task, const QList<PelkTaskItem> &allTasks, const QDateTime &now,
                     const Calendar &calendar)
{
    if (task.status.isCompleted())
        return double(kCompletedScore);
    return double(ScoreContext(allTasks, now, calendar).score(task));
}

QList<double> priorityScores(const QList<PelkTaskItem> &tasks, const QList<PelkTaskItem> &allTasks,
                             const QDateTime &now, const Calendar &calendar)
{
    QList<double> out;
    out.reserve(tasks.size());
    if (tasks.isEmpty())
        return out;
    const ScoreContext context(allTasks, now, calendar);
    for (const PelkTaskItem &t : tasks)
        out.append(double(context.score(t)));
    return out;
}

QList<PelkTaskItem> todayTasks(const QList<PelkTaskItem> &tasks, const QDateTime &now, const Calendar &calendar)
{
    const ScoreContext context(tasks, now, calendar);
    std::vector<RankKey> keys;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const PelkTaskItem &t = tasks.at(i);
        if (t.status.isCompleted())
            continue;
        const bool dueByToday = t.dueDate && t.dueDate->isValid() && context.isDueByEndOfToday(*t.dueDate);
        if (t.status == TaskStatus::inProgress || t.isPinnedToday || dueByToday)
            keys.push_back({context.score(t), 0, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const RankKey &a, const RankKey &b) { return a.score > b.score; });
    return pick(tasks, keys);
}

QList<PelkTaskItem> rankedActionableQueue(const QList<PelkTaskItem> &tasks, bool includeBlocked, const QDateTime &now,
                                          const Calendar &calendar)
{
    const ScoreContext context(tasks, now, calendar);
    std::vector<RankKey> keys;
    keys.reserve(size_t(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const PelkTaskItem &t = tasks.at(i);
        if (t.status.isCompleted() || (!includeBlocked && !context.isActionable(t)))
            continue;
        keys.push_back({context.score(t), t.createdAt.toMSecsSinceEpoch(), i});
    }
    // Scores differing by at most 0.01 rank by creation time, older first.
    // Every score term is a whole number, so two scores are either equal or at
    // least 1 apart, and that rule is exactly "higher score first, then older
    // first" on integer keys: a strict weak ordering, unlike a comparison with
    // a tolerance. The stable sort keeps input order for equal creation times.
    std::stable_sort(keys.begin(), keys.end(), [](const RankKey &a, const RankKey &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.createdAtMs < b.createdAtMs;
    });
    return pick(tasks, keys);
}

} // namespace TaskSchedulingEngine
