// The workspace store on an 8,000-task workspace: a whole load, and a quick
// capture (read, parse, change, encode, fsync, rename).
#include "BenchMain.h"
#include "services/SharedProductivityStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<SharedProductivityStore> store;

    Fixture()
    {
        store = std::make_unique<SharedProductivityStore>(dir.path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        store->mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
            ws.tasks.reserve(8000);
            for (int i = 0; i < 8000; ++i) {
                PelkTaskItem t(QUuid::createUuid(), QStringLiteral("Task %1 with a typical title").arg(i),
                               QStringLiteral("Some notes\nover two lines"), i % 5 ? TaskStatus::todo : TaskStatus::done,
                               TaskPriority(TaskPriority::Case(i % 4)), std::nullopt, TaskEnergyLevel::medium, std::nullopt,
                               {QStringLiteral("backend"), QStringLiteral("deep")},
                               {TaskSubtask(QUuid::createUuid(), QStringLiteral("Step"), false, 10)}, {}, 30 + i % 60,
                               double(i), i % 3, i % 7 ? std::optional<QDateTime>(now.addDays(i % 20 - 10)) : std::nullopt,
                               TaskRecurrenceRule(), TaskFocusShieldProfile(), i % 11 == 0, now, now, std::nullopt);
                ws.tasks.append(std::move(t));
            }
        });
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadWorkspace(benchmark::State &state)
{
    SharedProductivityStore &store = *fixture().store;
    for (auto _ : state) {
        TaskWorkspaceSnapshot ws = store.loadWorkspace(false);
        benchmark::DoNotOptimize(ws.tasks.size());
    }
}

void BM_QuickCapture(benchmark::State &state)
{
    SharedProductivityStore &store = *fixture().store;
    int i = 0;
    for (auto _ : state) {
        // Each capture grows the workspace by one task (8,000 → 8,050): close
        // enough to measure the 8,000-task case.
        auto task = store.quickCapture(QStringLiteral("Ship API cache #QuespoOn @backend !1 ~50m tomorrow 14:00 %1").arg(i++),
                                       TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
        benchmark::DoNotOptimize(task.has_value());
    }
}

} // namespace

BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCapture)->Unit(benchmark::kMillisecond)->Iterations(50);

PELK_BENCH_MAIN(QCoreApplication)
