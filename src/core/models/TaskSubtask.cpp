/*
 * Builds a checklist item, reads it from JSON and writes it back together with the members it did
 * not recognise. Decoding goes through the constructor, so the one-minute floor on the estimate
 * holds for stored values too.
 */
#include "TaskSubtask.h"

#include "json/JsonNodeBuilder.h"
#include "models/RecordJson.h"

#include <QHashFunctions>

#include <algorithm>

TaskSubtask::TaskSubtask(QUuid id_, QString title_, bool isCompleted_, qint64 estimatedMinutes_)
    : id(id_), title(std::move(title_)), isCompleted(isCompleted_), estimatedMinutes(std::max<qint64>(1, estimatedMinutes_))
{
}

TaskSubtask TaskSubtask::fromJson(const Json::Value &value, const RecordContext &context)
{
    // The reads below go by position in this array, so index 3 is estimatedMinutes; keep both in
    // step.
    static constexpr std::array<std::string_view, 4> kKeys{"id", "title", "isCompleted", "estimatedMinutes"};
    const RecordJson::Fields<4> f(value, kKeys);
    const QUuid id = f.idOrNew(0, context);
    // A missing estimate becomes 10, while a stored 0 or -5 is raised to 1.
    TaskSubtask decoded(id, f.string(1), f.boolean(2, false), f.integer(3, 10));
    decoded.unknownMembers = f.unknown();
    return decoded;
}

Json::Node TaskSubtask::toJson() const
{
    return Json::toNode(*this);
}

void TaskSubtask::writeJson(Json::Sink &sink) const
{
    sink.beginObject(unknownMembers);
    sink.member("estimatedMinutes", estimatedMinutes);
    sink.member("id", id);
    sink.member("isCompleted", isCompleted);
    sink.member("title", title);
    sink.endObject();
}

// Leaves out unknownMembers, which operator== does compare; equal subtasks still hash alike.
size_t qHash(const TaskSubtask &s, size_t seed)
{
    return qHashMulti(seed, s.id, s.title, s.isCompleted, s.estimatedMinutes);
}
