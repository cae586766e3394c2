// Repainting the studio window's ground (1320 × 820): the linear gradient and
// the glow, into an image the size of the window. Target: under 8 ms.
#include "BenchMain.h"
#include "design/PelkGroundBackground.h"
#include "design/PelkProductPalette.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

static void BM_GroundRepaint(benchmark::State &state)
{
    QImage image(1320, 820, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        PelkGroundBackground::paintGround(painter, QRectF(0, 0, 1320, 820), PelkProductPalette::deepCobalt);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GroundRepaint)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QGuiApplication, {PelkBenchMainOptions::Display::offscreenAlways})
