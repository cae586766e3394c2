// The projects and analytics tabs' presenters on generated workspaces with
// the demo's 84 days of focus data:
//  (a) switching to the projects tab: a new form and presenter, with the
//      project grid, the templates and every dependency row derived;
//  (b) switching to the analytics tab: a new presenter, which reloads the
//      focus data as the tab appears, then builds tiles, heatmap and table;
//  (c) the analytics presenter's own rebuild, without the reload;
//  (d) the reload alone (refreshFocusAnalytics), for comparison.
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include "presenters/TaskAnalyticsPresenter.h"
#include "presenters/TaskProjectsPresenter.h"

#include <QCoreApplication>

namespace {

using namespace StudioBench;

void BM_SwitchToProjects(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    for (auto _ : state) {
        TaskProjectsPresenter projects;
        projects.setViewModel(&vm);
        benchmark::DoNotOptimize(projects.dependencies()->count());
    }
    TaskProjectsPresenter projects;
    projects.setViewModel(&vm);
    state.counters["dependencyRows"] = projects.dependencies()->count();
}

void BM_SwitchToAnalytics(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    for (auto _ : state) {
        TaskAnalyticsPresenter analytics;
        analytics.setViewModel(&vm);
        benchmark::DoNotOptimize(analytics.heatmapCells()->count());
    }
}

void BM_AnalyticsRebuildOnly(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    TaskAnalyticsPresenter analytics;
    analytics.setViewModel(&vm); // the one reload of its appearance
    for (auto _ : state) {
        state.PauseTiming();
        analytics.setViewModel(nullptr);
        state.ResumeTiming();
        analytics.setViewModel(&vm);
        benchmark::DoNotOptimize(analytics.rollups()->count());
    }
}

void BM_RefreshFocusAnalytics(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    for (auto _ : state) {
        vm.refreshFocusAnalytics();
        benchmark::DoNotOptimize(vm.heatmapSummary().cells.size());
    }
}

} // namespace

BENCHMARK(BM_SwitchToProjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToAnalytics)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyticsRebuildOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshFocusAnalytics)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QCoreApplication)
