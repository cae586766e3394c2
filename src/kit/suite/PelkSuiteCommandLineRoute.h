#pragma once
// The command-line route of the command bus: a headless command with a
// command-line form runs through the target's own tool. The bus asks
// `isAvailable` (a form exists and the tool is found without extra folders)
// before it chooses the route in `send`, and `run` (blocking, called off the
// main thread) in `execute`, where nothing means "no form or no tool".

#include "PelkSuiteCommandEnvelope.h"
#include "PelkSuiteCommandResult.h"

#include <QStringList>

#include <functional>
#include <optional>

struct PelkSuiteCommandLineRoute {
    std::function<bool(const PelkSuiteCommandEnvelope &)> isAvailable;
    std::function<std::optional<PelkSuiteCommandResult>(const PelkSuiteCommandEnvelope &, const QStringList &extraSearchDirectories,
                                                        double timeoutSeconds)>
        run;

    // The route every bus starts with.
    static PelkSuiteCommandLineRoute standard();
};
