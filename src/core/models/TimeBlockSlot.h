#pragma once
// One planned block of time on one calendar day, usually for one task.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/RecordContext.h"

#include <QString>
#include <QUuid>

#include <optional>

struct TimeBlockSlot {
    QUuid id;
    std::optional<QUuid> taskID;
    QString title;
    std::optional<QUuid> projectID;
    QString dayKey;              // "yyyy-MM-dd" in the user's calendar; not validated
    qint64 startMinuteOfDay;     // 0…1425 (the last start is 23:45)
    qint64 durationMinutes;      // 10…480
    bool isCompleted;

    TimeBlockSlot(QUuid id, std::optional<QUuid> taskID, QString title, std::optional<QUuid> projectID, QString dayKey,
                  qint64 startMinuteOfDay, qint64 durationMinutes, bool isCompleted);

    static constexpr qint64 kLastStart = 1425;
    static constexpr qint64 kMinDuration = 10;
    static constexpr qint64 kMaxDuration = 480;

    // Start plus duration, at most 1440.
    qint64 endMinuteOfDay() const;
    // "09:00 – 09:30" (blank, en dash, blank).
    QString formattedRange() const;
    // Minutes limited to 0…1440 as "%02d:%02d"; 1440 is "24:00".
    static QString formatMinutes(qint64 minutes);

    // Members a newer version wrote that this one does not know; written
    // back unchanged.
    Json::UnknownMembers unknownMembers;

    bool operator==(const TimeBlockSlot &) const = default;

    // Lenient, key by key; a missing day key is today's in the context's calendar. Throws Json::DecodeError.
    static TimeBlockSlot fromJson(const Json::Value &value, const RecordContext &context = RecordContext::current());
    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
};

size_t qHash(const TimeBlockSlot &block, size_t seed = 0);
