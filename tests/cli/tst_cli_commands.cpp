// The CLI as a real subprocess: exact stdout, stderr and exit status in a
// private HOME with a pinned time zone. Set-up goes through the store in this
// process, with the clock and zone the CLI runs on: a subprocess per set-up
// step would check nothing the tests of `add` do not, and costs the suite
// most of its time.
#include "FatMount.h"
#include "OtherWriter.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "json/Json.h"
#include "json/JsonStreamWriter.h"
#include "models/FocusTaskStartPayload.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "services/KeptWorkspaceChanges.h"
#include "services/SharedProductivityStore.h"
#include "services/WorkspaceStoredForm.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "util/CoreFormat.h"
#include "util/FileLock.h"
#include "WorkspaceFailureText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Every run of the CLI sees this instant (libfaketime, 09:30 in Istanbul), so
// "today" never depends on when the suite runs.
const QDateTime kPinnedNow = QDateTime(QDate(2026, 12, 14), QTime(6, 30), Qt::UTC);
const QString kPinnedDay = QStringLiteral("2026-12-14");

struct Cli {
    PelkTest::TempHome home;
    QStringList env() const
    {
        return {QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_DATA_HOME=") + home.dataHome(),
                QStringLiteral("XDG_CONFIG_HOME=") + home.configHome(), QStringLiteral("XDG_CACHE_HOME=") + home.cacheHome(),
                QStringLiteral("XDG_STATE_HOME=") + home.path() + QStringLiteral("/state"),
                QStringLiteral("PELKTASK_PERSISTENT_TMPDIR=") + keptRoot(),
                QStringLiteral("XDG_RUNTIME_DIR=") + home.path() + QStringLiteral("/runtime"),
                QStringLiteral("XDG_DATA_DIRS=") + home.path() + QStringLiteral("/nowhere"), QStringLiteral("TZ=Europe/Istanbul"),
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"),
                QStringLiteral("LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"),
                QStringLiteral("FAKETIME=@2026-12-14 09:30:00"), QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC=1"),
                QStringLiteral("FAKETIME_DONT_RESET=1")};
    }
    // Where the app keeps what a quit could not hand on, in this home.
    QString keptRoot() const { return home.path() + QStringLiteral("/var-tmp"); }
    QString keptFolder() const { return keptRoot() + QStringLiteral("/PelkTask-") + QString::number(::getuid()); }
    // The same, for a run started with QProcess.
    QProcessEnvironment processEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : env())
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        return environment;
    }
    PelkTest::ProcessResult operator()(const QStringList &args) const { return PelkTest::runCli(args, env()); }
    QString workspacePath() const { return home.dataHome() + QStringLiteral("/QuespoOn/SharedProductivity/workspace.json"); }
    TaskWorkspaceSnapshot workspace() const
    {
        return *TaskWorkspaceSnapshot::decode(PelkTest::readFile(workspacePath()), kPinnedNow);
    }
    // The store as the CLI builds it: the pinned instant, the pinned zone.
    SharedProductivityStore store() const
    {
        return SharedProductivityStore(home.dataHome() + QStringLiteral("/QuespoOn/SharedProductivity"),
                                       [] { return kPinnedNow; },
                                       [] { return Calendar(PelkTest::zone("Europe/Istanbul")); });
    }
    // What `add <text>` stores, done in this process; returns the reference
    // `add` would print.
    QString capture(const QString &text) const
    {
        const std::optional<PelkTaskItem> task = store().quickCapture(text, TaskStatus::todo, kPinnedNow, false);
        return task ? CoreFormat::uuidText(task->id).left(8) : QString();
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

// The store's own form of a workspace with `open` open and `completed`
// completed tasks, ids fixedId(1...).
QByteArray canonicalWorkspace(int open, int completed)
{
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kPinnedNow);
    for (int i = 1; i <= open + completed; ++i) {
        PelkTest::TaskBuilder b(i, QStringLiteral("Task %1 with a typical title").arg(i));
        b.tags({QStringLiteral("work")}).pinned(i % 13 == 1);
        if (i > open)
            b.completed(kPinnedNow.addDays(-(i % 30)));
        ws.tasks.append(b.build());
    }
    return ws.encode();
}

// What a command left behind: its output, status and the workspace file.
struct Outcome {
    PelkTest::ProcessResult run;
    QByteArray file;
};

// `labelled`: as a store leaves the file, with the label that lets a change
// carry the tasks it does not touch as they are. The file is as found after
// a while: one that cannot be read is not waited for.
void place(const Cli &cli, const QByteArray &workspace, bool labelled)
{
    QDir().mkpath(QFileInfo(cli.workspacePath()).path());
    PelkTest::writeOldFile(cli.workspacePath(), workspace);
    if (labelled) {
        const std::string_view bytes(workspace.constData(), size_t(workspace.size()));
        const AtomicFile::Attribute label = WorkspaceStoredForm::label({&bytes, 1});
        ::setxattr(QFile::encodeName(cli.workspacePath()).constData(), label.name, label.value.constData(),
                   size_t(label.value.size()), 0);
    }
}

Outcome runOn(const QByteArray &workspace, const QStringList &args, bool labelled = false)
{
    Cli cli;
    place(cli, workspace, labelled);
    Outcome o{cli(args), PelkTest::readFile(cli.workspacePath())};
    // The warning names the file, which lies in each run's own home.
    o.run.err.replace(cli.workspacePath().toUtf8(), "<workspace>");
    return o;
}

// Whether text holds nothing a terminal obeys or that reorders what it
// shows: no raw control but the line break, no DEL, no C1 control, no
// bidirectional control.
bool inertOnATerminal(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n') || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

// The titles of a JSON list of tasks as Python's own parser reads them: a
// check by a reader that shares no code with ours.
std::optional<QStringList> titlesByPython(const QByteArray &json)
{
    const PelkTest::ProcessResult r = PelkTest::runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys; print(json.dumps([t['title'] for t in json.load(sys.stdin)]))")},
        {}, json);
    if (r.exitCode != 0)
        return std::nullopt;
    QStringList titles;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
        titles.append(v.toString());
    return titles;
}

} // namespace

class CliCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addCapturesOneTaskFromAllWords();
    void addErrors();
    void listFilters();
    void listJsonIsStandardJson();
    void todayRanksOverEveryTask_data();
    void todayRanksOverEveryTask();
    void doneMatchesPrefixesAndReportsFollowUps();
    void focusMinutesAndPayload_data();
    void focusMinutesAndPayload();
    void focusErrors();
    void timeboxSchedulesToday();
    void keptChangesComeBackWithTheNextWrite();
    void unreadableWorkspaceIsReportedAndKept();
    void damagedTextCostsOnlyItself_data();
    void damagedTextCostsOnlyItself();
    void newerWorkspaceIsNeverReplaced();
    void unknownMembersSurviveAnAdd();
    void textOutputIsInert_data();
    void textOutputIsInert();
    void ambiguousPrefixChangesNothing_data();
    void ambiguousPrefixChangesNothing();
    void addWaitsForAnotherWriter();
    void addBesideAnInPlaceWriterWaitsForIt_data();
    void addBesideAnInPlaceWriterWaitsForIt();
    void fileStillBeingWrittenIsLeftAsItIs();
    void deadlineHoldsBesideAFileAnotherProgramKeepsAppendingTo_data();
    void deadlineHoldsBesideAFileAnotherProgramKeepsAppendingTo();
    void byteOrderMarkIsReadPastAndNotWrittenBack();
    void syntaxErrorIsPlacedSoTheKeptCopyCanBeMended();
    void workspaceOnAFileSystemWithoutModes_data();
    void workspaceOnAFileSystemWithoutModes();
    void statusTextAndJson_data();
    void statusTextAndJson();
    void anyFormOfAWorkspaceReadsAsItsCanonicalForm_data();
    void anyFormOfAWorkspaceReadsAsItsCanonicalForm();
    void symlinkedWorkspaceIsFollowed();
    void linkThatLeadsNowhereIsRefused_data();
    void linkThatLeadsNowhereIsRefused();
    void unusualValuesAreKeptAsTheirText_data();
    void unusualValuesAreKeptAsTheirText();
    void lostOutputFailsTheRun_data();
    void lostOutputFailsTheRun();
    void readerThatWentAwayEndsTheRunQuietly_data();
    void readerThatWentAwayEndsTheRunQuietly();
    void argumentsACommandDoesNotTakeChangeNothing_data();
    void argumentsACommandDoesNotTakeChangeNothing();
    void doneCompletesEachPrefix();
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
    const QString today = cli.capture("Pinned today #Home");
    const QString inbox = cli.capture("Someday idea");
    const QString done = cli.capture("Finished thing");
    const QString archived = cli.capture("Old thing");
    const QString overdue = cli.capture("Late report");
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
                t.dueDate = kPinnedNow.addDays(-3);
        }
    });
    // Today: pinned and overdue, by score (overdue first).
    auto r = cli({"list"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, lines({qPrintable("[ ] " + overdue + "  P3  ~25m  Late report"),
                           qPrintable("[ ] " + today + "  P3  ~25m  Pinned #Home")}));
    QCOMPARE(cli({"ls", "--today"}).out, r.out);
    QCOMPARE(cli({"list", "--bogus"}).exitCode, 1);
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

// The output is checked by a parser other than the one that wrote it.
void CliCommandsTest::listJsonIsStandardJson()
{
    Cli cli;
    cli.capture(QString::fromUtf8("Türkçe başlık \"quoted\" / slash @x"));
    cli.capture("Second");
    const auto r = cli({"list", "--all", "--json"});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray tasks = doc.array();
    QCOMPARE(tasks.size(), 2);
    QCOMPARE(tasks[1].toObject().value("title").toString(), QString::fromUtf8("Türkçe başlık \"quoted\" / slash"));
    QCOMPARE(tasks[1].toObject().value("tags").toArray(), QJsonArray({"x"}));
    // Keys in sorted order, as written (the parser above sorts them itself).
    QStringList keys;
    const QByteArray first = r.out.left(r.out.indexOf("\n  }"));
    for (const auto &m : QRegularExpression(QStringLiteral("\n    \"([^\"]+)\" :")).globalMatch(QString::fromUtf8(first)))
        keys.append(m.captured(1));
    QCOMPARE(keys.size(), tasks[0].toObject().size());
    QStringList sorted = keys;
    sorted.sort();
    QCOMPARE(keys, sorted);
    QCOMPARE(cli({"list", "--inbox", "--json"}).out, QByteArray("[]\n"));
}

void CliCommandsTest::todayRanksOverEveryTask_data()
{
    QTest::addColumn<bool>("completedCopy");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray prerequisite = CoreFormat::uuidText(PelkTest::fixedId(1)).left(8).toUtf8();
    const QByteArray dependent = CoreFormat::uuidText(PelkTest::fixedId(2)).left(8).toUtf8();
    // The open prerequisite holds the urgent task back.
    const QByteArray held = "[ ] " + prerequisite + "  P4  ~30m  Prerequisite\n[ ] " + dependent + "  P1  ~30m  Dependent\n";
    QTest::newRow("prerequisite open") << false << false << held;
    QTest::newRow("prerequisite open, file as the store wrote it") << false << true << held;
    // A damaged file repeats the prerequisite's id on a completed task, which
    // comes last and so is the one the id names: nothing holds the urgent
    // task back, although the completed task is not listed. The same holds
    // where the completed task is passed over undecoded.
    const QByteArray freed = "[ ] " + dependent + "  P1  ~30m  Dependent\n[ ] " + prerequisite + "  P4  ~30m  Prerequisite\n";
    QTest::newRow("id repeated by a completed task") << true << false << freed;
    QTest::newRow("id repeated by a completed task, file as the store wrote it") << true << true << freed;
}

void CliCommandsTest::todayRanksOverEveryTask()
{
    QFETCH(bool, completedCopy);
    QFETCH(bool, labelled);
    QFETCH(QByteArray, expected);
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kPinnedNow);
    ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Prerequisite")).priority(TaskPriority::low).pinned().build());
    ws.tasks.append(PelkTest::TaskBuilder(2, QStringLiteral("Dependent"))
                        .priority(TaskPriority::urgent)
                        .pinned()
                        .blockedBy({PelkTest::fixedId(1)})
                        .build());
    if (completedCopy)
        ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Prerequisite")).completed(kPinnedNow).build());
    const Outcome o = runOn(ws.encode(), {"list"}, labelled);
    QCOMPARE(o.run.exitCode, 0);
    QCOMPARE(o.run.err, QByteArray());
    QCOMPARE(o.run.out, expected);
}

void CliCommandsTest::doneMatchesPrefixesAndReportsFollowUps()
{
    Cli cli;
    QCOMPARE(cli({"done"}).err, QByteArray("Usage: pelktask done <id-prefix>\n"));
    QCOMPARE(cli({"done", ""}).exitCode, 1);
    const QString daily = cli.capture("Water plants daily");
    const QString dependant = cli.capture("Needs plants");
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
    cli.capture("Deep task #Acme ~50m today");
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
    cli.capture("Huge ~480m");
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
    cli.capture("Plan A today ~30m");
    cli.capture("Plan B today ~30m");
    const auto r = cli({"timebox"});
    QCOMPARE(r.exitCode, 0);
    const QRegularExpression pattern(QStringLiteral("^Auto-Timebox \\((\\d{4}-\\d{2}-\\d{2})\\): scheduled (\\d+) focus block\\(s\\)\\.\\n$"));
    const auto m = pattern.match(QString::fromUtf8(r.out));
    QVERIFY2(m.hasMatch(), r.out.constData());
    QCOMPARE(m.captured(1), kPinnedDay);
    QCOMPARE(cli.workspace().timeBlocks.size(), qsizetype(m.captured(2).toInt()));
    // A second run schedules nothing new but still writes.
    QVERIFY(cli({"timebox"}).out.contains("scheduled 0 focus block(s)."));
}

// Changes the app kept at a quit whose folder did not answer: a command
// that reads says they wait; the next command that writes puts them back on
// top of the file as it is (an edit made meanwhile stays), says what came
// back, and removes the copy. Another workspace's copy is left alone.
void CliCommandsTest::keptChangesComeBackWithTheNextWrite()
{
    Cli cli;
    place(cli, canonicalWorkspace(3, 0), true);
    const TaskWorkspaceSnapshot read = cli.workspace();
    KeptWorkspaceChanges::Changes changes;
    changes.workspacePath = cli.workspacePath();
    changes.readFromFile = true;
    changes.base = read;
    changes.mine = read;
    changes.mine.tasks.prepend(PelkTest::TaskBuilder(40, QStringLiteral("Typed before the logout")).build());
    changes.mine.tasks[1].status = TaskStatus::done;
    changes.mine.tasks[1].completedAt = kPinnedNow.addSecs(-600);
    KeptWorkspaceChanges::Changes elsewhere = changes;
    elsewhere.workspacePath = cli.home.path() + QStringLiteral("/another/workspace.json");
    QVERIFY(QDir().mkpath(cli.keptFolder()));
    QFile::setPermissions(cli.keptFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString copy = cli.keptFolder() + QStringLiteral("/workspace-changes.json.recovered-20261214T062000Z");
    const QString other = cli.keptFolder() + QStringLiteral("/workspace-changes.json.recovered-20261214T062100Z");
    PelkTest::writeFile(copy, KeptWorkspaceChanges::encode(changes));
    PelkTest::writeFile(other, KeptWorkspaceChanges::encode(elsewhere));
    // Another program's edit meanwhile.
    cli.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
        w.tasks[2].title = QStringLiteral("Edited by another program");
    });

    for (const QStringList &reading : {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("status")}}) {
        const PelkTest::ProcessResult r = cli(reading);
        QVERIFY2(r.err.contains(QByteArray(QByteArray("Note: changes PelkTask kept at its last quit wait in ") + copy.toUtf8())),
                 r.err.constData());
        QVERIFY2(!r.err.contains(other.toUtf8()), r.err.constData());
        QVERIFY(!r.out.contains("Typed before the logout"));
    }
    QVERIFY(QFile::exists(copy));

    const PelkTest::ProcessResult added = cli({QStringLiteral("add"), QStringLiteral("Typed after")});
    QCOMPARE(added.exitCode, 0);
    QVERIFY2(added.err.contains("1 task captured and 1 completion from before the last quit are back."),
             added.err.constData());
    const TaskWorkspaceSnapshot file = cli.workspace();
    QStringList titles;
    for (const PelkTaskItem &task : file.tasks)
        titles << task.title;
    QCOMPARE(file.tasks.size(), 5);
    QVERIFY2(titles.contains(QStringLiteral("Typed before the logout")) && titles.contains(QStringLiteral("Typed after"))
                 && titles.contains(QStringLiteral("Edited by another program")),
             qPrintable(titles.join(u'|')));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(other));

    // Once only: nothing waits any more, and a further write adds nothing.
    const PelkTest::ProcessResult listed = cli({QStringLiteral("list")});
    QVERIFY2(!listed.err.contains("kept at its last quit"), listed.err.constData());
    QCOMPARE(cli({QStringLiteral("timebox")}).exitCode, 0);
    QCOMPARE(cli.workspace().tasks.size(), 5);
}

void CliCommandsTest::unreadableWorkspaceIsReportedAndKept()
{
    Cli cli;
    QDir().mkpath(QFileInfo(cli.workspacePath()).path());
    PelkTest::writeOldFile(cli.workspacePath(), "{\"tasks\":[{\"status\":");
    auto r = cli({"list"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("No tasks matching filter.\n"));
    QVERIFY(r.err.startsWith("Warning: the workspace file "));
    r = cli({"add", "New"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains("it was kept as "));
    const QStringList kept = QDir(QFileInfo(cli.workspacePath()).path()).entryList({"workspace.json.unreadable-*"});
    QCOMPARE(kept.size(), 1);

    // When the write after the move fails (here a file-size limit), the
    // workspace is only in the copy: the failure names it too.
    QVERIFY(QFile::remove(cli.workspacePath()));
    QVERIFY(QFile::rename(QFileInfo(cli.workspacePath()).path() + u'/' + kept.first(), cli.workspacePath()));
    r = PelkTest::runProcess(QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""),
                              QStringLiteral(PELKTASK_CLI_PATH), QStringLiteral("add"), QStringLiteral("New")},
                             cli.env());
    const QString path = cli.workspacePath();
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.err),
             QStringLiteral("Warning: the workspace file %1 could not be read (not JSON, the first error at line 1, "
                            "column 21); it was kept as "
                            "%1.unreadable-20261214T063000Z.\nFailed to save workspace: write: %2\n"
                            "The task was not added. What you typed was: New\n")
                 .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(PelkTest::readFile(path + ".unreadable-20261214T063000Z"), QByteArray("{\"tasks\":[{\"status\":"));
}

void CliCommandsTest::damagedTextCostsOnlyItself_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("labelled");
    QTest::newRow("invalid byte") << QByteArray("\xff") << false;
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("escaped lone surrogate") << QByteArray("\\ud800") << false;
    // A label only says the bytes are what a store wrote: planted over a raw
    // escape character, it must not let the task be copied or carried.
    QTest::newRow("raw escape under a planted label") << QByteArray("\x1b") << true;
    QTest::newRow("invalid byte under a planted label") << QByteArray("\xff") << true;
}

// One bad string costs only itself: every task is listed, the bad text as
// U+FFFD, a warning names the task, and the first change keeps the file as
// it was beside the new one.
void CliCommandsTest::damagedTextCostsOnlyItself()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, labelled);
    QByteArray file = canonicalWorkspace(3, 0);
    file.replace(QByteArray("Task 2 with a typical title"), QByteArray(QByteArray("Task 2 ") + bad));
    const QString fffd(QChar(0xFFFD));
    const QByteArray warning = "Warning: <workspace>: damaged text in task \"Task 2 " + fffd.toUtf8()
                               + "\" was read with U+FFFD (" + fffd.toUtf8() + ") in its place.\n";

    Outcome o = runOn(file, {"list", "--all", "--json"}, labelled);
    QCOMPARE(o.run.exitCode, 0);
    QCOMPARE(o.run.err, warning);
    QVERIFY2(inertOnATerminal(o.run.out), o.run.out.constData());
    QCOMPARE(titlesByPython(o.run.out), std::optional<QStringList>(QStringList{QStringLiteral("Task 1 with a typical title"),
                                                                     QStringLiteral("Task 2 ") + fffd,
                                                                     QStringLiteral("Task 3 with a typical title")}));
    QCOMPARE(o.file, file);

    o = runOn(file, {"list", "--all"}, labelled);
    QCOMPARE(o.run.exitCode, 0);
    QCOMPARE(o.run.err, warning);
    QCOMPARE(o.run.out.count('\n'), 3);
    QVERIFY(o.run.out.contains(("Task 2 " + fffd).toUtf8()));

    Cli cli;
    place(cli, file, labelled);
    const auto r = cli({"add", "Fourth"});
    const QByteArray err = QByteArray(r.err).replace(cli.workspacePath().toUtf8(), "<workspace>");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(err, warning + "Warning: the workspace file <workspace> held damaged text; the original was kept as "
                            "<workspace>.damaged-20261214T063000Z.\n");
    QCOMPARE(PelkTest::readFile(cli.workspacePath() + ".damaged-20261214T063000Z"), file);
    // The new file holds every task and is JSON to a reader of its own.
    QJsonParseError error;
    const QJsonDocument written = QJsonDocument::fromJson(PelkTest::readFile(cli.workspacePath()), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(written.object().value("tasks").toArray().size(), 4);
    QCOMPARE(titlesByPython(cli({"list", "--all", "--json"}).out)->size(), 4);
}

void CliCommandsTest::newerWorkspaceIsNeverReplaced()
{
    Cli cli;
    QDir().mkpath(QFileInfo(cli.workspacePath()).path());
    const QByteArray bytes = R"({"tasks":[{"title":"Mine"},{"title":"Theirs","status":"waiting"}]})";
    PelkTest::writeFile(cli.workspacePath(), bytes);
    auto r = cli({"list", "--all"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("No tasks matching filter.\n"));
    QCOMPARE(r.err, "Warning: the workspace file " + cli.workspacePath().toUtf8()
                        + R"( cannot be read ("waiting" at tasks[1].status); it is treated as empty and left unchanged.)" "\n");
    for (const QStringList &args : {QStringList{"add", "Split"}, QStringList{"timebox"}}) {
        r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        const QByteArray expected = "Failed to save workspace: " + cli.workspacePath().toUtf8()
            + R"( holds "waiting" at tasks[1].status that this version does not understand; nothing was changed)" "\n"
            + (args.first() == u"add" ? "The task was not added. What you typed was: Split\n" : "");
        QVERIFY2(r.err.endsWith(expected), r.err.constData());
    }
    QCOMPARE(PelkTest::readFile(cli.workspacePath()), bytes);
    QCOMPARE(QDir(QFileInfo(cli.workspacePath()).path()).entryList({"workspace.json.unreadable-*"}), QStringList());
}

void CliCommandsTest::unknownMembersSurviveAnAdd()
{
    Cli cli;
    cli.capture("Existing #Home");
    // A newer version adds members of its own everywhere.
    QByteArray bytes = PelkTest::readFile(cli.workspacePath());
    bytes.replace("\"projects\" : [", "\"cloudSync\" : {\"rev\" : 42},\n  \"projects\" : [");
    bytes.replace("\"blockedByTaskIDs\" : [],", "\"blockedByTaskIDs\" : [],\n      \"waitingOn\" : \"Ayşe\",");
    bytes.replace("\"colorHex\" :", "\"board\" : [1, 2],\n      \"colorHex\" :");
    bytes.replace("\"dailyCapacityMinutes\" :", "\"aiQuota\" : 5,\n    \"dailyCapacityMinutes\" :");
    PelkTest::writeFile(cli.workspacePath(), bytes);
    QVERIFY(cli.workspace().unknownMembers.find("cloudSync"));
    const auto r = cli({"add", "Second"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const TaskWorkspaceSnapshot ws = cli.workspace();
    QCOMPARE(ws.tasks.size(), 2);
    QCOMPARE(ws.unknownMembers.find("cloudSync")->rawText(), std::string("{\"rev\" : 42}"));
    QCOMPARE(ws.tasks[1].unknownMembers.find("waitingOn")->rawText(), std::string("\"Ayşe\""));
    QCOMPARE(ws.projects[0].unknownMembers.find("board")->rawText(), std::string("[1, 2]"));
    QCOMPARE(ws.settings.unknownMembers.find("aiQuota")->rawText(), std::string("5"));
    QVERIFY(ws.tasks[0].unknownMembers.empty());
}

void CliCommandsTest::textOutputIsInert_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    const QString r = QString(QChar(0xFFFD));
    QTest::newRow("window title") << QString("A\x1b]0;owned\x07" "B") << "A" + r + "]0;owned" + r + "B";
    QTest::newRow("colour") << QString("\x1b[31mred") << r + "[31mred";
    QTest::newRow("C1 introducer") << QString::fromUtf8("x\u009b2Jy") << "x" + r + "2Jy";
    QTest::newRow("tab and delete") << QString("a\tb\x7f") << "a" + r + "b" + r;
    QTest::newRow("bidi override") << QString::fromUtf8("abc\u202Egnp.exe") << "abc" + r + "gnp.exe";
    QTest::newRow("bidi isolate") << QString::fromUtf8("\u2066x\u2069") << r + "x" + r;
    QTest::newRow("bidi pop and marks") << QString::fromUtf8("a\u202Cb\u200Ec\u200Fd\u061Ce") << "a" + r + "b" + r + "c" + r + "d" + r + "e";
    QTest::newRow("next line") << QString::fromUtf8("a\u0085b") << "a" + r + "b";
    QTest::newRow("Turkish stays") << QString::fromUtf8("Çağrı ışığı") << QString::fromUtf8("Çağrı ışığı");
}

void CliCommandsTest::textOutputIsInert()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Cli cli;
    cli.capture("Placeholder #Proj");
    cli.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        ws.tasks[0].title = title;
        ws.tasks[0].isPinnedToday = true;
        ws.projects[0].name = title;
    });
    const QString ref = CoreFormat::uuidText(cli.workspace().tasks[0].id).left(8);
    auto r = cli({"list"});
    QCOMPARE(QString::fromUtf8(r.out), "[ ] " + ref + "  P3  ~25m  " + shown + " #" + shown + "\n");
    // JSON output carries the title exactly, escaped.
    r = cli({"list", "--json"});
    Json::Document doc;
    QVERIFY(doc.parse(r.out));
    QCOMPARE((*doc.root().toArray().begin()).toObject().string("title"), title);
    QVERIFY2(inertOnATerminal(r.out), r.out.constData());
    QCOMPARE(titlesByPython(r.out), std::optional<QStringList>(QStringList{title}));
    // The same where the tasks are copied as the store wrote them.
    r = cli({"list", "--all", "--json"});
    QVERIFY2(inertOnATerminal(r.out), r.out.constData());
    QCOMPARE(titlesByPython(r.out), std::optional<QStringList>(QStringList{title}));
    r = cli({"done", ref});
    QCOMPARE(QString::fromUtf8(r.out), "Completed: " + shown + "\n");
}

void CliCommandsTest::ambiguousPrefixChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("done") << "done";
    QTest::newRow("focus") << "focus";
}

void CliCommandsTest::ambiguousPrefixChangesNothing()
{
    QFETCH(QString, command);
    Cli cli;
    cli.installFocusApp();
    for (const char *t : {"First", "Second", "Third", "Other"})
        cli.capture(t);
    const QStringList ids = {"8A000000-0000-4000-8000-000000000001", "8B000000-0000-4000-8000-000000000002",
                             "8C000000-0000-4000-8000-000000000003", "7D000000-0000-4000-8000-000000000004"};
    cli.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &ws) {
        for (int i = 0; i < 4; ++i)
            ws.tasks[i].id = QUuid::fromString(ids[i]);
        ws.tasks[2].status = TaskStatus::done; // a completed match does not count
    });
    const QByteArray before = PelkTest::readFile(cli.workspacePath());
    auto r = cli({command, "8"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, QByteArray("Prefix '8' matches 2 open tasks; nothing was changed:\n"
                               "  8A000000-0000-4000-8000-000000000001  Other\n"
                               "  8B000000-0000-4000-8000-000000000002  Third\n"));
    QCOMPARE(PelkTest::readFile(cli.workspacePath()), before);
    QVERIFY(!QFile::exists(cli.commandFile()));
    // A unique prefix acts as before.
    r = cli({command, "8b"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith(command == "done" ? "Completed: Third\n" : "Dispatched \"Third\""));
}

void CliCommandsTest::addWaitsForAnotherWriter()
{
    Cli cli;
    cli.capture("First");
    // Another writer is in the middle of its turn: it holds the lock, and
    // stores a task of its own before it lets go.
    FileLock other = FileLock::acquire(cli.workspacePath() + ".lock", std::chrono::seconds(5));
    QVERIFY(other.isHeld());
    QProcess add;
    add.setProcessEnvironment(cli.processEnvironment());
    add.start(QStringLiteral(PELKTASK_CLI_PATH), {"add", "Second"});
    QVERIFY(add.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(PelkTest::blockedOnFlock(add.processId()), 30000);
    TaskWorkspaceSnapshot ws = cli.workspace();
    ws.tasks.append(PelkTest::TaskBuilder(7, QStringLiteral("The other writer's")).build());
    PelkTest::writeFile(cli.workspacePath(), ws.encode());
    other.release();
    QVERIFY(add.waitForFinished(60000));
    QCOMPARE(add.exitCode(), 0);
    QVERIFY(add.readAllStandardOutput().startsWith("Added ["));
    // The add read the file only once it had the lock: nothing is lost.
    QStringList titles;
    for (const PelkTaskItem &t : cli.workspace().tasks)
        titles.append(t.title);
    QCOMPARE(titles, QStringList({"Second", "First", "The other writer's"}));
}

namespace {

QStringList unreadableCopies(const Cli &cli)
{
    return QDir(QFileInfo(cli.workspacePath()).path()).entryList({QStringLiteral("workspace.json.unreadable-*")});
}

} // namespace

// Another program rewriting the file without the lock is held in the middle
// of it: the file cut to nothing (in place), half of a new file (a sync
// tool), half of its pieces. An add started then reads the file so, and the
// writer goes on only once it has: the add waits for it, and both keep
// their work.
void CliCommandsTest::addBesideAnInPlaceWriterWaitsForIt_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("step");
    QTest::newRow("in place, cut") << QStringLiteral("in-place") << QStringLiteral("cut");
    QTest::newRow("sync tool, half written") << QStringLiteral("whole-file") << QStringLiteral("half");
    QTest::newRow("in pieces, half of them") << QStringLiteral("pieces") << QStringLiteral("piece 10");
}

void CliCommandsTest::addBesideAnInPlaceWriterWaitsForIt()
{
    QFETCH(QString, way);
    QFETCH(QString, step);
    Cli cli;
    place(cli, canonicalWorkspace(30, 0), false);
    PelkTest::OtherWriter writer(cli.workspacePath(), {way, QStringLiteral("--rounds"), QStringLiteral("1")});
    QVERIFY(writer.started());
    QVERIFY(writer.goOnTo(step));
    QProcess add;
    add.setProcessEnvironment(cli.processEnvironment());
    add.start(QStringLiteral(PELKTASK_CLI_PATH), {"add", "Captured in the pause"});
    QVERIFY(add.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(writer.readAsLeft(), PelkTest::stateWaitMs);
    QVERIFY(writer.finish());
    QVERIFY(add.waitForFinished(PelkTest::stateWaitMs));

    QCOMPARE(add.readAllStandardError(), QByteArray());
    QCOMPARE(add.exitCode(), 0);
    QVERIFY(unreadableCopies(cli).isEmpty());
    const TaskWorkspaceSnapshot ws = cli.workspace();
    QCOMPARE(ws.tasks.size(), 31);
    QCOMPARE(ws.tasks.first().title, QStringLiteral("Captured in the pause"));
    QVERIFY(std::any_of(ws.tasks.cbegin(), ws.tasks.cend(),
                        [](const PelkTaskItem &t) { return t.title == u"Writer edit 1"; }));
}

// Still being written when the CLI's wait ends: nothing is moved aside or
// written, `list` says why it shows nothing, and `add` says what was typed.
void CliCommandsTest::fileStillBeingWrittenIsLeftAsItIs()
{
    Cli cli;
    place(cli, canonicalWorkspace(30, 0), false);
    // A piece every tenth of a second for a minute: never whole, never still.
    PelkTest::OtherWriter writer(cli.workspacePath(), {QStringLiteral("pieces"), QStringLiteral("--pieces"), QStringLiteral("600"),
                                                       QStringLiteral("--pause"), QStringLiteral("60")});
    QVERIFY(writer.started());
    QVERIFY(writer.goOnTo(QStringLiteral("cut")));
    QVERIFY(writer.runFree());
    QProcess add;
    add.setProcessEnvironment(cli.processEnvironment());
    add.start(QStringLiteral(PELKTASK_CLI_PATH), {"add", "Buy milk #home"});
    const PelkTest::ProcessResult list = cli({"list"});
    QVERIFY(add.waitForFinished(PelkTest::stateWaitMs));

    const QString cannotRead = QStringLiteral("Cannot read ") + cli.workspacePath()
                               + QStringLiteral(": another program is writing it, and it was not whole after 5 s; try "
                                                "again once that program is done\n");
    QCOMPARE(list.exitCode, 1);
    QCOMPARE(list.out, QByteArray());
    QCOMPARE(QString::fromUtf8(list.err), cannotRead);
    QCOMPARE(add.exitCode(), 1);
    QCOMPARE(add.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(add.readAllStandardError()),
             cannotRead + QStringLiteral("The task was not added. What you typed was: Buy milk #home\n"));
    QVERIFY(unreadableCopies(cli).isEmpty());
    QVERIFY(!PelkTest::readFile(cli.workspacePath()).contains("Buy milk"));
}

// A large file another program keeps appending to, read slowly (a slow
// disk, a network home): the five seconds a command waits for a changing
// file include the time its reads take, and the command then says the file
// is being written and exits with status 1, `list` included.
void CliCommandsTest::deadlineHoldsBesideAFileAnotherProgramKeepsAppendingTo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("after"); // what the command says after the reason
    QTest::newRow("add") << QStringList{"add", "Buy milk"}
                         << QStringLiteral("The task was not added. What you typed was: Buy milk\n");
    QTest::newRow("list") << QStringList{"list"} << QString();
}

void CliCommandsTest::deadlineHoldsBesideAFileAnotherProgramKeepsAppendingTo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, after);
    Cli cli;
    // About 14 MB: some 3.5 s a read at the pace the preloaded library
    // reads it, so a wait that counts only the pauses between reads ends
    // well past five seconds.
    place(cli, canonicalWorkspace(16000, 0), true);
    const qint64 placed = QFileInfo(cli.workspacePath()).size();
    QVERIFY(placed > 12 << 20);
    QProcess appender;
    appender.start(PelkTest::systemPython(),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys, time\n"
                                   "with open(sys.argv[1], 'ab', buffering=0) as f:\n"
                                   "    while True:\n"
                                   "        f.write(b'{\"line\": \"of another program\"}\\n')\n"
                                   "        time.sleep(0.05)\n"),
                    cli.workspacePath()});
    QVERIFY(appender.waitForStarted());
    const auto stop = qScopeGuard([&appender] {
        appender.kill();
        appender.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cli.workspacePath()).size() > placed, PelkTest::stateWaitMs);

    QStringList env = cli.env();
    for (QString &entry : env)
        if (entry.startsWith(QStringLiteral("LD_PRELOAD=")))
            entry += QStringLiteral(":" PELK_SLOW_WORKSPACE_READ_PATH);
    QElapsedTimer steady;
    steady.start();
    const PelkTest::ProcessResult run = PelkTest::runCli(args, env);
    const qint64 took = steady.elapsed();

    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("Cannot read ") + cli.workspacePath()
                 + QStringLiteral(": another program is writing it, and it was not whole after 5 s; try again once "
                                  "that program is done\n")
                 + after);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // The deadline, a read's last megabyte past it (a quarter of a second
    // at this pace) and the start of a process on a busy machine.
    QVERIFY2(took < 6500, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(unreadableCopies(cli).isEmpty());
}

// An editor that starts the file with a UTF-8 byte-order mark (as many on
// Windows do) leaves it the JSON it was: read as such, never set aside,
// and written back without the mark.
void CliCommandsTest::byteOrderMarkIsReadPastAndNotWrittenBack()
{
    Cli cli;
    place(cli, QByteArray("\xEF\xBB\xBF") + canonicalWorkspace(10, 0), false);
    const auto list = cli({"list", "--all"});
    QCOMPARE(list.err, QByteArray());
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out.count('\n'), 10);
    const auto add = cli({"add", "Eleventh"});
    QCOMPARE(add.err, QByteArray());
    QCOMPARE(add.exitCode, 0);
    QCOMPARE(cli.workspace().tasks.size(), 11);
    QVERIFY(unreadableCopies(cli).isEmpty());
    QVERIFY(PelkTest::readFile(cli.workspacePath()).startsWith('{'));
}

// A stray comma typed by hand: the file is set aside as any that is not
// JSON, and the message says where the first error lies, so that the copy
// can be mended and put back.
void CliCommandsTest::syntaxErrorIsPlacedSoTheKeptCopyCanBeMended()
{
    Cli cli;
    QByteArray workspace = canonicalWorkspace(3, 0);
    // A comma after the last member of the document, at the end of its line.
    const qsizetype comma = workspace.lastIndexOf('\n', workspace.lastIndexOf('}') - 1);
    QVERIFY(comma > 0);
    workspace.insert(comma, ',');
    const QString line = QString::number(workspace.left(comma).count('\n') + 1);
    const QString column = QString::number(comma - workspace.lastIndexOf('\n', comma - 1));
    place(cli, workspace, false);

    const QString where = QStringLiteral("not JSON, the first error at line %1, column %2").arg(line, column);
    const auto list = cli({"list"});
    QCOMPARE(QString::fromUtf8(list.err), QStringLiteral("Warning: the workspace file ") + cli.workspacePath()
                                              + QStringLiteral(" cannot be read (") + where
                                              + QStringLiteral("); it is treated as empty and left unchanged.\n"));
    QCOMPARE(list.exitCode, 0);
    const auto add = cli({"add", "New"});
    QCOMPARE(QString::fromUtf8(add.err),
             QStringLiteral("Warning: the workspace file %1 could not be read (%2); it was kept as "
                            "%1.unreadable-20261214T063000Z.\n")
                 .arg(cli.workspacePath(), where));
    QCOMPARE(add.exitCode, 0);
    // The copy is the file as it was, with the comma where the message says.
    const QByteArray kept = PelkTest::readFile(cli.workspacePath() + QStringLiteral(".unreadable-20261214T063000Z"));
    QCOMPARE(kept, workspace);
    QCOMPARE(kept.split('\n').at(line.toInt() - 1).at(column.toInt() - 1), ',');
}


// FAT (a USB stick, a partition shared with Windows) keeps no file modes:
// the workspace is written all the same, and the run says once that it is
// not owner-only there.
void CliCommandsTest::workspaceOnAFileSystemWithoutModes_data()
{
    QTest::addColumn<bool>("fatImage");
    QTest::newRow("every mode change refused") << false;
    QTest::newRow("a FAT image") << true;
}

void CliCommandsTest::workspaceOnAFileSystemWithoutModes()
{
    QFETCH(bool, fatImage);
    Cli cli;
    QStringList env = cli.env();
    std::optional<PelkTest::FatMount> fat;
    if (fatImage) {
        fat.emplace(QFileInfo(cli.workspacePath()).path(), cli.home.path() + QStringLiteral("/stick.img"));
        if (!fat->unavailable.isEmpty())
            QSKIP(qPrintable(fat->unavailable));
    } else {
        for (QString &entry : env)
            if (entry.startsWith(QStringLiteral("LD_PRELOAD=")))
                entry += QStringLiteral(":" PELK_NO_FILE_MODES_PATH);
    }
    const QString warning = QStringLiteral("Warning: the file system of ") + cli.workspacePath()
                            + QStringLiteral(" keeps no file modes (Function not implemented), so the workspace was "
                                             "written without its owner-only mode.\n");
    // Said by the first command only: the drive keeps no modes for good.
    for (const char *title : {"On the stick", "Another", "A third"}) {
        const PelkTest::ProcessResult add = PelkTest::runCli({QStringLiteral("add"), QString::fromUtf8(title)}, env);
        QCOMPARE(QString::fromUtf8(add.err), title == std::string_view("On the stick") ? warning : QString());
        QCOMPARE(add.exitCode, 0);
        QVERIFY(add.out.startsWith("Added ["));
    }
    QStringList titles;
    for (const PelkTaskItem &t : cli.workspace().tasks)
        titles.append(t.title);
    QCOMPARE(titles, QStringList({"A third", "Another", "On the stick"}));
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
    cli.capture("Today work today ~90m");
    cli.capture("Late one");
    cli.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &ws) {
        ws.tasks.first().dueDate = kPinnedNow.addDays(-2);
    });
    if (ageSeconds >= 0) {
        const PelkSuiteTelemetryBus bus(cli.home.dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"));
        // This test process is the living sender.
        bus.publishFocusStatus(PelkFocusLiveStatus(kPinnedNow.addSecs(-ageSeconds), qint32(::getpid()), true,
                                                   false, "pomodoro25", 754, 1500, "Write", std::nullopt,
                                                   QStringLiteral("Today work"), std::nullopt, false, 0, 0, false, false, 0, 0,
                                                   0, 0, false),
                               false);
    }
    const QString day = kPinnedDay;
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
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject expectedJson{{"openTasks", 2},
                                   {"completedToday", 0},
                                   {"overdue", 1},
                                   {"plannedMinutesToday", 115},
                                   {"capacityMinutes", 360},
                                   {"focusScorePercent", 0},
                                   {"pelkFocusInstalled", false},
                                   {"pelkFocusRunning", running},
                                   {"activeFocusTask", running ? "Today work" : ""}};
    QCOMPARE(doc.object(), expectedJson);
}


void CliCommandsTest::anyFormOfAWorkspaceReadsAsItsCanonicalForm_data()
{
    QTest::addColumn<QByteArray>("workspace");
    const QByteArray id = CoreFormat::uuidText(PelkTest::fixedId(1)).toUtf8();
    QTest::newRow("canonical, one task") << canonicalWorkspace(1, 0);
    QTest::newRow("no tasks") << QByteArray("{}");
    QTest::newRow("2,000 open and 6,000 completed") << canonicalWorkspace(2000, 6000);
    {
        // Lists that a task's status alone decides, and one that it does not.
        TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kPinnedNow);
        const TaskStatus::Case statuses[] = {TaskStatus::todo, TaskStatus::archived, TaskStatus::inbox,
                                             TaskStatus::done, TaskStatus::blocked};
        int n = 1;
        for (const TaskStatus::Case status : statuses) {
            PelkTest::TaskBuilder b(n++, QStringLiteral("Status %1").arg(int(status)));
            b.status(status).due(kPinnedNow.addDays(-2)).subtask(QStringLiteral("Step"));
            ws.tasks.append(b.build());
        }
        QTest::newRow("every kind of status, all overdue") << ws.encode();
    }
    QTest::newRow("other key order and spacing")
        << R"({"updatedAt":"2026-12-01T08:00:00Z","tasks":[{"title":"Compact","status":"todo","priority":"high",)"
           R"("id":")" + id + R"(","tags":["b","a"],"createdAt":"2026-11-01T08:00:00Z","isPinnedToday":true}],)"
           R"("schemaVersion":1,"projects":[]})";
    QTest::newRow("optional keys missing") << R"({"tasks":[{"id":")" + id + R"(","title":"Bare"}]})";
    QTest::newRow("unknown members")
        << R"({"cloud":{"rev":7},"tasks":[{"id":")" + id
               + R"(","title":"Kept","isPinnedToday":true,"waitingOn":["x",1.5,null]}],"settings":{"aiQuota":3}})";
    QTest::newRow("Turkish text and escapes")
        << R"({"tasks":[{"id":")" + id + R"(","isPinnedToday":true,)"
           R"("title":"\u0130\u015f \"\u00f6zet\" \\ \/ tab\t \ud83d\ude80 I\u0131i\u0307 \u001b[31m",)"
           R"("notes":"Ça\u011fr\u0131\n2. sat\u0131r"}]})";
    QTest::newRow("not JSON") << QByteArray("{\"tasks\":[{\"status\":");
    const QByteArray open = R"({"id":")" + id + R"(","title":"Open","isPinnedToday":true})";
    const QByteArray other = CoreFormat::uuidText(PelkTest::fixedId(2)).toUtf8();
    const auto completed = [&other](const QByteArray &members) -> QByteArray {
        return R"({"id":")" + other + R"(","title":"Done","status":"done",)" + members + '}';
    };
    QTest::newRow("repeated top-level keys: the first counts")
        << R"({"schemaVersion":1,"tasks":[)" + open + R"(],"schemaVersion":2,"tasks":[]})";
    QTest::newRow("repeated keys in a task: the first counts")
        << R"({"tasks":[)" + open + ',' + completed(R"("status":"todo","isPinnedToday":true)") + "]}";
    QTest::newRow("unknown members in a completed task")
        << R"({"tasks":[)" + open + ',' + completed(R"("sync":{"rev":[1,"]}"]})") + "]}";
    QTest::newRow("invalid JSON inside a completed task")
        << R"({"tasks":[)" + open + ',' + completed(R"("sync":[1 2])") + "]}";
    QTest::newRow("completed task this version cannot decode")
        << R"({"tasks":[)" + open + ',' + completed(R"("priority":"someday")") + "]}";
    // Valid JSON the parser cannot hold as numbers or as a tree, in members
    // this version does not know: kept as their very text.
    const QByteArray openWith = R"({"id":")" + id + R"(","title":"Open","isPinnedToday":true,"future":)";
    for (const char *value : {"123456789012345678901234567890", "-1.5E+400"})
        QTest::addRow("unknown member %s", value)
            << R"({"future":)" + QByteArray(value) + R"(,"tasks":[)" + openWith + value + "}," + completed(R"("f":)" + QByteArray(value)) + "]}";
    const QByteArray deep = QByteArray(1030, '[') + "1.50" + QByteArray(1030, ']');
    QTest::newRow("unknown member nested past the parser's limit")
        << R"({"tasks":[)" + openWith + deep + "}," + completed(R"("f":)" + deep) + "]}";
}

// Reading never depends on the form the file is in: every command gives the
// same output, status and file from any form of a workspace as from the
// store's own form of the same records, and completing a task changes that
// task and the file's stamp, nothing else.
void CliCommandsTest::anyFormOfAWorkspaceReadsAsItsCanonicalForm()
{
    QFETCH(QByteArray, workspace);
    const std::optional<TaskWorkspaceSnapshot> decoded = TaskWorkspaceSnapshot::decode(workspace, kPinnedNow);
    // The fixed ids share their first digits: the whole id names one task.
    const QString prefix = CoreFormat::uuidText(PelkTest::fixedId(1));
    const QList<QStringList> commands{{"list"},   {"list", "--overdue"}, {"list", "--inbox", "--json"},
                                      {"list", "--all"}, {"list", "--all", "--json"}, {"status"},
                                      {"status", "--json"}, {"done", prefix}};
    if (!decoded) {
        for (const QStringList &args : commands) {
            const Outcome o = runOn(workspace, args);
            QCOMPARE(o.file, workspace);
            QVERIFY(o.run.err.startsWith("Warning: the workspace file <workspace> cannot be read"));
        }
        return;
    }
    const QByteArray canonical = decoded->encode();
    QByteArray afterDone;
    for (const QStringList &args : commands) {
        const Outcome given = runOn(workspace, args);
        // The store's own form is its own reference.
        const Outcome reference = workspace == canonical ? given : runOn(canonical, args);
        QCOMPARE(given.run.exitCode, reference.run.exitCode);
        QCOMPARE(given.run.out, reference.run.out);
        QCOMPARE(given.run.err, reference.run.err);
        // A command that leaves the canonical file as it was leaves any form as it was.
        QCOMPARE(given.file, reference.file == canonical ? workspace : reference.file);
        afterDone = given.file; // `done` runs last
        if (args == QStringList{"list", "--all", "--json"}) {
            // Encoded as it is read, the list is what encoding the records gives.
            std::string expected;
            Json::StreamWriter writer(expected, Json::prettySorted());
            writer.beginArray();
            for (const PelkTaskItem &t : decoded->tasks)
                if (t.status != TaskStatus::archived)
                    t.writeJson(writer);
            writer.endArray();
            QCOMPARE(given.run.out, QByteArray::fromStdString(expected + '\n'));
        }
        // A file as the store leaves it gives the same, though a change then
        // carries the tasks it does not touch as they were read, and a list
        // that cannot show completed tasks does not decode them.
        const Outcome labelled = runOn(canonical, args, true);
        QCOMPARE(labelled.run.exitCode, reference.run.exitCode);
        QCOMPARE(labelled.run.out, reference.run.out);
        QCOMPARE(labelled.run.err, reference.run.err);
        QCOMPARE(labelled.file, reference.file);
    }
    if (decoded->tasks.isEmpty())
        return;
    TaskWorkspaceSnapshot completed = *decoded;
    PelkTaskItem &first = completed.tasks.first();
    first.status = TaskStatus::done;
    first.completedAt = kPinnedNow;
    first.updatedAt = kPinnedNow;
    completed.updatedAt = kPinnedNow;
    QCOMPARE(afterDone, completed.encode());
}

namespace {

// The text without blanks between tokens (strings as they are).
QByteArray compact(const QByteArray &json)
{
    QByteArray out;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out.append(c);
            if (c == '\\')
                out.append(json[++i]);
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out.append(c);
        } else if (c != ' ' && c != '\n') {
            out.append(c);
        }
    }
    return out;
}

// Every file in `folder` but the lock, the workspace and the link.
QStringList strayFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("workspace.json"));
    names.removeAll(QStringLiteral("workspace.json.lock"));
    return names;
}

} // namespace

// A workspace path that is a symbolic link into a synced folder: every
// command and the app's own write read and replace the file it leads to,
// and the link stays a link.
void CliCommandsTest::symlinkedWorkspaceIsFollowed()
{
    Cli cli;
    const QString synced = cli.home.path() + QStringLiteral("/Sync/dotfiles");
    QVERIFY(QDir().mkpath(synced));
    const QString target = synced + QStringLiteral("/workspace.json");
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kPinnedNow);
    ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Synced task")).pinned().build());
    PelkTest::writeFile(target, ws.encode());
    QVERIFY(QDir().mkpath(QFileInfo(cli.workspacePath()).path()));
    // A relative link, as dotfile managers make them.
    QVERIFY(QFile::link(QStringLiteral("../../../Sync/dotfiles/workspace.json"), cli.workspacePath()));
    QCOMPARE(QFileInfo(cli.workspacePath()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    const auto titles = [&] {
        QStringList out;
        const std::optional<TaskWorkspaceSnapshot> read = TaskWorkspaceSnapshot::decode(PelkTest::readFile(target), kPinnedNow);
        if (!read)
            return QStringList{QStringLiteral("<not a workspace>")};
        for (const PelkTaskItem &t : read->tasks)
            out.append(t.title + (t.status.isCompleted() ? QStringLiteral(" (done)") : QString()));
        return out;
    };
    const auto stillLinked = [&] {
        QVERIFY(QFileInfo(cli.workspacePath()).isSymLink());
        QCOMPARE(QFile::symLinkTarget(cli.workspacePath()), QFileInfo(target).absoluteFilePath());
        QCOMPARE(strayFiles(QFileInfo(cli.workspacePath()).path()), QStringList());
        QCOMPARE(strayFiles(synced), QStringList());
    };

    auto r = cli({"list"});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("Synced task"));
    r = cli({"add", "Second #Home"});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    stillLinked();
    QCOMPARE(titles(), QStringList({"Second", "Synced task"}));
    // The file is now as a store wrote it: the next change takes the short way.
    r = cli({"add", "Third"});
    QCOMPARE(r.exitCode, 0);
    r = cli({"done", CoreFormat::uuidText(PelkTest::fixedId(1))});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, QByteArray("Completed: Synced task\n"));
    stillLinked();
    QCOMPARE(titles(), QStringList({"Third", "Second", "Synced task (done)"}));

    // The app's store: it keeps what it wrote and puts what it holds under
    // every change.
    SharedProductivityStore app = cli.store();
    app.setKeepsWrittenDocument(true);
    QCOMPARE(app.loadWorkspace(false).tasks.size(), 3);
    const auto captureInApp = [&app](const QString &title) {
        const TaskWorkspaceSnapshot written = app.mutateWorkspace(
            false, false,
            [&title](TaskWorkspaceSnapshot &ws) {
                SharedProductivityStore::captureTask(ws, title, TaskStatus::todo, kPinnedNow,
                                                     Calendar(PelkTest::zone("Europe/Istanbul")));
            },
            SharedProductivityStore::TasksShown::all, [](TaskWorkspaceSnapshot &, WorkspaceFileState) {});
        return written.tasks.size();
    };
    QCOMPARE(captureInApp(QStringLiteral("Captured in the app")), qsizetype(4));
    QVERIFY2(app.lastWriteOutcome().ok, qPrintable(WorkspaceFailureText::refusal(app.lastWriteOutcome())));
    QCOMPARE(captureInApp(QStringLiteral("Captured again")), qsizetype(5));
    stillLinked();
    QCOMPARE(titles(), QStringList({"Captured again", "Captured in the app", "Third", "Second", "Synced task (done)"}));
    r = cli({"list", "--all"});
    QCOMPARE(r.out.count('\n'), 5);
    QCOMPARE((QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther)), QFile::Permissions());
}

void CliCommandsTest::linkThatLeadsNowhereIsRefused_data()
{
    QTest::addColumn<QString>("linkTo");
    QTest::addColumn<QString>("why");
    QTest::newRow("dangling") << "gone/workspace.json" << "it is a symbolic link to gone/workspace.json, which does not exist";
    QTest::newRow("to a folder") << "folder" << "it is a symbolic link to %1/folder, which is not a regular file";
    QTest::newRow("to itself") << "workspace.json" << "it is a symbolic link to workspace.json, which cannot be followed (%2)";
}

// A link that leads to no regular file is reported with its reason by every
// command, and nothing is moved aside or written in its place.
void CliCommandsTest::linkThatLeadsNowhereIsRefused()
{
    QFETCH(QString, linkTo);
    QFETCH(QString, why);
    Cli cli;
    const QString folder = QFileInfo(cli.workspacePath()).path();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/folder")));
    QVERIFY(QFile::link(linkTo, cli.workspacePath()));
    why.replace(QStringLiteral("%1"), QFileInfo(folder).canonicalFilePath())
        .replace(QStringLiteral("%2"), QString::fromLocal8Bit(std::strerror(ELOOP)));
    const QByteArray expected = ("Cannot read " + cli.workspacePath() + ": " + why + '\n').toUtf8();
    for (const QStringList &args : {QStringList{"list"}, QStringList{"list", "--all", "--json"}, QStringList{"add", "New"},
                                    QStringList{"done", "0"}, QStringList{"timebox"}, QStringList{"status"}}) {
        const auto r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, expected);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(QFile::symLinkTarget(cli.workspacePath()), QFileInfo(folder + u'/' + linkTo).absoluteFilePath());
        QCOMPARE(strayFiles(folder), QStringList());
    }
    // The store says the same to the app, and refuses its writes.
    SharedProductivityStore store = cli.store();
    store.setKeepsWrittenDocument(true);
    QVERIFY(store.loadWorkspace(false).tasks.isEmpty());
    QCOMPARE(store.lastReadState(), WorkspaceFileState::cannotOpen);
    QCOMPARE(WorkspaceFailureText::readProblem(store.lastReadFailure()), why);
    store.saveWorkspace(TaskWorkspaceSnapshot::empty(kPinnedNow), false);
    QVERIFY(!store.lastWriteOutcome().ok);
    QCOMPARE(WorkspaceFailureText::refusal(store.lastWriteOutcome()), "Cannot read " + cli.workspacePath() + ": " + why);
    QCOMPARE(strayFiles(folder), QStringList());
}

void CliCommandsTest::unusualValuesAreKeptAsTheirText_data()
{
    QTest::addColumn<QByteArray>("value");
    // Where the store reads a number: refused, or read as the parser reads it.
    QTest::addColumn<bool>("refusedWhereRead");
    QTest::newRow("beyond 64-bit integers") << QByteArray("123456789012345678901234567890") << true;
    QTest::newRow("beyond doubles") << QByteArray("1e400") << true;
    QTest::newRow("beyond doubles, negative") << QByteArray("-2.5E+308") << true;
    QTest::newRow("below doubles") << QByteArray("1e-400") << false;
    QTest::newRow("below doubles, negative") << QByteArray("-0.0000025E-0399") << false;
    QTest::newRow("nested past the parser's limit")
        << QByteArray(1030, '[') + "{\"b\":1.50,\"a\":\"x/y\"}" + QByteArray(1030, ']') << true;
}

// Members this version does not know keep their text whatever valid JSON
// they hold, through the CLI's whole and short ways and the app's write;
// the same value where the store must read a number makes the file one it
// does not understand, named in the warning (but for a number too small to
// tell from zero, which reads as zero there).
void CliCommandsTest::unusualValuesAreKeptAsTheirText()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, refusedWhereRead);
    Cli cli;
    QByteArray file = canonicalWorkspace(2, 1);
    file.replace("\"projects\" : [", QByteArray("\"future\" : " + value + ",\n  \"projects\" : ["));
    file.replace("\"blockedByTaskIDs\" : [],", QByteArray("\"blockedByTaskIDs\" : [],\n      \"future\" : " + value + ','));
    QCOMPARE(file.count(value), 4); // the root and three tasks
    place(cli, file, false);
    const auto kept = [&](int count) {
        const QByteArray now = PelkTest::readFile(cli.workspacePath());
        QCOMPARE(compact(now).count(QByteArray("\"future\":" + compact(value))), count);
        // The scalars stay as written too.
        QVERIFY(value.size() > 100 || now.contains(value));
    };

    auto r = cli({"list", "--all"});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out.count('\n'), 3);
    r = cli({"add", "Whole way"});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    kept(4);
    r = cli({"add", "Short way"});
    QCOMPARE(r.exitCode, 0);
    kept(4);
    r = cli({"done", CoreFormat::uuidText(PelkTest::fixedId(1))});
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    kept(4);
    r = cli({"list", "--all", "--json"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(compact(r.out).count(QByteArray("\"future\":" + compact(value))), 3);

    SharedProductivityStore app = cli.store();
    app.setKeepsWrittenDocument(true);
    TaskWorkspaceSnapshot held = app.loadWorkspace(false);
    QCOMPARE(held.tasks.size(), 5);
    held.tasks.first().title = QStringLiteral("Renamed in the app");
    app.saveWorkspace(held, false);
    QVERIFY(app.lastWriteOutcome().ok);
    kept(4);
    if (value.size() < 100) {
        // Python reads the file as it was written: it is JSON to any reader.
        const PelkTest::ProcessResult py = PelkTest::runProcess(
            PelkTest::systemPython(), {QStringLiteral("-c"), QStringLiteral("import json,sys; d=json.load(sys.stdin); print(len(d['tasks']))")},
            {}, PelkTest::readFile(cli.workspacePath()));
        QCOMPARE(py.out, QByteArray("5\n"));
    }

    // In a member the store reads, the value is named and nothing is written.
    QByteArray known = canonicalWorkspace(1, 0);
    known.replace(QRegularExpression(QStringLiteral("\"estimatedMinutes\" : [0-9]+")).match(QString::fromUtf8(known)).captured().toUtf8(),
                  QByteArray("\"estimatedMinutes\" : " + value));
    const Outcome o = runOn(known, {"add", "Refused"});
    if (!refusedWhereRead) {
        // Too small to tell from zero: read as zero minutes, as any reader
        // takes it, and written back as the store writes a zero estimate.
        QCOMPARE(o.run.exitCode, 0);
        QVERIFY2(o.file.contains("Refused") && !o.file.contains(value), o.file.constData());
        return;
    }
    QCOMPARE(o.run.exitCode, 1);
    QCOMPARE(o.file, known);
    QVERIFY2(o.run.err.contains("estimatedMinutes"), o.run.err.constData());
    QVERIFY2(value.size() > 100 || o.run.err.contains(value.left(40)), o.run.err.constData());
}

void CliCommandsTest::lostOutputFailsTheRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("changes");
    QTest::newRow("list") << QStringList{"list", "--all"} << false;
    QTest::newRow("list --json") << QStringList{"list", "--json"} << false;
    QTest::newRow("list --all --json") << QStringList{"list", "--all", "--json"} << false;
    QTest::newRow("status") << QStringList{"status"} << false;
    QTest::newRow("status --json") << QStringList{"status", "--json"} << false;
    QTest::newRow("add") << QStringList{"add", "Lost word"} << true;
    QTest::newRow("timebox") << QStringList{"timebox"} << true;
    QTest::newRow("version") << QStringList{"--version"} << false;
    QTest::newRow("help") << QStringList{"help"} << false;
}

// Output that never reached its destination (a full disk) fails the run
// with one line on standard error; a change the command made stays saved.
void CliCommandsTest::lostOutputFailsTheRun()
{
    QFETCH(QStringList, args);
    QFETCH(bool, changes);
    Cli cli;
    cli.capture("Pinned task today");
    const QByteArray before = PelkTest::readFile(cli.workspacePath());
    const PelkTest::ProcessResult r = PelkTest::runProcess(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" > /dev/full"), QStringLiteral(PELKTASK_CLI_PATH)} + args,
        cli.env());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, "Cannot write the output: " + QByteArray(std::strerror(ENOSPC)) + '\n');
    QCOMPARE(PelkTest::readFile(cli.workspacePath()) != before, changes);
    // So is a closed standard output, which must not lend its number to a
    // file the run opens. Without the clock library here: it opens a file
    // of its own before the program starts, which takes that number.
    QStringList env = cli.env();
    env.removeIf([](const QString &e) { return e.startsWith(QStringLiteral("LD_PRELOAD=")); });
    const PelkTest::ProcessResult closed = PelkTest::runProcess(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"), QStringLiteral(PELKTASK_CLI_PATH)} + args,
        env);
    QCOMPARE(closed.exitCode, 1);
    QVERIFY2(closed.err.startsWith("Cannot write the output: "), closed.err.constData());
    QCOMPARE(closed.err.count('\n'), 1);
}

void CliCommandsTest::readerThatWentAwayEndsTheRunQuietly_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("changes");
    QTest::newRow("list --all") << QStringList{"list", "--all"} << false;
    QTest::newRow("list --json") << QStringList{"list", "--json"} << false;
    QTest::newRow("status") << QStringList{"status"} << false;
    QTest::newRow("--help") << QStringList{"--help"} << false;
    QTest::newRow("add") << QStringList{"add", "Piped word"} << true;
}

// `pelktask list --all | head -1`: the reader took what it wanted and went
// away. Standard output is a pipe whose reading end is already closed, so
// the first write meets EPIPE however fast the run is. Like every Unix tool
// the run ends without a word, with the status a writer ended by SIGPIPE
// gets; a change it made stays saved.
void CliCommandsTest::readerThatWentAwayEndsTheRunQuietly()
{
    QFETCH(QStringList, args);
    QFETCH(bool, changes);
    Cli cli;
    for (int i = 0; i < 3; ++i)
        cli.capture(QStringLiteral("Pinned task %1 today").arg(i));
    const QByteArray before = PelkTest::readFile(cli.workspacePath());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : cli.env())
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] {
        int ends[2];
        if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO)
            ::_exit(99);
    });
    p.start(QStringLiteral(PELKTASK_CLI_PATH), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(p.exitCode(), 128 + SIGPIPE);
    QCOMPARE(PelkTest::readFile(cli.workspacePath()) != before, changes);
}

void CliCommandsTest::argumentsACommandDoesNotTakeChangeNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("unexpected");
    QTest::newRow("list, unknown option") << QStringList{"list", "--all", "--bogus"} << "list: --bogus";
    QTest::newRow("ls, a word") << QStringList{"ls", "today"} << "list: today";
    QTest::newRow("timebox") << QStringList{"timebox", "tomorrow"} << "timebox: tomorrow";
    QTest::newRow("status") << QStringList{"status", "--all"} << "status: --all";
    QTest::newRow("focus, two targets") << QStringList{"focus", "0", "1"} << "focus: 1";
    QTest::newRow("focus, unknown option") << QStringList{"focus", "next", "--seconds"} << "focus: --seconds";
}

void CliCommandsTest::argumentsACommandDoesNotTakeChangeNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, unexpected);
    Cli cli;
    cli.installFocusApp();
    cli.capture("Pinned task today");
    const QByteArray before = PelkTest::readFile(cli.workspacePath());
    const auto r = cli(args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.err), "Unexpected argument for " + unexpected + "; nothing was done.\n");
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(PelkTest::readFile(cli.workspacePath()), before);
    QVERIFY(!QFile::exists(cli.commandFile()));
    // What a command does take still works.
    QCOMPARE(cli({"focus", "--minutes", "30"}).exitCode, 0);
    QCOMPARE(cli({"focus", "--minutes"}).exitCode, 0);
    // Help and the version print as always and say the word went unused.
    const auto help = cli({"help", "add"});
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.err, QByteArray("Unexpected argument for help: add; it was not used.\n"));
}

// Several prefixes: each is completed and reported in turn; one that
// matches nothing is reported without holding back the others.
void CliCommandsTest::doneCompletesEachPrefix()
{
    Cli cli;
    const QString a = cli.capture("First");
    const QString b = cli.capture("Second");
    cli.capture("Third");
    auto r = cli({"done", a, "zzzz", b});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray("Completed: First\nCompleted: Second\n"));
    QCOMPARE(r.err, QByteArray("No open task found matching prefix 'zzzz'.\n"));
    QStringList open;
    for (const PelkTaskItem &t : cli.workspace().tasks)
        if (!t.status.isCompleted())
            open.append(t.title);
    QCOMPARE(open, QStringList{"Third"});
    r = cli({"done", "", a});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QByteArray("Usage: pelktask done <id-prefix>\n"));
}

QTEST_GUILESS_MAIN(CliCommandsTest)
#include "tst_cli_commands.moc"
