// The hot path of every command: decode a whole workspace file into records
// and encode it back, against QJsonDocument parsing and re-serialising the
// same bytes. The argument is the number of tasks.
#include "BenchWorkspace.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Times the records' decoding and encoding, together and apart, and the generic JSON route over
// the same bytes. Each benchmark takes its input from document(), which generates a workspace once
// per task count and keeps its encoded form, so generation stays outside the timed loops. One
// fixed instant serves both the generator and the decoding context, so neither is handed the
// current time.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc());

const QByteArray &document(int tasks)
{
    // A std::map does not move its elements when others are added, so a reference returned for
    // 8000 tasks stays valid after 10000 is inserted.
    static std::map<int, QByteArray> cache;
    auto it = cache.find(tasks);
    if (it == cache.end())
        it = cache.emplace(tasks, BenchWorkspace::makeWorkspace(tasks, kNow).encode()).first;
    return it->second;
}

void BM_RecordsDecodeEncode(benchmark::State &state)
{
    const QByteArray &doc = document(int(state.range(0)));
    const RecordContext context = RecordContext::at(kNow);
    for (auto _ : state) {
        const auto workspace = TaskWorkspaceSnapshot::decode(doc, context);
        const QByteArray out = workspace->encode();
        benchmark::DoNotOptimize(out.data());
    }
    // The document counts once per pass although it is both read and written: ten passes over 5 MB
    // report 50 MB.
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_RecordsDecode(benchmark::State &state)
{
    const QByteArray &doc = document(int(state.range(0)));
    const RecordContext context = RecordContext::at(kNow);
    for (auto _ : state) {
        const auto workspace = TaskWorkspaceSnapshot::decode(doc, context);
        benchmark::DoNotOptimize(workspace->tasks.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_RecordsEncode(benchmark::State &state)
{
    const QByteArray &doc = document(int(state.range(0)));
    // Decoded once before the loop, so only the encoding is timed.
    const auto workspace = TaskWorkspaceSnapshot::decode(doc, RecordContext::at(kNow));
    for (auto _ : state) {
        const QByteArray out = workspace->encode();
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is based on the input's size, not on that of the encoded output, as in the other
    // benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_QJsonDocumentParseSerialize(benchmark::State &state)
{
    const QByteArray &doc = document(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument d = QJsonDocument::fromJson(doc);
        const QByteArray out = d.toJson(QJsonDocument::Indented);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

} // namespace

BENCHMARK(BM_RecordsDecodeEncode)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsDecode)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsEncode)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocumentParseSerialize)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
