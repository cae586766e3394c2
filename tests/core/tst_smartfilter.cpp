/*
 * Checks the filtering, lens counts, fuzzy scoring and tag cloud of TaskSmartFilterEngine against
 * small in-memory task lists. Table-driven tests take their rows from a matching _data slot, build
 * the tasks, run the engine and compare the resulting titles, in order, with the expected ones.
 * Time enters as an explicit instant and calendar, so the results depend neither on the system
 * clock nor on the machine's time zone. The lens tests share one fixture list whose order and
 * dates their expected titles rely on. The tests keep no state between them, so each can run
 * alone.
 */
#include "AnalyticsTestData.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "engine/TaskSmartFilterEngine.h"

#include <QtTest>

using namespace PelkTest;

// Lets the lens type be stored in a QTest data column and read back by QFETCH. It has to stand at
// global scope, ahead of the first use in addColumn.
Q_DECLARE_METATYPE(TaskSmartLens)

namespace {

const Calendar kIstanbul(zone("Europe/Istanbul"));
const Calendar kNewYork(zone("America/New_York"));

// Builds a wall-clock time in the given calendar's zone. Leaving out the hour and minute gives
// local midnight, which the search tests use because their results do not hang on the time of day.
QDateTime local(const Calendar &calendar, int y, int m, int d, int h = 0, int min = 0)
{
    return calendar.instant(QDate(y, m, d), QTime(h, min));
}

// Reduces tasks to their titles without sorting or removing duplicates, so a comparison also
// catches a changed order or a task returned twice.
QStringList titles(const QList<PelkTaskItem> &tasks)
{
    QStringList out;
    for (const PelkTaskItem &t : tasks)
        out << t.title;
    return out;
}

// Builds twelve tasks around the given day, each placed at an edge of some lens. The due dates are
// counted in calendar days from today, so the same list serves any zone and date. Expected lists
// in the tests follow the order in which tasks are appended here, so moving or adding one means
// updating those lists.
QList<PelkTaskItem> lensTasks(const Calendar &cal, const QDate &today)
{
    const auto due = [&](int n, const QString &title, const QDateTime &when) {
        PelkTaskItem t = makeTask(n, title);
        t.dueDate = when;
        return t;
    };
    const QDate d = today;
    QList<PelkTaskItem> tasks;
    // These four bracket the upcoming window, which takes in day 7 to its last minute and stops at
    // midnight of day 8. For 14 March that keeps 21 March 23:59 and drops 22 March 00:00, as well
    // as 13 March 23:59, which is before today.
    tasks << due(1, "earlier today", cal.instant(d, QTime(0, 30)))
          << due(2, "day 7 at 23:59", cal.instant(d.addDays(7), QTime(23, 59)))
          << due(3, "day 8 at 00:00", cal.instant(d.addDays(8), QTime(0, 0)))
          << due(4, "overdue", cal.instant(d.addDays(-1), QTime(23, 59)));
    PelkTaskItem inbox = makeTask(5, "inbox", TaskStatus::inbox);
    // Due today, recurring and deep at once, yet done: it must stay out of the upcoming, recurring
    // and deep work lenses, and it shows that those lenses test the status too.
    PelkTaskItem done = due(6, "done", cal.instant(d, QTime(12, 0)));
    done.status = TaskStatus::done;
    done.recurrence = TaskRecurrenceRule::daily;
    done.energyLevel = TaskEnergyLevel::deep;
    PelkTaskItem archived = makeTask(7, "archived", TaskStatus::archived);
    PelkTaskItem everyZero = makeTask(8, "every 0 days");
    // An interval of zero still counts as a recurrence rule for the recurring lens, which asks
    // whether a rule is there and not whether it could produce a next date.
    everyZero.recurrence = TaskRecurrenceRule::every(0);
    everyZero.energyLevel = TaskEnergyLevel::deep;
    // Has no blockers listed, so it reaches the blocked lens by its status alone.
    PelkTaskItem blockedStatus = makeTask(9, "blocked status", TaskStatus::blocked);
    PelkTaskItem waits = makeTask(10, "waits on open");
    // Of the three blockers only task 5 is still open, and that single one is enough to make this
    // task blocked.
    waits.blockedByTaskIDs = {fixedId(99), fixedId(6), fixedId(5)}; // missing, done, open inbox
    PelkTaskItem freed = makeTask(11, "blockers resolved");
    // Differs from the previous task just in its last blocker, archived instead of open. Missing,
    // done and archived blockers hold nothing up, so this task is not blocked.
    freed.blockedByTaskIDs = {fixedId(99), fixedId(6), fixedId(7)}; // missing, done, archived
    // Lists an open blocker but is itself done, so the blocked lens must leave it out.
    PelkTaskItem doneWaiting = makeTask(12, "done but listed blocker", TaskStatus::done);
    doneWaiting.blockedByTaskIDs = {fixedId(5)};
    tasks << inbox << done << archived << everyZero << blockedStatus << waits << freed << doneWaiting;
    return tasks;
}

} // namespace

// QTest runs the private slots as tests and calls a slot ending in _data first, to fill the table
// for the test of the same name. Renaming one of such a pair without the other cuts the test off
// from its rows.
class SmartFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lensTable();
    void lenses_data();
    void lenses();
    void upcomingAcrossDaylightSaving();
    void combinedTests();
    void searchFields_data();
    void searchFields();
    void fuzzyScores_data();
    void fuzzyScores();
    void searchAgreesWithFuzzyScore();
    void searchPrefixes_data();
    void searchPrefixes();
    void tagCloudCountsAndOrder();
    void tagCloudLimit();
};

void SmartFilterTest::lensTable()
{
    QCOMPARE(TaskSmartLens::allCases().size(), 6);
    QCOMPARE(TaskSmartLens(TaskSmartLens::upcoming7Days).rawValue(), QStringLiteral("upcoming7Days"));
    QCOMPARE(TaskSmartLens(TaskSmartLens::upcoming7Days).id(), QStringLiteral("upcoming7Days"));
    QCOMPARE(TaskSmartLens(TaskSmartLens::upcoming7Days).labelTR(), QString::fromUtf8("Yaklaşan 7 Gün"));
    QCOMPARE(TaskSmartLens(TaskSmartLens::deepFocusOnly).labelEN(), QStringLiteral("Deep Work"));
    QCOMPARE(TaskSmartLens(TaskSmartLens::blocked).symbolName(), QStringLiteral("exclamationmark.octagon.fill"));
    // Raw values are matched exactly, including case: "recurring" is found, while "Recurring" and
    // the unknown "all" give an empty optional.
    QCOMPARE(TaskSmartLens::fromRaw(u"recurring"), std::optional<TaskSmartLens>(TaskSmartLens::recurring));
    QVERIFY(!TaskSmartLens::fromRaw(u"Recurring"));
    QVERIFY(!TaskSmartLens::fromRaw(u"all"));
}

void SmartFilterTest::lenses_data()
{
    QTest::addColumn<TaskSmartLens>("lens");
    QTest::addColumn<QStringList>("kept");
    // The lens is wrapped explicitly because a value streamed into a row must have the very type
    // of its column. Of the twelve fixture tasks this lens drops just the archived one, leaving
    // eleven.
    QTest::newRow("all active keeps done") << TaskSmartLens(TaskSmartLens::allActive)
        << QStringList{"earlier today", "day 7 at 23:59", "day 8 at 00:00", "overdue", "inbox", "done", "every 0 days",
                       "blocked status", "waits on open", "blockers resolved", "done but listed blocker"};
    QTest::newRow("inbox") << TaskSmartLens(TaskSmartLens::inbox) << QStringList{"inbox"};
    QTest::newRow("upcoming window") << TaskSmartLens(TaskSmartLens::upcoming7Days)
                                     << QStringList{"earlier today", "day 7 at 23:59"};
    QTest::newRow("recurring") << TaskSmartLens(TaskSmartLens::recurring) << QStringList{"every 0 days"};
    // One task gets here by status and one by an open blocker. The task with resolved blockers and
    // the done one do not.
    QTest::newRow("blocked") << TaskSmartLens(TaskSmartLens::blocked) << QStringList{"blocked status", "waits on open"};
    QTest::newRow("deep work") << TaskSmartLens(TaskSmartLens::deepFocusOnly) << QStringList{"every 0 days"};
}

void SmartFilterTest::lenses()
{
    QFETCH(TaskSmartLens, lens);
    QFETCH(QStringList, kept);
    const QDate today(2026, 3, 14);
    const QList<PelkTaskItem> tasks = lensTasks(kIstanbul, today);
    // At 09:00 the task due at 00:30 has already passed, yet the upcoming row expects it: the
    // window opens at the start of today, not at the current time.
    const QDateTime now = local(kIstanbul, 2026, 3, 14, 9, 0);
    QCOMPARE(titles(TaskSmartFilterEngine::filter(tasks, tasks, {}, lens, std::nullopt, std::nullopt, std::nullopt,
                                                  QString(), now, kIstanbul)),
             kept);
    // The one-pass counts agree with the filter, lens by lens.
    const QList<qint64> counts = TaskSmartFilterEngine::countsByLens(tasks, tasks, now, kIstanbul);
    // Guards the at() call below, which relies on one count per lens.
    QCOMPARE(counts.size(), TaskSmartLens::allCases().size());
    // Counts are stored in the order of allCases(), so a lens's position there is also its index
    // here. For the upcoming lens, which keeps two titles, the count at that index must be 2.
    QCOMPARE(counts.at(TaskSmartLens::allCases().indexOf(lens)), kept.size());
}

void SmartFilterTest::upcomingAcrossDaylightSaving()
{
    // New York moves its clocks on 8 March 2026: the window still ends at
    // local midnight eight days on, not 192 hours after the start of today.
    const QDate today(2026, 3, 7);
    const QList<PelkTaskItem> tasks = lensTasks(kNewYork, today);
    // Standing late in the evening before the change, 192 hours from the start of 7 March would
    // reach 01:00 on 15 March, because 8 March has 23 hours. The task due at 00:00 on 15 March
    // would then be kept wrongly.
    const QDateTime now = local(kNewYork, 2026, 3, 7, 23, 0);
    QCOMPARE(titles(TaskSmartFilterEngine::filter(tasks, tasks, {}, TaskSmartLens::upcoming7Days, std::nullopt,
                                                  std::nullopt, std::nullopt, QString(), now, kNewYork)),
             (QStringList{"earlier today", "day 7 at 23:59"}));
}

void SmartFilterTest::combinedTests()
{
    const TaskProject ops = makeProject(1, QStringLiteral("Operations"));
    const TaskProject web = makeProject(2, QStringLiteral("Web"));
    QList<PelkTaskItem> tasks;
    for (int i = 0; i < 6; ++i)
        tasks << makeTask(i, QStringLiteral("Task %1").arg(i));
    // Each task fails or passes for one reason when filtered by Operations and "design": 0 and 1
    // match, 2 has another project, 3 has none, 4 has a tag that merely starts with the word, and
    // 5 is archived.
    tasks[0].projectID = ops.id;
    tasks[0].tags = {QStringLiteral("design")};
    tasks[1].projectID = ops.id;
    tasks[1].tags = {QStringLiteral("Design"), QStringLiteral("ops")};
    tasks[1].priority = TaskPriority::urgent;
    tasks[2].projectID = web.id;
    tasks[2].tags = {QStringLiteral("design")};
    tasks[3].tags = {QStringLiteral("design")}; // no project
    tasks[4].projectID = ops.id;
    tasks[4].tags = {QStringLiteral("designer")};
    tasks[5].projectID = ops.id;
    tasks[5].tags = {QStringLiteral("design")};
    tasks[5].status = TaskStatus::archived;
    const QDateTime now = local(kIstanbul, 2026, 3, 14, 9, 0);
    // The full list is captured as the engine's second argument while the first is passed in, so a
    // case can filter a part or a reordering of the tasks and still offer all of them for blocker
    // lookup.
    const auto run = [&](std::optional<QUuid> project, std::optional<TaskPriority> priority, std::optional<QString> tag,
                         const QString &query, const QList<PelkTaskItem> &input) {
        return titles(TaskSmartFilterEngine::filter(input, tasks, {ops, web}, TaskSmartLens::allActive, project,
                                                    priority, tag, query, now, kIstanbul));
    };
    // The tag filter is trimmed, lower-cased and matched whole.
    QCOMPARE(run(ops.id, std::nullopt, QStringLiteral("  Design \n"), QString(), tasks),
             (QStringList{"Task 0", "Task 1"}));
    // Filters combine with "and": Task 0 has the project and the tag but not the urgent priority,
    // so it falls out.
    QCOMPARE(run(ops.id, TaskPriority::urgent, QStringLiteral("design"), QString(), tasks), QStringList{"Task 1"});
    // A blank tag or query filters nothing; the input order is kept, never sorted.
    const QList<PelkTaskItem> reversed(tasks.crbegin(), tasks.crend());
    // Task 5 leads the reversed input but is missing from the result, since the all-active lens
    // still applies when the other filters are blank.
    QCOMPARE(run(std::nullopt, std::nullopt, QStringLiteral("  "), QStringLiteral(" \t\n"), reversed),
             (QStringList{"Task 4", "Task 3", "Task 2", "Task 1", "Task 0"}));
    // The search reaches the project's name (a plain substring, so "ops"
    // finds the tag of Task 1 but not the name "Operations").
    QCOMPARE(run(std::nullopt, std::nullopt, std::nullopt, QStringLiteral(" OPER "), tasks),
             (QStringList{"Task 0", "Task 1", "Task 4"}));
    QCOMPARE(run(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("ops"), tasks), QStringList{"Task 1"});
    // `tasks` is what is filtered; blockers and nothing else come from allTasks.
    QCOMPARE(run(web.id, std::nullopt, std::nullopt, QString(), tasks.mid(0, 2)), QStringList());
}

void SmartFilterTest::searchFields_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("title subsequence") << "qrt rvw" << true;
    QTest::newRow("title letters out of order") << "wvr" << false;
    QTest::newRow("notes substring, any case") << "MIGRATION" << true;
    // The letters do occur in this order in "Database migration notes", so this row would be found
    // if notes were matched as loosely as titles.
    QTest::newRow("notes are not fuzzy") << "dbmgrtn" << false;
    QTest::newRow("tag substring") << "ackend" << true;
    // The query runs across the space in "Internal Platform", so the name is searched as one text
    // and not word by word.
    QTest::newRow("project substring") << "ernal pl" << true;
    QTest::newRow("Turkish notes") << "GÖÇ" << true;
    QTest::newRow("Turkish title") << "çeyr" << true;
    QTest::newRow("nowhere") << "kanban" << false;
}

void SmartFilterTest::searchFields()
{
    QFETCH(QString, query);
    QFETCH(bool, found);
    const TaskProject project = makeProject(1, QStringLiteral("Internal Platform"));
    PelkTaskItem english = makeTask(1, QStringLiteral("Quarterly review"));
    english.notes = QStringLiteral("Database migration notes");
    english.tags = {QStringLiteral("Backend")};
    english.projectID = project.id;
    PelkTaskItem turkish = makeTask(2, QString::fromUtf8("Çeyrek raporu"));
    turkish.notes = QString::fromUtf8("Veri göçü");
    const QList<PelkTaskItem> tasks{english, turkish};
    const QList<PelkTaskItem> kept = TaskSmartFilterEngine::filter(
        tasks, tasks, {project}, TaskSmartLens::allActive, std::nullopt, std::nullopt, std::nullopt, query,
        local(kIstanbul, 2026, 3, 14), kIstanbul);
    // Checks merely whether some task was kept, so a row does not tell which of the two matched.
    QCOMPARE(!kept.isEmpty(), found);
}

void SmartFilterTest::searchPrefixes_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("# finds a project by part of its name") << " #web " << QStringList{"Landing copy", "Hero art"};
    QTest::newRow("# is case-blind and may be spaced") << "# REL" << QStringList{"Landing copy", "Hero art"};
    QTest::newRow("@ finds a tag by part of it") << "@back" << QStringList{"API cache"};
    QTest::newRow("@ matches tags of any case") << "@BACKEND" << QStringList{"API cache"};
    // The tag "Backend" exists on a task, and a plain search would find it. The prefix limits the
    // lookup to project names, and the typed text "#backend" is in no title.
    QTest::newRow("# does not look at tags") << "#backend" << QStringList{};
    QTest::newRow("@ does not look at projects") << "@web" << QStringList{};
    // With nothing after the sign there is no name to look up. An empty name would be a part of
    // every project name, so the row makes sure that the sign itself is searched instead.
    QTest::newRow("bare # is searched as typed") << "#" << QStringList{"Fix #x in parser"};
    QTest::newRow("bare @ is searched as typed") << " @ " << QStringList{};
    // No project name contains "x", so this hit comes from the title: a prefixed query is also
    // tried as the text that was typed.
    QTest::newRow("a literal #x in a title still matches") << "#x" << QStringList{"Fix #x in parser"};
}

void SmartFilterTest::searchPrefixes()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    const TaskProject web = makeProject(1, QStringLiteral("Web Relaunch"));
    const TaskProject ops = makeProject(2, QStringLiteral("Operations"));
    const QList<PelkTaskItem> tasks{
        TaskBuilder(1, QStringLiteral("Landing copy")).project(web.id).tags({QStringLiteral("copy")}),
        TaskBuilder(2, QStringLiteral("Hero art")).project(web.id),
        TaskBuilder(3, QStringLiteral("API cache")).project(ops.id).tags({QStringLiteral("Backend")}),
        TaskBuilder(4, QStringLiteral("Fix #x in parser")),
        TaskBuilder(5, QStringLiteral("Orphan")).project(fixedId(77)), // names no project
    };
    const QList<PelkTaskItem> kept = TaskSmartFilterEngine::filter(
        tasks, tasks, {web, ops}, TaskSmartLens::allActive, std::nullopt, std::nullopt, std::nullopt, query,
        local(kIstanbul, 2026, 3, 14), kIstanbul);
    QCOMPARE(titles(kept), found);
}

void SmartFilterTest::fuzzyScores_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<qint64>("score");
    // The typed parameters turn the plain numbers in the rows into qint64, which the score column
    // requires.
    const auto row = [](const char *name, const QString &q, const QString &c, qint64 s) {
        QTest::newRow(name) << q << c << s;
    };
    // Fixed scores rank the kinds of match: 200 for the whole text, 150 for a prefix, 100 for a
    // substring. Letters merely found in order score lower, as here, where "tsk" skips the "a".
    row("subsequence runs", "tsk", "task", 46);
    // The "r" opens a word, which makes this 42, ten more than the 32 that "cf" gets in "Cafe",
    // where the second letter sits inside the word.
    row("word start after space", "wr", "weekly report", 42);
    row("query is lower-cased", "rpt", "Weekly Report", 43);
    row("word start after hyphen", "ab", "a-b", 42);
    row("prefix", "ta", "Task list", 150);
    row("substring", "list", "Task list", 100);
    row("whole text", "task", "Task", 200);
    row("query trimmed", "  TASK\n", "Task", 200);
    // The trailing space stays part of the candidate, so the query is a prefix worth 150 and not
    // the whole text worth 200.
    row("candidate not trimmed", "task", "Task ", 150);
    row("no match", "xyz", "task", 0);
    row("empty query", "", "task", 1);
    // A blank query scores 1 even against an empty candidate, so that check comes before any look
    // at the candidate. Being above 0, it counts as a match.
    row("blank query", " \t\n", "", 1);
    row("empty candidate", "a", "", 0);
    // Dotted capital I lower-cases to i plus a combining dot: one character
    // that is not the plain i.
    row("dotted capital I matches itself", QString::fromUtf8("İST"), QString::fromUtf8("İstanbul"), 150);
    row("plain i is not dotted I", "ist", QString::fromUtf8("İstanbul"), 0);
    row("dotted I is not plain i", QString::fromUtf8("İstanbul"), "istanbul", 0);
    row("capital I is i", "ist", "ISTANBUL", 150);
    row("dotless i stays dotless", QString::fromUtf8("ı"), "Istanbul", 0);
    // The first letter is a different character, so the hit is the fourth letter and scores as a
    // substring, not as a prefix.
    row("plain i later in the word", "i", QString::fromUtf8("İzmir"), 100);
    // A combining mark belongs to its letter; composed and decomposed forms
    // are the same character.
    row("base letter is not accented letter", "e", QStringLiteral("Cafe\u0301"), 0);
    row("composed query, decomposed candidate", QString::fromUtf8("café"), QStringLiteral("CAFE\u0301"), 200);
    row("subsequence over accented text", "cf", QStringLiteral("Cafe\u0301"), 32);
    row("same score on plain text", "cf", "Cafe", 32);
    // The 32 shows that the first "r", inside "Çeyrek", is taken. Matching the one that opens
    // "raporu" would earn the word-start bonus.
    row("accented subsequence", QString::fromUtf8("çr"), QString::fromUtf8("Çeyrek raporu"), 32);
    row("emoji with skin tone is one character", QString::fromUtf8("👍"), QString::fromUtf8("Great 👍🏽 job"), 0);
    row("emoji whole", QString::fromUtf8("👍🏽"), QString::fromUtf8("Great 👍🏽 job"), 100);
}

void SmartFilterTest::fuzzyScores()
{
    QFETCH(QString, query);
    QFETCH(QString, candidate);
    QFETCH(qint64, score);
    QCOMPARE(TaskSmartFilterEngine::fuzzyScore(query, candidate), score);
}

// The search decides most titles on a quick path; whatever path it takes, a
// title is found exactly when its fuzzy score is above 0.
void SmartFilterTest::searchAgreesWithFuzzyScore()
{
    // Chosen to strain a shortcut: accents in composed and decomposed form, a Kelvin sign that
    // lower-cases to "k", a Greek question mark that is canonically equal to ";", a line break of
    // two code units, an emoji with a modifier and an empty title.
    const QStringList candidates{
        "Weekly report", "weekly-report", "WEEKLY REPORT", "rpte\u0301", "rpt\u00e9", "caf\u00e9 e", "Cafe\u0301",
        "\u0130stanbul", "istanbul \u0130", "\u212Aelvin", "a;b", "a\u037Eb", "tab\tline", "cr\r\nlf",
        "\u00c7eyrek raporu", "\U0001F44D\U0001F3FD ok", "", "  spaced  "};
    const QStringList queries{"rpt", "rpe", "e", "wr", "kelvin", "ist", "\u0130st", "a;b", "r\nl", "ok", "caf\u00e9",
                              "\u00e7r", "\U0001F44D", "zzz", "a b"};
    for (const QString &query : queries) {
        QList<PelkTaskItem> tasks;
        for (int i = 0; i < candidates.size(); ++i)
            tasks << makeTask(i, candidates[i]);
        // No projects are passed and just the titles are set here, so a hit has to come from the
        // title, the text that is also scored below.
        const QList<PelkTaskItem> kept = TaskSmartFilterEngine::filter(
            tasks, tasks, {}, TaskSmartLens::allActive, std::nullopt, std::nullopt, std::nullopt, query,
            local(kIstanbul, 2026, 3, 14), kIstanbul);
        QStringList expected;
        for (const QString &candidate : candidates)
            if (TaskSmartFilterEngine::fuzzyScore(query, candidate) > 0)
                expected << candidate;
        QCOMPARE(titles(kept), expected);
    }
    // A spot check that the table above exercises both outcomes.
    QCOMPARE(TaskSmartFilterEngine::fuzzyScore("rpe", "rpte\u0301"), 0);
    QVERIFY(TaskSmartFilterEngine::fuzzyScore("a;b", "a\u037Eb") > 0);
    QVERIFY(TaskSmartFilterEngine::fuzzyScore("kelvin", "\u212Aelvin") > 0);
}

void SmartFilterTest::tagCloudCountsAndOrder()
{
    PelkTaskItem a = makeTask(1, "a");
    // The blank tag must vanish from the cloud, and "Design" must merge with "design " from the
    // next task, giving one entry with a count of 2.
    a.tags = {QStringLiteral("Design"), QStringLiteral("ops"), QStringLiteral("  "), QStringLiteral("zeta")};
    PelkTaskItem b = makeTask(2, "b");
    b.tags = {QStringLiteral("design "), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\U0001F600"),
              QStringLiteral("\uFF5A")};
    PelkTaskItem done = makeTask(3, "done", TaskStatus::done);
    // Tags of a done task are not counted: "ops" ends at 1, from the first task, and not at 3.
    done.tags = {QStringLiteral("ops"), QStringLiteral("ops")};
    PelkTaskItem twice = makeTask(4, "twice", TaskStatus::inProgress);
    // Counts go by occurrence and not by task, so one task with the same tag in two spellings adds
    // 2.
    twice.tags = {QStringLiteral("Twice"), QStringLiteral("twice")};
    const QList<TagCloudEntry> cloud = TaskSmartFilterEngine::tagCloud({a, b, done, twice}, 12);
    // Equal counts in code-point order: U+FF5A before U+1F600 although its
    // UTF-16 form sorts after the surrogate pair.
    const QList<TagCloudEntry> expected{
        {QStringLiteral("design"), 2}, {QStringLiteral("twice"), 2}, {QStringLiteral("ops"), 1},
        {QStringLiteral("zeta"), 1}, {QStringLiteral("\u00e9t\u00e9"), 1}, {QStringLiteral("\uFF5A"), 1},
        {QStringLiteral("\U0001F600"), 1}};
    QCOMPARE(cloud, expected);
}

void SmartFilterTest::tagCloudLimit()
{
    PelkTaskItem a = makeTask(1, "a");
    a.tags = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y"), QStringLiteral("z")};
    const QList<PelkTaskItem> tasks{a};
    // "x" and "z" both count 1. The tie goes to the lower code point, so "x" takes the last place
    // and "z" is cut.
    QCOMPARE(TaskSmartFilterEngine::tagCloud(tasks, 2),
             (QList<TagCloudEntry>{{QStringLiteral("y"), 2}, {QStringLiteral("x"), 1}}));
    // A limit below one is raised to one, so 0 and -3 both still return the top entry.
    QCOMPARE(TaskSmartFilterEngine::tagCloud(tasks, 0), (QList<TagCloudEntry>{{QStringLiteral("y"), 2}}));
    QCOMPARE(TaskSmartFilterEngine::tagCloud(tasks, -3).size(), 1);
    // The minimum of one applies to the limit, not to the result: without tags the cloud is empty.
    QCOMPARE(TaskSmartFilterEngine::tagCloud({}, 0), QList<TagCloudEntry>());
}

// Runs the tests under a core application without a GUI. The generated moc file has to be included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(SmartFilterTest)
#include "tst_smartfilter.moc"
