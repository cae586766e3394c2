// The planning tabs on generated workspaces of 1,000 and 10,000 tasks:
//  (a) the presenter work of switching to the board, the matrix and the
//      timebox tab: the tab's presenter built from scratch, as its view
//      creates it;
//  (b) one card dropped on another column: the drop handler, the status
//      change through the store (a real file in a temporary folder) and the
//      board rebuilt; the store's part is reported as "store_ms". The second
//      argument 0 makes the store decode the file on every turn, as it did
//      before it kept its own last write: the reference for that saving;
//  (c) the board, the matrix and the timebox tab shown offscreen: the view
//      created, laid out with its delegates and drawn once, then thrown
//      away; the thread's CPU time of creating and of drawing is reported
//      apart.
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include "presenters/TaskKanbanBoardPresenter.h"
#include "presenters/TaskMatrixPresenter.h"
#include "presenters/TaskTimeboxPresenter.h"
#include "util/CoreFormat.h"

#include "design/PelkEngineSetup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <ctime>

namespace
{

using namespace StudioBench;

template <typename Presenter> void switchTo(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    bench.readEverything();
    for (auto _ : state) {
        Presenter presenter;
        presenter.setViewModel(&vm);
        benchmark::DoNotOptimize(presenter.rebuildCount());
    }
}

void BM_SwitchToBoard(benchmark::State &state)
{
    switchTo<TaskKanbanBoardPresenter>(state);
}

void BM_SwitchToMatrix(benchmark::State &state)
{
    switchTo<TaskMatrixPresenter>(state);
}

void BM_SwitchToTimebox(benchmark::State &state)
{
    switchTo<TaskTimeboxPresenter>(state);
}

void BM_DropMovesCard(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    bench.store->setKeepsWrittenDocument(state.range(1) != 0);
    TaskKanbanBoardPresenter board;
    board.setViewModel(&vm);
    // An open task moved back and forth between two columns.
    const QString id = CoreFormat::uuidText(vm.workspace().tasks.at(1).id);
    const QString columns[] = { QStringLiteral("review"), QStringLiteral("todo") };
    qint64 storeNanos = 0;
    qint64 n = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        board.dropOnColumn(columns[n++ % 2], id);
        board.flushPendingRebuild();
        benchmark::DoNotOptimize(board.cards(columns[0])->count());

        // The same change through the store alone, timed outside the drop.
        state.PauseTiming();
        timer.start();
        bench.store->mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) { w.tasks[1].notes = QString::number(n); });
        storeNanos += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    state.counters["store_ms"] = benchmark::Counter(double(storeNanos) / 1e6 / double(std::max<qint64>(n, 1)));
}

// Thread CPU time in nanoseconds: the phases of showing a tab, counted
// apart from what other processes on a busy machine take.
qint64 threadNanos()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct ShowPhases {
    qint64 create = 0;
    qint64 draw = 0;
};

// One tab view created over `vm`, laid out with its delegates and drawn
// once, then thrown away. Kept out of line so a profiler can single it out.
[[gnu::noinline]] ShowPhases showOnce(QQmlComponent &component, TaskStudioViewModel &vm, QQuickWindow &window)
{
    ShowPhases phases;
    qint64 at = threadNanos();
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(&vm) } }));
    auto *item = qobject_cast<QQuickItem *>(root.get());
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    phases.create = threadNanos() - at;
    at = threadNanos();
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::afterFrameEnd, [&] { drawn = true; });
    window.requestUpdate();
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    phases.draw = threadNanos() - at;
    root.reset();
    return phases;
}

void showOffscreen(benchmark::State &state, const char *view)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    bench.readEverything();
    QQmlEngine engine;
    PelkEngineSetup::prepare(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/PelkTask/Views/") + QLatin1String(view)));
    if (!component.isReady()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QQuickWindow window;
    window.resize(1320, 760);
    window.show();
    // The first showing compiles the view's types and caches its glyphs.
    showOnce(component, vm, window);
    ShowPhases total;
    qint64 n = 0;
    for (auto _ : state) {
        const ShowPhases phases = showOnce(component, vm, window);
        total.create += phases.create;
        total.draw += phases.draw;
        ++n;
    }
    const double turns = double(std::max<qint64>(n, 1));
    state.counters["create_cpu_ms"] = double(total.create) / 1e6 / turns;
    state.counters["draw_cpu_ms"] = double(total.draw) / 1e6 / turns;
}

void BM_ShowBoardOffscreen(benchmark::State &state)
{
    showOffscreen(state, "TaskKanbanBoardView.qml");
}

void BM_ShowMatrixOffscreen(benchmark::State &state)
{
    showOffscreen(state, "TaskMatrixView.qml");
}

void BM_ShowTimeboxOffscreen(benchmark::State &state)
{
    showOffscreen(state, "TaskTimeblockView.qml");
}

} // namespace

BENCHMARK(BM_SwitchToBoard)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToMatrix)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToTimebox)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropMovesCard)->ArgsProduct({ { 1000, 10000 }, { 1, 0 } })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowBoardOffscreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowMatrixOffscreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTimeboxOffscreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QGuiApplication, {PelkBenchMainOptions::Display::offscreenByDefault, true})
