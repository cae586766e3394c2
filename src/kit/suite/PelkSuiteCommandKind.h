/*
 * Defines the commands the suite knows and how each is carried out, all from one macro table. The
 * enum here and the name and style arrays in the .cpp expand that table, so a new command is one
 * new X(...) entry and the three cannot drift apart. A kind is a thin value around its enum
 * number: that number indexes the arrays, and the text form is what fromRaw turns back into a
 * kind.
 */
#pragma once
// The suite's closed command vocabulary. A kind's text is its case name; its
// prefix names the application that carries it out.

#include "PelkSuiteCommandExecutionStyle.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The one table of kinds, in declaration order grouped by target, each with
// its execution style: H headless, O overlay or mini interface, U window.
#define PELK_SUITE_COMMAND_KINDS(X) \
    /* PelkFocus */ \
    X(focusStartTaskSession, O) X(focusOpenMiniHUD, O) X(focusTogglePause, H) X(focusStopSession, H) X(focusAddFiveMinutes, H) \
    X(focusCompleteSession, H) X(focusToggleHUD, O) X(focusToggleShield, H) X(focusToggleAmbient, H) X(focusUndockFromTask, H) \
    X(focusSyncProjectRules, H) \
    /* PelkTask */ \
    X(taskOpenQuickCapture, U) X(taskOpenMiniCompanion, O) X(taskDockFocusHUD, O) X(taskSelectTask, U) X(taskCompleteTask, H) \
    X(taskRefreshFromFocus, H) X(taskOpenToday, U) \
    /* PelkRAM */ \
    X(ramSmartOffload, H) X(ramBalancedOffload, H) X(ramThawAll, H) X(ramFreezePID, H) X(ramOpenDiskLab, U) X(ramOpenAppFreezer, U) X(ramToggleHUD, O) \
    /* PelkKill */ \
    X(killAllFrozen, H) X(killOpenCrosshair, O) X(killToggleQuickHUD, O) X(killProcessTree, H) X(killInspectPID, U) X(killOpenAnalytics24h, U) \
    X(killOpenStartup, U) X(killOpenPorts, U) \
    /* PelkPulse */ \
    X(pulseToggleHUD, O) X(pulseOpenMemoryDisk, U) X(pulseOpenThermalsPower, U) X(pulseStartThermalBenchmark, U) \
    /* PelkMusic, PelkMixer, PelkVM */ \
    X(musicPlayPause, H) X(musicNextTrack, H) X(musicPreviousTrack, H) X(musicNowPlaying, H) \
    X(mixerMuteAll, H) X(mixerRestoreLevels, H) X(mixerListDevices, H) \
    X(vmStartMachine, H) X(vmStopMachine, H) X(vmListMachines, H) X(vmSnapshotMachine, H) X(vmOpenConsole, U) \
    /* The further suite applications */ \
    X(downloaderAddURL, H) X(downloaderPauseAll, H) X(downloaderOpenQueue, U) \
    X(clipClearHistory, H) X(clipShowPicker, O) X(clipOpenSettings, U) \
    X(shotCaptureScreen, H) X(shotUpscaleImage, H) X(shotCaptureRegion, O) X(shotOpenLibrary, U) \
    X(netSpeedTest, H) X(netToggleShield, H) X(netOpenMonitor, U) \
    X(dnsFlushCache, H) X(dnsOpenResolvers, U) \
    X(vpnConnect, H) X(vpnToggleKillSwitch, H) X(vpnOpenServers, U) \
    X(wifiScanNetworks, H) X(wifiOpenDiagnostics, U) \
    X(batteryToggleTopUp, H) X(batteryStatus, H) X(batteryOpenHealth, U) \
    X(diskEjectAll, H) X(diskAnalyzeUsage, H) X(diskOpenMap, U) X(diskOpenSmart, U) \
    X(cleanScanJunk, H) X(cleanPruneCaches, H) X(cleanOpenReport, U) \
    X(backupRunNow, H) X(backupListSnapshots, H) X(backupOpenRestore, U) \
    X(syncStartAll, H) X(syncStopAll, H) X(syncOpenConflicts, U) \
    X(vaultToggleLockdown, H) X(vaultSearchItems, H) X(vaultOpenVault, U) \
    X(memoSaveClip, H) X(memoSearchNotes, H) X(memoQuickNote, O) X(memoOpenNotebook, U) \
    X(calListToday, H) X(calAddEvent, H) X(calOpenAgenda, U) \
    X(mailCheckInbox, H) X(mailOpenCompose, U) \
    X(readSaveArticle, H) X(readOpenLibrary, U) \
    X(translateText, H) X(translateShowPopover, O) X(translateOpenWorkbench, U) \
    X(ocrRecognizeFile, H) X(ocrCaptureRegion, O) X(ocrOpenHistory, U) \
    X(photoImportFolder, H) X(photoOpenEditor, U) X(photoOpenAlbums, U) \
    X(videoConvertFile, H) X(videoOpenQueue, U) X(videoOpenPlayer, U) \
    X(castStopAll, H) X(castOpenDevices, U) \
    X(radioPlayStation, H) X(radioOpenStations, U) \
    X(podcastRefreshFeeds, H) X(podcastOpenEpisodes, U) X(podcastOpenDiscover, U) \
    X(voiceTranscribeFile, H) X(voiceOpenRecorder, U) \
    X(sqlRunQuery, H) X(sqlOpenConsole, U) X(sqlOpenSchema, U) \
    X(boxStartAll, H) X(boxStopAll, H) X(boxPruneImages, H) X(boxOpenDashboard, U) \
    X(gitFetchAll, H) X(gitOpenRepositories, U) \
    X(termRunCommand, H) X(termOpenWindow, U) \
    X(apiRunRequest, H) X(apiOpenCollections, U) X(apiOpenHistory, U) \
    X(findSearchFiles, H) X(findRebuildIndex, H) X(findOpenWindow, U) \
    X(zipCompressPath, H) X(zipExtractArchive, H)

// Wraps the enum so that it can carry methods while still being copied and compared like a plain
// number.
struct PelkSuiteCommandKind {
// Keeps the name and drops the style, so the letters H, O and U need no meaning in this header.
#define PELK_KIND_CASE(name, style) name,
    // Values count up from 0 in table order. One byte holds 256 kinds; an entry beyond that would
    // not compile.
    enum Case : quint8 { PELK_SUITE_COMMAND_KINDS(PELK_KIND_CASE) };
#undef PELK_KIND_CASE

    // A default-constructed kind is the first table entry, focusStartTaskSession, which is a real
    // command. There is no "none" value, so a kind that may be missing belongs in a std::optional.
    constexpr PelkSuiteCommandKind(Case c = Case(0)) : value(c) {}
    Case value;
    // Lets a kind be used in a switch, as an array index and with ==, which then compares the enum
    // values.
    constexpr operator Case() const { return value; }
    // Found through its argument type, which lets QHash and QSet use kinds as keys. It hashes the
    // number, so the result changes when the table is reordered and is not fit for storing.
    friend size_t qHash(PelkSuiteCommandKind k, size_t seed = 0) { return ::qHash(int(k.value), seed); }

    QString rawValue() const;
    // Absent when the text is not the name of a kind, so callers must handle unknown commands.
    static std::optional<PelkSuiteCommandKind> fromRaw(QStringView text);
    static QList<PelkSuiteCommandKind> allCases();

    // Reads the style column of the table: focusTogglePause is marked H and gives headlessFeature,
    // taskOpenToday is marked U and gives openUI.
    PelkSuiteCommandExecutionStyle executionStyle() const;
    bool isHeadlessFeature() const { return executionStyle() == PelkSuiteCommandExecutionStyle::headlessFeature; }
};
