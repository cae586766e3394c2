#include "json/Json.h"
#include "models/PelkTaskItem.h"
#include "models/TaskProject.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "models/TimeBlockSlot.h"

#include "TestSupport.h"

#include <QtTest>

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc());

// Identifiers 00000000-0000-4000-8000-00000000000N in order of request.
RecordContext fixedContext(const QDateTime &now = kNow, const Calendar &calendar = Calendar())
{
    auto counter = std::make_shared<quint64>(0);
    return RecordContext{now, calendar, [counter] {
                             ++*counter;
                             return QUuid(0, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, uchar(*counter));
                         }};
}

QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// A document with every field of every record set to a non-default value.
TaskWorkspaceSnapshot fullDocument()
{
    const QUuid projectId = uuid("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    TaskProject project(projectId, QStringLiteral("Design & UX"), QStringLiteral("Ünïcödé / \"quoted\"\n"), 0xA98BFF,
                        QStringLiteral("paintbrush.pointed.fill"), false, 12.5, FocusCategory::design,
                        QStringLiteral("figma"), QStringLiteral("Design"), true, utc(2025, 1, 2, 3, 4, 5));
    const QUuid taskId = uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    PelkTaskItem task(taskId, QStringLiteral("Ship API cache 🚀"), QStringLiteral("# Notes\n\t- one"), TaskStatus::inProgress,
                      TaskPriority::low, EisenhowerQuadrant(EisenhowerQuadrant::doNow), TaskEnergyLevel::deep, projectId,
                      {QStringLiteral("backend"), QStringLiteral("çay")},
                      {TaskSubtask(uuid("11111111-2222-3333-4444-555555555555"), QStringLiteral("Sub"), true, 7)},
                      {uuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE")}, 95, 1234.5, 4, utc(2026, 3, 15, 9),
                      TaskRecurrenceRule::every(10),
                      TaskFocusShieldProfile(false, false, true, true, AmbientSoundProfile::softRain, FocusSessionMode::sprint90),
                      true, utc(2026, 1, 1, 8), utc(2026, 1, 2, 8), utc(2026, 1, 3, 8));
    TimeBlockSlot block(uuid("99999999-8888-7777-6666-555555555555"), taskId, QStringLiteral("Block"), projectId,
                        QStringLiteral("2026-03-14"), 600, 45, true);
    TaskWorkspaceSettings settings(480, 50, 5, false, false, false, false, false, 7, 20, true, true,
                                   AmbientSoundProfile::focusPulse, 0.8, 120.5, -40.0, true);
    return TaskWorkspaceSnapshot(7, utc(2026, 3, 14, 9, 30), {project}, {task}, {block}, settings);
}

} // namespace

class TaskRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullDocumentRoundTrips();
    void emptyObjectsDecodeToDefaults();
    void badValueFailsWholeDocument_data();
    void badValueFailsWholeDocument();
};

void TaskRecordsTest::fullDocumentRoundTrips()
{
    const TaskWorkspaceSnapshot doc = fullDocument();
    const QByteArray bytes = doc.encode();
    // The streaming encoder writes exactly what the tree writer writes.
    QCOMPARE(bytes, Json::writeBytes(doc.toJson()));
    const auto back = TaskWorkspaceSnapshot::decode(bytes, fixedContext());
    QVERIFY(back);
    QCOMPARE(back->tasks.size(), 1);
    QVERIFY(back->tasks.first() == doc.tasks.first());
    QVERIFY(back->projects.first() == doc.projects.first());
    QVERIFY(back->timeBlocks.first() == doc.timeBlocks.first());
    QVERIFY(back->settings == doc.settings);
    QVERIFY(*back == doc);
    QCOMPARE(back->encode(), bytes);
}

void TaskRecordsTest::emptyObjectsDecodeToDefaults()
{
    // 12:00 UTC is already 01:00 of the next day in Auckland.
    const QDateTime now = utc(2026, 3, 14, 12);
    const RecordContext ctx = fixedContext(now, Calendar(PelkTest::zone("Pacific/Auckland")));
    const auto doc = TaskWorkspaceSnapshot::decode("{}", ctx);
    QVERIFY(doc);
    QVERIFY(*doc == TaskWorkspaceSnapshot::empty(now));
    QCOMPARE(doc->schemaVersion, 1);
    QVERIFY(doc->settings == TaskWorkspaceSettings());

    const QByteArray withEmpties = R"({"projects":[{}],"tasks":[{"subtasks":[{}],"focusProfile":{}}],"timeBlocks":[{}],"settings":{}})";
    const auto full = TaskWorkspaceSnapshot::decode(withEmpties, ctx);
    QVERIFY(full);
    const TaskProject &p = full->projects.first();
    QCOMPARE(p.name, QStringLiteral("Project"));
    QCOMPARE(p.summary, QString());
    QCOMPARE(p.colorHex, 0x5CC4FFu);
    QCOMPARE(p.symbolName, QStringLiteral("folder.fill"));
    QVERIFY(p.isBillable);
    QCOMPARE(p.hourlyRate, 90.0);
    QCOMPARE(p.focusCategory, FocusCategory::deepWork);
    QVERIFY(p.linkedBundleContains.isEmpty() && p.linkedTitleContains.isEmpty() && !p.isArchived);
    QCOMPARE(p.createdAt, now);

    const PelkTaskItem &t = full->tasks.first();
    QCOMPARE(t.title, QString());
    QCOMPARE(t.status, TaskStatus::todo);
    QCOMPARE(t.priority, TaskPriority::medium);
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
    QCOMPARE(t.updatedAt, now);
    QCOMPARE(t.subtasks.size(), 1);
    QCOMPARE(t.subtasks.first().estimatedMinutes, 10);
    QCOMPARE(t.subtasks.first().title, QString());
    QVERIFY(!t.subtasks.first().isCompleted);

    const TimeBlockSlot &b = full->timeBlocks.first();
    QCOMPARE(b.dayKey, QStringLiteral("2026-03-15"));
    QCOMPARE(b.startMinuteOfDay, 540);
    QCOMPARE(b.durationMinutes, 30);
    QVERIFY(!b.taskID && !b.projectID && b.title.isEmpty() && !b.isCompleted);

    // Every defaulted identifier is fresh.
    QSet<QUuid> ids{p.id, t.id, t.subtasks.first().id, b.id};
    QCOMPARE(ids.size(), 4);
    QVERIFY(!ids.contains(QUuid()));
}

void TaskRecordsTest::badValueFailsWholeDocument_data()
{
    QTest::addColumn<QByteArray>("task");
    QTest::newRow("status in other case") << QByteArray(R"({"status":"Done"})");
    QTest::newRow("unknown status") << QByteArray(R"({"status":"finished"})");
    QTest::newRow("date without offset") << QByteArray(R"({"dueDate":"2026-03-14T10:00:00"})");
    QTest::newRow("bare date") << QByteArray(R"({"createdAt":"2026-03-14"})");
    QTest::newRow("bad uuid") << QByteArray(R"({"id":"not-a-uuid"})");
    QTest::newRow("bad prerequisite") << QByteArray(R"({"blockedByTaskIDs":["x"]})");
    QTest::newRow("fractional estimate") << QByteArray(R"({"estimatedMinutes":25.5})");
    QTest::newRow("estimate as text") << QByteArray(R"({"estimatedMinutes":"25"})");
    QTest::newRow("bool as number") << QByteArray(R"({"completedPomodoros":true})");
    QTest::newRow("tags not a list") << QByteArray(R"({"tags":"a"})");
    QTest::newRow("tag not a string") << QByteArray(R"({"tags":[1]})");
    QTest::newRow("malformed recurrence") << QByteArray(R"({"recurrence":{"weekly":{},"daily":{}}})");
    QTest::newRow("unknown ambient") << QByteArray(R"({"focusProfile":{"preferredAmbientProfile":"jazz"}})");
    QTest::newRow("bad subtask") << QByteArray(R"({"subtasks":[{"isCompleted":"yes"}]})");
    QTest::newRow("quadrant alias") << QByteArray(R"({"quadrant":"do_now"})");
}

void TaskRecordsTest::badValueFailsWholeDocument()
{
    QFETCH(QByteArray, task);
    const QByteArray good = R"({"title":"fine"})";
    const QByteArray doc = "{\"tasks\":[" + good + "," + task + "," + good + "]}";
    QVERIFY(!TaskWorkspaceSnapshot::decode(doc, kNow));
    QVERIFY(TaskWorkspaceSnapshot::decode("{\"tasks\":[" + good + "," + good + "]}", kNow));
}

QTEST_GUILESS_MAIN(TaskRecordsTest)
#include "tst_task_records.moc"
