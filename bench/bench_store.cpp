// The workspace store on an 8,000-task workspace: a whole load, and a quick
// capture (read, parse, change, encode, fsync, rename). Then one write at
// 10,000 and 50,000 tasks, as a one-shot process (the CLI) and as the
// long-lived writer that keeps what it wrote (the studio) makes it, with
// the bytes hashed per write.
#include "BenchMain.h"
#include "services/SharedProductivityStore.h"
#include "util/ContentDigest.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<SharedProductivityStore> store;

    explicit Fixture(int tasks = 8000)
    {
        store = std::make_unique<SharedProductivityStore>(dir.path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        store->mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
            ws.tasks.reserve(tasks);
            for (int i = 0; i < tasks; ++i) {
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

Fixture &sized(int tasks)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture> &f = fixtures[tasks];
    if (!f)
        f = std::make_unique<Fixture>(tasks);
    return *f;
}

void reportWrites(benchmark::State &state, qint64 hashedBefore, const QString &path)
{
    const double writes = double(state.iterations());
    state.counters["bytes_hashed_per_write"] = double(ContentDigest::bytesHashedOnThisThread() - hashedBefore) / writes;
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

// A capture as `pelktask add` makes it: a store built for the one change,
// the other tasks carried as the bytes they were read as.
void BM_OneShotWrite(benchmark::State &state)
{
    const Fixture &f = sized(int(state.range(0)));
    const QString folder = f.dir.path();
    const qint64 hashedBefore = ContentDigest::bytesHashedOnThisThread();
    int i = 0;
    for (auto _ : state) {
        SharedProductivityStore store(folder);
        auto task = store.quickCapture(QStringLiteral("One-shot capture %1").arg(i++), TaskStatus::todo,
                                       QDateTime::currentDateTimeUtc(), false);
        benchmark::DoNotOptimize(task.has_value());
    }
    reportWrites(state, hashedBefore, f.store->workspacePath());
}

// A change as the studio makes it: the store keeps what it wrote, finds the
// file unchanged and writes the whole workspace again.
void BM_KeptDocumentWrite(benchmark::State &state)
{
    const Fixture &f = sized(int(state.range(0)));
    SharedProductivityStore store(f.dir.path());
    store.setKeepsWrittenDocument(true);
    store.loadWorkspace(false);
    const qint64 hashedBefore = ContentDigest::bytesHashedOnThisThread();
    int i = 0;
    for (auto _ : state) {
        store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
            ws.settings.dailyCapacityMinutes = 400 + (i++ % 50);
        });
    }
    reportWrites(state, hashedBefore, f.store->workspacePath());
}

} // namespace

BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCapture)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_OneShotWrite)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_KeptDocumentWrite)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

PELK_BENCH_MAIN(QCoreApplication)
