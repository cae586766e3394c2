// Painting a rounded box as the software renderer has it painted each frame it
// is redrawn: border and fill as one antialiased path, at 125 %, clipped to a
// 1366 × 768 window. A card, and a quadrant as tall as 2,500 rows scrolled to
// its middle, of which only the window's part may cost anything. Target:
// under 2 ms each, whatever the box's height.
#include "BenchMain.h"
#include "design/PelkRoundedBox.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void paintInWindow(benchmark::State &state, QPointF at, QSizeF size)
{
    QImage window(1366, 768, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::black);
    const PelkRoundedBox::Looks looks{size, 14, QColor(255, 255, 255, 15), {}, Qt::Vertical, 1, QColor(255, 255, 255, 36)};
    for (auto _ : state) {
        QPainter painter(&window);
        painter.setClipRect(window.rect());
        painter.scale(1.25, 1.25);
        painter.translate(at);
        PelkRoundedBox::paintBox(painter, looks);
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

void BM_RoundedBoxCard(benchmark::State &state)
{
    paintInWindow(state, {100.4, 80.6}, {420.3, 260.7});
}

void BM_RoundedBoxWindowWide(benchmark::State &state)
{
    paintInWindow(state, {8.4, 8.6}, {1076.3, 596.7});
}

void BM_RoundedBoxQuadrantOf2500Rows(benchmark::State &state)
{
    paintInWindow(state, {40.3, -60000.4}, {500.3, 2500 * 51.0});
}

} // namespace

BENCHMARK(BM_RoundedBoxCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedBoxWindowWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedBoxQuadrantOf2500Rows)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QGuiApplication, {PelkBenchMainOptions::Display::offscreenAlways})
