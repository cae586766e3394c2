#pragma once
// One application's channel in the audio mixer's live status; `id` is its
// identity within the list. Decoding is strict and applies no clamp.

#include "json/Json.h"

#include <QString>

struct PelkMixerAudioAppItem {
    // `volume` is limited to 0...2 (NaN becomes 2); `rmsLevel` below 0 or NaN
    // becomes 0 and has no upper limit.
    PelkMixerAudioAppItem(QString id, QString bundleID, QString appName, bool isPlayingAudio, bool isMuted, double volume,
                          float rmsLevel);

    QString id;
    QString bundleID;
    QString appName;
    bool isPlayingAudio;
    bool isMuted;
    double volume;
    float rmsLevel;

    Json::Node toJsonNode() const;
    static PelkMixerAudioAppItem decode(const Json::Value &value);

    bool operator==(const PelkMixerAudioAppItem &other) const = default;
};
