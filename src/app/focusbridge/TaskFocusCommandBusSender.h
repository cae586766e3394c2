/*
 * Adapts a command bus to the sender interface, so that code written against the interface needs
 * no knowledge of the bus.
 */
#pragma once
// The command sender over a suite command bus (the programs' shared one).

#include "TaskFocusCommandSender.h"

// A declaration is enough while the header just holds a reference; the .cpp file includes the full
// type to call it.
class PelkSuiteCommandBus;

class TaskFocusCommandBusSender final : public TaskFocusCommandSender {
public:
    // The bus outlives the sender.
    explicit TaskFocusCommandBusSender(PelkSuiteCommandBus &bus) : m_bus(bus) {}

    bool send(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to, std::optional<qint32> targetPID,
              std::optional<QString> targetName, std::optional<QString> payload, bool launchIfNeeded,
              bool bringToFront) override;
    QFuture<PelkSuiteCommandResult> execute(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                            std::optional<qint32> targetPID, std::optional<QString> targetName,
                                            std::optional<QString> payload, bool launchIfNeeded, bool bringToFront,
                                            const QStringList &extraCLISearchDirectories, double timeoutSeconds) override;

private:
    // Not owned. As a reference it can't be null or reseated, which also leaves the sender without
    // assignment.
    PelkSuiteCommandBus &m_bus;
};
