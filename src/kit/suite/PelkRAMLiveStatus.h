#pragma once
// The memory manager's live status: memory, swap, disk pools, sparse images,
// RAM disks, frozen applications and the offload in progress. Decoding is
// strict (also inside the nested progress) and applies no clamp.

#include "PelkRAMExpansion.h"
#include "PelkRAMOffloadLiveProgress.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pools, images, RAM disks and frozen applications are the expansion's
// members, reached as the status's own.
struct PelkRAMLiveStatus : PelkRAMExpansion {
    PelkRAMLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 physicalTotalBytes, qint64 physicalUsedBytes,
                      qint64 compressedBytes, double usedPercent, qint64 swapTotalBytes, qint64 swapUsedBytes,
                      qint64 swapFileCount, bool swapEncrypted, QString pressureLevel, qint64 healthScore,
                      PelkRAMExpansion expansion, std::optional<PelkRAMOffloadLiveProgress> offloadProgress);

    QDateTime timestamp;
    qint32 senderPID;
    qint64 physicalTotalBytes;
    qint64 physicalUsedBytes;
    qint64 compressedBytes;
    double usedPercent;
    qint64 swapTotalBytes;
    qint64 swapUsedBytes;
    qint64 swapFileCount;
    bool swapEncrypted;
    QString pressureLevel;
    qint64 healthScore;
    std::optional<PelkRAMOffloadLiveProgress> offloadProgress;

    // Pools plus sparse images (RAM disks are not disk capacity). Sums past
    // the 64-bit range stop at its end.
    qint64 totalVirtualPoolCapacityBytes() const;
    qint64 totalVirtualDiskActualBytes() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkRAMLiveStatus> fromJson(const QByteArray &bytes);

    bool operator==(const PelkRAMLiveStatus &other) const = default;
};
