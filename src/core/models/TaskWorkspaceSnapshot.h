#pragma once
// The whole task side in one value and the one persisted document of it:
// read whole and written whole by the workspace store, passed by value to
// every engine. References between records are by id only and are neither
// checked nor repaired here.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/PelkTaskItem.h"
#include "models/RecordContext.h"
#include "models/TaskProject.h"
#include "models/TaskWorkspaceSettings.h"
#include "models/TimeBlockSlot.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

struct TaskWorkspaceSnapshot {
    qint64 schemaVersion = 1;
    QDateTime updatedAt;
    QList<TaskProject> projects;
    QList<PelkTaskItem> tasks;
    QList<TimeBlockSlot> timeBlocks;
    TaskWorkspaceSettings settings;

    static constexpr qint64 kCurrentSchemaVersion = 1;

    // Stores the six fields as given.
    TaskWorkspaceSnapshot(qint64 schemaVersion, QDateTime updatedAt, QList<TaskProject> projects,
                          QList<PelkTaskItem> tasks, QList<TimeBlockSlot> timeBlocks, TaskWorkspaceSettings settings);

    // Version 1, updated at `now`, no records, default settings: what `{}` decodes to.
    static TaskWorkspaceSnapshot empty(const QDateTime &now);

    // The example workspace: three projects, three tasks (the first with three
    // subtasks), no time blocks, default settings. Due dates follow the
    // context's calendar; ids come from its id source.
    static TaskWorkspaceSnapshot seededStarterWorkspace(const QDateTime &now);
    static TaskWorkspaceSnapshot seededStarterWorkspace(const RecordContext &context);

    // Members a newer version wrote that this one does not know; written
    // back unchanged.
    Json::UnknownMembers unknownMembers;

    bool operator==(const TaskWorkspaceSnapshot &) const = default;

    // All or nothing: any present value of the wrong type, or any element of
    // the lists that fails, fails the whole document. Throws Json::DecodeError.
    static TaskWorkspaceSnapshot fromJson(const Json::Value &value, const RecordContext &context = RecordContext::current());
    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
    // The same with the elements of the tasks array written by `writeTasks`
    // in place of `tasks`.
    void writeJson(Json::Sink &sink, const std::function<void()> &writeTasks) const;

    // Decodes a whole file; nothing for text that is not JSON or a document
    // that fails. Missing identifiers and times default from `now`.
    static std::optional<TaskWorkspaceSnapshot> decode(const QByteArray &bytes, const QDateTime &now);
    static std::optional<TaskWorkspaceSnapshot> decode(const QByteArray &bytes, const RecordContext &context);
    // Pretty-printed with sorted keys, the store's form. Throws
    // Json::EncodeError when a floating-point field is not finite (the JSON
    // form cannot carry it); callers must not write anything then.
    QByteArray encode() const;
};
