/*
 * Passes both delivery calls to the command bus held by reference, with the arguments in the same
 * order, and returns the bus's own answer. Nothing is kept between calls, so retries, timeouts and
 * routing are left to the bus.
 */
#include "TaskFocusCommandBusSender.h"

#include "suite/PelkSuiteCommandBus.h"

bool TaskFocusCommandBusSender::send(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                     std::optional<qint32> targetPID, std::optional<QString> targetName,
                                     std::optional<QString> payload, bool launchIfNeeded, bool bringToFront)
{
    // The two optional strings came in by value, so they are moved on to spare another copy;
    // neither may be read after this line.
    return m_bus.send(kind, from, to, targetPID, std::move(targetName), std::move(payload), launchIfNeeded, bringToFront);
}

QFuture<PelkSuiteCommandResult> TaskFocusCommandBusSender::execute(PelkSuiteCommandKind kind, PelkSuiteApp from,
                                                                   PelkSuiteApp to, std::optional<qint32> targetPID,
                                                                   std::optional<QString> targetName,
                                                                   std::optional<QString> payload, bool launchIfNeeded,
                                                                   bool bringToFront,
                                                                   const QStringList &extraCLISearchDirectories,
                                                                   double timeoutSeconds)
{
    // The bus's future is returned as it is, without waiting on it, so the interface's promise
    // never to block the caller rests on the bus.
    return m_bus.execute(kind, from, to, targetPID, std::move(targetName), std::move(payload), launchIfNeeded,
                         bringToFront, extraCLISearchDirectories, timeoutSeconds);
}
