// scripts/run.sh, the README's "build and run" command, with stand-ins for
// cmake, ninja and dpkg-query that log their calls: it configures only a
// tree that has no build files yet (configuring again throws away nothing,
// but costs seconds on every run), brings a configured tree up to date with
// ninja alone, and then hands its arguments to the program it built.
// Beside it, the set-up scripts' apt-get (scripts/apt-wait.sh) with a
// stand-in apt-get: it waits for another package manager's lock.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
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

    // The set-up scripts' apt-get, beside another package manager that
    // holds the lock (a desktop's automatic updates): Debian 12's apt-get
    // update fails at once on the lists lock whatever the lock timeout says,
    // so it is tried again, and the run says once that it waits; installs
    // wait through apt's own lock timeout. A lock held past the wait fails
    // with apt's own words.
    void packageLockIsWaitedFor_data()
    {
        QTest::addColumn<int>("busyUpdates"); // how many updates find the lock taken
        QTest::addColumn<QString>("wait");    // PELK_APT_LOCK_WAIT_SECONDS
        QTest::addColumn<int>("status");
        QTest::newRow("let go after two tries") << 2 << QStringLiteral("300") << 0;
        QTest::newRow("held past the wait") << 1000 << QStringLiteral("3") << 100;
    }
    void packageLockIsWaitedFor()
    {
        QFETCH(int, busyUpdates);
        QFETCH(QString, wait);
        QFETCH(int, status);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = dir.path() + QStringLiteral("/bin");
        const QByteArray log = QFile::encodeName(dir.path() + QStringLiteral("/apt.log"));
        QVERIFY(QDir().mkpath(bin));
        PelkTest::writeShellScript(bin + QStringLiteral("/sudo"), "exec \"$@\"\n");
        PelkTest::writeShellScript(
            bin + QStringLiteral("/apt-get"),
            "echo \"apt-get $*\" >> '" + log + "'\n"
            "case \" $* \" in *\" update \"*)\n"
            "  n=$(grep -c ' update' '" + log + "')\n"
            "  if [ \"$n\" -le " + QByteArray::number(busyUpdates) + " ]; then\n"
            "    echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)' >&2; exit 100\n"
            "  fi;;\n"
            "esac\n");
        const PelkTest::ProcessResult run = PelkTest::runProcess(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral(". \"$0\"; apt_get update -qq && apt_get install -y -qq --no-install-recommends nginx-light"),
             QStringLiteral(PELK_SOURCE_DIR "/scripts/apt-wait.sh")},
            {QStringLiteral("PATH=") + bin + QStringLiteral(":/usr/bin:/bin"),
             QStringLiteral("PELK_APT_LOCK_WAIT_SECONDS=") + wait});
        QCOMPARE(run.exitCode, status);
        const QString said = QString::fromUtf8(run.err);
        QCOMPARE(said.count(QStringLiteral("Waiting for")), 1);
        const QStringList calls = QString::fromUtf8(PelkTest::readFile(QFile::decodeName(log))).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &call : calls)
            QVERIFY2(call.contains(QStringLiteral("-o DPkg::Lock::Timeout=") + wait), qPrintable(call));
        if (status == 0) {
            QCOMPARE(calls.size(), busyUpdates + 2);
            QVERIFY(calls.last().contains(QStringLiteral(" install -y -qq --no-install-recommends nginx-light")));
        } else {
            QVERIFY2(said.contains(QStringLiteral("E: Could not get lock /var/lib/apt/lists/lock")), qPrintable(said));
            QVERIFY(!calls.last().contains(QStringLiteral(" install ")));
        }
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_run_script.moc"
