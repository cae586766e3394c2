// PelkTask as a real process on a private X server, session bus and home,
// with the workspace going wrong under it: the file emptied or cut short by
// another process, saves that fail, a quit that cannot save, a sibling's
// command that reloads, and a signal during a long start. Tasks are typed
// into quick capture through XTEST; what happened is read back from the
// files (with python3's json), the log and standard error; an export is
// made through the file dialog by keys.

#include "AppProcessRun.h"
#include "TestSupport.h"

#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace PelkTest;

namespace {

QString titles(const QString &path)
{
    return pythonJson(path, QStringLiteral("[t['title'] for t in d['tasks']]"));
}

} // namespace

class TestShellKeepsWorkspace : public PelkTest::AppProcessRun {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { requireRealApp(); }

    void init() { setUpHome(); }
    void cleanup() { tearDown(); }

    // Another process empties the file or cuts it short; the next capture
    // writes the 30 tasks the app holds plus the new one, and the bad bytes
    // are kept aside.
    void fileGoneBadUnderTheApp_data()
    {
        QTest::addColumn<bool>("emptied");
        QTest::newRow("emptied") << true;
        QTest::newRow("cut in half") << false;
    }
    void fileGoneBadUnderTheApp()
    {
        QFETCH(bool, emptied);
        startApp();
        const QByteArray demo = PelkTest::readFile(workspacePath());
        const QByteArray bad = emptied ? QByteArray() : demo.left(demo.size() / 2);
        PelkTest::writeFile(workspacePath(), bad);

        capture(QStringLiteral("After the damage"));
        QVERIFY2(waitFor([this] { return pythonJson(workspacePath(), QStringLiteral("len(d['tasks'])")) == QStringLiteral("31"); }),
                 qPrintable(titles(workspacePath())));
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("d['tasks'][0]['title']")), QStringLiteral("After the damage"));
        const QStringList aside = QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(PelkTest::readFile(workspaceDirectory() + u'/' + aside.first()), bad);
        // The log names the copy (its folder as the log's redaction writes it).
        QVERIFY(waitFor([&] { return PelkTest::readFile(logPath()).contains("Unreadable workspace kept as "); }));
        QVERIFY(PelkTest::readFile(logPath()).contains(aside.first().toUtf8()));
        stopApp();
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("len(d['tasks'])")), QStringLiteral("31"));
    }

    // A capture whose save fails stays in the app and lands once the file
    // can be written: with the next capture, or at quit.
    void failedSaveLandsLater_data()
    {
        QTest::addColumn<bool>("atQuit");
        QTest::newRow("with the next change") << false;
        QTest::newRow("at quit") << true;
    }
    void failedSaveLandsLater()
    {
        QFETCH(bool, atQuit);
        startApp();
        capture(QStringLiteral("Alpha task"));
        QVERIFY2(waitFor([this] { return titles(workspacePath()).contains(QStringLiteral("Alpha task")); }),
                 qPrintable(titles(workspacePath())));

        refuseWrites();
        const QByteArray before = PelkTest::readFile(workspacePath());
        capture(QStringLiteral("Bravo task"));
        QVERIFY(waitFor([this] { return PelkTest::readFile(logPath()).contains("Could not save the workspace"); }));
        QCOMPARE(PelkTest::readFile(workspacePath()), before);
        QVERIFY(QDir(lockPath()).removeRecursively());

        if (atQuit) {
            stopApp();
            QCOMPARE(pythonJson(workspacePath(), QStringLiteral("[t['title'] for t in d['tasks']][:2]")),
                     QStringLiteral("['Bravo task', 'Alpha task']"));
            return;
        }
        capture(QStringLiteral("Charlie task"));
        QVERIFY2(waitFor([this] { return titles(workspacePath()).contains(QStringLiteral("Charlie task")); }),
                 qPrintable(titles(workspacePath())));
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("[t['title'] for t in d['tasks']][:3]")),
                 QStringLiteral("['Charlie task', 'Bravo task', 'Alpha task']"));
        stopApp();
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("len(d['tasks'])")), QStringLiteral("33"));
    }

    // The quit save cannot be written: the workspace goes to a recovery file
    // beside it, named on standard error and in the log, and the next start
    // says it is there. A newer version's file stays exactly as it was.
    void quitThatCannotSaveKeepsARecoveryCopy_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::newRow("writes refused") << false;
        QTest::newRow("the file became a newer version's") << true;
    }
    void quitThatCannotSaveKeepsARecoveryCopy()
    {
        QFETCH(bool, newer);
        startApp();
        if (newer)
            PelkTest::writeFile(workspacePath(), R"({"schemaVersion": 99, "tasks": [{"status": "someday"}]})");
        else
            refuseWrites();
        const QByteArray before = PelkTest::readFile(workspacePath());
        capture(QStringLiteral("Kept for later"));
        QVERIFY(waitFor([this] { return PelkTest::readFile(logPath()).contains("Could not save the workspace"); }));
        stopApp();
        QCOMPARE(PelkTest::readFile(workspacePath()), before);

        const QStringList kept = QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.recovered-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString recovered = workspaceDirectory() + u'/' + kept.first();
        QVERIFY2(m_stderr.contains(recovered.toUtf8()), m_stderr.constData());
        QVERIFY(PelkTest::readFile(logPath()).contains(kept.first().toUtf8()));
        QCOMPARE(pythonJson(recovered, QStringLiteral("(len(d['tasks']), d['tasks'][0]['title'])")),
                 QStringLiteral("(31, 'Kept for later')"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(recovered).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));

        QDir(lockPath()).removeRecursively();
        QFile::remove(logPath());
        startApp();
        QVERIFY(waitFor([&] {
            const QByteArray log = PelkTest::readFile(logPath());
            return log.contains("Unsaved changes of an earlier session are kept in ") && log.contains(kept.first().toUtf8());
        }));
        stopApp();
    }

    // A sibling's command reloads the workspace through the app's one load
    // path: a later quit writes nothing over what the command-line tool
    // wrote (the tool runs without a bus here, so the app is not told), and
    // a file found unreadable then keeps its bytes and is reported.
    void siblingCommandReloadsThroughTheOneLoadPath()
    {
        startApp();
        const int before = pythonJson(statusPath(), QStringLiteral("d['openTodayCount']")).toInt();
        QCOMPARE(cliWithoutBus({QStringLiteral("add"), QStringLiteral("First from the tool today")}).exitCode, 0);
        sendRefreshFromFocus();
        QVERIFY(waitFor([&] { return pythonJson(statusPath(), QStringLiteral("d['openTodayCount']")).toInt() == before + 1; }));
        QCOMPARE(cliWithoutBus({QStringLiteral("add"), QStringLiteral("Second from the tool")}).exitCode, 0);
        const QByteArray written = PelkTest::readFile(workspacePath());
        stopApp();
        QCOMPARE(PelkTest::readFile(workspacePath()), written);
    }

    void siblingCommandMeetsAnUnreadableFile()
    {
        startApp();
        const QByteArray demo = PelkTest::readFile(workspacePath());
        const QByteArray bad = demo.left(demo.size() / 2);
        PelkTest::writeFile(workspacePath(), bad);
        sendRefreshFromFocus();
        QVERIFY(waitFor([this] { return PelkTest::readFile(logPath()).contains("Unreadable workspace kept as"); }));
        const QStringList aside = QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(PelkTest::readFile(workspaceDirectory() + u'/' + aside.first()), bad);
        stopApp();
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("len(d['tasks'])")), QStringLiteral("30"));
    }

    // A start held up in its load (a slow disk, a network home) ends on a
    // signal without going on with the start: nothing written, no live
    // files, never "launched". strace holds the workspace file's open for
    // ten seconds, time enough for a busy machine to see it there and send
    // the signal; the thread it holds can only die once they are over,
    // so what tells the two apart is what the app does after them.
    void signalDuringALongStart()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("needs strace");
        if (PelkTest::runProcess(strace, {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                          QStringLiteral("true")}).exitCode != 0)
            QSKIP("this machine does not let strace trace a child");
        const QByteArray before = PelkTest::readFile(workspacePath());
        const QString trace = m_home->path() + QStringLiteral("/strace.out");
        startApp(false, strace,
                 {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), trace, QStringLiteral("-P"), workspacePath(),
                  QStringLiteral("-e"), QStringLiteral("trace=openat"), QStringLiteral("-e"),
                  QStringLiteral("inject=openat:delay_enter=10000000"), appPath()});
        // strace writes the call as it enters it, before the delay: the app
        // is then in its load, with its signal handling in place.
        qint64 appPid = 0;
        QVERIFY2(waitFor([&] {
            const QByteArray line = PelkTest::readFile(trace);
            appPid = line.left(line.indexOf(' ')).toLongLong();
            return appPid > 0 && line.contains("workspace.json");
        }), PelkTest::readFile(trace).constData());
        ::kill(pid_t(appPid), SIGTERM);
        QVERIFY2(m_app.waitForFinished(PelkTest::stateWaitMs), "still running a minute after SIGTERM");
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        QVERIFY2(!PelkTest::readFile(logPath()).contains("launched"), PelkTest::readFile(logPath()).constData());
        QCOMPARE(PelkTest::readFile(workspacePath()), before);
        QVERIFY(QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.*-*")}, QDir::Files).isEmpty());
        QVERIFY(!QFile::exists(statusPath()));
    }

    // The Markdown report exported from the studio by its shortcut, through
    // the file dialog, to a link the user keeps (a report in a synced
    // folder), written away from the window's thread: the file the link leads
    // to gets the report and keeps its permissions, the link stays a link.
    void exportThroughTheDialogFollowsALink()
    {
        SharedProductivityStore(workspaceDirectory()).mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
            w.settings.startInMenuBarOnly = false;
        });
        const QString target = m_home->path() + QStringLiteral("/synced/report.md");
        const QString link = m_home->path() + QStringLiteral("/report-link.md");
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        PelkTest::writeFile(target, "old");
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(target, link));
        startApp();

        QString studio;
        QVERIFY(PelkTest::waitFor([&] {
            studio = visibleWindow(QStringLiteral("^PelkTask — "));
            return !studio.isEmpty();
        }));
        // Keys pressed before the studio holds the keyboard are lost.
        QVERIFY(PelkTest::waitFor([&] {
            PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), studio});
            return PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("getwindowfocus")}).out.trimmed() == studio.toUtf8();
        }));
        QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+e")}), 0);
        QString dialog;
        QVERIFY(PelkTest::waitFor([&] {
            dialog = visibleWindow(QStringLiteral("^Export$"));
            return !dialog.isEmpty();
        }));
        QVERIFY(PelkTest::waitFor([&] {
            return PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("getwindowfocus")}).out.trimmed() == dialog.toUtf8();
        }));
        QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}), 0);
        QCOMPARE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), link}), 0);
        QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
        // The dialog asks before a file already there is replaced.
        QString question;
        QVERIFY(PelkTest::waitFor([&] {
            question = visibleWindows(QStringLiteral("^Export$")).value(1);
            return !question.isEmpty();
        }));
        QVERIFY(PelkTest::waitFor([&] {
            return PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("getwindowfocus")}).out.trimmed() == question.toUtf8();
        }));
        QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("alt+y")}), 0);

        QVERIFY2(PelkTest::waitFor([&] { return PelkTest::readFile(target).startsWith("# "); }),
                 PelkTest::readFile(target).left(200).constData());
        QVERIFY(QFileInfo(link).isSymLink());
        // Owner, group and others (the "user" bits repeat the owner's for us).
        QCOMPARE(QFile::permissions(target) & 0xf0ff, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        stopApp();
    }

private:
    static int xdotool(const QStringList &arguments) { return PelkTest::runProcess(PelkTest::xdotool(), arguments).exitCode; }

    // The visible windows whose names match `pattern`, oldest first.
    static QStringList visibleWindows(const QString &pattern)
    {
        const PelkTest::ProcessResult found = PelkTest::runProcess(
            PelkTest::xdotool(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
        return found.exitCode == 0 ? QString::fromUtf8(found.out.trimmed()).split(u'\n') : QStringList();
    }
    static QString visibleWindow(const QString &pattern) { return visibleWindows(pattern).value(0); }

    PelkTest::ProcessResult cliWithoutBus(const QStringList &arguments)
    {
        return PelkTest::runProcess(QStringLiteral(PELKTASK_CLI_PATH), arguments,
                                    m_environment + QStringList{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")});
    }

    void sendRefreshFromFocus()
    {
        PelkSuiteCommandBus commands(telemetryDirectory());
        QVERIFY(commands.send(PelkSuiteCommandKind::taskRefreshFromFocus, PelkSuiteApp::pelkFocus, PelkSuiteApp::pelkTask,
                              std::nullopt, std::nullopt, std::nullopt, false, false));
    }
};

QTEST_GUILESS_MAIN(TestShellKeepsWorkspace)
#include "tst_shell_keeps_workspace_xvfb_dbus.moc"
