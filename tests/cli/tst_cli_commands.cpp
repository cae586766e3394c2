// The CLI as a real subprocess: exact stdout, stderr and exit status in a
// private HOME with a pinned time zone.
#include "TestSupport.h"

#include "json/Json.h"
#include "models/FocusTaskStartPayload.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "util/CoreFormat.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

namespace {

struct Cli {
    PelkTest::TempHome home;
    QStringList env() const
    {
        return {QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_DATA_HOME=") + home.dataHome(),
                QStringLiteral("XDG_CONFIG_HOME=") + home.configHome(), QStringLiteral("XDG_CACHE_HOME=") + home.cacheHome(),
                QStringLiteral("XDG_DATA_DIRS=") + home.path() + QStringLiteral("/nowhere"), QStringLiteral("TZ=Europe/Istanbul"),
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")};
    }
    PelkTest::ProcessResult operator()(const QStringList &args) const { return PelkTest::runCli(args, env()); }
    QString workspacePath() const { return home.dataHome() + QStringLiteral("/QuespoOn/SharedProductivity/workspace.json"); }
    TaskWorkspaceSnapshot workspace() const
    {
        return *TaskWorkspaceSnapshot::decode(PelkTest::readFile(workspacePath()), QDateTime::currentDateTimeUtc());
    }
    SharedProductivityStore store() const { return SharedProductivityStore(home.dataHome() + QStringLiteral("/QuespoOn/SharedProductivity")); }
    QString addAndGetRef(const QString &text) const
    {
        const auto r = (*this)({QStringLiteral("add"), text});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Added \\[([0-9A-F]{8})\\]")).match(QString::fromUtf8(r.out));
        return m.captured(1);
    }
    // Installs a stand-in PelkFocus desktop entry whose program does nothing.
    void installFocusApp() const
    {
        const QString dir = home.dataHome() + QStringLiteral("/applications");
        QDir().mkpath(dir);
        PelkTest::writeFile(dir + QStringLiteral("/com.quespoon.pelkfocus.desktop"),
                            "[Desktop Entry]\nType=Application\nName=PelkFocus\nExec=/bin/true\n");
    }
    QString commandFile() const { return home.dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry/Commands/pelkfocus-cmd.json"); }
};

QByteArray lines(std::initializer_list<const char *> ls)
{
    QByteArray out;
    for (const char *l : ls)
        out += QByteArray(l) + '\n';
    return out;
}

} // namespace

class CliCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addCapturesOneTaskFromAllWords();
    void addErrors();
    void listFilters();
    void listJsonParsesWithPython();
    void doneMatchesPrefixesAndReportsFollowUps();
    void focusMinutesAndPayload_data();
    void focusMinutesAndPayload();
    void focusErrors();
    void timeboxSchedulesToday();
    void unreadableWorkspaceIsReportedAndKept();
    void statusTextAndJson_data();
    void statusTextAndJson();
};

void CliCommandsTest::addCapturesOneTaskFromAllWords()
{
    Cli cli;
    const auto r = cli({"add", "Ship", "it", "#Ops", "!1", "~50m"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const TaskWorkspaceSnapshot ws = cli.workspace();
    QCOMPARE(ws.tasks.size(), 1);
    const PelkTaskItem &t = ws.tasks.first();
    QCOMPARE(t.title, QStringLiteral("Ship it"));
    QCOMPARE(r.out, QByteArray("Added [") + CoreFormat::uuidText(t.id).left(8).toUtf8() + "] (P1 ~50m): Ship it\n");
}

void CliCommandsTest::addErrors()
{
    Cli cli;
    const auto blank = cli({"add", "   ", " "});
    QCOMPARE(blank.exitCode, 1);
    QCOMPARE(blank.err, QByteArray("Usage: pelktask add \"Task title #Project @tag !1 ~30m today\"\n"));
    QVERIFY(blank.out.isEmpty());
    QVERIFY(!QFile::exists(cli.workspacePath()));
}

void CliCommandsTest::listFilters()
{
    Cli cli;
    QCOMPARE(cli({"list"}).out, QByteArray("No tasks matching filter.\n"));
    const QString today = cli.addAndGetRef("Pinned today #Home");
    const QString inbox = cli.addAndGetRef("Someday idea");
    const QString done = cli.addAndGetRef("Finished thing");
    const QString archived = cli.addAndGetRef("Old thing");
    const QString overdue = cli.addAndGetRef("Late report");
    cli.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        for (PelkTaskItem &t : ws.tasks) {
            const QString ref = CoreFormat::uuidText(t.id).left(8);
            if (ref == today)
                t.isPinnedToday = true;
            if (ref == inbox)
                t.status = TaskStatus::inbox;
            if (ref == done)
                t.status = TaskStatus::done;
            if (ref == archived)
                t.status = TaskStatus::archived;
            if (ref == overdue)
                t.dueDate = QDateTime::currentDateTimeUtc().addDays(-3);
        }
    });
    // Today: pinned and overdue, by score (overdue first).
    auto r = cli({"list"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, lines({qPrintable("[ ] " + overdue + "  P3  ~25m  Late report"),
                           qPrintable("[ ] " + today + "  P3  ~25m  Pinned #Home")}));
    QCOMPARE(cli({"ls", "--today"}).out, r.out);
    QCOMPARE(cli({"list", "--bogus"}).out, r.out);
    // Precedence: overdue over inbox over all.
    QCOMPARE(cli({"list", "--all", "--overdue"}).out, lines({qPrintable("[ ] " + overdue + "  P3  ~25m  Late report")}));
    QCOMPARE(cli({"list", "--all", "--inbox"}).out, lines({qPrintable("[ ] " + inbox + "  P3  ~25m  Someday idea")}));
    // All: workspace order (newest first), done marked, archived hidden.
    r = cli({"list", "--all"});
    QCOMPARE(r.out, lines({qPrintable("[ ] " + overdue + "  P3  ~25m  Late report"),
                           qPrintable("[x] " + done + "  P3  ~25m  Finished thing"),
                           qPrintable("[ ] " + inbox + "  P3  ~25m  Someday idea"),
                           qPrintable("[ ] " + today + "  P3  ~25m  Pinned #Home")}));
}

void CliCommandsTest::listJsonParsesWithPython()
{
    Cli cli;
    cli.addAndGetRef(QString::fromUtf8("Türkçe başlık \"quoted\" / slash @x"));
    cli.addAndGetRef("Second");
    const auto r = cli({"list", "--all", "--json"});
    QCOMPARE(r.exitCode, 0);
    const int rc = QProcess::execute("python3", {"-c",
        "import json,sys; d=json.loads(sys.stdin.read()) if False else json.loads(sys.argv[1]); "
        "assert len(d)==2, d; assert d[1]['title']=='Türkçe başlık \"quoted\" / slash', d[1]['title']; "
        "assert d[1]['tags']==['x']; assert list(d[0].keys())==sorted(d[0].keys())",
        QString::fromUtf8(r.out)});
    QCOMPARE(rc, 0);
    QCOMPARE(cli({"list", "--inbox", "--json"}).out, QByteArray("[]\n"));
}

void CliCommandsTest::doneMatchesPrefixesAndReportsFollowUps()
{
    Cli cli;
    QCOMPARE(cli({"done"}).err, QByteArray("Usage: pelktask done <id-prefix>\n"));
    QCOMPARE(cli({"done", ""}).exitCode, 1);
    const QString daily = cli.addAndGetRef("Water plants daily");
    const QString dependant = cli.addAndGetRef("Needs plants");
    cli.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        QUuid dailyId;
        for (const PelkTaskItem &t : ws.tasks)
            if (CoreFormat::uuidText(t.id).startsWith(daily))
                dailyId = t.id;
        for (PelkTaskItem &t : ws.tasks)
            if (CoreFormat::uuidText(t.id).startsWith(dependant)) {
                t.status = TaskStatus::blocked;
                t.blockedByTaskIDs = {dailyId};
            }
    });
    // Upper- or lower-case prefixes both match.
    auto r = cli({"done", daily.toLower().left(6)});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, lines({"Completed: Water plants", "  -> Scheduled next recurrence (Daily).",
                           "  -> Unblocked 1 dependent task(s)."}));
    // The completed task is skipped now.
    r = cli({"complete", daily});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("No open task found matching prefix '") + daily.toLower().toUtf8() + "'.\n");
    QVERIFY(r.out.isEmpty());
}

void CliCommandsTest::focusMinutesAndPayload_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("minutes");
    QTest::newRow("next, estimate") << QStringList{"focus"} << 50;
    QTest::newRow("too many minutes") << QStringList{"focus", "--minutes", "500"} << 240;
    QTest::newRow("too few minutes") << QStringList{"focus", "next", "--minutes", "2"} << 5;
    QTest::newRow("unreadable minutes") << QStringList{"focus", "--minutes", "abc"} << 50;
    QTest::newRow("trailing flag") << QStringList{"focus", "--minutes"} << 50;
    QTest::newRow("first flag counts") << QStringList{"focus", "--minutes", "30", "--minutes", "90"} << 30;
}

void CliCommandsTest::focusMinutesAndPayload()
{
    QFETCH(QStringList, args);
    QFETCH(int, minutes);
    Cli cli;
    cli.installFocusApp();
    cli.addAndGetRef("Deep task #Acme ~50m today");
    const auto r = cli(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("Dispatched \"Deep task\" (") + QByteArray::number(minutes) + "m) to PelkFocus Mini HUD.\n");
    const QByteArray file = PelkTest::readFile(cli.commandFile());
    QVERIFY2(!file.isEmpty(), qPrintable(cli.commandFile()));
    Json::Document doc;
    QVERIFY(doc.parse(file));
    const Json::Object envelope = doc.root().toObject();
    QCOMPARE(envelope.string("kind"), QStringLiteral("focusStartTaskSession"));
    const auto payload = FocusTaskStartPayload::decode(envelope.optionalString("payload"));
    QVERIFY(payload);
    QCOMPARE(payload->durationMinutes, qint64(minutes));
    QCOMPARE(payload->projectName, std::optional<QString>(QStringLiteral("Acme")));
    QVERIFY(payload->engageAppLock && payload->engageDomainShield && !payload->enableStrictMode);
}

void CliCommandsTest::focusErrors()
{
    Cli cli;
    auto r = cli({"focus"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("No actionable task found for focus.\n"));
    // A remaining estimate of 480 is capped at 240, but nobody is there to take it.
    cli.addAndGetRef("Huge ~480m");
    r = cli({"focus"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("PelkFocus is not installed in Applications. Open PelkTask to use the built-in timer.\n"));
    QVERIFY(r.out.isEmpty());
    cli.installFocusApp();
    r = cli({"focus", "next"});
    QCOMPARE(r.out, QByteArray("Dispatched \"Huge\" (240m) to PelkFocus Mini HUD.\n"));
}

void CliCommandsTest::timeboxSchedulesToday()
{
    Cli cli;
    cli.addAndGetRef("Plan A today ~30m");
    cli.addAndGetRef("Plan B today ~30m");
    const auto r = cli({"timebox"});
    QCOMPARE(r.exitCode, 0);
    const QRegularExpression pattern(QStringLiteral("^Auto-Timebox \\((\\d{4}-\\d{2}-\\d{2})\\): scheduled (\\d+) focus block\\(s\\)\\.\\n$"));
    const auto m = pattern.match(QString::fromUtf8(r.out));
    QVERIFY2(m.hasMatch(), r.out.constData());
    QCOMPARE(m.captured(1), QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Istanbul")).date().toString(Qt::ISODate));
    QCOMPARE(cli.workspace().timeBlocks.size(), qsizetype(m.captured(2).toInt()));
    // A second run schedules nothing new but still writes.
    QVERIFY(cli({"timebox"}).out.contains("scheduled 0 focus block(s)."));
}

void CliCommandsTest::unreadableWorkspaceIsReportedAndKept()
{
    Cli cli;
    QDir().mkpath(QFileInfo(cli.workspacePath()).path());
    PelkTest::writeFile(cli.workspacePath(), "{\"tasks\":[{\"status\":\"someday\"}]}");
    auto r = cli({"list"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("No tasks matching filter.\n"));
    QVERIFY(r.err.startsWith("Warning: the workspace file "));
    r = cli({"add", "New"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains("it was kept as "));
    const QStringList kept = QDir(QFileInfo(cli.workspacePath()).path()).entryList({"workspace.json.unreadable-*"});
    QCOMPARE(kept.size(), 1);
}

void CliCommandsTest::statusTextAndJson_data()
{
    QTest::addColumn<int>("ageSeconds"); // -1: no sibling status at all
    QTest::addColumn<bool>("running");
    QTest::newRow("no sibling") << -1 << false;
    QTest::newRow("fresh sibling") << 3 << true;
    QTest::newRow("stale sibling") << 30 << false;
}

void CliCommandsTest::statusTextAndJson()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, running);
    Cli cli;
    cli.addAndGetRef("Today work today ~90m");
    cli.addAndGetRef("Late one");
    cli.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        ws.tasks.first().dueDate = QDateTime::currentDateTimeUtc().addDays(-2);
    });
    if (ageSeconds >= 0) {
        const PelkSuiteTelemetryBus bus(cli.home.dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"));
        // This test process is the living sender.
        bus.publishFocusStatus(PelkFocusLiveStatus(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), qint32(::getpid()), true,
                                                   false, "pomodoro25", 754, 1500, "Write", std::nullopt,
                                                   QStringLiteral("Today work"), std::nullopt, false, 0, 0, false, false, 0, 0,
                                                   0, 0, false),
                               false);
    }
    const QString day = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Istanbul")).date().toString(Qt::ISODate);
    auto r = cli({"status"});
    QCOMPARE(r.exitCode, 0);
    QByteArray expected = QString::fromUtf8("PelkTask × PelkFocus Live Status (%1)\n"
                                            "  Open Tasks      : 2 (Overdue: 1, Completed Today: 0)\n"
                                            "  Today Capacity  : 115m / 360m (32%)\n"
                                            "  PelkFocus Score : 0% · Installed: no\n").arg(day).toUtf8();
    if (running)
        expected += QString::fromUtf8("  Active Session  : 12:34 — Today work\n").toUtf8();
    QCOMPARE(r.out, expected);

    r = cli({"status", "--json"});
    QCOMPARE(r.exitCode, 0);
    const int rc = QProcess::execute("python3", {"-c",
        "import json,sys; d=json.loads(sys.argv[1]); "
        "assert d=={'openTasks':2,'completedToday':0,'overdue':1,'plannedMinutesToday':115,'capacityMinutes':360,"
        "'focusScorePercent':0,'pelkFocusInstalled':False,'pelkFocusRunning':" + QString(running ? "True" : "False") +
        ",'activeFocusTask':" + QString(running ? "'Today work'" : "''") + "}, d",
        QString::fromUtf8(r.out)});
    QCOMPARE(rc, 0);
}

QTEST_GUILESS_MAIN(CliCommandsTest)
#include "tst_cli_commands.moc"
