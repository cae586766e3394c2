#pragma once
// The music player's live status. Decoding is strict and applies no clamp.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct PelkMusicLiveStatus {
    // `elapsedSeconds` and `durationSeconds` below 0 or NaN become 0;
    // `volume` is limited to 0...1 (NaN becomes 0).
    PelkMusicLiveStatus(QDateTime timestamp, qint32 senderPID, QString title, QString artist, QString album,
                        QString qualityBadge, bool isPlaying, double elapsedSeconds, double durationSeconds, double volume);

    QDateTime timestamp;
    qint32 senderPID;
    QString title;
    QString artist;
    QString album;
    QString qualityBadge;
    bool isPlaying;
    double elapsedSeconds;
    double durationSeconds;
    double volume;

    // Position within the track, 0...1; 0 for a track without a length.
    double progress() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkMusicLiveStatus> fromJson(const QByteArray &bytes);

    bool operator==(const PelkMusicLiveStatus &other) const = default;
};
