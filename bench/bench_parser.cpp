// Capture parsing of typical typed lines (about ten tokens each), as the
// quick-capture preview does on every keystroke.
#include "engine/TaskNaturalLanguageParser.h"
#include "time/Calendar.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// A fixed instant, 10:00 on a Wednesday in Istanbul, so "tomorrow" and "yarın" mean the same day
// on every run and timings stay comparable.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-16T07:00:00Z"), Qt::ISODate);

void parseLine(benchmark::State &state, const QString &line)
{
    // Built once outside the loop: the time zone lookup is not part of the measured parse.
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Istanbul")));
    for (auto _ : state) {
        // The draft is made and destroyed inside the loop, so its allocation and release count
        // towards the time.
        ParsedTaskDraft draft = TaskNaturalLanguageParser::parse(line, kNow, calendar, 25);
        benchmark::DoNotOptimize(draft);
    }
}

void BM_ParseEnglishLine(benchmark::State &state)
{
    parseLine(state, QStringLiteral("Ship API cache #QuespoOn @backend !1 ~50m tomorrow 14:00 weekly"));
}

void BM_ParseTurkishLine(benchmark::State &state)
{
    parseLine(state, QStringLiteral("Rapor yaz #Müşteri @iş !acil 2sa yarın 9:30 her gün"));
}

// Carries none of the #, @, ! or ~ markers of the two lines above, so it shows the cost of
// ordinary words.
void BM_ParsePlainTitle(benchmark::State &state)
{
    parseLine(state, QStringLiteral("Call the landlord about the broken kitchen window before the weekend"));
}

} // namespace

BENCHMARK(BM_ParseEnglishLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseTurkishLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParsePlainTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
