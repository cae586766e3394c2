// The inspector drawer's two write paths on a generated workspace of 1,000
// tasks (some with subtasks and notes), with the real view model and store,
// the drawer's presenter and the studio's list presenters attached:
//  (a) one title keystroke: the presenter's edit call until it returns with
//      the new title published, plus the list presenters' pending rebuilds;
//  (b) one subtask tick: the store's toggle, the reload, metrics, telemetry
//      and the same presenters.
// Then the parts of a keystroke one by one: the store turn, the publish with
// the presenters, the metrics and the telemetry. Apart, at 1,000 and 10,000
// tasks: (c) opening the drawer on a task, as the studio does when a row is
// chosen: the selection set and a new presenter filled from it.
//
// The workspace lives in $PELK_BENCH_DIR (default: the temporary folder).
// Run it once on tmpfs (/dev/shm: no disk flush) and once on a disk-backed
// folder; the difference is the flush of the atomic write. Medians come
// with --benchmark_repetitions=10.
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"

#include "engine/TaskAnalyticsEngine.h"

#include <QCoreApplication>

namespace {

using namespace StudioBench;

// Task 8 of the generated workspace has two subtasks and notes.
constexpr int kSelected = 8;

QString benchRoot()
{
    const QString dir = qEnvironmentVariable("PELK_BENCH_DIR");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

struct Studio {
    Bench bench{1000, benchRoot()};
    TaskStudioViewModel &vm = *bench.vm;
    MainTaskStudioPresenter main;
    MainTaskStudioSidebarPresenter sidebar;
    TaskTodayCommandPresenter today;
    TaskInspectorDrawerPresenter inspector;

    Studio()
    {
        vm.setSelectedTaskID(idFor(2, kSelected));
        main.setViewModel(&vm);
        sidebar.setViewModel(&vm);
        today.setViewModel(&vm);
        inspector.setViewModel(&vm);
    }
    void flushLists()
    {
        main.flushPendingRebuild();
        sidebar.flushPendingRebuild();
        today.flushPendingRebuild();
    }
};

void BM_TitleKeystroke(benchmark::State &state)
{
    Studio s;
    const QString titles[] = {QStringLiteral("Task number 8 with a reasonably long title — ünïcödé!"),
                              QStringLiteral("Task number 8 with a reasonably long title — ünïcödé")};
    int n = 0;
    for (auto _ : state) {
        const QString &title = titles[n++ % 2];
        s.inspector.editTitle(title);
        if (s.inspector.title() != title)
            state.SkipWithError("the title was not published");
        s.flushLists();
    }
}

void BM_SubtaskTick(benchmark::State &state)
{
    Studio s;
    const QString subtask = s.inspector.subtasks()->get(0).value(QStringLiteral("key")).toString();
    for (auto _ : state) {
        s.inspector.toggleSubtask(subtask);
        s.flushLists();
    }
}

// ---- The parts of one keystroke ----------------------------------------------

void BM_PartStoreTurn(benchmark::State &state)
{
    Studio s;
    const QUuid id = idFor(2, kSelected);
    int n = 0;
    for (auto _ : state) {
        const QString title = (n++ % 2) ? QStringLiteral("A") : QStringLiteral("B");
        benchmark::DoNotOptimize(s.bench.store->mutateWorkspace(false, true, [&](TaskWorkspaceSnapshot &w) {
            for (PelkTaskItem &t : w.tasks)
                if (t.id == id) {
                    t.title = title;
                    break;
                }
        }));
    }
}

void BM_PartPublishAndPresenters(benchmark::State &state)
{
    Studio s;
    TaskWorkspaceSnapshot snapshots[2] = {s.vm.workspace(), s.vm.workspace()};
    snapshots[1].tasks[kSelected].title = QStringLiteral("Changed");
    int n = 0;
    for (auto _ : state) {
        s.vm.setWorkspace(snapshots[n++ % 2]);
        s.flushLists();
    }
}

void BM_PartMetrics(benchmark::State &state)
{
    Studio s;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TaskAnalyticsEngine::computeMetrics(s.vm.workspace(), s.vm.todayFocusSlices(), s.vm.now(), s.vm.calendar()));
}

void BM_PartTelemetry(benchmark::State &state)
{
    Studio s;
    for (auto _ : state)
        s.vm.publishTaskTelemetry();
}

// Task 14 waits on task 13: the drawer shows a prerequisite row and its
// link candidates.
void BM_InspectorOpen(benchmark::State &state)
{
    Bench bench(int(state.range(0)), benchRoot());
    TaskStudioViewModel &vm = *bench.vm;
    const QUuid tasks[] = {idFor(2, 14), idFor(2, kSelected)};
    int n = 0;
    for (auto _ : state) {
        vm.setSelectedTaskID(tasks[n++ % 2]);
        TaskInspectorDrawerPresenter inspector;
        inspector.setViewModel(&vm);
        if (!inspector.hasTask())
            state.SkipWithError("the drawer shows no task");
        benchmark::DoNotOptimize(inspector.candidates()->count());
    }
}

} // namespace

BENCHMARK(BM_InspectorOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtaskTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartStoreTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartPublishAndPresenters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartMetrics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartTelemetry)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QCoreApplication)
