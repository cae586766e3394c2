#pragma once
// Delivers suite commands between the suite's applications and lets an
// application receive its own. A command travels as the target's command
// file (one per target; a newer one replaces an unconsumed older one),
// announced by a distributed notification named after the target, or is
// handed to the target's command-line tool, or waits in the file for the
// target that is being launched.
//
// `startListening`, `observeDataChanged` and the continuations of `execute`
// run on the bus's thread (the main thread for the programs). `send` may be
// called from any thread (it waits on the disk, the bus daemon and /proc, so
// a window calls it from a worker), as long as the command-line route is not
// being set at the same time. A
// listener's commands are taken from their file on a thread of the bus's
// own, one take at a time in the order asked, and handed back to the bus's
// thread: the listener never waits on the disk.

#include "PelkSuiteApp.h"
#include "PelkSuiteCommandEnvelope.h"
#include "PelkSuiteCommandKind.h"
#include "PelkSuiteCommandLineRoute.h"
#include "PelkSuiteCommandResult.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class PelkDistributedNotification;
class PelkOrderedWorker;

class PelkSuiteCommandBus final : public QObject {
    Q_OBJECT
public:
    // A pending command older (or further in the future) than this is stale.
    static constexpr double acceptanceWindowSeconds = 25;
    // The delay before a listener takes a command that was waiting for it.
    static constexpr int firstConsumptionDelayMilliseconds = 350;

    static PelkSuiteCommandBus &shared();

    // No base directory: $XDG_DATA_HOME/QuespoOn/SuiteTelemetry/Commands;
    // otherwise <baseDirectory>/Commands. Created on the first write.
    explicit PelkSuiteCommandBus(const std::optional<QString> &baseDirectory = std::nullopt, QObject *parent = nullptr);
    // Waits for a take under way; takes not yet begun are dropped.
    ~PelkSuiteCommandBus() override;

    QString commandsDirectory() const { return m_commandsDirectory; }
    QString commandFilePath(PelkSuiteApp app) const;
    static QString notificationName(PelkSuiteApp app);
    static QString dataChangedNotificationName(PelkSuiteApp app);

    void setCommandLineRoute(PelkSuiteCommandLineRoute route) { m_route = std::move(route); }

    bool enqueue(const PelkSuiteCommandEnvelope &envelope);

    // True when the command was handed to a route, not that the target acted.
    bool send(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
              std::optional<qint32> targetPID = std::nullopt, std::optional<QString> targetName = std::nullopt,
              std::optional<QString> payload = std::nullopt, bool launchIfNeeded = true, bool bringToFront = false);

    QFuture<PelkSuiteCommandResult> execute(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                            std::optional<qint32> targetPID, std::optional<QString> targetName,
                                            std::optional<QString> payload, bool launchIfNeeded, bool bringToFront,
                                            const QStringList &extraCLISearchDirectories, double timeoutSeconds);

    std::optional<PelkSuiteCommandEnvelope> peekPendingCommand(PelkSuiteApp app, const QDateTime &now,
                                                               double maxAgeSeconds = acceptanceWindowSeconds) const;
    std::optional<PelkSuiteCommandEnvelope> consumePendingCommand(PelkSuiteApp app, const QDateTime &now,
                                                                  double maxAgeSeconds = acceptanceWindowSeconds);

    // consumePendingCommand on the command thread, after every take asked
    // before it; an accepted command reaches the handler on the bus's thread
    // while `context` lives. A context gone before the take begins takes
    // nothing.
    void takePendingCommand(PelkSuiteApp app, QObject *context,
                            std::function<void(const PelkSuiteCommandEnvelope &)> handler);
    // Runs `job` on the command thread after every take asked before it, for
    // a test that holds that thread.
    void runOnCommandThread(std::function<void()> job);

    // Each accepted command addressed to `app` reaches the handler once. The
    // returned observation stops when it is destroyed (with it the takes
    // not yet begun); the bus keeps none.
    std::unique_ptr<PelkDistributedNotification> startListening(PelkSuiteApp app,
                                                                 std::function<void(const PelkSuiteCommandEnvelope &)> handler);
    std::unique_ptr<PelkDistributedNotification> observeDataChanged(PelkSuiteApp app, std::function<void()> handler);

private:
    PelkSuiteCommandEnvelope makeEnvelope(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                          std::optional<qint32> targetPID, std::optional<QString> targetName,
                                          std::optional<QString> payload) const;
    static std::optional<PelkSuiteCommandEnvelope> pending(const QString &path, PelkSuiteApp app, const QDateTime &now,
                                                           double maxAgeSeconds, bool consume);
    PelkOrderedWorker &commandWorker();
    bool ensureCommandsDirectory() const;
    void postWakeUp(PelkSuiteApp app) const;
    PelkSuiteCommandResult dispatchInterface(const PelkSuiteCommandEnvelope &envelope, bool launchIfNeeded, bool bringToFront);
    PelkSuiteCommandResult dispatchHeadlessFallback(const PelkSuiteCommandEnvelope &envelope);

    QString m_commandsDirectory;
    PelkSuiteCommandLineRoute m_route;
    // Started by the first take: a program that only sends never has it.
    std::unique_ptr<PelkOrderedWorker> m_commandWorker;
};
