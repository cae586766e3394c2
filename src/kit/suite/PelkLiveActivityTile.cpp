/*
 * Builds, checks, writes and reads the card that one application shows about itself. A tile made
 * by the constructor has its progress limited and its symbol filled in; a tile read from JSON goes
 * through the same constructor but then gets its progress back as it was written. Freshness and
 * the output form come from PelkLiveRecord, so tiles follow the same rules as the other live
 * records.
 */
#include "PelkLiveActivityTile.h"

#include "PelkLiveRecord.h"
#include "models/EnumText.h"

#include <algorithm>
#include <cmath>

namespace {

// Listed in the order of Tone::Case, neutral first and danger last; a new tone needs its place in
// both.
const char *const kToneNames[] = {"neutral", "active", "success", "warning", "danger"};

std::optional<double> limitedProgress(std::optional<double> progress)
{
    if (!progress)
        return std::nullopt;
    // std::clamp would hand NaN back, since its comparisons with NaN are all false, so NaN is
    // dealt with first.
    if (std::isnan(*progress))
        return 0.0;
    return std::clamp(*progress, 0.0, 1.0);
}

} // namespace

using Tone = PelkLiveActivityTile::Tone;
PELK_ENUM_RAW_IMPL(Tone, kToneNames)

PelkLiveActivityTile::PelkLiveActivityTile(PelkSuiteApp app, QDateTime timestamp, qint32 senderPID, QString titleEN,
                                           QString titleTR, QString primaryMetric, std::optional<QString> secondaryMetric,
                                           std::optional<double> progress, std::optional<QString> symbolName, Tone tone,
                                           qint64 priority)
    : app(app), timestamp(std::move(timestamp)), senderPID(senderPID), titleEN(std::move(titleEN)),
      titleTR(std::move(titleTR)), primaryMetric(std::move(primaryMetric)), secondaryMetric(std::move(secondaryMetric)),
      progress(limitedProgress(progress)), symbolName(symbolName ? std::move(*symbolName) : app.symbolName()), tone(tone),
      priority(priority)
{
}

bool PelkLiveActivityTile::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkLiveActivityTile::toJson() const
{
    // Eleven members are set below, one for each field of the tile; their order is the order in
    // the output.
    Json::Node node = Json::Node::object(11);
    node.set("app", app.rawValue());
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("titleEN", titleEN);
    node.set("titleTR", titleTR);
    node.set("primaryMetric", primaryMetric);
    node.setOptional("secondaryMetric", secondaryMetric);
    node.setOptional("progress", progress);
    node.set("symbolName", symbolName);
    node.set("tone", tone.rawValue());
    node.set("priority", priority);
    return PelkLiveRecord::encode(node);
}

std::optional<PelkLiveActivityTile> PelkLiveActivityTile::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // Progress is passed as empty because the constructor would limit it. The symbol name is
        // required here, so the constructor's catalogue symbol never replaces one that is absent
        // from the JSON.
        PelkLiveActivityTile tile(o.requireEnumeration<PelkSuiteApp>("app", "PelkSuiteApp"),
                                  PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
                                  o.requireString("titleEN"), o.requireString("titleTR"), o.requireString("primaryMetric"),
                                  o.optionalString("secondaryMetric"), std::nullopt, o.requireString("symbolName"),
                                  o.requireEnumeration<Tone>("tone", "Tone"), o.requireInteger("priority"));
        tile.progress = o.optionalNumber("progress"); // as written, unclamped
        return tile;
    });
}
