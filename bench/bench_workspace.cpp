// The hot path of every command: decode a whole workspace file into records
// and encode it back, against QJsonDocument parsing and re-serialising the
// same bytes. The argument is the number of tasks.
#include "models/TaskWorkspaceSnapshot.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc());

QUuid idFor(quint32 kind, quint32 n)
{
    return QUuid(0x3F2504E0 + kind, 0x4F89, 0x41D3, 0x9A, 0x0C, 0x03, 0x05, uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n));
}

TaskWorkspaceSnapshot makeWorkspace(int taskCount)
{
    QList<TaskProject> projects;
    for (int p = 0; p < 12; ++p)
        projects.append(TaskProject(idFor(1, p), QStringLiteral("Project %1").arg(p), QStringLiteral("Client work / retainers"),
                                    0x5CC4FF, QStringLiteral("folder.fill"), p % 2 == 0, 90, FocusCategory::deepWork,
                                    QStringLiteral("xcode"), QString(), false, kNow.addDays(-p)));
    QList<PelkTaskItem> tasks;
    tasks.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        QList<TaskSubtask> subtasks;
        for (int s = 0; s < i % 3; ++s)
            subtasks.append(TaskSubtask(idFor(3, i * 4 + s), QStringLiteral("Checklist item %1").arg(s), s == 0, 10));
        QList<QUuid> blockedBy;
        if (i % 7 == 0 && i > 0)
            blockedBy.append(idFor(2, i - 1));
        tasks.append(PelkTaskItem(
            idFor(2, i), QStringLiteral("Task number %1 with a reasonably long title — ünïcödé").arg(i),
            i % 4 ? QString() : QStringLiteral("Some markdown notes\nwith two lines / and a slash"),
            TaskStatus(TaskStatus::Case(i % 7)), TaskPriority(TaskPriority::Case(i % 4)), std::nullopt,
            TaskEnergyLevel(TaskEnergyLevel::Case(i % 3)), i % 5 ? std::optional<QUuid>(idFor(1, i % 12)) : std::nullopt,
            {QStringLiteral("backend"), QStringLiteral("deep")}, subtasks, blockedBy, 30 + i % 90, i * 1.5, i % 5,
            i % 2 ? std::optional<QDateTime>(kNow.addDays(i % 30)) : std::nullopt,
            i % 9 ? TaskRecurrenceRule::none : TaskRecurrenceRule::weekly, TaskFocusShieldProfile(), i % 2 == 0,
            kNow.addDays(-30), kNow.addSecs(-i), i % 7 == 5 ? std::optional<QDateTime>(kNow) : std::nullopt));
    }
    QList<TimeBlockSlot> blocks;
    for (int b = 0; b < taskCount / 20; ++b)
        blocks.append(TimeBlockSlot(idFor(4, b), idFor(2, b), QStringLiteral("Block %1").arg(b), std::nullopt,
                                    QStringLiteral("2026-03-14"), 540 + b % 40 * 15, 30, false));
    return TaskWorkspaceSnapshot(1, kNow, projects, tasks, blocks, TaskWorkspaceSettings());
}

const QByteArray &document(int tasks)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(tasks);
    if (it == cache.end())
        it = cache.emplace(tasks, makeWorkspace(tasks).encode()).first;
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
    const auto workspace = TaskWorkspaceSnapshot::decode(doc, RecordContext::at(kNow));
    for (auto _ : state) {
        const QByteArray out = workspace->encode();
        benchmark::DoNotOptimize(out.data());
    }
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
