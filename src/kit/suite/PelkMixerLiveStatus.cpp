/*
 * Combines the mixer's master settings with its list of channels and moves the whole as one JSON
 * record. Each channel encodes and decodes itself, and the counts are worked out from the list at
 * every call, so they follow changes to it.
 */
#include "PelkMixerLiveStatus.h"

#include "PelkLiveRecord.h"

#include <algorithm>
#include <cmath>

PelkMixerLiveStatus::PelkMixerLiveStatus(QDateTime timestamp, qint32 senderPID, double masterVolume,
                                         QString outputDeviceName, QList<PelkMixerAudioAppItem> channels)
    : timestamp(std::move(timestamp)), senderPID(senderPID),
      masterVolume(std::isnan(masterVolume) ? 1.0 : std::clamp(masterVolume, 0.0, 1.0)),
      outputDeviceName(std::move(outputDeviceName)), channels(std::move(channels))
{
}

// With one channel playing, one playing but muted and one silent and muted, this gives 1 and
// mutedCount gives 2.
qint64 PelkMixerLiveStatus::activePlayingCount() const
{
    return std::count_if(channels.cbegin(), channels.cend(), [](const auto &c) { return c.isPlayingAudio && !c.isMuted; });
}

qint64 PelkMixerLiveStatus::mutedCount() const
{
    return std::count_if(channels.cbegin(), channels.cend(), [](const auto &c) { return c.isMuted; });
}

bool PelkMixerLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkMixerLiveStatus::toJson() const
{
    // One channel can cost the whole record: an infinite rmsLevel passes the channel's
    // constructor, and encode then returns nothing.
    Json::Node list = Json::Node::array(size_t(channels.size()));
    for (const PelkMixerAudioAppItem &channel : channels)
        list.push(channel.toJsonNode());
    Json::Node node = Json::Node::object(5);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("masterVolume", masterVolume);
    node.set("outputDeviceName", outputDeviceName);
    node.set("channels", std::move(list));
    return PelkLiveRecord::encode(node);
}

std::optional<PelkMixerLiveStatus> PelkMixerLiveStatus::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        QList<PelkMixerAudioAppItem> channels;
        // Channels keep the order of the JSON array. A decode error leaves the loop at once, and
        // the channels read so far are dropped.
        for (const Json::Value element : o.require("channels").toArray())
            channels << PelkMixerAudioAppItem::decode(element);
        // The 0 stands in until the master volume is assigned below, past the constructor's limit:
        // 1.4 stays 1.4, where the constructor would make it 1.0.
        PelkMixerLiveStatus status(PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
                                   0, o.requireString("outputDeviceName"), std::move(channels));
        status.masterVolume = o.requireNumber("masterVolume");
        return status;
    });
}
