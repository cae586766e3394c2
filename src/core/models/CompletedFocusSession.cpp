/*
 * Builds records of finished sessions and converts them to and from JSON. Decoding settles the end
 * before the start, because a missing start is counted back from the end, and then passes
 * everything to the constructor, which alone decides the final duration.
 */
#include "CompletedFocusSession.h"

#include <cmath>

namespace {
// NaN needs its own test because NaN < 0 is false and would otherwise slip through.
double nonNegative(double seconds)
{
    return std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
}
} // namespace

CompletedFocusSession::CompletedFocusSession(QUuid id, QDateTime startedAt, QDateTime endedAt,
                                             std::optional<double> duration, QString goalText, bool wasBreak,
                                             std::optional<QUuid> linkedTaskID, std::optional<QString> projectName)
    : id(id)
    , startedAt(std::move(startedAt))
    , endedAt(std::move(endedAt))
    , goalText(std::move(goalText))
    , wasBreak(wasBreak)
    , linkedTaskID(linkedTaskID)
    , projectName(std::move(projectName))
{
    // Reads the dates through this-> because the parameters of the same name have been moved from.
    // 09:00 to 09:25 is 1,500,000 ms and gives 1500.0; an end before the start gives 0.
    durationSeconds = nonNegative(duration ? *duration : this->startedAt.msecsTo(this->endedAt) / 1000.0);
}

CompletedFocusSession CompletedFocusSession::fromJson(const Json::Value &value, const RecordContext &context)
{
    const Json::Object o = value.toObject();
    const std::optional<QUuid> storedId = o.optionalUuid("id");
    const QUuid id = storedId ? *storedId : context.newId();
    const QDateTime endedAt = o.date("endedAt", context.now);
    // Stays optional so that the constructor can tell a missing duration, which it computes, from
    // a stored 0, which it keeps.
    const std::optional<double> readDuration = o.optionalNumber("durationSeconds");
    QDateTime startedAt;
    if (auto s = o.optionalDate("startedAt"))
        startedAt = *s;
    // A duration whose milliseconds do not fit in 64 bits (or reach past the
    // calendar's range) counts as no duration, like one that is not finite.
    else if (readDuration && std::abs(*readDuration) < 9.2e15)
        startedAt = endedAt.addMSecs(-qint64(std::llround(*readDuration * 1000.0)));
    // Covers a missing start without a usable duration. If no duration was stored either, both
    // dates are equal and the constructor computes 0.
    if (!startedAt.isValid())
        startedAt = endedAt;
    CompletedFocusSession session(id, startedAt, endedAt, readDuration, o.string("goalText"), o.boolean("wasBreak"),
                                  o.optionalUuid("linkedTaskID"), o.optionalString("projectName"));
    return session;
}

Json::Node CompletedFocusSession::toJson() const
{
    Json::Node n = Json::Node::object(8);
    n.set("durationSeconds", durationSeconds);
    n.set("endedAt", endedAt);
    n.set("goalText", goalText);
    n.set("id", id);
    n.setOptional("linkedTaskID", linkedTaskID);
    n.setOptional("projectName", projectName);
    n.set("startedAt", startedAt);
    n.set("wasBreak", wasBreak);
    return n;
}
