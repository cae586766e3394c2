#pragma once
// The audio mixer's live status. Decoding is strict, also for every channel:
// one malformed channel rejects the whole record. No clamp on decoding.

#include "PelkMixerAudioAppItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct PelkMixerLiveStatus {
    // `masterVolume` is limited to 0...1 (NaN becomes 1).
    PelkMixerLiveStatus(QDateTime timestamp, qint32 senderPID, double masterVolume, QString outputDeviceName,
                        QList<PelkMixerAudioAppItem> channels);

    QDateTime timestamp;
    qint32 senderPID;
    double masterVolume;
    QString outputDeviceName;
    QList<PelkMixerAudioAppItem> channels;

    // Channels that play and are not muted.
    qint64 activePlayingCount() const;
    // Muted channels, playing or not.
    qint64 mutedCount() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkMixerLiveStatus> fromJson(const QByteArray &bytes);

    bool operator==(const PelkMixerLiveStatus &other) const = default;
};
