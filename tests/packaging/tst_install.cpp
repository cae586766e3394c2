// Installs the built tree into a private prefix and checks it the way the
// desktop and the suite see it: the file list, the desktop-entry and AppStream
// validators, the icons, and the suite's own "installed" and launch rules.
#include "TestSupport.h"
#include "suite/PelkDesktopEntry.h"
#include "suite/PelkSuiteApp.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The slots share one installed tree: initTestCase fills it once and the others read it.
// QTemporaryDir deletes it with the test object.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Empty until initTestCase sets it. Qt Test runs that before the _data slots, so they may call
    // installed() too.
    QString m_prefix;

    QString installed(const QString &relative) const { return m_prefix + u'/' + relative; }

private Q_SLOTS:
    // If this fails, Qt Test skips the remaining tests, so they need not check that the install
    // worked.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A subfolder, so that other paths under m_root stay outside the installed tree.
        m_prefix = m_root.path() + QStringLiteral("/stage");
        // Installing does not build: PELK_BINARY_DIR must already hold a finished build.
        const auto result = PelkTest::runProcess(QStringLiteral("cmake"),
                                                 {QStringLiteral("--install"), QStringLiteral(PELK_BINARY_DIR),
                                                  QStringLiteral("--prefix"), m_prefix},
                                                 {}, {}, 120000);
        QVERIFY2(result.exitCode == 0, result.err.constData());
    }

    void installsEveryFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("app") << "bin/PelkTask" << true;
        QTest::newRow("cli") << "bin/pelktask" << true;
        QTest::newRow("desktop entry") << "share/applications/com.quespoon.pelktask.desktop" << false;
        QTest::newRow("metainfo") << "share/metainfo/com.quespoon.pelktask.metainfo.xml" << false;
        // This row is a folder, not a file.
        QTest::newRow("catalogues") << "share/pelktask/Localizations" << false;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            // One arg() call replaces both %1 marks, so 16 gives 16x16.
            const QString path = QStringLiteral("share/icons/hicolor/%1x%1/apps/com.quespoon.pelktask.png").arg(size);
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size))) << path << false;
        }
    }
    void installsEveryFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(installed(path));
        QVERIFY2(info.exists(), qPrintable(path));
        // Folders usually carry the execute bit as well, hence isFile(): Localizations yields
        // false as its row expects. A data file installed as executable fails too.
        QCOMPARE(info.isExecutable() && info.isFile(), executable);
    }

    void passesTheDesktopValidators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop-file-validate")
            << "desktop-file-validate" << QStringList{installed(QStringLiteral("share/applications/com.quespoon.pelktask.desktop"))};
        // --no-net keeps the result independent of a network connection.
        QTest::newRow("appstreamcli")
            << "appstreamcli"
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           installed(QStringLiteral("share/metainfo/com.quespoon.pelktask.metainfo.xml"))};
    }
    void passesTheDesktopValidators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // QSKIP ends the current row alone, so the other validator still runs.
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP("validator not installed (scripts/packages.txt installs it)");
        const auto result = PelkTest::runProcess(program, arguments);
        // Both streams are shown, since a validator may report on either.
        QVERIFY2(result.exitCode == 0, QByteArray(result.out + result.err).constData());
    }

    // What a desktop's keyboard settings or launcher runs for the entry's
    // Quick Capture action: the installed program itself, with the option.
    void quickCaptureActionRunsTheInstalledProgram()
    {
        // Prints the action's name, then the words of Exec one per line. Interpolation is off so
        // percent codes stay literal, optionxform keeps the case of keys, and strict rejects
        // duplicates. A missing group or key raises, which gives a non-zero exit.
        const QString script = QStringLiteral(
            "import configparser, shlex, sys\n"
            "p = configparser.RawConfigParser(interpolation=None, strict=True)\n"
            "p.optionxform = str\n"
            "p.read(sys.argv[1], encoding='utf-8')\n"
            "assert p['Desktop Entry']['Actions'] == 'quick-capture;', p['Desktop Entry'].get('Actions')\n"
            "a = p['Desktop Action quick-capture']\n"
            "print(a['Name'])\n"
            "print('\\n'.join(shlex.split(a['Exec'])))\n");
        const auto result = PelkTest::runProcess(
            PelkTest::systemPython(),
            {QStringLiteral("-c"), script, installed(QStringLiteral("share/applications/com.quespoon.pelktask.desktop"))});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        const QStringList lines = QString::fromUtf8(result.out).trimmed().split(u'\n');
        // One name plus exactly two command words; an additional argument in Exec would fail here.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("Quick Capture"));
        // Canonical paths make the comparison hold when the temporary folder is reached through a
        // symbolic link.
        QCOMPARE(QFileInfo(lines.at(1)).canonicalFilePath(),
                 QFileInfo(installed(QStringLiteral("bin/PelkTask"))).canonicalFilePath());
        QCOMPARE(lines.at(2), QStringLiteral("--quick-capture"));
    }

    // Independent check of the icons: the PNG header read by python3, not Qt.
    void iconsDecodeAtTheirSize()
    {
        // After the 8-byte signature come the chunk's length and type, 4 bytes each, so width and
        // height start at byte 16, big-endian. Depth 8 with colour type 6 means RGBA at 8 bits per
        // channel.
        const QString script = QStringLiteral(
            "import struct, sys, glob\n"
            "for size in (16, 22, 24, 32, 48, 64, 128, 256, 512):\n"
            "    p = sys.argv[1] + '/share/icons/hicolor/%dx%d/apps/com.quespoon.pelktask.png' % (size, size)\n"
            "    d = open(p, 'rb').read()\n"
            "    assert d[:8] == b'\\x89PNG\\r\\n\\x1a\\n', p\n"
            "    w, h, depth, colour = struct.unpack('>IIBB', d[16:26])\n"
            "    assert (w, h, depth, colour) == (size, size, 8, 6), (p, w, h, depth, colour)\n"
            "print('ok')\n");
        const auto result = PelkTest::runProcess(PelkTest::systemPython(), {QStringLiteral("-c"), script, m_prefix});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out.trimmed(), QByteArray("ok"));
    }

    void suiteFindsTheInstalledAppAndLaunchesTheStagedProgram()
    {
        const QString applications = installed(QStringLiteral("share/applications"));
        // The folder is passed in directly here, so this half does not depend on the environment.
        const auto entry = PelkSuiteApp(PelkSuiteApp::pelkTask).installedURL({applications});
        QVERIFY(entry.has_value());
        QCOMPARE(QFileInfo(*entry).fileName(), QStringLiteral("com.quespoon.pelktask.desktop"));
        const auto command = PelkDesktopEntry::commandLine(*entry);
        QVERIFY(command.has_value());
        // The first word of the command is the program; it must lead into the staged tree, not to
        // a copy elsewhere on the machine.
        QCOMPARE(QFileInfo(command->first()).canonicalFilePath(), QFileInfo(installed(QStringLiteral("bin/PelkTask"))).canonicalFilePath());

        // Through the environment, as a sibling application looks it up.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.path() + QStringLiteral("/empty-home")));
        // These variables hold for the whole process and are not restored, so a slot added after
        // this one would see them. XDG_DATA_HOME names a folder that is not created, which keeps
        // the user's own entries out. XDG_DATA_DIRS takes the share folder, not
        // share/applications.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(installed(QStringLiteral("share"))));
        QVERIFY(PelkSuiteApp(PelkSuiteApp::pelkTask).isInstalled());
        // Shows that the lookup tells applications apart and that entries from the real system do
        // not leak in.
        QVERIFY(!PelkSuiteApp(PelkSuiteApp::pelkFocus).isInstalled());
    }
};

// Runs with QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
