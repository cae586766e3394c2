// One keystroke in the command palette and in the quick-capture field on
// generated workspaces of 1,000 and 10,000 tasks:
//  (a) palette: the candidates built, scored and ranked for the new query
//      and the row model updated (targets: under 2 ms at both sizes);
//  (b) quick capture: the line parsed and its chips rebuilt (target: under
//      1 ms).
#include "BenchMain.h"
#include "StudioBenchSupport.h"

#include "presenters/TaskCommandPalettePresenter.h"
#include "presenters/TaskQuickCapturePresenter.h"

#include <QCoreApplication>

namespace {

using namespace StudioBench;

void BM_PaletteKeystroke(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskCommandPalettePresenter palette;
    CommandPaletteUIState &ui = *palette.ui();
    palette.setViewModel(bench.vm.get());
    // Typing and deleting the last letter of a query that matches tasks and commands.
    const QString queries[] = {QStringLiteral("task 1"), QStringLiteral("task 12")};
    int n = 0;
    for (auto _ : state) {
        ui.setQuery(queries[n++ % 2]);
        benchmark::DoNotOptimize(palette.rows()->count());
    }
}

void BM_CaptureKeystroke(benchmark::State &state)
{
    Bench bench(int(state.range(0)), QDir::tempPath());
    TaskQuickCapturePresenter capture;
    QuickCaptureUIState &ui = *capture.ui();
    capture.setViewModel(bench.vm.get());
    const QString line = QStringLiteral("Deploy auth fix #Backend @security !1 ~45m today 15:00 weekl");
    const QString lines[] = {line, line + u'y'};
    int n = 0;
    for (auto _ : state) {
        ui.setInputText(lines[n++ % 2]);
        benchmark::DoNotOptimize(capture.chips()->count());
    }
}

} // namespace

BENCHMARK(BM_PaletteKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

PELK_BENCH_MAIN(QCoreApplication)
