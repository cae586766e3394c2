// The CLI as a real subprocess over a workspace file it may not read: every
// command that reads the workspace says why on standard error and exits 1,
// and nothing is moved, replaced or written beside the file. The denial is
// the kernel's own (see DeniedRead.h), so it holds when the suite runs as
// root. The zone is pinned; the refusal comes before any clock is read
// (the clock pinning library cannot share its state with another user).
#include "DeniedRead.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "services/SharedProductivityStore.h"

#include <QDir>
#include <QtTest>

namespace {

const QDateTime kPinnedNow = QDateTime(QDate(2026, 12, 14), QTime(6, 30), Qt::UTC);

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
        PelkTest::TempHome home;
        const QString folder = home.dataHome() + QStringLiteral("/QuespoOn/SharedProductivity");
        const QString path = folder + QStringLiteral("/workspace.json");
        {
            SharedProductivityStore store(folder, [] { return kPinnedNow; },
                                          [] { return Calendar(PelkTest::zone("Europe/Istanbul")); });
            store.mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
                w.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Valid task")).pinned().build());
            });
        }
        const QByteArray original = PelkTest::readFile(path);
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);

        PelkTest::ProcessResult r;
        {
            PelkTest::DeniedRead denied(path);
            const QStringList command = PelkTest::DeniedRead::command(QStringLiteral(PELKTASK_CLI_PATH), arguments);
            r = PelkTest::runProcess(command.first(), command.mid(1),
                                     {QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_DATA_HOME=") + home.dataHome(),
                                      QStringLiteral("XDG_CONFIG_HOME=") + home.configHome(),
                                      QStringLiteral("XDG_CACHE_HOME=") + home.cacheHome(),
                                      QStringLiteral("TZ=Europe/Istanbul"),
                                      QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")});
        }
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("Cannot read %1: Permission denied\n").arg(path));
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(PelkTest::readFile(path), original);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(CliDeniedReadTest)
#include "tst_cli_denied_read.moc"
