/*
 * Checks the path from activity slices to a finished timesheet: summarize() turns slices and
 * settings into totals, exportCSV() writes the slices line by line, and exportMarkdown() renders a
 * summary. One made-up day and one set of billing rules feed the totals, the CSV tests and the
 * Markdown comparison, so changing either moves expected numbers here and in the two fixture
 * files. The CSV is also read back by Python's csv module, and the Markdown is searched for text
 * that breaks its layout.
 */
#include "AnalyticsTestData.h"
#include "MarkdownCheck.h"
#include "TestSupport.h"

#include "engine/FocusReportExporter.h"
#include "models/FocusSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace PelkTest;

namespace {

// The first two names differ only in letter case, so the tests can tell which rule wins: the
// earlier one, at 120. Projects without a rule fall back to 50 an hour.
FocusSettings billingSettings()
{
    FocusSettings s = FocusSettings::defaults();
    s.defaultHourlyRate = 50;
    s.rules = {
        ProjectRule(QUuid(), QStringLiteral("Acme"), {}, {}, FocusCategory::deepWork, true, 120),
        ProjectRule(QUuid(), QStringLiteral("ACME"), {}, {}, FocusCategory::deepWork, true, 80),
        ProjectRule(QUuid(), QStringLiteral("Docs"), {}, {}, FocusCategory::research, true, 60),
    };
    return s;
}

QDateTime at(const char *time)
{
    return utc(QStringLiteral("2026-03-14T") + QLatin1String(time) + u'Z');
}

// The day the golden timesheets were made from: every kind of slice once.
QList<ActivitySlice> goldenDay()
{
    // Lengths in seconds are 3600, 1800, 2730, 600 and 300. The last slice ends an hour before it
    // starts and is marked billable, so it would distort the amounts if it were counted.
    QList<ActivitySlice> slices;
    slices << makeSlice("Acme", FocusCategory::design, at("09:00:00"), at("10:00:00"), true)
           << makeSlice("acme", FocusCategory::deepWork, at("10:00:00"), at("10:30:00"), true)
           << makeSlice("Acme", FocusCategory::deepWork, at("10:30:00"), at("11:15:30"), false)
           << makeSlice("Chat", FocusCategory::communication, at("11:20:00"), at("11:30:00"), false)
           << makeSlice("Fun", FocusCategory::distraction, at("11:30:00"), at("11:35:00"), false)
           << makeSlice("Other", FocusCategory::neutral, at("12:00:00"), at("11:00:00"), true);
    // These texts hold what CSV has trouble with: commas, quotes, line breaks, a lone carriage
    // return, and leading characters that a spreadsheet takes for a formula. Setting them by index
    // ties them to the order above.
    slices[0].appName = QStringLiteral("Sketch, Pro");
    slices[0].windowTitle = QStringLiteral("Logo \"final\" v2");
    slices[1].windowTitle = QStringLiteral("=HYPERLINK(\"http://x.example\",\"win\")");
    slices[2].windowTitle = QStringLiteral("-5 kg, +2 @home");
    slices[3].projectName = QStringLiteral("+Team");
    slices[3].windowTitle = QStringLiteral("line one\nline two");
    slices[4].windowTitle = QStringLiteral("cr\ronly");
    return slices;
}

// Reads CSV text with python3's csv module; one list of fields per row.
QList<QStringList> readWithPython(const QString &csvPath)
{
    // newline='' leaves line ends inside quoted fields untouched, and json.dumps writes plain
    // ASCII, so the result doesn't depend on the encoding of Python's output.
    const ProcessResult r = runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f))))\n"),
         csvPath});
    // The QtTest check macros return without a value and can't be used in a function that returns
    // a list, so a failing Python ends the whole run.
    if (r.exitCode != 0)
        qFatal("python3 csv failed: %s", r.err.constData());
    QList<QStringList> rows;
    for (const auto &row : QJsonDocument::fromJson(r.out).array()) {
        QStringList fields;
        for (const auto &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

} // namespace

class FocusReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summarizeTotals();
    void summarizeRates();
    void summarizeEmpty();
    void breakdownOrder();
    void csvGolden();
    void csvReadBackAndFormulaGuard();
    void markdownGolden();
    void markdownEmpty();
    void markdownKeepsItsStructure_data();
    void markdownKeepsItsStructure();
};

void FocusReportsTest::summarizeTotals()
{
    const FocusSummary s = FocusReportExporter::summarize(goldenDay(), billingSettings());
    // 3600 + 1800 + 2730 productive, 600 communication, 300 distraction; the
    // backwards slice counts nowhere.
    QCOMPARE(s.totalSeconds, 9030.0);
    QCOMPARE(s.productiveSeconds, 8130.0);
    QCOMPARE(s.distractionSeconds, 300.0);
    // Only the first two slices count: 3600 + 1800 = 5400 seconds, or 1.5 hours, which at 120 an
    // hour makes 180.
    QCOMPARE(s.billableSeconds, 5400.0);
    // Acme and acme share the first rule's rate, 120 an hour.
    QCOMPARE(s.estimatedBillableAmount, 180.0);
    QCOMPARE(s.categoryTotals.size(), 4);
    // The two deepWork slices, 1800 + 2730. The 2730 is booked here although its project is listed
    // under design below.
    QCOMPARE(s.categoryTotals.value(FocusCategory::deepWork), 4530.0);
    QCOMPARE(s.categoryTotals.value(FocusCategory::design), 3600.0);
    QCOMPARE(s.categoryTotals.value(FocusCategory::communication), 600.0);
    QCOMPARE(s.categoryTotals.value(FocusCategory::distraction), 300.0);
    // The backwards slice is the only neutral one, and it must not leave an entry of zero behind.
    QVERIFY(!s.categoryTotals.contains(FocusCategory::neutral));

    // Projects by exact name; the first counted slice gives the category.
    QCOMPARE(s.projectBreakdowns.size(), 4);
    // 3600 + 2730 seconds, but only the first hour is billable, so the amount is 120. Rates ignore
    // letter case while the breakdown doesn't, which is why "acme" has a line of its own.
    QCOMPARE(s.projectBreakdowns[0], ProjectBreakdown("Acme", FocusCategory::design, 6330, 120));
    QCOMPARE(s.projectBreakdowns[1], ProjectBreakdown("acme", FocusCategory::deepWork, 1800, 60));
    QCOMPARE(s.projectBreakdowns[2], ProjectBreakdown("+Team", FocusCategory::communication, 600, 0));
    QCOMPARE(s.projectBreakdowns[3], ProjectBreakdown("Fun", FocusCategory::distraction, 300, 0));
}

void FocusReportsTest::summarizeRates()
{
    const FocusSettings settings = billingSettings();
    const QDateTime start = at("09:00:00");
    const QDateTime hour = at("10:00:00");
    const auto amountOf = [&](const ActivitySlice &slice) {
        return FocusReportExporter::summarize({slice}, settings).estimatedBillableAmount;
    };
    // The second rule spells this name exactly and would give 80, yet the first match regardless
    // of case decides.
    QCOMPARE(amountOf(makeSlice("ACME", FocusCategory::deepWork, start, hour, true)), 120.0);
    QCOMPARE(amountOf(makeSlice("docs", FocusCategory::research, start, hour, true)), 60.0);
    QCOMPARE(amountOf(makeSlice("Unruled", FocusCategory::research, start, hour, true)), 50.0);
    // Not billable: seconds for its project, no amount, whatever the rule says.
    const FocusSummary s = FocusReportExporter::summarize({makeSlice("Docs", FocusCategory::research, start, hour)}, settings);
    QCOMPARE(s.estimatedBillableAmount, 0.0);
    QCOMPARE(s.billableSeconds, 0.0);
    QCOMPARE(s.projectBreakdowns, QList<ProjectBreakdown>{ProjectBreakdown("Docs", FocusCategory::research, 3600, 0)});
}

void FocusReportsTest::summarizeEmpty()
{
    const QDateTime t = at("09:00:00");
    // A slice of no length has to behave like no slice at all, even when it is billable: no
    // project line and no category entry.
    for (const QList<ActivitySlice> &slices :
         {QList<ActivitySlice>{}, QList<ActivitySlice>{makeSlice("A", FocusCategory::deepWork, t, t, true)}}) {
        const FocusSummary s = FocusReportExporter::summarize(slices, billingSettings());
        QCOMPARE(s, FocusSummary());
        QCOMPARE(s.focusScorePercent(), 0);
    }
}

void FocusReportsTest::breakdownOrder()
{
    // Equal totals keep the order in which their projects first appeared.
    const QDateTime a = at("09:00:00"), b = at("09:10:00"), c = at("09:20:00");
    // Mid has 20 minutes, the others 10 each. Mid comes last in the input but first in the result,
    // and Zed before Alpha rules out sorting ties by name.
    const QList<ActivitySlice> slices{makeSlice("Zed", FocusCategory::neutral, a, b),
                                      makeSlice("Alpha", FocusCategory::neutral, b, c),
                                      makeSlice("Mid", FocusCategory::neutral, a, c)};
    const FocusSummary s = FocusReportExporter::summarize(slices, FocusSettings::defaults());
    QStringList names;
    for (const ProjectBreakdown &p : s.projectBreakdowns)
        names << p.projectName;
    QCOMPARE(names, (QStringList{"Mid", "Zed", "Alpha"}));
}

void FocusReportsTest::csvGolden()
{
    const QString csv = FocusReportExporter::exportCSV(goldenDay(), billingSettings());
    QCOMPARE(csv, QString::fromUtf8(readFile(testFixture("analytics/timesheet.csv"))));
    // Without slices the header line still comes out, with its line end.
    QCOMPARE(FocusReportExporter::exportCSV({}, billingSettings()),
             QStringLiteral("StartedAt,EndedAt,DurationMinutes,Project,App,WindowTitle,Category,Billable\n"));
}

void FocusReportsTest::csvReadBackAndFormulaGuard()
{
    TempHome home;
    const QString path = home.path() + QStringLiteral("/timesheet.csv");
    writeFile(path, FocusReportExporter::exportCSV(goldenDay(), billingSettings()).toUtf8());
    const QList<QStringList> rows = readWithPython(path);
    // One header and six slices, so row n belongs to slice n - 1. The check also guards the fixed
    // indexes used below.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[0], QStringList({"StartedAt", "EndedAt", "DurationMinutes", "Project", "App", "WindowTitle",
                                   "Category", "Billable"}));
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), 8);
    // The comma and the quotes in the texts must come back unchanged, and the category appears
    // under its display name and not its identifier.
    QCOMPARE(rows[1], QStringList({"2026-03-14T09:00:00Z", "2026-03-14T10:00:00Z", "60.00", "Acme", "Sketch, Pro",
                                   "Logo \"final\" v2", "Design & Media", "true"}));
    // A title that starts like a formula is shown as text.
    QCOMPARE(rows[2][5], QStringLiteral("'=HYPERLINK(\"http://x.example\",\"win\")"));
    // The leading minus gets an apostrophe in front, while the plus and the at sign further in
    // stay as they are.
    QCOMPARE(rows[3][5], QStringLiteral("'-5 kg, +2 @home"));
    QCOMPARE(rows[4][3], QStringLiteral("'+Team"));
    QCOMPARE(rows[4][5], QStringLiteral("line one\nline two"));
    // A carriage return is quoted, or it would split the row.
    QCOMPARE(rows[5][5], QStringLiteral("cr\ronly"));
    // The backwards slice keeps its line, with zero minutes.
    QCOMPARE(rows[6][2], QStringLiteral("0.00"));
    QCOMPARE(rows[6][6], QStringLiteral("General"));
}

void FocusReportsTest::markdownGolden()
{
    const FocusSummary summary = FocusReportExporter::summarize(goldenDay(), billingSettings());
    // The currency comes from the argument: the settings hold a dollar sign, yet the fixture is
    // made with a euro sign.
    const QString md = FocusReportExporter::exportMarkdown(summary, QStringLiteral("2026-03-14"), QStringLiteral("€"));
    QCOMPARE(md, QString::fromUtf8(readFile(testFixture("analytics/timesheet.md"))));
}

void FocusReportsTest::markdownEmpty()
{
    // The pipe stays bare in the heading, where it has no meaning. The table keeps its header and
    // alignment line even with no rows.
    const QString md = FocusReportExporter::exportMarkdown(FocusSummary(), QStringLiteral("Today | x"), QStringLiteral("$"));
    QCOMPARE(md, QString::fromUtf8("# PelkFocus Timesheet — Today | x\n\n"
                                   "- **Total Tracked:** 0s\n"
                                   "- **Focus Score:** 0%\n"
                                   "- **Billable Time:** 0s ($0.00)\n\n"
                                   "| Project | Category | Duration | Billable |\n"
                                   "|---|---|---:|---:|\n"));
}

void FocusReportsTest::markdownKeepsItsStructure_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("dateLabel");
    QTest::newRow("pipes") << "Client | Web" << "|$|" << "14 | 03";
    // Unless the breaks are folded, the text after them would start a line of its own and become a
    // heading or a table row.
    QTest::newRow("line breaks") << "Two\nlines\r\n# Heading" << "$\n| x |" << "14 March\n# Injected";
    QTest::newRow("HTML") << "<b>bold</b>" << "<b>$</b>" << "<script>x</script>";
    QTest::newRow("markup") << "**P** [l](http://x)" << "**€**" << "[date](http://x) ~~s~~";
    // Left as they are, these would be shown as the characters they stand for instead of the text
    // that was typed.
    QTest::newRow("entity") << "&copy;" << "&euro;" << "&nbsp;";
}

// The timesheet sets a project name, the currency symbol and the date label
// (the last two from the settings) into its heading, list and table: none
// of them changes its structure or passes markup through.
void FocusReportsTest::markdownKeepsItsStructure()
{
    QFETCH(QString, project);
    QFETCH(QString, currency);
    QFETCH(QString, dateLabel);
    // None of the project names in the table has a rule, so one billable hour costs the default
    // rate, the 50.00 expected below.
    const FocusSummary summary = FocusReportExporter::summarize(
        {makeSlice(project, FocusCategory::deepWork, at("09:00:00"), at("10:00:00"), true)}, billingSettings());
    const QStringList lines = FocusReportExporter::exportMarkdown(summary, dateLabel, currency).split(u'\n');
    const QString headingStart = QString::fromUtf8("# PelkFocus Timesheet — ");
    QVERIFY(lines.at(0).startsWith(headingStart));
    const QString headingLabel = lines.at(0).mid(headingStart.size());
    QCOMPARE(markdownRendered(headingLabel), onOneLine(dateLabel));
    // A blank second line proves that the label stayed on the heading's line; a break left in it
    // would have put its remainder here.
    QCOMPARE(lines.at(1), QString());

    const qsizetype billableLine = lines.indexOf(QRegularExpression(QStringLiteral("- \\*\\*Billable Time:\\*\\* .*")));
    QVERIFY(billableLine > 0);
    // The \D before the 50 keeps a larger amount such as 150.00 from matching, and the group in
    // front of it catches the currency as it was written.
    const QRegularExpressionMatch total =
        QRegularExpression(QStringLiteral("^- \\*\\*Billable Time:\\*\\* 1h 00m \\((.*\\D)50\\.00\\)$"))
            .match(lines.at(billableLine));
    QVERIFY2(total.hasMatch(), qPrintable(lines.at(billableLine)));
    QCOMPARE(markdownRendered(total.captured(1)), onOneLine(currency));
    // The list has to end here; a line break left in the currency would push its remainder onto
    // this line.
    QCOMPARE(lines.at(billableLine + 1), QString());

    const QStringList row = onlyTableRow(lines, QStringLiteral("| Project | Category | Duration | Billable |"));
    // Four columns and the two empty ends make 6, so the cell of column n is at index n and the
    // billable amount at 4.
    QCOMPARE(row.size(), 6);   // empty before the first pipe and after the last
    QCOMPARE(markdownRendered(row.at(1).trimmed()), onOneLine(project));
    const QString billable = row.at(4).trimmed();
    QVERIFY2(billable.endsWith(QStringLiteral("50.00")), qPrintable(billable));
    QCOMPARE(markdownRendered(beforeAmount(billable)), onOneLine(currency));
    // Rendering back to the right text isn't enough on its own, so the raw text of each place is
    // also searched for markup that was left active.
    for (const QString &text : {headingLabel, total.captured(1), row.at(1), billable})
        QVERIFY2(bareMarkup(text).isNull(), qPrintable(text));
}

QTEST_GUILESS_MAIN(FocusReportsTest)
#include "tst_focusreports.moc"
