/*
 * Creates, measures, prints, decodes and encodes one planned block of a day. The constructor pulls
 * start and duration into their limits, and decoding ends in that constructor, so stored numbers
 * pass the same limits. The fields stay open to assignment afterwards, which is why the end and
 * range calculations clamp again, with wider bounds. Encoding and hashing take the fields as they
 * stand.
 */
#include "TimeBlockSlot.h"

#include "json/JsonNodeBuilder.h"
#include "models/RecordJson.h"
#include "services/DayKey.h"

#include <QHashFunctions>

#include <algorithm>

// Out-of-range numbers move to the nearest limit instead of being rejected: a start of 1500
// becomes 1425 and a duration of 5 becomes 10.
TimeBlockSlot::TimeBlockSlot(QUuid id_, std::optional<QUuid> taskID_, QString title_, std::optional<QUuid> projectID_,
                             QString dayKey_, qint64 startMinuteOfDay_, qint64 durationMinutes_, bool isCompleted_)
    : id(id_)
    , taskID(taskID_)
    , title(std::move(title_))
    , projectID(projectID_)
    , dayKey(std::move(dayKey_))
    , startMinuteOfDay(std::clamp<qint64>(startMinuteOfDay_, 0, kLastStart))
    , durationMinutes(std::clamp(durationMinutes_, kMinDuration, kMaxDuration))
    , isCompleted(isCompleted_)
{
}

qint64 TimeBlockSlot::endMinuteOfDay() const
{
    // Assigned fields are not clamped: keep the sum from overflowing.
    const qint64 start = std::clamp<qint64>(startMinuteOfDay, -1440, 1440);
    // Twice the span allowed for the start, so even a start of -1440 can reach the end of the day:
    // -1440 + 2880 = 1440.
    const qint64 duration = std::clamp<qint64>(durationMinutes, -2880, 2880);
    return std::min<qint64>(start + duration, 1440);
}

QString TimeBlockSlot::formatMinutes(qint64 minutes)
{
    const qint64 m = std::clamp<qint64>(minutes, 0, 1440);
    return QString::asprintf("%02d:%02d", int(m / 60), int(m % 60));
}

QString TimeBlockSlot::formattedRange() const
{
    const qint64 start = std::clamp<qint64>(startMinuteOfDay, -1440, 1440);
    const qint64 duration = std::clamp<qint64>(durationMinutes, -2880, 2880);
    // The raw start can be passed because formatMinutes clamps it, but the sum needs limited
    // operands first. A start of 1425 with 30 minutes gives 1455 and prints as "23:45 – 24:00".
    return formatMinutes(startMinuteOfDay) + QStringLiteral(" \u2013 ") + formatMinutes(start + duration);
}

TimeBlockSlot TimeBlockSlot::fromJson(const Json::Value &value, const RecordContext &context)
{
    // The enumerators index kKeys by position, so both lists must keep the same order.
    enum Key { Id, Task, Title, Project, Day, Start, Duration, Completed };
    static constexpr std::array<std::string_view, 8> kKeys{"id",     "taskID",           "title",           "projectID",
                                                           "dayKey", "startMinuteOfDay", "durationMinutes", "isCompleted"};
    const RecordJson::Fields<8> f(value, kKeys);
    const QUuid id = f.idOrNew(Id, context);
    const auto taskID = f.optionalUuid(Task);
    QString title = f.string(Title);
    const auto projectID = f.optionalUuid(Project);
    QString dayKey;
    if (f.get(Day))
        dayKey = f.string(Day);
    else
        dayKey = DayKey::dayKey(context.now, context.calendar);
    // Without stored times the block runs from 540, which is 09:00, to 09:30.
    const qint64 start = f.integer(Start, 540);
    const qint64 duration = f.integer(Duration, 30);
    const bool completed = f.boolean(Completed, false);
    TimeBlockSlot decoded(id, taskID, std::move(title), projectID, std::move(dayKey), start, duration, completed);
    decoded.unknownMembers = f.unknown();
    return decoded;
}

Json::Node TimeBlockSlot::toJson() const
{
    return Json::toNode(*this);
}

void TimeBlockSlot::writeJson(Json::Sink &sink) const
{
    // The unknown members go to the sink up front; the known keys follow in alphabetical order.
    sink.beginObject(unknownMembers);
    sink.member("dayKey", dayKey);
    sink.member("durationMinutes", durationMinutes);
    sink.member("id", id);
    sink.member("isCompleted", isCompleted);
    sink.optionalMember("projectID", projectID);
    sink.member("startMinuteOfDay", startMinuteOfDay);
    sink.optionalMember("taskID", taskID);
    sink.member("title", title);
    sink.endObject();
}

size_t qHash(const TimeBlockSlot &b, size_t seed)
{
    // Hashing has_value() as well separates an absent id from a null one. unknownMembers is left
    // out: equal blocks still hash alike, and operator== tells the others apart.
    return qHashMulti(seed, b.id, b.taskID.value_or(QUuid()), b.taskID.has_value(), b.title,
                      b.projectID.value_or(QUuid()), b.projectID.has_value(), b.dayKey, b.startMinuteOfDay,
                      b.durationMinutes, b.isCompleted);
}
