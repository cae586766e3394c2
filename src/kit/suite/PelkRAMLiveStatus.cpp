#include "PelkRAMLiveStatus.h"

#include "PelkLiveRecord.h"
#include "util/SaturatingMath.h"

PelkRAMLiveStatus::PelkRAMLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 physicalTotalBytes,
                                     qint64 physicalUsedBytes, qint64 compressedBytes, double usedPercent,
                                     qint64 swapTotalBytes, qint64 swapUsedBytes, qint64 swapFileCount, bool swapEncrypted,
                                     QString pressureLevel, qint64 healthScore, qint64 activeDiskPoolCount,
                                     qint64 diskPoolVirtualBytes, qint64 diskPoolActualDiskBytes, QStringList diskPoolNames,
                                     qint64 mountedSparseDiskCount, qint64 sparseDiskVirtualBytes,
                                     qint64 sparseDiskActualBytes, QStringList sparseDiskNames, qint64 mountedRAMDiskCount,
                                     qint64 ramDiskTotalBytes, QStringList ramDiskNames, qint64 frozenAppCount,
                                     QList<qint32> frozenPIDs, qint64 reclaimedFromFrozenBytes,
                                     std::optional<PelkRAMOffloadLiveProgress> offloadProgress)
    : timestamp(std::move(timestamp)), senderPID(senderPID), physicalTotalBytes(physicalTotalBytes),
      physicalUsedBytes(physicalUsedBytes), compressedBytes(compressedBytes), usedPercent(usedPercent),
      swapTotalBytes(swapTotalBytes), swapUsedBytes(swapUsedBytes), swapFileCount(swapFileCount),
      swapEncrypted(swapEncrypted), pressureLevel(std::move(pressureLevel)), healthScore(healthScore),
      activeDiskPoolCount(activeDiskPoolCount), diskPoolVirtualBytes(diskPoolVirtualBytes),
      diskPoolActualDiskBytes(diskPoolActualDiskBytes), diskPoolNames(std::move(diskPoolNames)),
      mountedSparseDiskCount(mountedSparseDiskCount), sparseDiskVirtualBytes(sparseDiskVirtualBytes),
      sparseDiskActualBytes(sparseDiskActualBytes), sparseDiskNames(std::move(sparseDiskNames)),
      mountedRAMDiskCount(mountedRAMDiskCount), ramDiskTotalBytes(ramDiskTotalBytes), ramDiskNames(std::move(ramDiskNames)),
      frozenAppCount(frozenAppCount), frozenPIDs(std::move(frozenPIDs)), reclaimedFromFrozenBytes(reclaimedFromFrozenBytes),
      offloadProgress(std::move(offloadProgress))
{
}

bool PelkRAMLiveStatus::hasVirtualDiskExpansion() const
{
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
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
    node.set("activeDiskPoolCount", activeDiskPoolCount);
    node.set("diskPoolVirtualBytes", diskPoolVirtualBytes);
    node.set("diskPoolActualDiskBytes", diskPoolActualDiskBytes);
    node.set("diskPoolNames", Json::Node(diskPoolNames));
    node.set("mountedSparseDiskCount", mountedSparseDiskCount);
    node.set("sparseDiskVirtualBytes", sparseDiskVirtualBytes);
    node.set("sparseDiskActualBytes", sparseDiskActualBytes);
    node.set("sparseDiskNames", Json::Node(sparseDiskNames));
    node.set("mountedRAMDiskCount", mountedRAMDiskCount);
    node.set("ramDiskTotalBytes", ramDiskTotalBytes);
    node.set("ramDiskNames", Json::Node(ramDiskNames));
    node.set("frozenAppCount", frozenAppCount);
    node.set("frozenPIDs", PelkLiveRecord::pidList(frozenPIDs));
    node.set("reclaimedFromFrozenBytes", reclaimedFromFrozenBytes);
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
        if (auto v = o.get("offloadProgress"))
            progress = PelkRAMOffloadLiveProgress::decode(*v);
        return PelkRAMLiveStatus(
            requireDate(o, "timestamp"), requirePID(o, "senderPID"), o.requireInteger("physicalTotalBytes"),
            o.requireInteger("physicalUsedBytes"), o.requireInteger("compressedBytes"), o.requireNumber("usedPercent"),
            o.requireInteger("swapTotalBytes"), o.requireInteger("swapUsedBytes"), o.requireInteger("swapFileCount"),
            o.requireBoolean("swapEncrypted"), o.requireString("pressureLevel"), o.requireInteger("healthScore"),
            o.requireInteger("activeDiskPoolCount"), o.requireInteger("diskPoolVirtualBytes"),
            o.requireInteger("diskPoolActualDiskBytes"), requireStringList(o, "diskPoolNames"),
            o.requireInteger("mountedSparseDiskCount"), o.requireInteger("sparseDiskVirtualBytes"),
            o.requireInteger("sparseDiskActualBytes"), requireStringList(o, "sparseDiskNames"),
            o.requireInteger("mountedRAMDiskCount"), o.requireInteger("ramDiskTotalBytes"),
            requireStringList(o, "ramDiskNames"), o.requireInteger("frozenAppCount"), requirePIDList(o, "frozenPIDs"),
            o.requireInteger("reclaimedFromFrozenBytes"), std::move(progress));
    });
}
