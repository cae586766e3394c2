/*
 * Checks the records that TaskWorkspaceSnapshot and TaskTemplatePreset build from nothing, and the
 * text form of FocusTaskStartPayload, against literal expected values. The factories take their
 * clock, calendar and ids from a RecordContext, so sequentialIds and kNow make their output
 * repeatable, while the tests of fresh ids pass a bare instant and let the ids differ from call to
 * call. The template rows feed one slot that compares the generated tasks with them. The payload
 * slots cover building, encoding and decoding, and show that building clamps the duration while
 * decoding keeps what it received.
 */
#include "models/FocusTaskStartPayload.h"
#include "models/TaskTemplatePreset.h"
#include "models/TaskWorkspaceSnapshot.h"

#include "TestSupport.h"

#include <QtTest>

namespace {

// Builds a context whose ids count up from 00000000-0000-4000-8000-000000000001. The counter is a
// single byte, so the 256th id would end in 00 and later ones would repeat; a test that needs more
// ids than that needs a wider counter.
RecordContext sequentialIds(const QDateTime &now, const Calendar &calendar)
{
    // The counter sits behind a shared pointer so that copies of the lambda continue one sequence,
    // and so that a lambda that is not mutable can still advance it.
    auto counter = std::make_shared<uchar>(0);
    return RecordContext{now, calendar, [counter] { return QUuid(0, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, ++*counter); }};
}

// Istanbul has no DST; New York springs forward on 8 March 2026.
const QDateTime kNow = QDateTime(QDate(2026, 3, 7), QTime(14, 30), QTimeZone::utc());

// Reduces tasks to their titles in list order, so a single comparison covers count, order and
// wording.
QStringList titles(const QList<PelkTaskItem> &tasks)
{
    QStringList out;
    for (const auto &t : tasks)
        out << t.title;
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and takes the rows for a slot from
// the one with the same name plus _data. The two names must change together, or QFETCH finds no
// data.
class TaskFactoriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void starterWorkspace();
    void starterWorkspacesDifferOnlyInIds();
    void templates_data();
    void templates();
    void templateIdsAndLinksAreFresh();
    void templateVocabulary();
    void payloadClampsAndEncodes();
    void payloadDecodeRejects_data();
    void payloadDecodeRejects();
    void payloadDecodeKeepsReceivedValues();
};

// Pins the seeded content literally, so any change to the starter texts, colours or defaults has
// to be repeated here.
void TaskFactoriesTest::starterWorkspace()
{
    // New York is used because its clocks change between kNow and the due dates of the second and
    // third tasks; a zone without DST could not tell calendar days from blocks of 24 hours.
    const Calendar ny(PelkTest::zone("America/New_York"));
    const auto doc = TaskWorkspaceSnapshot::seededStarterWorkspace(sequentialIds(kNow, ny));
    QCOMPARE(doc.schemaVersion, 1);
    QCOMPARE(doc.updatedAt, kNow);
    QVERIFY(doc.timeBlocks.isEmpty());
    QVERIFY(doc.settings == TaskWorkspaceSettings());

    // QCOMPARE returns from the slot on a mismatch, so the indexed reads below are reached only
    // when there are three projects.
    QCOMPARE(doc.projects.size(), 3);
    const TaskProject &p1 = doc.projects[0];
    QCOMPARE(p1.name, QStringLiteral("QuespoOn"));
    QCOMPARE(p1.summary, QStringLiteral("Core native Linux productivity suite"));
    QCOMPARE(p1.colorHex, 0x5CC4FFu);
    QCOMPARE(p1.symbolName, QStringLiteral("cpu.fill"));
    QVERIFY(p1.isBillable);
    QCOMPARE(p1.hourlyRate, 95.0);
    QCOMPARE(p1.focusCategory, FocusCategory::deepWork);
    QCOMPARE(p1.linkedBundleContains, QStringLiteral("xcode"));
    QCOMPARE(p1.linkedTitleContains, QStringLiteral("QuespoOn"));
    const TaskProject &p2 = doc.projects[1];
    QCOMPARE(p2.name, QStringLiteral("Design & UX"));
    QCOMPARE(p2.summary, QStringLiteral("Dave Vuz Urodo UI & visual polish"));
    QCOMPARE(p2.colorHex, 0xA98BFFu);
    QCOMPARE(p2.symbolName, QStringLiteral("paintbrush.pointed.fill"));
    QCOMPARE(p2.hourlyRate, 85.0);
    QCOMPARE(p2.focusCategory, FocusCategory::design);
    QCOMPARE(p2.linkedBundleContains, QStringLiteral("figma"));
    QCOMPARE(p2.linkedTitleContains, QStringLiteral("Design"));
    const TaskProject &p3 = doc.projects[2];
    QCOMPARE(p3.name, QStringLiteral("Operations"));
    QCOMPARE(p3.summary, QStringLiteral("Weekly reviews, releases & personal planning"));
    QCOMPARE(p3.colorHex, 0x47E6C1u);
    QCOMPARE(p3.symbolName, QStringLiteral("checklist"));
    QVERIFY(!p3.isBillable);
    // The zero is written by the seed itself. A project record without a rate would read back as
    // 90, not 0.
    QCOMPARE(p3.hourlyRate, 0.0);
    QCOMPARE(p3.focusCategory, FocusCategory::research);
    QVERIFY(p3.linkedBundleContains.isEmpty() && p3.linkedTitleContains.isEmpty());
    for (const auto &p : doc.projects) {
        QVERIFY(!p.isArchived);
        QCOMPARE(p.createdAt, kNow);
    }

    // The order matters beyond the titles: the loop further down expects task i to belong to
    // project i.
    QCOMPARE(titles(doc.tasks), QStringList({"Plan today's top 3 deep-focus deliverables", "Refine Dave Vuz Urodo component tokens",
                                             "Weekly workspace review & archive cleanup"}));
    const PelkTaskItem &t1 = doc.tasks[0], &t2 = doc.tasks[1], &t3 = doc.tasks[2];
    QCOMPARE(t1.notes, QStringLiteral("Review deadlines, assign estimates, and click Focus to engage PelkFocus."));
    QCOMPARE(t2.notes, QStringLiteral("Audit contrast and spacing across dark glass surfaces."));
    QCOMPARE(t3.notes, QStringLiteral("Review estimation accuracy and export weekly Markdown report."));
    QCOMPARE(t1.status, TaskStatus::todo);
    QCOMPARE(t3.status, TaskStatus::inbox);
    QCOMPARE(t1.priority, TaskPriority::urgent);
    QCOMPARE(t2.priority, TaskPriority::high);
    QCOMPARE(t3.priority, TaskPriority::medium);
    QCOMPARE(t1.quadrant, EisenhowerQuadrant::doNow);
    QCOMPARE(t2.quadrant, EisenhowerQuadrant::schedule);
    // This quadrant is set by the seed, not derived: a medium task that names no quadrant gets
    // delegate when it is decoded.
    QCOMPARE(t3.quadrant, EisenhowerQuadrant::schedule);
    QCOMPARE(t1.energyLevel, TaskEnergyLevel::deep);
    QCOMPARE(t3.energyLevel, TaskEnergyLevel::low);
    QCOMPARE(t1.tags, QStringList({"planning", "deepwork"}));
    QCOMPARE(t2.tags, QStringList({"ui", "design"}));
    QCOMPARE(t3.tags, QStringList({"review"}));
    QCOMPARE(t1.estimatedMinutes, 25);
    QCOMPARE(t2.estimatedMinutes, 50);
    QCOMPARE(t3.estimatedMinutes, 30);
    QVERIFY(t1.recurrence == TaskRecurrenceRule::none && t3.recurrence == TaskRecurrenceRule::weekly);
    QVERIFY(t1.isPinnedToday && t2.isPinnedToday && !t3.isPinnedToday);
    // Calendar days keep the local time of day across the DST change in New York (09:30 EST → 09:30 EDT).
    QCOMPARE(t1.dueDate, std::optional<QDateTime>(kNow));
    // kNow is 14:30 UTC, 09:30 in New York. The same local time on 8 March is 13:30 UTC, so one
    // calendar day is 82800 seconds here, 23 hours.
    QCOMPARE(t2.dueDate, std::optional<QDateTime>(kNow.addSecs(86400 - 3600)));
    // Three calendar days on, 10 March 09:30 local is again 13:30 UTC. The lost hour counts once,
    // not once per day.
    QCOMPARE(t3.dueDate, std::optional<QDateTime>(kNow.addSecs(3 * 86400 - 3600)));
    for (int i = 0; i < 3; ++i) {
        const PelkTaskItem &t = doc.tasks[i];
        // The link must hold the id of the project in this same document, so the pairing is
        // checked by id and not by name.
        QCOMPARE(t.projectID, std::optional<QUuid>(doc.projects[i].id));
        QVERIFY(t.blockedByTaskIDs.isEmpty());
        QCOMPARE(t.trackedFocusSeconds, 0.0);
        QCOMPARE(t.completedPomodoros, 0);
        QCOMPARE(t.createdAt, kNow);
        QCOMPARE(t.updatedAt, kNow);
        QVERIFY(!t.completedAt);
        QVERIFY(t.focusProfile == TaskFocusShieldProfile(true, true, false, false));
        // Only the first task is seeded with subtasks.
        QCOMPARE(t.subtasks.size(), i == 0 ? 3 : 0);
    }
    // Titles and minutes are gathered into lists, so that a wrong order or a missing subtask shows
    // up in one comparison.
    QStringList subTitles;
    QList<qint64> subMinutes;
    for (const auto &s : t1.subtasks) {
        subTitles << s.title;
        subMinutes << s.estimatedMinutes;
        QVERIFY(!s.isCompleted);
    }
    QCOMPARE(subTitles, QStringList({"Prioritize urgent P1 tasks", "Auto-Timebox today's schedule",
                                     "Start first focus block in PelkFocus"}));
    // The subtasks add up to 40 minutes while their task is estimated at 25: a task's estimate is
    // its own value, not the sum of its parts.
    QCOMPARE(subMinutes, QList<qint64>({10, 5, 25}));
    // Right after seeding the first task is due now: due today, not overdue.
    QVERIFY(t1.isDueToday(kNow, ny) && !t1.isOverdue(kNow, ny));

    // Every id is distinct and the whole document survives the file.
    QSet<QUuid> ids;
    // A set drops duplicates, so its size at the end tells whether two records share an id, even
    // across kinds.
    for (const auto &p : doc.projects)
        ids << p.id;
    for (const auto &t : doc.tasks) {
        ids << t.id;
        for (const auto &s : t.subtasks)
            ids << s.id;
    }
    // Three projects, three tasks and the three subtasks of the first task.
    QCOMPARE(ids.size(), 9);
    QVERIFY(*TaskWorkspaceSnapshot::decode(doc.encode(), kNow) == doc);
}

// Shows that the random ids, and the links made from them, are the one difference between two
// seeds taken at the same instant.
void TaskFactoriesTest::starterWorkspacesDifferOnlyInIds()
{
    // Both calls get the same kNow, so timestamps and due dates cannot be what makes the two
    // documents differ.
    auto a = TaskWorkspaceSnapshot::seededStarterWorkspace(kNow);
    auto b = TaskWorkspaceSnapshot::seededStarterWorkspace(kNow);
    QVERIFY(!(a == b));
    QVERIFY(a.tasks[0].id != b.tasks[0].id);
    // Give b the ids of a (and the links that follow them): then they are equal.
    for (int i = 0; i < 3; ++i) {
        b.projects[i].id = a.projects[i].id;
        b.tasks[i].id = a.tasks[i].id;
        // The link is a copy of the project's id, so it has to move with it; otherwise b's tasks
        // would still name b's old projects and the documents would stay unequal.
        b.tasks[i].projectID = a.tasks[i].projectID;
    }
    // Subtask ids take part in the equality too, and the first task is the one that has any.
    for (int s = 0; s < 3; ++s)
        b.tasks[0].subtasks[s].id = a.tasks[0].subtasks[s].id;
    QVERIFY(a == b);
}

// One row per template. The lists run in parallel, entry i describing task i, so they must all be
// as long as the list of titles. A plain char literal streamed into a row is stored as a QString,
// which is what the text columns expect.
void TaskFactoriesTest::templates_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("after");          // index of the prerequisite, -1 for none
    QTest::addColumn<QList<int>>("dueDays");
    QTest::addColumn<QList<bool>>("pinned");
    QTest::addColumn<QString>("summary");            // priority/quadrant/energy/estimate/tags per task
    // A chain: the second task waits for the first and the third for the second. They fall due on
    // days 0, 1 and 2, so the later two lie beyond the clock change.
    QTest::newRow("featureSprint")
        << "featureSprint"
        << QStringList{"Architecture & technical spec", "Core implementation & modular views", "Automated unit tests & performance audit"}
        << QList<int>{-1, 0, 1} << QList<int>{0, 1, 2} << QList<bool>{true, false, false}
        << "high/schedule/deep/50/sprint,design|high/schedule/deep/90/sprint,code|medium/delegate/medium/50/sprint,qa";
    // Both tasks are due and pinned today, yet the second still waits for the first.
    QTest::newRow("bugHotfix")
        << "bugHotfix"
        << QStringList{"Reproduce root cause & write failing test", "Apply minimal fix & verify edge cases"}
        << QList<int>{-1, 0} << QList<int>{0, 0} << QList<bool>{true, true}
        << "urgent/doNow/deep/25/bug,hotfix|urgent/doNow/deep/35/bug,hotfix";
    // The two tasks do not depend on each other. This is also the one template whose tasks repeat,
    // which the test slot expects by the preset's name.
    QTest::newRow("weeklyReview")
        << "weeklyReview"
        << QStringList{"Clear Inbox & archive completed tasks", "Inspect PelkFocus heatmap & next week's milestones"}
        << QList<int>{-1, -1} << QList<int>{0, 0} << QList<bool>{false, false}
        << "medium/schedule/low/20/review|medium/schedule/medium/25/review,analytics";
    QTest::newRow("releaseLaunch")
        << "releaseLaunch"
        << QStringList{"Run full test suite & verify signed release build", "Draft bilingual TR/EN changelog & bump version"}
        << QList<int>{-1, 0} << QList<int>{0, 0} << QList<bool>{true, false}
        << "high/schedule/medium/25/release|medium/delegate/low/20/release,docs";
}

// Generates the tasks of one preset and compares them with its row. Fields that vary by task go
// into the summary text or the index lists; fields that are alike for each task are checked
// directly in the loop.
void TaskFactoriesTest::templates()
{
    QFETCH(QString, preset);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, after);
    QFETCH(QList<int>, dueDays);
    QFETCH(QList<bool>, pinned);
    QFETCH(QString, summary);
    const Calendar ny(PelkTest::zone("America/New_York"));
    // A random id that the template cannot know, so it can reach the tasks only through the
    // argument.
    const QUuid project = QUuid::createUuid();
    const auto tasks = TaskTemplatePreset::fromRaw(preset)->generateTasks(project, sequentialIds(kNow, ny));
    // The fetched variable hides the helper of the same name, hence the leading colons. Equal
    // titles also mean equal counts, which keeps the index i within the lists fetched from the
    // row.
    QCOMPARE(::titles(tasks), titles);
    QStringList rows;
    for (int i = 0; i < tasks.size(); ++i) {
        const PelkTaskItem &t = tasks[i];
        // Builds one entry in the form used by the data rows; the first sprint task gives
        // high/schedule/deep/50/sprint,design.
        rows << QStringList{t.priority.rawValue(), t.quadrant.rawValue(), t.energyLevel.rawValue(),
                            QString::number(t.estimatedMinutes), t.tags.join(u',')}.join(u'/');
        // The row holds an index because ids exist only after generation. For the third sprint
        // task the index is 1, so its list must hold exactly the id of tasks[1].
        QCOMPARE(t.blockedByTaskIDs, after[i] < 0 ? QList<QUuid>{} : QList<QUuid>{tasks[after[i]].id});
        // Calendar arithmetic rather than seconds: for one day it gives 09:30 local on 8 March, 23
        // hours after kNow.
        QCOMPARE(t.dueDate, std::optional<QDateTime>(ny.addingDays(kNow, dueDays[i])));
        QCOMPARE(t.isPinnedToday, pinned[i]);
        QCOMPARE(t.status, TaskStatus::todo);
        QCOMPARE(t.projectID, std::optional<QUuid>(project));
        QVERIFY(t.notes.isEmpty() && t.subtasks.isEmpty());
        QCOMPARE(t.trackedFocusSeconds, 0.0);
        QCOMPARE(t.completedPomodoros, 0);
        QVERIFY(t.recurrence == (preset == "weeklyReview" ? TaskRecurrenceRule::weekly : TaskRecurrenceRule::none));
        QVERIFY(t.focusProfile == TaskFocusShieldProfile());
        QCOMPARE(t.createdAt, kNow);
        QCOMPARE(t.updatedAt, kNow);
        QVERIFY(!t.completedAt);
    }
    // All entries are compared at once, so a failure prints the whole template next to what was
    // expected.
    QCOMPARE(rows.join(u'|'), summary);
    // Without a project, no task has one.
    for (const auto &t : TaskTemplatePreset::fromRaw(preset)->generateTasks(std::nullopt, kNow))
        QVERIFY(!t.projectID);
}

// Generating twice from one template must not reuse ids, or adding the same template to a
// workspace twice would give two tasks one identity.
void TaskFactoriesTest::templateIdsAndLinksAreFresh()
{
    const TaskTemplatePreset sprint = TaskTemplatePreset::featureSprint;
    const auto first = sprint.generateTasks(std::nullopt, kNow);
    const auto second = sprint.generateTasks(std::nullopt, kNow);
    QSet<QUuid> firstIds, secondIds;
    for (const auto &t : first)
        firstIds << t.id;
    for (const auto &t : second)
        secondIds << t.id;
    // Three tasks and three set entries mean no id repeats within a batch.
    QCOMPARE(firstIds.size(), 3);
    QCOMPARE(secondIds.size(), 3);
    QVERIFY(!firstIds.intersects(secondIds));
    // A link must point into its own batch. One that named a task of the first batch would make a
    // new task wait for an old one.
    for (const auto &t : second)
        for (const QUuid &link : t.blockedByTaskIDs)
            QVERIFY(secondIds.contains(link));
}

void TaskFactoriesTest::templateVocabulary()
{
    QCOMPARE(TaskTemplatePreset::allCases().size(), 4);
    QCOMPARE(TaskTemplatePreset::fromRaw(u"featureSprint"), std::optional<TaskTemplatePreset>(TaskTemplatePreset::featureSprint));
    // Raw names match by exact case; a near miss gives no preset instead of a guess.
    QVERIFY(!TaskTemplatePreset::fromRaw(u"FeatureSprint"));
    const TaskTemplatePreset hotfix = TaskTemplatePreset::bugHotfix;
    QCOMPARE(hotfix.id(), QStringLiteral("bugHotfix"));
    QCOMPARE(hotfix.titleEN(), QStringLiteral("Bug Triage & Hotfix"));
    QCOMPARE(hotfix.titleTR(), QString::fromUtf8("Hata İnceleme & Hızlı Düzeltme"));
    QCOMPARE(hotfix.symbolName(), QStringLiteral("ant.fill"));
    QCOMPARE(TaskTemplatePreset(TaskTemplatePreset::weeklyReview).titleTR(), QString::fromUtf8("Haftalık GTD Değerlendirme"));
    QCOMPARE(TaskTemplatePreset(TaskTemplatePreset::releaseLaunch).symbolName(), QStringLiteral("paperplane.fill"));
}

// Covers the bounds the constructor puts on the duration, the exact text that is sent, and the way
// back from text to an equal payload.
void TaskFactoriesTest::payloadClampsAndEncodes()
{
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    // Varies only the minutes. The title carries quotation marks, so the encoder has to escape
    // them.
    const auto make = [&](qint64 minutes) {
        return FocusTaskStartPayload(id, QStringLiteral("Ship \"it\""), std::nullopt, minutes, true, false, true, false, std::nullopt);
    };
    // The duration is held between 5 and 240 minutes: 0 is raised to 5 and 241 lowered to 240,
    // while 5 and 240 themselves stay.
    QCOMPARE(make(0).durationMinutes, 5);
    QCOMPARE(make(5).durationMinutes, 5);
    QCOMPARE(make(25).durationMinutes, 25);
    QCOMPARE(make(240).durationMinutes, 240);
    QCOMPARE(make(241).durationMinutes, 240);

    const auto text = make(25).encodeToPayloadString();
    QVERIFY(text);
    // An exact match, so key order and compact spacing count. The id is written in capitals
    // although it was parsed from lower case, and the two absent values have no key at all, not a
    // null.
    QCOMPARE(*text, QStringLiteral("{\"taskID\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"taskTitle\":\"Ship \\\"it\\\"\",")
                                   + QStringLiteral(R"("durationMinutes":25,"engageAppLock":true,"engageDomainShield":false,)"
                                   R"("enableStrictMode":true,"autoStartAmbient":false})"));
    QCOMPARE(FocusTaskStartPayload::decode(text), std::optional<FocusTaskStartPayload>(make(25)));

    // Each of the four flags is the opposite of the one in make, so a flag stuck at one value
    // fails one of the two round trips. Both optional values are set as well.
    const FocusTaskStartPayload full(id, QStringLiteral("Çay"), QStringLiteral("Design & UX"), 50, false, true, false, true,
                                     AmbientSoundProfile::softRain);
    const auto fullText = full.encodeToPayloadString();
    QVERIFY(fullText->contains(QStringLiteral(R"("projectName":"Design & UX")")));
    QVERIFY(fullText->contains(QStringLiteral(R"("ambientProfile":"softRain")")));
    QCOMPARE(FocusTaskStartPayload::decode(fullText), std::optional<FocusTaskStartPayload>(full));
}

// Each row is text that must give no payload at all, rather than one patched up with defaults.
void TaskFactoriesTest::payloadDecodeRejects_data()
{
    QTest::addColumn<QString>("text");
    // Holds the required members apart from enableStrictMode, without braces, so that a row can
    // add its own ending and close the object.
    const QString base = QStringLiteral(R"("taskID":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","taskTitle":"T","durationMinutes":25,)"
                                        R"("engageAppLock":true,"engageDomainShield":true,"autoStartAmbient":false)");
    QTest::newRow("empty") << QString();
    QTest::newRow("not JSON") << QStringLiteral("focus please");
    QTest::newRow("missing enableStrictMode") << "{" + base + "}";
    // For a required member, null is no better than leaving it out.
    QTest::newRow("null enableStrictMode") << "{" + base + R"(,"enableStrictMode":null})";
    // The ambient profile may be absent, but a present name has to be a known one.
    QTest::newRow("unknown ambient") << "{" + base + R"(,"enableStrictMode":false,"ambientProfile":"jazz"})";
    QTest::newRow("fractional minutes") << QString("{" + base + R"(,"enableStrictMode":false})").replace("25", "25.5");
    QTest::newRow("bad uuid") << QString("{" + base + R"(,"enableStrictMode":false})").replace("3F2504E0", "XYZ");
    QTest::newRow("flag as text") << "{" + base + R"(,"enableStrictMode":"false"})";
    QTest::newRow("array") << QStringLiteral("[]");
}

void TaskFactoriesTest::payloadDecodeRejects()
{
    QFETCH(QString, text);
    QVERIFY(!FocusTaskStartPayload::decode(text));
    // Having no text at all is also a rejection, not an error.
    QVERIFY(!FocusTaskStartPayload::decode(std::nullopt));
}

// Unlike the constructor, decoding does not clamp: 1 and 600 lie outside 5 to 240 and come back
// unchanged. Nulls for the optional members read as absent, an unknown key is ignored, and an id
// in lower case is accepted.
void TaskFactoriesTest::payloadDecodeKeepsReceivedValues()
{
    const QString text = QStringLiteral(R"({"taskID":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","taskTitle":"T","durationMinutes":%1,)"
                                        R"("engageAppLock":true,"engageDomainShield":true,"enableStrictMode":false,)"
                                        R"("autoStartAmbient":false,"projectName":null,"ambientProfile":null,"other":1})");
    for (qint64 minutes : {1, 600}) {
        const auto p = FocusTaskStartPayload::decode(text.arg(minutes));
        QVERIFY(p);
        QCOMPARE(p->durationMinutes, minutes);
        QVERIFY(!p->projectName && !p->ambientProfile);
    }
}

QTEST_GUILESS_MAIN(TaskFactoriesTest)
#include "tst_task_factories.moc"
