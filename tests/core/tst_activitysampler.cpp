/*
 * Exercises foreground sampling, hiding by name and process identity. The sampling and hiding
 * tests fill a FakeDesktopSession with apps, a front pid, idle time and titles, call the free
 * functions on it, and then compare the result and, in most cases, the log of actions the fake
 * recorded. The identity tests parse a fixed stat text and then use real processes: the test's own
 * pid and a forked child that is signalled and reaped.
 */
#include "FakeDesktopSession.h"
#include "services/ActivitySamplerService.h"
#include "services/ProcessIdentity.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace ActivitySamplerService;
using PelkTest::FakeDesktopSession;

// Q_OBJECT in a .cpp file needs the generated .moc included at the end, or the slots are unknown
// to QtTest.
class ActivitySamplerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noFrontApplication();
    void snapshotFallbacks();
    // QtTest runs the _data slot first and then the test of the same name once for each row.
    void hideByExactNameOnly_data();
    void hideByExactNameOnly();
    void statParsing();
    void signalsReachOnlyTheSameProcess();
};

void ActivitySamplerTest::noFrontApplication()
{
    FakeDesktopSession desktop;
    // The app is listed but frontPid is left alone, so there is no front application to sample or
    // hide, even though the name matches.
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game"))};
    QCOMPARE(sampleForeground(desktop), std::nullopt);
    QCOMPARE(hideDistractingAppIfMatched(desktop, {QStringLiteral("Game")}), std::nullopt);
    QVERIFY(desktop.log.isEmpty());
}

void ActivitySamplerTest::snapshotFallbacks()
{
    FakeDesktopSession desktop;
    // Pid 1 has neither identifier nor name, which brings out the substitute texts; pid 2 has
    // both.
    desktop.apps = {FakeDesktopSession::app(1, std::nullopt, std::nullopt),
                    FakeDesktopSession::app(2, QStringLiteral("org.editor"), QStringLiteral("Editor"))};
    desktop.idle = 12.5;
    // The title is stored for pid 2 alone, so the snapshot of pid 1 must carry an empty title
    // instead of a neighbour's.
    desktop.titles.insert(2, QStringLiteral("  notes.txt — Editor "));
    desktop.frontPid = 1;
    QCOMPARE(sampleForeground(desktop),
             std::optional(ForegroundSnapshot{QStringLiteral("Unknown"), QStringLiteral("unknown.bundle"), QString(), 12.5}));
    // An unnamed front app is never hidden by name.
    QCOMPARE(hideDistractingAppIfMatched(desktop, {QStringLiteral("Unknown")}), std::nullopt);
    // With a titled app in front the title comes back as stored, outer blanks included; nothing is
    // trimmed.
    desktop.frontPid = 2;
    QCOMPARE(sampleForeground(desktop), std::optional(ForegroundSnapshot{QStringLiteral("Editor"), QStringLiteral("org.editor"),
                                                                         QStringLiteral("  notes.txt — Editor "), 12.5}));
}

void ActivitySamplerTest::hideByExactNameOnly_data()
{
    QTest::addColumn<QStringList>("blocked");
    QTest::addColumn<bool>("hidden");
    // The match sits second in the list, so a search that stopped at the first entry would fail
    // here.
    QTest::newRow("letter case") << QStringList{"other", "VIDEO player"} << true;
    // The combining accent turns the e into another letter: case is ignored in the comparison,
    // accents are not.
    QTest::newRow("decomposed accent") << QStringList{"Vide\u0301o Player"} << false;
    QTest::newRow("prefix") << QStringList{"Video"} << false;
    QTest::newRow("part") << QStringList{"Player"} << false;
    QTest::newRow("blank around") << QStringList{" Video Player"} << false;
    QTest::newRow("empty list") << QStringList{} << false;
}

void ActivitySamplerTest::hideByExactNameOnly()
{
    QFETCH(QStringList, blocked);
    QFETCH(bool, hidden);
    FakeDesktopSession desktop;
    desktop.apps = {FakeDesktopSession::app(3, QStringLiteral("org.video"), QStringLiteral("Video Player"))};
    desktop.frontPid = 3;
    // The returned text is the app's own name, not the spelling in the blocked list: "VIDEO
    // player" yields "Video Player".
    QCOMPARE(hideDistractingAppIfMatched(desktop, blocked), hidden ? std::optional(QStringLiteral("Video Player")) : std::nullopt);
    QCOMPARE(desktop.log, hidden ? QStringList{"hide 3"} : QStringList{});

    // Canonically equivalent names are one name.
    desktop.apps = {FakeDesktopSession::app(4, QStringLiteral("org.cafe"), QStringLiteral("Caf\u00e9"))};
    desktop.frontPid = 4;
    // Both normalization and case folding are needed: one side holds a precomposed small é, the
    // other a capital E followed by a combining accent.
    QCOMPARE(hideDistractingAppIfMatched(desktop, {QStringLiteral("CAFE\u0301")}), std::optional(QStringLiteral("Caf\u00e9")));
}

void ActivitySamplerTest::statParsing()
{
    // The command name may hold blanks and parentheses.
    const QByteArray stat = "4242 (we(ird) name) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 123 45 ...";
    // The start time is field 22 of the stat line. The name has to end at its last closing
    // parenthesis: cutting at the first one, or splitting the whole line at blanks, would shift
    // the fields that follow.
    QCOMPARE(ProcessIdentity::parseStartTime(stat), std::optional<quint64>(987654));
    QCOMPARE(ProcessIdentity::parseState(stat), std::optional<char>('S'));
    // The text ends long before field 22, so there is no start time to return.
    QCOMPARE(ProcessIdentity::parseStartTime("12 (short) S 1 2"), std::nullopt);
    QCOMPARE(ProcessIdentity::parseStartTime(""), std::nullopt);
    QVERIFY(ProcessIdentity::of(getpid()));
    QVERIFY(ProcessIdentity::of(getpid())->isAlive());
    QCOMPARE(ProcessIdentity::of(0), std::nullopt);
}

void ActivitySamplerTest::signalsReachOnlyTheSameProcess()
{
    // The test framework's crash handler would catch the child's SIGTERM and
    // wait for a debugger: give the child the default action before any
    // signal can reach it.
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // The child inherits the blocked mask across fork, so a SIGTERM sent early stays pending until
    // the default action is in place.
    sigprocmask(SIG_BLOCK, &term, &previous);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGTERM, SIG_DFL);
        // Unblocking has to follow the signal call; the other way round a pending SIGTERM would
        // still meet the inherited handler.
        sigprocmask(SIG_UNBLOCK, &term, nullptr);
        for (;;)
            pause();
    }
    // Only the parent gets here, as the child never leaves its loop; the parent gets its former
    // mask back.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    QVERIFY(child > 0);
    const auto identity = ProcessIdentity::of(child);
    QVERIFY(identity);

    // The same pid with another start time stands for a recycled pid: untouched.
    ProcessIdentity stale = *identity;
    // One tick of difference is enough: pid and start time together make the identity.
    stale.startTime += 1;
    QVERIFY(!stale.isAlive());
    QVERIFY(!stale.sendSignal(SIGTERM));
    QVERIFY(identity->isAlive());

    QVERIFY(identity->sendSignal(SIGTERM));
    int status = 0;
    // Reaping comes before the last checks because an ended child keeps its pid as a zombie until
    // it is waited for.
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    QVERIFY(!identity->isAlive());
    // After the reap the pid may be given to a new process, so sending must be refused instead of
    // reaching whoever holds it.
    QVERIFY(!identity->sendSignal(SIGKILL));
}

QTEST_GUILESS_MAIN(ActivitySamplerTest)
#include "tst_activitysampler.moc"
