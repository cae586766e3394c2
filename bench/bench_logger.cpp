// Cost of one log line on the caller's thread (the UI thread in the app):
// version, redaction, timestamp, JSON line, folder check, rotation test and
// an open/append/close of the file, with rotation amortised at the shipped
// 2 MiB / five-file settings. The reference is a bare open/append/close of a
// line of the same size, so the ratio shows what the logger adds to the
// unavoidable file-system work.
#include "foundation/PelkAppLogger.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kMessage = QStringLiteral("Focus hand-over to PelkFocus for task 3F2504E0-4F89-11D3-9A0C-0305E82C3301 "
                                        "(50 min, deepOcean) via /usr/bin/pelkfocus");

std::unique_ptr<PelkAppLogger> makeLogger(const QString &dir, PelkSystemLog::Sink sink)
{
    return std::make_unique<PelkAppLogger>(
        QStringLiteral("PelkTask"), dir, 2 * 1024 * 1024, 5,
        [] { return PelkAppVersion(QStringLiteral("1.1.0"), QStringLiteral("110")); }, std::move(sink));
}

void BM_LogLine(benchmark::State &state)
{
    QTemporaryDir dir;
    auto logger = makeLogger(dir.path(), [](int, const QByteArray &) {});
    for (auto _ : state)
        logger->info(kMessage, QStringLiteral("bridge"));
}

// The same with the syslog(3) mirror that the programs use.
void BM_LogLineWithSyslog(benchmark::State &state)
{
    QTemporaryDir dir;
    auto logger = makeLogger(dir.path(), {});
    for (auto _ : state)
        logger->info(kMessage, QStringLiteral("bridge"));
}

void BM_RawAppendReference(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("raw.log")));
    const QByteArray line = PelkLogEntry(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
                                         QStringLiteral("2026-12-14T08:00:00.000Z"), PelkLogLevel::info,
                                         QStringLiteral("bridge"), kMessage, QStringLiteral("1.1.0"),
                                         QStringLiteral("110"))
                                .jsonLine();
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(::write(fd, line.constData(), size_t(line.size())));
        ::close(fd);
        struct stat st;
        if (::stat(path.constData(), &st) == 0 && st.st_size >= 2 * 1024 * 1024)
            ::unlink(path.constData());
    }
}

void BM_RedactSecrets(benchmark::State &state)
{
    for (auto _ : state) {
        const QString out = PelkAppLogger::redactSecrets(kMessage);
        benchmark::DoNotOptimize(out.constData());
    }
}

void BM_RecentEntriesFullFile(benchmark::State &state)
{
    QTemporaryDir dir;
    auto logger = makeLogger(dir.path(), [](int, const QByteArray &) {});
    // Fill the current file close to the 2 MiB threshold.
    for (int i = 0; i < 8000; ++i)
        logger->info(kMessage, QStringLiteral("bridge"));
    for (auto _ : state) {
        const auto entries = logger->recentEntries(120, PelkLogLevel::warn);
        benchmark::DoNotOptimize(entries.size());
    }
}

} // namespace

BENCHMARK(BM_LogLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogLineWithSyslog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawAppendReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedactSecrets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecentEntriesFullFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
