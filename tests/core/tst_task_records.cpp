/*
 * Pins how the workspace records are built, written to JSON and read back, along with the values
 * derived from them. Most slots start from fullDocument or a short JSON text, pass it through a
 * decoder with a fixed clock and id source, and compare the result with literals. Two writers are
 * held to the same bytes, the streaming encoder and the tree writer. Constructors and decoders
 * clamp numbers that are out of range, whereas a value of the wrong type or an unknown name makes
 * the whole document fail.
 */
#include "json/Json.h"
#include "models/ActivitySlice.h"
#include "models/CompletedFocusSession.h"
#include "models/PelkTaskItem.h"
#include "models/TaskProject.h"
#include "models/TaskWorkspaceEncoding.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "models/TimeBlockSlot.h"
#include "time/IsoDate.h"

#include "TestSupport.h"

#include <QtTest>

namespace {

// The clock of most tests, and therefore the value that a missing timestamp takes when it is
// decoded.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc());

// Identifiers 00000000-0000-4000-8000-00000000000N in order of request.
RecordContext fixedContext(const QDateTime &now = kNow, const Calendar &calendar = Calendar())
{
    // Shared by the copies of the lambda, so that every request made through a context or its
    // copies draws from one sequence.
    auto counter = std::make_shared<quint64>(0);
    return RecordContext{now, calendar, [counter] {
                             ++*counter;
                             // Only the low byte of the counter reaches the id, so ids repeat
                             // after 256 requests; the first one ends in 01, not 00.
                             return QUuid(0, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, uchar(*counter));
                         }};
}

// Text that is not a UUID gives the null id without a warning, so a typing mistake in a test's
// literal would show up only as an unexpected null.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}

// Shorthand for an instant in UTC; parts left out are zero, so a call with a date alone means
// midnight.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// A document with every field of every record set to a non-default value.
TaskWorkspaceSnapshot fullDocument()
{
    // The project, the task and the block share this id, so the links in the document lead to a
    // record that exists.
    const QUuid projectId = uuid("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    TaskProject project(projectId, QStringLiteral("Design & UX"), QStringLiteral("Ünïcödé / \"quoted\"\n"), 0xA98BFF,
                        QStringLiteral("paintbrush.pointed.fill"), false, 12.5, FocusCategory::design,
                        QStringLiteral("figma"), QStringLiteral("Design"), true, utc(2025, 1, 2, 3, 4, 5));
    const QUuid taskId = uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    // Long enough to cross the encoder's buffer, with escapes and control characters on the way.
    QString notes = QStringLiteral("# Notes\n\t- one \x01 / \\ \"");
    // In UTF-8 each ş takes two bytes, and each slash is written as a backslash and a slash, so
    // these two runs alone add 600 and 400 bytes to the output.
    notes += QString(300, QChar(u'ş')) + QStringLiteral("\r\b\f") + QString(200, u'/');
    // The numbers lie within their clamping ranges, so the constructor keeps them as given. The
    // quadrant is not the one a low priority would lead to, eliminate, so losing it on the way
    // through the file is noticed.
    PelkTaskItem task(taskId, QStringLiteral("Ship API cache 🚀"), notes, TaskStatus::inProgress,
                      TaskPriority::low, EisenhowerQuadrant(EisenhowerQuadrant::doNow), TaskEnergyLevel::deep, projectId,
                      {QStringLiteral("backend"), QStringLiteral("çay")},
                      {TaskSubtask(uuid("11111111-2222-3333-4444-555555555555"), QStringLiteral("Sub"), true, 7)},
                      {uuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE")}, 95, 1234.5, 4, utc(2026, 3, 15, 9),
                      TaskRecurrenceRule::every(10),
                      TaskFocusShieldProfile(false, false, true, true, AmbientSoundProfile::softRain, FocusSessionMode::sprint90),
                      true, utc(2026, 1, 1, 8), utc(2026, 1, 2, 8), utc(2026, 1, 3, 8));
    TimeBlockSlot block(uuid("99999999-8888-7777-6666-555555555555"), taskId, QStringLiteral("Block"), projectId,
                        QStringLiteral("2026-03-14"), 600, 45, true);
    // These values too are within range, the working hours 7 to 20 included, so what is stored is
    // what stands here.
    TaskWorkspaceSettings settings(480, 50, 5, false, false, false, false, false, 7, 20, true, true,
                                   AmbientSoundProfile::focusPulse, 0.8, 120.5, -40.0, true);
    // Version 7 instead of the default 1 shows whether the version is carried through or filled
    // in.
    return TaskWorkspaceSnapshot(7, utc(2026, 3, 14, 9, 30), {project}, {task}, {block}, settings);
}

} // namespace

// The class has no members, so the slots share nothing but the helpers above; each builds its own
// document and can run alone.
class TaskRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDocumentRoundTrips();
    void everyDateFieldReadsBackWhatWasWritten_data();
    void everyDateFieldReadsBackWhatWasWritten();
    void hugeTextIsStreamedInPieces();
    void emptyObjectsDecodeToDefaults();
    void badValueFailsWholeDocument_data();
    void badValueFailsWholeDocument();
    void badValueInOtherRecordsFailsDocument_data();
    void badValueInOtherRecordsFailsDocument();
    void documentKeysAndVersion();
    void writtenFileReadsWithPython();
    void taskClamps_data();
    void taskClamps();
    void taskDecodingOrder();
    void blockClampsAndRange_data();
    void blockClampsAndRange();
    void projectRate();
    void settingsClamps_data();
    void settingsClamps();
    void settingsAssignmentDoesNotClamp();
    void dueDerivedValues_data();
    void dueDerivedValues();
    void effortDerivedValues_data();
    void effortDerivedValues();
    void nonFiniteNumbersFailEncoding();
    void equalRecordsHashEqually();
};

// Takes the full document through encode and decode and expects an equal one, then expects the
// same bytes from writing it again.
void TaskRecordsTest::fullDocumentRoundTrips()
{
    const TaskWorkspaceSnapshot doc = fullDocument();
    const QByteArray bytes = doc.encode();
    // The streaming encoder writes exactly what the tree writer writes.
    QCOMPARE(bytes, Json::writeBytes(doc.toJson()));
    // Members missing from the text would be filled in from this context, and its instant and ids
    // occur nowhere in the document, so a field the encoder drops cannot pass by chance.
    const auto back = TaskWorkspaceSnapshot::decode(bytes, fixedContext());
    QVERIFY(back);
    QCOMPARE(back->tasks.size(), 1);
    // The parts are compared before the whole, so that a failure tells which kind of record was
    // changed.
    QVERIFY(back->tasks.first() == doc.tasks.first());
    QVERIFY(back->projects.first() == doc.projects.first());
    QVERIFY(back->timeBlocks.first() == doc.timeBlocks.first());
    QVERIFY(back->settings == doc.settings);
    QVERIFY(*back == doc);
    // Writing what was read must not alter the file, or a save without edits would still change
    // its bytes.
    QCOMPARE(back->encode(), bytes);

    // Text that UTF-8 cannot carry (an unpaired surrogate) is written as
    // QString::toUtf8 writes it, by both writers.
    TaskWorkspaceSnapshot odd = doc;
    // A high surrogate followed by an ordinary letter, and a low one with nothing before it:
    // neither forms a pair.
    odd.tasks.first().title = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDFFF);
    QCOMPARE(odd.encode(), Json::writeBytes(odd.toJson()));
    // Each unpaired surrogate comes back as a question mark, so this text is the one kind here
    // that does not survive the round trip.
    QCOMPARE(TaskWorkspaceSnapshot::decode(odd.encode(), kNow)->tasks.first().title, QStringLiteral("a?b?"));
}

// Whatever instant a record holds, what its writers put in the file is read
// back by its reader: an instant past the range the text can hold is written
// as the bound, and one that is no instant at all is written as null, which
// the reader takes as the member's absence. A slice, whose times are
// required, refuses the write instead.
void TaskRecordsTest::everyDateFieldReadsBackWhatWasWritten_data()
{
    // Fields are named by text because the test slot has to pick both the member to set and the
    // member to read.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("readBack"); // ISO text, "absent" or "refused"

    const QDateTime ordinary = utc(2026, 5, 6, 7, 8, 9);
    // Years outside 1 to 9999 do not fit the four digits of the date text; this one and the next
    // lie on either side of that span.
    const QDateTime beforeYearOne(QDate(-5, 3, 1), QTime(12, 0), QTimeZone::utc());
    const QDateTime pastYear9999(QDate(12000, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QString first = QStringLiteral("0001-01-01T00:00:00Z");
    const QString last = QStringLiteral("9999-12-31T23:59:59Z");
    // What each reader puts in place of a member it does not find.
    const QList<std::pair<const char *, QString>> fields = {
        {"workspace.updatedAt", IsoDate::format(kNow)},
        {"task.createdAt", IsoDate::format(kNow)},
        {"task.updatedAt", QStringLiteral("2026-01-01T08:00:00Z")}, // its createdAt
        {"task.dueDate", QStringLiteral("absent")},
        {"task.completedAt", QStringLiteral("absent")},
        {"project.createdAt", IsoDate::format(kNow)},
        {"session.endedAt", IsoDate::format(kNow)},
        {"session.startedAt", QStringLiteral("2026-02-01T10:00:00Z")}, // its end less its duration
        {"slice.startedAt", QStringLiteral("refused")},
        {"slice.endedAt", QStringLiteral("refused")},
    };
    // Six rows per field, sixty in all. The second half of each pair is used by the row with the
    // invalid instant alone; the other five expect the same answer for every field.
    for (const auto &[field, absent] : fields) {
        QTest::addRow("%s ordinary", field) << QString::fromLatin1(field) << ordinary << IsoDate::format(ordinary);
        // The bounds themselves must pass unchanged. Together with the rows beyond them they show
        // that clamping starts outside the range, not at its edge.
        QTest::addRow("%s first second", field) << QString::fromLatin1(field) << utc(1, 1, 1) << first;
        QTest::addRow("%s last second", field) << QString::fromLatin1(field) << utc(9999, 12, 31, 23, 59, 59) << last;
        QTest::addRow("%s before year 1", field) << QString::fromLatin1(field) << beforeYearOne << first;
        QTest::addRow("%s past year 9999", field) << QString::fromLatin1(field) << pastYear9999 << last;
        // A default QDateTime is invalid. The outcome depends on the field: a fallback instant, no
        // value, or a refused write.
        QTest::addRow("%s invalid", field) << QString::fromLatin1(field) << QDateTime() << absent;
    }
}

// Sets one date field, writes the record, reads it back and compares the text of what arrived. The
// prefix of the field name selects one of three ways: the whole document, a session, or a slice.
void TaskRecordsTest::everyDateFieldReadsBackWhatWasWritten()
{
    QFETCH(QString, field);
    QFETCH(QDateTime, instant);
    QFETCH(QString, readBack);
    // Renders an optional instant the way the rows spell it, so an absent value can be compared
    // like any other.
    const auto text = [](const std::optional<QDateTime> &read) {
        return read ? IsoDate::format(*read) : QStringLiteral("absent");
    };
    // Runs a record's own reader on the parsed root, for the records that are not part of the
    // workspace document.
    const auto decodeOne = [](const QByteArray &bytes, auto fromJson) {
        return Json::decodeBytes(bytes, [&fromJson](const Json::Value &root) { return fromJson(root); });
    };

    if (field.startsWith(u"workspace.") || field.startsWith(u"task.") || field.startsWith(u"project.")) {
        TaskWorkspaceSnapshot doc = fullDocument();
        // A reference into the document's own list, so the assignments below change what is
        // encoded.
        PelkTaskItem &task = doc.tasks.first();
        // Direct assignment skips the constructor, so an instant that is invalid or out of range
        // reaches the writer as it is. The last branch stands for project.createdAt.
        if (field == u"workspace.updatedAt")
            doc.updatedAt = instant;
        else if (field == u"task.createdAt")
            task.createdAt = instant;
        else if (field == u"task.updatedAt")
            task.updatedAt = instant;
        else if (field == u"task.dueDate")
            task.dueDate = instant;
        else if (field == u"task.completedAt")
            task.completedAt = instant;
        else
            doc.projects.first().createdAt = instant;
        // Both writers, the stream the store uses and the tree.
        const QByteArray bytes = doc.encode();
        // The two writers must agree on the clamped and invalid dates as well, not just on
        // ordinary ones.
        QCOMPARE(bytes, Json::writeBytes(doc.toJson()));
        const std::optional<TaskWorkspaceSnapshot> back = TaskWorkspaceSnapshot::decode(bytes, fixedContext());
        QVERIFY2(back, bytes.constData());
        const PelkTaskItem &read = back->tasks.first();
        // Has to name the same fields as the chain of assignments above, or the test would read a
        // member it never set. The result is optional because two of the fields can be absent.
        const std::optional<QDateTime> got = field == u"workspace.updatedAt" ? back->updatedAt
                                             : field == u"task.createdAt"     ? read.createdAt
                                             : field == u"task.updatedAt"     ? read.updatedAt
                                             : field == u"task.dueDate"       ? read.dueDate
                                             : field == u"task.completedAt"   ? read.completedAt
                                                                              : back->projects.first().createdAt;
        QCOMPARE(text(got), readBack);
        // What was read is written again as it was read.
        QCOMPARE(back->encode(), TaskWorkspaceSnapshot::decode(back->encode(), fixedContext())->encode());
        return;
    }
    if (field.startsWith(u"session.")) {
        const QDateTime start = utc(2026, 2, 1, 10, 0);
        const QDateTime end = utc(2026, 2, 1, 10, 25);
        // The duration of 1500 seconds matches the 25 minutes between start and end. When the
        // start is written as null, the reader works it out from them: 10:25 less 1500 seconds is
        // 10:00, which is what the row expects.
        const CompletedFocusSession session(uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3302"), field == u"session.startedAt" ? instant : start,
                                            field == u"session.endedAt" ? instant : end, 1500.0,
                                            QStringLiteral("Write"), false);
        const QByteArray bytes = Json::writeBytes(session.toJson());
        const auto back = decodeOne(bytes, [](const Json::Value &v) {
            return CompletedFocusSession::fromJson(v, fixedContext());
        });
        QVERIFY2(back, bytes.constData());
        // A missing end has no such source and takes the context's instant, kNow.
        QCOMPARE(text(field == u"session.startedAt" ? back->startedAt : back->endedAt), readBack);
        return;
    }
    const QDateTime start = utc(2026, 2, 1, 10, 0);
    const QDateTime end = utc(2026, 2, 1, 10, 25);
    // A slice has nothing to derive a missing time from, so the invalid rows must end in the
    // exception below.
    const ActivitySlice slice(uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3303"), QStringLiteral("Editor"), QStringLiteral("org.editor"), QStringLiteral("a.txt"),
                              QString(), FocusCategory::deepWork, false, field == u"slice.startedAt" ? instant : start,
                              field == u"slice.endedAt" ? instant : end);
    QByteArray bytes;
    // An exception is the right outcome only for rows that say so. A row expecting a date fails in
    // the handler, and a row expecting a refusal that never came fails at the last comparison.
    try {
        bytes = Json::writeBytes(slice.toJson());
    } catch (const Json::EncodeError &) {
        QCOMPARE(QStringLiteral("refused"), readBack);
        return;
    }
    const auto back = decodeOne(bytes, [](const Json::Value &v) { return ActivitySlice::fromJson(v); });
    QVERIFY2(back, bytes.constData());
    QCOMPARE(text(field == u"slice.startedAt" ? back->startedAt : back->endedAt), readBack);
}

// Decodes objects with no members, at the root and then at each nesting level, to pin the default
// of every field.
void TaskRecordsTest::emptyObjectsDecodeToDefaults()
{
    // 12:00 UTC is already 01:00 of the next day in Auckland.
    const QDateTime now = utc(2026, 3, 14, 12);
    // The calendar differs from UTC by more than the hours left in the day, so a day key taken
    // from UTC would be visibly wrong.
    const RecordContext ctx = fixedContext(now, Calendar(PelkTest::zone("Pacific/Auckland")));
    const auto doc = TaskWorkspaceSnapshot::decode("{}", ctx);
    QVERIFY(doc);
    // An empty object and a new empty workspace are the same thing, timestamp included.
    QVERIFY(*doc == TaskWorkspaceSnapshot::empty(now));
    QCOMPARE(doc->schemaVersion, 1);
    QVERIFY(doc->settings == TaskWorkspaceSettings());

    // One empty record of each kind, with an empty subtask and focus profile inside the task, so
    // that each reader has to supply its own defaults.
    const QByteArray withEmpties = R"({"projects":[{}],"tasks":[{"subtasks":[{}],"focusProfile":{}}],"timeBlocks":[{}],"settings":{}})";
    const auto full = TaskWorkspaceSnapshot::decode(withEmpties, ctx);
    QVERIFY(full);
    const TaskProject &p = full->projects.first();
    QCOMPARE(p.name, QStringLiteral("Project"));
    QCOMPARE(p.summary, QString());
    QCOMPARE(p.colorHex, 0x5CC4FFu);
    QCOMPARE(p.symbolName, QStringLiteral("folder.fill"));
    QVERIFY(p.isBillable);
    // A missing rate is 90, whereas a negative one becomes 0; projectRate tells the two apart.
    QCOMPARE(p.hourlyRate, 90.0);
    QCOMPARE(p.focusCategory, FocusCategory::deepWork);
    QVERIFY(p.linkedBundleContains.isEmpty() && p.linkedTitleContains.isEmpty() && !p.isArchived);
    QCOMPARE(p.createdAt, now);

    const PelkTaskItem &t = full->tasks.first();
    QCOMPARE(t.title, QString());
    QCOMPARE(t.status, TaskStatus::todo);
    QCOMPARE(t.priority, TaskPriority::medium);
    // Follows from the default priority, medium, and is not a fixed default of its own.
    QCOMPARE(t.quadrant, EisenhowerQuadrant::delegate);
    QCOMPARE(t.energyLevel, TaskEnergyLevel::medium);
    QVERIFY(!t.projectID && t.tags.isEmpty() && t.blockedByTaskIDs.isEmpty());
    QCOMPARE(t.estimatedMinutes, 25);
    QCOMPARE(t.trackedFocusSeconds, 0.0);
    QCOMPARE(t.completedPomodoros, 0);
    QVERIFY(!t.dueDate && !t.completedAt && !t.isPinnedToday);
    QVERIFY(t.recurrence == TaskRecurrenceRule::none);
    QVERIFY(t.focusProfile == TaskFocusShieldProfile());
    QVERIFY(t.focusProfile.autoEngageAppLock && t.focusProfile.autoEngageDomainShield);
    QVERIFY(!t.focusProfile.enableStrictMode && !t.focusProfile.autoStartAmbient);
    QCOMPARE(t.createdAt, now);
    // With both dates missing, createdAt takes the context's instant and updatedAt takes
    // createdAt.
    QCOMPARE(t.updatedAt, now);
    QCOMPARE(t.subtasks.size(), 1);
    QCOMPARE(t.subtasks.first().estimatedMinutes, 10);
    QCOMPARE(t.subtasks.first().title, QString());
    QVERIFY(!t.subtasks.first().isCompleted);

    const TimeBlockSlot &b = full->timeBlocks.first();
    // The local day in Auckland, 15 March, although the instant is still the 14th in UTC.
    QCOMPARE(b.dayKey, QStringLiteral("2026-03-15"));
    // 540 minutes after midnight is 09:00.
    QCOMPARE(b.startMinuteOfDay, 540);
    QCOMPARE(b.durationMinutes, 30);
    QVERIFY(!b.taskID && !b.projectID && b.title.isEmpty() && !b.isCompleted);

    // Every defaulted identifier is fresh.
    QSet<QUuid> ids{p.id, t.id, t.subtasks.first().id, b.id};
    // The project, the task, its subtask and the block each asked for an id of their own.
    QCOMPARE(ids.size(), 4);
    // The fixed source does not hand out the null id here, so finding one would mean that a reader
    // skipped the source.
    QVERIFY(!ids.contains(QUuid()));
}

// Each row is one task with a single bad value. The test places it between two good ones.
void TaskRecordsTest::badValueFailsWholeDocument_data()
{
    QTest::addColumn<QByteArray>("task");
    // Names match by exact case, as written by the encoder.
    QTest::newRow("status in other case") << QByteArray(R"({"status":"Done"})");
    QTest::newRow("unknown status") << QByteArray(R"({"status":"finished"})");
    // Without an offset the text names no definite instant, so it is refused rather than read as
    // local time or UTC.
    QTest::newRow("date without offset") << QByteArray(R"({"dueDate":"2026-03-14T10:00:00"})");
    QTest::newRow("bare date") << QByteArray(R"({"createdAt":"2026-03-14"})");
    QTest::newRow("bad uuid") << QByteArray(R"({"id":"not-a-uuid"})");
    QTest::newRow("bad prerequisite") << QByteArray(R"({"blockedByTaskIDs":["x"]})");
    QTest::newRow("fractional estimate") << QByteArray(R"({"estimatedMinutes":25.5})");
    QTest::newRow("estimate as text") << QByteArray(R"({"estimatedMinutes":"25"})");
    // A boolean is not taken as the number 1.
    QTest::newRow("bool as number") << QByteArray(R"({"completedPomodoros":true})");
    QTest::newRow("tags not a list") << QByteArray(R"({"tags":"a"})");
    QTest::newRow("tag not a string") << QByteArray(R"({"tags":[1]})");
    // A recurrence is an object with a single key that names the rule; two keys leave it
    // undecided.
    QTest::newRow("malformed recurrence") << QByteArray(R"({"recurrence":{"weekly":{},"daily":{}}})");
    QTest::newRow("unknown ambient") << QByteArray(R"({"focusProfile":{"preferredAmbientProfile":"jazz"}})");
    // A fault one level down, in a subtask, fails the document just the same.
    QTest::newRow("bad subtask") << QByteArray(R"({"subtasks":[{"isCompleted":"yes"}]})");
    QTest::newRow("quadrant alias") << QByteArray(R"({"quadrant":"do_now"})");
}

// A bad task must not be skipped quietly, because the next save would then erase it from the file.
// The whole decode gives nothing instead.
void TaskRecordsTest::badValueFailsWholeDocument()
{
    QFETCH(QByteArray, task);
    const QByteArray good = R"({"title":"fine"})";
    const QByteArray doc = "{\"tasks\":[" + good + "," + task + "," + good + "]}";
    QVERIFY(!TaskWorkspaceSnapshot::decode(doc, kNow));
    // The same document without the bad task does decode, so the failure above comes from that
    // task and not from the text around it.
    QVERIFY(TaskWorkspaceSnapshot::decode("{\"tasks\":[" + good + "," + good + "]}", kNow));
}

// The same rule for projects, blocks, settings and the root. Each row holds a complete document.
void TaskRecordsTest::badValueInOtherRecordsFailsDocument_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::newRow("colour -1") << QByteArray(R"({"projects":[{"colorHex":-1}]})");
    QTest::newRow("colour 1.5") << QByteArray(R"({"projects":[{"colorHex":1.5}]})");
    QTest::newRow("colour text") << QByteArray(R"({"projects":[{"colorHex":"5CC4FF"}]})");
    // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit value can hold; cutting it
    // down would turn it into 0.
    QTest::newRow("colour above 32 bits") << QByteArray(R"({"projects":[{"colorHex":4294967296}]})");
    QTest::newRow("unknown category") << QByteArray(R"({"projects":[{"focusCategory":"DeepWork"}]})");
    QTest::newRow("fractional minute") << QByteArray(R"({"timeBlocks":[{"startMinuteOfDay":540.5}]})");
    // A number is not converted to text, even when its digits look like the date.
    QTest::newRow("day key not text") << QByteArray(R"({"timeBlocks":[{"dayKey":20260314}]})");
    QTest::newRow("bad task link") << QByteArray(R"({"timeBlocks":[{"taskID":"123"}]})");
    // A list is the wrong type, unlike null or a missing key, which give the default settings.
    QTest::newRow("settings wrong type") << QByteArray(R"({"settings":[]})");
    QTest::newRow("settings fractional") << QByteArray(R"({"settings":{"wipLimitInProgress":2.5}})");
    QTest::newRow("settings bool as text") << QByteArray(R"({"settings":{"hideDockIcon":"true"}})");
    QTest::newRow("settings unknown sound") << QByteArray(R"({"settings":{"standaloneAmbientProfile":"rain"}})");
    QTest::newRow("tasks not a list") << QByteArray(R"({"tasks":{}})");
    QTest::newRow("version as text") << QByteArray(R"({"schemaVersion":"1"})");
    QTest::newRow("updatedAt garbage") << QByteArray(R"({"updatedAt":"yesterday"})");
    // Valid JSON, but the root has to be an object.
    QTest::newRow("root not an object") << QByteArray(R"([])");
    QTest::newRow("not JSON") << QByteArray(R"({"tasks":[)");
}

void TaskRecordsTest::badValueInOtherRecordsFailsDocument()
{
    QFETCH(QByteArray, doc);
    QVERIFY(!TaskWorkspaceSnapshot::decode(doc, kNow));
}

// Shows what a reader tolerates, nulls, unknown keys and another version number, and which keys an
// empty workspace still writes.
void TaskRecordsTest::documentKeysAndVersion()
{
    // Nulls count as missing; unknown keys are ignored; the version is kept, not checked.
    const auto doc = TaskWorkspaceSnapshot::decode(
        R"({"schemaVersion":7,"updatedAt":null,"settings":null,"extra":{"x":1},)"
        R"("tasks":[{"title":"a","status":null,"createdAt":"2026-03-01T08:00:00+03:00"}]})",
        fixedContext());
    QVERIFY(doc);
    // Version 7 is kept on reading and must appear again on writing, so a file from another
    // version is not relabelled.
    QCOMPARE(doc->schemaVersion, 7);
    QCOMPARE(doc->updatedAt, kNow);
    QVERIFY(doc->settings == TaskWorkspaceSettings());
    QCOMPARE(doc->tasks.first().status, TaskStatus::todo);
    // An offset date is read as its instant; updatedAt follows createdAt.
    QCOMPARE(doc->tasks.first().createdAt, utc(2026, 3, 1, 5));
    // The task has no updatedAt, so it takes the createdAt just read, 08:00 at +03:00 or 05:00
    // UTC, and not the context's instant.
    QCOMPARE(doc->tasks.first().updatedAt, utc(2026, 3, 1, 5));
    QVERIFY(doc->encode().contains("\"schemaVersion\" : 7"));

    const QByteArray empty = TaskWorkspaceSnapshot::empty(kNow).encode();
    // Empty lists are written out, while optional values without content are left out, as the last
    // check of this slot shows.
    QVERIFY(empty.contains("\"projects\" : []"));
    QVERIFY(empty.contains("\"tasks\" : []"));
    QVERIFY(empty.contains("\"timeBlocks\" : []"));
    QVERIFY(empty.contains("\"wipLimitInProgress\" : 3"));
    // The shared beginning of the X and Y keys, so one check covers both.
    QVERIFY(!empty.contains("miniPanelOrigin"));
}

// Lets an independent JSON parser judge the file, since an encoder and decoder with the same
// mistake would still agree with each other. The test is skipped where the interpreter is not
// found.
void TaskRecordsTest::writtenFileReadsWithPython()
{
    const QString python = QStandardPaths::findExecutable(PelkTest::systemPython());
    if (python.isEmpty())
        QSKIP("python3 not installed");
    TaskWorkspaceSnapshot doc = fullDocument();
    // A second copy of the task lets one document show both cases: the first keeps its optional
    // values, the second loses two of them.
    doc.tasks.append(doc.tasks.first());
    // Istanbul is three hours ahead of UTC, so 23:30:15 must be written as 20:30:15Z on the same
    // day.
    doc.tasks[1].dueDate = QDateTime(QDate(2026, 7, 1), QTime(23, 30, 15), PelkTest::zone("Europe/Istanbul"));
    doc.tasks[1].projectID.reset();
    doc.tasks[1].completedAt.reset();
    // The script walks the parsed document and asserts that keys are sorted by their bytes, that
    // dates have the one UTC form and that ids are in capitals. It then writes the data again with
    // Python's own encoder, escapes the slashes, and demands the very same text, which pins
    // indentation and separators. A failed assertion ends the process with a nonzero code.
    const QByteArray script = R"PY(
import json, re, sys
raw = sys.stdin.read()
uuid = re.compile(r'^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$')
date = re.compile(r'^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$')
def walk(v, key=None):
    if isinstance(v, dict):
        keys = list(v.keys())
        assert keys == sorted(keys, key=lambda k: k.encode()), keys
        for k, x in v.items():
            walk(x, k)
    elif isinstance(v, list):
        for x in v:
            walk(x, key)
    elif key is not None and key.endswith('At') or key == 'dueDate':
        assert date.match(v), (key, v)
    elif key is not None and (key == 'id' or key.endswith('ID') or key == 'blockedByTaskIDs'):
        assert uuid.match(v), (key, v)
d = json.loads(raw)
walk(d)
assert raw == json.dumps(d, indent=2, sort_keys=True, ensure_ascii=False, separators=(',', ' : ')).replace('/', '\\/')
t = d['tasks'][1]
assert t['dueDate'] == '2026-07-01T20:30:15Z', t['dueDate']
assert 'projectID' not in t and 'completedAt' not in t
assert d['tasks'][0]['title'] == 'Ship API cache \U0001F680'
assert d['settings']['miniPanelOriginY'] == -40.0
print(len(d['tasks']))
)PY";
    // The script goes in as an argument because standard input is taken by the document.
    const auto r = PelkTest::runProcess(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, {}, doc.encode());
    // On failure the message is the interpreter's error output, which names the assertion and the
    // offending value.
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The script's last act is to print the number of tasks, so this also proves that it ran to
    // its end.
    QCOMPARE(r.out.trimmed(), QByteArray("2"));
}

// Estimates are held between 5 and 960 minutes; tracked seconds and pomodoros only have a lower
// bound of 0.
void TaskRecordsTest::taskClamps_data()
{
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<double>("tracked");
    QTest::addColumn<qint64>("pomodoros");
    QTest::addColumn<qint64>("wantEstimate");
    QTest::addColumn<double>("wantTracked");
    QTest::addColumn<qint64>("wantPomodoros");
    QTest::newRow("below") << qint64(0) << -30.0 << qint64(-1) << qint64(5) << 0.0 << qint64(0);
    QTest::newRow("lower edges") << qint64(5) << 0.0 << qint64(0) << qint64(5) << 0.0 << qint64(0);
    QTest::newRow("one under") << qint64(4) << -0.5 << qint64(-1) << qint64(5) << 0.0 << qint64(0);
    QTest::newRow("inside") << qint64(25) << 12.75 << qint64(3) << qint64(25) << 12.75 << qint64(3);
    // The large tracked time and pomodoro count pass through, which shows that they have no
    // ceiling near the estimate's.
    QTest::newRow("upper edge") << qint64(960) << 1e9 << qint64(1000) << qint64(960) << 1e9 << qint64(1000);
    QTest::newRow("above") << qint64(2000) << 1.0 << qint64(1) << qint64(960) << 1.0 << qint64(1);
    // The smallest 64-bit value catches a clamp that negates or subtracts before it compares,
    // since that would overflow.
    QTest::newRow("extreme") << std::numeric_limits<qint64>::min() << 0.0 << std::numeric_limits<qint64>::min()
                             << qint64(5) << 0.0 << qint64(0);
}

// Feeds the same numbers to the constructor and to the decoder, because both are ways into a task
// and must clamp alike.
void TaskRecordsTest::taskClamps()
{
    QFETCH(qint64, estimate);
    QFETCH(double, tracked);
    QFETCH(qint64, pomodoros);
    QFETCH(qint64, wantEstimate);
    QFETCH(double, wantTracked);
    QFETCH(qint64, wantPomodoros);
    const PelkTaskItem built(QUuid(), {}, {}, TaskStatus::todo, TaskPriority::medium, std::nullopt, TaskEnergyLevel::medium,
                             std::nullopt, {}, {}, {}, estimate, tracked, pomodoros, std::nullopt, {}, {}, false, kNow, kNow);
    QCOMPARE(built.estimatedMinutes, wantEstimate);
    QCOMPARE(built.trackedFocusSeconds, wantTracked);
    QCOMPARE(built.completedPomodoros, wantPomodoros);

    // Seventeen significant digits are enough to give back any double exactly, so the text does
    // not blur values such as 12.75. Each arg call fills the lowest marker still left, so the
    // order of the calls matters.
    const QByteArray json = QStringLiteral(R"({"estimatedMinutes":%1,"trackedFocusSeconds":%2,"completedPomodoros":%3})")
                                .arg(estimate).arg(tracked, 0, 'g', 17).arg(pomodoros).toUtf8();
    const auto decoded = Json::decodeBytes(json, [](const Json::Value &v) { return PelkTaskItem::fromJson(v, fixedContext()); });
    QVERIFY(decoded);
    QCOMPARE(decoded->estimatedMinutes, wantEstimate);
    QCOMPARE(decoded->trackedFocusSeconds, wantTracked);
    QCOMPARE(decoded->completedPomodoros, wantPomodoros);
}

// Covers defaults that depend on another field, the limits of subtasks, and how absent values are
// written.
void TaskRecordsTest::taskDecodingOrder()
{
    const auto decode = [](const QByteArray &json) {
        return Json::decodeBytes(json, [](const Json::Value &v) { return PelkTaskItem::fromJson(v, fixedContext()); });
    };
    // The quadrant default follows the priority; a present quadrant wins.
    QCOMPARE(decode(R"({"priority":"urgent"})")->quadrant, EisenhowerQuadrant::doNow);
    // Low leads to eliminate, urgent to doNow, and medium, as tested earlier, to delegate.
    QCOMPARE(decode(R"({"priority":"low"})")->quadrant, EisenhowerQuadrant::eliminate);
    QCOMPARE(decode(R"({"priority":"low","quadrant":"doNow"})")->quadrant, EisenhowerQuadrant::doNow);
    // Subtask estimates: at least 1, 10 when missing.
    const auto t = decode(R"({"subtasks":[{"estimatedMinutes":0},{"estimatedMinutes":-5},{"estimatedMinutes":null},{"estimatedMinutes":600}]})");
    // Out-of-range subtasks are corrected in place; none is dropped from the list.
    QCOMPARE(t->subtasks.size(), 4);
    QCOMPARE(t->subtasks[0].estimatedMinutes, 1);
    QCOMPARE(t->subtasks[1].estimatedMinutes, 1);
    // Null counts as missing and gives 10, whereas the zero in the first subtask is a real value
    // and is only raised to 1.
    QCOMPARE(t->subtasks[2].estimatedMinutes, 10);
    // No upper limit applies to a subtask's estimate up to this value.
    QCOMPARE(t->subtasks[3].estimatedMinutes, 600);
    QCOMPARE(TaskSubtask(QUuid(), {}, false, 0).estimatedMinutes, 1);
    // Two decodings of {} get different identifiers from the random source.
    const auto a = Json::decodeBytes("{}", [](const Json::Value &v) { return PelkTaskItem::fromJson(v, RecordContext::at(kNow)); });
    // This context draws random ids, unlike fixedContext, where two separate contexts would both
    // begin with the same id.
    const auto b = Json::decodeBytes("{}", [](const Json::Value &v) { return PelkTaskItem::fromJson(v, RecordContext::at(kNow)); });
    QVERIFY(a->id != b->id && !a->id.isNull());
    // Encoding leaves out what is absent; decoding it gives the task back.
    const QByteArray written = Json::writeBytes(a->toJson());
    QVERIFY(!written.contains("projectID") && !written.contains("dueDate") && !written.contains("completedAt"));
    // The text as a whole must be free of nulls: absent means that there is no key.
    QVERIFY(!written.contains("null"));
    // A rule without parameters is still written as an object, with an empty object under its
    // name.
    QVERIFY(written.contains("\"recurrence\" : {\n    \"none\" : {}\n  }"));
    // Decoded with another id source than the first time, so the id can match only if it was
    // really in the text.
    const auto again = Json::decodeBytes(written, [](const Json::Value &v) { return PelkTaskItem::fromJson(v, fixedContext()); });
    QVERIFY(*again == *a);
}

// Starts are held between 0 and 1425 and durations between 10 and 480 minutes. The end is derived
// from both and stops at 1440.
void TaskRecordsTest::blockClampsAndRange_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("wantStart");
    QTest::addColumn<qint64>("wantDuration");
    QTest::addColumn<qint64>("wantEnd");
    QTest::addColumn<QString>("range");
    QTest::newRow("nine for half an hour") << qint64(540) << qint64(30) << qint64(540) << qint64(30) << qint64(570) << "09:00 – 09:30";
    // The start -20 becomes 0 and the duration 5 becomes 10, so the end is 10. It is reckoned from
    // the clamped values; the raw ones would give -15.
    QTest::newRow("negative start, short") << qint64(-20) << qint64(5) << qint64(0) << qint64(10) << qint64(10) << "00:00 – 00:10";
    QTest::newRow("lower edges") << qint64(0) << qint64(10) << qint64(0) << qint64(10) << qint64(10) << "00:00 – 00:10";
    QTest::newRow("one under") << qint64(-1) << qint64(9) << qint64(0) << qint64(10) << qint64(10) << "00:00 – 00:10";
    // 1425 plus 480 is 1905, past midnight. The end is cut to 1440 and shown as 24:00, while the
    // duration itself stays 480.
    QTest::newRow("upper edges") << qint64(1425) << qint64(480) << qint64(1425) << qint64(480) << qint64(1440) << "23:45 – 24:00";
    QTest::newRow("above") << qint64(1500) << qint64(600) << qint64(1425) << qint64(480) << qint64(1440) << "23:45 – 24:00";
    QTest::newRow("one over") << qint64(1426) << qint64(481) << qint64(1425) << qint64(480) << qint64(1440) << "23:45 – 24:00";
}

// Checks each row on a block from the constructor and on one from JSON, and then the formatter on
// its own.
void TaskRecordsTest::blockClampsAndRange()
{
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(qint64, wantStart);
    QFETCH(qint64, wantDuration);
    QFETCH(qint64, wantEnd);
    QFETCH(QString, range);
    const TimeBlockSlot built(QUuid(), std::nullopt, {}, std::nullopt, QStringLiteral("2026-03-14"), start, duration, false);
    const QByteArray json = QStringLiteral(R"({"startMinuteOfDay":%1,"durationMinutes":%2})").arg(start).arg(duration).toUtf8();
    const auto decoded = Json::decodeBytes(json, [](const Json::Value &v) { return TimeBlockSlot::fromJson(v, fixedContext()); });
    // One loop for both blocks, so neither way in can drift from the other unnoticed.
    for (const TimeBlockSlot &b : {built, *decoded}) {
        QCOMPARE(b.startMinuteOfDay, wantStart);
        QCOMPARE(b.durationMinutes, wantDuration);
        QCOMPARE(b.endMinuteOfDay(), wantEnd);
        QCOMPARE(b.formattedRange(), range);
    }
    QCOMPARE(TimeBlockSlot::formatMinutes(75), QStringLiteral("01:15"));
    // The formatter limits its argument by itself, to 0 below and to 1440 above, instead of
    // printing a negative or impossible time.
    QCOMPARE(TimeBlockSlot::formatMinutes(-30), QStringLiteral("00:00"));
    QCOMPARE(TimeBlockSlot::formatMinutes(2000), QStringLiteral("24:00"));
    // An absent link is an omitted key.
    const QByteArray written = Json::writeBytes(built.toJson());
    QVERIFY(!written.contains("taskID") && !written.contains("projectID"));
}

// A negative rate becomes 0 and a missing one 90. The colour check at the end expects 0xA98BFF in
// decimal, 11111423.
void TaskRecordsTest::projectRate()
{
    const auto decodeRate = [](const char *json) {
        return Json::decodeBytes(json, [](const Json::Value &v) { return TaskProject::fromJson(v, fixedContext()); })->hourlyRate;
    };
    QCOMPARE(decodeRate(R"({"hourlyRate":-5})"), 0.0);
    QCOMPARE(decodeRate(R"({"hourlyRate":12.5})"), 12.5);
    // Null means missing, so it takes the default and not the lower bound.
    QCOMPARE(decodeRate(R"({"hourlyRate":null})"), 90.0);
    const auto make = [](double rate) {
        return TaskProject(QUuid(), {}, {}, 0, {}, true, rate, FocusCategory::neutral, {}, {}, false, kNow).hourlyRate;
    };
    QCOMPARE(make(12.5), 12.5);
    QCOMPARE(make(-0.01), 0.0);
    // NaN fails every ordered comparison, so the order of the operands in a clamp decides whether
    // it gets through. Here it has to end as 0.
    QCOMPARE(make(std::nan("")), 0.0);
    // The colour is written as a plain integer.
    QVERIFY(Json::writeBytes(fullDocument().projects.first().toJson()).contains("\"colorHex\" : 11111423"));
}

// Capacity is held between 60 and 960, the pomodoro between 5 and 120, the limit between 1 and 12,
// and the volume between 0.05 and 1. The last four rows deal with the working hours, where the end
// depends on the start.
void TaskRecordsTest::settingsClamps_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<qint64>>("want");   // capacity, pomodoro, wip, start, end
    QTest::addColumn<double>("volume");
    QTest::newRow("defaults") << QByteArray("{}") << QList<qint64>{360, 25, 3, 9, 18} << 0.35;
    // A volume of 0 is raised to 0.05 and is not taken as missing, which would give 0.35.
    QTest::newRow("lows") << QByteArray(R"({"dailyCapacityMinutes":30,"defaultPomodoroMinutes":4,"wipLimitInProgress":0,"standaloneAmbientVolume":0})")
                          << QList<qint64>{60, 5, 1, 9, 18} << 0.05;
    QTest::newRow("lower edges") << QByteArray(R"({"dailyCapacityMinutes":60,"defaultPomodoroMinutes":5,"wipLimitInProgress":1,"standaloneAmbientVolume":0.05})")
                                 << QList<qint64>{60, 5, 1, 9, 18} << 0.05;
    QTest::newRow("highs") << QByteArray(R"({"dailyCapacityMinutes":2000,"defaultPomodoroMinutes":200,"wipLimitInProgress":13,"standaloneAmbientVolume":1.5})")
                           << QList<qint64>{960, 120, 12, 9, 18} << 1.0;
    QTest::newRow("upper edges") << QByteArray(R"({"dailyCapacityMinutes":960,"defaultPomodoroMinutes":120,"wipLimitInProgress":12,"standaloneAmbientVolume":1})")
                                 << QList<qint64>{960, 120, 12, 9, 18} << 1.0;
    // The start 3 is raised to 5. The end must be at least two hours after the clamped start, so 4
    // becomes 7; measured from the raw start it would be 5.
    QTest::newRow("start 3 end 4") << QByteArray(R"({"workdayStartHour":3,"workdayEndHour":4})") << QList<qint64>{360, 25, 3, 5, 7} << 0.35;
    // The start 20 is lowered to 14, and the default end, 18, is late enough to stay.
    QTest::newRow("start 20 end missing") << QByteArray(R"({"workdayStartHour":20})") << QList<qint64>{360, 25, 3, 14, 18} << 0.35;
    // The start is allowed as it is, but 15 is only one hour later, so the end moves to 16.
    QTest::newRow("start 14 end 15") << QByteArray(R"({"workdayStartHour":14,"workdayEndHour":15})") << QList<qint64>{360, 25, 3, 14, 16} << 0.35;
    // The end has an upper bound of 23, whatever the start.
    QTest::newRow("end above 23") << QByteArray(R"({"workdayStartHour":14,"workdayEndHour":30})") << QList<qint64>{360, 25, 3, 14, 23} << 0.35;
}

// Decodes the row, compares the clamped numbers, then builds settings from those numbers with the
// constructor and expects an equal record.
void TaskRecordsTest::settingsClamps()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<qint64>, want);
    QFETCH(double, volume);
    const auto s = Json::decodeBytes(json, [](const Json::Value &v) { return TaskWorkspaceSettings::fromJson(v); });
    QVERIFY(s);
    const QList<qint64> got{s->dailyCapacityMinutes, s->defaultPomodoroMinutes, s->wipLimitInProgress, s->workdayStartHour,
                            s->workdayEndHour};
    QCOMPARE(got, want);
    QCOMPARE(s->standaloneAmbientVolume, volume);
    // The initialiser clamps the same way.
    const TaskWorkspaceSettings built(s->dailyCapacityMinutes, s->defaultPomodoroMinutes, s->wipLimitInProgress, true, true,
                                      true, true, true, s->workdayStartHour, s->workdayEndHour, false, false,
                                      AmbientSoundProfile::deepOcean, s->standaloneAmbientVolume, std::nullopt, std::nullopt,
                                      false);
    // The constructor gets numbers that are already clamped, so it must leave them alone. The
    // other arguments are spelled out, so equality also pins the decoder's defaults for the flags
    // and the ambient sound.
    QVERIFY(built == *s);
}

// Clamping happens on construction and on decoding, not on assignment, so code that sets a member
// directly can hold a value out of range until the next load.
void TaskRecordsTest::settingsAssignmentDoesNotClamp()
{
    const TaskWorkspaceSettings built(5, 1, 100, true, true, true, true, true, 20, 4, false, false,
                                      AmbientSoundProfile::brownNoise, -1, std::nullopt, 12.0, false);
    QCOMPARE(built.dailyCapacityMinutes, 60);
    QCOMPARE(built.defaultPomodoroMinutes, 5);
    QCOMPARE(built.wipLimitInProgress, 12);
    QCOMPARE(built.workdayStartHour, 14);
    // The end 4 is judged against the clamped start: 14 plus two hours gives 16.
    QCOMPARE(built.workdayEndHour, 16);
    QCOMPARE(built.standaloneAmbientVolume, 0.05);
    TaskWorkspaceSettings s = built;
    s.dailyCapacityMinutes = 5;
    QCOMPARE(s.dailyCapacityMinutes, 5);
    // ...until the settings pass through the file again.
    const auto back = Json::decodeBytes(Json::writeBytes(s.toJson()), [](const Json::Value &v) { return TaskWorkspaceSettings::fromJson(v); });
    // The 5 was written as it stood, or corrected on the way; either way the reader hands back a
    // value within the range.
    QCOMPARE(back->dailyCapacityMinutes, 60);
    // One panel coordinate can be present without the other, and each is kept or left out by
    // itself.
    QVERIFY(!back->miniPanelOriginX);
    QCOMPARE(back->miniPanelOriginY, std::optional<double>(12.0));
}

void TaskRecordsTest::dueDerivedValues_data()
{
    // The calendar is Istanbul (UTC+3); `now` is 10:00 local on 14 March 2026.
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<bool>("dueToday");
    const QTimeZone ist = PelkTest::zone("Europe/Istanbul");
    // Ten hours before now, yet not overdue: lateness goes by the calendar day, not by the time of
    // day.
    QTest::newRow("midnight today") << QDateTime(QDate(2026, 3, 14), QTime(0, 0), ist) << "todo" << false << true;
    // One second earlier than the row above falls on the previous day, which swaps both answers.
    QTest::newRow("last second yesterday") << QDateTime(QDate(2026, 3, 13), QTime(23, 59, 59), ist) << "todo" << true << false;
    QTest::newRow("last second today") << QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59), ist) << "inProgress" << false << true;
    QTest::newRow("tomorrow") << QDateTime(QDate(2026, 3, 15), QTime(0, 0), ist) << "todo" << false << false;
    // A finished task is never overdue, however old its date.
    QTest::newRow("done last week") << QDateTime(QDate(2026, 3, 7), QTime(9, 0), ist) << "done" << false << false;
    // Being due today looks only at the date, so an archived task still counts.
    QTest::newRow("archived today") << QDateTime(QDate(2026, 3, 14), QTime(8, 0), ist) << "archived" << false << true;
    // A blocked task is still open, so it can be overdue.
    QTest::newRow("blocked yesterday") << QDateTime(QDate(2026, 3, 13), QTime(12, 0), ist) << "blocked" << true << false;
    // 22:30 UTC on the 13th is already 01:30 on the 14th in Istanbul.
    QTest::newRow("utc yesterday, local today") << utc(2026, 3, 13, 22, 30) << "todo" << false << true;
    // The invalid QDateTime stands for no date at all; the test slot turns it into an empty
    // optional.
    QTest::newRow("no due date") << QDateTime() << "todo" << false << false;
}

// Both answers are given by the task for a clock and calendar passed in, so the result does not
// depend on the zone of the machine.
void TaskRecordsTest::dueDerivedValues()
{
    QFETCH(QDateTime, due);
    QFETCH(QString, status);
    QFETCH(bool, overdue);
    QFETCH(bool, dueToday);
    const Calendar calendar(PelkTest::zone("Europe/Istanbul"));
    const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(10, 0), PelkTest::zone("Europe/Istanbul"));
    const PelkTaskItem t(QUuid(), {}, {}, *TaskStatus::fromRaw(status), TaskPriority::medium, std::nullopt,
                         TaskEnergyLevel::medium, std::nullopt, {}, {}, {}, 25, 0, 0,
                         due.isValid() ? std::optional<QDateTime>(due) : std::nullopt, {}, {}, false, kNow, kNow);
    QCOMPARE(t.isOverdue(now, calendar), overdue);
    QCOMPARE(t.isDueToday(now, calendar), dueToday);
}

// Tracked minutes are the seconds divided by 60 and rounded, remaining minutes are the estimate
// less those with a floor of 5, and pomodoros are the estimate divided by 25 and rounded up.
void TaskRecordsTest::effortDerivedValues_data()
{
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<double>("tracked");
    QTest::addColumn<qint64>("trackedMinutes");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<qint64>("pomodoros");
    // 29.9 seconds is just under half a minute and rounds to 0, so nothing is taken off the
    // estimate.
    QTest::newRow("29.9 s") << qint64(25) << 29.9 << qint64(0) << qint64(25) << qint64(1);
    // Exactly half a minute rounds up to 1. One minute more than 25 in the estimate already needs
    // a second pomodoro.
    QTest::newRow("30 s") << qint64(26) << 30.0 << qint64(1) << qint64(25) << qint64(2);
    // 1.5 minutes rounds to 2, and 5 less 2 would be 3, so the floor of 5 applies.
    QTest::newRow("90 s") << qint64(5) << 90.0 << qint64(2) << qint64(5) << qint64(1);
    // Ninety minutes tracked against sixty planned would leave -30; the floor applies again. The
    // pomodoros stay at 3, as they follow from the estimate alone.
    QTest::newRow("overrun") << qint64(60) << 5400.0 << qint64(90) << qint64(5) << qint64(3);
    QTest::newRow("part done") << qint64(120) << 1800.0 << qint64(30) << qint64(90) << qint64(5);
    // 960 divided by 25 is 38.4, rounded up to 39.
    QTest::newRow("max estimate") << qint64(960) << 0.0 << qint64(0) << qint64(960) << qint64(39);
    // The minutes exceed what 64 bits can hold, so they stop at the largest value. Converting such
    // a double directly would be undefined.
    QTest::newRow("huge tracked") << qint64(960) << 1e300 << std::numeric_limits<qint64>::max() << qint64(5) << qint64(39);
    QTest::newRow("infinite tracked") << qint64(50) << qInf() << std::numeric_limits<qint64>::max() << qint64(5) << qint64(2);
}

void TaskRecordsTest::effortDerivedValues()
{
    QFETCH(qint64, estimate);
    QFETCH(double, tracked);
    QFETCH(qint64, trackedMinutes);
    QFETCH(qint64, remaining);
    QFETCH(qint64, pomodoros);
    // The infinite row also relies on the constructor, whose lower bound of 0 lets infinity
    // through.
    const PelkTaskItem t(QUuid(), {}, {}, TaskStatus::todo, TaskPriority::medium, std::nullopt, TaskEnergyLevel::medium,
                         std::nullopt, {}, {}, {}, estimate, tracked, 0, std::nullopt, {}, {}, false, kNow, kNow);
    QCOMPARE(t.trackedMinutes(), trackedMinutes);
    QCOMPARE(t.remainingEstimatedMinutes(), remaining);
    QCOMPARE(t.estimatedPomodoros(), pomodoros);
}

// JSON has no way to write infinity or NaN, so encoding must throw instead of producing a file
// that cannot be read back. The completion ratio is checked at the end.
void TaskRecordsTest::nonFiniteNumbersFailEncoding()
{
    TaskWorkspaceSnapshot doc = fullDocument();
    doc.tasks.first().trackedFocusSeconds = qInf();
    QVERIFY_THROWS_EXCEPTION(Json::EncodeError, doc.encode());
    // Starts again from a valid document, so the second exception can come only from the settings.
    doc = fullDocument();
    // An optional value that is present is checked like any other number.
    doc.settings.miniPanelOriginX = qQNaN();
    QVERIFY_THROWS_EXCEPTION(Json::EncodeError, doc.encode());

    // Completion ratio: by status without subtasks, by ticks with them.
    PelkTaskItem t = fullDocument().tasks.first();
    t.subtasks.clear();
    t.status = TaskStatus::done;
    QCOMPARE(t.subtaskCompletionRatio(), 1.0);
    t.status = TaskStatus::todo;
    QCOMPARE(t.subtaskCompletionRatio(), 0.0);
    for (int i = 0; i < 3; ++i)
        t.subtasks.append(TaskSubtask(QUuid(), {}, i == 1, 10));
    QCOMPARE(t.subtaskCompletionRatio(), 1.0 / 3.0);
}

// Equal records must hash alike, or a QHash or QSet would fail to find them.
void TaskRecordsTest::equalRecordsHashEqually()
{
    const TaskWorkspaceSnapshot a = fullDocument();
    // Going through the file gives an equal document with storage of its own, so the hashes must
    // come from the contents and not from addresses.
    TaskWorkspaceSnapshot b = *TaskWorkspaceSnapshot::decode(a.encode(), kNow);
    QCOMPARE(qHash(a.tasks.first()), qHash(b.tasks.first()));
    QCOMPARE(qHash(a.projects.first()), qHash(b.projects.first()));
    QCOMPARE(qHash(a.timeBlocks.first()), qHash(b.timeBlocks.first()));
    b.tasks.first().tags.append(QStringLiteral("x"));
    QVERIFY(!(a == b));
    // Hashes of different records may collide in general. For this pair the check shows that the
    // tags take part in the hash.
    QVERIFY(qHash(a.tasks.first()) != qHash(b.tasks.first()));
}

// A title of megabytes goes out in pieces no larger than a few hundred
// kilobytes, never as one piece its own size, and the pieces are byte for
// byte what the tree writer writes, multi-byte characters and escapes cut
// anywhere included.
void TaskRecordsTest::hugeTextIsStreamedInPieces()
{
    TaskWorkspaceSnapshot doc = fullDocument();
    QString title;
    // Each turn adds 17 bytes of output, because the quote, the backslash and the newline take two
    // bytes each when escaped and the last three characters but one take two, three and four. That
    // makes 5.1 million bytes in all.
    for (int i = 0; i < 300000; ++i)
        title += QStringLiteral("ab\"\\ç€\U0001F600\n");
    doc.tasks.first().title = title;
    QByteArray streamed;
    size_t largest = 0;
    // The callback copies each piece at once and keeps no view of it, noting the largest size on
    // the way.
    TaskWorkspaceEncoding::stream(doc, [&](std::string_view piece) {
        largest = std::max(largest, piece.size());
        streamed.append(piece.data(), qsizetype(piece.size()));
    });
    // Makes sure that the text is big enough for the limit on the next line to mean something.
    QVERIFY(streamed.size() > 5 * 1000 * 1000);
    // The limit is about a fifth of the total, so a title sent as a single piece would exceed it.
    QVERIFY2(largest < 1024 * 1024, qPrintable(QString::number(largest)));
    QCOMPARE(streamed, Json::writeBytes(doc.toJson()));
    // The pieces joined together decode to the same title, so no character was lost or split at a
    // boundary.
    QCOMPARE(TaskWorkspaceSnapshot::decode(streamed, fixedContext())->tasks.first().title, title);
}

// Provides a main function with a QCoreApplication and no GUI, so the tests run without a display.
// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TaskRecordsTest)
#include "tst_task_records.moc"
