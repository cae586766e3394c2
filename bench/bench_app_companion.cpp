// The mini companion and the tray popover on generated workspaces of 1,000
// and 10,000 tasks: one tick of the built-in focus timer, which refreshes
// the mini companion once a second while a session runs (target: well
// under a millisecond, so the tick stays unnoticed), and the popover built
// as it opens.
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include <QCoreApplication>

namespace {

using namespace StudioBench;

void BM_MiniCompanionTick(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskMiniCompanionPresenter mini;
    mini.setViewModel(bench.vm.get());
    TaskFocusBridgeCoordinator *bridge = bench.vm->focusBridge();
    for (auto _ : state) {
        Q_EMIT bridge->standaloneRemainingSecondsChanged();
        benchmark::DoNotOptimize(mini.rows()->count());
    }
}

void BM_PopoverOpen(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    for (auto _ : state) {
        MenuBarTaskPopoverPresenter popover;
        popover.setViewModel(bench.vm.get());
        benchmark::DoNotOptimize(popover.rows()->count());
    }
}

} // namespace

BENCHMARK(BM_MiniCompanionTick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PopoverOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

PELK_BENCH_MAIN(QCoreApplication)
