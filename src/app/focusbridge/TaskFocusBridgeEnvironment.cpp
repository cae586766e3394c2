/*
 * Builds the set of collaborators the bridge runs with in the programs, sharing the process-wide
 * buses and logger and creating its own sender, probe and chime. The caller's focus storage is
 * held as a bare pointer, so it must outlive the bridge. The remaining fields keep their defaults;
 * a caller that records sessions elsewhere sets recordSession on the returned value.
 */
#include "TaskFocusBridgeEnvironment.h"

#include "TaskFocusCommandBusSender.h"
#include "TaskFocusSoundEffectChime.h"
#include "TaskFocusSuiteAppProbe.h"

#include "foundation/PelkAppLogger.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteTelemetryBus.h"

TaskFocusBridgeEnvironment TaskFocusBridgeEnvironment::standard(FocusStorageService &focusStorage)
{
    TaskFocusBridgeEnvironment environment;
    environment.clock = [] { return QDateTime::currentDateTimeUtc(); };
    environment.commandSender = std::make_shared<TaskFocusCommandBusSender>(PelkSuiteCommandBus::shared());
    environment.siblingProbe = std::make_shared<TaskFocusSuiteAppProbe>(PelkSuiteApp::pelkFocus);
    environment.telemetryBus = &PelkSuiteTelemetryBus::shared();
    environment.focusStorage = &focusStorage;
    environment.timerFactory = qtTaskTimerFactory();
    environment.chime = std::make_shared<TaskFocusSoundEffectChime>();
    environment.logger = &PelkAppLogger::shared(QStringLiteral("PelkTask"));
    return environment;
}
