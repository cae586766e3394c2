/*
 * Checks the Markdown and CSV exports of TaskAnalyticsEngine, and the cell guarding of CsvText
 * beneath the CSV, by comparing their output with stored fixtures, literal strings and what a
 * separate Python reader makes of the file. The class holds no state: each slot builds its own
 * workspace, calls the static export and inspects the returned text, so the slots do not depend on
 * their order. The two golden builders supply the richest input, and the golden and read-back
 * tests rely on their exact contents. Changing a value there means changing the fixtures and the
 * literals in those tests too.
 */
#include "AnalyticsTestData.h"
#include "MarkdownCheck.h"
#include "TestSupport.h"

#include "engine/TaskAnalyticsEngine.h"
#include "util/CsvText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

using namespace PelkTest;

namespace {

// Two projects (one billable), an archived project that still names its
// tasks in the CSV, and tasks of every kind the exports treat differently.
TaskWorkspaceSnapshot goldenWorkspace()
{
    // The names carry trouble for both formats: a pipe would split a Markdown table cell, and a
    // leading plus would start a formula in a spreadsheet.
    TaskProject client = makeProject(1, QStringLiteral("Client | Web"), true, 90);
    TaskProject internal = makeProject(2, QStringLiteral("+Internal"));
    TaskProject old = makeProject(3, QStringLiteral("Old"));
    old.isArchived = true;

    // Sets nearly every exported field, so its row shows the usual form of each. Two tags are
    // needed to show the joined cell, which reads back as "a;b".
    PelkTaskItem a = makeTask(11, QStringLiteral("Ship API cache"));
    a.priority = TaskPriority::urgent;
    a.quadrant = EisenhowerQuadrant::doNow;
    a.projectID = client.id;
    a.tags = {QStringLiteral("a"), QStringLiteral("b")};
    a.estimatedMinutes = 25;
    a.trackedFocusSeconds = 600;
    a.completedPomodoros = 1;
    a.dueDate = utc("2026-03-14T15:00:00Z");
    a.recurrence = TaskRecurrenceRule::weekdays;

    // Needs guarding and quoting at once: the equals sign calls for an apostrophe, the comma and
    // the inner quotes for CSV quoting. An interval of 0 is below the smallest useful one and is
    // expected to come out as "Every 1 Days".
    PelkTaskItem b = makeTask(12, QStringLiteral("=SUM(A1), then \"check\""));
    b.projectID = internal.id;
    b.tags = {QStringLiteral("-x")};
    b.recurrence = TaskRecurrenceRule::every(0);

    // 89 seconds is 1.48 minutes, just under the half that the 90 seconds of the next task reach,
    // so the two together pin down where rounding turns.
    PelkTaskItem c = makeTask(13, QStringLiteral("Written up"), TaskStatus::done);
    c.priority = TaskPriority::low;
    c.quadrant = EisenhowerQuadrant::eliminate;
    c.projectID = old.id;
    c.trackedFocusSeconds = 89;
    c.completedAt = utc("2026-03-13T08:30:00Z");

    PelkTaskItem d = makeTask(14, QStringLiteral("-5 kg"), TaskStatus::inProgress);
    d.priority = TaskPriority::high;
    d.quadrant = EisenhowerQuadrant::schedule;
    d.projectID = fixedId(99); // no such project
    d.recurrence = TaskRecurrenceRule::every(3);
    d.trackedFocusSeconds = 90; // 1.5 minutes: halves away from zero

    PelkTaskItem e = makeTask(15, QStringLiteral("Old chore"), TaskStatus::archived);
    e.priority = TaskPriority::low;
    e.recurrence = TaskRecurrenceRule::biweekly;

    // The order of the tasks matters: csvReadBack addresses the rows by index, 0 for the first
    // task to 4 for the archived one.
    return makeWorkspace({client, internal, old}, {a, b, c, d, e});
}

// These figures are literals, not computed from goldenWorkspace, and the two need not agree: the
// third rollup has id 4, which no project there uses. A change to the workspace therefore leaves
// these numbers as they are.
CombinedProductivityMetrics goldenMetrics()
{
    return CombinedProductivityMetrics(
        3, 1, 4, 2, 95, 360, 26, 67, 42, 7,
        {ProjectProductivityRollup(fixedId(1), QStringLiteral("Client | Web"), 0x5CC4FF, 2, 1, 55, 10, 1830, true, 90),
         ProjectProductivityRollup(fixedId(2), QStringLiteral("+Internal"), 0xFFB84D, 1, 0, 30, 0, 0, false, 40),
         ProjectProductivityRollup(fixedId(4), QStringLiteral("Pro bono"), 0x47E6C1, 0, 0, 0, 2, 0, true, 0)});
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data first fills the
// table for the slot of the same name, which then runs once per row. A new test must be declared
// here, and a table's name must match its test exactly.
class TaskExportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markdownGolden();
    void markdownWithoutProjectsOrOpenTasks();
    void markdownScoreLine_data();
    void markdownScoreLine();
    void markdownListsFirstFortyOpenTasks();
    void csvGolden();
    void csvReadBack();
    void csvEdgeCases();
    void csvCellsASpreadsheetWouldRunAreText_data();
    void csvCellsASpreadsheetWouldRunAreText();
    void csvJoinedCellsGuardEachPart_data();
    void csvJoinedCellsGuardEachPart();
    void csvReadWithAnySeparatorRunsNothing_data();
    void csvReadWithAnySeparatorRunsNothing();
    void markdownKeepsItsStructure_data();
    void markdownKeepsItsStructure();
};

void TaskExportsTest::markdownGolden()
{
    // 2980 of 3725 seconds is 0.8, a score of 80%. The comparison is exact, so blank lines and the
    // final line break count, and the currency sign is there to take a character outside ASCII
    // through to the UTF-8 fixture.
    const QString md = TaskAnalyticsEngine::exportMarkdownReport(goldenWorkspace(), goldenMetrics(),
                                                                 makeFocusSummary(3725, 2980), QStringLiteral("2026-03-14"),
                                                                 QStringLiteral("₺"));
    QCOMPARE(md, QString::fromUtf8(readFile(testFixture("analytics/report.md"))));
}

void TaskExportsTest::markdownWithoutProjectsOrOpenTasks()
{
    // A finished task is the only one, so the workspace is not empty but has nothing to list as
    // open.
    PelkTaskItem done = makeTask(1, QStringLiteral("Done"), TaskStatus::done);
    const QString md = TaskAnalyticsEngine::exportMarkdownReport(makeWorkspace({}, {done}), CombinedProductivityMetrics(),
                                                                 std::nullopt, QStringLiteral("x"), QStringLiteral("$"));
    // Matching the end of the report proves two things at once: the table header is written even
    // with no rows, and no task section follows it.
    QVERIFY(md.endsWith(QStringLiteral("\n## Projects\n\n| Project | Done / Total | Estimated | Tracked Focus | Billable |\n"
                                       "|---|---:|---:|---:|---:|\n")));
    // Without a focus summary the score line is left out altogether. A summary with nothing
    // tracked is a different case and does print a line, with 0%.
    QVERIFY(!md.contains(QStringLiteral("Score")));
}

void TaskExportsTest::markdownScoreLine_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("productive");
    QTest::addColumn<QString>("line");
    // A total of zero must give 0% rather than a division by zero.
    QTest::newRow("nothing tracked") << 0.0 << 0.0 << QStringLiteral("- **PelkFocus Score:** 0% · **Tracked Today:** 0s\n");
    // 1 of 200 seconds is 0.5%, which becomes 1%. The 200 seconds print as 3m 20s, while the two
    // hours of the next row print without seconds.
    QTest::newRow("half rounds up") << 200.0 << 1.0 << QStringLiteral("- **PelkFocus Score:** 1% · **Tracked Today:** 3m 20s\n");
    QTest::newRow("all productive") << 7200.0 << 7200.0 << QStringLiteral("- **PelkFocus Score:** 100% · **Tracked Today:** 2h 00m\n");
}

void TaskExportsTest::markdownScoreLine()
{
    QFETCH(double, total);
    QFETCH(double, productive);
    QFETCH(QString, line);
    const QString md = TaskAnalyticsEngine::exportMarkdownReport(makeWorkspace({}, {}), CombinedProductivityMetrics(),
                                                                 makeFocusSummary(total, productive), QStringLiteral("d"),
                                                                 QStringLiteral("$"));
    // The text on either side is part of the match, so it also fixes the place of the score line:
    // straight after the accuracy line, with one blank line before the projects. The zeros around
    // it come from the default metrics.
    QVERIFY2(md.contains(u"(0%)\n- **Estimation Accuracy:** 0% · **Completed Pomodoros:** 0\n" + line + u"\n## Projects"),
             qPrintable(md));
}

void TaskExportsTest::markdownListsFirstFortyOpenTasks()
{
    QList<PelkTaskItem> tasks;
    // The finished task comes first on purpose. If the limit of forty were applied before finished
    // tasks were dropped, this one would use up a place and only 39 would be listed.
    tasks << makeTask(0, QStringLiteral("finished"), TaskStatus::done);
    for (int i = 1; i <= 41; ++i)
        tasks << makeTask(i, QStringLiteral("Task %1").arg(i));
    const QString md = TaskAnalyticsEngine::exportMarkdownReport(makeWorkspace({}, tasks), CombinedProductivityMetrics(),
                                                                 std::nullopt, QStringLiteral("d"), QStringLiteral("$"));
    QCOMPARE(md.count(QStringLiteral("- [ ] ")), 40);
    // Ending with Task 40 shows that the workspace order is kept and that the 41st open task is
    // the one dropped. The priority and the 30 minutes are what makeTask gives when the test sets
    // neither.
    QVERIFY(md.endsWith(QStringLiteral("- [ ] **[P3]** Task 40 (`~30m` · tracked `0m`)\n")));
    QVERIFY(!md.contains(QStringLiteral("finished")));
}

void TaskExportsTest::csvGolden()
{
    QCOMPARE(TaskAnalyticsEngine::exportTasksCSV(goldenWorkspace()),
             QString::fromUtf8(readFile(testFixture("analytics/tasks.csv"))));
    // An empty workspace still yields the header row and its line break, so a reader finds the
    // column names even without tasks.
    QCOMPARE(TaskAnalyticsEngine::exportTasksCSV(makeWorkspace({}, {})),
             QStringLiteral("ID,Title,Status,Priority,Quadrant,Project,Tags,EstimatedMinutes,TrackedMinutes,Pomodoros,"
                            "DueDate,Recurrence,CompletedAt\n"));
}

void TaskExportsTest::csvReadBack()
{
    TempHome home;
    const QString path = home.path() + QStringLiteral("/tasks.csv");
    writeFile(path, TaskAnalyticsEngine::exportTasksCSV(goldenWorkspace()).toUtf8());
    // Python's csv module knows nothing of the exporter, so quoting that is wrong in the same way
    // on both sides cannot pass. Opening with newline='' leaves line breaks inside quoted cells to
    // that module, and json.dumps escapes characters outside ASCII, which keeps the output
    // independent of the console's encoding.
    const ProcessResult r = runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.DictReader(f))))\n"),
         path});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(rows.size(), 5);
    // A column that does not exist reads as an empty string, just like an empty cell. The check
    // for an empty Project below means something only because other rows show that the column is
    // there.
    const auto field = [&](int row, const char *column) { return rows[row].toObject()[QLatin1String(column)].toString(); };
    QCOMPARE(field(0, "ID"), QStringLiteral("00000000-0000-4000-8000-000000000011"));
    QCOMPARE(field(0, "Tags"), QStringLiteral("a;b"));
    QCOMPARE(field(0, "Project"), QStringLiteral("Client | Web"));
    QCOMPARE(field(0, "DueDate"), QStringLiteral("2026-03-14T15:00:00Z"));
    QCOMPARE(field(0, "Recurrence"), QString::fromUtf8("Weekdays (Mon–Fri)"));
    // The reader has removed the CSV quotes and halved the doubled ones, but the apostrophe stays:
    // it is part of the cell's data, not of the quoting.
    QCOMPARE(field(1, "Title"), QStringLiteral("'=SUM(A1), then \"check\""));
    QCOMPARE(field(1, "Project"), QStringLiteral("'+Internal"));
    QCOMPARE(field(1, "Tags"), QStringLiteral("'-x"));
    QCOMPARE(field(1, "Recurrence"), QStringLiteral("Every 1 Days"));
    QCOMPARE(field(2, "Project"), QStringLiteral("Old"));
    QCOMPARE(field(2, "CompletedAt"), QStringLiteral("2026-03-13T08:30:00Z"));
    QCOMPARE(field(3, "Title"), QStringLiteral("'-5 kg"));
    // The task names a project id that is not in the workspace; the cell is left empty and the row
    // is still written.
    QCOMPARE(field(3, "Project"), QString());
    QCOMPARE(field(3, "TrackedMinutes"), QStringLiteral("2"));
    QCOMPARE(field(4, "Status"), QStringLiteral("archived"));
}

void TaskExportsTest::csvEdgeCases()
{
    // Two projects with one id: the first name; absurd tracked time: the
    // largest count, without failing.
    TaskProject first = makeProject(1, QStringLiteral("First"));
    TaskProject twin = makeProject(1, QStringLiteral("Twin"));
    PelkTaskItem t = makeTask(5, QStringLiteral("Huge"));
    t.projectID = first.id;
    t.trackedFocusSeconds = std::numeric_limits<double>::max();
    // Splitting gives three parts for one task: the header, the row, and the empty string after
    // the last line break.
    const QStringList lines = TaskAnalyticsEngine::exportTasksCSV(makeWorkspace({first, twin}, {t})).split(u'\n');
    QCOMPARE(lines.size(), 3);
    // Sections count from zero, so 5 is Project and 8 is TrackedMinutes. Counting bare commas
    // works only while no earlier cell in the row contains one.
    QCOMPARE(lines[1].section(u',', 5, 5), QStringLiteral("First"));
    QCOMPARE(lines[1].section(u',', 8, 8), QString::number(std::numeric_limits<qint64>::max()));
}

void TaskExportsTest::csvCellsASpreadsheetWouldRunAreText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    // An apostrophe alone does not call for quotes, so the cell stays unquoted here.
    QTest::newRow("equals") << "=1+1" << "'=1+1";
    QTest::newRow("plus") << "+1" << "'+1";
    QTest::newRow("minus") << "-5 kg" << "'-5 kg";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    // Two apostrophes are right: the first because the cell starts with a tab, the second because
    // the part after that tab starts with an equals sign. In "\tplain" below, the second part is
    // harmless and only the first is added.
    QTest::newRow("tab, then equals") << "\t=cmd|' /C calc'!A0" << "\"'\t'=cmd|' /C calc'!A0\"";
    QTest::newRow("carriage return, then plus") << "\r+1" << "\"'\r'+1\"";
    QTest::newRow("tab alone in front") << "\tplain" << "\"'\tplain\"";
    // A spreadsheet set to split at a semicolon or a tab does so inside a
    // quoted cell too, and starts a row at a line break: each part after one
    // is guarded. One splitting at commas sees the quotes.
    QTest::newRow("semicolon, then equals") << "ok;=1+1" << "\"ok;'=1+1\"";
    QTest::newRow("tab, then equals, inside") << "x\t=1+1" << "\"x\t'=1+1\"";
    QTest::newRow("line feed, then minus, inside") << "a\n-1" << "\"a\n'-1\"";
    // A semicolon leads to quotes even where nothing needs guarding.
    QTest::newRow("semicolon, then plain") << "a;b" << "\"a;b\"";
    QTest::newRow("comma, then equals") << "a,=1" << "\"a,=1\"";
    // The spaces are kept and the apostrophe goes in front of them, not next to the sign. The
    // quotes come from the inner quotation marks, which are doubled.
    QTest::newRow("spaces, then equals") << "  =HYPERLINK(\"x\")" << "\"'  =HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("line feed, then at") << "\n@x" << "\"'\n'@x\"";
    QTest::newRow("no-break space, then minus") << QString::fromUtf8("\u00a0-1") << QString::fromUtf8("'\u00a0-1");
    QTest::newRow("sign later on") << "a=b" << "a=b";
    QTest::newRow("plain") << "Ship it" << "Ship it";
    // Skipping the white space leaves no sign to find, so the value passes unchanged, as an empty
    // one does.
    QTest::newRow("spaces only") << "   " << "   ";
    QTest::newRow("empty") << "" << "";
}

// What a spreadsheet would run is shown as text: an apostrophe in front of
// any cell that starts with a formula's sign once leading white space is
// skipped, or with a tab or carriage return, then quoted as CSV needs.
void TaskExportsTest::csvCellsASpreadsheetWouldRunAreText()
{
    QFETCH(QString, value);
    QFETCH(QString, cell);
    QCOMPARE(CsvText::guarded(value), cell);
}

void TaskExportsTest::csvJoinedCellsGuardEachPart_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("cell");
    QTest::newRow("a formula after the separator") << QStringList{"ok", "=1+1"} << "\"ok;'=1+1\"";
    QTest::newRow("a formula first") << QStringList{"-x", "y"} << "\"'-x;y\"";
    QTest::newRow("every part") << QStringList{"@a", "+b", "\tc"} << "\"'@a;'+b;'\tc\"";
    QTest::newRow("plain parts") << QStringList{"a", "b"} << "\"a;b\"";
    // A single value has no separator in its cell, so it comes out as guarded would give it,
    // without quotes. An empty list gives an empty cell.
    QTest::newRow("one formula") << QStringList{"=x"} << "'=x";
    QTest::newRow("one plain") << QStringList{"home"} << "home";
    QTest::newRow("none") << QStringList{} << "";
}

// Tags go out joined by semicolons, the separator a spreadsheet set to it
// splits at: each is guarded as a cell of its own would be.
void TaskExportsTest::csvJoinedCellsGuardEachPart()
{
    QFETCH(QStringList, values);
    QFETCH(QString, cell);
    QCOMPARE(CsvText::guardedList(values, u';'), cell);
}

void TaskExportsTest::csvReadWithAnySeparatorRunsNothing_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("comma") << ",";
    QTest::newRow("semicolon (the Turkish default)") << ";";
    QTest::newRow("tab") << "\t";
}

// The file read by an independent reader that, like a spreadsheet told to
// split at another separator, takes a quote for the start of a quoted cell
// only where a cell starts: no cell it reads starts as a formula would.
void TaskExportsTest::csvReadWithAnySeparatorRunsNothing()
{
    QFETCH(QString, separator);
    // The formulas are hidden behind each kind of break: a semicolon in the project name, a tab in
    // a title and in a tag, a line feed in the other title, and a leading space in the third tag.
    TaskProject project = makeProject(1, QStringLiteral("Ops;=1+1"));
    PelkTaskItem tagged = makeTask(2, QStringLiteral("x\t=1+1"));
    tagged.projectID = project.id;
    tagged.tags = {QStringLiteral("ok"), QStringLiteral("=1+1"), QStringLiteral(" @SUM(A1)")};
    PelkTaskItem broken = makeTask(3, QStringLiteral("first line\n+cmd|' /C calc'!A0"));
    broken.tags = {QStringLiteral("a\t-2")};
    TempHome home;
    const QString path = home.path() + QStringLiteral("/tasks.csv");
    writeFile(path, TaskAnalyticsEngine::exportTasksCSV(makeWorkspace({project}, {tagged, broken})).toUtf8());
    // Plain rows are read instead of rows keyed by header, because with a separator other than the
    // comma the cells no longer line up with the column names.
    const ProcessResult r = runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
         path, separator});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    // A header and two tasks make three rows, but there may be more. Split at semicolons, the
    // second title's opening quote falls in the middle of a cell, so it is taken as an ordinary
    // character and the line feed in the title starts a new row.
    QVERIFY(rows.size() >= 3);
    for (const QJsonValue &row : rows)
        for (const QJsonValue &cell : row.toArray()) {
            const QString text = cell.toString();
            QVERIFY2(!CsvText::readAsFormula(text), qPrintable(text));
        }
    // Only the comma gives back the exporter's own columns, so only then can whole cells be
    // compared. This also shows that the text itself survives and that nothing but the apostrophes
    // is added.
    if (separator == u",") {
        const QJsonArray first = rows.at(1).toArray();
        QCOMPARE(first.at(1).toString(), QStringLiteral("x\t'=1+1"));
        QCOMPARE(first.at(5).toString(), QStringLiteral("Ops;'=1+1"));
        QCOMPARE(first.at(6).toString(), QStringLiteral("ok;'=1+1;' @SUM(A1)"));
    }
}

void TaskExportsTest::markdownKeepsItsStructure_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("dateLabel");
    // Each row puts the same kind of trouble into all five inputs, so one report tries every place
    // at once.
    QTest::newRow("pipes") << "a | b" << "Client | Web" << "x|y" << "|$|" << "14 | 03";
    QTest::newRow("line breaks") << "first\n# Heading\r\n- item\rlast" << "Two\nlines" << "t\u2028u" << "$\n| x |"
                                 << "14 March\n# Injected";
    QTest::newRow("HTML") << "<img src=x onerror=alert(1)>" << "<b>bold</b>" << "<i>" << "<b>$</b>"
                          << "<script>x</script>";
    QTest::newRow("markup") << "**bold** _it_ `code` [link](http://x) ![i](y) ~~s~~ \\" << "*P*" << "a_b" << "**€**"
                            << "[date](http://x)";
    // Text that already looks like an entity must read as it was typed: "&amp;" stays those five
    // characters instead of turning into a single ampersand.
    QTest::newRow("entity") << "&amp; &lt;" << "&copy;" << "&" << "&euro;" << "&nbsp;";
}

// A title, tag, project name, currency symbol or date label cannot change
// what the report is made of: the heading stays one line, the project table
// keeps five cells a row, each open task stays one list item, no HTML or
// markup passes through, and the rendered text reads the same (each line
// break a space).
void TaskExportsTest::markdownKeepsItsStructure()
{
    QFETCH(QString, title);
    QFETCH(QString, project);
    QFETCH(QString, tag);
    QFETCH(QString, currency);
    QFETCH(QString, dateLabel);
    TaskProject p = makeProject(1, project, true, 60);
    PelkTaskItem t = makeTask(2, title);
    t.projectID = p.id;
    t.tags = {tag};
    // A plain second task marks where the first one ends. If a line break in the title got
    // through, this item would no longer be on the very next line.
    PelkTaskItem other = makeTask(3, QStringLiteral("Other"));
    // The rollup repeats the project's id and name, so the awkward name is present in the metrics
    // as well as in the workspace.
    const CombinedProductivityMetrics metrics(
        1, 1, 2, 0, 0, 360, 0, 0, 0, 0, {ProjectProductivityRollup(p.id, project, 0x5CC4FF, 0, 1, 30, 0, 0, true, 60)});
    const QString md = TaskAnalyticsEngine::exportMarkdownReport(makeWorkspace({p}, {t, other}), metrics, std::nullopt,
                                                                 dateLabel, currency);
    const QStringList lines = md.split(u'\n');
    const QString headingStart = QString::fromUtf8("# PelkTask × PelkFocus Productivity Report — ");
    QVERIFY(lines.at(0).startsWith(headingStart));
    const QString headingLabel = lines.at(0).mid(headingStart.size());
    QCOMPARE(markdownRendered(headingLabel), onOneLine(dateLabel));
    QCOMPARE(lines.at(1), QString());

    const QStringList row =
        onlyTableRow(lines, QStringLiteral("| Project | Done / Total | Estimated | Tracked Focus | Billable |"));
    QCOMPARE(row.size(), 7);   // empty before the first pipe and after the last
    QCOMPARE(markdownRendered(row.at(1).trimmed()), onOneLine(project));
    const QString billable = row.at(5).trimmed();
    // Only the part in front of the amount is compared, since the currency symbol is the only text
    // in this cell that comes from the caller.
    QCOMPARE(markdownRendered(beforeAmount(billable)), onOneLine(currency));

    const qsizetype active = lines.indexOf(QStringLiteral("## Active Tasks"));
    // indexOf gives -1 when the heading is missing; stopping here keeps the offsets below from
    // pointing at unrelated lines.
    QVERIFY(active > 0);
    QVERIFY(lines.at(active + 2).startsWith(QStringLiteral("- [ ] **[P3]** ")));
    QVERIFY(lines.at(active + 3).startsWith(QStringLiteral("- [ ] **[P3]** Other")));
    QCOMPARE(lines.at(active + 4), QString());
    // 15 is the length of "- [ ] **[P3]** ", the prefix checked above, so the item starts at the
    // title. A different prefix needs a different number.
    const QString item = lines.at(active + 2).mid(15);
    QVERIFY2(markdownRendered(item).startsWith(onOneLine(title) + QStringLiteral(" (")), qPrintable(item));
    QVERIFY2(markdownRendered(item).endsWith(QStringLiteral(" @") + onOneLine(tag)), qPrintable(item));
    // Nothing a renderer takes as HTML or markup is left bare.
    const QString titlePart = item.left(item.indexOf(QStringLiteral(" (`~")));
    // The last " @" is used, so one inside the title would not be mistaken for the start of the
    // tag; adding 2 steps over the marker itself.
    const QString tagPart = item.mid(item.lastIndexOf(QStringLiteral(" @")) + 2);
    // The checks above compare rendered text, which could match even if some markup had been
    // consumed on the way. These pieces are looked at as written, and a null result means nothing
    // bare was found.
    for (const QString &text : {titlePart, tagPart, row.at(1), billable, headingLabel})
        QVERIFY2(bareMarkup(text).isNull(), qPrintable(text));
}

// The exports need no window system, so the test runs on a core application. The moc file has to
// be included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TaskExportsTest)
#include "tst_taskexports.moc"
