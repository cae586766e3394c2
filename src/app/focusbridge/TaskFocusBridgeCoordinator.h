#pragma once
// The application's one link to the sibling focus application: whether it is
// installed and running and what its live status says, whether its floating
// timer is docked in one of our windows, the hand-over of a focus session on
// a task, and the built-in countdown (with ambient sound) that runs a session
// when the sibling cannot. Main thread only; it knows nothing of the view
// model, which listens through the three callbacks below. The look at the
// sibling itself and the commands sent to it run on a worker thread of the
// bridge's own, in the order asked for, and their outcome is applied here
// when it arrives.

#include "TaskFocusBridgeEnvironment.h"

#include "localization/PelkLanguage.h"
#include "models/PelkTaskItem.h"
#include "models/TaskWorkspaceSettings.h"
#include "suite/PelkFocusLiveStatus.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <chrono>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <atomic>

#include <functional>
#include <memory>
#include <optional>

class PelkDistributedNotification;
class TaskFocusProcessWatch;
class PelkOrderedWorker;

class TaskFocusBridgeCoordinator final : public QObject {
    Q_OBJECT

    Q_PROPERTY(bool isPelkFocusInstalled READ isPelkFocusInstalled NOTIFY isPelkFocusInstalledChanged)
    Q_PROPERTY(bool isPelkFocusRunning READ isPelkFocusRunning NOTIFY isPelkFocusRunningChanged)
    // A map of the status's fields, or null while there is none.
    Q_PROPERTY(QVariant pelkFocusLiveStatus READ pelkFocusLiveStatusValue NOTIFY pelkFocusLiveStatusChanged)
    Q_PROPERTY(bool isFocusDockedInside READ isFocusDockedInside NOTIFY isFocusDockedInsideChanged)
    Q_PROPERTY(QString dockedSurface READ dockedSurface NOTIFY dockedSurfaceChanged)
    // "" while absent.
    Q_PROPERTY(QString incomingFocusHoverTarget READ incomingFocusHoverTargetText NOTIFY incomingFocusHoverTargetChanged)
    // The upper-case identifier, "" while absent.
    Q_PROPERTY(QString standaloneTaskID READ standaloneTaskIDText NOTIFY standaloneTaskIDChanged)
    Q_PROPERTY(QString standaloneTaskTitle READ standaloneTaskTitle NOTIFY standaloneTaskTitleChanged)
    Q_PROPERTY(int standaloneRemainingSeconds READ standaloneRemainingSeconds WRITE setStandaloneRemainingSeconds
                   NOTIFY standaloneRemainingSecondsChanged)
    Q_PROPERTY(int standaloneTotalSeconds READ standaloneTotalSeconds WRITE setStandaloneTotalSeconds
                   NOTIFY standaloneTotalSecondsChanged)
    Q_PROPERTY(bool isStandaloneTimerRunning READ isStandaloneTimerRunning NOTIFY isStandaloneTimerRunningChanged)
    Q_PROPERTY(bool isStandaloneAmbientPlaying READ isStandaloneAmbientPlaying NOTIFY isStandaloneAmbientPlayingChanged)
    // Derived values. "" while there is no running external countdown.
    Q_PROPERTY(QString activeExternalCountdownText READ activeExternalCountdownTextOrEmpty NOTIFY pelkFocusLiveStatusChanged)
    Q_PROPERTY(double standaloneProgress READ standaloneProgress NOTIFY standaloneProgressChanged)

public:
    static constexpr double dockedStatusMaxAgeSeconds = 86400;
    static constexpr double undockedStatusMaxAgeSeconds = 30;
    // A status saying "not docked" is ignored this long after docking: the
    // sibling has not caught up yet.
    static constexpr double dockGraceSeconds = 1.5;
    static constexpr qint64 minimumHandOverMinutes = 5;
    static constexpr qint64 maximumHandOverMinutes = 180;
    static constexpr double shieldToggleTimeoutSeconds = 45;

    // Refreshes the sibling's status once and starts observing the suite's
    // telemetry and dock-hover notifications.
    explicit TaskFocusBridgeCoordinator(TaskFocusBridgeEnvironment environment, QObject *parent = nullptr);
    ~TaskFocusBridgeCoordinator() override;
    // The quit's one stop rule for the bridge's own thread: what was asked
    // of it runs until `deadline`, no longer (see PelkOrderedWorker).
    void stopWork(std::chrono::steady_clock::time_point deadline);
    bool leftWorkUnderWay() const;

    // Published state.
    bool isPelkFocusInstalled() const { return m_isPelkFocusInstalled; }
    bool isPelkFocusRunning() const { return m_isPelkFocusRunning; }
    const std::optional<PelkFocusLiveStatus> &pelkFocusLiveStatus() const { return m_pelkFocusLiveStatus; }
    QVariant pelkFocusLiveStatusValue() const;
    bool isFocusDockedInside() const { return m_isFocusDockedInside; }
    QString dockedSurface() const { return m_dockedSurface; }
    const std::optional<QString> &incomingFocusHoverTarget() const { return m_incomingFocusHoverTarget; }
    QString incomingFocusHoverTargetText() const { return m_incomingFocusHoverTarget.value_or(QString()); }
    const std::optional<QUuid> &standaloneTaskID() const { return m_standaloneTaskID; }
    QString standaloneTaskIDText() const;
    QString standaloneTaskTitle() const { return m_standaloneTaskTitle; }
    int standaloneRemainingSeconds() const { return m_standaloneRemainingSeconds; }
    void setStandaloneRemainingSeconds(int seconds);
    int standaloneTotalSeconds() const { return m_standaloneTotalSeconds; }
    void setStandaloneTotalSeconds(int seconds);
    bool isStandaloneTimerRunning() const { return m_isStandaloneTimerRunning; }
    bool isStandaloneAmbientPlaying() const { return m_isStandaloneAmbientPlaying; }

    // Derived values.
    std::optional<QString> activeExternalCountdownText() const;
    QString activeExternalCountdownTextOrEmpty() const { return activeExternalCountdownText().value_or(QString()); }
    // The built-in session's progress.
    double standaloneProgress() const;
    // Any session's: 1 − remaining ÷ max(total, 1), within 0…1.
    static double sessionProgress(qint64 remainingSeconds, qint64 totalSeconds);
    // "mm:ss" below an hour, "h:mm:ss" from an hour; negative counts as 0.
    static QString formatClock(qint64 seconds);

    // When the built-in session began; kept across pauses.
    const std::optional<QDateTime> &standaloneStartedAt() const { return m_standaloneStartedAt; }
    QDateTime lastDockedAt() const { return m_lastDockedAt; }

    // Status and docking. The look is taken on the bridge's worker and
    // applied when it arrives; asked for while one is under way, one more
    // follows it, however often it was asked for meanwhile.
    Q_INVOKABLE void refreshPelkFocusStatus();
    // Whether a look at the sibling has been applied yet: until then the
    // published state is the initial one, not an answer.
    bool hasLookedAtSibling() const { return m_hasLookedAtSibling; }
    // Whether a look is under way on the worker.
    bool isLookingAtSibling() const { return m_lookInFlight; }
    // At quit: what waits for the look under way (a focus start asked for a
    // moment before) and for the answer of a command sent after it is taken
    // now, waiting at most `limit` in all, so the quit sees the session it
    // begins.
    void settleWaitingSteps(std::chrono::milliseconds limit);
    // "studio" docks into the studio window; anything else into the mini panel.
    Q_INVOKABLE void dockPelkFocusInside(const QString &surface);
    // Sends the timer back out, to the screen point when one is given.
    void undockPelkFocus(std::optional<QPointF> atScreenPoint);
    Q_INVOKABLE void undockPelkFocus() { undockPelkFocus(std::nullopt); }

    // A session control from a companion surface (pause, +5, ambient,
    // complete, the HUD): sent on the bridge's worker, as it looks up the
    // bus, writes the command file and may launch; fire and forget, though
    // the quit's settling waits for it.
    void sendSessionControl(PelkSuiteCommandKind kind, bool launchIfNeeded);

    // Hand-over and commands to the sibling. The hand-over is decided on a
    // fresh look at the sibling, so it happens once that look has arrived.
    void startFocus(const PelkTaskItem &task, const std::optional<QString> &projectName,
                    std::optional<qint64> durationMinutesOverride, const TaskWorkspaceSettings &settings,
                    PelkLanguage language);
    Q_INVOKABLE void openPelkFocusMiniHUD();
    // A look at the sibling, then `launcher` (absent: the sibling's desktop
    // entry, unless it runs already), both on the bridge's worker, in that
    // order: launching asks the bus and reads the desktop entry. Whether it
    // started is not reported.
    void launchPelkFocus(std::function<bool()> launcher = {});
    // Returns at once; the outcome arrives later through onFeedback.
    Q_INVOKABLE void toggleShieldInPelkFocus();

    // The built-in timer and ambient sound.
    void startStandaloneTimer(const std::optional<QUuid> &taskID, const QString &title, qint64 minutes,
                              const TaskWorkspaceSettings &settings);
    Q_INVOKABLE void stopStandaloneTimer();
    void toggleStandaloneTimer(const TaskWorkspaceSettings &settings);
    void toggleStandaloneAmbient(AmbientSoundProfile profile, double volume);
    // A playing sound changes at once; a stopped one stays stopped.
    void configureStandaloneAmbient(AmbientSoundProfile profile, double volume);
    // Asks the sibling to re-read its project rules, without launching it.
    void sendProjectRulesSync();

    // The view model's hooks; each may be empty.
    std::function<void(const std::optional<QUuid> &taskID, double seconds)> onStandaloneSessionCompleted;
    std::function<void(const QString &text, bool isError)> onFeedback;
    // After every change of the docked state made here.
    std::function<void()> onDockStateChanged;

Q_SIGNALS:
    void isPelkFocusInstalledChanged();
    void isPelkFocusRunningChanged();
    void pelkFocusLiveStatusChanged();
    void isFocusDockedInsideChanged();
    void dockedSurfaceChanged();
    void incomingFocusHoverTargetChanged();
    void standaloneTaskIDChanged();
    void standaloneTaskTitleChanged();
    void standaloneRemainingSecondsChanged();
    void standaloneTotalSecondsChanged();
    void isStandaloneTimerRunningChanged();
    void isStandaloneAmbientPlayingChanged();
    void standaloneProgressChanged();
    // After each look at the sibling has been applied.
    void pelkFocusStatusRefreshed();

private:
    // What one look at the sibling found, taken on the worker.
    struct SiblingLook {
        bool installed = false;
        bool running = false;
        std::optional<qint32> owner;
        bool ownerEnded = false;
        // Fresh enough for a docked timer; the undocked limit is applied
        // when the look arrives, as docking may have changed meanwhile.
        std::optional<PelkFocusLiveStatus> status;
    };
    void lookAtSibling(std::function<void()> then);
    // The command goes to the sibling on the bridge's worker, after the looks
    // asked for before it (it scans processes, asks the bus, writes the
    // command file, may launch); `answered`, when given, gets whether it was
    // handed to a route, back on this thread.
    void sendToSibling(PelkSuiteCommandKind kind, std::optional<QString> targetName, std::optional<QString> payload,
                       bool launchIfNeeded, std::function<void(bool sent)> answered = {});
    void siblingLookArrived(const SiblingLook &look);
    void applySiblingLook(const SiblingLook &look);
    void handOverFocus(const PelkTaskItem &task, const std::optional<QString> &projectName,
                       std::optional<qint64> durationMinutesOverride, const TaskWorkspaceSettings &settings,
                       PelkLanguage language);

    // Stores a changed value and notifies; true when it changed.
    template <typename T, typename V>
    bool assign(T &field, V &&value, void (TaskFocusBridgeCoordinator::*changed)())
    {
        if (field == value)
            return false;
        field = std::forward<V>(value);
        Q_EMIT(this->*changed)();
        return true;
    }

    QDateTime now() const;
    void log(const QString &message);
    void feedback(const QString &text, bool isError);
    void dockStateChanged();

    void setInstalled(bool value);
    void setRunning(bool value);
    void setLiveStatus(std::optional<PelkFocusLiveStatus> value);
    void setDocked(bool value);
    void setDockedSurface(const QString &value);
    void setHoverTarget(std::optional<QString> value);
    void setStandaloneTask(const std::optional<QUuid> &taskID, const QString &title);
    void setTimerRunning(bool value);
    void setAmbientPlaying(bool value);

    // False when the process named has already ended.
    bool armTerminationWatch(std::optional<qint32> pid);
    void siblingTerminated();
    void deliverShieldResult(const PelkSuiteCommandResult &result);

    void scheduleStandaloneTimer();
    void dropStandaloneTimer();
    void tickStandaloneTimer();
    void completeStandaloneSession();

    TaskFocusBridgeEnvironment m_environment;
    std::shared_ptr<AmbientAudioSynthesizer> m_ambient;
    PelkAppLogger *m_logger = nullptr;

    bool m_isPelkFocusInstalled = false;
    bool m_isPelkFocusRunning = false;
    std::optional<PelkFocusLiveStatus> m_pelkFocusLiveStatus;
    bool m_isFocusDockedInside = false;
    QString m_dockedSurface = QStringLiteral("mini");
    std::optional<QString> m_incomingFocusHoverTarget;
    std::optional<QUuid> m_standaloneTaskID;
    QString m_standaloneTaskTitle;
    int m_standaloneRemainingSeconds = 1500;
    int m_standaloneTotalSeconds = 1500;
    bool m_isStandaloneTimerRunning = false;
    bool m_isStandaloneAmbientPlaying = false;

    std::unique_ptr<PelkDistributedNotification> m_telemetryObserver;
    std::unique_ptr<PelkDistributedNotification> m_hoverObserver;
    std::unique_ptr<TaskFocusProcessWatch> m_terminationWatch;
    // The last sibling process the watch saw end: a look taken before its
    // end may still name it.
    std::optional<qint32> m_endedPID;
    std::unique_ptr<PelkOrderedWorker> m_statusWorker;
    bool m_hasLookedAtSibling = false;
    bool m_lookInFlight = false;
    bool m_lookAgain = false;
    // Run after the look under way, and after the one that follows it.
    QList<std::function<void()>> m_afterLook;
    QList<std::function<void()>> m_afterNextLook;
    // Sends whose answer has not been taken here yet.
    int m_answersAwaited = 0;
    // Sends posted to the worker and not yet run there (counted on both).
    std::shared_ptr<std::atomic<int>> m_sendsQueued = std::make_shared<std::atomic<int>>(0);
    QDateTime m_lastDockedAt;
    std::unique_ptr<TaskTimer> m_standaloneTimer;
    std::optional<QDateTime> m_standaloneStartedAt;
};
