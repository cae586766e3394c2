#pragma once
// The two ways the kit's views drive a sibling utility.
//
// Headless work goes through the command bus's execute (the sibling's tool,
// or a running sibling without a window) and its result comes back on the
// application's thread, to the callback captured at the click, even when
// the view that started it is gone.
//
// Work that shows a window goes as the sibling's command file: written
// atomically, then a running sibling is woken (and brought to the front when
// asked), a stopped one is started and finds the file when it listens.

#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteCommandKind.h"
#include "suite/PelkSuiteCommandResult.h"
#include "views/PelkSuiteSiblings.h"

#include <functional>

class PelkSuiteActionRunner {
public:
    static constexpr double headlessTimeoutSeconds = 45;

    // No bus: the process's shared one.
    explicit PelkSuiteActionRunner(PelkSuiteCommandBus *bus = nullptr, PelkSuiteSiblings siblings = PelkSuiteSiblings::system());

    const PelkSuiteSiblings &siblings() const { return m_siblings; }
    PelkSuiteCommandBus &bus() const;

    // Returns at once; `done` runs later on the application's thread.
    void runHeadless(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                     std::function<void(const PelkSuiteCommandResult &)> done) const;

    // False when the sibling is neither running nor installed or the file
    // could not be written; the reason is not kept.
    bool sendThroughFile(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to, bool bringToFront) const;

private:
    PelkSuiteCommandBus *m_bus;
    PelkSuiteSiblings m_siblings;
};
