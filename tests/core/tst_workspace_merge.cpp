// Another writer's change to a record the studio changed too is kept: both
// sides' changes are merged field by field, ours winning only the fields
// both changed, lists of strings merged as sets and subtasks by id.
#include "AnalyticsTestData.h"
#include "TaskBuilder.h"

#include "engine/WorkspaceMerge.h"

#include <QtTest>

#include <map>
#include <set>
#include <string>

using PelkTest::fixedId;
using PelkTest::utc;

namespace {

// Which record of the workspace a change is made to.
enum class Kind { task, subtask, project, block, settings };

// `record` with the members of the JSON object `members` put in, as the
// file would hold them; read back as the store reads it.
template <typename Record>
Record overlaid(const Record &record, const QByteArray &members)
{
    // Starting from the whole record means a member that `members` does not name keeps its value:
    // `{"title": "Mine"}` changes the title and leaves notes, tags and subtasks alone.
    Json::Node node = record.toJson();
    Json::Document doc;
    if (!doc.parse(members))
        qFatal("not JSON: %s", members.constData());
    const Json::Object object = doc.root().toObject();
    // The text of the value goes in as it stands and takes the place of the whole member. A list
    // or nested object is replaced, not combined: `{"tags": ["work"]}` over the tags work and q3
    // leaves work alone.
    for (auto [key, value] : object)
        node.set(std::string(key), Json::Node::raw(object.memberText(key, value)));
    // Writing and decoding again gives the record the form it would have after a trip through the
    // file. Settings decode without a context, hence the branch at compile time. The other records
    // get a fixed time, not the clock's, so two overlays of the same text do not differ by when
    // they were made.
    const auto read = Json::decodeBytes(Json::writeBytes(node, Json::compact()), [](const Json::Value &v) {
        if constexpr (std::is_same_v<Record, TaskWorkspaceSettings>)
            return Record::fromJson(v);
        else
            return Record::fromJson(v, RecordContext::at(utc(QStringLiteral("2025-03-12T07:30:00Z"))));
    });
    // A text that does not decode is a mistake in a table of this test, so the whole program stops
    // with the text instead of failing one row.
    if (!read)
        qFatal("does not decode: %s", members.constData());
    return *read;
}

// The snapshot is taken by value: the caller's stays as it was, so base, ours and theirs can be
// made from the same one. The workspace needs at least one record of the kind, because `first()`
// must not be called on an empty list; `everyFieldSet()` provides one of each.
TaskWorkspaceSnapshot changed(TaskWorkspaceSnapshot w, Kind kind, const QByteArray &members)
{
    switch (kind) {
    case Kind::task:
        w.tasks.first() = overlaid(w.tasks.first(), members);
        break;
    case Kind::subtask:
        w.tasks.first().subtasks.first() = overlaid(w.tasks.first().subtasks.first(), members);
        break;
    case Kind::project:
        w.projects.first() = overlaid(w.projects.first(), members);
        break;
    case Kind::block:
        w.timeBlocks.first() = overlaid(w.timeBlocks.first(), members);
        break;
    case Kind::settings:
        w.settings = overlaid(w.settings, members);
        break;
    }
    return w;
}

// The changed record as compact JSON, for a readable failure.
QString recordText(const TaskWorkspaceSnapshot &w, Kind kind)
{
    // Generic because each record type is a class of its own; all it needs is `toJson()`.
    const auto text = [](const auto &record) {
        return QString::fromUtf8(Json::writeBytes(record.toJson(), Json::compact()));
    };
    switch (kind) {
    // A subtask is shown with its whole task, so a failure also shows a subtask that was lost,
    // doubled or put in another order.
    case Kind::task:
    case Kind::subtask:
        return text(w.tasks.first());
    case Kind::project:
        return text(w.projects.first());
    case Kind::block:
        return text(w.timeBlocks.first());
    case Kind::settings:
        return text(w.settings);
    }
    return {};
}

// A workspace where every record has every field, optional ones included,
// and a member a newer version wrote: one project, two tasks (the first
// with two subtasks), one time block, settings.
TaskWorkspaceSnapshot everyFieldSet()
{
    TaskWorkspaceSnapshot w = PelkTest::makeWorkspace({PelkTest::makeProject(50, QStringLiteral("Studio"))},
                                                      {PelkTest::TaskBuilder(1, QStringLiteral("Write the report")),
                                                       PelkTest::TaskBuilder(2, QStringLiteral("Call the printer"))});
    // Every member gets a value, so that changing or clearing it is a real change. The two
    // subtasks differ on purpose in their fields: the first one carries the unknown member and is
    // the one `changed()` works on.
    w.tasks.first() = overlaid(w.tasks.first(), R"({
        "notes": "First draft", "status": "done", "priority": "high", "quadrant": "schedule", "energyLevel": "deep",
        "projectID": "00000000-0000-4000-8000-000000000050", "tags": ["work", "q3"],
        "subtasks": [
            {"id": "00000000-0000-4000-8000-000000000101", "title": "Outline", "isCompleted": false,
             "estimatedMinutes": 15, "futureField": [1]},
            {"id": "00000000-0000-4000-8000-000000000102", "title": "Figures", "isCompleted": true,
             "estimatedMinutes": 20}],
        "blockedByTaskIDs": ["00000000-0000-4000-8000-000000000002"], "estimatedMinutes": 90,
        "trackedFocusSeconds": 1500.25, "completedPomodoros": 2, "dueDate": "2025-03-14T15:00:00Z",
        "recurrence": {"weekly": {}},
        "focusProfile": {"autoEngageAppLock": true, "autoEngageDomainShield": false, "autoStartAmbient": true,
                         "enableStrictMode": false, "preferredAmbientProfile": "softRain",
                         "preferredSessionMode": "deepWork50"},
        "isPinnedToday": true, "createdAt": "2025-03-01T08:00:00Z", "updatedAt": "2025-03-10T08:00:00Z",
        "completedAt": "2025-03-11T09:00:00Z", "futureField": {"since": 2}})");
    w.projects.first() = overlaid(w.projects.first(), R"({
        "summary": "Client work", "isBillable": true, "hourlyRate": 80.5, "linkedBundleContains": "org.example",
        "linkedTitleContains": "Studio", "isArchived": false, "futureField": "x"})");
    // The block belongs to the first task and the project; 540 is its start in minutes of the day,
    // 09:00, and 60 its length.
    w.timeBlocks.append(TimeBlockSlot(fixedId(70), fixedId(1), QStringLiteral("Report"), fixedId(50),
                                      QStringLiteral("2025-03-12"), 540, 60, false));
    // An unknown member whose value is null still counts as present. Were it dropped on writing,
    // `everyFieldHasARow` would fail on the time block's `futureField` row.
    w.timeBlocks.first() = overlaid(w.timeBlocks.first(), R"({"futureField": null})");
    // Both coordinates need a value here: the row that sets `miniPanelOriginY` to null is a change
    // only because there is a 64 to take away.
    w.settings = overlaid(w.settings, R"({"miniPanelOriginX": 120.5, "miniPanelOriginY": 64, "futureField": true})");
    return w;
}

// One row changes one member. `changedTo` must differ from what `everyFieldSet()` holds, which the
// test checks before it merges. The pointers are to string literals, so rows can be copied freely.
struct FieldRow {
    Kind kind;
    const char *key;
    const char *changedTo; // JSON text of another value of the field
};

// One other value for every field of every record. A field added to a
// record needs a row here: everyFieldHasARow says so.
const QList<FieldRow> &fieldRows()
{
    // Built once and returned by reference; the data function and the completeness check walk the
    // same list. Null, an empty list and an empty text are among the values, so clearing a field
    // has to survive a merge as well as setting one.
    static const QList<FieldRow> rows{
        {Kind::task, "title", R"("Write the final report")"},
        {Kind::task, "notes", R"("Second draft")"},
        {Kind::task, "status", R"("review")"},
        {Kind::task, "priority", R"("urgent")"},
        {Kind::task, "quadrant", R"("delegate")"},
        {Kind::task, "energyLevel", R"("low")"},
        {Kind::task, "projectID", R"("00000000-0000-4000-8000-000000000051")"},
        {Kind::task, "tags", R"(["work"])"},
        {Kind::task, "subtasks", R"([{"id": "00000000-0000-4000-8000-000000000103", "title": "Print"}])"},
        {Kind::task, "blockedByTaskIDs", R"([])"},
        {Kind::task, "estimatedMinutes", "120"},
        {Kind::task, "trackedFocusSeconds", "2400.5"},
        {Kind::task, "completedPomodoros", "5"},
        {Kind::task, "dueDate", R"("2025-03-20T15:00:00Z")"},
        {Kind::task, "recurrence", R"({"daily": {}})"},
        {Kind::task, "focusProfile", R"({"enableStrictMode": true})"},
        {Kind::task, "isPinnedToday", "false"},
        {Kind::task, "createdAt", R"("2025-02-01T08:00:00Z")"},
        {Kind::task, "updatedAt", R"("2025-03-12T07:00:00Z")"},
        {Kind::task, "completedAt", R"("2025-03-12T06:00:00Z")"},
        {Kind::task, "futureField", R"({"since": 3})"},
        {Kind::subtask, "title", R"("Outline, short")"},
        {Kind::subtask, "isCompleted", "true"},
        {Kind::subtask, "estimatedMinutes", "40"},
        {Kind::subtask, "futureField", "[2]"},
        {Kind::project, "name", R"("Studio B")"},
        {Kind::project, "summary", R"("Client work, phase two")"},
        {Kind::project, "colorHex", "16711680"},
        {Kind::project, "symbolName", R"("star.fill")"},
        {Kind::project, "isBillable", "false"},
        {Kind::project, "hourlyRate", "95.25"},
        {Kind::project, "focusCategory", R"("research")"},
        {Kind::project, "linkedBundleContains", R"("org.other")"},
        {Kind::project, "linkedTitleContains", R"("")"},
        {Kind::project, "isArchived", "true"},
        {Kind::project, "createdAt", R"("2025-01-02T00:00:00Z")"},
        {Kind::project, "futureField", R"("y")"},
        {Kind::block, "taskID", R"("00000000-0000-4000-8000-000000000002")"},
        {Kind::block, "title", R"("Report, part two")"},
        {Kind::block, "projectID", "null"},
        {Kind::block, "dayKey", R"("2025-03-13")"},
        {Kind::block, "startMinuteOfDay", "600"},
        {Kind::block, "durationMinutes", "90"},
        {Kind::block, "isCompleted", "true"},
        {Kind::block, "futureField", "1"},
        {Kind::settings, "dailyCapacityMinutes", "300"},
        {Kind::settings, "defaultPomodoroMinutes", "50"},
        {Kind::settings, "wipLimitInProgress", "5"},
        {Kind::settings, "autoLaunchPelkFocus", "false"},
        {Kind::settings, "autoSwitchToMiniOnFocus", "false"},
        {Kind::settings, "autoEngageShieldForUrgent", "false"},
        {Kind::settings, "autoSyncProjectsToFocusRules", "false"},
        {Kind::settings, "autoCreateBreakBufferInTimebox", "false"},
        {Kind::settings, "workdayStartHour", "8"},
        {Kind::settings, "workdayEndHour", "20"},
        {Kind::settings, "hideDockIcon", "true"},
        {Kind::settings, "startInMenuBarOnly", "true"},
        {Kind::settings, "standaloneAmbientProfile", R"("brownNoise")"},
        {Kind::settings, "standaloneAmbientVolume", "0.8"},
        {Kind::settings, "miniPanelOriginX", "300.25"},
        {Kind::settings, "miniPanelOriginY", "null"},
        {Kind::settings, "miniPanelCompact", "true"},
        {Kind::settings, "futureField", "false"},
    };
    return rows;
}

// The field the other side changes in the same record: the first, unless
// the row is about that one.
QByteArray otherChange(Kind kind, const char *key)
{
    // Each kind has two candidate changes to different fields, so whichever field a row is about,
    // one candidate leaves it alone. A new kind needs an entry, as `at()` throws without one.
    static const std::map<Kind, std::pair<QByteArray, QByteArray>> others{
        {Kind::task, {R"({"notes": "Notes of the other side"})", R"({"title": "Title of the other side"})"}},
        {Kind::subtask, {R"({"title": "Other side's outline"})", R"({"estimatedMinutes": 25})"}},
        {Kind::project, {R"({"summary": "Other side's summary"})", R"({"name": "Other side's name"})"}},
        {Kind::block, {R"({"title": "Other side's block"})", R"({"durationMinutes": 45})"}},
        {Kind::settings, {R"({"dailyCapacityMinutes": 420})", R"({"wipLimitInProgress": 6})"}},
    };
    const auto &[first, second] = others.at(kind);
    // The key is searched with its quotes, so it matches a whole member name and not a word inside
    // a value. For a task's `notes` the first candidate contains it and the title change is used;
    // for `tags` the first one, the notes change, is used.
    return first.contains(QByteArray(QByteArray("\"") + key + '"')) ? second : first;
}

// `value` is already JSON text, so a string brings its own quotes: `tags` with `["work"]` gives
// `{"tags": ["work"]}`. The test reads the key back out of this exact shape, so the two change
// together.
QByteArray member(const char *key, const char *value)
{
    return QByteArray("{\"") + key + "\": " + value + '}';
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::task:
        return "task";
    case Kind::subtask:
        return "subtask";
    case Kind::project:
        return "project";
    case Kind::block:
        return "time block";
    case Kind::settings:
        return "settings";
    }
    return "";
}

} // namespace

// The slots run in the order declared. The first proves that the table of fields is complete, the
// second uses it to change one field on each side, and the third takes hand-written conflicts with
// their expected outcome.
class WorkspaceMergeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other slots, so local time is the same on every machine; the times in the
    // tables are given in UTC.
    void initTestCase() { qputenv("TZ", "Europe/Istanbul"); }
    void everyFieldHasARow();
    void fieldChangedByOneSideSurvivesTheOthersChange_data();
    void fieldChangedByOneSideSurvivesTheOthersChange();
    void bothSidesChangedTheRecord_data();
    void bothSidesChangedTheRecord();
};

// Compares the member names the records write with those in `fieldRows()`, in both directions. A
// new field thus fails here until it has a row. An optional field that is left out while empty
// must also be given a value in `everyFieldSet()`, or its name is not seen.
void WorkspaceMergeTest::everyFieldHasARow()
{
    const TaskWorkspaceSnapshot w = everyFieldSet();
    // The names come from the written JSON, not from a list kept by hand, so unknown members such
    // as `futureField` are counted too.
    const auto keysOf = [](const Json::Node &node) {
        std::set<std::string> keys;
        for (const auto &m : node.members())
            keys.insert(m.first);
        // Records are matched by their ids: an id never changes.
        keys.erase("id");
        return keys;
    };
    const std::map<Kind, std::set<std::string>> written{
        {Kind::task, keysOf(w.tasks.first().toJson())},
        {Kind::subtask, keysOf(w.tasks.first().subtasks.first().toJson())},
        {Kind::project, keysOf(w.projects.first().toJson())},
        {Kind::block, keysOf(w.timeBlocks.first().toJson())},
        {Kind::settings, keysOf(w.settings.toJson())},
    };
    std::map<Kind, std::set<std::string>> rows;
    for (const FieldRow &row : fieldRows())
        rows[row.kind].insert(row.key);
    for (const auto &[kind, keys] : written) {
        // `rows[kind]` makes an empty set for a kind without rows, so such a kind fails with the
        // name of its first field.
        for (const std::string &key : keys)
            QVERIFY2(rows[kind].count(key), qPrintable(QStringLiteral("no row for the %1 field %2")
                                                           .arg(kindName(kind), QString::fromStdString(key))));
        // A row for a field that is not written would prove nothing.
        for (const std::string &key : rows[kind])
            QVERIFY2(keys.count(key), key.c_str());
    }
}

void WorkspaceMergeTest::fieldChangedByOneSideSurvivesTheOthersChange_data()
{
    // The kind travels as an int and is cast back in the test. QFETCH names its variable after the
    // column, so the underscore leaves `kind` free for the enum.
    QTest::addColumn<int>("kind_");
    QTest::addColumn<QByteArray>("change");
    for (const FieldRow &row : fieldRows())
        QTest::addRow("%s %s", kindName(row.kind), row.key) << int(row.kind) << member(row.key, row.changedTo);
}

// Builds the expected result by making both changes one after the other on one copy, then asks the
// merge for the same from two copies that hold one change each. For the project's `hourlyRate`
// row, the result must have the rate 95.25 and the other side's summary, whichever side is ours.
void WorkspaceMergeTest::fieldChangedByOneSideSurvivesTheOthersChange()
{
    QFETCH(int, kind_);
    const Kind kind = Kind(kind_);
    QFETCH(QByteArray, change);
    const TaskWorkspaceSnapshot base = everyFieldSet();
    // The name starts after the opening brace and quote, at index 2. In `{"tags": ["work"]}` the
    // closing quote is at 6, so 6 - 2 = 4 characters are taken.
    const QByteArray key = change.mid(2, change.indexOf('"', 2) - 2);
    const QByteArray other = otherChange(kind, key.constData());
    const TaskWorkspaceSnapshot oneField = changed(base, kind, change);
    const TaskWorkspaceSnapshot otherField = changed(base, kind, other);
    // A row that repeats the value already there would pass the merge without showing anything.
    QVERIFY2(!(oneField == base), "the row's value is the field's own");
    const TaskWorkspaceSnapshot both = changed(oneField, kind, other);

    // They changed the field while we changed another of the same record,
    // and the other way round.
    TaskWorkspaceSnapshot merged = WorkspaceMerge::merge(base, otherField, oneField);
    // The texts are compared first because their failure prints both records. The comparison of
    // the snapshots after it also covers what the text leaves out, such as the second task and the
    // records of other kinds.
    QCOMPARE(recordText(merged, kind), recordText(both, kind));
    QVERIFY(merged == both);
    // The same two changes with the sides swapped: with no field in common, being ours must make
    // no difference.
    merged = WorkspaceMerge::merge(base, oneField, otherField);
    QCOMPARE(recordText(merged, kind), recordText(both, kind));
    QVERIFY(merged == both);
}

// `before` goes into the base and so counts as nobody's change. The other three are laid over that
// base, and `expected` names only what differs from it: a member it leaves out must come out of
// the merge with the base's value. The rows give theirs before mine, while `merge` takes ours
// first.
void WorkspaceMergeTest::bothSidesChangedTheRecord_data()
{
    QTest::addColumn<int>("kind_");
    QTest::addColumn<QByteArray>("before"); // put into every side first
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("mine");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray nothing = "{}";
    // The title changed on both sides, so ours stays; the due date changed only on theirs and is
    // taken.
    QTest::newRow("the same field: ours, their other field kept")
        << int(Kind::task) << nothing << QByteArray(R"({"title": "Theirs", "dueDate": "2025-03-21T10:00:00Z"})")
        << QByteArray(R"({"title": "Mine"})") << QByteArray(R"({"title": "Mine", "dueDate": "2025-03-21T10:00:00Z"})");
    // From work and q3 we removed work and added home, while they added urgent. Their list without
    // work is q3, urgent; our home goes at the end.
    QTest::newRow("tags: theirs without what we removed, then what we added")
        << int(Kind::task) << nothing << QByteArray(R"({"tags": ["work", "q3", "urgent"]})")
        << QByteArray(R"({"tags": ["q3", "home"]})") << QByteArray(R"({"tags": ["q3", "urgent", "home"]})");
    // We removed q3 and added home, they added home. Their list without q3 is work, home, which
    // has our addition already. The order is theirs, not our home, work.
    QTest::newRow("tags both added the same one, once")
        << int(Kind::task) << nothing << QByteArray(R"({"tags": ["work", "q3", "home"]})")
        << QByteArray(R"({"tags": ["home", "work"]})") << QByteArray(R"({"tags": ["work", "home"]})");
    // The base has the id ending in 2. They added 8; we removed 2 and added 9, so 8 and 9 remain.
    QTest::newRow("blocking tasks as a set")
        << int(Kind::task) << nothing
        << QByteArray(R"({"blockedByTaskIDs": ["00000000-0000-4000-8000-000000000002", "00000000-0000-4000-8000-000000000008"]})")
        << QByteArray(R"({"blockedByTaskIDs": ["00000000-0000-4000-8000-000000000009"]})")
        << QByteArray(R"({"blockedByTaskIDs": ["00000000-0000-4000-8000-000000000008", "00000000-0000-4000-8000-000000000009"]})");
    // `overlaid` replaces the whole list, so each subtask is spelt out in full. `outline` and
    // `figures` repeat the base's values, `futureField` included; a member left out here would
    // count as a change by that side.
    const QByteArray outline = R"({"id": "00000000-0000-4000-8000-000000000101", "title": "Outline", "isCompleted": false, "estimatedMinutes": 15, "futureField": [1]})";
    const QByteArray figures = R"({"id": "00000000-0000-4000-8000-000000000102", "title": "Figures", "isCompleted": true, "estimatedMinutes": 20})";
    const QByteArray print = R"({"id": "00000000-0000-4000-8000-000000000103", "title": "Print", "isCompleted": false, "estimatedMinutes": 10})";
    const QByteArray outlineTicked = R"({"id": "00000000-0000-4000-8000-000000000101", "title": "Outline", "isCompleted": true, "estimatedMinutes": 15, "futureField": [1]})";
    const QByteArray outlineRenamed = R"({"id": "00000000-0000-4000-8000-000000000101", "title": "Short outline", "isCompleted": false, "estimatedMinutes": 15, "futureField": [1]})";
    const QByteArray outlineBoth = R"({"id": "00000000-0000-4000-8000-000000000101", "title": "Short outline", "isCompleted": true, "estimatedMinutes": 15, "futureField": [1]})";
    // `more` is put after the list as it is, so it starts with its own comma.
    const auto subtasks = [](std::initializer_list<QByteArray> list, const QByteArray &more = {}) -> QByteArray {
        return "{\"subtasks\": [" + QByteArrayList(list).join(", ") + "]" + more + '}';
    };
    QTest::newRow("their new subtask, our title")
        << int(Kind::task) << nothing << subtasks({outline, figures, print}) << QByteArray(R"({"title": "Mine"})")
        << subtasks({outline, figures, print}, R"(, "title": "Mine")");
    // Both lists differ from the base, so neither can be taken whole: 101 comes ticked from ours
    // and 103 comes from theirs.
    QTest::newRow("their new subtask, our ticked one")
        << int(Kind::task) << nothing << subtasks({outline, figures, print}) << subtasks({outlineTicked, figures})
        << subtasks({outlineTicked, figures, print});
    // Both sides changed subtask 101, in different fields. Merging goes down to the fields of a
    // subtask: their tick and our title end up in one record.
    QTest::newRow("one subtask: they tick it, we rename it")
        << int(Kind::task) << nothing << subtasks({outlineTicked, figures}) << subtasks({outlineRenamed, figures})
        << subtasks({outlineBoth, figures});
    // We removed 102, which they left as it was, and they added 103. That 102 is still in their
    // list does not bring it back.
    QTest::newRow("a subtask we removed stays removed, theirs added stays")
        << int(Kind::task) << nothing << subtasks({outline, figures, print}) << subtasks({outline})
        << subtasks({outline, print});
    // The base has no completion time. They finished the task and we moved it to review. Taken
    // field by field, our status would stand beside their completion time: a task in review that
    // was completed at 07:00. The pair follows our status, and their notes still come through.
    QTest::newRow("status and completion time go together")
        << int(Kind::task) << QByteArray(R"({"status": "inProgress", "completedAt": null})")
        << QByteArray(R"({"status": "done", "completedAt": "2025-03-12T07:00:00Z", "notes": "Done by them"})")
        << QByteArray(R"({"status": "review"})") << QByteArray(R"({"status": "review", "notes": "Done by them"})");
    // Weekly became daily on their side and monthly on ours. Merging inside the object would leave
    // it with both `daily` and `monthly`; it is taken whole from ours.
    QTest::newRow("a nested object is one field")
        << int(Kind::task) << nothing << QByteArray(R"({"recurrence": {"daily": {}}, "notes": "Theirs"})")
        << QByteArray(R"({"recurrence": {"monthly": {}}})")
        << QByteArray(R"({"recurrence": {"monthly": {}}, "notes": "Theirs"})");
    // A focus session credited by each side (the studio's write waiting
    // for the lock while the focus app credits the same task): both stay.
    QTest::newRow("focus seconds both sides added to: ours + theirs - base")
        << int(Kind::task) << QByteArray(R"({"trackedFocusSeconds": 600})")
        << QByteArray(R"({"trackedFocusSeconds": 2100, "notes": "Theirs"})")
        << QByteArray(R"({"trackedFocusSeconds": 1500})")
        << QByteArray(R"({"trackedFocusSeconds": 3000, "notes": "Theirs"})");
    // Both sides went from 1 to 2. The values are equal, yet they are two additions: 2 + 2 - 1 =
    // 3. Treating equal values as the same change would lose one.
    QTest::newRow("pomodoros both sides added to: ours + theirs - base")
        << int(Kind::task) << QByteArray(R"({"completedPomodoros": 1})")
        << QByteArray(R"({"completedPomodoros": 2, "notes": "Theirs"})") << QByteArray(R"({"completedPomodoros": 2})")
        << QByteArray(R"({"completedPomodoros": 3, "notes": "Theirs"})");
    // The sum holds only where both sides went up. Here it would give 0 + 2100 - 600 = 1500
    // seconds and 0 + 2 - 1 = 1 pomodoro, undoing the reset.
    QTest::newRow("a counter we reset while they added: ours")
        << int(Kind::task) << QByteArray(R"({"trackedFocusSeconds": 600, "completedPomodoros": 1})")
        << QByteArray(R"({"trackedFocusSeconds": 2100, "completedPomodoros": 2})")
        << QByteArray(R"({"trackedFocusSeconds": 0, "completedPomodoros": 0})")
        << QByteArray(R"({"trackedFocusSeconds": 0, "completedPomodoros": 0})");
    // The other way round: 4 + 1 - 3 = 2 would take away from what we counted, so our 4 stays.
    QTest::newRow("a counter they lowered while we added: ours")
        << int(Kind::task) << QByteArray(R"({"completedPomodoros": 3})") << QByteArray(R"({"completedPomodoros": 1})")
        << QByteArray(R"({"completedPomodoros": 4})") << QByteArray(R"({"completedPomodoros": 4})");
    QTest::newRow("a project's same field")
        << int(Kind::project) << nothing << QByteArray(R"({"name": "Theirs", "isArchived": true})")
        << QByteArray(R"({"name": "Mine"})") << QByteArray(R"({"name": "Mine", "isArchived": true})");
    QTest::newRow("a time block's same field")
        << int(Kind::block) << nothing << QByteArray(R"({"startMinuteOfDay": 600, "isCompleted": true})")
        << QByteArray(R"({"startMinuteOfDay": 660})") << QByteArray(R"({"startMinuteOfDay": 660, "isCompleted": true})");
    QTest::newRow("the same setting")
        << int(Kind::settings) << nothing << QByteArray(R"({"dailyCapacityMinutes": 300, "hideDockIcon": true})")
        << QByteArray(R"({"dailyCapacityMinutes": 420})")
        << QByteArray(R"({"dailyCapacityMinutes": 420, "hideDockIcon": true})");
    // The sides changed different fields, but the two hours are one value. We changed the end, so
    // the pair is ours: the base's start with our 20, and their start of 7 is not mixed in. Their
    // limit of 6 is a field apart and is kept.
    QTest::newRow("the workday's hours go together")
        << int(Kind::settings) << nothing << QByteArray(R"({"workdayStartHour": 7, "wipLimitInProgress": 6})")
        << QByteArray(R"({"workdayEndHour": 20})") << QByteArray(R"({"workdayEndHour": 20, "wipLimitInProgress": 6})");
    // We moved only Y, from 64 to 40, so the result is our point, 120.5 and 40. Mixing in their X
    // would give 10 and 40, a place neither side chose.
    QTest::newRow("the mini panel's origin is one point")
        << int(Kind::settings) << nothing
        << QByteArray(R"({"miniPanelOriginX": 10, "miniPanelOriginY": 20, "hideDockIcon": true})")
        << QByteArray(R"({"miniPanelOriginY": 40})") << QByteArray(R"({"miniPanelOriginY": 40, "hideDockIcon": true})");
}

void WorkspaceMergeTest::bothSidesChangedTheRecord()
{
    QFETCH(int, kind_);
    const Kind kind = Kind(kind_);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, mine);
    QFETCH(QByteArray, expected);
    // Both sides and the wanted result are made from this base, not from `everyFieldSet()`, so
    // that what `before` put in is in all of them.
    const TaskWorkspaceSnapshot base = changed(everyFieldSet(), kind, before);
    // The order is base, ours, theirs. Swapping the last two would turn every conflict round.
    const TaskWorkspaceSnapshot merged =
        WorkspaceMerge::merge(base, changed(base, kind, mine), changed(base, kind, theirs));
    const TaskWorkspaceSnapshot want = changed(base, kind, expected);
    QCOMPARE(recordText(merged, kind), recordText(want, kind));
    // The whole workspace must match, so a merge that disturbed a record neither side touched
    // fails here.
    QVERIFY(merged == want);
}

// The include after this line brings in the code moc makes for the class; it is needed because a
// class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(WorkspaceMergeTest)
#include "tst_workspace_merge.moc"
