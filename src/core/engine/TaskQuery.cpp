/*
 * Decides which tasks a list filter shows, and finds tasks by id prefix and projects by name.
 * Status is asked first, and the due date only when status cannot settle the answer; the today
 * list goes to the scheduling engine instead. Text is brought to a common form before comparison.
 */
#include "TaskQuery.h"

#include "engine/TaskSchedulingEngine.h"
#include "util/CoreFormat.h"

#include <QSet>

namespace TaskQuery {

bool canShow(const PelkTaskItem &task, ListFilter filter, const QDateTime &now, const Calendar &calendar)
{
    if (const std::optional<bool> decided = canShowByStatus(filter, task.status))
        return *decided;
    return task.isOverdue(now, calendar);
}

std::optional<bool> canShowByStatus(ListFilter filter, TaskStatus status)
{
    switch (filter) {
    case ListFilter::today:
        return !status.isCompleted();
    case ListFilter::overdue:
        // A completed task is never overdue.
        if (status.isCompleted())
            return false;
        return std::nullopt;
    case ListFilter::inbox:
        return status == TaskStatus::inbox;
    case ListFilter::all:
        return status != TaskStatus::archived;
    }
    return false;
}

QList<PelkTaskItem> select(const QList<PelkTaskItem> &tasks, ListFilter filter, const QDateTime &now,
                           const Calendar &calendar)
{
    // For today, canShow passes any open task, so the engine needs the whole list to narrow and
    // rank.
    if (filter == ListFilter::today)
        return TaskSchedulingEngine::todayTasks(tasks, now, calendar);
    QList<PelkTaskItem> chosen;
    for (const PelkTaskItem &t : tasks)
        if (canShow(t, filter, now, calendar))
            chosen.append(t);
    return chosen;
}

QList<PelkTaskItem> openTasksMatchingPrefix(const QList<PelkTaskItem> &tasks, const QString &prefix)
{
    const QString lower = prefix.toLower();
    QList<PelkTaskItem> matches;
    QSet<QUuid> seen;
    for (const PelkTaskItem &t : tasks) {
        if (t.status.isCompleted() || seen.contains(t.id))
            continue;
        if (CoreFormat::uuidText(t.id).toLower().startsWith(lower)) {
            // Only an open match claims its id, so a completed copy earlier in the list does not
            // hide an open one.
            seen.insert(t.id);
            matches.append(t);
        }
    }
    return matches;
}

QString projectNameKey(QStringView name)
{
    QString s = name.toString().normalized(QString::NormalizationForm_C);
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (u == u'I' || u == 0x0130 || u == 0x0131)
            c = QLatin1Char('i');
    }
    return std::move(s).toCaseFolded();
}

std::optional<QUuid> findProjectByName(const QList<TaskProject> &projects, const QString &name)
{
    const QString key = projectNameKey(name);
    for (const TaskProject &p : projects)
        if (projectNameKey(p.name) == key)
            return p.id;
    return std::nullopt;
}

QString lowerTag(QStringView tag)
{
    QString s = tag.toString();
    // Must precede toLower, which would turn U+0130 into i plus U+0307; ı stays distinct here,
    // unlike in projectNameKey.
    s.replace(QChar(0x0130), QLatin1Char('i'));
    return std::move(s).toLower();
}

} // namespace TaskQuery
