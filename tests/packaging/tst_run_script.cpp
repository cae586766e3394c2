// scripts/run.sh, the README's "build and run" command, with stand-ins for
// cmake, ninja and dpkg-query that log their calls: it configures only a
// tree that has no build files yet (configuring again throws away nothing,
// but costs seconds on every run), brings a configured tree up to date with
// ninja alone, and then hands its arguments to the program it built.
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestRunScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void configuresOnlyATreeWithoutBuildFiles_data()
    {
        QTest::addColumn<QStringList>("present"); // files in the build folder before the run
        QTest::addColumn<QStringList>("calls");   // the stand-ins' log, in order
        const QString configure = QStringLiteral("cmake -S %ROOT% -B %BUILD% -G Ninja");
        const QString build = QStringLiteral("cmake --build %BUILD% --parallel");
        const QString cli = QStringLiteral("pelktask list --all");
        QTest::newRow("no build folder") << QStringList{} << QStringList{configure, build, cli};
        QTest::newRow("a configure that was cut short")
            << QStringList{QStringLiteral("CMakeCache.txt")} << QStringList{configure, build, cli};
        QTest::newRow("a configured tree")
            << QStringList{QStringLiteral("CMakeCache.txt"), QStringLiteral("build.ninja")}
            << QStringList{QStringLiteral("ninja -C %BUILD%"), cli};
    }
    void configuresOnlyATreeWithoutBuildFiles()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, calls);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.path() + QStringLiteral("/calls.log");
        const QString bin = dir.path() + QStringLiteral("/bin");
        const QString buildDir = dir.path() + QStringLiteral("/build");
        QVERIFY(QDir().mkpath(bin));
        // Each stand-in writes its name and arguments as one line; cmake's
        // build step also makes the program that run.sh then starts.
        const QByteArray logLine = "echo \"$(basename \"$0\") $*\" >> '" + QFile::encodeName(log) + "'\n";
        PelkTest::writeShellScript(bin + QStringLiteral("/ninja"), logLine);
        PelkTest::writeShellScript(bin + QStringLiteral("/dpkg-query"), "printf 'install ok installed'\n");
        PelkTest::writeShellScript(bin + QStringLiteral("/cmake"),
                                   logLine + "if [ \"$1\" = --build ]; then mkdir -p \"$2/src/cli\"; "
                                             "printf '#!/bin/sh\\necho \"pelktask $*\" >> \"%s\"\\n' '"
                                       + QFile::encodeName(log) + "' > \"$2/src/cli/pelktask\"; "
                                                                  "chmod +x \"$2/src/cli/pelktask\"; fi\n");
        if (!present.isEmpty()) {
            QVERIFY(QDir().mkpath(buildDir + QStringLiteral("/src/cli")));
            for (const QString &name : present)
                PelkTest::writeFile(buildDir + u'/' + name, "");
            PelkTest::writeShellScript(buildDir + QStringLiteral("/src/cli/pelktask"),
                                       "echo \"pelktask $*\" >> '" + QFile::encodeName(log) + "'\n");
        }

        const QString root = QStringLiteral(PELK_SOURCE_DIR);
        const PelkTest::ProcessResult run = PelkTest::runProcess(
            root + QStringLiteral("/scripts/run.sh"), {QStringLiteral("list"), QStringLiteral("--all")},
            {QStringLiteral("PATH=") + bin + QStringLiteral(":/usr/bin:/bin"), QStringLiteral("PELK_BUILD_DIR=") + buildDir,
             QStringLiteral("PELK_CMAKE_ARGS=")});
        QVERIFY2(run.exitCode == 0, run.err.constData());

        QStringList logged = QString::fromUtf8(PelkTest::readFile(log)).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(logged.size(), calls.size());
        for (qsizetype i = 0; i < calls.size(); ++i) {
            QString expected = calls.at(i);
            expected.replace(QStringLiteral("%ROOT%"), root).replace(QStringLiteral("%BUILD%"), buildDir);
            QVERIFY2(logged.at(i).startsWith(expected), qPrintable(logged.at(i) + QStringLiteral(" / ") + expected));
        }
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_run_script.moc"
