#pragma once
// Everything the studio view model works with, passed in so that it runs
// headless in tests: the clock and calendar, the workspace store, the
// sibling's focus storage, the telemetry bus, the focus bridge's seams, the
// file dialogs, the clipboard, launch at login, timers and the process id.
// `standard` gives the programs' real collaborators.

#include "focusbridge/TaskFocusBridgeEnvironment.h"
#include "support/TaskTimer.h"

#include "localization/PelkLanguage.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FocusStorageService;
class PelkAppLogger;
class PelkSuiteTelemetryBus;
class SharedProductivityStore;

struct TaskStudioEnvironment {
    std::function<QDateTime()> clock;
    std::function<Calendar()> calendar;
    // Not owned: all three outlive the view model.
    SharedProductivityStore *store = nullptr;
    FocusStorageService *focusStorage = nullptr;
    PelkSuiteTelemetryBus *telemetryBus = nullptr;
    // The bridge's own seams; its clock, telemetry bus, focus storage and
    // timer factory are taken from the fields of this environment.
    TaskFocusBridgeEnvironment bridge;
    // What a file chooser hands back: the path chosen, or nothing when the
    // user cancelled. It may come later, from the event loop, once the
    // chooser (another process) answers.
    using FileChosen = std::function<void(const std::optional<QString> &path)>;
    // A save chooser (title, proposed file name, name filters).
    std::function<void(const QString &title, const QString &proposedName, const QStringList &nameFilters,
                       FileChosen chosen)>
        chooseSaveFile;
    // An open chooser for one existing file.
    std::function<void(const QString &title, const QStringList &nameFilters, FileChosen chosen)> chooseOpenFile;
    std::function<void(const QString &text)> copyToClipboard;
    std::function<bool()> isLaunchAtLoginEnabled;
    // False when the system refused.
    std::function<bool(bool enabled)> setLaunchAtLoginEnabled;
    TaskTimerFactory timerFactory;
    qint32 pid = 0;
    PelkLanguage language = PelkLanguage::en;
    // Not owned; absent: the process's "PelkTask" logger.
    PelkAppLogger *logger = nullptr;
    // The store's reads and writes run on a thread of their own, so the
    // window never waits on the disk. Tests that step through the write
    // path turn by turn run them on the calling thread instead.
    bool storeOnCallerThread = false;

    // The system clock and calendar, the desktop's file-chooser portal (Qt's
    // dialogs where no portal answers), Qt's clipboard and timers, XDG
    // autostart, this process, the current interface language, the bridge's
    // standard seams and the caller's three stores.
    static TaskStudioEnvironment standard(SharedProductivityStore &store, FocusStorageService &focusStorage,
                                          PelkSuiteTelemetryBus &telemetryBus);
};
