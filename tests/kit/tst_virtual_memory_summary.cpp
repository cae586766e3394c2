// The memory summary's derived values and texts, including the rounding of
// the compact token at the megabyte/gigabyte and 100 GB boundaries and the
// saturating sums for absurd figures.
#include "suite/PelkVirtualMemorySummary.h"

#include "ProcessLocale.h"

#include <QtTest>

#include <limits>

namespace {

constexpr qint64 GB = 1'000'000'000;
constexpr qint64 MB = 1'000'000;

// What a test leaves out is 0. pools, sparse and ramDisks are counts, the rest are bytes, and
// designated initialisers have to follow the order of declaration.
struct Figures {
    qint64 physicalTotal = 0;
    qint64 physicalUsed = 0;
    qint64 swapTotal = 0;
    qint64 swapUsed = 0;
    qint64 pools = 0; // count
    qint64 poolVirtual = 0;
    qint64 poolActual = 0;
    qint64 sparse = 0;
    qint64 sparseVirtual = 0;
    qint64 sparseActual = 0;
    qint64 ramDisks = 0;
    qint64 ramDiskTotal = 0;
};

// Fields without a place in Figures are held constant, among them compressed bytes at 0 and
// isPelkRAMRunning at false, so table rows differ just in the figures they name.
PelkVirtualMemorySummary make(const Figures &f)
{
    return PelkVirtualMemorySummary(f.physicalTotal, f.physicalUsed, 0, f.swapTotal, f.swapUsed, 0, false,
                                    QStringLiteral("normal"), false,
                                    PelkRAMExpansion{.activeDiskPoolCount = f.pools,
                                                     .diskPoolVirtualBytes = f.poolVirtual,
                                                     .diskPoolActualDiskBytes = f.poolActual,
                                                     .mountedSparseDiskCount = f.sparse,
                                                     .sparseDiskVirtualBytes = f.sparseVirtual,
                                                     .sparseDiskActualBytes = f.sparseActual,
                                                     .mountedRAMDiskCount = f.ramDisks,
                                                     .ramDiskTotalBytes = f.ramDiskTotal});
}

} // namespace

class TestVirtualMemorySummary : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when one fails or is skipped, so a locale set
    // in compactToken does not reach the next row.
    void cleanup() { PelkTest::resetProcessLocale(); }

    // The numbers 1 to 16 stand in the order of the arguments, so two fields swapped in the
    // constructor show up as wrong values.
    void constructorKeepsEveryFieldAndEqualityComparesThemAll()
    {
        const PelkVirtualMemorySummary a(1, 2, 3, 4, 5, 6, true, QStringLiteral("warning"), true,
                                         PelkRAMExpansion{7, 8, 9, {QStringLiteral("pool")}, 10, 11, 12,
                                                          {QStringLiteral("disk")}, 13, 14, {QStringLiteral("ram")}, 15,
                                                          {101, 102}, 16});
        QCOMPARE(a.physicalTotalBytes, 1);
        QCOMPARE(a.physicalUsedBytes, 2);
        QCOMPARE(a.compressedBytes, 3);
        QCOMPARE(a.swapTotalBytes, 4);
        QCOMPARE(a.swapUsedBytes, 5);
        QCOMPARE(a.swapFileCount, 6);
        QVERIFY(a.swapEncrypted);
        QCOMPARE(a.pressureLevel, QStringLiteral("warning"));
        QVERIFY(a.isPelkRAMRunning);
        QCOMPARE(a.activeDiskPoolCount, 7);
        QCOMPARE(a.diskPoolVirtualBytes, 8);
        QCOMPARE(a.diskPoolActualDiskBytes, 9);
        QCOMPARE(a.diskPoolNames, QStringList{QStringLiteral("pool")});
        QCOMPARE(a.mountedSparseDiskCount, 10);
        QCOMPARE(a.sparseDiskVirtualBytes, 11);
        QCOMPARE(a.sparseDiskActualBytes, 12);
        QCOMPARE(a.sparseDiskNames, QStringList{QStringLiteral("disk")});
        QCOMPARE(a.mountedRAMDiskCount, 13);
        QCOMPARE(a.ramDiskTotalBytes, 14);
        QCOMPARE(a.ramDiskNames, QStringList{QStringLiteral("ram")});
        QCOMPARE(a.frozenAppCount, 15);
        QCOMPARE(a.frozenPIDs, (QList<qint32>{101, 102}));
        QCOMPARE(a.reclaimedFromFrozenBytes, 16);

        PelkVirtualMemorySummary b = a;
        QVERIFY(a == b);
        b.frozenPIDs = {101};
        QVERIFY(!(a == b));
    }

    // Capacity adds pool, sparse and RAM disk sizes. Allocated adds swap to that. Used adds swap
    // in use, the actual bytes of pools and sparse images and the full size of RAM disks. The
    // usage text sets used against allocated, and the token shows used or, when that is 0,
    // allocated. The badge names what is mounted with its capacity, and swap with the bytes in
    // use.
    void derivedFigures_data()
    {
        QTest::addColumn<PelkVirtualMemorySummary>("summary");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("allocated");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<double>("physicalPercent");
        QTest::addColumn<double>("swapPercent");
        QTest::addColumn<double>("virtualPercent");
        QTest::addColumn<QString>("usageText");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("badge");

        // Totals of 0 must give 0 percent and not a division by zero; the text then drops its
        // second half and the badge is empty.
        QTest::newRow("all zero") << make({}) << 0LL << 0LL << 0LL << 0.0 << 0.0 << 0.0 << "0 B"
                                  << "0G" << "";
        // With 3 GB used of 2, allocated rises to 3 GB so that used does not exceed it, and swap
        // stops at 100 percent instead of 150. Physical is 4 of 16, or 25 percent.
        QTest::newRow("swap used beyond its total")
            << make({.physicalTotal = 16 * GB, .physicalUsed = 4 * GB, .swapTotal = 2 * GB, .swapUsed = 3 * GB})
            << 0LL << 3 * GB << 3 * GB << 25.0 << 100.0 << 100.0 << "3.00 GB / 3.00 GB" << "3.0G"
            << "Swap 3.00 GB";
        QTest::newRow("physical used beyond total")
            << make({.physicalTotal = 8 * GB, .physicalUsed = 9 * GB}) << 0LL << 0LL << 0LL << 100.0 << 0.0 << 0.0
            << "0 B" << "0G" << "";
        // The percentage stops at 0, while the effective used sum keeps the -5.
        QTest::newRow("negative physical used") << make({.physicalTotal = 8 * GB, .physicalUsed = -5}) << 0LL << 0LL
                                                << 0LL << 0.0 << 0.0 << 0.0 << "0 B" << "0G" << "";
        QTest::newRow("RAM disk alone") << make({.ramDisks = 1, .ramDiskTotal = 8 * GB}) << 8 * GB << 8 * GB
                                        << 8 * GB << 0.0 << 0.0 << 100.0 << "8.00 GB / 8.00 GB" << "8.0G"
                                        << "RAMDisk 8.00 GB";
        // 2.5 GB of swap and 3 GB on disk make 5.5 GB used; 64 and 4 make 68 GB allocated; 2.5 / 4
        // is 62.5 percent.
        QTest::newRow("pool with swap in use")
            << make({.swapTotal = 4 * GB, .swapUsed = 2'500'000'000, .pools = 1, .poolVirtual = 64 * GB,
                     .poolActual = 3 * GB})
            << 64 * GB << 68 * GB << 5'500'000'000LL << 0.0 << 62.5 << 5.5 / 68 * 100 << "5.50 GB / 68.00 GB"
            << "5.5G" << "Pool 64.00 GB + Swap 2.50 GB";
        // Nothing is used, so the token falls back to the 68 GB allocated. Idle swap is left out
        // of the badge when something is mounted.
        QTest::newRow("pool with idle swap")
            << make({.swapTotal = 4 * GB, .pools = 1, .poolVirtual = 64 * GB}) << 64 * GB << 68 * GB << 0LL << 0.0
            << 0.0 << 0.0 << "0 B / 68.00 GB" << "68G" << "Pool 64.00 GB";
        // With no mounted part to name, the badge does show idle swap, as used and total.
        QTest::newRow("idle swap only") << make({.swapTotal = 4 * GB}) << 0LL << 4 * GB << 0LL << 0.0 << 0.0 << 0.0
                                        << "0 B / 4.00 GB" << "4.0G" << "Swap 0 B / 4.00 GB";
        QTest::newRow("idle pools only") << make({.pools = 2, .poolVirtual = 64 * GB}) << 64 * GB << 64 * GB << 0LL
                                         << 0.0 << 0.0 << 0.0 << "0 B / 64.00 GB" << "64G" << "Pool 64.00 GB";
        QTest::newRow("idle swap beside a sparse image")
            << make({.swapTotal = 2 * GB, .sparse = 1, .sparseVirtual = 10 * GB}) << 10 * GB << 12 * GB << 0LL
            << 0.0 << 0.0 << 0.0 << "0 B / 12.00 GB" << "12G" << "vDisk 10.00 GB";
        // Used is 1 + 1 + 2 + 0.5 = 4.5 GB. Capacity is 20 + 30 + 0.5 = 50.5 GB, and 1 GB of swap
        // makes 51.5 GB allocated. The badge keeps the order pool, sparse, RAM disk, swap.
        QTest::newRow("every part")
            << make({.swapTotal = 1 * GB, .swapUsed = 1 * GB, .pools = 1, .poolVirtual = 20 * GB,
                     .poolActual = 1 * GB, .sparse = 2, .sparseVirtual = 30 * GB, .sparseActual = 2 * GB,
                     .ramDisks = 1, .ramDiskTotal = 500 * MB})
            << 50'500'000'000LL << 51'500'000'000LL << 4'500'000'000LL << 0.0 << 100.0 << 4.5 / 51.5 * 100
            << "4.50 GB / 51.50 GB" << "4.5G" << "Pool 20.00 GB + vDisk 30.00 GB + RAMDisk 500.0 MB + Swap 1.00 GB";
        // Counts decide what the badge shows, not capacities.
        QTest::newRow("capacity without a mounted count")
            << make({.poolVirtual = 64 * GB, .sparseVirtual = 10 * GB}) << 74 * GB << 74 * GB << 0LL << 0.0 << 0.0
            << 0.0 << "0 B / 74.00 GB" << "74G" << "";
    }

    void derivedFigures()
    {
        QFETCH(PelkVirtualMemorySummary, summary);
        QFETCH(qint64, capacity);
        QFETCH(qint64, allocated);
        QFETCH(qint64, used);
        QFETCH(double, physicalPercent);
        QFETCH(double, swapPercent);
        QFETCH(double, virtualPercent);
        QFETCH(QString, usageText);
        QFETCH(QString, token);
        QFETCH(QString, badge);

        QCOMPARE(summary.totalPelkRAMVirtualCapacityBytes(), capacity);
        QCOMPARE(summary.totalVirtualAllocatedBytes(), allocated);
        QCOMPARE(summary.totalVirtualUsedBytes(), used);
        QCOMPARE(summary.totalEffectiveUsedBytes(), summary.physicalUsedBytes + used);
        QCOMPARE(summary.totalEffectiveMemoryCapacityBytes(), summary.physicalTotalBytes + allocated);
        // QCOMPARE allows doubles a small relative difference, so 5.5 / 68 * 100 need not match to
        // the last bit, while an expected 0.0 is met by 0 alone.
        QCOMPARE(summary.physicalUsedPercent(), physicalPercent);
        QCOMPARE(summary.swapUsedPercent(), swapPercent);
        QCOMPARE(summary.virtualUsedPercent(), virtualPercent);
        QCOMPARE(summary.virtualSpaceUsageText(), usageText);
        QCOMPARE(summary.compactVirtualUsedToken(), token);
        QCOMPARE(summary.compactBadgeText(), badge);
    }

    // Swap counts as active when either its total or its used bytes are above 0; virtual memory
    // counts as active when swap holds something or a pool, sparse image or RAM disk is mounted.
    void activityFlags()
    {
        QVERIFY(!make({}).isSwapActive());
        QVERIFY(!make({}).isAnyVirtualMemoryActive());
        QVERIFY(make({.swapTotal = 1}).isSwapActive());
        // Swap that exists but holds nothing is not virtual memory in use.
        QVERIFY(!make({.swapTotal = 1}).isAnyVirtualMemoryActive());
        QVERIFY(make({.swapUsed = 1}).isSwapActive());
        QVERIFY(make({.swapUsed = 1}).isAnyVirtualMemoryActive());
        for (const Figures &f : {Figures{.pools = 1}, Figures{.sparse = 1}, Figures{.ramDisks = 1}}) {
            QVERIFY(make(f).isPelkRAMVirtualExpansionActive());
            QVERIFY(make(f).isAnyVirtualMemoryActive());
        }
        QVERIFY(!make({.poolVirtual = GB, .ramDiskTotal = GB}).isPelkRAMVirtualExpansionActive());
    }

    // Below 1 GB the token is in whole megabytes, from there in gigabytes with one decimal, and
    // from 100 GB in whole gigabytes. The form is picked by the unrounded value, which is why
    // unusual tokens appear just under each limit.
    void compactToken_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QString>("token");

        // German writes a decimal comma; the same tokens are expected there, so 2.5G must keep its
        // point.
        for (const char *locale : {"", "de_DE"}) {
            const QString l = QString::fromLatin1(locale);
            const char *tag = locale[0] ? locale : "C";
            QTest::addRow("1 byte %s", tag) << l << 1LL << "0M";
            QTest::addRow("300 MB %s", tag) << l << 300 * MB << "300M";
            QTest::addRow("999 MB %s", tag) << l << 999 * MB << "999M";
            // Still below 1 GB, so it stays in megabytes and rounds up to 1000M, not 1.0G.
            QTest::addRow("999.6 MB %s", tag) << l << 999'600'000LL << "1000M";
            QTest::addRow("1 GB %s", tag) << l << GB << "1.0G";
            QTest::addRow("2.5 GB %s", tag) << l << 2'500'000'000LL << "2.5G";
            QTest::addRow("99.96 GB %s", tag) << l << 99'960'000'000LL << "100.0G";
            QTest::addRow("100 GB %s", tag) << l << 100 * GB << "100G";
            QTest::addRow("150 GB %s", tag) << l << 150 * GB << "150G";
        }
    }

    void compactToken()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, used);
        QFETCH(QString, token);
        // An empty locale means the process locale is left as it is. A machine without de_DE skips
        // the row instead of failing it.
        if (!locale.isEmpty() && !PelkTest::setProcessLocale(locale))
            QSKIP(qPrintable(QStringLiteral("locale %1 is not available on this machine").arg(locale)));
        QCOMPARE(make({.swapTotal = 1, .swapUsed = used}).compactVirtualUsedToken(), token);
    }

    // For idle space the decimal ends at 10 GB instead of 100, and megabytes are not used, so 1
    // byte gives 0.0G. Here too the unrounded value decides: 9.96 GB becomes 10.0G, and exactly 10
    // GB becomes 10G.
    void compactTokenOfIdleAllocatedSpace_data()
    {
        QTest::addColumn<qint64>("allocated");
        QTest::addColumn<QString>("token");
        QTest::newRow("1 byte") << 1LL << "0.0G";
        QTest::newRow("4 GB") << 4 * GB << "4.0G";
        QTest::newRow("9.96 GB") << 9'960'000'000LL << "10.0G";
        QTest::newRow("10 GB") << 10 * GB << "10G";
        QTest::newRow("64 GB") << 64 * GB << "64G";
    }

    void compactTokenOfIdleAllocatedSpace()
    {
        QFETCH(qint64, allocated);
        QFETCH(QString, token);
        QCOMPARE(make({.swapTotal = allocated}).compactVirtualUsedToken(), token);
    }

    // Signed overflow is undefined in C++, so adding two such figures must stop at the largest
    // qint64 and not wrap to a negative number.
    void absurdSiblingFiguresSaturate()
    {
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        const PelkVirtualMemorySummary s = make({.physicalTotal = max, .physicalUsed = max, .swapTotal = max,
                                                 .swapUsed = max, .pools = 1, .poolVirtual = max, .poolActual = max,
                                                 .ramDisks = 1, .ramDiskTotal = max});
        QCOMPARE(s.totalPelkRAMVirtualCapacityBytes(), max);
        QCOMPARE(s.totalVirtualAllocatedBytes(), max);
        QCOMPARE(s.totalVirtualUsedBytes(), max);
        QCOMPARE(s.totalEffectiveUsedBytes(), max);
        QCOMPARE(s.totalEffectiveMemoryCapacityBytes(), max);
        QCOMPARE(s.virtualUsedPercent(), 100.0);
        // 9223372036854775807 / 10^9 is about 9223372036.85, which is printed without decimals
        // from 100 GB on and so rounds up.
        QCOMPARE(s.compactVirtualUsedToken(), QStringLiteral("9223372037G"));
    }
};

QTEST_GUILESS_MAIN(TestVirtualMemorySummary)
#include "tst_virtual_memory_summary.moc"
