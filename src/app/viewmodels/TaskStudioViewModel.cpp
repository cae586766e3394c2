#include "TaskStudioViewModel.h"

#include "engine/WorkspaceMerge.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "engine/TaskAnalyticsEngine.h"
#include "foundation/PelkAppLogger.h"
#include "localization/PelkLocalizationStore.h"
#include "models/WorkspaceRecordSharing.h"
#include "services/FocusStorageService.h"
#include "services/PelkDistributedNotification.h"
#include "services/SharedProductivityStore.h"
#include "foundation/PelkOrderedWorker.h"
#include "StudioNoticeText.h"
#include "WorkspaceFailureText.h"

#include <QPointer>

#include <algorithm>

QString TaskStudioViewModel::idText(const std::optional<QUuid> &id)
{
    return id ? id->toString(QUuid::WithoutBraces).toUpper() : QString();
}

std::optional<QUuid> TaskStudioViewModel::idFromText(const QString &text)
{
    const QUuid id = QUuid::fromString(text.trimmed());
    if (id.isNull())
        return std::nullopt;
    return id;
}

TaskStudioViewModel::TaskStudioViewModel(TaskStudioEnvironment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_workspace(TaskWorkspaceSnapshot::empty(QDateTime()))
{
    Q_ASSERT(m_environment.store && m_environment.focusStorage && m_environment.telemetryBus);
    // The studio writes the workspace many times a session; a turn that finds
    // its own last write on disk need not decode it again.
    m_environment.store->setKeepsWrittenDocument(true);
    // A save waits a moment for another writer's lock on the store's own
    // thread, and never on the caller's; one refused for it stays unsaved
    // and is tried again.
    m_environment.store->setLockTimeout(std::chrono::milliseconds(
        m_environment.storeOnCallerThread ? 0 : storeThreadLockWaitMilliseconds));
    if (!m_environment.clock)
        m_environment.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.calendar)
        m_environment.calendar = [] { return Calendar::current(); };
    if (!m_environment.timerFactory)
        m_environment.timerFactory = qtTaskTimerFactory();
    m_logger = m_environment.logger ? m_environment.logger : &PelkAppLogger::shared(QStringLiteral("PelkTask"));

    // The day, language and timers come first: loading the workspace below may
    // already show a toast about an earlier session's recovery copies.
    m_currentDayKey = dayKeyNow();
    m_selectedDayKey = m_currentDayKey;
    m_heatmapSummary = FocusStreakSummary::empty(now(), calendar());
    m_language = m_environment.language;
    m_launchAtLogin = m_environment.isLaunchAtLoginEnabled && m_environment.isLaunchAtLoginEnabled();
    m_toastTimer = m_environment.timerFactory();
    m_midnightTimer = m_environment.timerFactory();
    m_saveRetryTimer = m_environment.timerFactory();
    m_vanishedGraceTimer = m_environment.timerFactory();
    m_firstReadRetryTimer = m_environment.timerFactory();
    // The file's own thread and watch come before the first read: a file
    // taken away or written right after it is still seen.
    StudioWorkspaceFile::Callbacks fileCallbacks;
    fileCallbacks.held = [this]() -> const TaskWorkspaceSnapshot & { return m_workspace; };
    fileCallbacks.revision = [this] { return m_workspaceRevision; };
    fileCallbacks.readBack = [this](TaskWorkspaceSnapshot read, StoreRead found, bool sameAsHeld) {
        takeReadResult(std::move(read), std::move(found), sameAsHeld);
    };
    fileCallbacks.takenAway = [this] { workspaceFileTakenAway(); };
    m_file = std::make_unique<StudioWorkspaceFile>(*m_environment.store, m_environment.storeOnCallerThread, this,
                                                   *m_logger, std::move(fileCallbacks));
    m_focusWorker = std::make_unique<PelkOrderedWorker>(m_environment.storeOnCallerThread
                                                               ? PelkOrderedWorker::Mode::callerThread
                                                               : PelkOrderedWorker::Mode::ownThread,
                                                           QStringLiteral("focus files"));

    // Start from the workspace as the file holds it, so the first metrics and
    // the bridge's first look at the focus session agree with the disk.
    loadWorkspaceFromStore();
    noteEarlierRecoveryCopies();
    m_metrics = TaskAnalyticsEngine::computeMetrics(m_workspace, {}, now(), calendar());

    // The bridge shares our clock, stores and timers, so a session it runs and
    // the days we show never disagree on what time it is.
    TaskFocusBridgeEnvironment bridgeEnvironment = m_environment.bridge;
    // Seams left out are the programs' own, never nothing.
    if (!bridgeEnvironment.commandSender || !bridgeEnvironment.siblingProbe || !bridgeEnvironment.chime) {
        const TaskFocusBridgeEnvironment standard = TaskFocusBridgeEnvironment::standard(*m_environment.focusStorage);
        if (!bridgeEnvironment.commandSender)
            bridgeEnvironment.commandSender = standard.commandSender;
        if (!bridgeEnvironment.siblingProbe)
            bridgeEnvironment.siblingProbe = standard.siblingProbe;
        if (!bridgeEnvironment.chime)
            bridgeEnvironment.chime = standard.chime;
    }
    bridgeEnvironment.clock = m_environment.clock;
    bridgeEnvironment.telemetryBus = m_environment.telemetryBus;
    bridgeEnvironment.focusStorage = m_environment.focusStorage;
    QPointer<TaskStudioViewModel> self(this);
    bridgeEnvironment.recordSession = [self](const CompletedFocusSession &session) {
        if (self)
            self->recordFinishedSession(session);
    };
    if (!bridgeEnvironment.timerFactory)
        bridgeEnvironment.timerFactory = m_environment.timerFactory;
    if (!bridgeEnvironment.logger)
        bridgeEnvironment.logger = m_logger;
    m_focusBridge = std::make_unique<TaskFocusBridgeCoordinator>(std::move(bridgeEnvironment));
    wireFocusBridgeCallbacks();
    connectBridgeSignals();

    // Published only once the bridge is wired: the focus figures read its
    // session, and listeners may ask the bridge as soon as they hear.
    refreshFocusAnalytics();
    publishTaskTelemetry();

    // Other processes' changes; the store drops our own notifications. Watched
    // last, so a change that lands during start-up finds us whole.
    m_externalStoreObserver = m_environment.store->observeExternalChanges([self] {
        if (self)
            self->reloadAfterExternalChange();
    });
    scheduleMidnight();
}

TaskStudioViewModel::~TaskStudioViewModel()
{
    // The store's thread ends its job before what the job reads goes.
    m_file.reset();
    m_focusWorker.reset();
}

QDateTime TaskStudioViewModel::now() const
{
    return m_environment.clock();
}

Calendar TaskStudioViewModel::calendar() const
{
    return m_environment.calendar();
}

QString TaskStudioViewModel::dayKeyNow() const
{
    return FocusStorageService::dayKey(now(), calendar());
}

QString TaskStudioViewModel::todayDayKey() const
{
    return dayKeyNow();
}

QString TaskStudioViewModel::text(const QString &en, const QString &tr) const
{
    return pelkText(en, tr, m_language);
}

// ---- Loading ----------------------------------------------------------------

void TaskStudioViewModel::loadWorkspaceFromStore()
{
    requestRead();
}

void TaskStudioViewModel::requestRead(bool ifChanged)
{
    m_file->requestRead(ifChanged);
}

void TaskStudioViewModel::windowActivated()
{
    m_file->windowActivated();
}

void TaskStudioViewModel::takeReadResult(TaskWorkspaceSnapshot read, StoreRead found, bool sameAsHeld)
{
    if (!m_loadedOnce && found.failure.kind == WorkspaceFailure::Kind::fileChanging) {
        // Another program was half-way through writing the file: that says
        // nothing of what it holds. The views go on saying they are reading,
        // and the first read the app can use is still the first.
        readAgainAfterRefusedFirstRead(found);
        return;
    }
    m_firstReadRetryTimer->stop();
    m_lastRead = std::move(found);
    const WorkspaceFileState state = m_lastRead.state;
    const bool first = !m_loadedOnce;
    m_loadedOnce = true;
    if (first)
        m_startState = state;
    const bool unreadable = m_lastRead.unreadable;
    m_file->noteTakenAway();
    // A file that replaced ours whole (a sync tool) is read as any other
    // writer's change; only another writer's new start is told apart, by
    // what it holds, whether or not the file was seen going.
    const bool newStart = !first && m_file->heldFromFile() && state == WorkspaceFileState::readable
                          && StudioWorkspaceFile::isNewStart(m_file->persisted(), read);
    if (state == WorkspaceFileState::readable && !newStart)
        m_file->setTakenAway(false);
    if (state == WorkspaceFileState::readable) {
        // A file is there again: a later loss gets a grace of its own.
        m_vanishedGraceTimer->stop();
        m_vanishedGraceOver = false;
    }
    const bool gone = state == WorkspaceFileState::missing || (m_file->takenAway() && !newStart);
    if (!first && m_file->heldFromFile() && gone && waitForReplacementOfVanishedFile()) {
        // Read again when the grace is over, or when the replacement lands.
    } else if (!first && m_file->heldFromFile()
               && (state == WorkspaceFileState::missing || newStart || m_file->takenAway())) {
        // Gone while the app runs, or replaced by another writer's new
        // file: what the app holds is written back at once (beside what
        // the new file holds), and the toast says so.
        writeBackHeldWorkspace();
    } else if ((first && !m_unsaved) || (!unreadable && !m_unsaved)) {
        if (!sameAsHeld)
            replaceWorkspace(std::move(read));
        noteLoadedWorkspace();
    } else if (first && state == WorkspaceFileState::readable) {
        // Changes made before the first read came back (a capture right
        // after start, on a slow disk): the file is shown at once with them
        // on top, as the save will write them, never the changes alone.
        TaskWorkspaceSnapshot merged = WorkspaceMerge::merge(m_file->persisted(), m_workspace, read);
        m_file->setPersisted(std::move(read));
        m_file->setHeldFromFile(true);
        setWorkspace(std::move(merged));
        noteDamagedText();
        saveUnsavedChanges(true);
    } else if (!unreadable) {
        // Another process wrote while our changes waited (or were on their
        // way): saving is tried again at once, and that turn, away from the
        // window, puts ours on top of theirs and brings back both.
        saveUnsavedChanges(true);
    } else if (state == WorkspaceFileState::notJson && !m_holdShutdownSave) {
        // A file gone bad while the app runs never takes away what it
        // holds. Written at once: the bad bytes are moved aside and the
        // toast names the copy.
        setUnsaved(true);
        saveUnsavedChanges(false);
    } else {
        noteUnreadableFile(state);
    }
    if (first) {
        // Every view said it was reading until now, whatever the file held.
        Q_EMIT workspaceLoadedChanged();
        invalidateDerived();
        putBackKeptChanges();
    }
    // The first read may be back before the bridge is made (the store on
    // the caller's thread): the start publishes once it is.
    // The metrics come with the publish, from the store's thread.
    if (m_focusBridge)
        publishTaskTelemetry();
}

void TaskStudioViewModel::readAgainAfterRefusedFirstRead(const StoreRead &found)
{
    if (!std::exchange(m_loggedRefusedFirstRead, true))
        m_logger->warn(QStringLiteral("The workspace file could not be read yet: ") + m_environment.store->workspacePath()
                           + QStringLiteral(" (") + StudioNoticeText::unreadableReason(found.state, found.failure, std::nullopt)
                           + QStringLiteral("); reading it again shortly"),
                       QStringLiteral("store"));
    // The watch hears the other program's last write; this read comes in case
    // it does not (no watch, or the write was over before the read gave up).
    QPointer<TaskStudioViewModel> self(this);
    m_firstReadRetryTimer->start(std::chrono::milliseconds(refusedFirstReadRetryMilliseconds), false, [self] {
        if (self && !self->m_loadedOnce)
            self->requestRead(false);
    });
}

void TaskStudioViewModel::noteLoadedWorkspace()
{
    m_file->setPersisted(m_workspace);
    m_file->setHeldFromFile(m_file->heldFromFile() || m_lastRead.state == WorkspaceFileState::readable);
    m_holdShutdownSave = m_lastRead.unreadable;
    if (m_holdShutdownSave)
        noteUnreadableFile(m_lastRead.state);
    else
        setUnreadableNotice({}, {});
    noteDamagedText();
}

void TaskStudioViewModel::noteDamagedText()
{
    const std::optional<DamagedTextPlace> place = m_lastRead.damage;
    if (!place)
        return;
    const QString warning = WorkspaceFailureText::damagedTextWarning(*place);
    if (warning == m_shownReadWarning)
        return;
    m_shownReadWarning = warning;
    const QString path = m_environment.store->workspacePath();
    m_logger->warn(path + QStringLiteral(": ") + warning, QStringLiteral("store"));
    showToast(text(StudioNoticeText::damagedTextRead(*place),
                   StudioNoticeText::damagedTextRead(*place, StudioNoticeText::Language::turkish)),
              true);
}

void TaskStudioViewModel::noteUnreadableFile(WorkspaceFileState state)
{
    // Said for as long as it holds, not in a passing toast: what the studio
    // shows meanwhile is not the file, and what is changed goes elsewhere.
    const QString path = m_environment.store->workspacePath();
    const WorkspaceFailure failure = m_lastRead.failure;
    const std::optional<DamagedValue> damaged = m_lastRead.damagedValue;
    const QString problem = WorkspaceFailureText::readProblem(failure);
    const QString whyEN = StudioNoticeText::unreadableReason(state, failure, damaged);
    const QString whyTR = StudioNoticeText::unreadableReason(state, failure, damaged, StudioNoticeText::Language::turkish);
    if (state == WorkspaceFileState::cannotOpen) {
        // Not the content's fault: the file stays where it is, untouched.
        m_logger->error(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + problem, QStringLiteral("store"));
    } else if (state == WorkspaceFileState::notUnderstood && damaged) {
        m_logger->error(QStringLiteral("The workspace file could not be read: ") + path + QStringLiteral(" holds ") + problem,
                        QStringLiteral("store"));
    } else if (state == WorkspaceFileState::notUnderstood && !problem.isEmpty()) {
        // Named as a refused save names it: the value, then where it lies.
        m_logger->error(QStringLiteral("The workspace file could not be read: ") + path + QStringLiteral(" holds ") + problem
                            + QStringLiteral(" that this version does not understand"),
                        QStringLiteral("store"));
    } else {
        m_logger->error(QStringLiteral("The workspace file could not be read: ") + path
                            + (whyEN.isEmpty() ? QString() : QStringLiteral(" (") + whyEN + u')'),
                        QStringLiteral("store"));
    }
    // A file that is not JSON at all is moved aside by the next write; one
    // this version cannot read is never written.
    const bool movedAside = state == WorkspaceFileState::notJson;
    setUnreadableNotice(StudioNoticeText::unreadableFile(path, whyEN, movedAside),
                        StudioNoticeText::unreadableFile(path, whyTR, movedAside, StudioNoticeText::Language::turkish));
}

void TaskStudioViewModel::workspaceFileTakenAway()
{
    m_file->setTakenAway(true);
    // Nothing of the file is held when it was never read (or could not be).
    if (!m_file->heldFromFile() || waitForReplacementOfVanishedFile())
        return;
    writeBackHeldWorkspace();
}

bool TaskStudioViewModel::waitForReplacementOfVanishedFile()
{
    if (std::exchange(m_vanishedGraceOver, false))
        return false;
    if (!m_vanishedGraceTimer->isActive()) {
        // The replacement, when it comes, is heard by the watch and read;
        // the read at the grace's end tells whether one came.
        QPointer<TaskStudioViewModel> self(this);
        m_vanishedGraceTimer->start(std::chrono::milliseconds(vanishedFileGraceMilliseconds), false, [self] {
            if (!self)
                return;
            self->m_vanishedGraceOver = true;
            self->requestRead(false);
        });
    }
    return true;
}

void TaskStudioViewModel::setUnsaved(bool unsaved)
{
    if (unsaved == m_unsaved)
        return;
    m_unsaved = unsaved;
    Q_EMIT unsavedChangesChanged();
}

void TaskStudioViewModel::setWorkspace(TaskWorkspaceSnapshot workspace)
{
    // Undo entries and the last saved copy then hold only their lists.
    WorkspaceRecordSharing::shareUnchanged(workspace, m_workspace);
    replaceWorkspace(std::move(workspace));
}

void TaskStudioViewModel::replaceWorkspace(TaskWorkspaceSnapshot workspace)
{
    m_workspace = std::move(workspace);
    ++m_workspaceRevision;
    Q_EMIT workspaceChanged();
    invalidateDerived();
}

void TaskStudioViewModel::recomputeMetrics()
{
    CombinedProductivityMetrics metrics =
        TaskAnalyticsEngine::computeMetrics(m_workspace, m_todayFocusSlices, now(), calendar());
    if (metrics == m_metrics)
        return;
    m_metrics = std::move(metrics);
    Q_EMIT metricsChanged();
}

void TaskStudioViewModel::reloadWorkspace()
{
    // The metrics and the live status follow once the read is back.
    requestRead();
}

void TaskStudioViewModel::reloadAfterExternalChange()
{
    reloadWorkspace();
    refreshFocusAnalytics();
}

// ---- Plain published state -----------------------------------------------

void TaskStudioViewModel::setActiveTab(TaskStudioTab tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    Q_EMIT activeTabChanged();
}

void TaskStudioViewModel::setActiveTabText(const QString &text)
{
    if (const auto tab = TaskStudioTab::fromRaw(text))
        setActiveTab(*tab);
}

void TaskStudioViewModel::setSelectedTaskID(const std::optional<QUuid> &id)
{
    if (id == m_selectedTaskID)
        return;
    m_selectedTaskID = id;
    Q_EMIT selectedTaskIDChanged();
}

QString TaskStudioViewModel::selectedTaskIDText() const
{
    return idText(m_selectedTaskID);
}

void TaskStudioViewModel::setSelectedTaskIDText(const QString &text)
{
    setSelectedTaskID(idFromText(text));
}

void TaskStudioViewModel::setSelectedDayKey(const QString &dayKey)
{
    if (dayKey == m_selectedDayKey)
        return;
    m_selectedDayKey = dayKey;
    ++m_selectedDayRevision;
    Q_EMIT selectedDayKeyChanged();
    Q_EMIT derivedValuesChanged();
}

void TaskStudioViewModel::setPresentingCommandPalette(bool value)
{
    if (value == m_isPresentingCommandPalette)
        return;
    m_isPresentingCommandPalette = value;
    Q_EMIT isPresentingCommandPaletteChanged();
}

void TaskStudioViewModel::setPresentingDailyShutdown(bool value)
{
    if (value == m_isPresentingDailyShutdown)
        return;
    m_isPresentingDailyShutdown = value;
    Q_EMIT isPresentingDailyShutdownChanged();
}

void TaskStudioViewModel::setLanguage(PelkLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
    Q_EMIT storeNoticeChanged();
}

void TaskStudioViewModel::setLanguageCode(const QString &code)
{
    if (const auto language = PelkLanguage::fromRaw(code))
        setLanguage(*language);
}

// ---- The local day --------------------------------------------------------

void TaskStudioViewModel::scheduleMidnight()
{
    const QDateTime current = now();
    const Calendar cal = calendar();
    const QDateTime next = cal.startOfDay(cal.addingDays(current, 1));
    // At least a second: a timer that fires a hair early finds the old day
    // and simply waits again.
    const qint64 ms = std::max<qint64>(current.msecsTo(next), 1000);
    QPointer<TaskStudioViewModel> self(this);
    m_midnightTimer->start(std::chrono::milliseconds(ms), false, [self] {
        if (self)
            self->midnightPassed();
    });
}

void TaskStudioViewModel::midnightPassed()
{
    const QString day = dayKeyNow();
    if (day != m_currentDayKey) {
        m_currentDayKey = day;
        // Today's activity, the metrics and every "today" in the live files
        // now mean the new day.
        refreshFocusAnalytics();
        publishTaskTelemetry();
        Q_EMIT dayChanged();
        Q_EMIT derivedValuesChanged();
        Q_EMIT menuBarBadgeTitleChanged();
    }
    scheduleMidnight();
}
