// The first emoji a font size draws (the pomodoro's tomato in "25m (🍅0/1)"):
// laid out with the app's fonts, which name the desktop's emoji font after
// the typeface, and with the typeface alone (as the app's fonts were
// before), where the toolkit looks for it through every installed font.
// Each iteration a size not drawn before, as a new text size is on screen
// for the first time; a desktop without Noto Color Emoji times the search
// either way.
#include "BenchMain.h"
#include "design/PelkEngineSetup.h"
#include "design/PelkTypography.h"

#include <QGuiApplication>
#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace {

void layOut(const QFont &font)
{
    QTextLayout layout(QStringLiteral("25m (\U0001F3450/1)"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    benchmark::DoNotOptimize(layout.lineCount());
}

// Sizes from `first` on, one a run: no two runs share a size.
template <typename MakeFont> void firstEmojiAtNewSizes(benchmark::State &state, int first, MakeFont makeFont)
{
    int size = first;
    for (auto _ : state)
        layOut(makeFont(size++));
}

} // namespace

static void BM_FirstEmojiAppFont(benchmark::State &state)
{
    firstEmojiAtNewSizes(state, 20, [](int size) { return PelkTypography::sizedFont(size); });
}
BENCHMARK(BM_FirstEmojiAppFont)->Iterations(20)->Unit(benchmark::kMillisecond);

static void BM_FirstEmojiTypefaceAlone(benchmark::State &state)
{
    firstEmojiAtNewSizes(state, 60, [](int size) {
        QFont font(PelkTypography::textFamily());
        font.setPixelSize(size);
        return font;
    });
}
BENCHMARK(BM_FirstEmojiTypefaceAlone)->Iterations(20)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QGuiApplication, {.display = PelkBenchMainOptions::Display::offscreenAlways,
                                   .afterApplication = [] { PelkEngineSetup::registerPackagedFonts(); }})
