// Reading the memory summary from Linux: fixture /proc and /sys trees for the
// kernel figures (zswap, zram, encrypted and plain swap, pressure), temporary
// pool folders and mount roots for the memory manager's volumes, and one check
// of this machine's /proc against `free -b`.
#include "suite/PelkSuiteTelemetryBus.h"
#include "suite/PelkSystemMemory.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The "kB" of /proc/meminfo are units of 1024 bytes. The 64-bit type matters: 16318712 * KiB would
// overflow an int.
constexpr qint64 KiB = 1024;

// Sets only the two kernel roots. Mount roots and user folders keep their defaults, so this suits
// the kernel figures but not the pool volume tests.
PelkMemorySources fixtureSources(const QString &name)
{
    PelkMemorySources sources;
    sources.procRoot = PelkTest::testFixture(QStringLiteral("memory/%1/proc").arg(name));
    sources.sysRoot = PelkTest::testFixture(QStringLiteral("memory/%1/sys").arg(name));
    return sources;
}

void makeFolder(const QString &path)
{
    // mkpath() also succeeds when the folder exists, so repeated calls are fine. A real failure
    // ends the whole run, since later checks would fail for a misleading reason.
    if (!QDir().mkpath(path))
        qFatal("cannot create %s", qPrintable(path));
}

constexpr qint64 GiB = 1LL << 30;

// The memory manager's record as the merge tests publish it: 32 GiB of
// memory, a pool, a sparse image, a RAM disk and two frozen applications.
PelkRAMLiveStatus ramStatus(const QDateTime &stamp, qint32 pid, qint64 physicalTotal = 32 * GiB,
                            qint64 swapTotal = 1 * GiB)
{
    // The physical used figure is 0, and the 6 GiB of used swap exceed the default 1 GiB total.
    // The merge tests rely on both to see that each figure is chosen on its own.
    return PelkRAMLiveStatus(stamp, pid, physicalTotal, 0, 3 * GiB, 40.5, swapTotal, 6 * GiB, 3, false,
                             QStringLiteral("elevated"), 77,
                             PelkRAMExpansion{1, 64 * GiB, 5 * GiB, {QStringLiteral("Main Pool")}, 1, 20 * GiB, 2 * GiB,
                                              {QStringLiteral("Scratch")}, 1, 4 * GiB, {QStringLiteral("RAMDisk")}, 2,
                                              {811, 812}, 700 * 1024 * 1024},
                             std::nullopt);
}

// Returns the id of a process that has ended. The child leaves through _exit() so that it does not
// run the parent's exit handlers or flush its buffers. waitpid() then reaps it; without that it
// would stay a zombie, and its id would still look alive.
pid_t exitedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Writes a file, creating its folders first.
void place(const QString &path, const QByteArray &bytes)
{
    makeFolder(QFileInfo(path).path());
    PelkTest::writeFile(path, bytes);
}

} // namespace

// The class has no fields, so tests pass nothing on to each other. One that needs files it can
// change builds its own Machine or temporary folder.
class TestMemoryReading : public QObject {
    Q_OBJECT

private:
    // A scratch machine: proc/, caches, data, two mount roots and a custom pool folder.
    struct Machine {
        // Removes the whole tree when the Machine goes out of scope, so paths and sources taken
        // from it are valid only while it lives. It also makes Machine impossible to copy.
        QTemporaryDir dir;
        QString proc() const { return dir.filePath(QStringLiteral("proc")); }
        QString caches() const { return dir.filePath(QStringLiteral("cache")); }
        QString data() const { return dir.filePath(QStringLiteral("data")); }
        // The default pool folder, searched without any configuration. A custom folder is searched
        // in addition to it, not instead of it.
        QString pools() const { return caches() + QStringLiteral("/PelkRAM/Pools"); }
        QString custom() const { return dir.filePath(QStringLiteral("custom pools")); }
        QString media() const { return dir.filePath(QStringLiteral("media/user")); }
        QString runMedia() const { return dir.filePath(QStringLiteral("run/media/user")); }

        // Only names the paths and creates nothing. Until mountinfo() is called there is no mount
        // table under proc/, which some tests depend on.
        PelkMemorySources sources() const
        {
            PelkMemorySources s;
            s.procRoot = proc();
            s.sysRoot = dir.filePath(QStringLiteral("sys"));
            s.mountRoots = {media(), runMedia()};
            s.cachesDirectory = caches();
            s.applicationSupportDirectory = data();
            return s;
        }
        // A sparse bundle is a folder, not a file. An empty one is enough, because detection goes
        // by its name.
        void bundle(const QString &folder, const QString &fileName) const { makeFolder(folder + u'/' + fileName); }
        void config(const QByteArray &json) const
        {
            place(data() + QStringLiteral("/PelkRAM/config.json"), json);
        }
        // Lists the mount points as the kernel writes them (spaces as \040).
        void mountinfo(const QStringList &mountPoints) const
        {
            // The root file system is listed in every table, so mountinfo({}) still writes a
            // readable table that has no pool volume in it.
            QByteArray text = "22 1 0:21 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n";
            int id = 100;
            for (const QString &point : mountPoints) {
                // One number serves as mount id, device minor, peer group and loop device, which
                // keeps the lines distinct. The first point gives "100 22 7:100 / <path> rw,nosuid
                // shared:100 - hfsplus /dev/loop100 rw", with the mount point as the fifth field.
                const QByteArray n = QByteArray::number(id++);
                text += n + " 22 7:" + n + " / " + point.toUtf8().replace(" ", "\\040") + " rw,nosuid shared:" + n
                        + " - hfsplus /dev/loop" + n + " rw\n";
            }
            place(proc() + QStringLiteral("/self/mountinfo"), text);
        }
    };

private slots:
    void kernelFigures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<PelkKernelMemoryFigures>("expected");

        // MemTotal − MemAvailable; SwapTotal − SwapFree; zswap pool; /proc/swaps devices; PSI avg10.
        QTest::newRow("plain partition swap, calm")
            << "plain"
            << PelkKernelMemoryFigures{16318712 * KiB, (16318712 - 10485760) * KiB, 0, 8388604 * KiB,
                                       262144 * KiB, false, QStringLiteral("normal")};
        // The compressed figure is 524288 KiB, or 512 MiB. The record tests further down use this
        // fixture too and count on its encrypted swap and its "warning" level.
        QTest::newRow("zswap before a LUKS partition, some pressure")
            << "zswap-crypt"
            << PelkKernelMemoryFigures{8048576 * KiB, 7000000 * KiB, 524288 * KiB, 4194300 * KiB, 2097150 * KiB,
                                       true, QStringLiteral("warning")};
        // Swap on zram stays in memory and is expected to count as encrypted. The compressed
        // figure is in bytes here: 270532608 is 258 MiB.
        QTest::newRow("zram swap, full stalls")
            << "zram"
            << PelkKernelMemoryFigures{4026532 * KiB, (4026532 - 131072) * KiB, 270532608, 2013264 * KiB,
                                       1024000 * KiB, true, QStringLiteral("critical")};
        // MemAvailable above MemTotal and SwapFree above SwapTotal clamp to
        // 0; the zswap pool comes from debugfs; no pressure file.
        QTest::newRow("LVM inside LUKS by mapper name, older kernel")
            << "lvm-luks"
            << PelkKernelMemoryFigures{2000000 * KiB, 0, 104857600, 1000000 * KiB, 0, true, QStringLiteral("normal")};
        // One plain swap file is enough to make the answer false, although the zram device beside
        // it would count as encrypted.
        QTest::newRow("zram beside a plain swap file")
            << "mixed"
            << PelkKernelMemoryFigures{8000000 * KiB, 2000000 * KiB, 4096, 3000000 * KiB, 0, false,
                                       QStringLiteral("normal")};
        // Missing files give zeros instead of an error. With no swap device listed nothing is
        // written in the clear, so encrypted is true, and the level falls back to "normal".
        QTest::newRow("nothing readable") << "absent" << PelkKernelMemoryFigures{0, 0, 0, 0, 0, true, "normal"};
    }

    void kernelFigures()
    {
        QFETCH(QString, fixture);
        QFETCH(PelkKernelMemoryFigures, expected);
        const PelkKernelMemoryFigures got = PelkSystemMemory::readKernelMemoryAndSwap(fixtureSources(fixture));
        // Compared field by field, so a failure names the figure that is wrong.
        QCOMPARE(got.physicalTotalBytes, expected.physicalTotalBytes);
        QCOMPARE(got.physicalUsedBytes, expected.physicalUsedBytes);
        QCOMPARE(got.compressedBytes, expected.compressedBytes);
        QCOMPARE(got.swapTotalBytes, expected.swapTotalBytes);
        QCOMPARE(got.swapUsedBytes, expected.swapUsedBytes);
        QCOMPARE(got.swapEncrypted, expected.swapEncrypted);
        QCOMPARE(got.pressureLevel, expected.pressureLevel);
    }

    void swapEncryption_data()
    {
        QTest::addColumn<QByteArray>("swaps");
        QTest::addColumn<bool>("encrypted");
        const QByteArray header = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";
        // The column titles alone must not be read as a device. An empty list counts as encrypted.
        QTest::newRow("no swap device") << header << true;
        // The dm numbers refer to the tree that swapEncryption() writes: dm-0 is the crypt device,
        // dm-1 lies on it, dm-2 lies on sda2, and dm-3 spans dm-0 and sdb1. Used is 0 in these
        // rows, so a device counts because it is listed, not because it holds pages.
        QTest::newRow("dm-crypt by kernel name") << header + "/dev/dm-0\tpartition\t1024\t0\t-2\n" << true;
        // The path has no dm number. It has to be matched against the dm/name files, where
        // "cryptswap" leads to dm-0.
        QTest::newRow("dm-crypt by mapper name") << header + "/dev/mapper/cryptswap partition 1024 0 -2\n" << true;
        QTest::newRow("LVM on dm-crypt") << header + "/dev/dm-1\tpartition\t1024\t0\t-2\n" << true;
        QTest::newRow("LVM on a plain disk") << header + "/dev/dm-2\tpartition\t1024\t0\t-2\n" << false;
        // Pages may land on either slave, so one plain slave makes the whole volume plain.
        QTest::newRow("LVM across crypt and plain") << header + "/dev/dm-3\tpartition\t1024\t0\t-2\n" << false;
        QTest::newRow("zram and dm-crypt")
            << header + "/dev/zram0 partition 1024 0 100\n/dev/dm-0 partition 1024 0 -2\n" << true;
        QTest::newRow("dm-crypt and a partition")
            << header + "/dev/dm-0 partition 1024 0 -2\n/dev/sdb1 partition 1024 0 -3\n" << false;
        // No dm/name file carries this name. A device that cannot be identified counts as not
        // encrypted.
        QTest::newRow("unknown mapper name") << header + "/dev/mapper/elsewhere partition 1024 0 -2\n" << false;
        QTest::newRow("swap file") << header + "/swap.img\tfile\t1024\t0\t-2\n" << false;
    }

    void swapEncryption()
    {
        QFETCH(QByteArray, swaps);
        QFETCH(bool, encrypted);
        QTemporaryDir dir;
        const auto write = [&](const QString &relative, const QByteArray &bytes) {
            place(dir.filePath(relative), bytes);
        };
        // SwapTotal is the same for each row, even the one without a device, so only the device
        // list can change the answer.
        write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 500 kB\nSwapTotal: 2048 kB\nSwapFree: 2048 kB\n");
        write("proc/swaps", swaps);
        // Device-mapper ids begin with the kind of their owner: CRYPT- for dm-crypt and LVM- for
        // logical volumes. An LVM id says nothing about encryption, so the devices below it have
        // to be looked at.
        write("sys/block/dm-0/dm/uuid", "CRYPT-PLAIN-cryptswap\n");
        write("sys/block/dm-0/dm/name", "cryptswap\n");
        write("sys/block/dm-1/dm/uuid", "LVM-abc\n");
        // The kernel has symbolic links here. An empty file will do, because the entry's name is
        // enough to find the device under sys/block.
        write("sys/block/dm-1/slaves/dm-0", "");
        write("sys/block/dm-2/dm/uuid", "LVM-def\n");
        write("sys/block/dm-2/slaves/sda2", "");
        write("sys/block/dm-3/dm/uuid", "LVM-ghi\n");
        write("sys/block/dm-3/slaves/dm-0", "");
        write("sys/block/dm-3/slaves/sdb1", "");
        PelkMemorySources sources;
        sources.procRoot = dir.filePath("proc");
        sources.sysRoot = dir.filePath("sys");
        QCOMPARE(PelkSystemMemory::readKernelMemoryAndSwap(sources).swapEncrypted, encrypted);
    }

    void pressureLevels_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("level");
        // Only the ten-second figures vary and the long averages stay at zero, so a level other
        // than normal can only come from avg10.
        const auto psi = [](const char *some, const char *full) -> QByteArray {
            return QByteArray("some avg10=") + some + " avg60=0.00 avg300=0.00 total=1\nfull avg10=" + full
                   + " avg60=0.00 avg300=0.00 total=1\n";
        };
        QTest::newRow("idle") << psi("0.00", "0.00") << "normal";
        // Both thresholds are 10 and inclusive: 9.99 on both lines is still normal, 10.00 on the
        // "some" line is a warning and 10.00 on the "full" line is critical.
        QTest::newRow("some just below the warning") << psi("9.99", "9.99") << "normal";
        QTest::newRow("some at the warning") << psi("10.00", "0.00") << "warning";
        // However high "some" goes, here 80, it stays a warning while "full" is below 10.
        QTest::newRow("full just below critical") << psi("80.00", "9.99") << "warning";
        QTest::newRow("full at critical") << psi("10.00", "10.00") << "critical";
        // Only the ten-second average counts: long averages lag behind.
        QTest::newRow("old pressure") << QByteArray("some avg10=0.50 avg60=45.00 avg300=30.00 total=9\n"
                                                    "full avg10=0.10 avg60=25.00 avg300=12.00 total=9\n")
                                      << "normal";
        // A missing "full" line counts as no full stalls, and the "some" line still decides by
        // itself.
        QTest::newRow("some line only") << QByteArray("some avg10=22.00 avg60=1.00 avg300=1.00 total=1\n")
                                        << "warning";
        QTest::newRow("empty") << QByteArray() << "normal";
        // A value that is not a number must not raise the level.
        QTest::newRow("garbage") << QByteArray("some avg10=lots\nfull avg10=\n") << "normal";
    }

    void pressureLevels()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, level);
        QCOMPARE(PelkSystemMemory::memoryPressureLevel(text), level);
    }

    void mountedPoolVolumes()
    {
        Machine m;
        QVERIFY(m.dir.isValid());
        // Caches pool folder, listed by name: a mounted bundle, one with a
        // capital extension, a hidden one, a text file, one whose folder is
        // left behind unmounted, one on a volume of no capacity, one with a
        // space, and one also present in the custom folder.
        for (const char *name : {"Alpha.sparsebundle", "Beta.SPARSEBUNDLE", ".Hidden.sparsebundle",
                                 "Orphan.sparsebundle", "Twin.sparsebundle", "Void.sparsebundle",
                                 "Work Disk.sparsebundle", "Unmounted.sparsebundle"})
            m.bundle(m.pools(), QString::fromLatin1(name));
        // Lies among the bundles but lacks their extension, so it must not be listed.
        PelkTest::writeFile(m.pools() + QStringLiteral("/notes.txt"), "x");
        // Custom folder: the twin again, the unmounted one again, one mounted under the second root.
        for (const char *name : {"Twin.sparsebundle", "Unmounted.sparsebundle", "Gamma.sparsebundle"})
            m.bundle(m.custom(), QString::fromLatin1(name));
        // The spaces and the JSON newline around the path have to be trimmed; taken literally, the
        // folder would not exist and Gamma would be lost.
        m.config("{\"customPoolDirectory\": \"  " + m.custom().toUtf8() + "\\n\"}");

        // Mount folders for the caches pool, without Unmounted. Orphan gets a folder but no line
        // in the table below, while Unmounted gets a line but no folder, so each lacks one of the
        // two things a mounted volume needs.
        for (const char *name : {"Alpha", "Beta", "Hidden", "Orphan", "Twin", "Work Disk"})
            makeFolder(m.media() + u'/' + QString::fromLatin1(name));
        // Gamma exists only under the second mount root, so a search that stops at the first root
        // would miss it.
        makeFolder(m.runMedia() + QStringLiteral("/Gamma"));
        // A pseudo file system reports no blocks at all.
        QVERIFY(QFile::link(QStringLiteral("/proc"), m.media() + QStringLiteral("/Void")));
        // Hidden has a folder and a line here and is still not expected, so it is the leading dot
        // that rules it out. "Work Disk" is written with \040 and matches only once that is
        // decoded.
        m.mountinfo({m.media() + QStringLiteral("/Alpha"), m.media() + QStringLiteral("/Beta"),
                     m.media() + QStringLiteral("/Hidden"), m.media() + QStringLiteral("/Twin"),
                     m.media() + QStringLiteral("/Void"), m.media() + QStringLiteral("/Work Disk"),
                     m.runMedia() + QStringLiteral("/Gamma"), m.media() + QStringLiteral("/Unmounted")});

        const PelkMountedSparseDisks disks = PelkSystemMemory::detectMountedPelkRAMSparseDisks(m.sources());
        // The caches pool comes first in name order, then the custom folder. Twin is in both and
        // is counted once. Void is mounted but has no capacity, so it drops out.
        QCOMPARE(disks.names, (QStringList{"Alpha", "Beta", "Twin", "Work Disk", "Gamma"}));
        QCOMPARE(disks.count, 5);

        // Every volume here is the temporary folder's file system; statvfs
        // and QStorageInfo must agree on it.
        const QStorageInfo volume(m.dir.path());
        // Sizes are added up per volume, even though all five folders lie on the same file system,
        // hence five times its size.
        QCOMPARE(disks.totalBytes, 5 * volume.bytesTotal());
        // Used means total minus what this user can still get, so blocks reserved for root count
        // as used.
        const qint64 used = 5 * (volume.bytesTotal() - volume.bytesAvailable());
        // Other processes may write to the file system between the two readings, so each of the
        // five volumes is allowed 64 MiB of drift.
        QVERIFY2(qAbs(disks.usedBytes - used) <= 5 * 64 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 vs %2").arg(disks.usedBytes).arg(used)));
    }

    void withoutMountTableAnExistingFolderCounts()
    {
        // mountinfo() is not called at first, so the reader finds no table and has only the
        // folders under the mount roots to go by.
        Machine m;
        m.bundle(m.pools(), QStringLiteral("Orphan.sparsebundle"));
        makeFolder(m.media() + QStringLiteral("/Orphan"));
        // This bundle has no folder under a mount root, so it must not be listed even by the
        // looser rule.
        m.bundle(m.pools(), QStringLiteral("Missing.sparsebundle"));
        const PelkMountedSparseDisks disks = PelkSystemMemory::detectMountedPelkRAMSparseDisks(m.sources());
        QCOMPARE(disks.names, QStringList{"Orphan"});
        QCOMPARE(disks.count, 1);
        QVERIFY(disks.totalBytes > 0);

        // A folder left behind is not a mount once the table says so.
        m.mountinfo({});
        // Bundle and folder are unchanged. Only the table is new, and it lists just the root file
        // system.
        QCOMPARE(PelkSystemMemory::detectMountedPelkRAMSparseDisks(m.sources()), PelkMountedSparseDisks{});
    }

    void customPoolFolder_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("hasApplicationSupport");
        QTest::addColumn<QStringList>("names");
        // "@" in the configurations below stands for the custom folder's path, which is known only
        // once customPoolFolder() has made its Machine.
        const QStringList both{"Cached", "Custom"};
        const QStringList cachesOnly{"Cached"};
        QTest::newRow("named") << QByteArray("{\"customPoolDirectory\":\"@\"}") << true << both;
        // The escapes are decoded by the JSON parser first and trimmed afterwards, so tab,
        // carriage return and line feed all have to go.
        QTest::newRow("with other keys") << QByteArray("{\"x\":1,\"customPoolDirectory\":\"\\t@ \\r\\n\"}") << true
                                         << both;
        // The configuration file is written here too, but the sources no longer say where it is.
        QTest::newRow("no data folder") << QByteArray("{\"customPoolDirectory\":\"@\"}") << false << cachesOnly;
        // An empty value means that no file is written at all, not that an empty one is.
        QTest::newRow("no config file") << QByteArray() << true << cachesOnly;
        // Nothing is left after trimming. That has to mean "no custom folder" and not a path
        // relative to the current one.
        QTest::newRow("only spaces") << QByteArray("{\"customPoolDirectory\":\"   \\n\"}") << true << cachesOnly;
        // From here on the value or the whole file has the wrong form. Each case falls back to the
        // caches folder alone, without losing the bundle found there.
        QTest::newRow("not text") << QByteArray("{\"customPoolDirectory\":42}") << true << cachesOnly;
        QTest::newRow("null") << QByteArray("{\"customPoolDirectory\":null}") << true << cachesOnly;
        QTest::newRow("not an object") << QByteArray("[\"@\"]") << true << cachesOnly;
        QTest::newRow("not JSON") << QByteArray("customPoolDirectory=@") << true << cachesOnly;
    }

    void customPoolFolder()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, hasApplicationSupport);
        QFETCH(QStringList, names);
        Machine m;
        m.bundle(m.pools(), QStringLiteral("Cached.sparsebundle"));
        m.bundle(m.custom(), QStringLiteral("Custom.sparsebundle"));
        // Both mount folders exist and there is no mount table, so the result depends only on
        // whether the custom folder is searched.
        makeFolder(m.media() + QStringLiteral("/Cached"));
        makeFolder(m.media() + QStringLiteral("/Custom"));
        // replace() changes the array in place. QFETCH made a local copy, so the row's own data
        // stays as it was.
        if (!config.isEmpty())
            m.config(config.replace("@", m.custom().toUtf8()));
        PelkMemorySources sources = m.sources();
        if (!hasApplicationSupport)
            sources.applicationSupportDirectory.reset();
        QCOMPARE(PelkSystemMemory::detectMountedPelkRAMSparseDisks(sources).names, names);
    }

    void kernelSummaryCarriesKernelFiguresAndVolumes()
    {
        // The figures differ from one another, so two fields mixed up on the way into the summary
        // would show.
        const PelkKernelMemoryFigures kernel{100, 60, 5, 40, 10, true, QStringLiteral("warning")};
        const PelkMountedSparseDisks disks{2, 3000, 1200, {QStringLiteral("A"), QStringLiteral("B")}};
        // The volumes found on disk fill only the sparse image group. Pools, RAM disks and frozen
        // applications are known from the memory manager's record alone and stay empty.
        const PelkVirtualMemorySummary expected(
            100, 60, 5, 40, 10, 0, true, QStringLiteral("warning"), false,
            PelkRAMExpansion{0, 0, 0, {}, 2, 3000, 1200, {QStringLiteral("A"), QStringLiteral("B")}, 0, 0, {}, 0, {}, 0});
        QCOMPARE(PelkSystemMemory::kernelSummary(kernel, disks), expected);
    }

    void memoryManagerRecordFreshOrNot_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<int>("writer"); // 0 this process, 1 an exited one, 2 process id 0
        QTest::addColumn<bool>("merged");
        // The limit is 18 seconds either way and inclusive. A record from the future is accepted
        // up to the same distance, while half a second more is too old.
        QTest::newRow("18 s old") << 18'000LL << 0 << true;
        QTest::newRow("18 s ahead") << -18'000LL << 0 << true;
        QTest::newRow("18.5 s old") << 18'500LL << 0 << false;
        // The age is fine here, so only the ended writer can turn the record down.
        QTest::newRow("writer exited") << 1'000LL << 1 << false;
        // Id 0 cannot belong to a writer, but a liveness test such as kill(0, 0) addresses the
        // caller's own process group and succeeds. It has to be ruled out separately.
        QTest::newRow("process id 0") << 0LL << 2 << false;
    }

    void memoryManagerRecordFreshOrNot()
    {
        QFETCH(qint64, ageMs);
        QFETCH(int, writer);
        QFETCH(bool, merged);

        // Kernel figures of the zswap fixture; one pool volume mounted on disk.
        Machine m;
        // The kernel roots are replaced by the fixture's, while the pool folders and mount roots
        // remain those of the scratch machine.
        PelkMemorySources sources = m.sources();
        sources.procRoot = PelkTest::testFixture(QStringLiteral("memory/zswap-crypt/proc"));
        sources.sysRoot = PelkTest::testFixture(QStringLiteral("memory/zswap-crypt/sys"));
        m.bundle(m.pools(), QStringLiteral("Offload.sparsebundle"));
        makeFolder(m.media() + QStringLiteral("/Offload"));

        // Whole seconds survive being written and read back at any finer precision. Lost
        // milliseconds would otherwise push the rows at exactly 18 seconds over the limit.
        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        // This process is certainly alive, so its id stands for a running memory manager.
        const qint32 pid = writer == 0 ? qint32(::getpid()) : writer == 1 ? qint32(exitedProcess()) : 0;
        const PelkSuiteTelemetryBus bus(m.dir.filePath(QStringLiteral("Telemetry")));
        bus.publishRAMStatus(ramStatus(stamp, pid), false);

        // The reader takes the current time as an argument, so the age is set by shifting it and
        // the test need not wait. A negative age puts the record in the future.
        const PelkVirtualMemorySummary summary = bus.readVirtualMemorySummary(stamp.addMSecs(ageMs), sources);
        const PelkKernelMemoryFigures kernel = PelkSystemMemory::readKernelMemoryAndSwap(sources);
        if (merged) {
            // Physical used 0 in the record leaves the kernel's; the kernel's
            // swap total (4 GiB) beats the record's 1 GiB, the record's 6 GiB
            // used beats the kernel's 2 GiB.
            const PelkVirtualMemorySummary expected(
                32 * GiB, kernel.physicalUsedBytes, 3 * GiB, kernel.swapTotalBytes, 6 * GiB, 3, false,
                QStringLiteral("elevated"), true,
                PelkRAMExpansion{1, 64 * GiB, 5 * GiB, {QStringLiteral("Main Pool")}, 1, 20 * GiB, 2 * GiB,
                                 {QStringLiteral("Scratch")}, 1, 4 * GiB, {QStringLiteral("RAMDisk")}, 2, {811, 812},
                                 700 * 1024 * 1024});
            QCOMPARE(summary, expected);
            // The text uses decimal gigabytes: 64 GiB are 68719476736 bytes and print as 68.72 GB.
            // Pool, disk and RAM disk show their capacity, swap the amount used.
            QCOMPARE(summary.compactBadgeText(),
                     QStringLiteral("Pool 68.72 GB + vDisk 21.47 GB + RAMDisk 4.29 GB + Swap 6.44 GB"));
        } else {
            // A rejected record must leave no trace, so the whole summary has to equal the one
            // built from the kernel figures and the volumes on disk.
            PelkVirtualMemorySummary expected =
                PelkSystemMemory::kernelSummary(kernel, PelkSystemMemory::detectMountedPelkRAMSparseDisks(sources));
            // The volume's used space may move between the two readings.
            QVERIFY(qAbs(summary.sparseDiskActualBytes - expected.sparseDiskActualBytes) <= 64 * 1024 * 1024);
            // The one figure that may drift has just been checked with a tolerance. Copying it
            // over lets the rest be compared exactly in one step.
            expected.sparseDiskActualBytes = summary.sparseDiskActualBytes;
            QCOMPARE(summary, expected);
            QVERIFY(!summary.isPelkRAMRunning);
            // Written out as plain values, because the expected summary above comes from the same
            // reader and would share its mistakes.
            QCOMPARE(summary.sparseDiskNames, QStringList{QStringLiteral("Offload")});
            QCOMPARE(summary.swapEncrypted, true);
            QCOMPARE(summary.pressureLevel, QStringLiteral("warning"));
        }
    }

    void memoryManagerFiguresOnlyWhereTheyTell()
    {
        const PelkKernelMemoryFigures kernel{16 * GiB, 9 * GiB, GiB / 2, 8 * GiB, GiB, true, QStringLiteral("critical")};
        // The record has no time stamp and names process 1. The merge itself does not look at
        // either; whether a record may be used is settled before it, in
        // readVirtualMemorySummary().
        const PelkVirtualMemorySummary merged = PelkSystemMemory::mergedSummary(kernel, ramStatus({}, 1, 0, 2 * GiB));
        // The record's total is 0, which means it has nothing to tell, so the kernel's 16 GiB
        // stand. The used figure works the same way.
        QCOMPARE(merged.physicalTotalBytes, 16 * GiB);
        QCOMPARE(merged.physicalUsedBytes, 9 * GiB);
        QCOMPARE(merged.compressedBytes, 3 * GiB);
        // The larger total wins, 8 GiB from the kernel against 2 GiB in the record. For used swap
        // it is the record's 6 GiB against 1 GiB.
        QCOMPARE(merged.swapTotalBytes, 8 * GiB);
        QCOMPARE(merged.swapUsedBytes, 6 * GiB);
        // Encryption and pressure are the record's, whatever the kernel says.
        QCOMPARE(merged.swapEncrypted, false);
        QCOMPARE(merged.pressureLevel, QStringLiteral("elevated"));
    }

    void withoutARecordOrAFolderTheKernelStands()
    {
        Machine m;
        PelkMemorySources sources = m.sources();
        sources.procRoot = PelkTest::testFixture(QStringLiteral("memory/zram/proc"));
        sources.sysRoot = PelkTest::testFixture(QStringLiteral("memory/zram/sys"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const PelkKernelMemoryFigures kernel = PelkSystemMemory::readKernelMemoryAndSwap(sources);
        // This machine has no bundles, so an empty set of volumes is the right expectation.
        const PelkVirtualMemorySummary expected = PelkSystemMemory::kernelSummary(kernel, {});

        // The folder is never created. Reading from it must behave like reading without a record
        // and not fail.
        const PelkSuiteTelemetryBus missing(m.dir.filePath(QStringLiteral("no folder")));
        QCOMPARE(missing.readVirtualMemorySummary(now, sources), expected);

        // An undecodable record counts as no record.
        const QString folder = m.dir.filePath(QStringLiteral("Telemetry"));
        place(folder + QStringLiteral("/pelkram-live.json"), "{\"timestamp\":\"now\"}");
        QCOMPARE(PelkSuiteTelemetryBus(folder).readVirtualMemorySummary(now, sources), expected);
        // Checks the expectation itself against the fixture's known values, so two equally empty
        // summaries could not pass.
        QCOMPARE(expected.pressureLevel, QStringLiteral("critical"));
        QCOMPARE(expected.compressedBytes, 270532608);
    }

    void systemSourcesFollowTheUserFolders()
    {
        const PelkMemorySources sources = PelkMemorySources::system();
        QCOMPARE(sources.procRoot, QStringLiteral("/proc"));
        QCOMPARE(sources.sysRoot, QStringLiteral("/sys"));
        // The generic locations do not contain the application's name, so this test program and
        // the suite's own programs get the same folders.
        QCOMPARE(sources.cachesDirectory, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
        QCOMPARE(sources.applicationSupportDirectory,
                 std::optional(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
        // A process whose user has no name (no passwd entry, no $USER) has no mount roots.
        if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name) {
            const QString user = QString::fromLocal8Bit(entry->pw_name);
            // The two places where removable volumes appear depending on the distribution, with
            // /media searched first.
            QCOMPARE(sources.mountRoots, (QStringList{"/media/" + user, "/run/media/" + user}));
        }
    }

    void thisMachineAgreesWithFree()
    {
        const QString free = QStandardPaths::findExecutable(QStringLiteral("free"));
        if (free.isEmpty())
            QSKIP("free is not installed");
        // The C locale keeps the row labels untranslated; "Mem:" and "Swap:" are looked up by name
        // below.
        const PelkTest::ProcessResult run = PelkTest::runProcess(free, {QStringLiteral("-b")}, {"LC_ALL=C"});
        QCOMPARE(run.exitCode, 0);
        // "Mem:" total used free shared buff/cache available; "Swap:" total used free.
        QHash<QByteArray, QList<qint64>> rows;
        for (const QByteArray &line : run.out.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // Drops the title line, whose first word has no colon, and blank or short lines.
            if (fields.size() < 4 || !fields.front().endsWith(':'))
                continue;
            QList<qint64> numbers;
            // Starts at 1 to skip the label, so index 0 is the total and, in the memory row, index
            // 5 is the available amount.
            for (qsizetype i = 1; i < fields.size(); ++i)
                numbers.append(fields.at(i).toLongLong());
            rows.insert(fields.front(), numbers);
        }
        // Has to come before the rows are indexed, since at(5) on a shorter list would abort the
        // program. A failure shows the whole output.
        QVERIFY2(rows.value("Mem:").size() >= 6 && rows.value("Swap:").size() >= 3, run.out.constData());

        const PelkKernelMemoryFigures figures = PelkSystemMemory::readKernelMemoryAndSwap(PelkMemorySources::system());
        const QList<qint64> mem = rows.value("Mem:");
        const QList<qint64> swap = rows.value("Swap:");
        // Memory moves between the two readings; allow 2 % of the total or 64 MiB.
        const qint64 tolerance = std::max<qint64>(mem.at(0) / 50, 64 * 1024 * 1024);
        QCOMPARE(figures.physicalTotalBytes, mem.at(0));
        // Compared with total minus available and not with the "used" column of free, because that
        // is how the reader defines used memory.
        QVERIFY2(qAbs(figures.physicalUsedBytes - (mem.at(0) - mem.at(5))) <= tolerance,
                 qPrintable(QStringLiteral("used %1, free says %2").arg(figures.physicalUsedBytes).arg(mem.at(0) - mem.at(5))));
        QCOMPARE(figures.swapTotalBytes, swap.at(0));
        QVERIFY(qAbs(figures.swapUsedBytes - swap.at(1)) <= tolerance);
        // free reports neither compression nor pressure, so these two are only checked for a
        // possible value.
        QVERIFY(figures.compressedBytes >= 0);
        QVERIFY(QStringList({"normal", "warning", "critical"}).contains(figures.pressureLevel));
    }
};

QTEST_GUILESS_MAIN(TestMemoryReading)
#include "tst_memory_reading.moc"
