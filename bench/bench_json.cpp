// JSON layer vs QJsonDocument on an 8,000-task-like document: parse, walk
// every field, and serialise pretty with sorted keys.
#include "json/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Builds the text with the same JSON layer that is measured later; both benchmarks then read
// identical bytes.
QByteArray makeDocument(int tasks)
{
    Json::Node list = Json::Node::array();
    for (int i = 0; i < tasks; ++i) {
        Json::Node t = Json::Node::object();
        // Pads the index with zeros to 12 digits, so 42 ends the id as 000000000042: ids stay
        // distinct and equally long.
        t.set("id", QStringLiteral("3F2504E0-4F89-11D3-9A0C-%1").arg(i, 12, 10, QChar(u'0')));
        t.set("title", QStringLiteral("Task number %1 with a reasonably long title — ünïcödé").arg(i));
        t.set("notes", "Some markdown notes\nwith two lines / and a slash");
        t.set("status", i % 3 ? "todo" : "done");
        t.set("priority", "medium");
        t.set("quadrant", "delegate");
        t.set("energy", "medium");
        // Runs from 30 to 119 and then starts over: task 89 gets 119, task 90 gets 30 again.
        t.set("estimatedMinutes", 30 + i % 90);
        // Odd tasks get a fraction (1.5 for task 1), which puts non-integer numbers in the
        // document beside the integers.
        t.set("trackedFocusSeconds", double(i) * 1.5);
        t.set("pomodoroCount", i % 5);
        t.set("tags", QStringList{QStringLiteral("backend"), QStringLiteral("deep")});
        t.set("recurrence", Json::Node::object().set("none", Json::Node::object()));
        t.set("pinnedToday", i % 2 == 0);
        t.set("createdAt", "2026-12-01T09:00:00Z");
        t.set("updatedAt", "2026-12-02T09:00:00Z");
        Json::Node subs = Json::Node::array();
        for (int s = 0; s < 2; ++s)
            subs.push(Json::Node::object().set("title", "Sub").set("isCompleted", false).set("estimatedMinutes", 10));
        // Moving hands the subtree over without a deep copy; subs is not used again, as the next
        // task declares its own.
        t.set("subtasks", std::move(subs));
        list.push(std::move(t));
    }
    Json::Node root = Json::Node::object();
    root.set("schemaVersion", 3);
    root.set("tasks", std::move(list));
    return Json::writeBytes(root);
}

// Built before main so profilers that collect only inside the benchmark
// functions don't count the fixture.
const QByteArray g_document = makeDocument(8000);

const QByteArray &document()
{
    return g_document;
}

// Copies a parsed value into a new tree, depth first. It recurses once per nesting level, which
// stays shallow here: root, tasks, task, recurrence and its empty inner object are the deepest
// path.
Json::Node copyValue(const Json::Value &v)
{
    if (v.isObject()) {
        const Json::Object o = v.toObject();
        Json::Node n = Json::Node::object(o.size());
        for (auto [k, e] : o)
            n.set(std::string(k), copyValue(e));
        return n;
    }
    if (v.isArray()) {
        const Json::Array a = v.toArray();
        Json::Node n = Json::Node::array(a.size());
        for (Json::Value e : a)
            n.push(copyValue(e));
        return n;
    }
    // The std::string gives the node its own text instead of a view into the parsed document.
    if (v.isString())
        return Json::Node(std::string(v.stringView()));
    if (v.isBool())
        return Json::Node(v.toBool());
    // Integers are asked for before numbers in general, so 30 is copied as an integer and only the
    // rest, such as 1.5, goes through double.
    if (v.isInteger())
        return Json::Node(v.toInteger());
    if (v.isNumber())
        return Json::Node(v.toDouble());
    // Null, and whatever no test above accepts, becomes a default node.
    return Json::Node();
}

void BM_JsonLayer(benchmark::State &state)
{
    const QByteArray &doc = document();
    for (auto _ : state) {
        // A new document each turn keeps parser state from carrying over, and its destruction is
        // timed too, like that of the copied tree.
        Json::Document d;
        d.parse(doc);
        const std::string out = Json::write(copyValue(d.root()));
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts input bytes, not the output; BM_QJsonDocument does the same, so the two
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_QJsonDocument(benchmark::State &state)
{
    const QByteArray &doc = document();
    for (auto _ : state) {
        const QJsonDocument d = QJsonDocument::fromJson(doc);
        // QJsonObject keeps its keys sorted, so the output is sorted without a separate step.
        // Unlike BM_JsonLayer, no field by field copy is made here.
        const QByteArray out = d.toJson(QJsonDocument::Indented);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

} // namespace

BENCHMARK(BM_JsonLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocument)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
