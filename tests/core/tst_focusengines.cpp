/*
 * Checks the timing rules of focus sessions and breaks, and the sorting of window activity into
 * projects and categories. Most tests are table driven: Qt Test runs the slot ending in _data
 * first, then calls the test once per row, and QFETCH reads the columns by name. The engines get
 * their settings as arguments, so rows do not depend on each other. The slice test is different:
 * it works through one growing list, where each step relies on the end time left by the step
 * before.
 */
#include "engine/ActivityClassifierEngine.h"
#include "engine/PomodoroCycleEngine.h"
#include "models/FocusSettings.h"

#include <QtTest>

#include <limits>

// The tables carry these two types in their columns, which Qt can only do for registered
// metatypes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FocusSessionMode)
Q_DECLARE_METATYPE(FocusCategory)

namespace {

// Settings for the classify rows. After the id, a rule takes project name, app or bundle needle,
// title needle, category, billable flag and rate. One blank needle sets no condition; two blank
// needles match nothing.
FocusSettings classifierSettings()
{
    FocusSettings s = FocusSettings::defaults();
    // Differs from the rate of each rule below, so a row that expects 80 shows that the default
    // rate was used.
    s.defaultHourlyRate = 80;
    s.blockedAppNames.append("Ghostty");
    s.rules = {
        // Both needles blank: never matches, even though it comes first.
        ProjectRule(QUuid::createUuid(), "Never", "  ", "\n", FocusCategory::neutral, false, 1),
        ProjectRule(QUuid::createUuid(), "ClientX", "", "  Client X \n", FocusCategory::research, true, 120),
        ProjectRule(QUuid::createUuid(), "Art", "GIMP", "", FocusCategory::design, false, 50),
        ProjectRule(QUuid::createUuid(), "Community", "discord", "", FocusCategory::communication, true, 10),
        ProjectRule(QUuid::createUuid(), "Docs", "org.example.writer", "outline", FocusCategory::research, true, 60),
    };
    return s;
}

} // namespace

// Qt Test finds and runs the private slots. A _data slot is tied to its test by name alone, so
// rename both together.
class FocusEnginesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionLengths_data();
    void sessionLengths();
    void breakTransitions_data();
    void breakTransitions();
    void modeAfterBreak();
    void classify_data();
    void classify();
    void workspaceName_data();
    void workspaceName();
    void sliceMerging();
};

void FocusEnginesTest::sessionLengths_data()
{
    QTest::addColumn<FocusSessionMode>("mode");
    QTest::addColumn<qint64>("customMinutes");
    QTest::addColumn<qint64>("longMinutes");
    // Cell types must match the column types exactly, which is why the rows wrap numbers in
    // qint64() and modes in FocusSessionMode().
    QTest::addColumn<qint64>("seconds");
    // Half the maximum can be negated without overflow, yet times 60 it no longer fits, so the
    // conversion to seconds has to stop at the maximum instead of wrapping.
    const qint64 huge = std::numeric_limits<qint64>::max() / 2;
    // Both minute settings are 1, so a length taken from either would be 60 seconds and not 25 *
    // 60 = 1500.
    QTest::newRow("pomodoro ignores settings") << FocusSessionMode(FocusSessionMode::pomodoro25) << qint64(1) << qint64(1) << qint64(1500);
    QTest::newRow("deep work") << FocusSessionMode(FocusSessionMode::deepWork50) << qint64(35) << qint64(15) << qint64(3000);
    QTest::newRow("sprint") << FocusSessionMode(FocusSessionMode::sprint90) << qint64(35) << qint64(15) << qint64(5400);
    QTest::newRow("short break") << FocusSessionMode(FocusSessionMode::shortBreak5) << qint64(35) << qint64(0) << qint64(300);
    QTest::newRow("long break 15") << FocusSessionMode(FocusSessionMode::longBreak) << qint64(35) << qint64(15) << qint64(900);
    QTest::newRow("long break 0 floors") << FocusSessionMode(FocusSessionMode::longBreak) << qint64(35) << qint64(0) << qint64(60);
    QTest::newRow("custom 35") << FocusSessionMode(FocusSessionMode::custom) << qint64(35) << qint64(15) << qint64(2100);
    QTest::newRow("custom 1") << FocusSessionMode(FocusSessionMode::custom) << qint64(1) << qint64(15) << qint64(60);
    QTest::newRow("custom 0") << FocusSessionMode(FocusSessionMode::custom) << qint64(0) << qint64(15) << qint64(60);
    QTest::newRow("custom negative") << FocusSessionMode(FocusSessionMode::custom) << qint64(-5) << qint64(15) << qint64(60);
    QTest::newRow("custom saturates") << FocusSessionMode(FocusSessionMode::custom) << huge << qint64(15)
                                      << std::numeric_limits<qint64>::max();
    QTest::newRow("custom very negative") << FocusSessionMode(FocusSessionMode::custom) << -huge << qint64(15) << qint64(60);
}

void FocusEnginesTest::sessionLengths()
{
    QFETCH(FocusSessionMode, mode);
    QFETCH(qint64, customMinutes);
    QFETCH(qint64, longMinutes);
    QFETCH(qint64, seconds);
    FocusSettings s = FocusSettings::defaults();
    s.customDurationMinutes = customMinutes;
    s.longBreakMinutes = longMinutes; // assignment is not clamped: the rule floors it itself
    QCOMPARE(PomodoroCycleEngine::durationSeconds(mode, s), seconds);
}

// A break is long when the cycle count is above zero and divisible by the interval, with an
// interval below 1 taken as 1. For 8 of 4 the remainder is 0, which gives 15 * 60 = 900 seconds;
// for 3 of 4 it is 3, which gives the short 300.
void FocusEnginesTest::breakTransitions_data()
{
    QTest::addColumn<qint64>("cycles");
    QTest::addColumn<qint64>("every");
    QTest::addColumn<qint64>("longMinutes");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("isLong");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("cycle 1 of 4") << qint64(1) << qint64(4) << qint64(15) << true << false << qint64(300);
    QTest::newRow("cycle 3 of 4") << qint64(3) << qint64(4) << qint64(15) << false << false << qint64(300);
    QTest::newRow("cycle 4 of 4") << qint64(4) << qint64(4) << qint64(15) << true << true << qint64(900);
    QTest::newRow("cycle 8 of 4") << qint64(8) << qint64(4) << qint64(15) << false << true << qint64(900);
    QTest::newRow("cycle 0") << qint64(0) << qint64(4) << qint64(15) << true << false << qint64(300);
    // -4 % 4 is 0 too, so divisibility alone would make this break long; the count must also be
    // positive.
    QTest::newRow("negative cycles") << qint64(-4) << qint64(4) << qint64(15) << true << false << qint64(300);
    QTest::newRow("every 1") << qint64(3) << qint64(1) << qint64(15) << true << true << qint64(900);
    QTest::newRow("every 0") << qint64(1) << qint64(0) << qint64(15) << true << true << qint64(900);
    QTest::newRow("every negative") << qint64(2) << qint64(-3) << qint64(20) << true << true << qint64(1200);
    // Raising the interval to 1 does not help a count of zero: 0 % 1 is 0, yet the break stays
    // short.
    QTest::newRow("every 0, cycle 0") << qint64(0) << qint64(0) << qint64(15) << true << false << qint64(300);
    QTest::newRow("long break of 0 minutes") << qint64(4) << qint64(4) << qint64(0) << true << true << qint64(60);
}

void FocusEnginesTest::breakTransitions()
{
    QFETCH(qint64, cycles);
    QFETCH(qint64, every);
    QFETCH(qint64, longMinutes);
    QFETCH(bool, autoStart);
    QFETCH(bool, isLong);
    QFETCH(qint64, seconds);
    FocusSettings s = FocusSettings::defaults();
    s.longBreakEveryNCycles = every;
    s.longBreakMinutes = longMinutes;
    s.autoStartBreak = autoStart;
    s.autoStartNextFocus = !autoStart; // plays no part
    const PomodoroBreakTransition expected(isLong ? FocusSessionMode::longBreak : FocusSessionMode::shortBreak5, seconds,
                                           isLong, autoStart);
    QCOMPARE(PomodoroCycleEngine::nextBreakTransition(cycles, s), expected);
}

// A focus mode is kept for the next round, while a break mode has no focus length to return to and
// becomes pomodoro25. Looping over allCases() also covers modes added there later.
void FocusEnginesTest::modeAfterBreak()
{
    for (FocusSessionMode mode : FocusSessionMode::allCases()) {
        const FocusSessionMode expected = mode.isBreak() ? FocusSessionMode(FocusSessionMode::pomodoro25) : mode;
        QCOMPARE(PomodoroCycleEngine::nextFocusMode(mode), expected);
    }
    // The loop takes its expectation from isBreak(), so a mistake there could hide on both sides.
    // These two lines state the results outright.
    QCOMPARE(PomodoroCycleEngine::nextFocusMode(FocusSessionMode::deepWork50), FocusSessionMode::deepWork50);
    QCOMPARE(PomodoroCycleEngine::nextFocusMode(FocusSessionMode::longBreak), FocusSessionMode::pomodoro25);
}

// The groups follow the order of the engine's stages, and the first stage that applies decides;
// some rows fit two stages to pin that order. Outside the project rules, billable results carry
// the default rate and the others 0.
void FocusEnginesTest::classify_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("project");
    QTest::addColumn<FocusCategory>("category");
    QTest::addColumn<bool>("billable");
    QTest::addColumn<double>("rate");
    // Builds the exact column types from plain literals. The titles contain em dashes, which take
    // several bytes in UTF-8, so they go through fromUtf8.
    auto row = [](const char *name, const char *app, const char *bundle, const char *title, const char *project,
                  FocusCategory::Case category, bool billable, double rate) {
        QTest::newRow(name) << QString::fromUtf8(app) << QString::fromUtf8(bundle) << QString::fromUtf8(title)
                            << QString::fromUtf8(project) << FocusCategory(category) << billable << rate;
    };
    // 1. project rules
    row("title rule, trimmed needle", "Kate", "org.kde.kate", "Notes for CLIENT X.txt", "ClientX", FocusCategory::research, true, 120);
    // GIMP does not occur in the bundle, so the app name must supply the match. The rule's rate of
    // 50 is passed on although the rule is not billable.
    row("bundle rule found in app name", "GIMP 2.10", "org.example.painter", "", "Art", FocusCategory::design, false, 50);
    row("rule needs both conditions", "Writer", "org.example.writer", "letter", "Writer", FocusCategory::neutral, false, 0);
    row("rule with both conditions", "Writer", "org.example.writer", "Draft outline", "Docs", FocusCategory::research, true, 60);
    row("rule beats blocked app", "Discord", "org.example.Discord", "", "Community", FocusCategory::communication, true, 10);
    // 2. blocked applications: whole lower-cased name, untrimmed
    row("blocked app beats engineering", "GHOSTTY", "org.example.ghostty", "a — b — c", "GHOSTTY", FocusCategory::distraction, false, 0);
    // The trailing space defeats the blocked name, so the row falls through to engineering, where
    // the bundle matches. An empty title yields no workspace, which leaves the name Engineering.
    row("blocked name must match whole", "Ghostty ", "org.example.ghostty", "", "Engineering", FocusCategory::deepWork, true, 80);
    row("blocked app with neutral bundle", "Music", "org.example.player", "", "Music", FocusCategory::distraction, false, 0);
    // 3. distraction keywords look at title and bundle, not the app name
    row("video title in a browser", "Firefox", "org.mozilla.firefox", "Cats - YouTube — Mozilla Firefox", "Firefox",
        FocusCategory::distraction, false, 0);
    row("social host in title", "Browser", "org.example.browser", "facebook.com - log in", "Browser",
        FocusCategory::distraction, false, 0);
    row("distraction in bundle", "Player", "tv.twitch.player", "", "Player", FocusCategory::distraction, false, 0);
    row("distraction word only in app name", "Netflix", "org.example.player", "", "Netflix", FocusCategory::neutral, false, 0);
    row("distraction beats engineering", "Terminal", "org.example.terminal", "reddit thread", "Terminal",
        FocusCategory::distraction, false, 0);
    // 4. engineering, with the workspace name from the title
    row("editor with workspace", "Editor", "org.example.vscode", "main.c — Backend — Editor", "Backend", FocusCategory::deepWork, true, 80);
    // A plain hyphen does not separate parts. Without an em dash between spaces no workspace is
    // found, and the stage's own name is used.
    row("editor without separator", "Editor", "org.example.vscode", "main.c - Backend - Editor", "Engineering",
        FocusCategory::deepWork, true, 80);
    row("workspace of 40 characters", "Zed", "dev.zed.Zed", "a — 0123456789012345678901234567890123456789 — Zed",
        "Engineering", FocusCategory::deepWork, true, 80);
    row("suite family word", "PelkTask", "com.quespoon.pelktask", "Today", "Engineering", FocusCategory::deepWork, true, 80);
    row("title is not read for engineering", "Notes", "org.example.notes", "terminal tips", "Notes", FocusCategory::neutral, false, 0);
    row("engineering before meetings", "Zoom", "org.example.terminal.zoom", "", "Engineering", FocusCategory::deepWork, true, 80);
    // 5-7. design, meetings, research
    row("design with workspace", "Figma", "com.figma.Desktop", "Logo — Brand — Figma", "Brand", FocusCategory::design, true, 80);
    row("design without workspace", "Blender", "org.blender", "untitled.blend", "Design", FocusCategory::design, true, 80);
    row("meetings", "Mail", "org.example.mailer", "Inbox", "Meetings & Chat", FocusCategory::communication, false, 0);
    // The title would yield the workspace Mozilla Firefox, but the research stage does not use it
    // and keeps its fixed project name.
    row("research browser", "Firefox", "org.mozilla.firefox", "Docs — Mozilla Firefox", "Research", FocusCategory::research, true, 80);
    // 8. nothing applies
    row("unknown app", "Calculator", "org.gnome.Calculator", "", "Calculator", FocusCategory::neutral, false, 0);
    row("unknown app without a name", "", "", "", "General", FocusCategory::neutral, false, 0);
}

void FocusEnginesTest::classify()
{
    QFETCH(QString, app);
    QFETCH(QString, bundle);
    QFETCH(QString, title);
    QFETCH(QString, project);
    QFETCH(FocusCategory, category);
    QFETCH(bool, billable);
    QFETCH(double, rate);
    const ActivityClassification expected(project, category, billable, rate);
    const ActivityClassification got = ActivityClassifierEngine::classify(app, bundle, title, classifierSettings());
    QCOMPARE(got.projectName, expected.projectName);
    QCOMPARE(got.category, expected.category);
    QCOMPARE(got, expected);
}

// The candidate is the second part of a title split at em dashes with a space on each side. It is
// trimmed, then accepted only if it has 1 to 36 characters.
void FocusEnginesTest::workspaceName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name"); // "-" for none
    QTest::newRow("three parts") << QString::fromUtf8("file — project — app") << "project";
    QTest::newRow("two parts") << QString::fromUtf8("file —  spaced \t") << "spaced";
    QTest::newRow("one part") << "file" << "-";
    QTest::newRow("dash without spaces") << QString::fromUtf8("a—b—c") << "-";
    QTest::newRow("empty middle") << QString::fromUtf8("a —  — c") << "-";
    QTest::newRow("36 characters") << QString::fromUtf8("a — ") + QString(36, u'x') << QString(36, u'x');
    QTest::newRow("37 characters") << QString::fromUtf8("a — ") + QString(37, u'x') << "-";
    // Characters are what the reader sees: 36 flags are 72 code units.
    const QString flags = QString::fromUtf8("🇹🇷").repeated(36);
    // A flag is a pair of code points seen as one character. Counting code points would give 72
    // and refuse the name; counting visible characters gives 36, just within the limit.
    QTest::newRow("36 flags") << QString::fromUtf8("a — ") + flags + QString::fromUtf8(" — b") << flags;
    QTest::newRow("case kept") << QString::fromUtf8("x — MyApp — y") << "MyApp";
}

void FocusEnginesTest::workspaceName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(ActivityClassifierEngine::inferWorkspaceName(title).value_or(QStringLiteral("-")), name);
}

// Each call ends with the tick's start, its length in seconds and the largest allowed gap. A tick
// extends the last slice if bundle, project and category are equal and it starts no later than
// that gap after the slice's end; otherwise it opens a new slice.
void FocusEnginesTest::sliceMerging()
{
    const QDateTime t0 = QDateTime::fromString("2025-03-14T09:00:00Z", Qt::ISODate);
    const ActivityClassification backend("Backend", FocusCategory::deepWork, true, 80);
    QList<ActivitySlice> slices;

    // First tick always appends.
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.Editor", "main.c", backend, t0, 1, 5);
    QCOMPARE(slices.size(), 1);
    // A copy, not a reference, so the first id stays available for comparison while later calls
    // change and grow the list.
    const ActivitySlice first = slices[0];
    QCOMPARE(first.startedAt, t0);
    QCOMPARE(first.endedAt, t0.addSecs(1));
    QVERIFY(first.isBillable);
    QCOMPARE(first.projectName, QStringLiteral("Backend"));

    // 4 s after the end, empty title, billability changed: extends, keeps title and flags.
    const ActivityClassification unbilled("Backend", FocusCategory::deepWork, false, 0);
    // The slice ends at second 1 and this tick starts at 5, a gap of 4 within the limit of 5. Its
    // 2 seconds move the end to 7. The different app name does not prevent merging.
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Other Name", "org.example.Editor", "", unbilled, t0.addSecs(5), 2, 5);
    QCOMPARE(slices.size(), 1);
    QCOMPARE(slices[0].id, first.id);
    QCOMPARE(slices[0].endedAt, t0.addSecs(7));
    QCOMPARE(slices[0].windowTitle, QStringLiteral("main.c"));
    QCOMPARE(slices[0].appName, QStringLiteral("Editor"));
    QVERIFY(slices[0].isBillable);

    // A late-arriving earlier tick (negative gap) merges but never moves the end back.
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.Editor", "util.c", backend, t0.addSecs(2), 1, 5);
    QCOMPARE(slices.size(), 1);
    // The tick covers seconds 2 to 3 and the slice already ends at 7, so the later end is kept.
    // The title changes because the new one is not empty.
    QCOMPARE(slices[0].endedAt, t0.addSecs(7));
    QCOMPARE(slices[0].windowTitle, QStringLiteral("util.c"));

    // A gap of 6 s with a limit of 5 starts a new slice.
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.Editor", "", backend, t0.addSecs(13), 1, 5);
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices[1].startedAt, t0.addSecs(13));
    QVERIFY(slices[1].id != first.id);

    // Exactly at the limit still extends.
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.Editor", "", backend, t0.addSecs(19), 1, 5);
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices[1].endedAt, t0.addSecs(20));

    // Category, project or bundle-id (letter case counts) changes start new slices.
    const ActivityClassification research("Backend", FocusCategory::research, true, 80);
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.Editor", "", research, t0.addSecs(20), 1, 5);
    QCOMPARE(slices.size(), 3);
    QCOMPARE(slices[2].category, FocusCategory::research);
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.editor", "", research, t0.addSecs(21), 1, 5);
    QCOMPARE(slices.size(), 4);
    const ActivityClassification frontend("Frontend", FocusCategory::research, true, 80);
    // Only the project differs this time. The half second shows that fractions survive: 22 + 0.5
    // must end at 22.5, which whole seconds would lose.
    ActivityClassifierEngine::appendOrMergeSlice(slices, "Editor", "org.example.editor", "x", frontend, t0.addSecs(22), 0.5, 5);
    QCOMPARE(slices.size(), 5);
    QCOMPARE(slices[4].endedAt, t0.addMSecs(22500));
    QCOMPARE(slices[4].windowTitle, QStringLiteral("x"));
    // Earlier slices are never touched once a later one exists.
    QCOMPARE(slices[0].endedAt, t0.addSecs(7));
}

// Runs with a QCoreApplication, so no display is needed. The moc include follows because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(FocusEnginesTest)
#include "tst_focusengines.moc"
