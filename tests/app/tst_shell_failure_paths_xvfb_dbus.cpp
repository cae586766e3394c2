// PelkTask as a real process on a private X server, session bus and home,
// over the 30-task demo workspace, where another process takes the file
// away, writes beside a save that failed, or changes the workspace between
// a step and its undo. Tasks are typed into quick capture and the studio's
// keys pressed through XTEST; what happened is read back from the file
// (with python3's json) and the log.
//
// The other writer writes the file whole and without the lock, as a sync
// tool or a hand edit does; the app is never told of it.

#include "AppProcessRun.h"
#include "TestSupport.h"

#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace PelkTest;

namespace {

QString titles(const QString &path)
{
    return pythonJson(path, QStringLiteral("[t['title'] for t in d['tasks']]"));
}

int taskCount(const QString &path)
{
    return pythonJson(path, QStringLiteral("len(d['tasks'])")).toInt();
}

} // namespace

class TestShellFailurePaths : public PelkTest::AppProcessRun {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { requireRealApp(); }

    void init() { setUpHome({QStringLiteral("XDG_SESSION_TYPE=x11"), QStringLiteral("WAYLAND_DISPLAY=")}); }
    void cleanup() { tearDown(); }

    // The file deleted or renamed away while the app runs: the next capture
    // writes back the 30 tasks the app holds with the new one, and says so.
    void fileTakenAwayIsWrittenBack_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("deleted") << false;
        QTest::newRow("renamed away") << true;
    }
    void fileTakenAwayIsWrittenBack()
    {
        QFETCH(bool, renamed);
        startApp();
        const QByteArray demo = PelkTest::readFile(workspacePath());
        const QString away = workspaceDirectory() + QStringLiteral("/workspace.json.synced-away");
        QVERIFY(renamed ? QFile::rename(workspacePath(), away) : QFile::remove(workspacePath()));

        capture(QStringLiteral("After it went"));
        QVERIFY2(waitFor([this] { return QFile::exists(workspacePath()) && taskCount(workspacePath()) == 31; }),
                 QFile::exists(workspacePath()) ? qPrintable(titles(workspacePath())) : "no workspace file");
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("d['tasks'][0]['title']")), QStringLiteral("After it went"));
        QVERIFY(waitFor([this] { return PelkTest::readFile(logPath()).contains("The workspace file was missing"); }));
        if (renamed)
            QCOMPARE(PelkTest::readFile(away), demo);
        stopApp();
        QCOMPARE(taskCount(workspacePath()), 31);
    }

    // Another writer renames a task and adds one; the app's save fails; the
    // other writer renames the task again and deletes the one it added; the
    // app's next write keeps both of the other writer's changes.
    void failedSaveBesideAnotherWriter()
    {
        startApp();
        const QString theirs = pythonJson(workspacePath(), QStringLiteral("d['tasks'][3]['id']"));
        QString added;
        otherWriterWrites([&](TaskWorkspaceSnapshot &w) {
            for (PelkTaskItem &t : w.tasks)
                if (t.id.toString(QUuid::WithoutBraces).compare(theirs, Qt::CaseInsensitive) == 0)
                    t.title = QStringLiteral("Theirs v1");
            added = SharedProductivityStore::captureTask(w, QStringLiteral("Added by them"), TaskStatus::todo,
                                                         QDateTime::currentDateTimeUtc(), Calendar::current())
                        ->id.toString(QUuid::WithoutBraces);
        });

        refuseWrites();
        capture(QStringLiteral("Mine while refused"));
        QVERIFY(waitFor([this] { return PelkTest::readFile(logPath()).contains("Could not save the workspace"); }));
        otherWriterWrites([&](TaskWorkspaceSnapshot &w) {
            for (PelkTaskItem &t : w.tasks)
                if (t.id.toString(QUuid::WithoutBraces).compare(theirs, Qt::CaseInsensitive) == 0)
                    t.title = QStringLiteral("Theirs v2");
            w.tasks.removeIf([&](const PelkTaskItem &t) { return t.title == QStringLiteral("Added by them"); });
        });
        QVERIFY(QDir(lockPath()).removeRecursively());

        capture(QStringLiteral("Next of mine"));
        QVERIFY2(waitFor([this] { return titles(workspacePath()).contains(QStringLiteral("Next of mine")); }),
                 qPrintable(titles(workspacePath())));
        const QString expression = QStringLiteral("([t['title'] for t in d['tasks'] if t['id'].lower() == '%1'], "
                                                  "'Added by them' in [t['title'] for t in d['tasks']], "
                                                  "[t['title'] for t in d['tasks']][:2], len(d['tasks']))")
                                       .arg(theirs.toLower());
        QCOMPARE(pythonJson(workspacePath(), expression),
                 QStringLiteral("(['Theirs v2'], False, ['Next of mine', 'Mine while refused'], 32)"));
        stopApp();
        QCOMPARE(pythonJson(workspacePath(), expression),
                 QStringLiteral("(['Theirs v2'], False, ['Next of mine', 'Mine while refused'], 32)"));
    }

    // Auto-timebox in the studio, a task added by the command-line tool (the
    // app hears of it and reloads), then undo and redo from the keyboard:
    // the time blocks go and come back, the tool's task stays throughout.
    void undoAndRedoKeepAnotherWritersTask()
    {
        startApp();
        QVERIFY(waitFor([this] { return studioShown(); }));
        const int blocksBefore = blockCount();
        const int openToday = pythonJson(statusPath(), QStringLiteral("d['openTodayCount']")).toInt();
        pressInStudio(QStringLiteral("ctrl+shift+b"));
        QVERIFY(waitFor([&] { return blockCount() > blocksBefore; }));
        const int blocksAfter = blockCount();

        const PelkTest::ProcessResult add =
            PelkTest::runProcess(QStringLiteral(PELKTASK_CLI_PATH),
                                 {QStringLiteral("add"), QStringLiteral("From the CLI meanwhile today")}, m_environment);
        QCOMPARE(add.exitCode, 0);
        // The app shows it: its live status counts one more task for today.
        QVERIFY(waitFor([&] { return pythonJson(statusPath(), QStringLiteral("d['openTodayCount']")).toInt() == openToday + 1; }));
        const auto toolsTask = [this] { return titles(workspacePath()).contains(QStringLiteral("From the CLI meanwhile")); };
        QVERIFY(toolsTask());

        pressInStudio(QStringLiteral("ctrl+z"));
        QVERIFY2(waitFor([&] { return blockCount() == blocksBefore; }), qPrintable(QString::number(blockCount())));
        QVERIFY(toolsTask());
        pressInStudio(QStringLiteral("ctrl+shift+z"));
        QVERIFY2(waitFor([&] { return blockCount() == blocksAfter; }), qPrintable(QString::number(blockCount())));
        QVERIFY(toolsTask());
        stopApp();
        QCOMPARE(blockCount(), blocksAfter);
        QVERIFY(toolsTask());
    }

    // An error while opening the file (too many open files, a network home
    // gone stale) is not damage: the app keeps its capture unsaved, moves
    // nothing aside, writes nothing over the file, and saves once the file
    // can be read again. The errors are injected into the app's own opens.
    void readErrorsLeaveTheFileAndAreRetried_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("too many open files") << int(EMFILE);
        QTest::newRow("stale network handle") << int(ESTALE);
    }
    void readErrorsLeaveTheFileAndAreRetried()
    {
        QFETCH(int, error);
        const QString failing = m_home->path() + QStringLiteral("/opens-fail");
        m_environment << QStringLiteral("LD_PRELOAD=" PELK_FAILING_OPEN_PATH)
                      << QStringLiteral("PELK_FAIL_OPEN_ERRNO=") + QString::number(error)
                      << QStringLiteral("PELK_FAIL_OPEN_WHILE=") + failing;
        startApp();
        const QByteArray demo = PelkTest::readFile(workspacePath());
        PelkTest::writeFile(failing, "");

        capture(QStringLiteral("Mine during the error"));
        // The log writes the path's slashes escaped: the reason alone is enough.
        const auto refused = [&] {
            const QByteArray log = PelkTest::readFile(logPath());
            return log.contains("Could not save the workspace: Cannot read ") && log.contains(std::strerror(error));
        };
        QVERIFY2(waitFor(refused), PelkTest::readFile(logPath()).constData());
        QCOMPARE(PelkTest::readFile(workspacePath()), demo);
        QCOMPARE(QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.*-*")}, QDir::Files), QStringList());

        QVERIFY(QFile::remove(failing));
        // Saved by the retry, without another change.
        QVERIFY2(waitFor([this] { return taskCount(workspacePath()) == 31; }), qPrintable(titles(workspacePath())));
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("d['tasks'][0]['title']")), QStringLiteral("Mine during the error"));
        QCOMPARE(QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.*-*")}, QDir::Files), QStringList());
        stopApp();
        QCOMPARE(taskCount(workspacePath()), 31);
    }

private:
    int blockCount() const { return pythonJson(workspacePath(), QStringLiteral("len(d['timeBlocks'])")).toInt(); }

    bool studioShown() const
    {
        return pythonJson(statusPath(), QStringLiteral("'studioWindowFrame' in d")) == QStringLiteral("True");
    }

    // Reads the file, changes it and puts it back whole by a rename.
    void otherWriterWrites(const std::function<void(TaskWorkspaceSnapshot &)> &change)
    {
        std::optional<TaskWorkspaceSnapshot> w =
            TaskWorkspaceSnapshot::decode(PelkTest::readFile(workspacePath()), QDateTime::currentDateTimeUtc());
        QVERIFY(w);
        change(*w);
        const QString temporary = workspacePath() + QStringLiteral(".sync-tmp");
        PelkTest::writeFile(temporary, w->encode());
        // One step, as the app's own writes: the file is never missing in
        // between (QFile::rename would not replace it).
        QCOMPARE(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(workspacePath()).constData()), 0);
    }

    void pressInStudio(const QString &keys)
    {
        const PelkTest::ProcessResult focused = PelkTest::runProcess(
            xdotool(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^PelkTask — by QuespoOn$"), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
        QCOMPARE(focused.exitCode, 0);
        QCOMPARE(PelkTest::runProcess(xdotool(), {QStringLiteral("key"), keys}).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestShellFailurePaths)
#include "tst_shell_failure_paths_xvfb_dbus.moc"
