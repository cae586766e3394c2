// Emblem drawing: every glyph drawn afresh at 64 px (target: under 0.5 ms per
// emblem on average), and a cache hit (target: under 2 us).
#include "BenchMain.h"
#include "emblems/PelkEmblemRenderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

static void BM_DrawAllUncached64(benchmark::State &state)
{
    const auto all = PelkAppIdentity::allCases();
    for (auto _ : state) {
        for (PelkAppIdentity identity : all) {
            QImage bitmap = PelkEmblemRenderer::renderBitmap(identity, 64);
            benchmark::DoNotOptimize(bitmap.constBits());
        }
    }
    // Reported per emblem.
    state.SetItemsProcessed(state.iterations() * all.size());
    // The count is divided by the measured time and then inverted, giving seconds per emblem. For
    // example, 200 emblems in 0.06 s make about 3,333 per second, inverted to 0.0003 s, which the
    // console scales to 300u.
    state.counters["us_per_emblem"] = benchmark::Counter(double(state.iterations() * all.size()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                         benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_DrawAllUncached64)->Unit(benchmark::kMillisecond);

static void BM_DrawOneUncached64(benchmark::State &state)
{
    // The benchmark argument is cast straight to a case, so the registered range must cover valid
    // case values only.
    const PelkAppIdentity identity{PelkAppIdentity::Case(state.range(0))};
    for (auto _ : state) {
        QImage bitmap = PelkEmblemRenderer::renderBitmap(identity, 64);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    // Puts the identity's name beside the bare argument number in the results.
    state.SetLabel(identity.rawValue().toStdString());
}
// DenseRange includes both ends, hence the minus one.
BENCHMARK(BM_DrawOneUncached64)->DenseRange(0, PelkAppIdentity::count - 1)->Unit(benchmark::kMicrosecond);

static void BM_CacheHit(benchmark::State &state)
{
    // Fills the cache before timing starts. The arguments must stay equal to those in the loop, or
    // the first pass would time a drawing as well.
    PelkEmblemRenderer::image(PelkAppIdentity::pelkTask, 32, 2, false);
    for (auto _ : state) {
        PelkEmblemImage emblem = PelkEmblemRenderer::image(PelkAppIdentity::pelkTask, 32, 2, false);
        benchmark::DoNotOptimize(emblem.image.constBits());
    }
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kNanosecond);

PELK_BENCH_MAIN(QGuiApplication, {PelkBenchMainOptions::Display::offscreenAlways})
