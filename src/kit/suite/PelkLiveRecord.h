#pragma once
// What every live record of the telemetry folder shares: the freshness test,
// the process probe behind it, and the pieces of its JSON form (compact
// output in field order; time stamps to the whole second; process ids that
// must fit 32 bits). Decoders throw Json::DecodeError; the records' own
// fromJson turn that into "no record".

#include "json/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>
#include <string_view>

namespace PelkLiveRecord {

// Within `maxAgeSeconds` of `now` on either side (the boundary included),
// written by a process id of at least 1, and that process still exists.
bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds);

// The null signal reaches the process, or is refused only because it belongs
// to another user. Ids below 1 name process groups, never one process: false.
bool isPIDAlive(qint32 pid);

// Compact, keys in the order the encoder set them.
Json::WriteOptions writeOptions();
// Nothing when a number in the record cannot be written (not finite).
std::optional<QByteArray> encode(const Json::Node &node);

// Exactly the form the encoder writes: no fractional seconds.
QDateTime toDate(const Json::Value &value);
QDateTime requireDate(const Json::Object &object, std::string_view key);
qint32 toPID(const Json::Value &value);
qint32 requirePID(const Json::Object &object, std::string_view key);
// A present array whose every element is a text (or a process id).
QStringList requireStringList(const Json::Object &object, std::string_view key);
QList<qint32> requirePIDList(const Json::Object &object, std::string_view key);

Json::Node pidList(const QList<qint32> &pids);

} // namespace PelkLiveRecord
