#pragma once
// One suite command as it travels: the kind, who sends it to whom, and its
// optional arguments. Its JSON form is one compact object; decoding is
// strict (an unknown application or kind, a malformed UUID or a time stamp in
// another form than "yyyy-MM-ddTHH:mm:ss" with a zone makes it undecodable).

#include "PelkSuiteApp.h"
#include "PelkSuiteCommandKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

struct PelkSuiteCommandEnvelope {
    PelkSuiteCommandEnvelope(QUuid id, QDateTime timestamp, PelkSuiteApp sourceApp, PelkSuiteApp targetApp,
                             PelkSuiteCommandKind kind, std::optional<qint32> targetPID = std::nullopt,
                             std::optional<QString> targetName = std::nullopt, std::optional<QString> payload = std::nullopt)
        : id(id), timestamp(std::move(timestamp)), sourceApp(sourceApp), targetApp(targetApp), kind(kind),
          targetPID(targetPID), targetName(std::move(targetName)), payload(std::move(payload))
    {
    }

    QUuid id;
    QDateTime timestamp;
    PelkSuiteApp sourceApp;
    PelkSuiteApp targetApp;
    PelkSuiteCommandKind kind;
    std::optional<qint32> targetPID;
    std::optional<QString> targetName;
    std::optional<QString> payload;

    QByteArray toJson() const;
    static std::optional<PelkSuiteCommandEnvelope> fromJson(const QByteArray &bytes);

    bool operator==(const PelkSuiteCommandEnvelope &other) const;
};
