/*
 * Describes the current track and how far it has played, and carries that through JSON. The
 * constructor tidies the numbers it is given, but decoding writes past it, so progress makes its
 * own checks and does not rely on tidy fields.
 */
#include "PelkMusicLiveStatus.h"

#include "PelkLiveRecord.h"

#include <algorithm>
#include <cmath>

// Times have no upper limit, so an infinite duration is stored as it is; toJson then gives
// nothing.
PelkMusicLiveStatus::PelkMusicLiveStatus(QDateTime timestamp, qint32 senderPID, QString title, QString artist,
                                         QString album, QString qualityBadge, bool isPlaying, double elapsedSeconds,
                                         double durationSeconds, double volume)
    : timestamp(std::move(timestamp)), senderPID(senderPID), title(std::move(title)), artist(std::move(artist)),
      album(std::move(album)), qualityBadge(std::move(qualityBadge)), isPlaying(isPlaying),
      elapsedSeconds(elapsedSeconds > 0 ? elapsedSeconds : 0), durationSeconds(durationSeconds > 0 ? durationSeconds : 0),
      volume(std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0))
{
}

double PelkMusicLiveStatus::progress() const
{
    // Written as a negation so that a NaN duration also ends here, along with zero and negative
    // ones.
    if (!(durationSeconds > 0))
        return 0;
    // 45 seconds of 180 give 0.25; 200 of 180 give 1.11, which is cut to 1.
    const double share = elapsedSeconds / durationSeconds;
    // Infinity divided by infinity is NaN, which std::clamp would let through.
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

bool PelkMusicLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkMusicLiveStatus::toJson() const
{
    Json::Node node = Json::Node::object(10);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("title", title);
    node.set("artist", artist);
    node.set("album", album);
    node.set("qualityBadge", qualityBadge);
    node.set("isPlaying", isPlaying);
    node.set("elapsedSeconds", elapsedSeconds);
    node.set("durationSeconds", durationSeconds);
    node.set("volume", volume);
    return PelkLiveRecord::encode(node);
}

std::optional<PelkMusicLiveStatus> PelkMusicLiveStatus::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // The three zeros hold the places of the times and the volume, which are assigned next so
        // that a negative or oversized value survives as written.
        PelkMusicLiveStatus status(PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
                                   o.requireString("title"), o.requireString("artist"), o.requireString("album"),
                                   o.requireString("qualityBadge"), o.requireBoolean("isPlaying"), 0, 0, 0);
        status.elapsedSeconds = o.requireNumber("elapsedSeconds");
        status.durationSeconds = o.requireNumber("durationSeconds");
        status.volume = o.requireNumber("volume");
        return status;
    });
}
