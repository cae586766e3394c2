/*
 * Runs real shell scripts through PelkProcessRunner and compares exit codes, captured output and
 * thrown errors, then checks which file PelkBinaryLocator picks from temporary folders. Scripts go
 * through runShell, except in the environment test, which calls the runner directly. Tests that
 * cancel a live child use runCancelledOnceStarted, where a second thread waits for the script's
 * own "ready" before it cancels. PATH, the current folder and the interface language are shared by
 * the whole process, so tests that change them set them back for whatever runs next.
 */
#include "foundation/PelkBinaryLocator.h"
#include "foundation/PelkBundle.h"
#include "localization/PelkLanguage.h"
#include "foundation/PelkProcessCancellation.h"
#include "foundation/PelkProcessError.h"
#include "foundation/PelkProcessRunner.h"
#include "TestSupport.h"

#include <QtTest>

#include <atomic>
#include <system_error>
#include <thread>

namespace {

const QString sh = QStringLiteral("/bin/sh");

// A non-zero exit status comes back in the result, while cancellation and launch failures arrive
// as exceptions, so a caller that expects one of those needs a try block. `full` lifts the size
// cap on captured standard output.
PelkProcessResult runShell(const QString &script, bool full = false, PelkProcessCancellation *token = nullptr,
                           const std::function<void(const QString &)> &onOutput = {})
{
    return PelkProcessRunner::run(sh, {QStringLiteral("-c"), script}, std::nullopt, std::nullopt, full, token, onOutput);
}

// Runs a script that prints "ready" once it is set up; a watchdog thread
// cancels the token at that moment, the way a caller's time limit does.
// True when the run failed with `cancelled`.
bool runCancelledOnceStarted(const QString &script)
{
    PelkProcessCancellation token;
    // Atomic because the output callback sets it while the watchdog thread polls it.
    std::atomic<bool> started{false};
    std::thread watchdog([&] {
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        token.cancel();
    });
    bool cancelled = false;
    try {
        // Waiting for the script's own output instead of a fixed delay means its traps are in
        // place when the signal comes, however slow the machine is.
        runShell(script, false, &token, [&](const QString &chunk) {
            if (chunk.contains(QStringLiteral("ready")))
                started = true;
        });
    } catch (const PelkProcessError &e) {
        cancelled = e.kind() == PelkProcessError::cancelled;
    }
    started = true; // releases the watchdog when the script never got going
    // The watchdog uses `token` and `started` by reference, so it has to end before they go out of
    // scope. Destroying a thread that is still joinable would also terminate the program.
    watchdog.join();
    return cancelled;
}

// Rebuilds what `seq 1 last` prints, one number per line with a line feed after the last one too,
// so captured bytes can be compared exactly.
QByteArray seqOutput(int last)
{
    QByteArray out;
    for (int i = 1; i <= last; ++i)
        out += QByteArray::number(i) + '\n';
    return out;
}

// Creates missing parent folders and writes a script that does nothing. Leaving ExeOwner out of
// `perms` gives a file of the right name that cannot be run. The checks need a void function, and
// a failing one leaves this helper without stopping the calling test.
void writeExecutable(const QString &path, QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // Set explicitly after writing, since a newly created file has no execute bit of its own.
    QVERIFY(f.setPermissions(perms));
}

// Replaces PATH for the lifetime of the object. The destructor puts the old value back even when a
// failing QCOMPARE returns early from the test.
class PathGuard {
public:
    explicit PathGuard(const QByteArray &path) : m_old(qgetenv("PATH")) { qputenv("PATH", path); }
    ~PathGuard() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

} // namespace

class ProcessRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exitStatusAndSignals_data();
    void exitStatusAndSignals();
    void boundedCapture();
    void environmentAndWorkingDirectory();
    void cancelledBeforeStartRunsNothing();
    void cancelWhileRunningWaitsForExit();
    void childIgnoringTerminationIsKilled();
    void grandchildHoldingPipeDoesNotBlock();
    void liveOutputSkipsSplitCharacters();
    void launchFailureIsPlatformError();
    void errorDescriptions_data();
    void errorDescriptions();
    void errorDescriptionsFollowTheInterfaceLanguage();
    void locatorOrder();
    void locatorSkipsRelativePathAndNonPrograms();
};

void ProcessRunnerTest::exitStatusAndSignals_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("success") << "echo hi" << 0 << QByteArray("hi\n");
    QTest::newRow("status 3 is a result") << "echo out; echo err >&2; exit 3" << 3 << QByteArray("out\n");
    // The shell signals itself, and the expected code is the bare signal number 15, not the 128 +
    // 15 = 143 a shell would report for a child.
    QTest::newRow("ended by a signal") << "kill -TERM $$; sleep 5" << 15 << QByteArray();
    // `yes` writes without end until head closes the pipe. The pipeline's status is that of head,
    // its last command, hence 0.
    QTest::newRow("SIGPIPE default restored") << "yes | head -n 1" << 0 << QByteArray("y\n");
}

void ProcessRunnerTest::exitStatusAndSignals()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    // Not wrapped in a try block: a non-zero status or a signal must come back as a result, and an
    // exception here fails the test.
    const PelkProcessResult r = runShell(script);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.stdout, out);
}

void ProcessRunnerTest::boundedCapture()
{
    // seq 1 20000 writes 108,894 bytes: more than a pipe holds, so the child
    // only finishes when both streams are drained while it runs.
    const QByteArray all = seqOutput(20000);
    QVERIFY(all.size() > 100000);
    const PelkProcessResult bounded = runShell(QStringLiteral("seq 1 20000; seq 1 20000 >&2"));
    QCOMPARE(bounded.exitCode, 0);
    // Just the last 32768 bytes are kept, cut by byte and not by line. The final lines are 6 bytes
    // each, so 5461 whole lines fill 32766 bytes and the capture starts with the last two bytes of
    // 14539's line, followed by 14540.
    QCOMPARE(bounded.stdout, all.right(32768));
    QCOMPARE(bounded.stderr, all.right(32768));

    const PelkProcessResult full = runShell(QStringLiteral("seq 1 20000; seq 1 20000 >&2"), true);
    QCOMPARE(full.stdout, all);
    QCOMPARE(full.stderr, all.right(32768)); // full capture never applies to standard error
}

void ProcessRunnerTest::environmentAndWorkingDirectory()
{
    // Set in this process before any run, so a child sees it just by inheriting the environment.
    qputenv("PELK_PARENT_ONLY", "kept");
    const QString script = QStringLiteral("echo \"$LANG|$PELK_PARENT_ONLY|$PELK_NEW\"; pwd");
    const QString parentLang = qEnvironmentVariable("LANG");

    const PelkProcessResult inherited = PelkProcessRunner::run(sh, {QStringLiteral("-c"), script});
    // PELK_NEW is unset here and expands to nothing, which leaves the line ending in a bar.
    QCOMPARE(inherited.stdoutString().section(u'\n', 0, 0), parentLang + QStringLiteral("|kept|"));
    QCOMPARE(inherited.stdoutString().section(u'\n', 1, 1), QDir::currentPath());

    QTemporaryDir dir;
    // Overrides are laid over the inherited environment: LANG is replaced, PELK_NEW is added and
    // PELK_PARENT_ONLY must still read "kept".
    const QMap<QString, QString> overrides{{QStringLiteral("LANG"), QStringLiteral("C")},
                                           {QStringLiteral("PELK_NEW"), QStringLiteral("new value")}};
    const PelkProcessResult changed = PelkProcessRunner::run(sh, {QStringLiteral("-c"), script}, dir.path(), overrides);
    QCOMPARE(changed.stdoutString().section(u'\n', 0, 0), QStringLiteral("C|kept|new value"));
    // The temporary folder may be reached through a symbolic link, while the shell reports the
    // resolved path, so the canonical form is compared.
    QCOMPARE(changed.stdoutString().section(u'\n', 1, 1), QFileInfo(dir.path()).canonicalFilePath());

    // An empty map means no changes, not an empty environment.
    const PelkProcessResult empty = PelkProcessRunner::run(sh, {QStringLiteral("-c"), script}, std::nullopt, QMap<QString, QString>{});
    QCOMPARE(empty.stdout, inherited.stdout);
}

void ProcessRunnerTest::cancelledBeforeStartRunsNothing()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    PelkProcessCancellation token;
    token.cancel();
    // A second cancel must be harmless and leave the token cancelled.
    token.cancel();
    QVERIFY(token.isCancelled());
    try {
        runShell(QStringLiteral("touch '%1'").arg(marker), false, &token);
        QFAIL("expected cancellation");
    } catch (const PelkProcessError &e) {
        QCOMPARE(e.kind(), PelkProcessError::cancelled);
    }
    // The exception alone would not show that the script stayed unstarted; the absent marker file
    // does.
    QVERIFY(!QFile::exists(marker));
}

void ProcessRunnerTest::cancelWhileRunningWaitsForExit()
{
    // The way a caller builds a time limit: a watchdog cancels the token. The
    // child's TERM handler proves it got the polite request and that the run
    // waited for it to finish.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("terminated"));
    // The trap is installed before "ready" is printed, otherwise the signal could end the shell
    // without its handler. A shell runs a trap after the current foreground command ends, so the
    // short sleeps let it react within about 0.05 seconds.
    QVERIFY(runCancelledOnceStarted(
        QStringLiteral("trap 'sleep 0.2; touch \"%1\"; exit 0' TERM; echo ready; while :; do sleep 0.05; done").arg(marker)));
    QVERIFY(QFile::exists(marker));
}

// An ignored signal stays ignored across exec, so the sleep that replaces the shell disregards
// TERM as well.
void ProcessRunnerTest::childIgnoringTerminationIsKilled()
{
    // exec keeps the ignoring process the one the runner signals; without
    // the SIGKILL after the grace period this run would last a minute.
    QVERIFY(runCancelledOnceStarted(QStringLiteral("trap '' TERM; echo ready; exec sleep 60")));
}

void ProcessRunnerTest::grandchildHoldingPipeDoesNotBlock()
{
    // The background sleep inherits the output pipe and holds it open for a minute after the shell
    // exits. A runner that waited for end of file would be stuck that long, so the shell's exit
    // has to decide.
    const PelkProcessResult r = runShell(QStringLiteral("sleep 60 & echo done"));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.stdout, QByteArray("done\n"));
}

void ProcessRunnerTest::liveOutputSkipsSplitCharacters()
{
    QStringList chunks;
    QMutex lock;
    // The pauses make the bytes arrive in separate reads. \303 and \247 are the two halves of one
    // UTF-8 character, and \377 is not valid UTF-8 anywhere.
    const PelkProcessResult r = runShell(QStringLiteral("printf 'hello\\n'; sleep 0.3; printf '\\303'; sleep 0.3; printf '\\247'; sleep 0.3; printf '\\377' >&2"),
                                         false, nullptr, [&](const QString &chunk) {
                                             // The lock keeps the list consistent should callbacks
                                             // come from more than one thread.
                                             QMutexLocker guard(&lock);
                                             chunks << chunk;
                                         });
    // Neither half is reported live, nor are they joined later, but the captured bytes still
    // decode to the whole character below.
    QCOMPARE(chunks, QStringList{QStringLiteral("hello\n")});
    QCOMPARE(r.stdoutString(), QString::fromUtf8("hello\n\xC3\xA7"));
    QCOMPARE(r.stderrString(), QString(QChar::ReplacementCharacter));
}

void ProcessRunnerTest::launchFailureIsPlatformError()
{
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    writeExecutable(notExecutable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const struct {
        QString path;
        std::errc error;
    } cases[] = {{dir.filePath(QStringLiteral("missing")), std::errc::no_such_file_or_directory},
                 {notExecutable, std::errc::permission_denied}};
    for (const auto &c : cases) {
        try {
            PelkProcessRunner::run(c.path, {});
            QFAIL("expected a launch failure");
        } catch (const std::system_error &e) {
            // Error codes are equal when both number and category match, so the runner has to
            // report errno values in the generic category.
            QCOMPARE(e.code(), std::make_error_code(c.error));
        }
    }
}

void ProcessRunnerTest::errorDescriptions_data()
{
    // Index into the array built in errorDescriptions, so rows and array must keep the same order.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("description");
    QTest::newRow("not found") << 0 << QStringLiteral("Required executable 'pelkfocus' was not found.");
    QTest::newRow("stderr trimmed") << 1 << QStringLiteral("boom");
    // Standard error that is blank after trimming counts as missing, and the exit code is named
    // instead.
    QTest::newRow("blank stderr") << 2 << QStringLiteral("Process exited with code 2.");
    QTest::newRow("cancelled") << 3 << QStringLiteral("Operation cancelled.");
}

void ProcessRunnerTest::errorDescriptions()
{
    QFETCH(int, which);
    QFETCH(QString, description);
    const PelkProcessError errors[] = {PelkProcessError::makeBinaryNotFound(QStringLiteral("pelkfocus")),
                                       PelkProcessError::makeNonZeroExit(1, QStringLiteral("  boom\n")),
                                       PelkProcessError::makeNonZeroExit(2, QStringLiteral(" \t\n")),
                                       PelkProcessError::makeCancelled()};
    QCOMPARE(errors[which].description(), description);
}

void ProcessRunnerTest::errorDescriptionsFollowTheInterfaceLanguage()
{
    PelkLanguage::setCurrent(PelkLanguage::tr);
    QCOMPARE(PelkProcessError::makeCancelled().description(), QString::fromUtf8("İşlem iptal edildi."));
    QCOMPARE(PelkProcessError::makeBinaryNotFound(QStringLiteral("pelkfocus")).description(),
             QString::fromUtf8("Gerekli 'pelkfocus' aracı bulunamadı."));
    // The fallback sentence is English in every language.
    QCOMPARE(PelkProcessError::makeNonZeroExit(2, QString()).description(), QStringLiteral("Process exited with code 2."));
    // The language is a global setting, and errorDescriptions compares against English texts.
    PelkLanguage::setCurrent(PelkLanguage::en);
}

// Files are added from the lowest priority upwards, so each new one must win over those already
// there: PATH, then the extra folders, then the bundle folder, then its bin subfolder.
void ProcessRunnerTest::locatorOrder()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("pelk-locator-probe");
    const QString bundle = dir.filePath(QStringLiteral("bundle"));
    const QString extra = dir.filePath(QStringLiteral("extra"));
    const QString onPath = dir.filePath(QStringLiteral("path"));
    writeExecutable(onPath + u'/' + name);
    // The stray colons make empty PATH elements, which a shell would read as the current folder.
    // The lookup has to get past them to the real entry.
    PathGuard guard(("::" + onPath + ":").toUtf8());

    QCOMPARE(PelkBinaryLocator::locate(name, std::nullopt, {}), onPath + u'/' + name);
    writeExecutable(extra + u'/' + name);
    QCOMPARE(PelkBinaryLocator::locate(name, std::nullopt, {dir.filePath(QStringLiteral("none")), extra}), extra + u'/' + name);
    writeExecutable(bundle + u'/' + name);
    QCOMPARE(PelkBinaryLocator::locate(name, bundle, {extra}), bundle + u'/' + name);
    QCOMPARE(PelkBinaryLocator::locate(name, PelkBundle({}, bundle), {extra}), bundle + u'/' + name);
    // Resources compiled into the program are no folder to run anything from.
    QCOMPARE(PelkBinaryLocator::locate(name, PelkBundle(), {extra}), extra + u'/' + name);
    writeExecutable(bundle + QStringLiteral("/bin/") + name);
    QCOMPARE(PelkBinaryLocator::locate(name, bundle, {extra}), bundle + QStringLiteral("/bin/") + name);
    // PATH holds no `sh` at this point, so the answer comes from a system folder the locator
    // searches on its own.
    QCOMPARE(PelkBinaryLocator::locate(QStringLiteral("sh"), std::nullopt, {}), QStringLiteral("/usr/bin/sh"));
}

void ProcessRunnerTest::locatorSkipsRelativePathAndNonPrograms()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("pelkfocus");
    // A planted program in the current folder, reachable only through
    // relative PATH elements.
    writeExecutable(dir.filePath(name));
    const QString oldCwd = QDir::currentPath();
    // Relative elements resolve against the current folder, so it has to be the one holding the
    // planted program for this check to mean anything.
    QDir::setCurrent(dir.path());
    {
        PathGuard guard(".:bin:./:");
        QCOMPARE(PelkBinaryLocator::locate(name, std::nullopt, {}), std::optional<QString>());
    }
    // Restored before `dir` is destroyed, which would otherwise remove the folder the process is
    // standing in.
    QDir::setCurrent(oldCwd);

    // A folder and a non-executable file of the right name are passed over.
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    const QString third = dir.filePath(QStringLiteral("third"));
    // Folders normally carry execute bits too, so a test of permissions alone would take this one
    // for a program.
    QDir().mkpath(first + u'/' + name);
    writeExecutable(second + u'/' + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeExecutable(third + u'/' + name);
    PathGuard guard((first + u':' + second + u':' + third).toUtf8());
    QCOMPARE(PelkBinaryLocator::locate(name, std::nullopt, {}), third + u'/' + name);
}

QTEST_GUILESS_MAIN(ProcessRunnerTest)
#include "tst_processrunner.moc"
