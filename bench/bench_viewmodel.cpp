// The studio view model's two hot paths on generated workspaces:
//  (a) the reload after another process changed the workspace: load,
//      metrics, live status and tile, focus analytics, then every derived
//      list and the status-item title, as the views read them;
//  (b) one task-title edit through the write path without undo labels, the
//      way an inspector field edit writes, with the folders on tmpfs (the
//      disk flush excluded) or on the build disk.
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include <QCoreApplication>

namespace {

using namespace StudioBench;

void BM_ExternalChangeReload(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    for (auto _ : state) {
        bench.vm->reloadAfterExternalChange();
        bench.readEverything();
    }
}

// The parts of the reload, to see where its time goes.
void BM_ReloadPart(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    for (auto _ : state) {
        switch (state.range(1)) {
        case 0:
            benchmark::DoNotOptimize(bench.store->loadWorkspace(false).tasks.size());
            break;
        case 1:
            bench.vm->refreshFocusAnalytics();
            break;
        case 2:
            bench.vm->publishTaskTelemetry();
            break;
        }
    }
    static const char *const names[] = {"load", "focus analytics", "live status and tile"};
    state.SetLabel(names[state.range(1)]);
}

void BM_TitleEditWithoutLabels(benchmark::State &state)
{
    // 1: tmpfs (/dev/shm), so the flush costs nothing; 0: the build disk.
    const QString root = state.range(1) ? QStringLiteral("/dev/shm") : QDir::currentPath();
    Bench bench(int(state.range(0)), root);
    const QUuid target = idFor(2, 17);
    int n = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("Edited title %1").arg(++n);
        bench.vm->mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
            for (PelkTaskItem &t : w.tasks)
                if (t.id == target) {
                    t.title = title;
                    break;
                }
        });
        bench.readEverything();
    }
}

} // namespace

BENCHMARK(BM_ExternalChangeReload)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadPart)->ArgsProduct({{1000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleEditWithoutLabels)->Args({1000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QCoreApplication)
