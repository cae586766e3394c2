// The studio presenters' two hot paths on generated workspaces:
//  (a) switching to the Today tab: the sidebar's tab choice (with the focus
//      analytics refresh it asks for), the sidebar's rebuild and the new
//      Today presenter built from scratch, as the tab's view creates it;
//  (b) one keystroke in the header's search field: the filter and every
//      presenter on screen (header, sidebar, Today) rebuilt.
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"

#include <QCoreApplication>

namespace {

using namespace StudioBench;

void BM_SwitchToToday(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    MainTaskStudioSidebarPresenter sidebar;
    sidebar.setViewModel(&vm);
    for (auto _ : state) {
        state.PauseTiming();
        vm.setActiveTab(TaskStudioTab::board);
        sidebar.flushPendingRebuild();
        state.ResumeTiming();
        sidebar.chooseTab(QStringLiteral("today"));
        sidebar.flushPendingRebuild();
        TaskTodayCommandPresenter today;
        today.setViewModel(&vm);
        benchmark::DoNotOptimize(today.queue()->count());
    }
}

void BM_SearchKeystroke(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    MainTaskStudioPresenter main;
    MainTaskStudioSidebarPresenter sidebar;
    TaskTodayCommandPresenter today;
    main.setViewModel(&vm);
    sidebar.setViewModel(&vm);
    today.setViewModel(&vm);
    // Typing and deleting the last letter of a query that keeps many tasks.
    const QString queries[] = {QStringLiteral("task 1"), QStringLiteral("task 12")};
    int n = 0;
    for (auto _ : state) {
        vm.setSearchQuery(queries[n++ % 2]);
        main.flushPendingRebuild();
        sidebar.flushPendingRebuild();
        today.flushPendingRebuild();
        benchmark::DoNotOptimize(today.queue()->count());
    }
}

} // namespace

BENCHMARK(BM_SwitchToToday)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QCoreApplication)
