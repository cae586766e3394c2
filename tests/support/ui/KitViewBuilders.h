/*
 * Makes log entries, memory summaries and offload progress records from fixed values, and writes
 * log entries straight to a logger's file. The two builders each hold a complete record, overwrite
 * groups of its fields in chained calls and return a copy from build, so one builder can give
 * several records in turn. They derive nothing, so related fields such as a count and its names
 * agree only if the caller makes them agree.
 */
#pragma once
// Small builders for the records the kit's shared views show: log entries
// written straight into a logger's file (fixed times), memory summaries and
// offload progress records that start from an idle machine.

#include "foundation/PelkAppLogger.h"
#include "foundation/PelkLogEntry.h"
#include "suite/PelkRAMOffloadLiveProgress.h"
#include "suite/PelkVirtualMemorySummary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUuid>

namespace PelkTest {

inline PelkLogEntry logEntry(int n, PelkLogLevel level, const QString &category, const QString &message)
{
    // One entry a second from 09:00:00 UTC on a fixed day.
    const int seconds = 9 * 3600 + n;
    // With n = 75 the sum is 32475 seconds, which gives 09:01:15. The date never rolls over, so n
    // has to stay at or below 53999 (23:59:59).
    const QString stamp = QStringLiteral("2026-12-14T%1:%2:%3.000Z")
                              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // A version 5 UUID is a hash of its name, so the same n gives the same id in every run, and
    // two entries with equal n share an id.
    return PelkLogEntry(QUuid::createUuidV5(QUuid(), QString::number(n)).toString(QUuid::WithoutBraces).toUpper(), stamp,
                        level, category, message, QStringLiteral("1.2.1"), QStringLiteral("1042"));
}

// Replaces the logger's current file with these entries, oldest first.
inline bool writeLog(const PelkAppLogger &logger, const QList<PelkLogEntry> &entries)
{
    // The logger's directory may not exist yet, and opening a file does not create it.
    QDir().mkpath(QFileInfo(logger.currentLogFilePath()).path());
    QFile file(logger.currentLogFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const PelkLogEntry &entry : entries)
        file.write(entry.jsonLine());
    return true;
}

struct MemorySummaryBuilder {
    PelkVirtualMemorySummary s{0, 0, 0, 0, 0, 0, false, QStringLiteral("normal"), false, PelkRAMExpansion{}};

    MemorySummaryBuilder &physical(qint64 total, qint64 used) { s.physicalTotalBytes = total; s.physicalUsedBytes = used; return *this; }
    // The file count defaults to 1, so a machine without swap needs swap(0, 0, 0).
    MemorySummaryBuilder &swap(qint64 total, qint64 used, qint64 files = 1, bool encrypted = false)
    {
        s.swapTotalBytes = total; s.swapUsedBytes = used; s.swapFileCount = files; s.swapEncrypted = encrypted; return *this;
    }
    MemorySummaryBuilder &pressure(const QString &level) { s.pressureLevel = level; return *this; }
    MemorySummaryBuilder &running(bool value = true) { s.isPelkRAMRunning = value; return *this; }
    // The names are independent of the count, and leaving them out clears those set earlier;
    // sparse and ramDisks work the same way.
    MemorySummaryBuilder &pools(qint64 count, qint64 virtualBytes, qint64 diskBytes, QStringList names = {})
    {
        s.activeDiskPoolCount = count; s.diskPoolVirtualBytes = virtualBytes; s.diskPoolActualDiskBytes = diskBytes;
        s.diskPoolNames = std::move(names); return *this;
    }
    MemorySummaryBuilder &sparse(qint64 count, qint64 virtualBytes, qint64 actualBytes, QStringList names = {})
    {
        s.mountedSparseDiskCount = count; s.sparseDiskVirtualBytes = virtualBytes; s.sparseDiskActualBytes = actualBytes;
        s.sparseDiskNames = std::move(names); return *this;
    }
    MemorySummaryBuilder &ramDisks(qint64 count, qint64 totalBytes, QStringList names = {})
    {
        s.mountedRAMDiskCount = count; s.ramDiskTotalBytes = totalBytes; s.ramDiskNames = std::move(names); return *this;
    }
    MemorySummaryBuilder &frozen(qint64 count, qint64 reclaimed = 0) { s.frozenAppCount = count; s.reclaimedFromFrozenBytes = reclaimed; return *this; }
    PelkVirtualMemorySummary build() const { return s; }
};

struct OffloadProgressBuilder {
    // Starts in the middle of a run, not idle: step 2 of 4, with 1.2 of 3 billion bytes, which
    // matches the fraction of 0.4.
    PelkRAMOffloadLiveProgress p{QDateTime::fromSecsSinceEpoch(1765702800, Qt::UTC), true, false, 2, 4, 0.4,
                                 QStringLiteral("Freezing idle apps"), QStringLiteral("Pasif uygulamalar donduruluyor"),
                                 QStringLiteral("Safari, Mail and 3 more paused"), QStringLiteral("Safari, Mail ve 3 uygulama durduruldu"),
                                 1'200'000'000, 3'000'000'000, {}, QStringLiteral("normal")};

    OffloadProgressBuilder &running(bool value) { p.isRunning = value; return *this; }
    OffloadProgressBuilder &completed(bool value) { p.isCompletedSummary = value; return *this; }
    // The fraction stays as it was, here and in bytes(), so bytes(3'000'000'000, 3'000'000'000)
    // still reports 0.4 until fraction(1.0) is called. Leaving out the total sets it back to 4.
    OffloadProgressBuilder &step(qint64 index, qint64 total = 4) { p.stepIndex = index; p.totalSteps = total; return *this; }
    OffloadProgressBuilder &fraction(double value) { p.fractionCompleted = value; return *this; }
    OffloadProgressBuilder &bytes(qint64 allocated, qint64 target) { p.allocatedBytes = allocated; p.targetBytes = target; return *this; }
    OffloadProgressBuilder &pressure(const QString &level) { p.livePressure = level; return *this; }
    OffloadProgressBuilder &detail(const QString &en, const QString &tr) { p.detailEN = en; p.detailTR = tr; return *this; }
    PelkRAMOffloadLiveProgress build() const { return p; }
};

} // namespace PelkTest
