// What opening the version-and-logs sheet costs on the UI thread: reading the
// release log (200 records), the newest 120 entries of a full 2 MiB current
// log file, and building every row the sheet shows. Target: under 25 ms.
// The logger's own read is timed alone (as in bench_logger) for reference.
#include "BenchMain.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"
#include "views/PelkVersionLogsViewState.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks draw on one fixture, built at the first call of fixture(): a temporary folder
// with a filled log file and a release log, and the logger and bundle that point at them. The
// sheet benchmark makes a new view state in each pass, gives it its inputs, calls reload() and
// then reads every role of both models. The reference benchmark asks the same logger for its
// recent entries directly, so the two times can be set side by side.
struct Fixture {
    // Declared first, so destroyed last: the folder is removed only after the logger and the
    // bundle that refer to it are gone.
    QTemporaryDir dir;
    std::unique_ptr<PelkAppLogger> logger;
    PelkBundle bundle;

    Fixture()
    {
        logger = std::make_unique<PelkAppLogger>(QStringLiteral("PelkTask"), dir.filePath(QStringLiteral("logs")),
                                                 2 * 1024 * 1024, 5,
                                                 [] { return PelkAppVersion(QStringLiteral("1.2.1"), QStringLiteral("1042")); });
        // QFile does not create folders, so this one must exist before the log is opened.
        QDir().mkpath(logger->logDirectoryPath());
        QFile log(logger->currentLogFilePath());
        log.open(QIODevice::WriteOnly);
        const PelkLogLevel levels[] = {PelkLogLevel::debug, PelkLogLevel::info, PelkLogLevel::warn, PelkLogLevel::error};
        // The loop ends on size, not on a count: the line that reaches 2 MiB is the last, so the
        // file may run over by part of a line. The levels take turns through n % 4, so entry 5 is
        // an info entry.
        for (int n = 0; log.size() < 2 * 1024 * 1024; ++n) {
            // The counter is padded to twelve digits, so that each entry has its own id of equal
            // length: 42 ends in 000000000042.
            log.write(PelkLogEntry(QStringLiteral("3F2504E0-4F89-11D3-9A0C-%1").arg(n, 12, 10, QLatin1Char('0')),
                                   QStringLiteral("2026-12-14T08:00:00.000Z"), levels[n % 4], QStringLiteral("bridge"),
                                   QStringLiteral("Focus hand-over to PelkFocus for task %1 (50 min, deepOcean)").arg(n),
                                   QStringLiteral("1.2.1"), QStringLiteral("1042"))
                          .jsonLine());
        }
        log.close();

        const QString resources = dir.filePath(QStringLiteral("res"));
        QDir().mkpath(resources);
        QFile releases(resources + QStringLiteral("/release-log.jsonl"));
        releases.open(QIODevice::WriteOnly);
        for (int n = 0; n < 200; ++n) {
            PelkReleaseLogRecord record;
            // Records 0, 10, 20 and so on to 190 go to PelkFocus: 20 of the 200, which leaves 180
            // for PelkTask.
            record.app = n % 10 == 0 ? QStringLiteral("PelkFocus") : QStringLiteral("PelkTask");
            record.timestamp = QStringLiteral("2026-01-01T00:00:00Z");
            record.toVersion = QStringLiteral("1.%1.0").arg(n);
            record.toBuild = 100 + n;
            record.summary = QStringLiteral("Release %1 summary").arg(n);
            record.details = {QStringLiteral("First detail line"), QStringLiteral("Second detail line")};
            record.summaryI18n = {{QStringLiteral("tr"), QStringLiteral("Sürüm %1 özeti").arg(n)}};
            record.detailsI18n = {{QStringLiteral("tr"), {QStringLiteral("Birinci"), QStringLiteral("İkinci")}}};
            releases.write(Json::writeBytes(record.toJson(), Json::compact()) + '\n');
        }
        bundle = PelkBundle(PelkBundle::forVersion(QStringLiteral("1.2.1"), QStringLiteral("1042")).infoDictionary(), resources);
    }
};

Fixture &fixture()
{
    // Each benchmark calls this before its loop, so writing the files is not part of the measured
    // time.
    static Fixture f;
    return f;
}

// Every role of every row, as the sheet's delegates read them.
void readRows(QAbstractItemModel &model)
{
    const auto roles = model.roleNames().keys();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int role : roles)
            benchmark::DoNotOptimize(model.index(row, 0).data(role));
}

void BM_SheetLoadWithRows(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // Made and destroyed inside the loop, so that each pass pays for a first load and not for
        // a repeated one.
        PelkVersionLogsViewState view;
        view.setAppName(QStringLiteral("PelkTask"));
        view.setLanguage(QStringLiteral("tr"));
        view.setLogger(f.logger.get());
        view.setBundle(f.bundle);
        view.reload();
        readRows(*view.entries());
        readRows(*view.releases());
        benchmark::DoNotOptimize(view.texts());
    }
}

void BM_LoggerReadReference(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.logger->recentEntries(120, PelkLogLevel::debug));
}

} // namespace

BENCHMARK(BM_SheetLoadWithRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoggerReadReference)->Unit(benchmark::kMillisecond);

PELK_BENCH_MAIN(QGuiApplication)
