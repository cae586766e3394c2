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
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"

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

// (c) the first quick capture after a start, as the window's thread does it:
//     the change held and sent to the store's thread, and every presenter
//     on screen (header, sidebar, Today, the mini companion and the tray's
//     popover) rebuilt for it. The store's work is on its own thread.
void BM_FirstCaptureAfterStart(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<Bench>(int(state.range(0)), QDir::tempPath(), false);
        TaskStudioViewModel &vm = *bench->vm;
        while (!vm.workspaceLoaded() || vm.storeBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        auto main = std::make_unique<MainTaskStudioPresenter>();
        auto sidebar = std::make_unique<MainTaskStudioSidebarPresenter>();
        auto today = std::make_unique<TaskTodayCommandPresenter>();
        auto mini = std::make_unique<TaskMiniCompanionPresenter>();
        auto popover = std::make_unique<MenuBarTaskPopoverPresenter>();
        main->setViewModel(&vm);
        sidebar->setViewModel(&vm);
        today->setViewModel(&vm);
        mini->setViewModel(&vm);
        popover->setViewModel(&vm);
        main->flushPendingRebuild();
        sidebar->flushPendingRebuild();
        today->flushPendingRebuild();
        benchmark::DoNotOptimize(vm.menuBarBadgeTitle().size());
        state.ResumeTiming();
        vm.quickAddTask(QStringLiteral("Captured %1 #Work !2 ~25m today").arg(n++), TaskStatus::todo, true);
        main->flushPendingRebuild();
        sidebar->flushPendingRebuild();
        today->flushPendingRebuild();
        benchmark::DoNotOptimize(mini->emptyText().size());
        benchmark::DoNotOptimize(popover->emptyText().size());
        benchmark::DoNotOptimize(vm.menuBarBadgeTitle().size());
        benchmark::DoNotOptimize(today->queue()->count());
        state.PauseTiming();
        while (vm.storeBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        popover.reset();
        mini.reset();
        today.reset();
        sidebar.reset();
        main.reset();
        bench.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SwitchToToday)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstCaptureAfterStart)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

PELK_BENCH_MAIN(QCoreApplication)
