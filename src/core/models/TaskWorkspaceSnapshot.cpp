#include "TaskWorkspaceSnapshot.h"

#include "json/JsonNodeBuilder.h"
#include "json/JsonStreamWriter.h"
#include "models/RecordJson.h"

TaskWorkspaceSnapshot::TaskWorkspaceSnapshot(qint64 schemaVersion_, QDateTime updatedAt_, QList<TaskProject> projects_,
                                             QList<PelkTaskItem> tasks_, QList<TimeBlockSlot> timeBlocks_,
                                             TaskWorkspaceSettings settings_)
    : schemaVersion(schemaVersion_)
    , updatedAt(std::move(updatedAt_))
    , projects(std::move(projects_))
    , tasks(std::move(tasks_))
    , timeBlocks(std::move(timeBlocks_))
    , settings(std::move(settings_))
{
}

TaskWorkspaceSnapshot TaskWorkspaceSnapshot::empty(const QDateTime &now)
{
    return TaskWorkspaceSnapshot(kCurrentSchemaVersion, now, {}, {}, {}, TaskWorkspaceSettings());
}

TaskWorkspaceSnapshot TaskWorkspaceSnapshot::fromJson(const Json::Value &value, const RecordContext &context)
{
    const Json::Object o = value.toObject();
    const qint64 version = o.integer("schemaVersion", kCurrentSchemaVersion);
    QDateTime updatedAt = o.date("updatedAt", context.now);
    QList<TaskProject> projects =
        RecordJson::list<TaskProject>(o, "projects", [&context](const Json::Value &e) { return TaskProject::fromJson(e, context); });
    QList<PelkTaskItem> tasks =
        RecordJson::list<PelkTaskItem>(o, "tasks", [&context](const Json::Value &e) { return PelkTaskItem::fromJson(e, context); });
    QList<TimeBlockSlot> blocks = RecordJson::list<TimeBlockSlot>(
        o, "timeBlocks", [&context](const Json::Value &e) { return TimeBlockSlot::fromJson(e, context); });
    TaskWorkspaceSettings settings;
    if (auto s = o.get("settings"))
        settings = TaskWorkspaceSettings::fromJson(*s);
    return TaskWorkspaceSnapshot(version, std::move(updatedAt), std::move(projects), std::move(tasks), std::move(blocks),
                                 std::move(settings));
}

Json::Node TaskWorkspaceSnapshot::toJson() const
{
    return Json::toNode(*this);
}

void TaskWorkspaceSnapshot::writeJson(Json::Sink &sink) const
{
    sink.beginObject();
    sink.key("projects");
    sink.beginArray();
    for (const TaskProject &p : projects)
        p.writeJson(sink);
    sink.endArray();
    sink.member("schemaVersion", schemaVersion);
    sink.key("settings");
    settings.writeJson(sink);
    sink.key("tasks");
    sink.beginArray();
    for (const PelkTaskItem &t : tasks)
        t.writeJson(sink);
    sink.endArray();
    sink.key("timeBlocks");
    sink.beginArray();
    for (const TimeBlockSlot &b : timeBlocks)
        b.writeJson(sink);
    sink.endArray();
    sink.member("updatedAt", updatedAt);
    sink.endObject();
}

std::optional<TaskWorkspaceSnapshot> TaskWorkspaceSnapshot::decode(const QByteArray &bytes, const QDateTime &now)
{
    return decode(bytes, RecordContext::at(now));
}

std::optional<TaskWorkspaceSnapshot> TaskWorkspaceSnapshot::decode(const QByteArray &bytes, const RecordContext &context)
{
    return Json::decodeBytes(bytes, [&context](const Json::Value &root) { return fromJson(root, context); });
}

QByteArray TaskWorkspaceSnapshot::encode() const
{
    std::string out;
    // Roughly what a task takes on disk; one allocation for typical files.
    out.reserve(size_t(2048 + tasks.size() * 1400 + projects.size() * 500 + timeBlocks.size() * 300));
    Json::StreamWriter writer(out, Json::prettySorted());
    writeJson(writer);
    return QByteArray(out.data(), qsizetype(out.size()));
}
