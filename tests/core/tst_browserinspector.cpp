/*
 * Exercises the lookup of supported browsers, the AppleScript texts built for them, and the
 * running of those scripts in a child process. Small shell scripts stand in for the script
 * program, so output, exit codes, signals and hangs can be produced at will. An inspection matches
 * the bundle identifier, builds the script, hands it to the runner and sorts the outcome into an
 * address, nothing, unsupported or a failure text. The fake programs and their log files share one
 * temporary directory, so each needs a file name of its own.
 */
#include "TestSupport.h"
#include "services/BrowserDomainInspector.h"

#include <QtTest>

#include <csignal>

using namespace BrowserDomainInspector;

namespace {

// Returns the path of the written script, which the tests pass to ScriptRunner as its executable.
// The directory has to outlive the runner, since the file goes away with it.
QString fakeRunner(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    return PelkTest::writeShellScript(dir.filePath(name), body);
}

} // namespace

class BrowserInspectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before the other slots and skips them if it fails, so no test tries to
    // write scripts into a directory that was not created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void browserTable();
    void matching_data();
    void matching();
    void scriptTexts();
    void frontmostBrowser();
    void effectiveTimeout_data();
    void effectiveTimeout();
    void inspectClassifiesRunnerOutcomes_data();
    void inspectClassifiesRunnerOutcomes();
    void runnerGetsDashEAndTheScript();
    void unsupportedBrowserRunsNothing();
    void timeOutKillsAndReapsTheChild();
    void largeOutputDoesNotDeadlock();
    void missingRunnerIsALaunchFailure();
    void closeTab_data();
    void closeTab();

private:
    QTemporaryDir m_dir;
};

void BrowserInspectorTest::browserTable()
{
    const auto all = SupportedBrowser::allCases();
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.first(), SupportedBrowser(SupportedBrowser::safari));
    QCOMPARE(all.last().bundleIdentifier(), QStringLiteral("com.operasoftware.Opera"));
    QCOMPARE(SupportedBrowser(SupportedBrowser::arc).bundleIdentifier(), QStringLiteral("company.thebrowser.Browser"));
    QCOMPARE(SupportedBrowser(SupportedBrowser::edge).displayName(), QStringLiteral("Microsoft Edge"));
    QCOMPARE(SupportedBrowser(SupportedBrowser::chrome).id(), QStringLiteral("com.google.Chrome"));
    for (auto b : all) {
        // Safari is the one browser with its own tab wording; a new table entry that claims it too
        // would fail here.
        QCOMPARE(b.usesSafariTabSyntax(), b == SupportedBrowser::safari);
        QCOMPARE(SupportedBrowser::fromRaw(b.rawValue()), std::optional<SupportedBrowser>(b));
    }
    // Raw values are matched with exact case. The same lower-case text is accepted by matching(),
    // so the two lookups are not interchangeable.
    QCOMPARE(SupportedBrowser::fromRaw(u"com.apple.safari"), std::nullopt);
}

void BrowserInspectorTest::matching_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("expected"); // -1: absent
    // The input is trimmed and compared without regard to case before it is looked up.
    QTest::newRow("capitals, blank, line break") << " COM.GOOGLE.CHROME\n" << int(SupportedBrowser::chrome);
    QTest::newRow("safari lower case") << "com.apple.safari" << int(SupportedBrowser::safari);
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blank") << " \t\n" << -1;
    // The whole identifier has to match; a leading part of one is not enough.
    QTest::newRow("prefix only") << "com.google" << -1;
    QTest::newRow("unknown") << "org.mozilla.firefox" << -1;
}

void BrowserInspectorTest::matching()
{
    QFETCH(QString, input);
    QFETCH(int, expected);
    const auto found = SupportedBrowser::matching(input);
    if (expected < 0)
        QCOMPARE(found, std::nullopt);
    else
        QCOMPARE(found, std::optional<SupportedBrowser>(SupportedBrowser::Case(expected)));
    QCOMPARE(SupportedBrowser::matching(std::nullopt), std::nullopt);
}

void BrowserInspectorTest::scriptTexts()
{
    // The script returns an empty text both when there is no window and when the tab has no
    // address, so a caller sees the two cases alike.
    QCOMPARE(activeTabURLScript(SupportedBrowser::safari),
             QStringLiteral("tell application id \"com.apple.Safari\"\n"
                            "    if (count of windows) > 0 then\n"
                            "        set tabURL to URL of current tab of front window\n"
                            "        if tabURL is missing value then return \"\"\n"
                            "        return tabURL as text\n"
                            "    end if\n"
                            "end tell\n"
                            "return \"\""));
    // The closing script reports in words, "closed" or "none", because both paths end with a
    // successful exit and the exit code could not tell them apart.
    QCOMPARE(closeActiveTabScript(SupportedBrowser::brave),
             QStringLiteral("tell application id \"com.brave.Browser\"\n"
                            "    if (count of windows) > 0 then\n"
                            "        close active tab of front window\n"
                            "        return \"closed\"\n"
                            "    end if\n"
                            "end tell\n"
                            "return \"none\""));
    for (auto b : SupportedBrowser::allCases()) {
        // The line counts, 8 and 7, show that each browser gets the same script shape and that no
        // inserted name or tab reference adds a line break.
        QCOMPARE(activeTabURLScript(b).split(QLatin1Char('\n')).size(), 8);
        QCOMPARE(closeActiveTabScript(b).split(QLatin1Char('\n')).size(), 7);
        // The line break at the end makes the tab reference fill the rest of the line, so a
        // reference that is merely a prefix of the wording would fail.
        QVERIFY(activeTabURLScript(b).contains(QLatin1String("URL of ") + b.tabReference() + QLatin1Char('\n')));
    }
}

void BrowserInspectorTest::frontmostBrowser()
{
    // Without a bundle identifier there is no match, even though a process id and a name are
    // given.
    QCOMPARE(frontmostSupportedBrowser(std::nullopt, 10, QStringLiteral("X")), std::nullopt);
    QCOMPARE(frontmostSupportedBrowser(QStringLiteral("org.gnome.gedit"), 10, QStringLiteral("X")), std::nullopt);
    QCOMPARE(frontmostSupportedBrowser(QStringLiteral("com.vivaldi.Vivaldi"), 42, QStringLiteral("My Vivaldi")),
             std::optional(FrontmostBrowser{SupportedBrowser::vivaldi, 42, QStringLiteral("My Vivaldi")}));
    // The identifier matches in lower case too, and the missing name is replaced by the browser's
    // own display name.
    QCOMPARE(frontmostSupportedBrowser(QStringLiteral("com.vivaldi.vivaldi"), 42, std::nullopt),
             std::optional(FrontmostBrowser{SupportedBrowser::vivaldi, 42, QStringLiteral("Vivaldi")}));
}

void BrowserInspectorTest::effectiveTimeout_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("ms");
    QTest::newRow("zero") << 0.0 << 300;
    QTest::newRow("negative") << -4.0 << 300;
    // NaN compares false with every number, so a plain "less than the floor" test would let it
    // through; it has to end at the floor as well.
    QTest::newRow("nan") << std::nan("") << 300;
    QTest::newRow("below floor") << 0.1 << 300;
    QTest::newRow("above floor") << 2.5 << 2500;
    // 1e12 seconds are 1e15 milliseconds, far beyond an int, so the value must be capped before
    // the conversion, which would otherwise be undefined.
    QTest::newRow("huge") << 1e12 << INT_MAX;
}

void BrowserInspectorTest::effectiveTimeout()
{
    QFETCH(double, seconds);
    QFETCH(int, ms);
    QCOMPARE(ScriptRunner::effectiveTimeoutMs(seconds), ms);
}

void BrowserInspectorTest::inspectClassifiesRunnerOutcomes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<BrowserTabInspectionResult>("expected");
    // Blanks, tab and line break go from the ends, while the space inside the address stays; the
    // text is not otherwise checked or encoded.
    QTest::newRow("address, trimmed only") << QByteArray("printf ' \\thttps://example.com/a b?c=1 \\n'\n")
                                           << BrowserTabInspectionResult::url(QStringLiteral("https://example.com/a b?c=1"));
    // A lone line break trims to an empty text, which counts as no address rather than as a
    // failure.
    QTest::newRow("no window") << QByteArray("printf '\\n'\n") << BrowserTabInspectionResult::none();
    // The octal escapes give the bytes FF and FE, which never occur in UTF-8. The exit code is 0,
    // so undecodable output is reported as no address, not as an error.
    QTest::newRow("not utf-8") << QByteArray("printf '\\377\\376abc'\n") << BrowserTabInspectionResult::none();
    QTest::newRow("exit 1, silent") << QByteArray("exit 1\n") << BrowserTabInspectionResult::failure(QStringLiteral("exit 1"));
    // With a non-zero exit, the trimmed standard error text beats both the exit code and whatever
    // was already printed to standard output.
    QTest::newRow("standard error wins")
        << QByteArray("echo partial\nprintf '  execution error: Not authorised to send Apple events. (-1743)\\n' >&2\nexit 2\n")
        << BrowserTabInspectionResult::failure(QStringLiteral("execution error: Not authorised to send Apple events. (-1743)"));
    // Standard error is trimmed before it is judged, so a blank message falls back to the exit
    // code.
    QTest::newRow("blank standard error") << QByteArray("printf ' \\n' >&2\nexit 3\n")
                                          << BrowserTabInspectionResult::failure(QStringLiteral("exit 3"));
    // The shell kills itself with signal 9. The signal number takes the place of the exit code, so
    // the text is "exit 9".
    QTest::newRow("killed by a signal") << QByteArray("kill -9 $$\n")
                                        << BrowserTabInspectionResult::failure(QStringLiteral("exit 9"));
}

void BrowserInspectorTest::inspectClassifiesRunnerOutcomes()
{
    QFETCH(QByteArray, body);
    QFETCH(BrowserTabInspectionResult, expected);
    // The row name becomes the file name with underscores for spaces, "no window" giving
    // no_window, so each row writes a script of its own.
    const ScriptRunner runner(fakeRunner(m_dir, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'), body));
    // result() blocks until the child has been dealt with, so no event loop is needed. The
    // lower-case identifier also sends each row through the case-insensitive match.
    const auto result = inspectActiveTabURL(QStringLiteral("com.google.chrome"), 10, runner).result();
    QCOMPARE(result.kind, expected.kind);
    QCOMPARE(result.payload, expected.payload);
}

void BrowserInspectorTest::runnerGetsDashEAndTheScript()
{
    const QString log = m_dir.filePath(QStringLiteral("args.log"));
    // The fake program logs its first argument, a line with two dashes, and its second argument
    // with no line break after it, so the log can be compared exactly. It then prints an address
    // to make the run count as a success.
    const ScriptRunner runner(
        fakeRunner(m_dir, QStringLiteral("echo-args"), "printf '%s\\n--\\n%s' \"$1\" \"$2\" > '" + log.toUtf8() + "'\necho https://x.test\n"));
    QCOMPARE(inspectActiveTabURL(QStringLiteral("com.apple.Safari"), 10, runner).result(),
             BrowserTabInspectionResult::url(QStringLiteral("https://x.test")));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("-e\n--\n") + activeTabURLScript(SupportedBrowser::safari));
}

void BrowserInspectorTest::unsupportedBrowserRunsNothing()
{
    const QString marker = m_dir.filePath(QStringLiteral("ran.marker"));
    const ScriptRunner runner(fakeRunner(m_dir, QStringLiteral("marker"), "touch '" + marker.toUtf8() + "'\n"));
    auto future = inspectActiveTabURL(QStringLiteral("org.mozilla.firefox"), 10, runner);
    // The future must be finished on return, which shows that the refusal is decided at once and
    // not handed to a worker.
    QVERIFY(future.isFinished());
    QCOMPARE(future.result(), BrowserTabInspectionResult::unsupported());
    QCOMPARE(BrowserDomainInspector::closeActiveTab(QString(), 10, runner).result(), false);
    // Lets any job queued on the global pool finish first; otherwise a script started late could
    // create the marker after the check.
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!QFile::exists(marker));
}

void BrowserInspectorTest::timeOutKillsAndReapsTheChild()
{
    // The child ignores the polite request, so only the kill can end it.
    const QString pidFile = m_dir.filePath(QStringLiteral("stubborn.pid"));
    // The script writes its process id first, because nothing after the endless loop would ever
    // run.
    const ScriptRunner runner(fakeRunner(m_dir, QStringLiteral("stubborn"),
                                         "echo $$ > '" + pidFile.toUtf8() + "'\ntrap '' TERM\nwhile :; do sleep 0.05; done\n"));
    // A timeout of 0 is raised to the floor of 300 milliseconds, so the test stays short while the
    // script still gets time to start.
    const auto result = inspectActiveTabURL(QStringLiteral("com.google.Chrome"), 0, runner).result();
    QCOMPARE(result, BrowserTabInspectionResult::failure(QStringLiteral("osascript timed out")));
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    // Unreadable text would turn into 0, and kill() with 0 addresses the caller's own process
    // group, so the check below would prove nothing.
    QVERIFY(pid > 0);
    // Reaped, not a zombie: the pid no longer names any process of ours.
    QCOMPARE(::kill(pid, 0), -1);
    // Signal 0 delivers nothing and only asks whether the process exists, and a zombie still
    // counts as existing. ESRCH means there is no such process, whereas EPERM would mean it exists
    // under another user.
    QCOMPARE(errno, ESRCH);
}

void BrowserInspectorTest::largeOutputDoesNotDeadlock()
{
    // Far more than a pipe holds, written before the child exits.
    const ScriptRunner runner(fakeRunner(m_dir, QStringLiteral("chatty"),
                                         "head -c 3000000 /dev/zero | tr '\\0' 'a'\nhead -c 300000 /dev/zero >&2\n"));
    const auto outcome = runner.run(QStringLiteral("x"), 30);
    QVERIFY(outcome.output);
    // The full text must arrive, neither cut nor trimmed; it is plain ASCII, so bytes and
    // characters count the same.
    QCOMPARE(outcome.output->size(), 3000000);
}

void BrowserInspectorTest::missingRunnerIsALaunchFailure()
{
    // On Linux the default runner does not exist.
    QVERIFY(!QFile::exists(ScriptRunner::defaultExecutable()));
    // No runner is passed, so the default executable is used, and its absence must come back as a
    // result rather than as a hang.
    const auto result = inspectActiveTabURL(QStringLiteral("com.apple.Safari"), 1).result();
    QCOMPARE(result.kind, BrowserTabInspectionResult::failed);
    // The prefix is 15 characters long, so a size above 15 demands some reason after it.
    QVERIFY2(result.payload.startsWith(QLatin1String("launch failed: ")) && result.payload.size() > 15,
             qPrintable(result.payload));
    // Closing has no failure text to return, so a failed launch shows up as plain false.
    QCOMPARE(BrowserDomainInspector::closeActiveTab(QStringLiteral("com.apple.Safari"), 1).result(), false);
}

void BrowserInspectorTest::closeTab_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("closed");
    // The line break is trimmed before the comparison, so "closed\n" counts as the word "closed".
    QTest::newRow("closed with line break") << QByteArray("printf 'closed\\n'\n") << true;
    QTest::newRow("no window") << QByteArray("printf 'none'\n") << false;
    // The trimmed output has to equal the word; starting with it is not enough.
    QTest::newRow("other text") << QByteArray("printf 'closed tab'\n") << false;
    // The output alone looks like a success, but the non-zero exit overrules it.
    QTest::newRow("failure") << QByteArray("echo closed\nexit 1\n") << false;
}

void BrowserInspectorTest::closeTab()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, closed);
    // The prefix keeps these files apart from the inspection scripts, since both tables have a row
    // called "no window".
    const ScriptRunner runner(fakeRunner(m_dir, QStringLiteral("close-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'), body));
    QCOMPARE(BrowserDomainInspector::closeActiveTab(QStringLiteral("com.operasoftware.Opera"), 10, runner).result(), closed);
}

QTEST_GUILESS_MAIN(BrowserInspectorTest)
#include "tst_browserinspector.moc"
