#pragma once
// A studio view model over a generated workspace of any size and the demo
// focus history, for the benchmarks of the view model and its presenters.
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

inline QUuid idFor(quint32 kind, quint32 n)
{
    return QUuid(0x5A2504E0 + kind, 0x4F89, 0x41D3, 0x9A, 0x0C, 0x03, 0x05, uchar(n >> 24), uchar(n >> 16),
                 uchar(n >> 8), uchar(n));
}

inline TaskWorkspaceSnapshot makeWorkspace(int taskCount)
{
    QList<TaskProject> projects;
    for (int p = 0; p < 12; ++p)
        projects.append(TaskProject(idFor(1, p), QStringLiteral("Project %1").arg(p), QStringLiteral("Client work"),
                                    0x5CC4FF, QStringLiteral("folder.fill"), p % 2 == 0, 90, FocusCategory::deepWork, {},
                                    {}, p == 11, kNow.addDays(-p)));
    QList<PelkTaskItem> tasks;
    tasks.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        QList<TaskSubtask> subtasks;
        for (int s = 0; s < i % 3; ++s)
            subtasks.append(TaskSubtask(idFor(3, i * 4 + s), QStringLiteral("Checklist item %1").arg(s), s == 0, 10));
        QList<QUuid> blockedBy;
        if (i % 7 == 0 && i > 0)
            blockedBy.append(idFor(2, i - 1));
        tasks.append(PelkTaskItem(
            idFor(2, i), QStringLiteral("Task number %1 with a reasonably long title — ünïcödé").arg(i),
            i % 4 ? QString() : QStringLiteral("Some notes\nwith two lines"), TaskStatus(TaskStatus::Case(i % 7)),
            TaskPriority(TaskPriority::Case(i % 4)), std::nullopt, TaskEnergyLevel(TaskEnergyLevel::Case(i % 3)),
            i % 5 ? std::optional<QUuid>(idFor(1, i % 12)) : std::nullopt,
            {QStringLiteral("backend"), QStringLiteral("müşteri")}, subtasks, blockedBy, 30 + i % 90, i * 1.5, i % 5,
            i % 2 ? std::optional<QDateTime>(kNow.addDays(i % 30 - 5)) : std::nullopt,
            i % 9 ? TaskRecurrenceRule::none : TaskRecurrenceRule::weekly, TaskFocusShieldProfile(), i % 11 == 0,
            kNow.addDays(-30), kNow.addSecs(-i), i % 7 == 5 ? std::optional<QDateTime>(kNow) : std::nullopt));
    }
    QList<TimeBlockSlot> blocks;
    for (int b = 0; b < taskCount / 20; ++b)
        blocks.append(TimeBlockSlot(idFor(4, b), idFor(2, b), QStringLiteral("Block %1").arg(b), std::nullopt,
                                    QStringLiteral("2025-03-12"), 540 + b % 40 * 15, 30, false));
    return TaskWorkspaceSnapshot(1, kNow, projects, tasks, blocks, TaskWorkspaceSettings());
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

    Bench(int tasks, const QString &root) : dir(root + QStringLiteral("/pelk-bench-XXXXXX"))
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
