/*
 * Runs the CLI through PelkTest::runCli and checks exit code, standard output and error output for
 * usage, version and unknown commands. The usage text is pinned once as literal bytes; later tests
 * compare with PelkTaskCLIMain::usageText(), so a wording change has to be made in that one
 * literal. The version line is checked twice: as a function of its two parts, and as printed with
 * the build's own macros.
 */
#include "PelkTaskCLIBuildInfo.h"
#include "PelkTaskCLIMain.h"
#include "TestSupport.h"

#include <QtTest>

class CliUsageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usageIsByteExact();
    void helpWordsAndVersion_data();
    void helpWordsAndVersion();
    void versionLineFormat_data();
    void versionLineFormat();
    void unknownCommandIsCaseSensitive();
};

void CliUsageTest::usageIsByteExact()
{
    // The dash and the multiplication sign are written as UTF-8 byte escapes, so the check does
    // not depend on this source file's encoding. The blank after each escape also ends it.
    const QByteArray expected =
        "pelktask \xE2\x80\x94 Companion CLI for PelkTask \xC3\x97 PelkFocus (shared PelkFocusCore)\n"
        "\n"
        "Usage:\n"
        "  pelktask add \"<text>\"              Natural-language quick capture (#Proj @tag !1 ~45m today)\n"
        "  pelktask list [--today|--overdue|--inbox|--all|--json]\n"
        "  pelktask done <id-prefix>          Complete a task (auto-recurs & unblocks dependents)\n"
        "  pelktask focus [next|<id-prefix>] [--minutes N]\n"
        "                                     Launch PelkFocus Mini HUD directly on a task\n"
        "  pelktask timebox                   Auto-Timebox today's unscheduled tasks\n"
        "  pelktask status [--json]           Combined PelkTask + PelkFocus live telemetry\n"
        "  pelktask --version                 Show installed CLI version\n";
    const auto r = PelkTest::runCli({});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected);
    QVERIFY(r.err.isEmpty());
}

void CliUsageTest::helpWordsAndVersion_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("isVersion");
    for (const char *w : {"help", "--help", "-h"})
        QTest::newRow(w) << w << false;
    for (const char *w : {"version", "--version", "-v"})
        QTest::newRow(w) << w << true;
}

void CliUsageTest::helpWordsAndVersion()
{
    QFETCH(QString, word);
    QFETCH(bool, isVersion);
    // The second argument shows that extra words after a help or version word are ignored.
    const auto r = PelkTest::runCli({word, "ignored"});
    QCOMPARE(r.exitCode, 0);
    // An empty build number gives the fixed fallback line, as in the "no build" row below.
    if (isVersion)
        QCOMPARE(r.out, QByteArray(PELK_BUILD_NUMBER).isEmpty()
                            ? QByteArray("pelktask 1.1.0\n")
                            : QByteArray("pelktask " PELK_SHORT_VERSION " (build " PELK_BUILD_NUMBER ")\n"));
    else
        QCOMPARE(QString::fromUtf8(r.out), PelkTaskCLIMain::usageText());
}

void CliUsageTest::versionLineFormat_data()
{
    QTest::addColumn<QString>("shortVersion");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("line");
    QTest::newRow("both") << "2.4.1" << "318" << "pelktask 2.4.1 (build 318)";
    // One missing part discards the other too: 2.4.1 without a build prints 1.1.0.
    QTest::newRow("no build") << "2.4.1" << "" << "pelktask 1.1.0";
    QTest::newRow("no version") << "" << "318" << "pelktask 1.1.0";
}

void CliUsageTest::versionLineFormat()
{
    QFETCH(QString, shortVersion);
    QFETCH(QString, build);
    QFETCH(QString, line);
    QCOMPARE(PelkTaskCLIMain::versionLine(shortVersion, build), line);
}

void CliUsageTest::unknownCommandIsCaseSensitive()
{
    // The message goes to the error output while the usage still goes to standard output.
    const auto r = PelkTest::runCli({"Add", "milk"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("Unknown command: Add\n\n"));
    QCOMPARE(QString::fromUtf8(r.out), PelkTaskCLIMain::usageText());
}

QTEST_GUILESS_MAIN(CliUsageTest)
#include "tst_cli_usage.moc"
