#pragma once
// One finished focus or break session, as kept in "completed-sessions.json".

#include "json/Json.h"
#include "models/RecordContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

struct CompletedFocusSession {
    QUuid id;
    QDateTime startedAt;
    QDateTime endedAt;
    double durationSeconds = 0; // never negative
    QString goalText;
    bool wasBreak = false;
    std::optional<QUuid> linkedTaskID;
    std::optional<QString> projectName;

    // An absent duration is endedAt − startedAt; negative or NaN becomes 0.
    CompletedFocusSession(QUuid id, QDateTime startedAt, QDateTime endedAt, std::optional<double> durationSeconds,
                          QString goalText, bool wasBreak, std::optional<QUuid> linkedTaskID = std::nullopt,
                          std::optional<QString> projectName = std::nullopt);

    bool operator==(const CompletedFocusSession &) const = default;

    // Lenient; missing id → fresh, missing endedAt → context.now, missing
    // startedAt → endedAt − duration. Throws Json::DecodeError on a wrong type.
    static CompletedFocusSession fromJson(const Json::Value &value, const RecordContext &context);
    Json::Node toJson() const;
};
