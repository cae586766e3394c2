#pragma once
// One checklist item of a task.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/RecordContext.h"

#include <QString>
#include <QUuid>

struct TaskSubtask {
    QUuid id;
    QString title;
    bool isCompleted = false;
    qint64 estimatedMinutes = 10;   // at least 1 after construction and decoding

    TaskSubtask(QUuid id, QString title, bool isCompleted, qint64 estimatedMinutes);

    // Members a newer version wrote that this one does not know; written
    // back unchanged.
    Json::UnknownMembers unknownMembers;

    bool operator==(const TaskSubtask &) const = default;

    // Lenient: missing or null keys take their defaults; throws Json::DecodeError.
    static TaskSubtask fromJson(const Json::Value &value, const RecordContext &context = RecordContext::current());
    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
};

size_t qHash(const TaskSubtask &subtask, size_t seed = 0);
