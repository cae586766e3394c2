/*
 * Derives totals, percentages and short texts from one set of memory figures. The totals build on
 * each other: the expansion capacity goes into the allocated space, and used and allocated space
 * feed the effective totals, the virtual percentage and the texts. Nothing is cached, so each call
 * works from the fields as they are at that moment.
 */
#include "PelkVirtualMemorySummary.h"

#include "foundation/PelkByteFormatter.h"
#include "util/CoreFormat.h"
#include "util/SaturatingMath.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

qint64 saturatingSum(std::initializer_list<qint64> terms)
{
    qint64 total = 0;
    for (qint64 term : terms)
        total = SaturatingMath::add(total, term);
    return total;
}

// The test on the whole keeps the division away from 0. Dividing as doubles keeps the fraction, so
// 3 of 8 gives 37.5; 12 of 8 is held at 100 and a negative part at 0.
double percentOf(qint64 part, qint64 whole)
{
    if (whole < 1)
        return 0;
    return std::clamp(double(part) / double(whole) * 100.0, 0.0, 100.0);
}

} // namespace

// Stores the figures as given, without limits, so the derived values have to cope with zero totals
// and with more used than there is.
PelkVirtualMemorySummary::PelkVirtualMemorySummary(
    qint64 physicalTotalBytes, qint64 physicalUsedBytes, qint64 compressedBytes, qint64 swapTotalBytes,
    qint64 swapUsedBytes, qint64 swapFileCount, bool swapEncrypted, QString pressureLevel, bool isPelkRAMRunning,
    PelkRAMExpansion expansion)
    : PelkRAMExpansion(std::move(expansion)), physicalTotalBytes(physicalTotalBytes), physicalUsedBytes(physicalUsedBytes), compressedBytes(compressedBytes),
      swapTotalBytes(swapTotalBytes), swapUsedBytes(swapUsedBytes), swapFileCount(swapFileCount),
      swapEncrypted(swapEncrypted), pressureLevel(std::move(pressureLevel)), isPelkRAMRunning(isPelkRAMRunning)
{
}

// Swap that is set up but empty counts here, while isAnyVirtualMemoryActive asks for bytes in use.
// With 8 GB of swap, none used and no expansion, this is true and the other false.
bool PelkVirtualMemorySummary::isSwapActive() const
{
    return swapUsedBytes > 0 || swapTotalBytes > 0;
}

bool PelkVirtualMemorySummary::isPelkRAMVirtualExpansionActive() const
{
    return hasVirtualDiskExpansion();
}

bool PelkVirtualMemorySummary::isAnyVirtualMemoryActive() const
{
    return isPelkRAMVirtualExpansionActive() || swapUsedBytes > 0;
}

qint64 PelkVirtualMemorySummary::totalPelkRAMVirtualCapacityBytes() const
{
    return saturatingSum({diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes});
}

qint64 PelkVirtualMemorySummary::totalVirtualAllocatedBytes() const
{
    // Taking the larger figure keeps the swap share of the allocated space from falling below the
    // swap in use, which can happen when the two come from different sources.
    return saturatingSum({std::max(swapTotalBytes, swapUsedBytes), totalPelkRAMVirtualCapacityBytes()});
}

qint64 PelkVirtualMemorySummary::totalVirtualUsedBytes() const
{
    // The RAM disk size appears in both the used and the allocated sum, so RAM disks read as full.
    // With 2 GB used of 8 GB swap and a 4 GB RAM disk, 6 of 12 GB are used, which is 50 percent.
    return saturatingSum({swapUsedBytes, diskPoolActualDiskBytes, sparseDiskActualBytes, ramDiskTotalBytes});
}

qint64 PelkVirtualMemorySummary::totalEffectiveUsedBytes() const
{
    return saturatingSum({physicalUsedBytes, totalVirtualUsedBytes()});
}

qint64 PelkVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const
{
    return saturatingSum({physicalTotalBytes, totalVirtualAllocatedBytes()});
}

double PelkVirtualMemorySummary::physicalUsedPercent() const
{
    return percentOf(physicalUsedBytes, physicalTotalBytes);
}

double PelkVirtualMemorySummary::swapUsedPercent() const
{
    return percentOf(swapUsedBytes, swapTotalBytes);
}

double PelkVirtualMemorySummary::virtualUsedPercent() const
{
    return percentOf(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

QString PelkVirtualMemorySummary::virtualSpaceUsageText() const
{
    const qint64 allocated = totalVirtualAllocatedBytes();
    if (allocated < 1)
        return QStringLiteral("0 B");
    return PelkByteFormatter::format(totalVirtualUsedBytes()) + u" / " + PelkByteFormatter::format(allocated);
}

QString PelkVirtualMemorySummary::compactVirtualUsedToken() const
{
    // printf rounding through CoreFormat::fixed, so 99.96 GB still reads "100.0G".
    const qint64 used = totalVirtualUsedBytes();
    if (used > 0) {
        // Units are decimal: 2500000000 bytes give "2.5G", 150000000000 give "150G" and 300000000
        // give "300M".
        const double g = double(used) / 1e9;
        if (g >= 100)
            return CoreFormat::fixed(g, 0) + u'G';
        if (g >= 1)
            return CoreFormat::fixed(g, 1) + u'G';
        return CoreFormat::fixed(double(used) / 1e6, 0) + u'M';
    }
    const qint64 allocated = totalVirtualAllocatedBytes();
    if (allocated < 1)
        return QStringLiteral("0G");
    const double g = double(allocated) / 1e9;
    // Allocated space stays in G even below one: 300000000 bytes give "0.3G". The decimal is
    // dropped from 10 up.
    return CoreFormat::fixed(g, g < 10 ? 1 : 0) + u'G';
}

QString PelkVirtualMemorySummary::compactBadgeText() const
{
    QStringList parts;
    if (activeDiskPoolCount >= 1)
        parts.append(u"Pool " + PelkByteFormatter::format(diskPoolVirtualBytes));
    if (mountedSparseDiskCount >= 1)
        parts.append(u"vDisk " + PelkByteFormatter::format(sparseDiskVirtualBytes));
    if (mountedRAMDiskCount >= 1)
        parts.append(u"RAMDisk " + PelkByteFormatter::format(ramDiskTotalBytes));
    if (swapUsedBytes >= 1)
        parts.append(u"Swap " + PelkByteFormatter::format(swapUsedBytes));
    else if (swapTotalBytes >= 1 && parts.isEmpty())
        parts.append(u"Swap 0 B / " + PelkByteFormatter::format(swapTotalBytes));
    return parts.join(u" + ");
}
