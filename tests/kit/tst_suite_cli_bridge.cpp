/*
 * Checks how a suite command envelope becomes the argument list of a command-line tool, how that
 * tool is found and run, and how its output is cut down to a one-line summary. The table cases
 * call invocation() and extractSummary() with plain values and start no process; later cases write
 * small shell scripts into a temporary folder and let the bridge run them for real. init() gives
 * every case a fresh home, a fresh tool folder and English, and the home must exist before
 * setLanguage() is called. The last case goes through the command bus to show that a tool found
 * there takes the place of a command file.
 */
#include "TestSupport.h"
#include "localization/PelkLanguage.h"
#include "suite/PelkSuiteCLIBridge.h"
#include "suite/PelkSuiteCommandBus.h"
#include "util/CoreFormat.h"

#include <QtTest>

// Qt Test stores table cells by metatype, and a cell must have exactly the type of its column.
// That is why rows write K(K::...) and Bridge("...") rather than the bare enumerator or literal.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(PelkSuiteCommandKind)

namespace {

using Bridge = std::optional<QString>;
using Invocation = std::optional<PelkSuiteCLIInvocation>;

// Builds an envelope with a new id and the current time, so a case differs from the next just in
// the fields it passes. The callers here leave the addressee at pelkTask, even for kinds of other
// applications; a form must therefore find its tool from the kind and not from the addressee.
PelkSuiteCommandEnvelope envelope(PelkSuiteCommandKind kind, std::optional<QString> payload = std::nullopt,
                                  std::optional<QString> targetName = std::nullopt,
                                  std::optional<qint32> targetPID = std::nullopt, PelkSuiteApp to = PelkSuiteApp::pelkTask)
{
    return PelkSuiteCommandEnvelope(CoreFormat::newUuid(), QDateTime::currentDateTimeUtc(), PelkSuiteApp::pelkFocus, to,
                                    kind, targetPID, std::move(targetName), std::move(payload));
}

// Decodes literals that hold more than ASCII, whether typed as letters or as escaped bytes:
// "\xc2\x85" becomes the single character U+0085.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Which application's tool a kind's prefix names ("vm" → PelkVM).
bool prefixNames(PelkSuiteCommandKind kind, PelkSuiteApp app)
{
    // Dropping the first four letters leaves the part that kinds start with: "PelkTask" gives
    // "task".
    const QString shortName = app.rawValue().mid(4).toLower();
    const QString raw = kind.rawValue();
    // The letter after the prefix must be a capital, so a longer word that merely begins alike
    // does not match: in "taskOpenToday" the letter at index 4 is "O". The size is checked before
    // at(), which must not be given an index past the end.
    return raw.toLower().startsWith(shortName) && raw.size() > shortName.size() && raw.at(shortName.size()).isUpper();
}

} // namespace

class SuiteCLIBridgeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void argumentTable_data();
    void argumentTable();
    void everyFormRunsTheAddressedApplicationsTool();
    void toolNames();
    void toolSearchOrder();
    void summaries_data();
    void summaries();
    void toolRunsWithArgumentVector();
    void failingToolPrefersItsErrorLine();
    void watchdogStopsAToolThatNeverExits();
    void missingToolAndTheSummaryLanguage();
    void commandBusRunsTheToolInsteadOfWritingAFile();

private:
    void setLanguage(PelkLanguage language);
    QString tool(const QString &name, const QByteArray &body, const QString &directory = {});

    // Recreated for each case together with m_tools, so no script, desktop entry or language
    // setting from one case can be found by the next.
    std::unique_ptr<PelkTest::TempHome> m_home;
    std::unique_ptr<QTemporaryDir> m_tools;
};

// Qt Test runs this before every test function and again before every row of a table.
void SuiteCLIBridgeTest::init()
{
    m_home = std::make_unique<PelkTest::TempHome>();
    // Keeps desktop entries installed on the machine out of the search; a real suite application
    // would otherwise count as installed and offer its own tools.
    qputenv("XDG_DATA_DIRS", QByteArray(m_home->path().toUtf8() + "/sysdata"));
    m_tools = std::make_unique<QTemporaryDir>();
    // The current language is static state that outlives a case. Two cases leave it at Turkish, so
    // it is set back here before the English texts are compared.
    setLanguage(PelkLanguage::en);
}

// Runs after a failed case as well. QTemporaryDir deletes its folder, scripts included, when it is
// destroyed; the environment variable stays and is overwritten by the next init().
void SuiteCLIBridgeTest::cleanup()
{
    m_tools.reset();
    m_home.reset();
}

void SuiteCLIBridgeTest::setLanguage(PelkLanguage language)
{
    // The environment is replaced first, so that setCurrent() works with the configuration folder
    // of this case and not with one of an earlier case that is already gone. The function that
    // returns an empty list keeps the machine's own languages out of the outcome.
    PelkLanguage::setEnvironment({m_home->configHome() + QStringLiteral("/language.conf"), [] { return QStringList{}; }});
    PelkLanguage::setCurrent(language);
}

// Writes an executable script and returns its path, which the search test compares with what the
// application finds. Without a directory the script goes to m_tools, the folder that cases hand
// over as an extra search folder; a given directory is created with its parents.
QString SuiteCLIBridgeTest::tool(const QString &name, const QByteArray &body, const QString &directory)
{
    const QString dir = directory.isEmpty() ? m_tools->path() : directory;
    QDir().mkpath(dir);
    return PelkTest::writeShellScript(dir + u'/' + name, body);
}

void SuiteCLIBridgeTest::argumentTable_data()
{
    QTest::addColumn<PelkSuiteCommandKind>("kind");
    QTest::addColumn<std::optional<QString>>("payload");
    QTest::addColumn<std::optional<QString>>("targetName");
    QTest::addColumn<std::optional<qint32>>("targetPID");
    // An empty list can stand for "no command line" because no form yields an empty argument list;
    // everyFormRunsTheAddressedApplicationsTool() checks that.
    QTest::addColumn<QStringList>("arguments"); // empty: no command line
    const Bridge none;
    const std::optional<qint32> noPID;
    using K = PelkSuiteCommandKind;
    const QString json = QStringLiteral("--json");

    QTest::newRow("complete: prefix, trimmed") << K(K::taskCompleteTask) << Bridge(" 4F2A\n") << none << noPID
                                               << QStringList{"done", "4F2A"};
    // White space alone counts as no payload. Passing it on would run "done" with an empty id.
    QTest::newRow("complete: blank payload") << K(K::taskCompleteTask) << Bridge(" \t\n ") << none << noPID << QStringList{};
    // The target name does not stand in for the task's id here, although other kinds further down
    // do accept it as their object.
    QTest::newRow("complete: no payload, target name only")
        << K(K::taskCompleteTask) << none << Bridge("Write report") << noPID << QStringList{};
    QTest::newRow("refresh ignores its payload") << K(K::taskRefreshFromFocus) << Bridge("x") << none << noPID
                                                 << QStringList{"status", json};
    // The word is compared after trimming and without regard to case: "Enabled" gives on, "  OFF "
    // and "0" give off. A word that is not known, like a missing one, gives toggle instead of no
    // command.
    QTest::newRow("shield: Enabled") << K(K::focusToggleShield) << Bridge("Enabled") << none << noPID
                                     << QStringList{"shield", "on", json};
    QTest::newRow("shield: padded OFF") << K(K::focusToggleShield) << Bridge("  OFF ") << none << noPID
                                        << QStringList{"shield", "off", json};
    QTest::newRow("shield: 0") << K(K::focusToggleShield) << Bridge("0") << none << noPID
                               << QStringList{"shield", "off", json};
    QTest::newRow("shield: other word") << K(K::focusToggleShield) << Bridge("maybe") << none << noPID
                                        << QStringList{"shield", "toggle", json};
    QTest::newRow("shield: no payload") << K(K::focusToggleShield) << none << none << noPID
                                        << QStringList{"shield", "toggle", json};
    QTest::newRow("sync rules") << K(K::focusSyncProjectRules) << none << none << noPID << QStringList{"sync-rules", json};
    QTest::newRow("smart offload") << K(K::ramSmartOffload) << none << none << noPID
                                   << QStringList{"offload", "--mode", "gentle", json};
    QTest::newRow("thaw all") << K(K::ramThawAll) << none << none << noPID << QStringList{"thaw", "--all", json};
    QTest::newRow("kill frozen") << K(K::killAllFrozen) << none << none << noPID << QStringList{"kill-frozen", json};
    // With payload, name and process id all given, a kind that opens a window still has no form,
    // since a tool without a window could not do what it asks. The next row shows the same for
    // starting a session.
    QTest::newRow("window kind never") << K(K::taskOpenToday) << Bridge("x") << Bridge("y") << std::optional<qint32>(99)
                                       << QStringList{};
    QTest::newRow("focus start session never") << K(K::focusStartTaskSession) << Bridge("{}") << Bridge("Task")
                                               << noPID << QStringList{};
    // Being headless is necessary for a form but not enough: this kind has no row in the bridge's
    // table, so it yields nothing.
    QTest::newRow("headless without a form") << K(K::focusTogglePause) << none << none << noPID << QStringList{};

    // Process ids: 1 names no process of interest.
    QTest::newRow("freeze: pid and name") << K(K::ramFreezePID) << none << Bridge("Editor") << std::optional<qint32>(4242)
                                          << QStringList{"freeze", "4242", json, "--name", "Editor"};
    // Freezing needs a usable process id and does not fall back to the name "init"; in the row
    // before, the name is merely added as an option beside 4242.
    QTest::newRow("freeze: pid 1") << K(K::ramFreezePID) << none << Bridge("init") << std::optional<qint32>(1)
                                   << QStringList{};
    QTest::newRow("kill tree: pid") << K(K::killProcessTree) << Bridge("p") << Bridge("t") << std::optional<qint32>(77)
                                    << QStringList{"kill-tree", "77", json};
    // Process id 1 is passed over, and then the target name "t" is taken ahead of the payload "p".
    // With the usable id 77 in the row above, neither text is used.
    QTest::newRow("kill tree: name instead") << K(K::killProcessTree) << Bridge("p") << Bridge("t")
                                             << std::optional<qint32>(1) << QStringList{"kill-tree", "t", json};
    QTest::newRow("kill tree: nothing") << K(K::killProcessTree) << none << none << noPID << QStringList{};

    // Path and statement.
    QTest::newRow("query: JSON file/query") << K(K::sqlRunQuery)
                                            << Bridge(R"({"file": "  /data/app.db ", "query": "SELECT 1"})") << none
                                            << noPID << QStringList{"query", "/data/app.db", "SELECT 1", json};
    // Of the two keys for the database, "path" is looked at before "file", so "/b.db" is dropped.
    // The statement may be called "sql" as well as "query".
    QTest::newRow("query: path wins over file") << K(K::sqlRunQuery)
                                                << Bridge(R"({"path": "/a.db", "file": "/b.db", "sql": "SELECT 2"})")
                                                << none << noPID << QStringList{"query", "/a.db", "SELECT 2", json};
    // The payload is split at "::" and both halves are trimmed, giving "/data/app.db" and "SELECT
    // 1" as separate arguments.
    QTest::newRow("query: path::statement") << K(K::sqlRunQuery) << Bridge("/data/app.db :: SELECT 1") << none << noPID
                                            << QStringList{"query", "/data/app.db", "SELECT 1", json};
    // A payload that is just a statement takes its database from the target name, trimmed like the
    // other inputs. Without that name, as in the next row, there is nothing to open and so no
    // command.
    QTest::newRow("query: statement, path as target") << K(K::sqlRunQuery) << Bridge("SELECT 1")
                                                      << Bridge(" /data/app.db ") << noPID
                                                      << QStringList{"query", "/data/app.db", "SELECT 1", json};
    QTest::newRow("query: statement alone") << K(K::sqlRunQuery) << Bridge("SELECT 1") << none << noPID << QStringList{};
    // A blank path counts as missing. No target name is given to fill the gap, so the statement
    // "x" alone does not make a command.
    QTest::newRow("query: empty JSON path falls through") << K(K::sqlRunQuery) << Bridge(R"({"path": " ", "sql": "x"})")
                                                          << none << noPID << QStringList{};
    // An opening brace does not make a payload JSON: what fails to parse is passed on whole as the
    // statement. The rule for finding path and statement is shared between kinds, here with "sql"
    // as the subcommand instead of "query".
    QTest::newRow("query: JSON that is no object, with target")
        << K(K::memoSearchNotes) << Bridge("{not json") << Bridge("/n.db") << noPID
        << QStringList{"sql", "/n.db", "{not json", json};

    // Defaults and second objects.
    QTest::newRow("capture: to clipboard") << K(K::shotCaptureScreen) << none << Bridge("Title") << noPID
                                           << QStringList{"save", "--clipboard", json};
    // The payload is the file to save to, and the title goes along just in that case; in the row
    // above, the capture goes to the clipboard and "Title" is dropped.
    QTest::newRow("capture: to path, titled") << K(K::shotCaptureScreen) << Bridge("/tmp/s.png") << Bridge("Title")
                                              << noPID << QStringList{"save", "/tmp/s.png", json, "--title", "Title"};
    QTest::newRow("analyze: root by default") << K(K::diskAnalyzeUsage) << none << none << noPID
                                              << QStringList{"analyze", "/", json};
    QTest::newRow("run: all by default") << K(K::backupRunNow) << none << none << noPID << QStringList{"run", "--all"};
    // A named object replaces "--all" from the row above; both are never sent together.
    QTest::newRow("run: target name") << K(K::backupRunNow) << none << Bridge("Photos") << noPID
                                      << QStringList{"run", "Photos"};
    // A blank payload is treated like a missing one and gives the default, which for this tool is
    // the plain word "all" and not an option.
    QTest::newRow("mute: all by default") << K(K::mixerMuteAll) << Bridge("  ") << none << noPID
                                          << QStringList{"mute", "all"};
    // The target name is the source and the payload the archive, so the source comes first in the
    // arguments although it is given second. With the payload alone, in the next row, that text
    // becomes the source.
    QTest::newRow("compress: both objects") << K(K::zipCompressPath) << Bridge("out.zip") << Bridge("/src") << noPID
                                            << QStringList{"compress", "/src", "out.zip"};
    QTest::newRow("compress: payload only") << K(K::zipCompressPath) << Bridge("/src") << none << noPID
                                            << QStringList{"compress", "/src"};
    QTest::newRow("search: options before --json") << K(K::vaultSearchItems) << none << Bridge("bank") << noPID
                                                   << QStringList{"search", "bank", "--limit", "25", json};
    // The address has to come as the payload. Given as the target name it yields nothing, unlike
    // the search above, which accepts "bank" from there.
    QTest::newRow("add URL: payload only") << K(K::downloaderAddURL) << none << Bridge("https://x") << noPID
                                           << QStringList{};
    QTest::newRow("scan: optional object") << K(K::cleanScanJunk) << none << none << noPID << QStringList{"scan", json};
}

void SuiteCLIBridgeTest::argumentTable()
{
    QFETCH(PelkSuiteCommandKind, kind);
    QFETCH(std::optional<QString>, payload);
    QFETCH(std::optional<QString>, targetName);
    QFETCH(std::optional<qint32>, targetPID);
    QFETCH(QStringList, arguments);

    const Invocation got = PelkSuiteCLIBridge::invocation(envelope(kind, payload, targetName, targetPID));
    if (arguments.isEmpty()) {
        // The conditional keeps the message from reading an empty optional, since the message may
        // be built even when the check passes.
        QVERIFY2(!got, qPrintable(got ? got->arguments.join(u' ') : QString()));
        return;
    }
    QVERIFY(got);
    QCOMPARE(got->arguments, arguments);
}

void SuiteCLIBridgeTest::everyFormRunsTheAddressedApplicationsTool()
{
    // With every input present each row that has a form gives one; none of
    // the window or overlay kinds has one, and each tool belongs to the
    // application the kind's prefix names.
    int forms = 0;
    for (PelkSuiteCommandKind kind : PelkSuiteCommandKind::allCases()) {
        // All inputs are filled, and 4242 is above the refused process id 1, so a form cannot be
        // left out for want of an object.
        const Invocation got = PelkSuiteCLIBridge::invocation(envelope(kind, text("payload"), text("target"), 4242));
        if (!got)
            continue;
        ++forms;
        // A form on a window or overlay kind would let a tool run in place of showing something to
        // the user.
        QVERIFY2(kind.isHeadlessFeature(), qPrintable(kind.rawValue()));
        QVERIFY2(prefixNames(kind, got->targetApp), qPrintable(kind.rawValue() + u" → " + got->targetApp.rawValue()));
        QVERIFY(!got->arguments.isEmpty());
    }
    // The exact count keeps the loop from passing with forms missing, because kinds without one
    // are skipped above. Adding or removing a form means changing this number.
    QCOMPARE(forms, 50);
}

// The lists are in order of preference, so their order matters as much as their content. Two
// applications depart from the pattern of "-cli" first: the downloader has a short name in front,
// and PelkVM prefers the plain name.
void SuiteCLIBridgeTest::toolNames()
{
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkTask).cliBinaryNames(), (QStringList{"pelktask-cli", "pelktask"}));
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkFocus).cliBinaryNames(), (QStringList{"pelkfocus-cli", "pelkfocus"}));
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkDownloader).cliBinaryNames(),
             (QStringList{"pelkdl", "pelkdownloader-cli", "pelkdownloader"}));
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkVM).cliBinaryNames(), (QStringList{"pelkvm", "pelkvm-cli"}));
    // Separate programs meet through this string alone, so it is written out in full, with the
    // application's name in lower case.
    QCOMPARE(PelkSuiteCLIBridge::dataChangedNotificationName(PelkSuiteApp::pelkRAM),
             QStringLiteral("com.quespoon.suite.datachanged.pelkram"));
}

// Adds copies of the tool from the lowest rank to the highest and leaves the earlier ones in
// place, so each check proves that the newest one wins over all before it. The order, best first,
// is: extra folder, the program's own folder, the private tool folder of the installation,
// ~/.local/bin.
void SuiteCLIBridgeTest::toolSearchOrder()
{
    const PelkSuiteApp app = PelkSuiteApp::pelkTask;
    // The steps below mean something only when no tool can be reached at the start.
    QVERIFY(!app.isCLIAvailable());

    // A copy in ~/.local/bin is found when nothing else is there.
    const QString home = m_home->path();
    const QString local = tool(QStringLiteral("pelktask-cli"), "exit 0\n", home + QStringLiteral("/.local/bin"));
    QCOMPARE(app.cliExecutableURL(), local);

    // The installed application: its desktop entry starts <prefix>/bin/PelkTask.
    const QString prefix = home + QStringLiteral("/opt/pelk");
    // "PelkTask" is the application itself. It differs from the tool name "pelktask" by its
    // capitals, so putting it into bin does not yet make a tool available there.
    const QString program = tool(QStringLiteral("PelkTask"), "exit 0\n", prefix + QStringLiteral("/bin"));
    QDir().mkpath(m_home->dataHome() + QStringLiteral("/applications"));
    // The Exec line ties the desktop entry to the installation: from <prefix>/bin/PelkTask both
    // bin and libexec below the same prefix can be reached. "%U" is a placeholder for addresses
    // and no part of the path.
    PelkTest::writeFile(m_home->dataHome() + QStringLiteral("/applications/com.quespoon.pelktask.desktop"),
                        "[Desktop Entry]\nType=Application\nName=PelkTask\nExec=" + program.toUtf8() + " %U\n");
    QVERIFY(app.isInstalled());

    // The private tool folder of the installation comes before ~/.local/bin…
    const QString libexec = tool(QStringLiteral("pelktask"), "exit 0\n", prefix + QStringLiteral("/libexec/pelktask"));
    // The folder decides before the name does: a plain "pelktask" here wins over the
    // "pelktask-cli" in ~/.local/bin.
    QCOMPARE(app.cliExecutableURL(), libexec);
    // …and the program's own folder before that; a file that may not be run is no tool.
    PelkTest::writeFile(prefix + QStringLiteral("/bin/pelktask-cli"), "#!/bin/sh\n");
    QCOMPARE(app.cliExecutableURL(), libexec);
    const QString beside = tool(QStringLiteral("pelktask"), "exit 0\n", prefix + QStringLiteral("/bin"));
    QCOMPARE(app.cliExecutableURL(), beside);

    // An extra folder wins over all of them; within one folder "-cli" comes first.
    const QString extra = tool(QStringLiteral("pelktask"), "exit 0\n");
    QCOMPARE(app.cliExecutableURL({m_tools->path()}), extra);
    const QString extraCli = tool(QStringLiteral("pelktask-cli"), "exit 0\n");
    QCOMPARE(app.cliExecutableURL({m_tools->path()}), extraCli);
    QVERIFY(app.isCLIAvailable());
}

void SuiteCLIBridgeTest::summaries_data()
{
    QTest::addColumn<QString>("stdout");
    QTest::addColumn<QString>("stderr");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summary");

    // The keys are tried in turn: "summary", then "message", then "error". An empty text or a
    // value that is not a text, such as the number 3 below, moves on to the next key.
    QTest::newRow("JSON summary") << R"({"summary": "Froze 3 apps", "message": "m"})" << "" << 0 << "Froze 3 apps";
    QTest::newRow("empty summary → message") << R"({"summary": "", "message": "Done here"})" << "" << 0 << "Done here";
    QTest::newRow("summary not a text → error") << R"({"summary": 3, "error": "Denied"})" << "" << 1 << "Denied";
    // Counts the top-level elements whatever they are: 1, 2, {} and [] make four.
    QTest::newRow("array of four") << "[1, 2, {}, []]" << "" << 0 << "tool: 4 item(s)";
    QTest::newRow("empty array") << "[]" << "" << 0 << "tool: 0 item(s)";
    // An object with none of the known keys is treated as plain text, so its first line stands,
    // here a lone brace. The command bus case at the end meets the same result.
    QTest::newRow("object without the keys: first line") << "{\n  \"openToday\": 3\n}" << "" << 0 << "{";
    // Only objects and arrays are read as JSON. A bare JSON string keeps its quotation marks.
    QTest::newRow("JSON text is plain text") << "\"quoted\"" << "" << 0 << "\"quoted\"";
    QTest::newRow("broken JSON is plain text") << "{ nope\nsecond" << "" << 0 << "{ nope";
    QTest::newRow("nothing, code 0") << "" << "" << 0 << "tool completed.";
    QTest::newRow("nothing, code 3") << "" << "" << 3 << "tool exited with code 3.";
    // After a failure the first line of stderr is used, then that of stdout; after a success
    // stderr is left aside, so a warning does not pass for the result.
    QTest::newRow("failure prefers stderr") << "out line" << "err line" << 1 << "err line";
    QTest::newRow("failure without stderr uses stdout") << "out line" << "" << 2 << "out line";
    QTest::newRow("success ignores stderr") << "" << "warning" << 0 << "tool completed.";
    // The lines before the text hold nothing but white space and end in various ways: CR LF,
    // vertical tab, form feed, U+0085 and U+2028. The first line with content is trimmed to
    // "Completed: Ship". U+2029 must end it too, or "next" would be joined on.
    QTest::newRow("blank lines and every line end") << text("\t \r\n \x0b\x0c \xc2\x85 \xe2\x80\xa8  Completed: Ship \t\xe2\x80\xa9next")
                                                    << "" << 0 << "Completed: Ship";
}

void SuiteCLIBridgeTest::summaries()
{
    // These locals hide the C streams of the same names, so in this function stdout and stderr are
    // the texts from the table.
    QFETCH(QString, stdout);
    QFETCH(QString, stderr);
    QFETCH(int, exitCode);
    QFETCH(QString, summary);
    QCOMPARE(PelkSuiteCLIBridge::extractSummary(stdout, stderr, QStringLiteral("tool"), exitCode), summary);
}

void SuiteCLIBridgeTest::toolRunsWithArgumentVector()
{
    // Shell syntax in a payload reaches the tool as one argument and runs nothing.
    const QString marker = m_tools->filePath(QStringLiteral("pwned"));
    // The script prints the number of its arguments and then the first two, one on each line, so a
    // payload split at its spaces would show as a larger number.
    tool(QStringLiteral("pelktask"), "printf '%s\\n' \"$#\" \"$1\" \"$2\"\n");
    // A shell would run touch at the semicolon or inside $(...), and would expand the star. Either
    // touch would create the marker file, which is checked below.
    const QString payload = u"4F2A; touch " + marker + u" $(touch " + marker + u") *";
    const auto result = PelkSuiteCLIBridge::runCLI(envelope(PelkSuiteCommandKind::taskCompleteTask, payload),
                                                   {m_tools->path()}, 10);
    QVERIFY(result);
    QVERIFY(result->succeeded);
    QCOMPARE(result->exitCode, 0);
    // The final line break of the output is gone: captured output is trimmed before it goes into
    // the result. The summary below is its first line, the count 2.
    QCOMPARE(result->stdout, u"2\ndone\n" + payload);
    QCOMPARE(result->transport, PelkSuiteCommandTransport::viaCLI(QStringLiteral("pelktask")));
    QCOMPARE(result->summary, QStringLiteral("2"));
    QVERIFY(!QFileInfo::exists(marker));

    // No form, or no tool: nothing (the bus then falls back to the command file).
    QVERIFY(!PelkSuiteCLIBridge::runCLI(envelope(PelkSuiteCommandKind::taskCompleteTask, text("  ")), {m_tools->path()}, 10));
    // The envelope is addressed to pelkTask, whose tool does exist in the folder, but the kind
    // belongs to PelkFocus, whose tool does not. The kind decides, so nothing runs.
    QVERIFY(!PelkSuiteCLIBridge::runCLI(envelope(PelkSuiteCommandKind::focusSyncProjectRules), {m_tools->path()}, 10));
}

void SuiteCLIBridgeTest::failingToolPrefersItsErrorLine()
{
    // The second echo prints an empty line before its text, so both trimming and the search for
    // the first line with content are put to use.
    tool(QStringLiteral("pelkfocus-cli"), "echo '  partial work  '\necho '\nTask not found' >&2\nexit 1\n");
    const auto result = PelkSuiteCLIBridge::runRawCLI(PelkSuiteApp::pelkFocus, {QStringLiteral("shield")},
                                                      {m_tools->path()}, 10);
    QCOMPARE(result, PelkSuiteCommandResult(false, 1, QStringLiteral("partial work"), QStringLiteral("Task not found"),
                                            PelkSuiteCommandTransport::viaCLI(QStringLiteral("pelkfocus-cli")),
                                            QStringLiteral("Task not found")));

    // A tool that cannot be started is a failure of the run, not a crash.
    tool(QStringLiteral("broken"), "");
    // The script's content is replaced by text without a "#!" line, which the system cannot
    // execute, so the process fails to start.
    PelkTest::writeFile(m_tools->filePath(QStringLiteral("broken")), "not a program\n");
    const auto broken = PelkSuiteCLIBridge::runExecutable(m_tools->filePath(QStringLiteral("broken")), {}, 10);
    QVERIFY(!broken.succeeded);
    // The value -1 stands for a run that gave no exit code of its own; a tool stopped by the
    // watchdog reports the same.
    QCOMPARE(broken.exitCode, -1);
    QVERIFY(!broken.stderr.isEmpty());
    QCOMPARE(broken.summary, broken.stderr);
}

void SuiteCLIBridgeTest::watchdogStopsAToolThatNeverExits()
{
    // A limit of 0 still gives the tool a second before it is asked to stop.
    const QString started = m_tools->filePath(QStringLiteral("started"));
    // With exec the shell turns into sleep, so the signal reaches the process that is waiting and
    // no child is left behind. The touch before it leaves a trace that the tool really began.
    tool(QStringLiteral("pelkfocus"), "touch '" + started.toUtf8() + "'\nexec sleep 600\n");
    const auto result = PelkSuiteCLIBridge::runRawCLI(PelkSuiteApp::pelkFocus, {}, {m_tools->path()}, 0);
    QVERIFY(QFileInfo::exists(started));
    // The message takes the place of the tool's stderr and serves as the summary too. The
    // transport still names the tool, because it did run.
    QCOMPARE(result, PelkSuiteCommandResult(false, -1, {}, QStringLiteral("Operation cancelled."),
                                            PelkSuiteCommandTransport::viaCLI(QStringLiteral("pelkfocus")),
                                            QStringLiteral("Operation cancelled.")));

    // The message is looked up when the run is stopped, so a change of language shows in the next
    // run without any restart.
    setLanguage(PelkLanguage::tr);
    const auto turkish = PelkSuiteCLIBridge::runRawCLI(PelkSuiteApp::pelkFocus, {}, {m_tools->path()}, 0);
    QCOMPARE(turkish.summary, text("İşlem iptal edildi."));
    QCOMPARE(turkish.stderr, turkish.summary);
}

void SuiteCLIBridgeTest::missingToolAndTheSummaryLanguage()
{
    // Unlike runCLI(), which returns nothing so that the bus can try another way, a raw run has no
    // other way and must return a full result. Its code 127 is the one shells use for a command
    // that was not found.
    const auto english = PelkSuiteCLIBridge::runRawCLI(PelkSuiteApp::pelkMixer, {QStringLiteral("devices")}, {}, 5);
    QCOMPARE(english, PelkSuiteCommandResult(false, 127, {}, QStringLiteral("PelkMixer CLI binary not found."),
                                             PelkSuiteCommandTransport::none(), QStringLiteral("PelkMixer CLI is not installed.")));
    setLanguage(PelkLanguage::tr);
    const auto turkish = PelkSuiteCLIBridge::runRawCLI(PelkSuiteApp::pelkMixer, {}, {}, 5);
    QCOMPARE(turkish.summary, text("PelkMixer CLI aracı kurulu değil."));
    QCOMPARE(turkish.stderr, QStringLiteral("PelkMixer CLI binary not found.")); // not a user-facing text
}

void SuiteCLIBridgeTest::commandBusRunsTheToolInsteadOfWritingAFile()
{
    // Prints a JSON object over three lines without any of the summary keys, which is why the
    // summary below is just its first line.
    tool(QStringLiteral("pelktask"), "echo '{'\necho '  \"openTodayCount\": 3'\necho '}'\n");
    PelkSuiteCommandBus bus(m_home->path() + QStringLiteral("/telemetry"));
    QFuture<PelkSuiteCommandResult> future =
        bus.execute(PelkSuiteCommandKind::taskRefreshFromFocus, PelkSuiteApp::pelkFocus, PelkSuiteApp::pelkTask,
                    std::nullopt, std::nullopt, std::nullopt, false, false, {m_tools->path()}, 45);
    // The wait runs the event loop, so that work handed back to this thread can complete while the
    // test waits.
    QTRY_VERIFY(future.isFinished());
    const PelkSuiteCommandResult result = future.result();
    QVERIFY(result.succeeded);
    QCOMPARE(result.transport, PelkSuiteCommandTransport::viaCLI(QStringLiteral("pelktask")));
    QCOMPARE(result.summary, QStringLiteral("{"));
    // A file left as well would offer the application a command that the tool has already carried
    // out.
    QVERIFY(!QFileInfo::exists(bus.commandFilePath(PelkSuiteApp::pelkTask)));
}

QTEST_GUILESS_MAIN(SuiteCLIBridgeTest)
#include "tst_suite_cli_bridge.moc"
