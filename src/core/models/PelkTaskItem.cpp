/*
 * Builds, decodes, writes and hashes a task and answers the questions about due dates and effort
 * that follow from its fields. Decoded values pass through the constructor, so data that is read
 * obeys the same limits as data made in code. Members the decoder does not recognise are kept
 * beside the known ones and handed to the writer again. The derived figures are worked out from
 * the current fields on each call, so nothing has to be refreshed after an assignment.
 */
#include "PelkTaskItem.h"

#include "json/JsonNodeBuilder.h"
#include "models/RecordJson.h"
#include "util/CoreFormat.h"
#include "util/SaturatingMath.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// NaN needs its own test because it compares false with everything and would slip past the check
// for negatives. Positive infinity passes through unchanged.
double nonNegative(double seconds)
{
    return (std::isnan(seconds) || seconds < 0) ? 0.0 : seconds;
}

// An absent value still alters the running hash, so leaving out one optional field rather than
// another normally gives a different result.
template <typename T>
size_t hashOptional(const std::optional<T> &v, size_t seed)
{
    return v ? qHash(*v, seed) : seed ^ 0x9e3779b9u;
}

} // namespace

// An explicit quadrant wins over the one derived from the priority. The estimate moves to the
// nearer limit, so 2 becomes 5 and 2000 becomes 960.
PelkTaskItem::PelkTaskItem(QUuid id_, QString title_, QString notes_, TaskStatus status_, TaskPriority priority_,
                           std::optional<EisenhowerQuadrant> quadrant_, TaskEnergyLevel energyLevel_,
                           std::optional<QUuid> projectID_, QStringList tags_, QList<TaskSubtask> subtasks_,
                           QList<QUuid> blockedByTaskIDs_, qint64 estimatedMinutes_, double trackedFocusSeconds_,
                           qint64 completedPomodoros_, std::optional<QDateTime> dueDate_, TaskRecurrenceRule recurrence_,
                           TaskFocusShieldProfile focusProfile_, bool isPinnedToday_, QDateTime createdAt_,
                           QDateTime updatedAt_, std::optional<QDateTime> completedAt_)
    : id(id_)
    , title(std::move(title_))
    , notes(std::move(notes_))
    , status(status_)
    , priority(priority_)
    , quadrant(quadrant_ ? *quadrant_ : defaultQuadrant(priority_))
    , energyLevel(energyLevel_)
    , projectID(projectID_)
    , tags(std::move(tags_))
    , subtasks(std::move(subtasks_))
    , blockedByTaskIDs(std::move(blockedByTaskIDs_))
    , estimatedMinutes(std::clamp(estimatedMinutes_, kMinEstimate, kMaxEstimate))
    , trackedFocusSeconds(nonNegative(trackedFocusSeconds_))
    , completedPomodoros(std::max<qint64>(0, completedPomodoros_))
    , dueDate(std::move(dueDate_))
    , recurrence(recurrence_)
    , focusProfile(focusProfile_)
    , isPinnedToday(isPinnedToday_)
    , createdAt(std::move(createdAt_))
    , updatedAt(std::move(updatedAt_))
    , completedAt(std::move(completedAt_))
{
}

bool PelkTaskItem::isOverdue(const QDateTime &now, const Calendar &calendar) const
{
    // Completed and undated tasks are settled here, before the start of the day has to be worked
    // out.
    if (status.isCompleted() || !dueDate)
        return false;
    return isOverdueAfter(calendar.startOfDay(now));
}

bool PelkTaskItem::isOverdueAfter(const QDateTime &startOfToday) const
{
    // The limit is the start of today, not the present moment: a task due today at 08:00 is not
    // yet overdue at 18:00, while one due yesterday at 23:59 is.
    return !status.isCompleted() && dueDate && *dueDate < startOfToday;
}

bool PelkTaskItem::isDueToday(const QDateTime &now, const Calendar &calendar) const
{
    return dueDate && calendar.isSameDay(*dueDate, now);
}

qint64 PelkTaskItem::trackedMinutes() const
{
    // 89 seconds give 1 minute and 90 seconds give 2.
    return CoreFormat::roundHalfAway(trackedFocusSeconds / 60.0);
}

qint64 PelkTaskItem::remainingEstimatedMinutes() const
{
    // An estimate of 60 with 58 minutes tracked leaves 2, which is raised to 5; an overrun gives 5
    // as well. The subtraction saturates because tracked time has no upper limit.
    return std::max<qint64>(kMinEstimate, SaturatingMath::sub(estimatedMinutes, trackedMinutes()));
}

qint64 PelkTaskItem::estimatedPomodoros() const
{
    // The constructor never lets the estimate fall this low, but a direct assignment can.
    if (estimatedMinutes <= 0)
        return 1;
    // A remainder adds one interval: 25 minutes give 1, 26 give 2 and 60 give 3. Testing the
    // remainder avoids adding to the estimate before dividing, which could overflow for a huge
    // assigned value.
    return std::max<qint64>(1, estimatedMinutes / 25 + (estimatedMinutes % 25 != 0));
}

double PelkTaskItem::subtaskCompletionRatio() const
{
    // This also keeps the division below from dividing by zero.
    if (subtasks.isEmpty())
        return status.isCompleted() ? 1.0 : 0.0;
    const auto done = std::count_if(subtasks.cbegin(), subtasks.cend(), [](const TaskSubtask &s) { return s.isCompleted; });
    // Once there are subtasks the task's own status no longer counts: a completed task with 1 of 4
    // ticked gives 0.25. The casts prevent an integer division that would drop the fraction.
    return double(done) / double(subtasks.size());
}

PelkTaskItem PelkTaskItem::fromJson(const Json::Value &value, const RecordContext &context)
{
    // Each enumerator is the position of its key in kKeys, so both lists must keep the same order.
    // A new field needs an entry in each and a higher count in the array and in Fields.
    enum Key { Id, Title, Notes, Status, Priority, Quadrant, Energy, Project, Tags, Subtasks, BlockedBy, Estimate,
               Tracked, Pomodoros, Due, Recurrence, Profile, Pinned, Created, Updated, Completed };
    static constexpr std::array<std::string_view, 21> kKeys{
        "id", "title", "notes", "status", "priority", "quadrant", "energyLevel", "projectID", "tags", "subtasks",
        "blockedByTaskIDs", "estimatedMinutes", "trackedFocusSeconds", "completedPomodoros", "dueDate", "recurrence",
        "focusProfile", "isPinnedToday", "createdAt", "updatedAt", "completedAt"};
    const RecordJson::Fields<21> f(value, kKeys);
    // Keys are read in declaration order: the quadrant default follows the
    // final priority, and updatedAt falls back to the final createdAt.
    const QUuid id = f.idOrNew(Id, context);
    QString title = f.string(Title);
    QString notes = f.string(Notes);
    const TaskStatus status = f.enumeration<TaskStatus>(Status, TaskStatus::todo, "TaskStatus");
    const TaskPriority priority = f.enumeration<TaskPriority>(Priority, TaskPriority::medium, "TaskPriority");
    // The quadrant stays optional here so that the constructor can tell an absent one from a given
    // one and derive it from the priority.
    const auto quadrant = f.optionalEnumeration<EisenhowerQuadrant>(Quadrant, "EisenhowerQuadrant");
    const TaskEnergyLevel energy = f.enumeration<TaskEnergyLevel>(Energy, TaskEnergyLevel::medium, "TaskEnergyLevel");
    const auto projectID = f.optionalUuid(Project);
    QStringList tags = f.stringList(Tags);
    // Subtasks receive the same context as the task, so whatever they fill in from it agrees with
    // the task's own defaults.
    QList<TaskSubtask> subtasks =
        f.list<TaskSubtask>(Subtasks, [&context](const Json::Value &e) { return TaskSubtask::fromJson(e, context); });
    QList<QUuid> blockedBy = f.uuidList(BlockedBy);
    // The 25 applies only when no estimate is given; a stored value is limited later by the
    // constructor, so 2 is read as 2 and ends as 5.
    const qint64 estimate = f.integer(Estimate, 25);
    const double tracked = f.number(Tracked, 0);
    const qint64 pomodoros = f.integer(Pomodoros, 0);
    auto dueDate = f.optionalDate(Due);
    TaskRecurrenceRule recurrence;
    // Without a value under this key the default rule above stays in place.
    if (f.get(Recurrence))
        recurrence = f.decode(Recurrence, [](const Json::Value &v) { return TaskRecurrenceRule::fromJson(v); });
    TaskFocusShieldProfile profile;
    if (f.get(Profile))
        profile = f.decode(Profile, [](const Json::Value &v) { return TaskFocusShieldProfile::fromJson(v); });
    const bool pinned = f.boolean(Pinned, false);
    // createdAt must be settled before the next line copies it, and it may be moved from only
    // after that. With neither date given, both end up as the context's time.
    QDateTime createdAt = f.date(Created, context.now);
    QDateTime updatedAt = f.date(Updated, createdAt);
    auto completedAt = f.optionalDate(Completed);
    PelkTaskItem decoded(id, std::move(title), std::move(notes), status, priority, quadrant, energy, projectID,
                        std::move(tags), std::move(subtasks), std::move(blockedBy), estimate, tracked, pomodoros,
                        std::move(dueDate), recurrence, profile, pinned, std::move(createdAt), std::move(updatedAt),
                        std::move(completedAt));
    // The constructor has no parameter for these, so they are attached afterwards. Without this
    // step, reading a task and saving it again would lose them.
    decoded.unknownMembers = f.unknown();
    return decoded;
}

Json::Node PelkTaskItem::toJson() const
{
    return Json::toNode(*this);
}

void PelkTaskItem::writeJson(Json::Sink &sink) const
{
    // Keys in ascending byte order (upper case sorts before lower case).
    sink.beginObject(unknownMembers);
    sink.member("blockedByTaskIDs", blockedByTaskIDs);
    // A new key has to be added at its sorted place. This one precedes completedPomodoros because
    // A sorts before P.
    sink.optionalMember("completedAt", completedAt);
    sink.member("completedPomodoros", completedPomodoros);
    sink.member("createdAt", createdAt);
    sink.optionalMember("dueDate", dueDate);
    sink.member("energyLevel", RecordJson::rawText(energyLevel));
    sink.member("estimatedMinutes", estimatedMinutes);
    // The nested value writes itself straight after its key, so nothing may be emitted between the
    // two calls.
    sink.key("focusProfile");
    focusProfile.writeJson(sink);
    sink.member("id", id);
    sink.member("isPinnedToday", isPinnedToday);
    sink.member("notes", notes);
    sink.member("priority", RecordJson::rawText(priority));
    sink.optionalMember("projectID", projectID);
    sink.member("quadrant", RecordJson::rawText(quadrant));
    sink.key("recurrence");
    recurrence.writeJson(sink);
    sink.member("status", RecordJson::rawText(status));
    sink.key("subtasks");
    sink.beginArray();
    // Subtasks keep their list order, which equality and the hash also depend on.
    for (const TaskSubtask &s : subtasks)
        s.writeJson(sink);
    sink.endArray();
    sink.member("tags", tags);
    sink.member("title", title);
    sink.member("trackedFocusSeconds", trackedFocusSeconds);
    sink.member("updatedAt", updatedAt);
    sink.endObject();
}

size_t qHash(const PelkTaskItem &t, size_t seed)
{
    // Each step passes its result on as the seed of the next, so every hashed field affects the
    // outcome. unknownMembers takes part in equality but not here: tasks differing only in it
    // share a hash, which is allowed, because equal tasks still hash alike.
    seed = qHashMulti(seed, t.id, t.title, t.notes, int(t.status.value), int(t.priority.value), int(t.quadrant.value),
                      int(t.energyLevel.value));
    seed = hashOptional(t.projectID, seed);
    seed = qHashMulti(seed, t.tags, t.subtasks, t.blockedByTaskIDs, t.estimatedMinutes, t.trackedFocusSeconds,
                      t.completedPomodoros);
    seed = hashOptional(t.dueDate, seed);
    seed = qHashMulti(seed, t.recurrence, t.focusProfile, t.isPinnedToday, t.createdAt, t.updatedAt);
    return hashOptional(t.completedAt, seed);
}
