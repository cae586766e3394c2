// A running app learns of CLI changes: `pelktask add` posts the
// workspace-changed signal with its own pid before it exits.
#include "services/PelkDistributedNotification.h"
#include "services/SharedProductivityStore.h"

#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

class CliSignalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addAnnouncesTheChangeWithItsPid();
};

void CliSignalTest::addAnnouncesTheChangeWithItsPid()
{
    PelkTest::TempHome home;
    QStringList objects;
    PelkDistributedNotification observer(SharedProductivityStore::workspaceDidChangeNotification,
                                         [&](const std::optional<QString> &object) { objects << object.value_or("<none>"); });
    if (!observer.isObserving())
        QSKIP("no session bus");
    QProcess cli;
    cli.start(QStringLiteral(PELKTASK_CLI_PATH), {QStringLiteral("add"), QStringLiteral("Signal me")});
    QVERIFY(cli.waitForStarted());
    const QString pid = QString::number(cli.processId());
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(objects.contains(pid), 5000);
    // Reading commands announce nothing.
    objects.clear();
    QProcess list;
    list.start(QStringLiteral(PELKTASK_CLI_PATH), {QStringLiteral("list")});
    QVERIFY(list.waitForFinished(20000));
    QTest::qWait(300);
    QVERIFY(objects.isEmpty());
}

QTEST_GUILESS_MAIN(CliSignalTest)
#include "tst_cli_signal_dbus.moc"
