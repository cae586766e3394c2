// The planning tabs on generated workspaces of 1,000 and 10,000 tasks:
//  (a) the presenter work of switching to the board, the matrix and the
//      timebox tab: the tab's presenter built from scratch, as its view
//      creates it;
//  (b) one card dropped on another column: the drop handler, the status
//      change through the store (a real file in a temporary folder) and the
//      board rebuilt; the store's part is reported as "store_ms". The second
//      argument 0 makes the store decode the file on every turn, as it did
//      before it kept its own last write: the reference for that saving;
//  (c) the board tab shown offscreen: the view created, laid out with its
//      delegates and drawn once, then thrown away.
#include "StudioBenchSupport.h"

#include "presenters/KanbanBoardPresenter.h"
#include "presenters/TaskMatrixPresenter.h"
#include "presenters/TaskTimeblockPresenter.h"
#include "util/CoreFormat.h"

#include "design/PelkEngineSetup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace
{

using namespace StudioBench;

template <typename Presenter, typename UiState> void switchTo(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    bench.readEverything();
    for (auto _ : state) {
        UiState ui;
        Presenter presenter;
        presenter.setUi(&ui);
        presenter.setViewModel(&vm);
        benchmark::DoNotOptimize(presenter.rebuildCount());
    }
}

void BM_SwitchToBoard(benchmark::State &state)
{
    switchTo<KanbanBoardPresenter, KanbanDropUIState>(state);
}

void BM_SwitchToMatrix(benchmark::State &state)
{
    switchTo<TaskMatrixPresenter, MatrixDropUIState>(state);
}

void BM_SwitchToTimebox(benchmark::State &state)
{
    switchTo<TaskTimeblockPresenter, TimeboxUIState>(state);
}

void BM_DropMovesCard(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    bench.store->setKeepsWrittenDocument(state.range(1) != 0);
    KanbanDropUIState ui;
    KanbanBoardPresenter board;
    board.setUi(&ui);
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

void BM_ShowBoardOffscreen(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskStudioViewModel &vm = *bench.vm;
    QQmlEngine engine;
    PelkEngineSetup::prepare(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskKanbanBoardView.qml")));
    if (!component.isReady()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QQuickWindow window;
    window.resize(1320, 760);
    window.show();
    for (auto _ : state) {
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(&vm) } }));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        bool drawn = false;
        const auto connection = QObject::connect(&window, &QQuickWindow::afterFrameEnd, [&] { drawn = true; });
        window.requestUpdate();
        while (!drawn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(connection);
        root.reset();
    }
}

} // namespace

BENCHMARK(BM_SwitchToBoard)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToMatrix)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToTimebox)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropMovesCard)->ArgsProduct({ { 1000, 10000 }, { 1, 0 } })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowBoardOffscreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
