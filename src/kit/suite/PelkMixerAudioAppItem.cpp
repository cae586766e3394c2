/*
 * Holds one mixer channel and converts it to and from a JSON node, which the mixer's status nests
 * in its own list. Values given to the constructor are limited, while decoded ones are kept as
 * written.
 */
#include "PelkMixerAudioAppItem.h"

#include <algorithm>
#include <cmath>

// NaN fails the comparison with 0, so one test turns both negative and NaN levels into 0.
PelkMixerAudioAppItem::PelkMixerAudioAppItem(QString id, QString bundleID, QString appName, bool isPlayingAudio,
                                             bool isMuted, double volume, float rmsLevel)
    : id(std::move(id)), bundleID(std::move(bundleID)), appName(std::move(appName)), isPlayingAudio(isPlayingAudio),
      isMuted(isMuted), volume(std::isnan(volume) ? 2.0 : std::clamp(volume, 0.0, 2.0)),
      rmsLevel(rmsLevel > 0 ? rmsLevel : 0.0f)
{
}

Json::Node PelkMixerAudioAppItem::toJsonNode() const
{
    Json::Node node = Json::Node::object(7);
    node.set("id", id);
    node.set("bundleID", bundleID);
    node.set("appName", appName);
    node.set("isPlayingAudio", isPlayingAudio);
    node.set("isMuted", isMuted);
    node.set("volume", volume);
    node.set("rmsLevel", double(rmsLevel));
    return node;
}

PelkMixerAudioAppItem PelkMixerAudioAppItem::decode(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // The two zeros only fill the constructor's places; assigning afterwards bypasses its limits,
    // so a written volume of 3.5 stays 3.5.
    PelkMixerAudioAppItem item(o.requireString("id"), o.requireString("bundleID"), o.requireString("appName"),
                               o.requireBoolean("isPlayingAudio"), o.requireBoolean("isMuted"), 0, 0);
    item.volume = o.requireNumber("volume");
    item.rmsLevel = float(o.requireNumber("rmsLevel"));
    return item;
}
