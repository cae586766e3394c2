/*
 * Builds the status record, derives totals and freshness from it, and turns it to and from JSON.
 * toJson writes the record's own members, has the expansion add its members to the same object,
 * and nests the progress; fromJson reads the keys back and hands them to the constructor, which
 * changes no figure. The two sides share their key names only as literals, so a required key
 * renamed in one must be renamed in the other or decoding fails.
 */
#include "PelkRAMLiveStatus.h"

#include "PelkLiveRecord.h"
#include "util/SaturatingMath.h"

PelkRAMLiveStatus::PelkRAMLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 physicalTotalBytes,
                                     qint64 physicalUsedBytes, qint64 compressedBytes, double usedPercent,
                                     qint64 swapTotalBytes, qint64 swapUsedBytes, qint64 swapFileCount, bool swapEncrypted,
                                     QString pressureLevel, qint64 healthScore, PelkRAMExpansion expansion,
                                     std::optional<PelkRAMOffloadLiveProgress> offloadProgress)
    : PelkRAMExpansion(std::move(expansion)), timestamp(std::move(timestamp)), senderPID(senderPID), physicalTotalBytes(physicalTotalBytes),
      physicalUsedBytes(physicalUsedBytes), compressedBytes(compressedBytes), usedPercent(usedPercent),
      swapTotalBytes(swapTotalBytes), swapUsedBytes(swapUsedBytes), swapFileCount(swapFileCount),
      swapEncrypted(swapEncrypted), pressureLevel(std::move(pressureLevel)), healthScore(healthScore),
      offloadProgress(std::move(offloadProgress))
{
}

qint64 PelkRAMLiveStatus::totalVirtualPoolCapacityBytes() const
{
    return SaturatingMath::add(diskPoolVirtualBytes, sparseDiskVirtualBytes);
}

qint64 PelkRAMLiveStatus::totalVirtualDiskActualBytes() const
{
    return SaturatingMath::add(diskPoolActualDiskBytes, sparseDiskActualBytes);
}

bool PelkRAMLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkRAMLiveStatus::toJson() const
{
    // The 27 covers the 12 members set here, the expansion's 14 fields and the optional progress;
    // it changes with them.
    Json::Node node = Json::Node::object(27);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("physicalTotalBytes", physicalTotalBytes);
    node.set("physicalUsedBytes", physicalUsedBytes);
    node.set("compressedBytes", compressedBytes);
    node.set("usedPercent", usedPercent);
    node.set("swapTotalBytes", swapTotalBytes);
    node.set("swapUsedBytes", swapUsedBytes);
    node.set("swapFileCount", swapFileCount);
    node.set("swapEncrypted", swapEncrypted);
    node.set("pressureLevel", pressureLevel);
    node.set("healthScore", healthScore);
    writeJsonMembers(node);
    // Without an offload the key is left out, not written as null, and fromJson reads its absence
    // as no progress.
    if (offloadProgress)
        node.set("offloadProgress", offloadProgress->toJsonNode());
    return PelkLiveRecord::encode(node);
}

std::optional<PelkRAMLiveStatus> PelkRAMLiveStatus::fromJson(const QByteArray &bytes)
{
    using namespace PelkLiveRecord;
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        std::optional<PelkRAMOffloadLiveProgress> progress;
        // The one key read here that may be missing. Once present it must decode in full, because
        // an error inside the progress leaves no status at all.
        if (auto v = o.get("offloadProgress"))
            progress = PelkRAMOffloadLiveProgress::decode(*v);
        // The arguments may be evaluated in any order, so with several bad members it is not fixed
        // which one raises the error.
        return PelkRAMLiveStatus(
            requireDate(o, "timestamp"), requirePID(o, "senderPID"), o.requireInteger("physicalTotalBytes"),
            o.requireInteger("physicalUsedBytes"), o.requireInteger("compressedBytes"), o.requireNumber("usedPercent"),
            o.requireInteger("swapTotalBytes"), o.requireInteger("swapUsedBytes"), o.requireInteger("swapFileCount"),
            o.requireBoolean("swapEncrypted"), o.requireString("pressureLevel"), o.requireInteger("healthScore"),
            PelkRAMExpansion::fromJsonMembers(o), std::move(progress));
    });
}
