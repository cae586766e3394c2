/*
 * Shares live status between applications through JSON files in one folder, with notifications as
 * a hint to look again. Publishing encodes a record, replaces the application's file and may then
 * announce it; reading decodes the file and drops a record that is no longer fresh. The object
 * holds only the folder path, set in the constructor, so the shared state is the files themselves.
 * The same class carries the dock hover messages, decides where a dragged frame lands and combines
 * the memory manager's status with the kernel's figures.
 */
#include "PelkSuiteTelemetryBus.h"

#include "PelkLiveRecord.h"
#include "PelkSystemMemory.h"
#include "services/PelkDistributedNotification.h"
#include "util/AtomicFile.h"
#include "util/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kLiveTiles = QStringLiteral("LiveTiles");

bool hasStatusFile(PelkSuiteApp app)
{
    // publish and read dereference statusFilePath without a test, so an application must be listed
    // here before it gets a status record of its own.
    switch (app.value) {
    case PelkSuiteApp::pelkRAM:
    case PelkSuiteApp::pelkPulse:
    case PelkSuiteApp::pelkKill:
    case PelkSuiteApp::pelkMixer:
    case PelkSuiteApp::pelkMusic:
    case PelkSuiteApp::pelkFocus:
    case PelkSuiteApp::pelkTask:
        return true;
    default:
        return false;
    }
}

void announceUpdate()
{
    // Carries no content: observers learn only that something changed and have to read the records
    // again.
    PelkDistributedNotification::post(QLatin1String(PelkSuiteTelemetryBus::telemetryUpdatedNotification));
}

// The handler runs later on the main thread, never inside the delivery.
void onMainThread(std::function<void()> work)
{
    // Without an application object there is no event loop to queue on, and the work is dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// The standard (y-down) reading of the platform's rule: the left and top
// edges belong to the rectangle, the right and bottom edges do not.
bool holds(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

bool takes(const QRectF &dragged, const QRectF &target)
{
    // Negating the whole test makes a NaN size end here too, and it keeps the area used as divisor
    // below above 1.
    if (!(dragged.width() > 1 && dragged.height() > 1 && target.width() > 1 && target.height() > 1))
        return false;
    // Comes before the overlap share because a large frame can cover a small target and still
    // score low: 1000x1000 centred on 100x100 overlaps by only 1 %.
    if (holds(target, dragged.center()))
        return true;
    const QRectF overlap = dragged.intersected(target);
    if (overlap.isEmpty())
        return false;
    // A 200x100 frame at the origin has its centre at (100, 50), just outside a 100x50 target at
    // the origin. The overlap is 5000 of 20000, or 0.25, so the target is taken; at 100x40 it is
    // 0.20 and is not.
    return overlap.width() * overlap.height() / (dragged.width() * dragged.height()) >= 0.22;
}

} // namespace

PelkSuiteTelemetryBus &PelkSuiteTelemetryBus::shared()
{
    static PelkSuiteTelemetryBus bus; // initialised once, safely across threads
    return bus;
}

PelkSuiteTelemetryBus::PelkSuiteTelemetryBus(const std::optional<QString> &baseDirectory)
{
    if (baseDirectory) {
        m_baseDirectory = *baseDirectory;
    } else {
        const QString data = UserDataFolder::path();
        m_baseDirectory = data + QStringLiteral("/QuespoOn/SuiteTelemetry");
    }
}

QString PelkSuiteTelemetryBus::liveTilesDirectory() const
{
    return m_baseDirectory + u'/' + kLiveTiles;
}

std::optional<QString> PelkSuiteTelemetryBus::statusFilePath(PelkSuiteApp app) const
{
    if (!hasStatusFile(app))
        return std::nullopt;
    return m_baseDirectory + u'/' + app.lowercasedName() + QStringLiteral("-live.json");
}

QString PelkSuiteTelemetryBus::liveTilePath(PelkSuiteApp app) const
{
    // Any application may have a tile, so hasStatusFile is not asked and the path is never absent.
    return liveTilesDirectory() + u'/' + app.lowercasedName() + QStringLiteral(".json");
}

bool PelkSuiteTelemetryBus::isPIDAlive(qint32 pid)
{
    return PelkLiveRecord::isPIDAlive(pid);
}

// Common body of the seven status publishers. The application passed must be one that
// hasStatusFile accepts, as the path is dereferenced unchecked.
template <typename Record>
void PelkSuiteTelemetryBus::publish(PelkSuiteApp app, const Record &record, bool notifyPeers) const
{
    // Repeated on each publish, so a folder deleted in the meantime comes back; an existing one is
    // left as it is.
    QDir().mkpath(m_baseDirectory);
    if (const auto bytes = record.toJson())
        AtomicFile::writeLive(*statusFilePath(app), *bytes);
    // Announced even when nothing could be written: readers then keep what
    // they had, which is what the previous file still says.
    if (notifyPeers)
        announceUpdate();
}

// Common body of the seven status readers. A missing file, a failed decode and a stale record all
// give the same absent result, so callers cannot tell them apart.
template <typename Record>
std::optional<Record> PelkSuiteTelemetryBus::read(PelkSuiteApp app, const QDateTime &now, double maxAgeSeconds) const
{
    const auto bytes = AtomicFile::read(*statusFilePath(app));
    if (!bytes)
        return std::nullopt;
    auto record = Record::fromJson(*bytes);
    // Age is judged against the caller's `now`, not the clock. A stale file stays on disk until it
    // is replaced or cleared.
    if (!record || !record->isFresh(now, maxAgeSeconds))
        return std::nullopt;
    return record;
}

void PelkSuiteTelemetryBus::publishRAMStatus(const PelkRAMLiveStatus &status, bool notifyPeers) const
{
    publish(PelkSuiteApp::pelkRAM, status, notifyPeers);
}

void PelkSuiteTelemetryBus::publishPulseStatus(const PelkPulseLiveStatus &status) const
{
    // With false passed here, observers are not woken; readers notice the new record when they
    // next read.
    publish(PelkSuiteApp::pelkPulse, status, false);
}

void PelkSuiteTelemetryBus::publishKillStatus(const PelkKillLiveStatus &status) const
{
    publish(PelkSuiteApp::pelkKill, status, false);
}

void PelkSuiteTelemetryBus::publishMixerStatus(const PelkMixerLiveStatus &status, bool notifyPeers) const
{
    publish(PelkSuiteApp::pelkMixer, status, notifyPeers);
}

void PelkSuiteTelemetryBus::publishMusicStatus(const PelkMusicLiveStatus &status, bool notifyPeers) const
{
    publish(PelkSuiteApp::pelkMusic, status, notifyPeers);
}

void PelkSuiteTelemetryBus::publishFocusStatus(const PelkFocusLiveStatus &status, bool notifyPeers) const
{
    publish(PelkSuiteApp::pelkFocus, status, notifyPeers);
}

void PelkSuiteTelemetryBus::publishTaskStatus(const PelkTaskLiveStatus &status, bool notifyPeers) const
{
    publish(PelkSuiteApp::pelkTask, status, notifyPeers);
}

void PelkSuiteTelemetryBus::publishLiveTile(const PelkLiveActivityTile &tile, bool notifyPeers) const
{
    QDir().mkpath(liveTilesDirectory());
    // Encoded before anything is written, so a tile that fails leaves the application's earlier
    // tile in place. Unlike publish, this path returns without announcing.
    const auto bytes = tile.toJson();
    if (!bytes)
        return;
    AtomicFile::writeLive(liveTilePath(tile.app), *bytes);
    if (notifyPeers)
        announceUpdate();
}

std::optional<PelkRAMLiveStatus> PelkSuiteTelemetryBus::readRAMStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkRAMLiveStatus>(PelkSuiteApp::pelkRAM, now, maxAgeSeconds);
}

std::optional<PelkPulseLiveStatus> PelkSuiteTelemetryBus::readPulseStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkPulseLiveStatus>(PelkSuiteApp::pelkPulse, now, maxAgeSeconds);
}

std::optional<PelkKillLiveStatus> PelkSuiteTelemetryBus::readKillStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkKillLiveStatus>(PelkSuiteApp::pelkKill, now, maxAgeSeconds);
}

std::optional<PelkMixerLiveStatus> PelkSuiteTelemetryBus::readMixerStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkMixerLiveStatus>(PelkSuiteApp::pelkMixer, now, maxAgeSeconds);
}

std::optional<PelkMusicLiveStatus> PelkSuiteTelemetryBus::readMusicStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkMusicLiveStatus>(PelkSuiteApp::pelkMusic, now, maxAgeSeconds);
}

std::optional<PelkFocusLiveStatus> PelkSuiteTelemetryBus::readFocusStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkFocusLiveStatus>(PelkSuiteApp::pelkFocus, now, maxAgeSeconds);
}

std::optional<PelkTaskLiveStatus> PelkSuiteTelemetryBus::readTaskStatus(const QDateTime &now, double maxAgeSeconds) const
{
    return read<PelkTaskLiveStatus>(PelkSuiteApp::pelkTask, now, maxAgeSeconds);
}

QList<PelkLiveActivityTile> PelkSuiteTelemetryBus::readLiveTiles(const QDateTime &now, double maxAgeSeconds) const
{
    const QDir folder(liveTilesDirectory());
    // The folder appears with the first published tile, so its absence simply means no tiles.
    if (!folder.exists())
        return {};
    // Hidden entries are left out unless asked for.
    const QStringList names = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<PelkLiveActivityTile> tiles;
    for (const QString &name : names) {
        // Only the part after the last dot counts: "a.b.json" is read, "a.json.tmp" is skipped.
        if (QFileInfo(name).suffix().toLower() != QLatin1String("json"))
            continue;
        const auto bytes = AtomicFile::read(folder.filePath(name));
        // A file may vanish between listing and reading; one bad entry must not hide the other
        // tiles.
        if (!bytes)
            continue;
        auto tile = PelkLiveActivityTile::fromJson(*bytes);
        if (tile && tile->isFresh(now, maxAgeSeconds))
            tiles << std::move(*tile);
    }
    std::stable_sort(tiles.begin(), tiles.end(), [](const PelkLiveActivityTile &a, const PelkLiveActivityTile &b) {
        // Time decides only between equal priorities: 5 at 10:00, 5 at 10:05 and 9 at 09:00 come
        // out as 9, then 5 at 10:05, then 5 at 10:00.
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.timestamp > b.timestamp;
    });
    return tiles;
}

void PelkSuiteTelemetryBus::clearStatus(PelkSuiteApp app) const
{
    // Does nothing for applications without a status file. Removal is not announced, so observers
    // are not told of it.
    if (const auto path = statusFilePath(app))
        QFile::remove(*path);
}

void PelkSuiteTelemetryBus::clearLiveTile(PelkSuiteApp app) const
{
    QFile::remove(liveTilePath(app));
}

void PelkSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<QString> &target) const
{
    // "none" stands for absence on the wire; observeFocusDockHover turns it back into an absent
    // target.
    PelkDistributedNotification::post(QLatin1String(focusDockHoverNotification), target.value_or(QStringLiteral("none")));
}

std::unique_ptr<PelkDistributedNotification> PelkSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler) const
{
    // The callback keeps its own copy of the handler. A call already queued still runs after the
    // observation is destroyed, so the handler must not rely on objects that end with it.
    return std::make_unique<PelkDistributedNotification>(QLatin1String(telemetryUpdatedNotification),
                                                         [handler](const std::optional<QString> &) { onMainThread(handler); });
}

std::unique_ptr<PelkDistributedNotification>
PelkSuiteTelemetryBus::observeFocusDockHover(std::function<void(const std::optional<QString> &)> handler) const
{
    return std::make_unique<PelkDistributedNotification>(
        QLatin1String(focusDockHoverNotification), [handler](const std::optional<QString> &object) {
            std::optional<QString> target;
            // An absent object compares unequal to both names, so it needs no test of its own.
            if (object == QLatin1String("mini") || object == QLatin1String("studio"))
                target = object;
            // The target is captured by value because `object` is only a reference into the
            // delivery, which is over when the handler runs.
            onMainThread([handler, target] { handler(target); });
        });
}

std::optional<QString> PelkSuiteTelemetryBus::detectDockDropTarget(const QRectF &draggedFrame,
                                                                   const std::optional<QRectF> &miniTarget,
                                                                   const std::optional<QRectF> &studioTarget)
{
    // Turns negative sizes around: (100, 0, -50, 20) becomes (50, 0, 50, 20). Otherwise the size
    // test in takes would refuse such a frame.
    const QRectF dragged = draggedFrame.normalized();
    if (miniTarget && takes(dragged, miniTarget->normalized()))
        return QStringLiteral("mini");
    // Reached only when "mini" was refused, so a frame over both windows goes to "mini" even if it
    // covers more of "studio".
    if (studioTarget && takes(dragged, studioTarget->normalized()))
        return QStringLiteral("studio");
    return std::nullopt;
}

PelkVirtualMemorySummary PelkSuiteTelemetryBus::readVirtualMemorySummary(const QDateTime &now,
                                                                         const PelkMemorySources &sources) const
{
    const PelkKernelMemoryFigures kernel = PelkSystemMemory::readKernelMemoryAndSwap(sources);
    // The age limit is fixed here, not chosen by the caller. A record past 18 seconds, or one
    // whose writer has ended, leads to the kernel-only summary below.
    if (const std::optional<PelkRAMLiveStatus> status = readRAMStatus(now, memoryManagerMaxAgeSeconds))
        return PelkSystemMemory::mergedSummary(kernel, *status);
    // Mounted disks are looked up only on this path, where no fresh record is there to complete
    // the kernel's figures.
    return PelkSystemMemory::kernelSummary(kernel, PelkSystemMemory::detectMountedPelkRAMSparseDisks(sources));
}
