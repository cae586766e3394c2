#pragma once
// The message that asks the sibling focus application to start a session on
// one task; travels as compact JSON text in the start-session command.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/FocusEnums.h"

#include <QString>
#include <QUuid>

#include <optional>

struct FocusTaskStartPayload {
    QUuid taskID;
    QString taskTitle;
    std::optional<QString> projectName;
    qint64 durationMinutes;        // 5…240 when built here; decoding keeps what it reads
    bool engageAppLock;
    bool engageDomainShield;
    bool enableStrictMode;
    bool autoStartAmbient;
    std::optional<AmbientSoundProfile> ambientProfile;

    // Limits the minutes to 5…240.
    FocusTaskStartPayload(QUuid taskID, QString taskTitle, std::optional<QString> projectName, qint64 durationMinutes,
                          bool engageAppLock, bool engageDomainShield, bool enableStrictMode, bool autoStartAmbient,
                          std::optional<AmbientSoundProfile> ambientProfile);

    bool operator==(const FocusTaskStartPayload &) const = default;

    // Compact JSON, keys in field order, absent optionals left out; nothing if it cannot be encoded.
    std::optional<QString> encodeToPayloadString() const;
    // Strict: every key but projectName and ambientProfile required; no clamping. Nothing on any failure.
    static std::optional<FocusTaskStartPayload> decode(const std::optional<QString> &text);

    // Throws Json::DecodeError.
    static FocusTaskStartPayload fromJson(const Json::Value &value);
    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
};
