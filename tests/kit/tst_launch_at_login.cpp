/*
 * Checks that launching at login is switched by writing and removing a desktop entry in the
 * autostart folder of a temporary home. The first tests go through the real file: on, read back,
 * on again, off, and then a check of the entry by outside readers. The table tests need no file,
 * as they feed entryText() and entryTextIsEnabled() directly to pin down the quoting and the on or
 * off rule. init() must run first, since the entry's path depends on both the home and the
 * application name.
 */
#include "foundation/PelkLaunchAtLogin.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

class LaunchAtLoginTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void switchingWritesReadsBackAndRemovesTheEntry();
    void entryIsAValidDesktopFile();
    void execQuotesAwkwardPaths_data();
    void execQuotesAwkwardPaths();
    void enabledStateFollowsTheEntryText_data();
    void enabledStateFollowsTheEntryText();
    void unwritableFolderReportsFailure();

private:
    // Held by pointer so that init() can replace the home before each test and each data row.
    std::unique_ptr<PelkTest::TempHome> m_home;
};

void LaunchAtLoginTest::init()
{
    m_home = std::make_unique<PelkTest::TempHome>();
    QCoreApplication::setApplicationName(QStringLiteral("PelkTask"));
}

void LaunchAtLoginTest::switchingWritesReadsBackAndRemovesTheEntry()
{
    // The file name uses the application name in lower case, PelkTask becoming pelktask.
    const QString path = m_home->configHome() + QStringLiteral("/autostart/com.quespoon.pelktask.desktop");
    QCOMPARE(PelkLaunchAtLogin::entryPath(QStringLiteral("PelkTask")), path);
    QVERIFY(!PelkLaunchAtLogin::isEnabled());

    QVERIFY(PelkLaunchAtLogin::setEnabled(true));
    QVERIFY(QFile::exists(path));
    QVERIFY(PelkLaunchAtLogin::isEnabled());
    const QByteArray text = PelkTest::readFile(path);
    // The line end is part of the search, so nothing may follow the closing quote. The path is
    // quoted even when it has no blank in it.
    QVERIFY(text.contains(QByteArray(QByteArray("Exec=\"") + QCoreApplication::applicationFilePath().toUtf8() + "\"\n")));
    // Switching on again simply rewrites the entry.
    QVERIFY(PelkLaunchAtLogin::setEnabled(true));
    QVERIFY(PelkLaunchAtLogin::isEnabled());

    QVERIFY(PelkLaunchAtLogin::setEnabled(false));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!PelkLaunchAtLogin::isEnabled());
    // Switching off when there is no entry counts as success.
    QVERIFY(PelkLaunchAtLogin::setEnabled(false));
}

void LaunchAtLoginTest::entryIsAValidDesktopFile()
{
    const QString path = PelkLaunchAtLogin::entryPath(QStringLiteral("PelkTask"));
    QVERIFY(PelkLaunchAtLogin::setEnabled(true, path, QStringLiteral("PelkTask"), QStringLiteral("/opt/Pelk Task/bin/pelk%task")));

    // An independent reader sees the keys a session manager needs.
    const auto parsed = PelkTest::runProcess(PelkTest::systemPython(),
        {QStringLiteral("-c"), QStringLiteral("import configparser,sys\n"
                                              "c=configparser.RawConfigParser(); c.optionxform=str; c.read(sys.argv[1])\n"
                                              "e=c['Desktop Entry']\n"
                                              "print(e['Type']); print(e['Name']); print(e['Exec'])"),
         path});
    QCOMPARE(parsed.exitCode, 0);
    QCOMPARE(parsed.out, QByteArray("Application\nPelkTask\n\"/opt/Pelk Task/bin/pelk%%task\"\n"));

    // The optional tool comes last, so the checks above have already run when the test is skipped.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    const auto validated = PelkTest::runProcess(validator, {path});
    // Any output fails the test, even with exit code 0, so mere warnings count too.
    QVERIFY2(validated.exitCode == 0 && validated.out.isEmpty(), validated.out.constData());
}

void LaunchAtLoginTest::execQuotesAwkwardPaths_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QByteArray>("execLine");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/pelktask") << QByteArray("Exec=\"/usr/bin/pelktask\"");
    // Two layers of escaping meet here. Quoting puts a backslash before the dollar sign, and the
    // desktop file's string rules then double that backslash, so the file holds two of them. A
    // backslash in the path, as in the row for /x\y, ends up as four.
    QTest::newRow("space and dollar") << QStringLiteral("/home/a b/$HOME/app") << QByteArray("Exec=\"/home/a b/\\\\$HOME/app\"");
    QTest::newRow("quote and backtick") << QStringLiteral("/x/\"q\"/`id`") << QByteArray("Exec=\"/x/\\\\\"q\\\\\"/\\\\`id\\\\`\"");
    QTest::newRow("backslash") << QStringLiteral("/x\\y") << QByteArray("Exec=\"/x\\\\\\\\y\"");
    // A percent sign starts a field code in Exec, so a literal one is doubled.
    QTest::newRow("field-code look-alike") << QStringLiteral("/x/%f") << QByteArray("Exec=\"/x/%%f\"");
}

void LaunchAtLoginTest::execQuotesAwkwardPaths()
{
    QFETCH(QString, executable);
    QFETCH(QByteArray, execLine);
    const QByteArray text = PelkLaunchAtLogin::entryText(QStringLiteral("PelkTask"), executable);
    // Compares whole lines, so a correct piece inside a longer line is not enough.
    QVERIFY2(text.split('\n').contains(execLine), text.constData());
}

void LaunchAtLoginTest::enabledStateFollowsTheEntryText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    const QByteArray ours = PelkLaunchAtLogin::entryText(QStringLiteral("PelkTask"), QStringLiteral("/usr/bin/pelktask"));
    QTest::newRow("as written") << ours << true;
    // Appended at the end, the key belongs to the last group of the entry.
    QTest::newRow("hidden by the user") << ours + "Hidden=true\n" << false;
    QTest::newRow("switched off in the session settings")
        << QByteArray(ours).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false") << false;
    // Type and Exec count only inside the Desktop Entry group.
    QTest::newRow("keys of another group") << QByteArray("[Other]\nType=Application\nExec=x\n") << false;
    QTest::newRow("no command") << QByteArray("[Desktop Entry]\nType=Application\nName=x\n") << false;
    QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nExec=x\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void LaunchAtLoginTest::enabledStateFollowsTheEntryText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QCOMPARE(PelkLaunchAtLogin::entryTextIsEnabled(text), enabled);
}

void LaunchAtLoginTest::unwritableFolderReportsFailure()
{
    // A file where the autostart folder should be.
    QFile blocker(m_home->configHome() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!PelkLaunchAtLogin::setEnabled(true));
    QVERIFY(!PelkLaunchAtLogin::isEnabled());
}

QTEST_GUILESS_MAIN(LaunchAtLoginTest)
#include "tst_launch_at_login.moc"
