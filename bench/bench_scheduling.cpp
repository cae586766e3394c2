// Ranking the whole workspace is what every view and command does first:
// the today list and the actionable queue over 10,000 tasks with 2,000
// prerequisite links, against the floor of merely copying the tasks out.
// Also reports what forty undo entries cost in memory when each change edits
// one task of that workspace.
#include "engine/TaskSchedulingEngine.h"
#include "engine/TaskUndoHistoryEngine.h"
#include "models/TaskWorkspaceSnapshot.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const Calendar kCalendar(QTimeZone(QByteArray("America/New_York")));
const QDateTime kNow = QDateTime(QDate(2026, 3, 9), QTime(15, 0), QTimeZone::utc());

QUuid idFor(quint32 n)
{
    return QUuid(0x3F2504E0, 0x4F89, 0x41D3, 0x9A, 0x0C, 0x03, 0x05, uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n));
}

// 10,000 tasks of every status, priority and due date from 20 days ago to 20
// days ahead; every fifth task lists one earlier-or-later task as a
// prerequisite (2,000 links), chosen by a fixed pseudo-random sequence.
QList<PelkTaskItem> makeTasks(int count, int links)
{
    QList<PelkTaskItem> tasks;
    tasks.reserve(count);
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < count; ++i) {
        std::optional<QDateTime> due;
        if (i % 3 != 0)
            due = kNow.addSecs(qint64(int(next() % 40) - 20) * 86400 + qint64(next() % 86400));
        tasks.append(PelkTaskItem(idFor(i), QStringLiteral("Task %1").arg(i), QString(), TaskStatus(TaskStatus::Case(i % 7)),
                                  TaskPriority(TaskPriority::Case(next() % 4)), std::nullopt,
                                  TaskEnergyLevel::medium, std::nullopt, {QStringLiteral("tag")}, {}, {}, 30 + i % 90, 0, 0,
                                  due, TaskRecurrenceRule::none, TaskFocusShieldProfile(), i % 11 == 0,
                                  kNow.addSecs(-qint64(next() % 5000000)), kNow));
    }
    for (int l = 0; l < links; ++l) {
        const int from = int(next() % quint32(count));
        tasks[from].blockedByTaskIDs.append(idFor(next() % quint32(count)));
    }
    return tasks;
}

const QList<PelkTaskItem> &workload()
{
    static const QList<PelkTaskItem> tasks = makeTasks(10000, 2000);
    return tasks;
}

void BM_CopyTasks(benchmark::State &state)
{
    const QList<PelkTaskItem> &tasks = workload();
    for (auto _ : state) {
        QList<PelkTaskItem> copy;
        copy.reserve(tasks.size());
        for (const PelkTaskItem &t : tasks)
            copy.append(t);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyTasks)->Unit(benchmark::kMillisecond);

void BM_RankedActionableQueue(benchmark::State &state)
{
    const QList<PelkTaskItem> &tasks = workload();
    for (auto _ : state) {
        auto queue = TaskSchedulingEngine::rankedActionableQueue(tasks, state.range(0) != 0, kNow, kCalendar);
        benchmark::DoNotOptimize(queue);
    }
}
BENCHMARK(BM_RankedActionableQueue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TodayTasks(benchmark::State &state)
{
    const QList<PelkTaskItem> &tasks = workload();
    for (auto _ : state) {
        auto today = TaskSchedulingEngine::todayTasks(tasks, kNow, kCalendar);
        benchmark::DoNotOptimize(today);
    }
}
BENCHMARK(BM_TodayTasks)->Unit(benchmark::kMillisecond);

void BM_AutoTimeboxDay(benchmark::State &state)
{
    const QList<PelkTaskItem> &tasks = workload();
    for (auto _ : state) {
        auto blocks = TaskSchedulingEngine::autoTimeboxDay(QStringLiteral("2026-03-09"), tasks, {}, TaskWorkspaceSettings(),
                                                           kNow, kCalendar);
        benchmark::DoNotOptimize(blocks);
    }
}
BENCHMARK(BM_AutoTimeboxDay)->Unit(benchmark::kMillisecond);

size_t heapInUse()
{
    // Arrays of thousands of records are mapped chunks, outside uordblks.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Forty recorded changes, each editing one task's title as the studio does:
// the caller's list detaches once per change, the records inside stay shared.
void BM_UndoHistoryMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t start = heapInUse();
        TaskWorkspaceSnapshot ws(1, kNow, {}, makeTasks(10000, 2000), {}, TaskWorkspaceSettings());
        const size_t workspaceBytes = heapInUse() - start;
        TaskUndoHistoryEngine history(40);
        for (int k = 0; k < 40; ++k) {
            history.recordBeforeMutation(ws, QStringLiteral("Edit"), QStringLiteral("Düzenle"));
            ws.tasks[k * 97].title = QStringLiteral("Edited %1").arg(k);
        }
        const size_t historyBytes = heapInUse() - start - workspaceBytes;
        state.counters["workspace_MB"] = double(workspaceBytes) / 1e6;
        state.counters["history40_MB"] = double(historyBytes) / 1e6;
        state.counters["per_entry_KB"] = double(historyBytes) / 40 / 1e3;
        state.counters["held_records"] = double(history.heldRecords());
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_UndoHistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the history adds to one change and to one undo and redo: the newest
// entry diffed against the workspace before the change, and the entry below
// it rebuilt whole when one is taken. The change itself is not timed.
void BM_UndoHistoryStep(benchmark::State &state)
{
    const int n = int(state.range(0));
    TaskWorkspaceSnapshot ws(1, kNow, {}, makeTasks(n, n / 5), {}, TaskWorkspaceSettings());
    TaskUndoHistoryEngine history(40);
    int k = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            history.recordBeforeMutation(ws, QStringLiteral("Edit"), QStringLiteral("Düzenle"));
            state.PauseTiming();
            ws.tasks[(k++ * 97) % n].title = QStringLiteral("Edited %1").arg(k);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            while (history.undoCount() < 40) {
                history.recordBeforeMutation(ws, QStringLiteral("Edit"), QStringLiteral("Düzenle"));
                ws.tasks[(k++ * 97) % n].title = QStringLiteral("Edited %1").arg(k);
            }
            state.ResumeTiming();
            ws = history.undo(ws)->snapshot;
            ws = history.redo(ws)->snapshot;
        }
    }
}
BENCHMARK(BM_UndoHistoryStep)->ArgsProduct({{10000, 50000}, {0, 1}})->ArgNames({"tasks", "undo"})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
