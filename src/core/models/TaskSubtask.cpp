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
    const Json::Object o = value.toObject();
    return TaskSubtask(RecordJson::idOrNew(o, "id", context), o.string("title"), o.boolean("isCompleted", false), o.integer("estimatedMinutes", 10));
}

Json::Node TaskSubtask::toJson() const
{
    return Json::toNode(*this);
}

void TaskSubtask::writeJson(Json::Sink &sink) const
{
    sink.beginObject();
    sink.member("estimatedMinutes", estimatedMinutes);
    sink.member("id", id);
    sink.member("isCompleted", isCompleted);
    sink.member("title", title);
    sink.endObject();
}

size_t qHash(const TaskSubtask &s, size_t seed)
{
    return qHashMulti(seed, s.id, s.title, s.isCompleted, s.estimatedMinutes);
}
