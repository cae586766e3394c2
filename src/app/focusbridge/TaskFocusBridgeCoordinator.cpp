// Construction, the sibling's status with its liveness rules, the
// termination watch and docking. Hand-over and the built-in timer live in
// the files beside this one.
#include "TaskFocusBridgeCoordinator.h"

#include <QCoreApplication>

#include "TaskFocusProcessWatch.h"

#include "foundation/PelkOrderedWorker.h"

#include "desktop/AmbientAudioSynthesizer.h"
#include "foundation/PelkAppLogger.h"
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "util/CoreFormat.h"

#include <QPointer>
#include <QTimeZone>
#include <QVariantMap>

namespace {

const QString kBridgeCategory = QStringLiteral("bridge");
constexpr std::chrono::milliseconds kLastSendsLimit{2000};

} // namespace

TaskFocusBridgeCoordinator::TaskFocusBridgeCoordinator(TaskFocusBridgeEnvironment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)),
      m_lastDockedAt(QDate(1, 1, 1).startOfDay(QTimeZone::utc())) // the distant past
{
    Q_ASSERT(m_environment.commandSender && m_environment.siblingProbe && m_environment.telemetryBus
             && m_environment.focusStorage);
    if (!m_environment.clock)
        m_environment.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.timerFactory)
        m_environment.timerFactory = qtTaskTimerFactory();
    m_ambient = m_environment.ambient ? m_environment.ambient : std::make_shared<AmbientAudioSynthesizer>();
    m_logger = m_environment.logger ? m_environment.logger : &PelkAppLogger::shared(QStringLiteral("PelkTask"));
    m_terminationWatch = std::make_unique<TaskFocusProcessWatch>();
    connect(m_terminationWatch.get(), &TaskFocusProcessWatch::ended, this, [this](qint32 pid) {
        m_endedPID = pid;
        siblingTerminated();
    });
    m_statusWorker = std::make_unique<PelkOrderedWorker>(m_environment.statusOnCallerThread
                                                                ? PelkOrderedWorker::Mode::callerThread
                                                                : PelkOrderedWorker::Mode::ownThread,
                                                            QStringLiteral("focus bridge"));

    refreshPelkFocusStatus();

    // Handlers run on this thread after delivery; the observers die with us,
    // and the guards cover a delivery already queued at that moment.
    QPointer<TaskFocusBridgeCoordinator> self(this);
    m_telemetryObserver = m_environment.telemetryBus->observeTelemetryUpdates([self] {
        if (self)
            self->refreshPelkFocusStatus();
    });
    m_hoverObserver = m_environment.telemetryBus->observeFocusDockHover([self](const std::optional<QString> &target) {
        if (self)
            self->setHoverTarget(target);
    });
}

void TaskFocusBridgeCoordinator::stopWork(std::chrono::steady_clock::time_point deadline)
{
    m_statusWorker->stop(deadline);
}

bool TaskFocusBridgeCoordinator::leftWorkUnderWay() const
{
    return m_statusWorker->leftJobUnderWay();
}

TaskFocusBridgeCoordinator::~TaskFocusBridgeCoordinator()
{
    m_telemetryObserver.reset();
    m_hoverObserver.reset();
    m_terminationWatch.reset();
    // A command asked for (the undock at quit) still goes out, within a
    // limit: the worker drops the jobs it has not begun.
    if (m_sendsQueued->load() > 0)
        m_statusWorker->waitUntilIdle(kLastSendsLimit);
    // Waits for a look under way: it reads through the probe and the bus.
    m_statusWorker.reset();
    dropStandaloneTimer();
}

QDateTime TaskFocusBridgeCoordinator::now() const
{
    return m_environment.clock();
}

void TaskFocusBridgeCoordinator::log(const QString &message)
{
    m_logger->info(message, kBridgeCategory);
}

void TaskFocusBridgeCoordinator::feedback(const QString &text, bool isError)
{
    if (onFeedback)
        onFeedback(text, isError);
}

void TaskFocusBridgeCoordinator::dockStateChanged()
{
    if (onDockStateChanged)
        onDockStateChanged();
}

// ------------------------------------------------------------ published state

QVariant TaskFocusBridgeCoordinator::pelkFocusLiveStatusValue() const
{
    if (!m_pelkFocusLiveStatus)
        return {};
    const PelkFocusLiveStatus &s = *m_pelkFocusLiveStatus;
    auto optionalText = [](const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); };
    return QVariantMap{
        {QStringLiteral("timestamp"), s.timestamp},
        {QStringLiteral("senderPID"), s.senderPID},
        {QStringLiteral("isRunning"), s.isRunning},
        {QStringLiteral("isBreak"), s.isBreak},
        {QStringLiteral("sessionModeRaw"), s.sessionModeRaw},
        {QStringLiteral("remainingSeconds"), s.remainingSeconds},
        {QStringLiteral("totalSeconds"), s.totalSeconds},
        {QStringLiteral("currentIntention"), s.currentIntention},
        {QStringLiteral("activeTaskID"), optionalText(s.activeTaskID)},
        {QStringLiteral("activeTaskTitle"), optionalText(s.activeTaskTitle)},
        {QStringLiteral("activeProjectName"), optionalText(s.activeProjectName)},
        {QStringLiteral("isShieldActive"), s.isShieldActive},
        {QStringLiteral("lockedAppsCount"), s.lockedAppsCount},
        {QStringLiteral("blockedDomainsCount"), s.blockedDomainsCount},
        {QStringLiteral("isStrictMode"), s.isStrictMode},
        {QStringLiteral("isAmbientPlaying"), s.isAmbientPlaying},
        {QStringLiteral("focusScorePercent"), s.focusScorePercent},
        {QStringLiteral("completedSessionsToday"), s.completedSessionsToday},
        {QStringLiteral("currentStreakDays"), s.currentStreakDays},
        {QStringLiteral("todayProductiveSeconds"), s.todayProductiveSeconds},
        {QStringLiteral("isDockedInsidePelkTask"), s.isDockedInsidePelkTask},
    };
}

QString TaskFocusBridgeCoordinator::standaloneTaskIDText() const
{
    return m_standaloneTaskID ? CoreFormat::uuidText(*m_standaloneTaskID) : QString();
}

std::optional<QString> TaskFocusBridgeCoordinator::activeExternalCountdownText() const
{
    if (!m_pelkFocusLiveStatus || !m_pelkFocusLiveStatus->isRunning)
        return std::nullopt;
    return formatClock(m_pelkFocusLiveStatus->remainingSeconds);
}

void TaskFocusBridgeCoordinator::setInstalled(bool value)
{
    assign(m_isPelkFocusInstalled, value, &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged);
}

void TaskFocusBridgeCoordinator::setRunning(bool value)
{
    assign(m_isPelkFocusRunning, value, &TaskFocusBridgeCoordinator::isPelkFocusRunningChanged);
}

void TaskFocusBridgeCoordinator::setLiveStatus(std::optional<PelkFocusLiveStatus> value)
{
    assign(m_pelkFocusLiveStatus, std::move(value), &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged);
}

void TaskFocusBridgeCoordinator::setDocked(bool value)
{
    assign(m_isFocusDockedInside, value, &TaskFocusBridgeCoordinator::isFocusDockedInsideChanged);
}

void TaskFocusBridgeCoordinator::setDockedSurface(const QString &value)
{
    assign(m_dockedSurface, value, &TaskFocusBridgeCoordinator::dockedSurfaceChanged);
}

void TaskFocusBridgeCoordinator::setHoverTarget(std::optional<QString> value)
{
    assign(m_incomingFocusHoverTarget, std::move(value), &TaskFocusBridgeCoordinator::incomingFocusHoverTargetChanged);
}

// ------------------------------------------------------------ status

void TaskFocusBridgeCoordinator::refreshPelkFocusStatus()
{
    lookAtSibling({});
}

void TaskFocusBridgeCoordinator::lookAtSibling(std::function<void()> then)
{
    if (m_lookInFlight) {
        // The look under way may have begun before what this asks about:
        // one more follows it, for every request made meanwhile.
        m_lookAgain = true;
        if (then)
            m_afterNextLook.append(std::move(then));
        return;
    }
    if (then)
        m_afterLook.append(std::move(then));
    m_lookInFlight = true;
    auto look = std::make_shared<SiblingLook>();
    m_statusWorker->post(
        this,
        [look, probe = m_environment.siblingProbe, bus = m_environment.telemetryBus, at = now()] {
            // The owner first: a sibling that ends between the two answers
            // then reads as an owner that ended, never as one running with
            // no process to watch.
            look->owner = probe->busOwnerPID();
            look->running = probe->isRunning();
            look->ownerEnded = look->owner && TaskFocusProcessWatch::hasEnded(*look->owner);
            look->status = bus->readFocusStatus(at, dockedStatusMaxAgeSeconds);
            look->installed = probe->isInstalled();
        },
        [this, look] { siblingLookArrived(*look); });
}

void TaskFocusBridgeCoordinator::sendToSibling(PelkSuiteCommandKind kind, std::optional<QString> targetName,
                                               std::optional<QString> payload, bool launchIfNeeded,
                                               std::function<void(bool sent)> answered)
{
    auto sent = std::make_shared<bool>(false);
    std::function<void()> done;
    if (answered) {
        ++m_answersAwaited;
        done = [this, sent, answered = std::move(answered)] {
            --m_answersAwaited;
            answered(*sent);
        };
    }
    ++*m_sendsQueued;
    m_statusWorker->post(
        this,
        [sent, queued = m_sendsQueued, sender = m_environment.commandSender, kind, targetName = std::move(targetName),
         payload = std::move(payload), launchIfNeeded] {
            *sent = sender->send(kind, PelkSuiteApp::pelkTask, PelkSuiteApp::pelkFocus, std::nullopt, targetName,
                                 payload, launchIfNeeded, false);
            --*queued;
        },
        std::move(done));
}

void TaskFocusBridgeCoordinator::sendSessionControl(PelkSuiteCommandKind kind, bool launchIfNeeded)
{
    sendToSibling(kind, std::nullopt, std::nullopt, launchIfNeeded, [](bool) {});
}

void TaskFocusBridgeCoordinator::settleWaitingSteps(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // A step run here may send a command whose answer then decides the
    // rest (the hand-over): that answer is waited for too.
    while ((m_lookInFlight && !(m_afterLook.isEmpty() && m_afterNextLook.isEmpty())) || m_answersAwaited > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero() || !m_statusWorker->waitUntilIdle(left))
            return;
        // The look's answer waits in this thread's queue: taken now.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void TaskFocusBridgeCoordinator::siblingLookArrived(const SiblingLook &look)
{
    m_lookInFlight = false;
    const QList<std::function<void()>> then = std::exchange(m_afterLook, {});
    const bool again = std::exchange(m_lookAgain, false);
    if (again)
        m_afterLook = std::exchange(m_afterNextLook, {});
    applySiblingLook(look);
    if (!m_hasLookedAtSibling)
        m_logger->info(QStringLiteral("First look at PelkFocus: installed=%1, running=%2")
                           .arg(m_isPelkFocusInstalled ? QStringLiteral("true") : QStringLiteral("false"),
                                m_isPelkFocusRunning ? QStringLiteral("true") : QStringLiteral("false")),
                       QStringLiteral("lifecycle"));
    m_hasLookedAtSibling = true;
    Q_EMIT pelkFocusStatusRefreshed();
    for (const std::function<void()> &step : then)
        step();
    if (again && !m_lookInFlight)
        lookAtSibling({});
}

void TaskFocusBridgeCoordinator::applySiblingLook(const SiblingLook &look)
{
    setInstalled(look.installed);
    // The sibling's last notification can arrive after the watch saw it end,
    // while the bus daemon still names the ended process: the watch's verdict
    // stands over that stale answer, also when the look was taken before it.
    if (look.owner && (look.ownerEnded || look.owner == m_endedPID)) {
        siblingTerminated();
        return;
    }
    if (look.running && !armTerminationWatch(look.owner)) {
        m_endedPID = look.owner;
        siblingTerminated();
        return;
    }
    setRunning(look.running);

    // While docked the sibling may sit idle for hours with its timer in our
    // window; only then does an old status still count.
    const double maxAge = m_isFocusDockedInside ? dockedStatusMaxAgeSeconds : undockedStatusMaxAgeSeconds;
    std::optional<PelkFocusLiveStatus> status = look.status;
    if (status && !status->isFresh(now(), maxAge))
        status.reset();
    setLiveStatus(std::move(status));

    if (!m_isFocusDockedInside)
        return;
    if (!m_isPelkFocusRunning) {
        setDocked(false);
        dockStateChanged();
        return;
    }
    if (!m_pelkFocusLiveStatus)
        return;
    const double sinceDocking = m_lastDockedAt.msecsTo(now()) / 1000.0;
    if (!m_pelkFocusLiveStatus->isDockedInsidePelkTask && sinceDocking > dockGraceSeconds) {
        setDocked(false);
        dockStateChanged();
    }
}

bool TaskFocusBridgeCoordinator::armTerminationWatch(std::optional<qint32> pid)
{
    // The pid comes from the bus daemon only: the live-status file is
    // writable by any process of the user, so a pid read there could point
    // the watch at any process.
    if (!pid) {
        m_terminationWatch->clear();
        return true;
    }
    if (m_terminationWatch->watchedPID() == pid)
        return true;
    // The look was taken a moment ago: the process may have ended since,
    // and with nothing left to watch no end would ever be told.
    return m_terminationWatch->watch(*pid) || !TaskFocusProcessWatch::hasEnded(*pid);
}

void TaskFocusBridgeCoordinator::siblingTerminated()
{
    setRunning(false);
    setLiveStatus(std::nullopt);
    setHoverTarget(std::nullopt);
    if (m_isFocusDockedInside) {
        setDocked(false);
        dockStateChanged();
    }
}

// ------------------------------------------------------------ docking

void TaskFocusBridgeCoordinator::dockPelkFocusInside(const QString &surface)
{
    setDockedSurface(surface == u"studio" ? QStringLiteral("studio") : QStringLiteral("mini"));
    setDocked(true);
    m_lastDockedAt = now();
    setHoverTarget(std::nullopt);
    refreshPelkFocusStatus();
    log(u"Docked PelkFocus inside PelkTask (" + m_dockedSurface + u')');
    dockStateChanged();
}

void TaskFocusBridgeCoordinator::undockPelkFocus(std::optional<QPointF> atScreenPoint)
{
    if (!m_isFocusDockedInside && !atScreenPoint)
        return;
    setDocked(false);
    setHoverTarget(std::nullopt);
    std::optional<QString> payload;
    if (atScreenPoint)
        payload = CoreFormat::fixed(atScreenPoint->x(), 1) + u',' + CoreFormat::fixed(atScreenPoint->y(), 1);
    // Local state is undocked whether or not the sibling hears of it.
    sendToSibling(PelkSuiteCommandKind::focusUndockFromTask, std::nullopt, payload, false);
    log(u"Undocked PelkFocus from PelkTask (drop=" + payload.value_or(QStringLiteral("default")) + u')');
    dockStateChanged();
}
