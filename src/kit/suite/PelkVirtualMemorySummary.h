#pragma once
// One picture of the machine's memory for the kit's memory displays: physical
// memory, the compressed pool, swap, the pressure level, and the extra virtual
// memory the memory manager adds through disk pools, sparse images and RAM
// disks, with the applications it has frozen. Built for one reading and
// thrown away; it has no stored form.
//
// The sums behind the derived values saturate at the ends of the 64-bit
// range, so absurd figures from a sibling's record cannot wrap around.

#include "PelkRAMExpansion.h"

#include <QString>

// The memory manager's pools, images, RAM disks and frozen applications are
// the expansion's members, reached as the summary's own.
struct PelkVirtualMemorySummary : PelkRAMExpansion {
    PelkVirtualMemorySummary(qint64 physicalTotalBytes, qint64 physicalUsedBytes, qint64 compressedBytes,
                             qint64 swapTotalBytes, qint64 swapUsedBytes, qint64 swapFileCount, bool swapEncrypted,
                             QString pressureLevel, bool isPelkRAMRunning, PelkRAMExpansion expansion);

    qint64 physicalTotalBytes;
    qint64 physicalUsedBytes;
    qint64 compressedBytes;
    qint64 swapTotalBytes;
    qint64 swapUsedBytes;
    qint64 swapFileCount;
    bool swapEncrypted;
    QString pressureLevel; // "normal", "warning", "critical", or the memory manager's own text
    bool isPelkRAMRunning;

    bool isSwapActive() const;
    bool isPelkRAMVirtualExpansionActive() const;
    bool isAnyVirtualMemoryActive() const;

    // Pools + sparse images + RAM disks.
    qint64 totalPelkRAMVirtualCapacityBytes() const;
    // The larger of swap total and swap used, plus the expansion capacity.
    qint64 totalVirtualAllocatedBytes() const;
    // Swap used + disk the pools and images occupy + the RAM disks' whole size.
    qint64 totalVirtualUsedBytes() const;
    qint64 totalEffectiveUsedBytes() const;
    qint64 totalEffectiveMemoryCapacityBytes() const;

    // Each 0 when its whole is below one byte, otherwise limited to 0...100.
    double physicalUsedPercent() const;
    double swapUsedPercent() const;
    double virtualUsedPercent() const;

    // "1.50 GB / 8.00 GB", or "0 B" with no virtual space at all.
    QString virtualSpaceUsageText() const;
    // "2.5G", "150G", "300M"; with nothing in use, the allocated space ("4.0G", "64G"), or "0G".
    QString compactVirtualUsedToken() const;
    // "Pool 64.00 GB + Swap 2.50 GB"; empty when there is nothing to show.
    QString compactBadgeText() const;

    bool operator==(const PelkVirtualMemorySummary &other) const = default;
};
