#pragma once
// The suite's blackboard of live state: each publishing application keeps
// its latest status in its own file of a shared folder, and any application
// may keep one tile in its `LiveTiles` folder. Readers accept a record only
// while it is fresh (young enough, and its writer still runs). Two
// notifications go with the folder: telemetry updated, and the focus timer
// hovering over one of the task application's windows.
//
// Nothing here throws or reports an error: failed writes are dropped, and
// missing, unreadable, undecodable, stale or dead-writer records read as
// absent. Every operation runs on the caller's thread; files are replaced
// atomically, so readers see a whole record.

#include "PelkFocusLiveStatus.h"
#include "PelkKillLiveStatus.h"
#include "PelkLiveActivityTile.h"
#include "PelkMemorySources.h"
#include "PelkMixerLiveStatus.h"
#include "PelkMusicLiveStatus.h"
#include "PelkPulseLiveStatus.h"
#include "PelkRAMLiveStatus.h"
#include "PelkSuiteApp.h"
#include "PelkTaskLiveStatus.h"
#include "PelkVirtualMemorySummary.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PelkDistributedNotification;

class PelkSuiteTelemetryBus final {
public:
    static constexpr char telemetryUpdatedNotification[] = "com.quespoon.suite.telemetryUpdated";
    static constexpr char focusDockHoverNotification[] = "com.quespoon.suite.focusDockHover";

    // The process-wide bus over the standard folder.
    static PelkSuiteTelemetryBus &shared();

    // No base directory: $XDG_DATA_HOME/QuespoOn/SuiteTelemetry. A given one
    // is the telemetry folder itself. Nothing is created until a publish.
    explicit PelkSuiteTelemetryBus(const std::optional<QString> &baseDirectory = std::nullopt);

    QString baseDirectory() const { return m_baseDirectory; }
    QString liveTilesDirectory() const;
    // "<lower-cased name>-live.json" for the seven publishing applications.
    std::optional<QString> statusFilePath(PelkSuiteApp app) const;
    QString liveTilePath(PelkSuiteApp app) const;

    void publishRAMStatus(const PelkRAMLiveStatus &status, bool notifyPeers) const;
    void publishPulseStatus(const PelkPulseLiveStatus &status) const; // never announced
    void publishKillStatus(const PelkKillLiveStatus &status) const;   // never announced
    void publishMixerStatus(const PelkMixerLiveStatus &status, bool notifyPeers) const;
    void publishMusicStatus(const PelkMusicLiveStatus &status, bool notifyPeers) const;
    void publishFocusStatus(const PelkFocusLiveStatus &status, bool notifyPeers) const;
    void publishTaskStatus(const PelkTaskLiveStatus &status, bool notifyPeers) const;
    // Named after the tile's own application. A tile that cannot be written
    // as JSON is neither written nor announced.
    void publishLiveTile(const PelkLiveActivityTile &tile, bool notifyPeers) const;

    std::optional<PelkRAMLiveStatus> readRAMStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelkPulseLiveStatus> readPulseStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelkKillLiveStatus> readKillStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelkMixerLiveStatus> readMixerStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelkMusicLiveStatus> readMusicStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelkFocusLiveStatus> readFocusStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<PelkTaskLiveStatus> readTaskStatus(const QDateTime &now, double maxAgeSeconds) const;
    // Fresh tiles, higher priority first, then newer first; ties keep the
    // folder's listing order. Hidden files and names not ending in ".json"
    // (any letter case) are skipped.
    QList<PelkLiveActivityTile> readLiveTiles(const QDateTime &now, double maxAgeSeconds) const;

    // Only the seven publishing applications have a status file to clear.
    void clearStatus(PelkSuiteApp app) const;
    void clearLiveTile(PelkSuiteApp app) const;

    // Posts the hover target as given, or "none".
    void postFocusDockHoverTarget(const std::optional<QString> &target) const;
    // Handlers run on the main thread, after the notification's delivery has
    // returned. The observation ends when the returned object is destroyed.
    std::unique_ptr<PelkDistributedNotification> observeTelemetryUpdates(std::function<void()> handler) const;
    // Exactly "mini" or "studio"; anything else reaches the handler as absent.
    std::unique_ptr<PelkDistributedNotification>
    observeFocusDockHover(std::function<void(const std::optional<QString> &)> handler) const;

    // Which of the task application's windows a dragged frame is dropped on:
    // "mini" is tried first, then "studio". A target is taken when both
    // rectangles are more than 1 wide and high and the target holds the
    // dragged frame's centre (left and top edges inside, right and bottom
    // edges outside) or their overlap covers at least 22 % of the dragged
    // frame.
    static std::optional<QString> detectDockDropTarget(const QRectF &draggedFrame, const std::optional<QRectF> &miniTarget,
                                                       const std::optional<QRectF> &studioTarget);

    static bool isPIDAlive(qint32 pid);

    // The memory manager's record counts for the memory summary while it is
    // at most this old (either side of `now`) and its writer runs.
    static constexpr double memoryManagerMaxAgeSeconds = 18;
    // The machine's memory read from `sources` (the kernel's figures, see
    // PelkSystemMemory), completed by the memory manager's fresh record, or
    // without one by its sparse-bundle volumes found mounted. Never fails;
    // blocks for the file reads.
    PelkVirtualMemorySummary readVirtualMemorySummary(const QDateTime &now,
                                                      const PelkMemorySources &sources = PelkMemorySources::system()) const;

private:
    template <typename Record>
    void publish(PelkSuiteApp app, const Record &record, bool notifyPeers) const;
    template <typename Record>
    std::optional<Record> read(PelkSuiteApp app, const QDateTime &now, double maxAgeSeconds) const;

    QString m_baseDirectory;
};
