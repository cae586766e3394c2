#pragma once
// A studio view model over a generated workspace of any size and the demo
// focus history, for the benchmarks of the view model and its presenters.
#include "BenchWorkspace.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "services/FocusStorageService.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace StudioBench {

inline const QDateTime kNow = QDateTime(QDate(2025, 3, 12), QTime(7, 30), QTimeZone::utc());

inline Calendar istanbul()
{
    return Calendar(QTimeZone("Europe/Istanbul"));
}

using BenchWorkspace::idFor;

inline TaskWorkspaceSnapshot makeWorkspace(int taskCount)
{
    return BenchWorkspace::makeWorkspace(taskCount, kNow);
}

class NoTimer final : public TaskTimer {
public:
    void start(std::chrono::milliseconds, bool, std::function<void()>) override {}
    void stop() override {}
    bool isActive() const override { return false; }
};

// A view model over a generated workspace and the demo focus history, in
// folders below `root`.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<SharedProductivityStore> store;
    std::unique_ptr<FocusStorageService> focus;
    std::unique_ptr<PelkSuiteTelemetryBus> telemetry;
    std::unique_ptr<TaskStudioViewModel> vm;

    // `storeOnCallerThread` false: the store's work on its own thread, as in
    // the app, so that a figure holds only what the window's thread does.
    Bench(int tasks, const QString &root, bool storeOnCallerThread = true)
        : dir(root + QStringLiteral("/pelk-bench-XXXXXX"))
    {
        const auto clock = [] { return kNow; };
        store = std::make_unique<SharedProductivityStore>(dir.path() + QStringLiteral("/shared"), clock, istanbul);
        focus = std::make_unique<FocusStorageService>(dir.path() + QStringLiteral("/focus"), clock, istanbul);
        telemetry = std::make_unique<PelkSuiteTelemetryBus>(dir.path() + QStringLiteral("/telemetry"));
        const QString demo = QStringLiteral(PELK_SOURCE_DIR "/tests/fixtures/app/PelkFocus");
        QDirIterator it(demo, QDir::Files);
        while (it.hasNext()) {
            const QString source = it.next();
            QFile::copy(source, focus->baseDirectory() + u'/' + it.fileName());
        }
        store->saveWorkspace(makeWorkspace(tasks), false);
        TaskStudioEnvironment e;
        e.clock = clock;
        e.calendar = istanbul;
        e.store = store.get();
        e.focusStorage = focus.get();
        e.telemetryBus = telemetry.get();
        e.timerFactory = [] { return std::make_unique<NoTimer>(); };
        e.pid = 4242;
        // Unless asked otherwise, each change's write is part of what these
        // figures measure.
        e.storeOnCallerThread = storeOnCallerThread;
        vm = std::make_unique<TaskStudioViewModel>(e);
    }

    // What the views read after a change, each once.
    void readEverything()
    {
        benchmark::DoNotOptimize(vm->filteredTasks().size());
        for (const TaskSmartLens lens : TaskSmartLens::allCases())
            benchmark::DoNotOptimize(vm->countForLens(lens));
        benchmark::DoNotOptimize(vm->overdueTasks().size());
        benchmark::DoNotOptimize(vm->nextBestTask().has_value());
        benchmark::DoNotOptimize(vm->inProgressCount());
        benchmark::DoNotOptimize(vm->selectedTask().has_value());
        benchmark::DoNotOptimize(vm->activeProjects().size());
        benchmark::DoNotOptimize(vm->dailyShutdownSummary().dateKey.size());
        benchmark::DoNotOptimize(vm->completedFocusSessionsForSelectedDay().size());
        benchmark::DoNotOptimize(vm->blocksForSelectedDay().size());
        benchmark::DoNotOptimize(vm->menuBarBadgeTitle().size());
    }
};

} // namespace StudioBench
