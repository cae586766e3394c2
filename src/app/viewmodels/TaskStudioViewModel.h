#pragma once
// The application's one state object. It holds the in-memory copy of the
// shared workspace, the studio's navigation and filter state, the focus
// analytics read from the sibling's folder, the productivity metrics, undo
// and redo, the interface language and the transient toast, and it owns the
// focus bridge. Every view observes it; every change of the workspace goes
// through the store, after which the copy, the metrics and the suite's live
// status are renewed. Main thread only.
//
// Derived lists are computed once per change of what they read (workspace,
// filters, analytics, selected day and the local day) and kept until then,
// so views may read them as often as they render.
//
// Operations live in one source file per topic beside this one.

#include "TaskDesktopSupport.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "StudioWorkspaceFile.h"
#include "TaskStudioEnvironment.h"
#include "TaskStudioTab.h"

#include "engine/TaskUndoHistoryEngine.h"
#include "localization/PelkLanguage.h"
#include "models/ActivitySlice.h"
#include "models/CombinedProductivityMetrics.h"
#include "models/CompletedFocusSession.h"
#include "models/DailyShutdownSummary.h"
#include "models/FocusStreakSummary.h"
#include "models/FocusSummary.h"
#include "models/PelkTaskItem.h"
#include "models/TaskEnums.h"
#include "models/TaskProject.h"
#include "models/TaskSmartLens.h"
#include "models/TaskTemplatePreset.h"
#include "models/FocusEnums.h"
#include "models/FocusSettings.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "models/TimeBlockSlot.h"
#include "suite/PelkLiveActivityTile.h"
#include "services/KeptCopies.h"
#include "services/KeptWorkspaceChanges.h"
#include "services/SharedProductivityStore.h"
#include "foundation/PelkLogLevel.h"
#include "suite/PelkTaskLiveStatus.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PelkAppLogger;
class PelkDistributedNotification;
namespace KeptProjectRules {
struct Applied;
}


class TaskStudioViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the one studio view model.")

    // Bumped on every replacement of the in-memory workspace.
    Q_PROPERTY(int workspaceRevision READ workspaceRevision NOTIFY workspaceChanged)
    Q_PROPERTY(bool workspaceLoaded READ workspaceLoaded NOTIFY workspaceLoadedChanged)
    Q_PROPERTY(QString activeTab READ activeTabText WRITE setActiveTabText NOTIFY activeTabChanged)
    // Upper-case identifier; "" while nothing is selected.
    Q_PROPERTY(QString selectedTaskID READ selectedTaskIDText WRITE setSelectedTaskIDText NOTIFY selectedTaskIDChanged)
    Q_PROPERTY(QString selectedLens READ selectedLensText WRITE setSelectedLensText NOTIFY selectedLensChanged)
    Q_PROPERTY(QString selectedProjectFilterID READ selectedProjectFilterIDText WRITE setSelectedProjectFilterIDText
                   NOTIFY selectedProjectFilterIDChanged)
    Q_PROPERTY(QString selectedPriorityFilter READ selectedPriorityFilterText WRITE setSelectedPriorityFilterText
                   NOTIFY selectedPriorityFilterChanged)
    Q_PROPERTY(QString selectedTagFilter READ selectedTagFilterText WRITE setSelectedTagFilterText
                   NOTIFY selectedTagFilterChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString selectedDayKey READ selectedDayKey WRITE setSelectedDayKey NOTIFY selectedDayKeyChanged)
    Q_PROPERTY(bool isPresentingCommandPalette READ isPresentingCommandPalette WRITE setPresentingCommandPalette
                   NOTIFY isPresentingCommandPaletteChanged)
    Q_PROPERTY(bool isPresentingDailyShutdown READ isPresentingDailyShutdown WRITE setPresentingDailyShutdown
                   NOTIFY isPresentingDailyShutdownChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    // The language code ("en", "tr", …).
    Q_PROPERTY(QString language READ languageCode WRITE setLanguageCode NOTIFY languageChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    // "" while no toast is shown.
    Q_PROPERTY(QString toastMessage READ toastMessageText NOTIFY toastMessageChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastIsErrorChanged)
    Q_PROPERTY(QString menuBarBadgeTitle READ menuBarBadgeTitle NOTIFY menuBarBadgeTitleChanged)
    Q_PROPERTY(TaskFocusBridgeCoordinator *focusBridge READ focusBridge CONSTANT)
    // Money prefix of the sibling's settings as the last analytics refresh read them.
    Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencySymbolChanged)
    // Memory holds changes the workspace file lacks (see hasUnsavedChanges).
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY unsavedChangesChanged)
    // What stays said for as long as it holds: the workspace file could not
    // be read, or an earlier session's recovery copies wait to be dealt
    // with. Empty when there is nothing to say.
    Q_PROPERTY(QString storeNotice READ storeNotice NOTIFY storeNoticeChanged)

public:
    static constexpr qint64 undoLimit = 40;
    static constexpr int toastMilliseconds = 2800;
    static constexpr qint64 heatmapDays = 84;
    static constexpr qint64 defaultNextBestTaskMinutes = 25;
    // The save's retries, as StudioWriteTurns tells them.
    static constexpr int saveRetryMilliseconds = StudioWriteTurns::saveRetryMilliseconds;
    static constexpr int lockRetryMilliseconds = StudioWriteTurns::lockRetryMilliseconds;
    static constexpr int quietLockRetries = StudioWriteTurns::quietLockRetries;
    // A file that vanishes is given this long for a replacement before what
    // the app holds is written back: an editor that moves the old file aside
    // before it writes the new one, a sync tool that deletes and then
    // creates, would otherwise find the app's copy in the gap.
    static constexpr int vanishedFileGraceMilliseconds = 1000;
    // A first read refused because another program was writing the file is
    // made again this long after (sooner when the watch hears the write end).
    static constexpr int refusedFirstReadRetryMilliseconds = 1000;
    // The save at quit may wait this long for another writer's lock; the
    // UI thread never waits for it while the app runs.
    static constexpr int shutdownLockWaitMilliseconds = 1500;
    // A quit with changes the file lacks keeps them on a local disk first
    // when the store's thread has not answered within this long (a network
    // home, a disk that hangs): a logout may end the app any moment after.
    static constexpr int shutdownLocalCopyMilliseconds = 1000;
    // Every wait of the quit ends this long after it began, whatever the
    // disk does: what the store's and the focus files' threads have not
    // done by then is kept and named, never waited for.
    static constexpr int shutdownBoundMilliseconds = 4000;
    // On its own thread, a write waits this long for another writer's lock
    // before it counts as refused: the window goes on answering meanwhile.
    static constexpr int storeThreadLockWaitMilliseconds = 1000;

    // Loads the workspace (never seeding, never writing), refreshes the focus
    // analytics, publishes the live status and tile and starts observing the
    // other processes' workspace changes.
    explicit TaskStudioViewModel(TaskStudioEnvironment environment, QObject *parent = nullptr);
    ~TaskStudioViewModel() override;

    // ---- Published state --------------------------------------------------
    const TaskWorkspaceSnapshot &workspace() const { return m_workspace; }
    // False until the first read of the file came back: what is held until
    // then is no workspace of the user's, and the views say they are reading.
    bool workspaceLoaded() const { return m_loadedOnce; }
    int workspaceRevision() const { return int(m_workspaceRevision); }
    // Replaces the in-memory workspace with one the store returned (the
    // views' subtask check boxes write through the store themselves); the
    // caller then recomputes the metrics and republishes.
    void setWorkspace(TaskWorkspaceSnapshot workspace);

    TaskStudioTab activeTab() const { return m_activeTab; }
    void setActiveTab(TaskStudioTab tab);
    QString activeTabText() const { return m_activeTab.rawValue(); }
    // Ignores a text that names no tab.
    void setActiveTabText(const QString &text);

    const std::optional<QUuid> &selectedTaskID() const { return m_selectedTaskID; }
    void setSelectedTaskID(const std::optional<QUuid> &id);
    QString selectedTaskIDText() const;
    void setSelectedTaskIDText(const QString &text);

    TaskSmartLens selectedLens() const { return m_selectedLens; }
    void setSelectedLens(TaskSmartLens lens);
    QString selectedLensText() const { return m_selectedLens.rawValue(); }
    void setSelectedLensText(const QString &text);

    const std::optional<QUuid> &selectedProjectFilterID() const { return m_selectedProjectFilterID; }
    void setSelectedProjectFilterID(const std::optional<QUuid> &id);
    QString selectedProjectFilterIDText() const;
    void setSelectedProjectFilterIDText(const QString &text);

    const std::optional<TaskPriority> &selectedPriorityFilter() const { return m_selectedPriorityFilter; }
    void setSelectedPriorityFilter(const std::optional<TaskPriority> &priority);
    QString selectedPriorityFilterText() const;
    void setSelectedPriorityFilterText(const QString &text);

    const std::optional<QString> &selectedTagFilter() const { return m_selectedTagFilter; }
    void setSelectedTagFilter(const std::optional<QString> &tag);
    QString selectedTagFilterText() const { return m_selectedTagFilter.value_or(QString()); }
    void setSelectedTagFilterText(const QString &text);

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);

    QString selectedDayKey() const { return m_selectedDayKey; }
    void setSelectedDayKey(const QString &dayKey);

    bool isPresentingCommandPalette() const { return m_isPresentingCommandPalette; }
    void setPresentingCommandPalette(bool value);
    bool isPresentingDailyShutdown() const { return m_isPresentingDailyShutdown; }
    void setPresentingDailyShutdown(bool value);

    const QList<ActivitySlice> &todayFocusSlices() const { return m_todayFocusSlices; }
    const QList<CompletedFocusSession> &completedFocusSessions() const { return m_completedFocusSessions; }
    // Set when the last refresh could not read the sibling's focus history
    // (the sessions above then leave it out): the system's reason, or what
    // could not be decoded, possibly empty.
    const std::optional<QString> &focusHistoryProblem() const { return m_focusHistoryProblem; }
    const std::optional<QString> &focusHistoryProblemTR() const { return m_focusHistoryProblemTR; }
    const std::optional<FocusSummary> &focusSummary() const { return m_focusSummary; }
    const FocusStreakSummary &heatmapSummary() const { return m_heatmapSummary; }
    const CombinedProductivityMetrics &metrics() const { return m_metrics; }
    // The focus settings' currency symbol ("$" until they were read), so that
    // every amount on screen carries the same prefix as the Markdown report.
    QString currencySymbol() const { return m_currencySymbol; }
    // The sibling's settings as the last refresh read them (its defaults
    // until one is back): the window never reads them itself.
    const FocusSettings &focusSettings() const { return m_focusSettings; }
    // A read or write of the sibling's files is away on their thread.
    bool focusFilesBusy() const { return m_focusJobsInFlight > 0; }

    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }

    PelkLanguage language() const { return m_language; }
    void setLanguage(PelkLanguage language);
    QString languageCode() const { return m_language.rawValue(); }
    void setLanguageCode(const QString &code);
    // `en` or `tr` resolved in the view model's language.
    QString text(const QString &en, const QString &tr) const;

    bool launchAtLogin() const { return m_launchAtLogin; }

    const TaskDesktopSupport &desktopSupport() const { return m_desktopSupport; }
    // Set by the application delegate at start; announced only when it changes.
    void setDesktopSupport(const TaskDesktopSupport &support);

    const std::optional<QString> &toastMessage() const { return m_toastMessage; }
    QString toastMessageText() const { return m_toastMessage.value_or(QString()); }
    bool toastIsError() const { return m_toastIsError; }

    TaskFocusBridgeCoordinator *focusBridge() const { return m_focusBridge.get(); }
    SharedProductivityStore &store() const { return *m_environment.store; }
    PelkSuiteTelemetryBus &telemetryBus() const { return *m_environment.telemetryBus; }
    const TaskStudioEnvironment &environment() const { return m_environment; }
    QDateTime now() const;
    Calendar calendar() const;
    QString todayDayKey() const;

    // ---- Callbacks the application sets ----------------------------------
    std::function<void(bool hideDockIcon)> onHideDockIconChanged;
    std::function<void()> onOpenQuickCaptureRequested;
    std::function<void()> onSwitchToMiniCompanionRequested;
    std::function<void()> onToggleMiniCompanionRequested;
    std::function<void()> onMiniPanelSizeNeedsUpdate;

    // ---- Refresh ------------------------------------------------------------
    Q_INVOKABLE void recomputeMetrics();
    // Today's activity, the sibling's settings, every completed session and
    // the heatmap's 84 days, read anew on the focus files' thread; then the
    // metrics, once the read is back. Asked for while one is away, one more
    // read follows it.
    Q_INVOKABLE void refreshFocusAnalytics();
    // The one way the file is read again: load (a file that cannot be read
    // never replaces what is held; unsaved changes stay on top of what
    // others wrote), metrics and live status.
    void reloadWorkspace();
    // reloadWorkspace and the analytics, as after another process's change.
    Q_INVOKABLE void reloadAfterExternalChange();
    // One of the app's windows was activated: where the workspace file
    // cannot be watched, the moment to look whether another program
    // changed it.
    void windowActivated();
    // Changes whose write failed are held until a write goes through: on the
    // next change, every saveRetryMilliseconds, and at quit.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // A read or write of the workspace, or of a file the user chose, is
    // under way on the store's thread, or waits to be sent there, or a
    // publish's values are not taken yet.
    bool storeBusy() const
    {
        return m_file->writeInFlight() || m_file->readInFlight() || m_publishesInFlight > 0
               || m_file->copiesInFlight() > 0 || m_file->chosenFilesInFlight() > 0;
    }
    // A quit whose save failed kept the workspace here; empty otherwise.
    const QString &recoveryFilePath() const { return m_recoveryFilePath; }
    // A quit whose save failed could keep no recovery copy anywhere: the
    // unsaved changes are lost, and the program says so by its exit status.
    bool shutdownLostChanges() const { return m_shutdownLostChanges; }
    // A job of the store's, the focus files' or the focus bridge's thread
    // was still under way when the quit's bound ran out: what it uses must
    // stay, so the process ends without tearing anything down.
    bool leftWorkUnderWay() const;
    // Waits for the log's lines to be written, a moment at most: the log
    // may lie on the very disk that does not answer.
    void flushLogBriefly() const;
    QString storeNotice() const;

    // ---- Write path, undo and toasts --------------------------------------
    // Applies `change` to the in-memory workspace at once, shows it unsaved
    // and sends it to the store's thread, which re-reads the file, puts it on
    // top of what others wrote, writes and notifies; what was written comes
    // back and is merged with what changed meanwhile. With both labels
    // given, what `change` did is an undo step. False when a toast about the
    // write (a failure, a file kept aside or found missing) was shown before
    // this returned, and the caller shows no success toast; a write that
    // ends later says what it must then, over the caller's toast.
    bool mutateWorkspace(const std::optional<QString> &undoLabelEN, const std::optional<QString> &undoLabelTR,
                         const std::function<void(TaskWorkspaceSnapshot &)> &change);
    // Undo and redo put back only the records of their step, on the file as
    // it is now: what other writers changed since stays.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void showToast(const QString &message, bool isError);
    // Stops the built-in timer and ambient sound, saves unsaved changes (a
    // save that fails keeps them in "workspace.json.recovered-<UTC time>"
    // beside the file, or in the app's own folder, or in a fallback folder
    // when those refuse; "recovered-changes-" when what the app holds are
    // only the changes made since it started, over a file it could not
    // read), and removes the live files. Safe to call twice.
    Q_INVOKABLE void prepareForShutdown();

    // ---- Task operations --------------------------------------------------
    // Captures natural-language text; the created task as the store returned
    // it (before a pin), or nothing for blank text.
    std::optional<PelkTaskItem> quickAddTask(const QString &rawText, TaskStatus defaultStatus, bool pinToday);
    void updateTask(const QUuid &id, const std::function<void(PelkTaskItem &)> &change);
    void setTaskStatus(const QUuid &id, TaskStatus status);
    void completeTask(const QUuid &id);
    void toggleTaskCompletion(const QUuid &id);
    void moveTaskToQuadrant(const QUuid &id, EisenhowerQuadrant quadrant);
    void deleteTask(const QUuid &id);
    void addSubtask(const QUuid &id, const QString &title);
    void removeSubtask(const QUuid &taskID, const QUuid &subtaskID);
    // The checklist tick of every view: one store turn that flips the
    // subtask and notifies the peers, then a full reload, metrics and
    // telemetry. No undo entry; a failed write is reported like any other.
    void toggleSubtask(const QUuid &taskID, const QUuid &subtaskID);
    void addDependency(const QUuid &taskID, const QUuid &blockedBy);
    void removeDependency(const QUuid &taskID, const QUuid &blockerID);

    // ---- Day planning -------------------------------------------------------
    Q_INVOKABLE void rolloverOverdueTasksToToday();
    Q_INVOKABLE void rolloverUnfinishedTodayToTomorrow();
    // Auto-timeboxes the selected day.
    Q_INVOKABLE void autoTimeboxToday();
    Q_INVOKABLE void autoTimeboxTomorrow();
    void addManualTimeBlock(const PelkTaskItem &task, int startHour, int startMinute);
    void removeTimeBlock(const QUuid &id);
    Q_INVOKABLE void clearSelectedDayTimeBlocks();

    // ---- Projects, templates and the rules sync ----------------------------
    void createProject(const QString &name, const QString &summary, quint32 colorHex, const QString &symbolName,
                       bool isBillable, double hourlyRate, FocusCategory focusCategory, const QString &bundleNeedle,
                       const QString &titleNeedle);
    void archiveProject(const QUuid &id);
    void applyTemplate(TaskTemplatePreset preset, const std::optional<QUuid> &projectID);
    Q_INVOKABLE void syncProjectsToPelkFocus();

    // ---- Focus ----------------------------------------------------------------
    // The task by value: callers find it in the workspace that starting the
    // focus replaces, so a reference into it would be left dangling.
    void startFocusOnTask(PelkTaskItem task, std::optional<qint64> durationMinutesOverride, bool triggerAutoMini);
    Q_INVOKABLE void startFocusOnTask(const QString &taskID, bool triggerAutoMini = true);
    Q_INVOKABLE void startFocusOnNextBestTask();
    void startFocusOnTimeBlock(const TimeBlockSlot &block);

    // ---- Files and the clipboard -------------------------------------------
    Q_INVOKABLE void exportMarkdownToDisk();
    Q_INVOKABLE void exportCSVToDisk();
    Q_INVOKABLE void exportWorkspaceJSON();
    Q_INVOKABLE void importWorkspaceJSON();
    Q_INVOKABLE void copyMarkdownSummary();
    Q_INVOKABLE void copyDailyShutdownStandupMarkdown();

    // ---- Settings ---------------------------------------------------------------
    void updateSettings(const std::function<void(TaskWorkspaceSettings &)> &change);
    Q_INVOKABLE void saveMiniPanelPosition(double x, double y);
    Q_INVOKABLE void toggleLaunchAtLogin(bool enabled);

    // ---- Filters and derived values --------------------------------------
    const QList<PelkTaskItem> &filteredTasks() const;
    qint64 countForLens(TaskSmartLens lens) const;
    Q_INVOKABLE int countForLens(const QString &lens) const;
    Q_INVOKABLE void clearAllFilters();
    const QList<PelkTaskItem> &overdueTasks() const;
    const std::optional<PelkTaskItem> &nextBestTask() const;
    qint64 inProgressCount() const;
    // Today's open tasks of the whole workspace: what the suite and the
    // status item are told, whatever the studio's search and filters show.
    qint64 openTodayCount() const;
    std::optional<PelkTaskItem> selectedTask() const;
    const QList<TaskProject> &activeProjects() const;
    std::optional<TaskProject> project(const std::optional<QUuid> &id) const;
    const DailyShutdownSummary &dailyShutdownSummary() const;
    const QList<CompletedFocusSession> &completedFocusSessionsForSelectedDay() const;
    const QList<TimeBlockSlot> &blocksForSelectedDay() const;
    // Today's list (the scheduling engine's) of the filtered tasks.
    const QList<PelkTaskItem> &todayTasksOfFiltered() const;

    // How often each engine ran for the derived values; tests check that an
    // unchanged input is not computed twice.
    struct DerivedComputations {
        int filter = 0;
        int lensCounts = 0;
        int rankedQueue = 0;
        int todayList = 0;
        int dailyShutdown = 0;
        // Today lists the publishes evaluated on the store's thread.
        int publishedTodayLists = 0;
    };
    const DerivedComputations &derivedComputations() const { return m_computations; }

    // ---- Live status, tile and status-item title --------------------------
    // Writes the live status (announced) and the live tile (not announced).
    // Both are built on the store's thread, with the metrics and the derived
    // values they read; those are then taken here for as long as what they
    // were computed from is still what is held.
    Q_INVOKABLE void publishTaskTelemetry();
    PelkTaskLiveStatus buildLiveStatus() const;
    PelkLiveActivityTile buildLiveTile() const;
    QString menuBarBadgeTitle() const;
    const std::optional<QRectF> &liveMiniPanelFrame() const { return m_liveMiniPanelFrame; }
    const std::optional<QRectF> &liveStudioWindowFrame() const { return m_liveStudioWindowFrame; }
    // Store the frame and republish, only when it differs from the stored one.
    void updateLiveMiniPanelFrame(const std::optional<QRectF> &frame);
    void updateLiveStudioWindowFrame(const std::optional<QRectF> &frame);

Q_SIGNALS:
    void workspaceChanged();
    void workspaceLoadedChanged();
    void activeTabChanged();
    void selectedTaskIDChanged();
    void selectedLensChanged();
    void selectedProjectFilterIDChanged();
    void selectedPriorityFilterChanged();
    void selectedTagFilterChanged();
    void searchQueryChanged();
    void selectedDayKeyChanged();
    void isPresentingCommandPaletteChanged();
    void isPresentingDailyShutdownChanged();
    void todayFocusSlicesChanged();
    void completedFocusSessionsChanged();
    void focusSummaryChanged();
    void heatmapSummaryChanged();
    void metricsChanged();
    void currencySymbolChanged();
    void canUndoChanged();
    void canRedoChanged();
    void languageChanged();
    void launchAtLoginChanged();
    void desktopSupportChanged();
    void toastMessageChanged();
    void storeNoticeChanged();
    void toastIsErrorChanged();
    // Whenever the status-item title may read differently: a workspace, a
    // filter, the sibling's status, the built-in timer or the day changed.
    void menuBarBadgeTitleChanged();
    // Whenever any derived list may read differently.
    void derivedValuesChanged();
    // The local day changed (the view model noticed midnight).
    void dayChanged();
    void unsavedChangesChanged();

private:
    using HeldForTurn = StudioWorkspaceFile::HeldForTurn;
    using TurnFindings = StudioWorkspaceFile::TurnFindings;
    using StoreRead = StudioWorkspaceFile::StoreRead;
    using TurnResult = StudioWorkspaceFile::TurnResult;
    // An import's one turn: the copy of what it replaces, then the backup.
    using ImportTurn = StudioWorkspaceFile::ImportTurn;
    void importDecodedWorkspace(TaskWorkspaceSnapshot decoded);
    void takeImportResult(const ImportTurn &import, const HeldForTurn &held, quint64 sentAt,
                          const TaskWorkspaceSnapshot &decoded);
    // The write of what is held, on the store's thread; false when it was
    // not written (yet).
    bool sendHeldWorkspace(bool quietFailure);
    void takeTurnResult(TurnResult result, const HeldForTurn &held, quint64 sentAt, bool quietFailure);
    // `ifChanged`: only when the file no longer holds what the store last
    // read or wrote (a write heard of may be the app's own).
    void requestRead(bool ifChanged = false);
    void takeReadResult(TaskWorkspaceSnapshot read, StoreRead found, bool sameAsHeld);
    void readAgainAfterRefusedFirstRead(const StoreRead &found);
    // Results already back from the store's thread, taken now (at quit).
    void takeQueuedResults();
    HeldForTurn heldForTurn();
    // setWorkspace for a workspace whose unchanged records already share
    // what is held: a change made here, or one the store's thread shared.
    void replaceWorkspace(TaskWorkspaceSnapshot workspace);
    void loadWorkspaceFromStore();
    void noteLoadedWorkspace();
    void noteUnreadableFile(WorkspaceFileState state);
    void noteDamagedText();
    // What the window knows of a write turn as it takes it.
    StudioWriteTurns::Seen seenOfTurn(bool quietFailure, bool changedSinceTurn) const;
    // Shows what a write turn came to: the unsaved state, the retry, the
    // recovery copy, the log lines and the toast. False when it said
    // something, or did not go through.
    bool tellWriteOutcome(const StudioWriteOutcome &outcome);
    void tell(const StudioWriteOutcome::Telling &telling);
    void setUnsaved(bool unsaved);
    void workspaceFileTakenAway();
    // True while a vanished file is still given its grace (started here when
    // it was not yet); false once the grace is over and it is still gone.
    bool waitForReplacementOfVanishedFile();
    bool saveUnsavedChanges(bool quietFailure);
    // Writes what the app holds back to a file taken away; not a change of
    // the user's, so never shown as unsaved while another writer holds the lock.
    void writeBackHeldWorkspace();
    bool writeHeldWorkspace(bool quietFailure);
    // `atQuit`: the copy is the last word on what the app holds; otherwise it
    // is written while the file cannot be read, and the changes stay unsaved
    // for when it can.
    using RecoveryCopyRequest = StudioWorkspaceFile::RecoveryCopyRequest;
    using RecoveryCopyKept = StudioWorkspaceFile::RecoveryCopyKept;
    using EarlierCopies = StudioWorkspaceFile::EarlierCopies;
    std::optional<RecoveryCopyRequest> recoveryCopyRequest();
    // Notes and logs a copy kept; false (said in the log) when none was.
    bool tookRecoveryCopy(const RecoveryCopyRequest &request, const RecoveryCopyKept &kept, bool atQuit);
    // At quit: the copy is the last word on what the app holds.
    bool keepRecoveryCopy();
    // The quit's copy on a local disk, off the workspace's folder; its path,
    // or empty when none could be written by `deadline`.
    QString keepLocalQuitCopy(std::chrono::steady_clock::time_point deadline);
    // What a quit could not hand on, kept as a KeptCopies kind on a local
    // disk; bounded all the same, since the quit ends whatever the disk does.
    KeptCopies::Kept keepAtQuit(const QString &prefix, const QByteArray &bytes,
                                std::chrono::steady_clock::time_point deadline) const;
    // Said where it is seen whatever the disk allows (the log may be on the
    // very disk that failed): the log and standard error.
    void logAndSay(PelkLogLevel level, const QString &category, const QString &line) const;
    // Changes an earlier quit kept go on top of what the first read found,
    // as that session's save would have put them, and are saved as ours.
    void putBackKeptChanges();
    // The copies put back once a write holding them has landed (or, at a
    // quit, once a newer copy holds them too); `by` bounds it at a quit.
    void removeKeptChangesPutBack(std::optional<std::chrono::steady_clock::time_point> by);
    // The quit's save: the turn sent, a local copy kept when the store has
    // not answered by `localCopyBy`, and nothing waited for past `deadline`.
    void saveAtQuit(bool storeAnswered, std::chrono::steady_clock::time_point localCopyBy,
                    std::chrono::steady_clock::time_point deadline);
    void stopWorkers(std::chrono::steady_clock::time_point deadline);
    // Copies earlier sessions left, found on the store's thread.
    void noteEarlierRecoveryCopies();
    void showEarlierRecoveryCopies(const EarlierCopies &found);
    void setUnreadableNotice(const QString &en, const QString &tr);
    void restoreHistoryEntry(bool forward);
    static QString idText(const std::optional<QUuid> &id);
    static std::optional<QUuid> idFromText(const QString &text);
    void setCanUndoRedo();
    void setToastMessage(std::optional<QString> message);
    void setToastIsError(bool value);
    void filtersChanged();
    void invalidateDerived();
    void wireFocusBridgeCallbacks();
    void creditStandaloneSession(const std::optional<QUuid> &taskID, double seconds);
    // The sibling's focus storage keeps state of its own (sessions waiting
    // to be written, what its last read found): it is touched on the focus
    // files' thread only, by `job`, after every job posted before it; `done`
    // then runs on this thread.
    // `keep`: what the quit does with the job's work when it never began
    // (see PelkOrderedWorker::stop).
    void postFocusJob(std::function<void(FocusStorageService &)> job, std::function<void()> done,
                      std::function<void()> keep = {});
    // Finished sessions sent to the history and not yet known written there,
    // by the serial of the job that sent them; a job that found nothing
    // left waiting confirms every session sent before it.
    void confirmSessionsUpTo(quint64 serial);
    // The quit's copy of sessions the history never got, on a local disk,
    // where the next start's first refresh finds them; its path or empty.
    QString keepUnwrittenSessions(std::chrono::steady_clock::time_point deadline);
    struct FocusAnalyticsRead;
    // What the first refresh did with rules syncs an earlier quit kept, in the log.
    void sayKeptRulesApplied(const KeptProjectRules::Applied &applied);
    void takeFocusAnalytics(FocusAnalyticsRead read);
    // A session the built-in timer finished, appended to the history there.
    void recordFinishedSession(const CompletedFocusSession &session);
    // At quit: sessions still waiting for the history get a last try, waited
    // for at most `limit`; what still is not written is said. Rules syncs
    // not back by then are kept (keepUnsyncedProjectRules).
    void writeWaitingFocusSessions(std::chrono::steady_clock::time_point deadline);
    // The quit's copy of rules syncs whose job never came back, on a local
    // disk, where the next start's first refresh merges them; said either way.
    void keepUnsyncedProjectRules(std::chrono::steady_clock::time_point deadline);
    // After a merge of rules into the sibling's settings: it re-reads them
    // when it runs.
    void tellPelkFocusOfNewRules();
    // Writes `content` to a file the user chooses, on the store's thread; the
    // toast tells the outcome once the write is back.
    void exportToChosenFile(const QString &proposedName, const QString &nameFilter,
                            const std::function<QByteArray()> &content, const QString &successEN,
                            const QString &successTR);
    void exportToPath(const QString &path, const std::function<QByteArray()> &content, const QString &successEN,
                      const QString &successTR);
    // Reads the backup at `path` on the store's thread, then imports it.
    void importFromPath(const QString &path);
    QString markdownReport() const;
    void connectBridgeSignals();
    void scheduleMidnight();
    void midnightPassed();
    QString dayKeyNow() const;

    // Key of the inputs a cached derived value was computed from.
    struct DerivedKey {
        quint64 workspace = 0;
        quint64 filters = 0;
        quint64 analytics = 0;
        quint64 selectedDay = 0;
        QString day;
        bool operator==(const DerivedKey &) const = default;
    };
    template <typename T>
    struct Cached {
        std::optional<DerivedKey> key;
        T value{};
    };
    DerivedKey derivedKey(bool workspace, bool filters, bool analytics, bool selectedDay, bool day) const;
    // What a publish computed on the store's thread, with the keys of what
    // it read, for the caches and the metrics.
    struct PublishedValues {
        DerivedKey filtered;   // workspace, filters and day
        DerivedKey nextBest;   // workspace and day
        DerivedKey inProgress; // workspace
        quint64 analytics = 0;
        QList<PelkTaskItem> filteredTasks;
        QList<PelkTaskItem> todayOfFiltered;
        qint64 openTodayCount = 0;
        int todayLists = 0;
        std::optional<PelkTaskItem> nextBestTask;
        qint64 inProgressCount = 0;
        CombinedProductivityMetrics metrics;
    };
    void takePublishedValues(PublishedValues values);
    // No filter leaves a task out: the studio's today list is then the
    // workspace's, and one evaluation gives both it and the open count.
    static bool filtersShowAll(TaskSmartLens lens, const std::optional<QUuid> &project,
                               const std::optional<TaskPriority> &priority, const std::optional<QString> &tag,
                               const QString &search);
    static PelkTaskLiveStatus liveStatus(const QDateTime &at, qint32 pid, const PublishedValues &values,
                                         const std::optional<QRectF> &miniFrame,
                                         const std::optional<QRectF> &studioFrame, bool docked);
    static PelkLiveActivityTile liveTile(const QDateTime &at, qint32 pid, const PublishedValues &values);

    TaskStudioEnvironment m_environment;
    PelkAppLogger *m_logger = nullptr;

    TaskWorkspaceSnapshot m_workspace;
    quint64 m_workspaceRevision = 0;
    quint64 m_filterRevision = 0;
    quint64 m_analyticsRevision = 0;
    quint64 m_selectedDayRevision = 0;
    TaskStudioTab m_activeTab = TaskStudioTab::today;
    std::optional<QUuid> m_selectedTaskID;
    TaskSmartLens m_selectedLens = TaskSmartLens::allActive;
    std::optional<QUuid> m_selectedProjectFilterID;
    std::optional<TaskPriority> m_selectedPriorityFilter;
    std::optional<QString> m_selectedTagFilter;
    QString m_searchQuery;
    QString m_selectedDayKey;
    bool m_isPresentingCommandPalette = false;
    bool m_isPresentingDailyShutdown = false;
    QList<ActivitySlice> m_todayFocusSlices;
    QList<CompletedFocusSession> m_completedFocusSessions;
    std::optional<QString> m_focusHistoryProblem;
    std::optional<QString> m_focusHistoryProblemTR;
    std::optional<FocusSummary> m_focusSummary;
    FocusStreakSummary m_heatmapSummary;
    CombinedProductivityMetrics m_metrics;
    QString m_currencySymbol = QStringLiteral("$");
    FocusSettings m_focusSettings;
    bool m_focusRefreshInFlight = false;
    bool m_focusRefreshAgain = false;
    int m_focusJobsInFlight = 0;
    quint64 m_focusJobSerial = 0;
    QList<std::pair<quint64, CompletedFocusSession>> m_sessionsNotConfirmed;
    // Rules syncs posted and not yet back, by their job's serial, with the
    // projects each was to merge.
    QList<std::pair<quint64, QList<TaskProject>>> m_rulesSyncsNotConfirmed;
    // Sessions and rules syncs an earlier quit kept aside are looked for by
    // the first refresh.
    bool m_keptWorkLookedFor = false;
    // Sessions the focus storage held back, as its last answer said.
    qsizetype m_focusSessionsWaiting = 0;
    bool m_canUndo = false;
    bool m_canRedo = false;
    PelkLanguage m_language;
    bool m_launchAtLogin = false;
    TaskDesktopSupport m_desktopSupport;
    std::optional<QString> m_toastMessage;
    bool m_toastIsError = false;

    TaskUndoHistoryEngine m_undoHistory{undoLimit};
    std::optional<QRectF> m_liveMiniPanelFrame;
    std::optional<QRectF> m_liveStudioWindowFrame;
    std::unique_ptr<TaskFocusBridgeCoordinator> m_focusBridge;
    std::unique_ptr<PelkDistributedNotification> m_externalStoreObserver;
    std::unique_ptr<TaskTimer> m_toastTimer;
    std::unique_ptr<TaskTimer> m_midnightTimer;
    QString m_currentDayKey; // the local day the midnight timer last saw

    // What is held came from no file: the start met a file that could not
    // be read, and no write of ours has gone through since.
    bool m_holdShutdownSave = false;
    // Memory holds changes the file lacks because their write failed.
    bool m_unsaved = false;
    bool m_loadedOnce = false;
    // The damaged-text warning last shown, so one bad string is told once.
    QString m_shownReadWarning;
    std::unique_ptr<TaskTimer> m_saveRetryTimer;
    std::unique_ptr<TaskTimer> m_vanishedGraceTimer;
    std::unique_ptr<TaskTimer> m_firstReadRetryTimer;
    // The log said once that the first read met a file another program was writing.
    bool m_loggedRefusedFirstRead = false;
    bool m_vanishedGraceOver = false;
    QString m_recoveryFilePath;
    // The workspace revision the recovery copy holds.
    std::optional<quint64> m_recoveryCopyRevision;
    QString m_unreadableNoticeEN;
    QString m_unreadableNoticeTR;
    QString m_recoveryNoticeEN;
    // Kept changes of earlier quits: found and waiting for the first read,
    // put back and waiting for their write to land (from revision on), and
    // those that cannot be put back into this workspace.
    QList<std::pair<QString, KeptWorkspaceChanges::Changes>> m_keptChangesWaiting;
    QStringList m_keptChangesPutBack;
    quint64 m_keptChangesRevision = 0;
    QStringList m_keptChangesLeft;
    bool m_keptChangesLookedFor = false;
    QString m_recoveryNoticeTR;
    bool m_shutdownLostChanges = false;
    // What the first load found at the workspace path: a file it could not
    // read means that what is held are only the changes made since.
    WorkspaceFileState m_startState{};
    // The store's thread, the file's watch, the reads and turns sent there
    // and what the file is known to hold between them.
    std::unique_ptr<StudioWorkspaceFile> m_file;
    // The sibling focus app's files are read and written on a thread of
    // their own: a slow folder of theirs never holds a save of the
    // workspace, nor a slow workspace their reads.
    std::unique_ptr<PelkOrderedWorker> m_focusWorker;
    int m_publishesInFlight = 0;
    // Toasts about writes said so far, so a change can tell whether its
    // own write already said something.
    quint64 m_writeToasts = 0;
    // What the store said of the turn last taken, and the last read of the
    // file, by a read or a turn.
    WorkspaceWriteOutcome m_turnOutcome;
    StoreRead m_lastRead;

    mutable Cached<QList<PelkTaskItem>> m_filteredTasks;
    mutable Cached<QList<qint64>> m_lensCounts;
    mutable Cached<QList<PelkTaskItem>> m_overdueTasks;
    mutable Cached<std::optional<PelkTaskItem>> m_nextBestTask;
    mutable Cached<qint64> m_inProgressCount;
    mutable Cached<qint64> m_openTodayCount;
    mutable Cached<QList<TaskProject>> m_activeProjects;
    mutable Cached<DailyShutdownSummary> m_dailyShutdown;
    mutable Cached<QList<CompletedFocusSession>> m_sessionsForSelectedDay;
    mutable Cached<QList<TimeBlockSlot>> m_blocksForSelectedDay;
    mutable Cached<QList<PelkTaskItem>> m_todayOfFiltered;
    mutable DerivedComputations m_computations;
};
