/*
 * Turns kernel text files and mounted volumes into plain memory figures, which the last two
 * functions combine into one summary. File helpers return an optional, so a source that cannot be
 * opened is told apart from one that holds zeros, and each reader then skips it or leaves its
 * figure alone. Parsing works on views into the text just read, so that text has to stay alive
 * while its lines and words are in use. Paths start from the roots and folders in the sources
 * argument, so other directory trees can stand in for the live ones. No state is kept between
 * calls.
 */
#include "PelkSystemMemory.h"

#include "json/Json.h"
#include "util/SaturatingMath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sys/statvfs.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace PelkSystemMemory {

namespace {

// The ceiling for byte figures: a result that would pass it is held here instead of wrapping to a
// negative number.
constexpr qint64 maxBytes = std::numeric_limits<qint64>::max();

std::optional<QByteArray> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Kernel files report a size of 0; readAll reads them to the end anyway.
    return file.readAll();
}

// Kernel tables separate columns by spaces or tabs.
QList<QByteArrayView> words(QByteArrayView text)
{
    QList<QByteArrayView> out;
    qsizetype start = -1;
    // The loop runs one step past the last character and treats that position as a blank; without
    // it a word that ends the text would be lost.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r';
        if (blank && start >= 0) {
            out.append(text.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return out;
}

// Views into the caller's buffer, as with words(). A newline at the very end adds no extra line,
// but an empty line in the middle is kept as an empty view: "a\n\nb\n" gives "a", "" and "b".
QList<QByteArrayView> lines(QByteArrayView text)
{
    QList<QByteArrayView> out;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        out.append(text.sliced(start, end - start));
        start = end + 1;
    }
    return out;
}

std::optional<qint64> parseCount(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The compiler builtin reports overflow without the undefined behaviour of a signed multiplication
// that wraps. On overflow the signs choose the end of the range: unlike signs give the minimum,
// like signs the maximum.
qint64 saturatingProduct(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : maxBytes;
    return out;
}

// "Key:   1234 kB" lines; figures in kB are returned in bytes.
QHash<QByteArray, qint64> parseMeminfo(const QByteArray &text)
{
    QHash<QByteArray, qint64> out;
    for (QByteArrayView line : lines(text)) {
        const qsizetype colon = line.indexOf(':');
        // Skips a line with no colon (-1) and one whose key would be empty (0).
        if (colon <= 0)
            continue;
        const QList<QByteArrayView> fields = words(line.sliced(colon + 1));
        if (fields.isEmpty())
            continue;
        const std::optional<qint64> value = parseCount(fields.front());
        // Dropping negative figures here lets readKernelMemoryAndSwap use MemTotal as the upper
        // bound of a clamp whose lower bound is 0.
        if (!value || *value < 0)
            continue;
        const bool kilobytes = fields.size() > 1 && fields.at(1) == "kB";
        // The unit is taken line by line, since figures without "kB" are plain numbers: "MemTotal:
        // 2048 kB" is stored as 2097152. If a key appears twice, the later line wins.
        out.insert(line.first(colon).trimmed().toByteArray(), kilobytes ? saturatingProduct(*value, 1024) : *value);
    }
    return out;
}

// Kernel tables write a space, tab, newline or backslash in a path as "\ooo".
QByteArray unescapeOctal(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A backslash too close to the end to have three characters after it is copied as it
        // stands.
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            // The first digit stops at 3 so that the value fits one byte: "\377" is 3*64 + 7*8 + 7
            // = 255, and "\040" is 0*64 + 4*8 + 0 = 32, a space.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char((a - '0') * 64 + (b - '0') * 8 + (d - '0')));
                // Skips the three digits; the loop's own step then moves past the backslash.
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// Adds up the devices one by one. A device whose mm_stat cannot be read, or has fewer than three
// columns, adds nothing and does not stop the others.
qint64 zramHeldBytes(const QString &sysRoot)
{
    qint64 total = 0;
    const QDir block(sysRoot + QStringLiteral("/block"));
    const QStringList devices = block.entryList({QStringLiteral("zram*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &device : devices) {
        const std::optional<QByteArray> stat = readText(block.filePath(device) + QStringLiteral("/mm_stat"));
        if (!stat)
            continue;
        // orig_data_size compr_data_size mem_used_total …: the memory the device holds.
        const QList<QByteArrayView> fields = words(*stat);
        if (fields.size() < 3)
            continue;
        if (const std::optional<qint64> used = parseCount(fields.at(2)); used && *used > 0)
            total = SaturatingMath::add(total, *used);
    }
    return total;
}

qint64 zswapPoolBytes(const QHash<QByteArray, qint64> &meminfo, const QString &sysRoot)
{
    // A "Zswap" line settles the matter even when it says 0; debugfs is tried only when the key is
    // absent. The value is already in bytes, because parseMeminfo converted it.
    if (auto it = meminfo.constFind("Zswap"); it != meminfo.constEnd())
        return *it;
    // Kernels before the meminfo line keep the pool size in debugfs only.
    if (const std::optional<QByteArray> text = readText(sysRoot + QStringLiteral("/kernel/debug/zswap/pool_total_size"))) {
        if (const std::optional<qint64> bytes = parseCount(text->trimmed()); bytes && *bytes > 0)
            return *bytes;
    }
    return 0;
}

// Gives the name a device has under /sys/block, or an empty string when there is none to find:
// "/dev/dm-0" gives "dm-0", while a swap file such as "/swapfile" gives "". isEncryptedBlock takes
// the empty name as not encrypted.
QString blockName(const QString &sysRoot, const QString &devicePath)
{
    if (devicePath.startsWith(QStringLiteral("/dev/mapper/"))) {
        // A mapper name: find the dm-N device that carries it.
        const QString mapped = devicePath.mid(12);
        const QDir block(sysRoot + QStringLiteral("/block"));
        for (const QString &dm : block.entryList({QStringLiteral("dm-*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const std::optional<QByteArray> name = readText(block.filePath(dm) + QStringLiteral("/dm/name"));
            if (name && QString::fromUtf8(name->trimmed()) == mapped)
                return dm;
        }
        return {};
    }
    if (devicePath.startsWith(QStringLiteral("/dev/")) && !devicePath.mid(5).contains(u'/'))
        return devicePath.mid(5);
    return {};
}

// A dm-crypt mapping, or a mapping (LVM inside LUKS) whose every underlying
// device is encrypted.
bool isEncryptedBlock(const QString &sysRoot, const QString &name, int depth)
{
    // The depth limit ends the recursion on a very deep or circular chain of devices, and the
    // answer is then the cautious one, not encrypted.
    if (name.isEmpty() || depth > 8)
        return false;
    const QString device = sysRoot + QStringLiteral("/block/") + name;
    // Only device-mapper devices have a dm/uuid file, so a plain disk or partition stops here as
    // not encrypted, both as the swap device itself and as a slave further down.
    const std::optional<QByteArray> uuid = readText(device + QStringLiteral("/dm/uuid"));
    if (!uuid)
        return false;
    if (uuid->trimmed().startsWith("CRYPT-"))
        return true;
    const QStringList slaves = QDir(device + QStringLiteral("/slaves")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // std::all_of is true for an empty range, so without this test a mapping with nothing beneath
    // it would count as encrypted.
    if (slaves.isEmpty())
        return false;
    return std::all_of(slaves.cbegin(), slaves.cend(),
                       [&](const QString &slave) { return isEncryptedBlock(sysRoot, slave, depth + 1); });
}

// A single device that is neither zram nor encrypted decides the answer for the whole table. With
// only the header line, so no swap in use, the loop has nothing to object to and the result is
// true.
bool isSwapEncrypted(const QByteArray &swapsText, const QString &sysRoot)
{
    const QList<QByteArrayView> rows = lines(swapsText);
    // The first line is the column header.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArrayView> fields = words(rows.at(i));
        if (fields.isEmpty())
            continue;
        const QString path = QString::fromUtf8(unescapeOctal(fields.front()));
        const QString name = blockName(sysRoot, path);
        if (name.startsWith(QStringLiteral("zram")))
            continue; // compressed in memory, never written to a disk
        if (!isEncryptedBlock(sysRoot, name, 0))
            return false;
    }
    return true;
}

// Finds the field by its prefix, not its position: "some avg10=1.50 avg60=0.80" gives 1.5. The six
// characters cut off are "avg10=".
std::optional<double> avg10(QByteArrayView line)
{
    for (QByteArrayView field : words(line)) {
        if (field.startsWith("avg10=")) {
            bool ok = false;
            const double value = field.sliced(6).toDouble(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

// Mount points listed in mountinfo; nothing when it cannot be read.
std::optional<QSet<QString>> mountPoints(const QString &procRoot)
{
    const std::optional<QByteArray> text = readText(procRoot + QStringLiteral("/self/mountinfo"));
    if (!text)
        return std::nullopt;
    QSet<QString> out;
    for (QByteArrayView line : lines(*text)) {
        // id parent major:minor root mount-point …
        const QList<QByteArrayView> fields = words(line);
        // The mount point is the fifth field, so shorter lines are skipped. It is unescaped and
        // then cleaned, because the caller looks up cleaned paths and the set matches by exact
        // text.
        if (fields.size() > 4)
            out.insert(QDir::cleanPath(QString::fromUtf8(unescapeOctal(fields.at(4)))));
    }
    return out;
}

// The default folder comes first, and a custom one is added only if the configuration can be read,
// decodes and names one. The order counts, since the first bundle found under a name is the one
// used. Both entries may name the same folder; the caller's check on names keeps that from
// counting twice.
QStringList poolFolders(const PelkMemorySources &sources)
{
    QStringList folders{QDir(sources.cachesDirectory).filePath(QStringLiteral("PelkRAM/Pools"))};
    if (!sources.applicationSupportDirectory)
        return folders;
    const std::optional<QByteArray> config =
        readText(QDir(*sources.applicationSupportDirectory).filePath(QStringLiteral("PelkRAM/config.json")));
    if (!config)
        return folders;
    const std::optional<QString> custom = Json::decodeBytes(*config, [](const Json::Value &root) {
        const std::optional<Json::Value> value = root.toObject().get("customPoolDirectory");
        return value ? value->toString().trimmed() : QString();
    });
    if (custom && !custom->isEmpty())
        folders.append(*custom);
    return folders;
}

struct VolumeCapacity {
    qint64 total = 0;
    qint64 available = 0;
};

std::optional<VolumeCapacity> volumeCapacity(const QString &path)
{
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0. With 4096-byte
    // units, 1000 blocks come to 4096000 bytes.
    const qint64 unit = qint64(info.f_frsize ? info.f_frsize : info.f_bsize);
    const auto bytes = [unit](unsigned long long blocks) {
        // A count too large for a signed 64-bit number is capped before the cast, which would
        // otherwise turn it negative.
        return blocks > quint64(maxBytes) ? maxBytes : saturatingProduct(qint64(blocks), unit);
    };
    // f_bavail leaves out blocks reserved for privileged processes, so a caller that subtracts it
    // from the total counts the reserve as used.
    return VolumeCapacity{bytes(info.f_blocks), bytes(info.f_bavail)};
}

} // namespace

// A missing line or unreadable figure stays at 0 and so cannot raise the level. Critical is tested
// first because both limits can be passed at once: full 12 and some 30 give "critical", while full
// 2 and some 10 give "warning", the limits themselves being included.
QString memoryPressureLevel(const QByteArray &pressureFileText)
{
    double some = 0;
    double full = 0;
    for (QByteArrayView line : lines(pressureFileText)) {
        line = line.trimmed();
        if (line.startsWith("some "))
            some = avg10(line).value_or(0);
        else if (line.startsWith("full "))
            full = avg10(line).value_or(0);
    }
    if (full >= criticalFullAvg10)
        return QStringLiteral("critical");
    if (some >= warningSomeAvg10)
        return QStringLiteral("warning");
    return QStringLiteral("normal");
}

// Fills the figures group by group, so a source that fails leaves its own group at the struct's
// defaults and the rest still gets read.
PelkKernelMemoryFigures readKernelMemoryAndSwap(const PelkMemorySources &sources)
{
    PelkKernelMemoryFigures figures;
    const std::optional<QByteArray> meminfoText = readText(sources.procRoot + QStringLiteral("/meminfo"));
    const QHash<QByteArray, qint64> meminfo = meminfoText ? parseMeminfo(*meminfoText) : QHash<QByteArray, qint64>();

    figures.physicalTotalBytes = meminfo.value("MemTotal", 0);
    // Both keys are needed: with MemAvailable missing and taken as 0, the whole memory would show
    // as used. The compressed figure is read only under the same condition.
    if (meminfo.contains("MemTotal") && meminfo.contains("MemAvailable")) {
        figures.physicalUsedBytes =
            std::clamp<qint64>(figures.physicalTotalBytes - meminfo.value("MemAvailable"), 0, figures.physicalTotalBytes);
        figures.compressedBytes = SaturatingMath::add(zswapPoolBytes(meminfo, sources.sysRoot), zramHeldBytes(sources.sysRoot));
    }

    if (meminfo.contains("SwapTotal") && meminfo.contains("SwapFree")) {
        figures.swapTotalBytes = meminfo.value("SwapTotal");
        // Held at 0 in case the free figure is larger than the total.
        figures.swapUsedBytes = std::max<qint64>(figures.swapTotalBytes - meminfo.value("SwapFree"), 0);
        if (const std::optional<QByteArray> swaps = readText(sources.procRoot + QStringLiteral("/swaps")))
            figures.swapEncrypted = isSwapEncrypted(*swaps, sources.sysRoot);
    }

    if (const std::optional<QByteArray> pressure = readText(sources.procRoot + QStringLiteral("/pressure/memory")))
        figures.pressureLevel = memoryPressureLevel(*pressure);
    return figures;
}

PelkMountedSparseDisks detectMountedPelkRAMSparseDisks(const PelkMemorySources &sources)
{
    PelkMountedSparseDisks disks;
    QSet<QString> seen;
    // Read once before the loops, so every bundle is checked against the same list of mounts.
    const std::optional<QSet<QString>> mounted = mountPoints(sources.procRoot);
    for (const QString &folder : poolFolders(sources)) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            if (entry.suffix().toLower() != QStringLiteral("sparsebundle"))
                continue;
            const QString name = entry.completeBaseName();
            if (seen.contains(name))
                continue;
            // The name is marked as seen before the mount is checked. Nothing is lost by that: the
            // mount point depends on the name alone, so the same name in the second folder would
            // lead to the same volume.
            seen.insert(name);
            std::optional<VolumeCapacity> capacity;
            for (const QString &root : sources.mountRoots) {
                const QString mountPoint = QDir::cleanPath(root + u'/' + name);
                const QFileInfo info(mountPoint);
                if (!info.exists())
                    continue;
                // The canonical path is tried as well, because mountinfo lists real paths and a
                // mount root may be reached through a symbolic link.
                if (mounted && !mounted->contains(mountPoint) && !mounted->contains(info.canonicalFilePath()))
                    continue;
                capacity = volumeCapacity(mountPoint);
                // The first root that passes the checks ends the search, even if measuring it
                // failed.
                break;
            }
            // A bundle that is not mounted, or whose volume reports no size, adds neither to the
            // count nor to the names, so the two stay in step.
            if (!capacity || capacity->total < 1)
                continue;
            disks.count += 1;
            disks.totalBytes = SaturatingMath::add(disks.totalBytes, capacity->total);
            disks.usedBytes = SaturatingMath::add(disks.usedBytes, std::max<qint64>(capacity->total - capacity->available, 0));
            disks.names.append(name);
        }
    }
    return disks;
}

// The literal 0 is the swap file count and the literal false says the memory manager is not
// running. Neighbouring arguments share a type, so a swapped pair would still compile.
PelkVirtualMemorySummary kernelSummary(const PelkKernelMemoryFigures &kernel, const PelkMountedSparseDisks &disks)
{
    return PelkVirtualMemorySummary(kernel.physicalTotalBytes, kernel.physicalUsedBytes, kernel.compressedBytes,
                                    kernel.swapTotalBytes, kernel.swapUsedBytes, 0, kernel.swapEncrypted,
                                    kernel.pressureLevel, false,
                                    PelkRAMExpansion{.mountedSparseDiskCount = disks.count,
                                                     .sparseDiskVirtualBytes = disks.totalBytes,
                                                     .sparseDiskActualBytes = disks.usedBytes,
                                                     .sparseDiskNames = disks.names});
}

// The compressed size follows the same above-0 rule as the physical figures. Swap total and swap
// used are each compared on their own and may come from different sources: a record with 0 and 3
// against a kernel with 8 and 2 gives 8 and 3.
PelkVirtualMemorySummary mergedSummary(const PelkKernelMemoryFigures &kernel, const PelkRAMLiveStatus &status)
{
    const auto positiveOr = [](qint64 preferred, qint64 fallback) { return preferred > 0 ? preferred : fallback; };
    return PelkVirtualMemorySummary(
        positiveOr(status.physicalTotalBytes, kernel.physicalTotalBytes),
        positiveOr(status.physicalUsedBytes, kernel.physicalUsedBytes),
        positiveOr(status.compressedBytes, kernel.compressedBytes), std::max(status.swapTotalBytes, kernel.swapTotalBytes),
        std::max(status.swapUsedBytes, kernel.swapUsedBytes), status.swapFileCount, status.swapEncrypted,
        status.pressureLevel, true, static_cast<const PelkRAMExpansion &>(status));
}

} // namespace PelkSystemMemory
