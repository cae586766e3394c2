// The studio's search over the whole workspace (run on every keystroke), the
// dashboard metrics and the day's focus summary that the CLI status prints,
// each over 10,000 records.
#include "engine/FocusReportExporter.h"
#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskSmartFilterEngine.h"
#include "time/Calendar.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Times the analytics code against generated data with a fixed clock, kNow, and a fixed time zone.
// The filter, metrics and copy benchmarks share one workspace, built on first use and handed out
// by const reference, while the summary benchmark makes its own activity slices. Data is prepared
// before each timed loop. Fixed seeds make the drawn words and dates repeatable, but ids come from
// createUuid and differ between runs.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-16T07:00:00Z"), Qt::ISODate);
// Sets both the number of tasks and the number of activity slices.
constexpr int kTaskCount = 10000;

// Plain ASCII, which the fromLatin1 calls below rely on; a word with other letters belongs in
// kTurkish, which is read as UTF-8.
const char *const kWords[] = {"ship", "review", "draft", "report", "cache", "deploy", "invoice", "call", "design",
                              "plan", "fix", "login", "weekly", "budget", "client", "backend", "sprint", "notes"};
const char *const kTurkish[] = {"raporu gözden geçir", "müşteri toplantısı", "İstanbul ofisi", "bütçe çalışması"};

// Draws with replacement, so a word can repeat, and a count of 0 gives an empty string. Each call
// advances the shared generator, so adding or moving one changes everything drawn after it.
QString words(QRandomGenerator &rng, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(kWords[rng.bounded(int(std::size(kWords)))]);
    return out.join(u' ');
}

// A workspace like a heavy user's: 12 projects, 10,000 tasks with notes and
// tags, one title in ten Turkish, a tenth done, some due, some blocked.
TaskWorkspaceSnapshot bigWorkspace()
{
    QRandomGenerator rng(42);
    QList<TaskProject> projects;
    for (int i = 0; i < 12; ++i)
        projects << TaskProject(QUuid::createUuid(), QStringLiteral("Project %1 ").arg(i) + words(rng, 1), {}, 0x5CC4FF,
                                QStringLiteral("folder.fill"), i % 3 == 0, 80, FocusCategory::deepWork, {}, {}, i == 11,
                                kNow);
    QList<PelkTaskItem> tasks;
    tasks.reserve(kTaskCount);
    for (int i = 0; i < kTaskCount; ++i) {
        // Task 13 takes phrase 13 % 4 = 1 and adds two drawn words; task 14 gets four drawn words
        // instead.
        const QString title = i % 10 == 3 ? QString::fromUtf8(kTurkish[i % std::size(kTurkish)]) + u' ' + words(rng, 2)
                                          : words(rng, 4);
        // Done is tested first, so task 170, a multiple of both 10 and 17, is done, while task 17
        // is in progress.
        const TaskStatus status = i % 10 == 0 ? TaskStatus::done : (i % 17 == 0 ? TaskStatus::inProgress : TaskStatus::todo);
        std::optional<QDateTime> due;
        // Every fourth task is due between ten days before kNow and just under twenty days after
        // it, the upper bound being exclusive. About a third of these dates are therefore already
        // past.
        if (i % 4 == 0)
            due = kNow.addSecs(qint64(rng.bounded(-10 * 86400, 20 * 86400)));
        QList<QUuid> blockers;
        // Tasks 1, 51, 101 and so on get one blocker, 200 in all. It is drawn from the tasks
        // already in the list, so a task can't block itself and no cycle can form; task 1 can only
        // get task 0.
        if (i % 50 == 1 && !tasks.isEmpty())
            blockers << tasks[rng.bounded(int(tasks.size()))].id;
        tasks << PelkTaskItem(QUuid::createUuid(), title, words(rng, 8), status, TaskPriority::Case(i % 4), std::nullopt,
                              TaskEnergyLevel::Case(i % 3), projects[i % projects.size()].id,
                              {QString::fromLatin1(kWords[i % std::size(kWords)]), QStringLiteral("team")}, {}, blockers,
                              25 + i % 60, double(rng.bounded(0, 7200)), i % 5, due, TaskRecurrenceRule(), {}, i % 97 == 0,
                              kNow.addDays(-30), kNow, status == TaskStatus::done ? std::optional(kNow.addSecs(-i)) : std::nullopt);
    }
    return TaskWorkspaceSnapshot(1, kNow, projects, tasks, {}, TaskWorkspaceSettings());
}

// The first caller pays for the build, and each benchmark takes the reference before its loop, so
// that cost is not timed. Being const, the workspace stays the same for whichever benchmark runs
// next.
const TaskWorkspaceSnapshot &workspace()
{
    static const TaskWorkspaceSnapshot w = bigWorkspace();
    return w;
}

// Reference for the filter: copying every task into a new list, the least a
// filter that keeps everything must do.
void BM_ReferenceCopyAllTasks(benchmark::State &state)
{
    const TaskWorkspaceSnapshot &w = workspace();
    for (auto _ : state) {
        // Appends element by element on purpose: copying the QList itself would only share its
        // data and cost next to nothing. The reserve keeps regrowth out of the figure.
        QList<PelkTaskItem> copy;
        copy.reserve(w.tasks.size());
        for (const PelkTaskItem &task : w.tasks)
            copy.append(task);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_Filter3LetterQuery(benchmark::State &state)
{
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Istanbul")));
    const TaskWorkspaceSnapshot &w = workspace();
    for (auto _ : state) {
        // The letters of rpt appear in order in "report" but side by side in none of the words, so
        // a plain substring search would not find it there.
        QList<PelkTaskItem> kept = TaskSmartFilterEngine::filter(w.tasks, w.tasks, w.projects, TaskSmartLens::allActive,
                                                                 std::nullopt, std::nullopt, std::nullopt,
                                                                 QStringLiteral("rpt"), kNow, calendar);
        benchmark::DoNotOptimize(kept);
    }
}

// With an empty query there is no text to match, which leaves the cost of the lens itself over a
// workspace where 200 tasks carry a blocker.
void BM_FilterBlockedLensNoQuery(benchmark::State &state)
{
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Istanbul")));
    const TaskWorkspaceSnapshot &w = workspace();
    for (auto _ : state) {
        QList<PelkTaskItem> kept = TaskSmartFilterEngine::filter(w.tasks, w.tasks, w.projects, TaskSmartLens::blocked,
                                                                 std::nullopt, std::nullopt, std::nullopt, QString(),
                                                                 kNow, calendar);
        benchmark::DoNotOptimize(kept);
    }
}

void BM_FuzzyScoreTitle(benchmark::State &state)
{
    // The query's letters occur in order in "Weekly report", the first only if case is ignored.
    const QString title = QStringLiteral("Weekly report for the backend team");
    for (auto _ : state)
        benchmark::DoNotOptimize(TaskSmartFilterEngine::fuzzyScore(QStringLiteral("wrt"), title));
}

void BM_ComputeMetrics(benchmark::State &state)
{
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Istanbul")));
    const TaskWorkspaceSnapshot &w = workspace();
    for (auto _ : state) {
        // The empty second argument leaves the workspace as the only source of records.
        CombinedProductivityMetrics m = TaskAnalyticsEngine::computeMetrics(w, {}, kNow, calendar);
        benchmark::DoNotOptimize(m);
    }
}

void BM_SummarizeSlices(benchmark::State &state)
{
    QRandomGenerator rng(7);
    FocusSettings settings = FocusSettings::defaults();
    // Rules exist for Project 0 to 11 but slices below name Project 0 to 15, so about a quarter of
    // them name a project without a rule.
    for (int i = 0; i < 12; ++i)
        settings.rules << ProjectRule(QUuid::createUuid(), QStringLiteral("Project %1").arg(i), {}, {},
                                      FocusCategory::deepWork, true, 40 + i);
    QList<ActivitySlice> slices;
    // Slices follow one another without gaps or overlap, each starting where the last ended. At 5
    // to 119 seconds each, 62 on average, 10,000 of them cover roughly 620,000 seconds, a little
    // over seven days.
    QDateTime t = kNow.addDays(-1);
    for (int i = 0; i < kTaskCount; ++i) {
        const QDateTime end = t.addSecs(rng.bounded(5, 120));
        slices << ActivitySlice(QUuid::createUuid(), QStringLiteral("Editor"), QStringLiteral("org.example.Editor"),
                                words(rng, 3), QStringLiteral("Project %1").arg(rng.bounded(16)),
                                FocusCategory::Case(rng.bounded(6)), i % 2 == 0, t, end);
        t = end;
    }
    for (auto _ : state) {
        FocusSummary s = FocusReportExporter::summarize(slices, settings);
        benchmark::DoNotOptimize(s);
    }
}

} // namespace

BENCHMARK(BM_ReferenceCopyAllTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter3LetterQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterBlockedLensNoQuery)->Unit(benchmark::kMillisecond);
// Nanoseconds, because this scores a single title while the others go through 10,000 records per
// iteration.
BENCHMARK(BM_FuzzyScoreTitle)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ComputeMetrics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummarizeSlices)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
