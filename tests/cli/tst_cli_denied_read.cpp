// The CLI as a real subprocess over a workspace file it may not read, or
// cannot read right now: every command that reads the workspace says why on
// standard error and exits 1, and nothing is moved, replaced or written
// beside the file. The denial is
// the kernel's own (see DeniedRead.h), so it holds when the suite runs as
// root. The zone is pinned; the refusal comes before any clock is read
// (the clock pinning library cannot share its state with another user).
#include "DeniedRead.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "services/SharedProductivityStore.h"

#include <QDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

const QDateTime kPinnedNow = QDateTime(QDate(2026, 12, 14), QTime(6, 30), Qt::UTC);

// A private home holding a workspace of one pinned task, and the
// environment a command runs in there.
struct Workspace {
    PelkTest::TempHome home;
    QString folder = home.dataHome() + QStringLiteral("/QuespoOn/SharedProductivity");
    QString path = folder + QStringLiteral("/workspace.json");

    Workspace()
    {
        SharedProductivityStore store(folder, [] { return kPinnedNow; },
                                      [] { return Calendar(PelkTest::zone("Europe/Istanbul")); });
        store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
            w.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Valid task")).pinned().build());
        });
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    QStringList env() const
    {
        return {QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_DATA_HOME=") + home.dataHome(),
                QStringLiteral("XDG_CONFIG_HOME=") + home.configHome(), QStringLiteral("XDG_CACHE_HOME=") + home.cacheHome(),
                QStringLiteral("TZ=Europe/Istanbul"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")};
    }
};

} // namespace

class CliDeniedReadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsRefuseAFileTheyMayNotRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("add") << QStringList{QStringLiteral("add"), QStringLiteral("Pay rent today")};
        QTest::newRow("list") << QStringList{QStringLiteral("list")};
        QTest::newRow("list --all --json") << QStringList{QStringLiteral("list"), QStringLiteral("--all"), QStringLiteral("--json")};
        QTest::newRow("done") << QStringList{QStringLiteral("done"), QStringLiteral("0")};
        QTest::newRow("timebox") << QStringList{QStringLiteral("timebox")};
        QTest::newRow("status") << QStringList{QStringLiteral("status")};
    }
    void commandsRefuseAFileTheyMayNotRead()
    {
        QFETCH(QStringList, arguments);
        Workspace ws;
        const QByteArray original = PelkTest::readFile(ws.path);
        const QStringList before = ws.files();

        PelkTest::ProcessResult r;
        {
            PelkTest::DeniedRead denied(ws.path);
            const QStringList command = PelkTest::DeniedRead::command(QStringLiteral(PELKTASK_CLI_PATH), arguments);
            r = PelkTest::runProcess(command.first(), command.mid(1), ws.env());
        }
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("Cannot read %1: Permission denied\n").arg(ws.path));
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(PelkTest::readFile(ws.path), original);
        QCOMPARE(ws.files(), before);
    }

    void transientReadErrorsAreNeverTakenForDamage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("how");
        // "preload": every open of the file after the first fails (the first
        // look passes, the read that counts does not); "prlimit": a real
        // descriptor limit, low enough that the open after the lock fails.
        const QStringList add{QStringLiteral("add"), QStringLiteral("Pay rent today")};
        QTest::newRow("add, too many open files") << add << EMFILE << "preload";
        QTest::newRow("list, stale handle") << QStringList{QStringLiteral("list")} << ESTALE << "preload";
        QTest::newRow("list --all --json, table full")
            << QStringList{QStringLiteral("list"), QStringLiteral("--all"), QStringLiteral("--json")} << ENFILE << "preload";
        QTest::newRow("done, timed out") << QStringList{QStringLiteral("done"), QStringLiteral("0")} << ETIMEDOUT << "preload";
        QTest::newRow("timebox, not connected") << QStringList{QStringLiteral("timebox")} << ENOTCONN << "preload";
        QTest::newRow("status, interrupted") << QStringList{QStringLiteral("status")} << EINTR << "preload";
        QTest::newRow("add under prlimit --nofile") << add << EMFILE << "prlimit";
    }
    // An error while opening or reading the file says nothing about what it
    // holds: the command says why and fails, and the file stays as it is.
    void transientReadErrorsAreNeverTakenForDamage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, error);
        QFETCH(QString, how);
        Workspace ws;
        const QByteArray original = PelkTest::readFile(ws.path);
        const QStringList before = ws.files();
        // An add that changed nothing repeats what was typed, so it is not lost.
        const QString refused =
            QStringLiteral("Cannot read %1: %2\n").arg(ws.path, QString::fromLocal8Bit(std::strerror(error)))
            + (arguments.first() == u"add"
                   ? QStringLiteral("The task was not added. What you typed was: ") + arguments.at(1) + u'\n'
                   : QString());
        const QStringList env = ws.env();
        const auto check = [&](const PelkTest::ProcessResult &r) {
            QCOMPARE(QString::fromUtf8(r.err), refused);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.out, QByteArray());
            QCOMPARE(PelkTest::readFile(ws.path), original);
            QCOMPARE(ws.files(), before);
        };
        if (how == u"preload") {
            check(PelkTest::runProcess(QStringLiteral(PELKTASK_CLI_PATH), arguments,
                                       env + QStringList{QStringLiteral("LD_PRELOAD=" PELK_FAILING_OPEN_PATH),
                                                         QStringLiteral("PELK_FAIL_OPEN_ERRNO=%1").arg(error),
                                                         QStringLiteral("PELK_FAIL_OPEN_AFTER=1")}));
            return;
        }
        if (PelkTest::runProcess(QStringLiteral("prlimit"), {QStringLiteral("--version")}).exitCode != 0)
            QSKIP("prlimit is not available");
        // The lowest limit the program loads with leaves it one descriptor:
        // the lock takes it, and the read after it fails. Every limit from
        // there up to the one the command runs through with is tried.
        int refusals = 0;
        for (int limit = 4; limit <= 64; ++limit) {
            const PelkTest::ProcessResult r = PelkTest::runProcess(
                QStringLiteral("prlimit"),
                QStringList{QStringLiteral("--nofile=%1").arg(limit), QStringLiteral(PELKTASK_CLI_PATH)} + arguments, env);
            if (r.exitCode == 127 && refusals == 0)
                continue; // too few for the program to be loaded at all
            if (r.exitCode == 0)
                break;
            check(r);
            if (QTest::currentTestFailed())
                return;
            ++refusals;
        }
        QVERIFY(refusals > 0);
    }
};

QTEST_GUILESS_MAIN(CliDeniedReadTest)
#include "tst_cli_denied_read.moc"
