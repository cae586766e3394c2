// PelkTask as a real process on a private X server, session bus and home,
// over the 30-task demo workspace, where what it holds has nowhere to go:
// the file taken away with nothing else to write, another writer starting a
// new file in its place (with no file watch too: the user's watch limit used
// up, made so by a preload), another program held in the middle of
// rewriting the file (in place, as a sync tool, in pieces, under the lock),
// a lock another process never lets go, a full disk at quit, a logout while
// the workspace's folder does not answer, and a title of 200 MB. Tasks are
// typed into quick capture through XTEST; what happened is read back from
// the files (python3's json), the other writer's own count, the log,
// standard error and the exit status.

#include "AppProcessRun.h"
#include "OtherWriter.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <string_view>
#include <sys/stat.h>

using namespace PelkTest;

namespace {

int taskCount(const QString &path)
{
    return pythonJson(path, QStringLiteral("len(d['tasks'])")).toInt();
}

QString titles(const QString &path)
{
    return pythonJson(path, QStringLiteral("[t['title'] for t in d['tasks']]"));
}

// Whether the file holds `head` once, followed by exactly `count` bytes
// `fill` and then `tail`. The file is mapped, not read: the test never holds
// a copy of it.
bool holdsRunOnce(const QString &path, const QByteArray &head, char fill, qint64 count, const QByteArray &tail)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return false;
    const std::string_view text(reinterpret_cast<const char *>(mapped), size_t(file.size()));
    const std::string_view h(head.constData(), size_t(head.size()));
    const size_t at = text.find(h);
    if (at == std::string_view::npos || text.find(h, at + 1) != std::string_view::npos)
        return false;
    const size_t start = at + h.size();
    const size_t end = text.find_first_not_of(fill, start);
    return end != std::string_view::npos && qint64(end - start) == count
        && text.substr(end, size_t(tail.size())) == std::string_view(tail.constData(), size_t(tail.size()));
}


// The files set aside anywhere in the test's home: copies of an unreadable
// workspace moved aside, of damaged text, and recovery copies.
QStringList setAside(const QString &home)
{
    QStringList found;
    QDirIterator it(home, {QStringLiteral("*.unreadable-*"), QStringLiteral("*.damaged-*"), QStringLiteral("*.recovered-*")},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace

class TestShellNeverDrops : public PelkTest::AppProcessRun {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { requireRealApp(); }

    void init() { setUpHome({QStringLiteral("XDG_SESSION_TYPE=x11"), QStringLiteral("WAYLAND_DISPLAY=")}); }
    void cleanup()
    {
        if (m_lockHolder.state() != QProcess::NotRunning) {
            m_lockHolder.kill();
            m_lockHolder.waitForFinished();
        }
        tearDown();
    }

    // The file (or its folder) goes while the app runs and nothing else
    // happens: the app writes its 30 tasks back as soon as it notices, says
    // so once, and a logout's SIGTERM right after leaves them in the file.
    void fileTakenAwayIsWrittenBackAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << QStringLiteral("deleted");
        QTest::newRow("renamed away") << QStringLiteral("renamed");
        QTest::newRow("folder removed") << QStringLiteral("folder");
    }
    void fileTakenAwayIsWrittenBackAtOnce()
    {
        QFETCH(QString, how);
        startApp();
        const QString away = dataHome() + QStringLiteral("/workspace.json.synced-away");
        if (how == u"deleted")
            QVERIFY(QFile::remove(workspacePath()));
        else if (how == u"renamed")
            QVERIFY(QFile::rename(workspacePath(), away));
        else
            QVERIFY(QDir(workspaceDirectory()).removeRecursively());

        QVERIFY2(waitFor([this] { return QFile::exists(workspacePath()) && taskCount(workspacePath()) == 30; }),
                 QFile::exists(workspacePath()) ? qPrintable(titles(workspacePath())) : "no workspace file");
        QVERIFY(waitFor([this] { return readFile(logPath()).contains("The workspace file was missing"); }));
        stopApp();
        QCOMPARE(taskCount(workspacePath()), 30);
        QCOMPARE(readFile(logPath()).count("The workspace file was missing"), 1);
        if (how == u"renamed")
            QCOMPARE(taskCount(away), 30);
    }

    // The file goes, the command-line tool starts a new one with its own
    // task before the app notices (the app is stopped meanwhile, as a busy
    // machine can hold it), then the user captures: the file keeps the
    // tool's task, the 30 the app held and the capture.
    void newFileInItsPlaceKeepsBoth()
    {
        startApp();
        const pid_t pid = pid_t(m_app.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QVERIFY(QFile::remove(workspacePath()));
        const ProcessResult add = runProcess(QStringLiteral(PELKTASK_CLI_PATH),
                                             {QStringLiteral("add"), QStringLiteral("From the tool")}, m_environment);
        QCOMPARE(add.exitCode, 0);
        QCOMPARE(taskCount(workspacePath()), 1);
        QCOMPARE(::kill(pid, SIGCONT), 0);

        capture(QStringLiteral("Mine after it"));
        const auto whole = [this] {
            const QString all = titles(workspacePath());
            return taskCount(workspacePath()) == 32 && all.contains(QStringLiteral("From the tool"))
                && all.contains(QStringLiteral("Mine after it"));
        };
        QVERIFY2(waitFor(whole), qPrintable(titles(workspacePath())));
        QVERIFY(waitFor([this] { return readFile(logPath()).contains("replaced by a new one"); }));
        stopApp();
        QVERIFY2(whole(), qPrintable(titles(workspacePath())));
    }

    // No file watch: the file is deleted and the command-line tool starts a
    // new one with one task. The app tells that new start from its own file
    // by what the two hold, and writes its 30 tasks back beside the tool's.
    void newStartWithoutAFileWatchKeepsBoth()
    {
        const QString refused = m_home->path() + QStringLiteral("/watch-refused");
        m_environment << QStringLiteral("LD_PRELOAD=" PELK_NO_FILE_WATCH_PATH)
                      << QStringLiteral("PELK_NO_FILE_WATCH_SEEN=") + refused;
        startApp();
        QVERIFY2(QFile::exists(refused), "the app never asked for a watch");
        QVERIFY(QFile::remove(workspacePath()));
        const ProcessResult add = runProcess(QStringLiteral(PELKTASK_CLI_PATH),
                                             {QStringLiteral("add"), QStringLiteral("From the tool")}, m_environment);
        QCOMPARE(add.exitCode, 0);
        const auto whole = [this] {
            return QFile::exists(workspacePath()) && taskCount(workspacePath()) == 31
                && titles(workspacePath()).contains(QStringLiteral("From the tool"));
        };
        QVERIFY2(waitFor(whole), qPrintable(titles(workspacePath())));
        stopApp();
        QVERIFY2(whole(), qPrintable(titles(workspacePath())));
    }

    // Another program rewrites the file beside the idle app and is held in
    // the middle of it: the file cut to nothing (in place), half of a new
    // file (a sync tool), half of its pieces, or, under the lock, before it
    // has read anything. The user captures then, and the writer goes on
    // only once the app has read the file so (or, under the lock, has given
    // up waiting for it once). Nothing is lost: the file ends with the
    // writer's edit, the capture and the 30 tasks, nothing is set aside,
    // and no failed save is told.
    void otherWriterHeldMidWriteLosesNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("locking");
        QTest::addColumn<QString>("step");
        QTest::newRow("in place, cut") << QStringLiteral("in-place") << false << QStringLiteral("cut");
        QTest::newRow("sync tool, half written") << QStringLiteral("whole-file") << false << QStringLiteral("half");
        QTest::newRow("in pieces, half of them") << QStringLiteral("pieces") << false << QStringLiteral("piece 10");
        QTest::newRow("under the lock") << QStringLiteral("in-place") << true << QStringLiteral("locked");
    }
    void otherWriterHeldMidWriteLosesNothing()
    {
        QFETCH(QString, way);
        QFETCH(bool, locking);
        QFETCH(QString, step);
        startApp();
        QStringList arguments{way, QStringLiteral("--rounds"), QStringLiteral("1")};
        if (locking)
            arguments << QStringLiteral("--lock") << lockPath();
        OtherWriter writer(workspacePath(), arguments);
        QVERIFY(writer.started());
        // Typed before the writer starts: the file is left cut short only
        // from Return until the app has read it, well inside the time after
        // which a file that stays so counts as damaged.
        QVERIFY(openCapturePanelWithKeyboard());
        const QString line = QStringLiteral("Captured mid-write");
        QCOMPARE(runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), line}).exitCode, 0);
        QVERIFY(writer.goOnTo(step));
        QCOMPARE(runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
        if (locking) {
            // The save waits for the lock, gives up after its wait, and is
            // to try again quietly: the writer lets go only then.
            const qint64 pid = m_app.processId();
            QVERIFY(waitFor([pid] { return blockedOnFlock(pid); }));
            QVERIFY(waitFor([pid] { return !blockedOnFlock(pid); }));
        } else {
            QVERIFY(waitFor([&writer] { return writer.readAsLeft(); }));
        }
        QVERIFY(writer.finish());
        QCOMPARE(writer.edits(), 1);

        const QString edit = QStringLiteral("Writer edit 1");
        const auto whole = [&] {
            const QString all = titles(workspacePath());
            return taskCount(workspacePath()) == 31 && all.contains(edit) && all.contains(line);
        };
        QVERIFY2(waitFor([&] { return QFile::exists(workspacePath()) && whole(); }), qPrintable(titles(workspacePath())));
        stopApp();
        QVERIFY2(whole(), qPrintable(titles(workspacePath())));
        QCOMPARE(setAside(m_home->path()), QStringList());
        const QByteArray log = readFile(logPath());
        QVERIFY2(!log.contains("Could not save the workspace"), log.constData());
    }

    // Another process takes the workspace lock and never lets it go. A
    // capture leaves the panel at once (the UI thread never waits for the
    // lock), the file is never touched, and SIGTERM ends the app within a
    // few seconds with the capture in a recovery copy.
    void stuckLockNeverHoldsTheApp()
    {
        startApp();
        const QByteArray before = readFile(workspacePath());
        m_lockHolder.start(PelkTest::systemPython(),
                           {QStringLiteral("-c"),
                            QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'a')\nfcntl.flock(f,fcntl.LOCK_EX)\n"
                                           "print('held',flush=True)\ntime.sleep(600)"),
                            lockPath()});
        QVERIFY(m_lockHolder.waitForReadyRead(stateWaitMs));

        capture(QStringLiteral("Behind the stuck lock"));
        // Still answering: the panel opens and closes again at once.
        capture(QStringLiteral("Second behind it"));
        // Waited for a moment on the store's own thread, then told.
        QVERIFY(waitFor([this] { return readFile(logPath()).contains("another program held the lock"); }));
        QCOMPARE(readFile(workspacePath()), before);

        QElapsedTimer ending;
        ending.start();
        ::kill(pid_t(m_app.processId()), SIGTERM);
        QVERIFY(m_app.waitForFinished(stateWaitMs));
        // The app gives up the lock after a moment where the store would wait
        // a minute; a loaded machine takes seconds to end a process.
        QVERIFY2(ending.elapsed() < SharedProductivityStore::kDefaultLockTimeout.count() / 3,
                 qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        QCOMPARE(readFile(workspacePath()), before);
        const QStringList kept = QDir(workspaceDirectory()).entryList({QStringLiteral("workspace.json.recovered-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(pythonJson(workspaceDirectory() + u'/' + kept.first(), QStringLiteral("(len(d['tasks']), d['tasks'][0]['title'])")),
                 QStringLiteral("(32, 'Second behind it')"));
    }

    // The disk of the data home is full when the user quits with an unsaved
    // capture, as at a logout: the recovery copy goes where it outlives the
    // session (a folder of the user's own under /var/tmp, here the test's
    // stand-in), owner-only, before the runtime folder a logout empties; a
    // folder under that name someone else planted is never used. The copy
    // is named on standard error, and every start after says where it is,
    // the disk still full or not. When nowhere takes it, the exit status
    // says the change is lost.
    void fullDiskAtQuit_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a folder that outlives the session takes the copy") << QStringLiteral("persistent");
        // Each refused by one check alone: the link leads to an owner-only
        // folder of the user's, the other user's folder is owner-only.
        QTest::newRow("a planted link is passed over for the runtime folder") << QStringLiteral("planted");
        QTest::newRow("another user's folder is passed over for the runtime folder") << QStringLiteral("theirs");
        QTest::newRow("nowhere to keep it") << QStringLiteral("nowhere");
    }
    void fullDiskAtQuit()
    {
        QFETCH(QString, where);
        if (where == QStringLiteral("theirs") && ::geteuid() != 0)
            QSKIP("giving a folder to another user takes root");
        const QString runtime = m_home->path() + QStringLiteral("/run");
        const QString persistentRoot = m_home->path() + QStringLiteral("/var-tmp");
        const QString persistent = persistentRoot + QStringLiteral("/PelkTask-") + QString::number(::getuid());
        // The temporary folder an earlier version used is looked in too:
        // the test's own, not the machine's.
        const QString temporary = m_home->path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(persistentRoot) && QDir().mkpath(temporary));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (where == QStringLiteral("planted")) {
            // Someone made the name first, as a link to a folder of theirs.
            const QString theirs = m_home->path() + QStringLiteral("/theirs");
            QVERIFY(QDir().mkpath(theirs));
            QVERIFY(QFile::setPermissions(theirs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::link(theirs, persistent));
        } else if (where == QStringLiteral("theirs")) {
            // Made first by "nobody", owner-only.
            QVERIFY(QDir().mkpath(persistent));
            QVERIFY(QFile::setPermissions(persistent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QCOMPARE(::chown(QFile::encodeName(persistent).constData(), 65534, 65534), 0);
        }
        const QString full = m_home->path() + QStringLiteral("/disk-full");
        QStringList folders{dataHome()};
        if (where == QStringLiteral("nowhere"))
            folders << runtime << persistentRoot;
        m_environment << QStringLiteral("LD_PRELOAD=" PELK_FULL_DISK_PATH)
                      << QStringLiteral("PELK_FULL_DISK=") + folders.join(u':')
                      << QStringLiteral("PELK_FULL_DISK_WHILE=") + full << QStringLiteral("XDG_RUNTIME_DIR=") + runtime
                      << QStringLiteral("PELKTASK_PERSISTENT_TMPDIR=") + persistentRoot
                      << QStringLiteral("TMPDIR=") + temporary;
        startApp();
        const QByteArray before = readFile(workspacePath());
        writeFile(full, "");

        capture(QStringLiteral("Kept despite the full disk"));
        // A moment for the refused save: the log lives on the full disk too,
        // so no line of it tells when the save was tried.
        QTest::qWait(500);
        ::kill(pid_t(m_app.processId()), SIGTERM);
        QVERIFY(m_app.waitForFinished(stateWaitMs));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        const QByteArray err = m_app.readAllStandardError();
        QCOMPARE(readFile(workspacePath()), before);
        const QString folder = where == QStringLiteral("persistent") ? persistent : runtime + QStringLiteral("/PelkTask");
        const QStringList kept = QDir(folder).entryList({QStringLiteral("workspace.json.recovered-*")}, QDir::Files);
        if (where == QStringLiteral("nowhere")) {
            QVERIFY2(m_app.exitCode() != 0, err.constData());
            QVERIFY2(err.contains("no recovery copy could be written"), err.constData());
            QVERIFY(kept.isEmpty());
            return;
        }
        QCOMPARE(m_app.exitCode(), 0);
        QVERIFY2(kept.size() == 1, err.constData());
        if (where == QStringLiteral("planted"))
            QVERIFY(QDir(m_home->path() + QStringLiteral("/theirs")).isEmpty());
        if (where == QStringLiteral("theirs"))
            QVERIFY(QDir(persistent).isEmpty());
        const QString copy = folder + u'/' + kept.first();
        QVERIFY2(err.contains(copy.toUtf8()), err.constData());
        QCOMPARE(pythonJson(copy, QStringLiteral("(len(d['tasks']), d['tasks'][0]['title'])")),
                 QStringLiteral("(31, 'Kept despite the full disk')"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0700));

        // The next start, the disk still full (the log cannot be written):
        // standard error names the copy and says what to do with it.
        startApp(false);
        QByteArray said;
        QVERIFY2(waitFor([&] {
            said += m_app.readAllStandardError();
            return said.contains("Unsaved changes of an earlier session are kept in ") && said.contains(copy.toUtf8())
                && said.contains("open it in a text editor");
        }), said.constData());
        // Said before the app is fully up (its log cannot tell when that
        // is): this start is ended without asking how it quits.
        ::kill(pid_t(m_app.processId()), SIGTERM);
        QVERIFY(m_app.waitForFinished(stateWaitMs));
        QVERIFY(QFile::remove(full));
        // Once the copy is removed, a start says nothing of it.
        QVERIFY(QFile::remove(copy));
        // The start is known by its own "launched", not an earlier one's.
        QFile::remove(logPath());
        startApp();
        stopApp();
        QVERIFY2(!m_stderr.contains("earlier session"), m_stderr.constData());
    }

    // A logout while the workspace's folder does not answer (a network home
    // gone stale, a disk that takes seconds a call): the user captures, the
    // session manager sends SIGTERM and, its patience over, SIGKILL. Whatever
    // the disk does, the app ends by itself before that, with the capture
    // kept on a local disk (the test's stand-in for /var/tmp). Meanwhile
    // another program edits the file; the next start, the folder answering
    // again, puts the capture back into the file beside that edit and every
    // other task, and removes the copy. A capture made while the window
    // still says it is reading is kept alone, never as a whole workspace.
    void logoutWhileTheFolderHangs_data()
    {
        QTest::addColumn<QString>("secondsACall"); // empty: never, until the folder answers again
        QTest::addColumn<bool>("beforeTheFirstRead");
        QTest::newRow("a folder that never answers") << QString() << false;
        QTest::newRow("a folder that answers after 2 s a call") << QStringLiteral("2") << false;
        QTest::newRow("a folder that never answers, before the first read") << QString() << true;
    }
    void logoutWhileTheFolderHangs()
    {
        QFETCH(QString, secondsACall);
        QFETCH(bool, beforeTheFirstRead);
        const QString hanging = m_home->path() + QStringLiteral("/folder-hangs");
        m_environment << QStringLiteral("LD_PRELOAD=" PELK_HANGING_FOLDER_PATH)
                      << QStringLiteral("PELK_HANGING_FOLDER=") + workspaceDirectory()
                      << QStringLiteral("PELK_HANGING_FOLDER_WHILE=") + hanging;
        if (!secondsACall.isEmpty())
            m_environment << QStringLiteral("PELK_HANGING_FOLDER_SECONDS=") + secondsACall;
        const QByteArray before = readFile(workspacePath());
        if (beforeTheFirstRead)
            writeFile(hanging, "");
        startApp();
        writeFile(hanging, "");

        const QString typed = QStringLiteral("Typed before the logout");
        capture(typed);
        ::kill(pid_t(m_app.processId()), SIGTERM);
        // What a session manager gives a program that does not end: a
        // generous moment, then SIGKILL.
        constexpr int patienceMs = 20000;
        const bool endedByItself = m_app.waitForFinished(patienceMs);
        if (!endedByItself) {
            m_app.kill();
            m_app.waitForFinished();
        }
        const QByteArray err = m_app.readAllStandardError();
        QVERIFY(QFile::remove(hanging));
        // Nothing but the kept copy holds the capture: the file was never
        // reached.
        QCOMPARE(readFile(workspacePath()), before);
        QStringList holding;
        for (const QString &copy : setAside(m_home->path()))
            if (readFile(copy).contains(typed.toUtf8()))
                holding << copy;
        QVERIFY2(holding.size() == 1, err.constData());
        const QString copy = holding.first();
        QVERIFY2(copy.startsWith(m_home->path() + QStringLiteral("/PelkTask-")), qPrintable(copy));
        // What the session read goes with what it held; before the first
        // read it held the capture alone, and says so.
        QCOMPARE(pythonJson(copy, QStringLiteral("len(d['mine']['tasks'])")).toInt(), beforeTheFirstRead ? 1 : 31);
        QCOMPARE(pythonJson(copy, QStringLiteral("len(d['base']['tasks'])")).toInt(), beforeTheFirstRead ? 0 : 30);
        QCOMPARE(pythonJson(copy, QStringLiteral("d['readFromFile']")), beforeTheFirstRead ? QStringLiteral("False")
                                                                                           : QStringLiteral("True"));
        QVERIFY2(endedByItself, err.constData());
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        QVERIFY2(err.contains(copy.toUtf8()), err.constData());
        // Nothing says the save failed: whether it landed is for the next
        // start to tell.
        QVERIFY2(!err.contains("could not be saved"), err.constData());

        // Another program edits a task while the app is not running.
        QJsonDocument doc = QJsonDocument::fromJson(readFile(workspacePath()));
        QJsonObject root = doc.object();
        QJsonArray tasks = root.value(QStringLiteral("tasks")).toArray();
        QJsonObject edited = tasks.at(5).toObject();
        const QString editedTitle = QStringLiteral("Edited by another program");
        edited.insert(QStringLiteral("title"), editedTitle);
        tasks.replace(5, edited);
        root.insert(QStringLiteral("tasks"), tasks);
        writeFile(workspacePath(), QJsonDocument(root).toJson());

        // The next start, the folder answering again, puts the capture back
        // by itself and removes the copy once the file holds it.
        startApp();
        QVERIFY2(waitFor([&] { return titles(workspacePath()).contains(typed) && !QFile::exists(copy); }),
                 qPrintable(titles(workspacePath())));
        stopApp();
        QCOMPARE(taskCount(workspacePath()), 31);
        QVERIFY(titles(workspacePath()).contains(editedTitle));
        QCOMPARE(pythonJson(workspacePath(), QStringLiteral("d['settings']['startInMenuBarOnly']")), QStringLiteral("True"));
        QVERIFY2(!m_stderr.contains("earlier session"), m_stderr.constData());
    }

    // One task's title is 200 MB. The app starts with the studio open (the
    // title cut in every view, where laid out whole it took minutes or all
    // memory), takes a capture, and writes the title back whole with it.
    void hugeTitleIsShownCutAndKeptWhole()
    {
        constexpr qint64 size = 200 * 1000 * 1000;
        const QByteArray demo = readFile(workspacePath());
        // As the store writes it: sorted keys, a space before each colon.
        const QByteArray was = "\"title\" : \"Finalize landing page copy\"";
        const qsizetype at = demo.indexOf(was);
        QVERIFY(at > 0);
        {
            QFile out(workspacePath());
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray head = demo.left(at) + "\"title\" : \"HUGE<";
            head.replace("\"startInMenuBarOnly\" : true", "\"startInMenuBarOnly\" : false");
            out.write(head);
            const QByteArray block(4 << 20, 'x');
            for (qint64 left = size; left > 0; left -= block.size())
                QVERIFY(out.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
            out.write(QByteArray(">END\"") + demo.mid(at + was.size()));
        }
        QVERIFY(holdsRunOnce(workspacePath(), "HUGE<", 'x', size, ">END\""));

        // Reading 200 MB of JSON takes seconds of its own, more on a loaded
        // machine: the shared wait is a minute for that.
        startApp(false);
        QVERIFY2(waitFor([this] { return readFile(logPath()).contains("launched"); }),
                 qPrintable(QString::fromUtf8(m_app.readAllStandardError())));
        QVERIFY2(waitFor([] {
            return runProcess(xdotool(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                          QStringLiteral("^PelkTask — by QuespoOn$")}).exitCode == 0;
        }), "the studio never showed");
        // Every save writes the whole 200 MB again: the panel goes once that
        // is done, which a loaded machine takes seconds for.
        QVERIFY(openCapturePanelWithKeyboard());
        QCOMPARE(runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                                        QStringLiteral("Beside the huge one")}).exitCode, 0);
        QCOMPARE(runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("Return")}).exitCode, 0);
        QVERIFY(waitFor([] { return !capturePanelVisible(); }));
        // Saved while the app runs: a quit gives the disk a few seconds at
        // most, and a loaded machine may take longer to write 200 MB (what
        // the quit then keeps is another test's).
        QVERIFY(waitFor([this] { return holdsRunOnce(workspacePath(), "\"Beside the huge one", 'x', 0, "\""); }));
        stopApp();
        QVERIFY(holdsRunOnce(workspacePath(), "HUGE<", 'x', size, ">END\""));
        QVERIFY(holdsRunOnce(workspacePath(), "\"Beside the huge one", 'x', 0, "\""));
    }

private:
    QProcess m_lockHolder;
};

QTEST_GUILESS_MAIN(TestShellNeverDrops)
#include "tst_shell_never_drops_xvfb_dbus.moc"
