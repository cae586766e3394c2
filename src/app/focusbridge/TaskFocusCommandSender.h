#pragma once
// How the focus bridge reaches the sibling focus application: the two
// delivery calls of the suite command bus. The programs pass the shared bus
// (TaskFocusCommandBusSender); tests pass a recorder.

#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandKind.h"
#include "suite/PelkSuiteCommandResult.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

class TaskFocusCommandSender {
public:
    virtual ~TaskFocusCommandSender() = default;

    // Synchronous; true when the command was handed to a route.
    virtual bool send(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to, std::optional<qint32> targetPID,
                      std::optional<QString> targetName, std::optional<QString> payload, bool launchIfNeeded,
                      bool bringToFront) = 0;
    // Never blocks the caller; the future may finish on any thread.
    virtual QFuture<PelkSuiteCommandResult> execute(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                                    std::optional<qint32> targetPID, std::optional<QString> targetName,
                                                    std::optional<QString> payload, bool launchIfNeeded,
                                                    bool bringToFront, const QStringList &extraCLISearchDirectories,
                                                    double timeoutSeconds) = 0;
};
