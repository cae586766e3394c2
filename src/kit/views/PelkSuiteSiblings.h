#pragma once
// What the kit's views ask about the sibling applications: whether a
// sibling's tool or desktop entry is on disk, whether it runs, and starting
// it. The programs use the real lookups; tests may script them.

#include "suite/PelkSuiteApp.h"

#include <QString>

#include <functional>
#include <optional>

struct PelkSuiteSiblings {
    std::function<bool(PelkSuiteApp)> isCLIAvailable;
    std::function<bool(PelkSuiteApp)> isInstalled;
    std::function<bool(PelkSuiteApp)> isRunning;
    std::function<std::optional<QString>(PelkSuiteApp)> installedURL;
    // Activates a running sibling, starts an installed one.
    std::function<bool(PelkSuiteApp)> launch;

    static PelkSuiteSiblings system();

    // Its tool is found or its desktop entry is installed (searches the disk).
    bool isReachable(PelkSuiteApp app) const { return isCLIAvailable(app) || isInstalled(app); }
};
