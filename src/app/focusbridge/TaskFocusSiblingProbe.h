#pragma once
// What the focus bridge asks about the sibling focus application: whether it
// is installed, whether it runs, and which process owns its bus name. The
// programs use TaskFocusSuiteAppProbe; tests pass their own answers.

#include <QtGlobal>

#include <optional>

class TaskFocusSiblingProbe {
public:
    virtual ~TaskFocusSiblingProbe() = default;
    virtual bool isInstalled() const = 0;
    virtual bool isRunning() const = 0;
    // The process id the bus daemon reports for the owner of the sibling's
    // bus name (the kernel's credentials of that connection); nothing when
    // the name has no owner or there is no bus. Never from a file: any
    // process of the user can write those.
    virtual std::optional<qint32> busOwnerPID() const = 0;
};
