// A running app learns of CLI changes: `pelktask add` posts the
// workspace-changed signal with its own pid before it exits. The program
// reaches the session bus through a module it loads only then, so it maps no
// Qt D-Bus itself, and the module is found beside it in the build tree, in
// an installed prefix and in that prefix moved elsewhere.
#include "services/PelkDistributedNotification.h"
#include "services/SharedProductivityStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class CliSignalTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_moved; // bin/pelktask of an installed prefix, moved after installing
    QString m_alone; // the same program without the module beside it

    // The clock and zone every run sees; announcing does not depend on them.
    static QStringList pinned()
    {
        return {QStringLiteral("TZ=Europe/Istanbul"),
                QStringLiteral("LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"),
                QStringLiteral("FAKETIME=@2026-12-14 09:30:00"), QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC=1"),
                QStringLiteral("FAKETIME_DONT_RESET=1")};
    }
    static void addPrograms(const QString &built, const QString &moved)
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("build tree") << built;
        QTest::newRow("installed, prefix moved") << moved;
    }

private Q_SLOTS:
    void initTestCase();
    void mapsNoQtDBus_data() { addPrograms(QStringLiteral(PELKTASK_CLI_PATH), m_moved); }
    void mapsNoQtDBus();
    void addAnnouncesTheChangeWithItsPid_data() { addPrograms(QStringLiteral(PELKTASK_CLI_PATH), m_moved); }
    void addAnnouncesTheChangeWithItsPid();
    void withoutTheModuleTheChangeIsStillSaved();
};

void CliSignalTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString stage = m_root.path() + QStringLiteral("/stage");
    const auto result = PelkTest::runProcess(
        QStringLiteral("cmake"),
        {QStringLiteral("--install"), QStringLiteral(PELK_BINARY_DIR), QStringLiteral("--component"), QStringLiteral("cli"),
         QStringLiteral("--prefix"), stage},
        {}, {}, 120000);
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY(QDir().rename(stage, m_root.path() + QStringLiteral("/moved")));
    m_moved = m_root.path() + QStringLiteral("/moved/bin/pelktask");
    QVERIFY(QDir().mkpath(m_root.path() + QStringLiteral("/alone/bin")));
    m_alone = m_root.path() + QStringLiteral("/alone/bin/pelktask");
    QVERIFY(QFile::copy(m_moved, m_alone));
}

namespace {
// Nothing but a marker sent now: the bus daemon hands on what an ended
// process sent before what this one sends after it, so once the marker is
// in, anything the command announced would be in too.
void expectOnlyTheMarker(QStringList &objects)
{
    const QString marker = QStringLiteral("marker-after-the-command");
    QVERIFY(PelkDistributedNotification::post(SharedProductivityStore::workspaceDidChangeNotification, marker));
    QTRY_VERIFY_WITH_TIMEOUT(objects.contains(marker), PelkTest::stateWaitMs);
    QCOMPARE(objects, QStringList{marker});
}
} // namespace

void CliSignalTest::mapsNoQtDBus()
{
    QFETCH(QString, program);
    const auto ldd = PelkTest::runProcess(QStringLiteral("ldd"), {program});
    QCOMPARE(ldd.exitCode, 0);
    QVERIFY2(ldd.out.contains("libQt6Core.so"), ldd.out.constData());
    QVERIFY2(!ldd.out.contains("libQt6DBus") && !ldd.out.contains("libdbus-1"), ldd.out.constData());
}

void CliSignalTest::addAnnouncesTheChangeWithItsPid()
{
    QFETCH(QString, program);
    PelkTest::TempHome home;
    QStringList objects;
    PelkDistributedNotification observer(SharedProductivityStore::workspaceDidChangeNotification,
                                         [&](const std::optional<QString> &object) { objects << object.value_or("<none>"); });
    if (!observer.isObserving())
        QSKIP("no session bus");
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : pinned())
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    cli.setProcessEnvironment(env);
    cli.start(program, {QStringLiteral("add"), QStringLiteral("Signal me")});
    QVERIFY(cli.waitForStarted());
    const QString pid = QString::number(cli.processId());
    QVERIFY(cli.waitForFinished(PelkTest::stateWaitMs));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardError(), QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(objects.contains(pid), PelkTest::stateWaitMs);
    // Reading commands announce nothing.
    objects.clear();
    QProcess list;
    list.setProcessEnvironment(env);
    list.start(program, {QStringLiteral("list")});
    QVERIFY(list.waitForFinished(PelkTest::stateWaitMs));
    expectOnlyTheMarker(objects);
}

// A missing module costs the announcement, never the change: the task is
// saved, the exit status is that of a saved change, and one line says why.
void CliSignalTest::withoutTheModuleTheChangeIsStillSaved()
{
    PelkTest::TempHome home;
    QStringList objects;
    PelkDistributedNotification observer(SharedProductivityStore::workspaceDidChangeNotification,
                                         [&](const std::optional<QString> &object) { objects << object.value_or("<none>"); });
    const auto add = PelkTest::runProcess(m_alone, {QStringLiteral("add"), QStringLiteral("Saved anyway")}, pinned());
    QCOMPARE(add.exitCode, 0);
    QVERIFY2(add.out.startsWith("Added ["), add.out.constData());
    QCOMPARE(add.err.count('\n'), 1);
    QVERIFY2(add.err.startsWith("pelktask: the session bus module ") && add.err.contains("cannot be loaded"),
             add.err.constData());
    const auto list = PelkTest::runProcess(m_alone, {QStringLiteral("list"), QStringLiteral("--all")}, pinned());
    QCOMPARE(list.exitCode, 0);
    QVERIFY2(list.out.contains("Saved anyway"), list.out.constData());
    QCOMPARE(list.err, QByteArray());
    expectOnlyTheMarker(objects);
}

QTEST_GUILESS_MAIN(CliSignalTest)
#include "tst_cli_signal_dbus.moc"
