/*
 * Gives the live records one shared test of freshness and one shared set of JSON rules. The
 * require functions fetch a member and pass it to the matching conversion, which throws when the
 * value breaks a rule; encode goes the other way and reports failure as an empty result.
 */
#include "PelkLiveRecord.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include <signal.h>

namespace PelkLiveRecord {

namespace {

[[noreturn]] void corrupted(const char *message)
{
    throw Json::DecodeError(Json::DecodeError::Kind::DataCorrupted, message);
}

} // namespace

bool isPIDAlive(qint32 pid)
{
    if (pid < 1)
        return false;
    // Signal 0 delivers nothing; kill only checks that the process exists and may be signalled.
    if (::kill(pid_t(pid), 0) == 0)
        return true;
    // EPERM means the process exists but may not be signalled by this user; ESRCH, for no such
    // process, gives false.
    return errno == EPERM;
}

bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds)
{
    // msecsTo returns 0 for an invalid date, which would otherwise pass as an age of zero.
    if (!timestamp.isValid() || !now.isValid())
        return false;
    // The absolute value also limits stamps ahead of the clock: with a limit of 5 seconds, 4.2
    // seconds early or late passes and 5.001 fails.
    const double age = std::abs(double(timestamp.msecsTo(now))) / 1000.0;
    // Written so that a limit that is not a number admits nothing.
    if (!(age <= maxAgeSeconds))
        return false;
    return isPIDAlive(senderPID);
}

Json::WriteOptions writeOptions()
{
    return Json::WriteOptions{false, false, true};
}

std::optional<QByteArray> encode(const Json::Node &node)
{
    try {
        return Json::writeBytes(node, writeOptions());
    } catch (const Json::EncodeError &) {
        return std::nullopt;
    }
}

QDateTime toDate(const Json::Value &value)
{
    if (value.stringView().find('.') != std::string_view::npos)
        corrupted("Expected date string to be ISO8601-formatted.");
    return value.toDate();
}

QDateTime requireDate(const Json::Object &object, std::string_view key)
{
    return toDate(object.require(key));
}

qint32 toPID(const Json::Value &value)
{
    // Read at 64 bits first, so that 2147483648 is rejected instead of wrapping to a negative id.
    // Zero and negative ids decode; isPIDAlive turns them down later.
    const qint64 v = value.toInteger();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        corrupted("Number does not fit in Int32.");
    return qint32(v);
}

qint32 requirePID(const Json::Object &object, std::string_view key)
{
    return toPID(object.require(key));
}

QStringList requireStringList(const Json::Object &object, std::string_view key)
{
    QStringList out;
    for (const Json::Value element : object.require(key).toArray())
        out << element.toString();
    return out;
}

QList<qint32> requirePIDList(const Json::Object &object, std::string_view key)
{
    QList<qint32> out;
    for (const Json::Value element : object.require(key).toArray())
        out << toPID(element);
    return out;
}

Json::Node pidList(const QList<qint32> &pids)
{
    Json::Node array = Json::Node::array(size_t(pids.size()));
    for (qint32 pid : pids)
        array.push(int(pid));
    return array;
}

} // namespace PelkLiveRecord
