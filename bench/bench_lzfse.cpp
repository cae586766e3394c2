// LZFSE decoding speed on the 3 MB multi-block catalogue fixture (bytes
// processed = decoded output), and on the small LZVN one.
#include "localization/PelkLZFSE.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Ends the whole process when the file can't be opened, so a missing fixture never gets timed as
// an empty input.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(PELK_SHARED_FIXTURES_DIR "/lzfse/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "missing fixture %s\n", name);
        std::exit(1);
    }
    return f.readAll();
}

void decode(benchmark::State &state, const char *name)
{
    // Read once before the loop, so file access stays out of the timing.
    const QByteArray input = fixture(name);
    qsizetype produced = 0;
    for (auto _ : state) {
        const PelkLZFSE::Result r = PelkLZFSE::decompress(input);
        // The range loop doesn't stop by itself after an error; the return ends it and also skips
        // the throughput figure.
        if (!r.ok()) {
            state.SkipWithError("decode failed");
            return;
        }
        produced = r.data.size();
        benchmark::DoNotOptimize(r.data.constData());
    }
    // Each pass decodes the same input, so the last size stands for all: 10 passes producing
    // 3,000,000 bytes report 30,000,000.
    state.SetBytesProcessed(int64_t(state.iterations()) * produced);
}

void BM_LZFSEDecodeLarge(benchmark::State &state)
{
    decode(state, "large.json.lzfse");
}

void BM_LZVNDecodeMedium(benchmark::State &state)
{
    decode(state, "medium.json.lzfse");
}

} // namespace

BENCHMARK(BM_LZFSEDecodeLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZVNDecodeMedium)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
