#pragma once
// Reads the machine's memory picture from Linux:
//  - physical total and used from /proc/meminfo: used is MemTotal minus
//    MemAvailable, kept within 0...MemTotal (memory the compressed pools
//    occupy is already inside it);
//  - compressed: the zswap pool ("Zswap" in /proc/meminfo, else debugfs'
//    zswap/pool_total_size) plus the memory every zram device holds
//    (third figure of /sys/block/zram*/mm_stat);
//  - swap total and used from SwapTotal and SwapFree; swap counts as
//    encrypted when every device in /proc/swaps is a zram device or a
//    device-mapper device that is, or sits wholly on, a dm-crypt mapping
//    (uuid "CRYPT-…"); a swap file or a plain partition is not encrypted;
//  - pressure from /proc/pressure/memory (see memoryPressureLevel);
//  - the memory manager's sparse-bundle volumes: bundles named in its pool
//    folders whose volume is mounted at "<mount root>/<name>", measured with
//    statvfs.
// Every missing or unreadable source gives the defaults: zeros, swap
// encrypted, pressure "normal", no volumes. Nothing throws, nothing is cached.

#include "PelkKernelMemoryFigures.h"
#include "PelkMemorySources.h"
#include "PelkMountedSparseDisks.h"
#include "PelkRAMLiveStatus.h"
#include "PelkVirtualMemorySummary.h"

#include <QByteArray>
#include <QString>

namespace PelkSystemMemory {

// Pressure thresholds on the ten-second averages of /proc/pressure/memory
// (percent of wall time): "critical" once every runnable task stalled on
// memory for a tenth of the time ("full"), "warning" once some task did
// ("some"), "normal" below both or when the figures cannot be read.
inline constexpr double criticalFullAvg10 = 10.0;
inline constexpr double warningSomeAvg10 = 10.0;

QString memoryPressureLevel(const QByteArray &pressureFileText);

PelkKernelMemoryFigures readKernelMemoryAndSwap(const PelkMemorySources &sources);

// Candidates: "<caches>/PelkRAM/Pools", then the "customPoolDirectory" of
// "<application support>/PelkRAM/config.json" when it names one. Each bundle
// name counts once. Where /proc/self/mountinfo can be read, the volume's
// folder must be listed there as a mount point, so a folder left behind
// after an unmount is not measured as the disk it sits on.
PelkMountedSparseDisks detectMountedPelkRAMSparseDisks(const PelkMemorySources &sources);

// The summary when the memory manager has no fresh record: kernel figures
// plus the volumes found on disk.
PelkVirtualMemorySummary kernelSummary(const PelkKernelMemoryFigures &kernel, const PelkMountedSparseDisks &disks);

// The summary from the memory manager's fresh record: its physical figures
// where they are above 0 (else the kernel's), the larger swap total and used
// of the two, and everything else as the record says.
PelkVirtualMemorySummary mergedSummary(const PelkKernelMemoryFigures &kernel, const PelkRAMLiveStatus &status);

} // namespace PelkSystemMemory
