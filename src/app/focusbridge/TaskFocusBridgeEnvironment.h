#pragma once
// Everything the focus bridge works with, passed in so that it runs headless
// in tests. `standard` gives the programs' real collaborators.

#include "TaskFocusChimePlayer.h"
#include "TaskFocusCommandSender.h"
#include "TaskFocusSiblingProbe.h"
#include "support/TaskTimer.h"

#include <QDateTime>

#include <functional>
#include <memory>

class AmbientAudioSynthesizer;
struct CompletedFocusSession;
class FocusStorageService;
class PelkAppLogger;
class PelkSuiteTelemetryBus;

struct TaskFocusBridgeEnvironment {
    std::function<QDateTime()> clock;
    std::shared_ptr<TaskFocusCommandSender> commandSender;
    std::shared_ptr<TaskFocusSiblingProbe> siblingProbe;
    // Not owned: both outlive the bridge.
    PelkSuiteTelemetryBus *telemetryBus = nullptr;
    FocusStorageService *focusStorage = nullptr;
    // Where a session the built-in timer finished goes (the studio appends
    // it on its store's thread). Absent: appended to focusStorage at once.
    std::function<void(const CompletedFocusSession &)> recordSession;
    // Absent: the bridge makes one on the default sound output.
    std::shared_ptr<AmbientAudioSynthesizer> ambient;
    TaskTimerFactory timerFactory;
    std::shared_ptr<TaskFocusChimePlayer> chime;
    // Not owned; absent: the process's "PelkTask" logger.
    PelkAppLogger *logger = nullptr;
    // The look at the sibling (its desktop entry, the bus, its live-status
    // file) runs on a thread of its own, so the window waits on neither the
    // disk nor the bus. Tests that step through the bridge turn by turn run
    // it on the calling thread instead.
    bool statusOnCallerThread = false;

    // The shared command and telemetry buses, the sibling focus application,
    // the system clock, Qt timers and the shipped chime, with the caller's
    // focus storage.
    static TaskFocusBridgeEnvironment standard(FocusStorageService &focusStorage);
};
