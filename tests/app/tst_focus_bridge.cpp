// The focus bridge on fakes: sibling status and liveness, docking, hand-over
// and the built-in timer, with a pinned clock, hand-driven timers and
// temporary folders. No session bus: the notifications are never observed.
// The look at the sibling runs on the test's thread unless a test asks for
// the bridge's own worker.
#include "FocusBridgeFakes.h"

#include "AnalyticsTestData.h"
#include "ProcessLocale.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "focusbridge/TaskFocusProcessWatch.h"
#include "focusbridge/TaskFocusSoundEffectChime.h"

#include "desktop/AmbientAudioSynthesizer.h"
#include "foundation/PelkAppLogger.h"
#include "localization/PelkLanguage.h"
#include "models/FocusTaskStartPayload.h"
#include "services/FocusStorageService.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "util/CoreFormat.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The data tables keep their cells as QVariant, so the types that serve as columns are declared as
// metatypes. The macro has to stand at global scope, ahead of the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(std::optional<QPointF>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(TaskPriority)
Q_DECLARE_METATYPE(TaskFocusShieldProfile)
Q_DECLARE_METATYPE(PelkSuiteCommandKind)

using namespace std::chrono_literals;
using PelkTest::utc;

namespace {

// Each fixture's clock starts at this moment, and the tests work out their expected times from it.
// A one-minute session, for example, must end at kStart.addSecs(60).
const QDateTime kStart = utc(QStringLiteral("2025-03-12T07:30:00Z")); // 10:30 in Istanbul

// One bridge over temporary folders and fakes; the sibling is absent until a
// test says otherwise.
struct BridgeFixture {
    // Declared first because telemetry, storage and logger already read dir.path() in their
    // initialisers. Members are destroyed in reverse order, so the folder is removed after the
    // objects that use it are gone.
    QTemporaryDir dir;
    // One object supplies both the time and the ticks, so advancing it moves the clock and fires
    // the built-in timer together. It stands above storage, whose initialiser takes
    // timers.clock().
    PelkTest::ManualTimers timers{kStart};
    // The fixture keeps its own share of the sender it gives the bridge. A test can therefore
    // change sendSucceeds or close the gate half way, and read the recorded calls afterwards.
    std::shared_ptr<PelkTest::RecordingCommandSender> sender = std::make_shared<PelkTest::RecordingCommandSender>();
    std::shared_ptr<PelkTest::FixedSiblingProbe> probe = std::make_shared<PelkTest::FixedSiblingProbe>();
    // Given: the bridge looks through it, on its own worker.
    std::shared_ptr<PelkTest::HeldSiblingProbe> heldProbe;
    std::shared_ptr<PelkTest::CountingChime> chime = std::make_shared<PelkTest::CountingChime>();
    // The bridge is given the same bus that publishStatus() writes to. A test thus plays the
    // sibling by publishing here and then asking the bridge to refresh.
    PelkSuiteTelemetryBus telemetry{dir.path() + QStringLiteral("/telemetry")};
    FocusStorageService storage{dir.path() + QStringLiteral("/focus"), timers.clock()};
    // The empty last callback drops whatever it is handed; the tests read the log lines back from
    // recentEntries() instead.
    PelkAppLogger logger{QStringLiteral("PelkTask"), dir.path() + QStringLiteral("/logs"), 1 << 20, 1,
                         [] { return PelkAppVersion{QStringLiteral("1.0"), QStringLiteral("1")}; },
                         [](int, const QByteArray &) {}};
    // The environment carries telemetry, storage and logger as raw pointers, so the bridge is
    // declared below them and destroyed before them. It is a unique_ptr so that a test can release
    // it early while the rest of the fixture lives on.
    std::unique_ptr<TaskFocusBridgeCoordinator> bridge;
    QList<QPair<QString, bool>> feedback;
    // Counts calls of onDockStateChanged. Tests that dock as part of their set-up put it back to 0
    // first, so the number they check belongs to the step under test.
    int dockCallbacks = 0;
    // The task's id, absent for a session started without a task, and the length in seconds
    // reported for the session.
    QList<QPair<std::optional<QUuid>, double>> completions;

    // The probe gets its answers before create(), because the bridge takes a first look at the
    // sibling on its own as soon as it is built.
    explicit BridgeFixture(bool installed = false, bool running = false)
    {
        probe->installed = installed;
        probe->running = running;
        create();
    }

    // The bridge as the app has it: its looks run on its worker, through
    // a probe the test can hold.
    explicit BridgeFixture(std::shared_ptr<PelkTest::HeldSiblingProbe> held) : heldProbe(std::move(held)) { create(); }

    // Fills the environment and builds the bridge. Whether heldProbe is set decides two things
    // that belong together: which probe is asked, and on which thread the look runs.
    void create()
    {
        TaskFocusBridgeEnvironment environment;
        environment.clock = timers.clock();
        environment.commandSender = sender;
        // Both arms are converted to a pointer to the common base, since the conditional operator
        // finds no common type for shared pointers to two unrelated probe classes.
        environment.siblingProbe = heldProbe ? std::shared_ptr<TaskFocusSiblingProbe>(heldProbe)
                                             : std::shared_ptr<TaskFocusSiblingProbe>(probe);
        // Without a held probe the look is finished when refreshPelkFocusStatus() returns, so
        // tests can check its result on the next line. A held probe has to run on the worker: held
        // on the test's thread, it would block the very thread that is to release it.
        environment.statusOnCallerThread = !heldProbe;
        environment.telemetryBus = &telemetry;
        environment.focusStorage = &storage;
        // A machine without sound.
        environment.ambient = std::make_shared<AmbientAudioSynthesizer>(QAudioDevice());
        environment.timerFactory = timers.factory();
        environment.chime = chime;
        environment.logger = &logger;
        bridge = std::make_unique<TaskFocusBridgeCoordinator>(environment);
        // The callbacks are set once the bridge exists, so nothing that happens during its
        // construction is counted. They write into this fixture through the captured pointer,
        // which is why the fixture must stay where it is while the bridge lives.
        bridge->onFeedback = [this](const QString &text, bool isError) { feedback.append({text, isError}); };
        bridge->onDockStateChanged = [this] { ++dockCallbacks; };
        bridge->onStandaloneSessionCompleted = [this](const std::optional<QUuid> &id, double seconds) {
            completions.append({id, seconds});
        };
    }

    // A status the sibling wrote `age` ago, from this (living) process.
    void publishStatus(std::chrono::seconds age, bool dockedInside, bool isRunning = true, qint64 remaining = 1200)
    {
        // The time stamp is taken back from the pinned clock, not from the real one, so the age is
        // exact: 31s gives a status written 31 seconds before timers.now(). The last argument is
        // the sibling's own claim to be docked, which may differ from what the bridge holds.
        const PelkFocusLiveStatus status(timers.now().addSecs(-age.count()), qint32(::getpid()), isRunning, false,
                                         QStringLiteral("pomodoro25"), remaining, 1500, QString(), std::nullopt,
                                         std::nullopt, std::nullopt, false, 0, 0, false, false, 0, 0, 0, 0,
                                         dockedInside);
        telemetry.publishFocusStatus(status, false);
    }

    // Picks the messages of the "bridge" category from the last 100 entries. The walk runs
    // backwards so that the oldest line comes first; undocking() relies on this order when it
    // drops the docking line from the front.
    QStringList bridgeLogLines() const
    {
        QStringList lines;
        const auto entries = logger.recentEntries(100, PelkLogLevel::debug);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->category == u"bridge")
                lines << it->message;
        return lines;
    }
};

} // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for the test of the same name. Tests that need a bridge build their own fixture, so no bridge
// state passes between them. Language and locale belong to the whole process, so a test that
// changes one sets it back itself.
class TestFocusBridge : public QObject {
    Q_OBJECT
    QTemporaryDir m_languageDir;

private Q_SLOTS:
    // Qt Test calls this once, before the first test, so the settings here hold for the whole run.
    void initTestCase()
    {
        // The language is read from a file in a temporary folder, with a fixed list of system
        // languages behind it. The texts the tests compare therefore don't depend on the settings
        // of the machine.
        PelkLanguage::setEnvironment({m_languageDir.filePath(QStringLiteral("language.conf")),
                                      [] { return QStringList{QStringLiteral("en-US")}; }});
        // Istanbul is three hours ahead of UTC, so a local time taken for UTC would land three
        // hours away from kStart and fail the comparisons.
        qputenv("TZ", "Europe/Istanbul");
    }

    // Walks the meta-object in declaration order and compares name, notify signal, first value and
    // writability with the table. Moving, renaming or adding a property of the bridge makes it
    // fail until the table is changed too.
    void publishedPropertiesStartInOrderWithTheirInitialValues()
    {
        BridgeFixture f;
        const QMetaObject &meta = TaskFocusBridgeCoordinator::staticMetaObject;
        // An absent live status reads as an invalid QVariant, while absent texts and ids read as
        // empty strings. The two 1500s are the 25 minutes a bridge shows before its first session.
        const QList<QPair<const char *, QVariant>> expected{
            {"isPelkFocusInstalled", false},
            {"isPelkFocusRunning", false},
            {"pelkFocusLiveStatus", QVariant()},
            {"isFocusDockedInside", false},
            {"dockedSurface", QStringLiteral("mini")},
            {"incomingFocusHoverTarget", QString()},
            {"standaloneTaskID", QString()},
            {"standaloneTaskTitle", QString()},
            {"standaloneRemainingSeconds", 1500},
            {"standaloneTotalSeconds", 1500},
            {"isStandaloneTimerRunning", false},
            {"isStandaloneAmbientPlaying", false},
            {"activeExternalCountdownText", QString()},
            {"standaloneProgress", 0.0},
        };
        // propertyCount() includes what QObject itself declares, such as objectName. Taking off
        // propertyOffset() leaves the properties of the bridge's own class.
        QCOMPARE(meta.propertyCount() - meta.propertyOffset(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaProperty property = meta.property(meta.propertyOffset() + i);
            QCOMPARE(property.name(), expected[i].first);
            QVERIFY2(property.hasNotifySignal(), property.name());
            QCOMPARE(property.read(f.bridge.get()), expected[i].second);
            // Just two names both begin with "standalone" and end with "Seconds": the remaining
            // and the total time. The others must refuse a write through the property system.
            const bool writable = QByteArray(property.name()).startsWith("standalone")
                && QByteArray(property.name()).endsWith("Seconds");
            QCOMPARE(property.isWritable(), writable);
        }
        QVERIFY(!f.bridge->standaloneStartedAt());
        // A bridge that has not docked yet holds a valid date more than a thousand years back, not
        // an invalid one. The seconds since docking then come out as a very large number.
        QVERIFY(f.bridge->lastDockedAt().isValid() && f.bridge->lastDockedAt() < kStart.addYears(-1000));
        QCOMPARE(f.dockCallbacks, 0);
        QVERIFY(f.sender->calls.isEmpty());
    }

    // The total is already 1500, so writing 1500 again must stay silent. The progress changes
    // once, with the remaining time: 1 - 750 / 1500 = 0.5.
    void writableSecondsNotifyTheirValueAndTheProgress()
    {
        BridgeFixture f;
        QSignalSpy remaining(f.bridge.get(), &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged);
        QSignalSpy total(f.bridge.get(), &TaskFocusBridgeCoordinator::standaloneTotalSecondsChanged);
        QSignalSpy progress(f.bridge.get(), &TaskFocusBridgeCoordinator::standaloneProgressChanged);
        QVERIFY(f.bridge->setProperty("standaloneRemainingSeconds", 750));
        QVERIFY(f.bridge->setProperty("standaloneTotalSeconds", 1500));
        QCOMPARE(remaining.count(), 1);
        QCOMPARE(total.count(), 0); // unchanged value
        QCOMPARE(progress.count(), 1);
        QCOMPARE(f.bridge->standaloneProgress(), 0.5);
    }

    // ------------------------------------------------------------ status and docking

    void statusAgeDependsOnDocking_data()
    {
        QTest::addColumn<bool>("docked");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("counts");
        // The age limit depends on the bridge's own docked state. Docked, a status of 600 s still
        // counts and one of 86460 s, a day and a minute, doesn't; undocked, the limit lies between
        // 29 and 31 s.
        QTest::newRow("docked, 10 minutes old") << true << 600 << true;
        QTest::newRow("docked, a day and a bit old") << true << 86460 << false;
        QTest::newRow("undocked, 29 s old") << false << 29 << true;
        QTest::newRow("undocked, 31 s old") << false << 31 << false;
    }
    void statusAgeDependsOnDocking()
    {
        QFETCH(bool, docked);
        QFETCH(int, ageSeconds);
        QFETCH(bool, counts);
        BridgeFixture f(true, true);
        if (docked)
            f.bridge->dockPelkFocusInside(QStringLiteral("mini"));
        // The sibling claims to be docked in each row. That keeps the docked rows docked, and the
        // undocked rows show that the claim alone doesn't dock the bridge. The 1234 seconds left
        // are 20 * 60 + 34, hence the text "20:34" when the status counts.
        f.publishStatus(std::chrono::seconds(ageSeconds), true, true, 1234);
        // Docking refreshes too, so the spy is made after it and counts just the change brought by
        // the refresh below.
        QSignalSpy changed(f.bridge.get(), &TaskFocusBridgeCoordinator::pelkFocusLiveStatusChanged);
        f.bridge->refreshPelkFocusStatus();
        QCOMPARE(f.bridge->pelkFocusLiveStatus().has_value(), counts);
        QCOMPARE(changed.count(), counts ? 1 : 0);
        QCOMPARE(f.bridge->isFocusDockedInside(), docked);
        QCOMPARE(f.bridge->activeExternalCountdownText(),
                 counts ? std::optional<QString>(QStringLiteral("20:34")) : std::nullopt);
    }

    // A status whose session is not running is still kept and can be read with its 900 seconds,
    // but it yields no countdown text. C++ callers see an absent optional, while the property
    // gives an empty string.
    void countdownTextNeedsARunningSession()
    {
        BridgeFixture f(true, true);
        f.publishStatus(0s, false, false, 900);
        f.bridge->refreshPelkFocusStatus();
        QVERIFY(f.bridge->pelkFocusLiveStatus());
        QVERIFY(!f.bridge->activeExternalCountdownText());
        QCOMPARE(f.bridge->property("activeExternalCountdownText"), QVariant(QString()));
        QCOMPARE(f.bridge->property("pelkFocusLiveStatus").toMap().value(QStringLiteral("remainingSeconds")),
                 QVariant(qint64(900)));
    }

    void notDockedStatusIsIgnoredRightAfterDocking_data()
    {
        QTest::addColumn<int>("secondsAfterDocking");
        QTest::addColumn<bool>("staysDocked");
        // The rows stand on both sides of the limit. One second after docking, a status that says
        // "not docked" may have been written before the sibling took note of the docking, so it is
        // ignored; at two seconds it is believed and undocks.
        QTest::newRow("+1 s") << 1 << true;
        QTest::newRow("+2 s") << 2 << false;
    }
    void notDockedStatusIsIgnoredRightAfterDocking()
    {
        QFETCH(int, secondsAfterDocking);
        QFETCH(bool, staysDocked);
        BridgeFixture f(true, true);
        f.bridge->dockPelkFocusInside(QStringLiteral("studio"));
        QCOMPARE(f.dockCallbacks, 1);
        f.dockCallbacks = 0;
        // The clock moves on first and the status is then written with age 0. The status is
        // therefore newer than the docking in both rows, and only the time since docking differs.
        f.timers.advance(std::chrono::seconds(secondsAfterDocking));
        f.publishStatus(0s, false);
        f.bridge->refreshPelkFocusStatus();
        QCOMPARE(f.bridge->isFocusDockedInside(), staysDocked);
        QCOMPARE(f.dockCallbacks, staysDocked ? 0 : 1);
        QCOMPARE(f.bridge->dockedSurface(), QStringLiteral("studio")); // kept after undocking
        // The same status is read a second time. The undocking it caused has already been
        // reported, so the count must not grow.
        f.bridge->refreshPelkFocusStatus();
        QCOMPARE(f.dockCallbacks, staysDocked ? 0 : 1);
    }

    void dockingPicksTheSurfaceAndClearsTheHover_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("docked");
        QTest::newRow("studio") << "studio" << "studio";
        QTest::newRow("mini") << "mini" << "mini";
        // The surface name is matched exactly, capitals included, so "Studio" is not "studio" and
        // falls back to "mini".
        QTest::newRow("anything else") << "Studio" << "mini";
    }
    void dockingPicksTheSurfaceAndClearsTheHover()
    {
        QFETCH(QString, surface);
        QFETCH(QString, docked);
        BridgeFixture f(true, true);
        f.bridge->dockPelkFocusInside(surface);
        QVERIFY(f.bridge->isFocusDockedInside());
        QCOMPARE(f.bridge->dockedSurface(), docked);
        QCOMPARE(f.bridge->lastDockedAt(), kStart);
        QCOMPARE(f.bridgeLogLines(), QStringList{u"Docked PelkFocus inside PelkTask (" + docked + u')'});
        QCOMPARE(f.dockCallbacks, 1);
    }

    void dockingWhileTheSiblingIsNotRunningUndocksAtOnce()
    {
        BridgeFixture f(true, false);
        QSignalSpy docked(f.bridge.get(), &TaskFocusBridgeCoordinator::isFocusDockedInsideChanged);
        f.bridge->dockPelkFocusInside(QStringLiteral("studio"));
        QVERIFY(!f.bridge->isFocusDockedInside());
        // One call changes the flag twice: docking sets it, and the refresh that docking makes
        // clears it again on finding that the sibling is not running.
        QCOMPARE(docked.count(), 2);
        QCOMPARE(f.dockCallbacks, 2); // the refresh's, then docking's own
        // An undocking that comes from a refresh writes no log line, unlike undockPelkFocus(), so
        // the docking line stands alone.
        QCOMPARE(f.bridgeLogLines(), QStringList{QStringLiteral("Docked PelkFocus inside PelkTask (studio)")});
    }

    void undocking_data()
    {
        QTest::addColumn<bool>("docked");
        QTest::addColumn<std::optional<QPointF>>("point");
        QTest::addColumn<std::optional<QString>>("payload"); // absent: no command at all
        QTest::addColumn<QStringList>("log");
        const std::optional<QPointF> none;
        QTest::newRow("not docked, no point") << false << none << std::optional<QString>() << QStringList();
        // A drop point is enough to send the command even when the bridge doesn't think itself
        // docked. With neither a docked state nor a point, as in the row above, the call does
        // nothing.
        QTest::newRow("not docked, a point") << false << std::optional<QPointF>(QPointF(812, 640.5))
                                             << std::optional<QString>(QStringLiteral("812.0,640.5"))
                                             << QStringList{QStringLiteral("Undocked PelkFocus from PelkTask (drop=812.0,640.5)")};
        // The empty string marks a command that is sent without a payload, which the test turns
        // into std::nullopt before it compares. It differs from an absent optional, where no
        // command goes out.
        QTest::newRow("docked, no point") << true << none << std::optional<QString>(QString())
                                          << QStringList{QStringLiteral("Undocked PelkFocus from PelkTask (drop=default)")};
        // Coordinates are written with exactly one decimal: 100.26 becomes 100.3, and the whole
        // number 40 becomes 40.0.
        QTest::newRow("docked, rounded point") << true << std::optional<QPointF>(QPointF(100.26, 40))
                                               << std::optional<QString>(QStringLiteral("100.3,40.0"))
                                               << QStringList{QStringLiteral("Undocked PelkFocus from PelkTask (drop=100.3,40.0)")};
        // Points left of or above the main screen are negative and keep their sign. The double
        // nearest to 0.05 is slightly larger than 0.05, so -0.05 rounds to -0.1 and not to -0.0.
        QTest::newRow("docked, negative point") << true << std::optional<QPointF>(QPointF(-1920.04, -0.05))
                                                << std::optional<QString>(QStringLiteral("-1920.0,-0.1"))
                                                << QStringList{QStringLiteral("Undocked PelkFocus from PelkTask (drop=-1920.0,-0.1)")};
    }
    void undocking()
    {
        QFETCH(bool, docked);
        QFETCH(std::optional<QPointF>, point);
        QFETCH(std::optional<QString>, payload);
        QFETCH(QStringList, log);
        BridgeFixture f(true, true);
        if (docked)
            f.bridge->dockPelkFocusInside(QStringLiteral("mini"));
        f.dockCallbacks = 0;
        // The payload is written the same whatever the process's locale says.
        PelkTest::setProcessLocale(QStringLiteral("tr_TR"));
        // Turkish writes a decimal comma. A payload formatted by the locale would read
        // "100,3,40,0", and the comma between x and y could no longer be told from the others.
        f.bridge->undockPelkFocus(point);
        // Put back before the first check, because a failed QVERIFY or QCOMPARE returns from the
        // test at once and would leave the Turkish locale to the tests after it.
        PelkTest::resetProcessLocale();

        QVERIFY(!f.bridge->isFocusDockedInside());
        QStringList logged = f.bridgeLogLines();
        if (docked)
            logged.removeFirst();
        QCOMPARE(logged, log);
        if (!payload) {
            QVERIFY(f.sender->calls.isEmpty());
            QCOMPARE(f.dockCallbacks, 0);
            return;
        }
        QCOMPARE(f.sender->calls.size(), 1);
        const auto &call = f.sender->calls[0];
        QCOMPARE(call.kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusUndockFromTask));
        QCOMPARE(call.from, PelkSuiteApp(PelkSuiteApp::pelkTask));
        QCOMPARE(call.to, PelkSuiteApp(PelkSuiteApp::pelkFocus));
        QCOMPARE(call.payload, payload->isEmpty() ? std::nullopt : payload);
        // The command goes out through the plain send and doesn't ask for a launch: a sibling that
        // isn't there need not be started just to be told that it is undocked.
        QVERIFY(!call.targetPID && !call.targetName && !call.launchIfNeeded && !call.bringToFront && !call.viaExecute);
        QCOMPARE(f.dockCallbacks, 1);
    }

    // The bridge gives up its docked state whatever the send answers, and the failure is not shown
    // to the user. Otherwise a sibling that can't be reached would keep the window docked.
    void undockingIsLocalEvenWhenTheCommandFails()
    {
        BridgeFixture f(true, true);
        f.bridge->dockPelkFocusInside(QStringLiteral("mini"));
        f.sender->sendSucceeds = false;
        f.bridge->undockPelkFocus();
        QVERIFY(!f.bridge->isFocusDockedInside());
        QVERIFY(f.feedback.isEmpty());
    }

    // The sibling's end is seen through a pidfd of the process the bus
    // names; here a child process stands in for it.
    void siblingsEndUndocksThroughTheProcessWatch()
    {
        // Two real children are needed because a pidfd can be opened only for an existing process.
        // They sleep for longer than the test takes, so their ends come from kill(). Declared
        // above the fixture, they outlive the bridge that watches them.
        QProcess first, second;
        for (QProcess *p : {&first, &second}) {
            p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(p->waitForStarted());
        }
        BridgeFixture f(true, true);
        // Set after the fixture is built and picked up by the refresh inside
        // dockPelkFocusInside(). That same refresh reads the status just published, which is why
        // it can be checked right after docking.
        f.probe->ownerPID = qint32(first.processId());
        f.publishStatus(0s, true);
        f.bridge->dockPelkFocusInside(QStringLiteral("mini"));
        QVERIFY(f.bridge->pelkFocusLiveStatus());
        // The sibling restarted under another pid: the watch moves to it.
        f.probe->ownerPID = qint32(second.processId());
        f.bridge->refreshPelkFocusStatus();
        f.dockCallbacks = 0;
        // This process is no longer the watched one, so its end must change nothing. If the watch
        // had stayed with the old pid, the restarted sibling would be undocked here.
        first.kill();
        QVERIFY(first.waitForFinished());
        // Nothing is expected to happen, so there is no condition to wait for. The pause runs the
        // event loop, which gives a late notification the chance to arrive and fail the checks
        // below.
        QTest::qWait(100);
        QVERIFY(f.bridge->isFocusDockedInside());
        QVERIFY(f.bridge->isPelkFocusRunning());

        // No refresh follows the kill: the watch's notification alone must undock the bridge and
        // clear the running flag, the status and the hover target. All of that is reported with a
        // single dock callback.
        second.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!f.bridge->isFocusDockedInside(), 2000);
        QVERIFY(!f.bridge->isPelkFocusRunning());
        QVERIFY(!f.bridge->pelkFocusLiveStatus());
        QVERIFY(!f.bridge->incomingFocusHoverTarget());
        QCOMPARE(f.dockCallbacks, 1);
        second.waitForFinished();
        QTest::qWait(50);
        QCOMPARE(f.dockCallbacks, 1);

        // The sibling's last telemetry can be delivered after its end, while
        // the bus daemon still names the ended process (the probe keeps
        // saying so here): it brings neither the sibling nor its status back.
        f.publishStatus(0s, true);
        // The first round shows that the ended process is not taken for a living one. The second
        // shows that the first refresh didn't make the bridge forget this.
        for (int i = 0; i < 2; ++i) {
            f.bridge->refreshPelkFocusStatus();
            QVERIFY(!f.bridge->isPelkFocusRunning());
            QVERIFY(!f.bridge->pelkFocusLiveStatus());
            QVERIFY(!f.bridge->isFocusDockedInside());
            QCOMPARE(f.dockCallbacks, 1);
        }
    }

    // A refused pid returns false and leaves nothing watched. For a real child the end is reported
    // once, with its pid, and the watch then lets go of it by itself.
    void processWatchReportsOnceAndRefusesTheImpossible()
    {
        TaskFocusProcessWatch watch;
        QVERIFY(!watch.watch(0));
        QVERIFY(!watch.watch(1)); // never the init process
        QVERIFY(!watch.watchedPID());
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        const qint32 pid = qint32(child.processId());
        QVERIFY(watch.watch(pid));
        QSignalSpy ended(&watch, &TaskFocusProcessWatch::ended);
        child.kill();
        QVERIFY(ended.wait(2000));
        // takeFirst() removes the recorded signal, so the count of 0 after the pause means that no
        // second report came.
        QCOMPARE(ended.takeFirst().value(0).value<qint32>(), pid);
        QVERIFY(!watch.watchedPID());
        QTest::qWait(50);
        QCOMPARE(ended.count(), 0);
    }

    // ------------------------------------------------------------ the look on the worker

    // The desktop entry, the bus and the live-status file are looked at on
    // the bridge's worker: a look held there leaves the window's thread
    // free, and the refreshes asked for meanwhile make one more look.
    void aHeldLookLeavesTheWindowsThreadFreeAndRefreshesCoalesce()
    {
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        held->installed = true;
        held->running = true;
        // Held before the fixture exists, because building the bridge starts the first look on the
        // worker; any later and that look could already be through.
        held->hold();
        BridgeFixture f(held); // the first look is under way
        // The probe counts a look as it begins, so the count reaches 1 while the look is still
        // held. The bridge has no answer yet and goes on saying "not installed", although the
        // probe is set to installed.
        QTRY_COMPARE(held->looks(), 1);
        QVERIFY(!held->everLookedOn(QThread::currentThread()));
        QVERIFY(f.bridge->isLookingAtSibling());
        QVERIFY(!f.bridge->hasLookedAtSibling());
        QVERIFY(!f.bridge->isPelkFocusInstalled());

        QSignalSpy refreshed(f.bridge.get(), &TaskFocusBridgeCoordinator::pelkFocusStatusRefreshed);
        // Five refreshes, and a sixth made by docking, arrive while the first look is held. They
        // must neither start a second look beside it nor each queue one of their own.
        for (int i = 0; i < 5; ++i)
            f.bridge->refreshPelkFocusStatus();
        f.bridge->dockPelkFocusInside(QStringLiteral("mini"));
        QVERIFY(f.bridge->isFocusDockedInside()); // docking is the window's own, at once
        QCOMPARE(held->looks(), 1);
        QCOMPARE(refreshed.count(), 0);

        held->release();
        // One signal for the held look and one for the single look that stands for the six
        // requests. One look per request would have made seven in all.
        QTRY_COMPARE(refreshed.count(), 2);
        QVERIFY(f.bridge->hasLookedAtSibling());
        QVERIFY(f.bridge->isPelkFocusInstalled());
        QVERIFY(f.bridge->isPelkFocusRunning());
        QVERIFY(f.bridge->isFocusDockedInside());
        QCOMPARE(held->looks(), 2);
        QVERIFY(!f.bridge->isLookingAtSibling());
        QVERIFY(!held->everLookedOn(QThread::currentThread()));
    }

    // Installed since the last look: the hand-over waits for a fresh one
    // and goes to the sibling, not to the built-in timer.
    void handOverIsDecidedOnAFreshLook()
    {
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        BridgeFixture f(held);
        QTRY_VERIFY(f.bridge->hasLookedAtSibling());
        QVERIFY(!f.bridge->isPelkFocusInstalled());

        // Changed after the first look, so what the bridge remembers is out of date. Deciding on
        // the remembered answer would start the built-in timer instead of the hand-over.
        held->installed = true;
        held->hold();
        f.bridge->startFocus(PelkTest::makeTask(3, QStringLiteral("Write the report")), std::nullopt, 25,
                             TaskWorkspaceSettings(), PelkLanguage::en);
        // The fresh look has begun but can't answer, so nothing may be decided yet: no command, no
        // message and no timer.
        QTRY_COMPARE(held->looks(), 2);
        QVERIFY(f.sender->calls.isEmpty());
        QVERIFY(f.feedback.isEmpty());
        QVERIFY(!f.bridge->isStandaloneTimerRunning());

        held->release();
        // The message comes after the send has answered. Waiting for it first means that the
        // worker is done with the recorded calls when this thread reads them.
        QTRY_COMPARE(f.feedback.size(), 1);
        QCOMPARE(f.sender->calls.size(), 1);
        QCOMPARE(f.sender->calls[0].kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusStartTaskSession));
        QVERIFY(!f.bridge->isStandaloneTimerRunning());
    }

    // Launching asks the bus and reads the desktop entry: on the worker,
    // after the look asked for with it.
    void launchingRunsOnTheWorkerBehindALook()
    {
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        BridgeFixture f(held);
        QTRY_VERIFY(f.bridge->hasLookedAtSibling());
        held->hold();
        // Atomic because the worker writes it while the test's thread polls it.
        std::atomic<QThread *> launchedOn{nullptr};
        f.bridge->launchPelkFocus([&launchedOn] {
            launchedOn = QThread::currentThread();
            return true;
        });
        // The look that launching asks for is under way and held. The launch function must not
        // have run yet, which shows that it waits its turn behind the look.
        QTRY_COMPARE(held->looks(), 2);
        QVERIFY(!launchedOn.load());
        held->release();
        QTRY_VERIFY(launchedOn.load());
        QVERIFY(launchedOn.load() != QThread::currentThread());
    }

    // The hand-over's command scans processes, asks the bus, writes a file
    // and may launch: it goes out on the worker, so a send held there
    // leaves the window's thread free, and what its answer decides (the
    // toast, the built-in timer when it failed) comes once it is released.
    void aHeldHandOverSendLeavesTheWindowsThreadFree_data()
    {
        QTest::addColumn<bool>("sendSucceeds");
        QTest::addColumn<QString>("text");
        QTest::newRow("handed over")
            << true << QString::fromUtf8("Started \"Write the report\" (25m) in PelkFocus — HUD & Shield active!");
        QTest::newRow("send fails") << false << QStringLiteral("Started built-in focus timer (25m) for \"Write the report\".");
    }
    void aHeldHandOverSendLeavesTheWindowsThreadFree()
    {
        QFETCH(bool, sendSucceeds);
        QFETCH(QString, text);
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        held->installed = true;
        BridgeFixture f(held);
        QTRY_VERIFY(f.bridge->hasLookedAtSibling());
        f.sender->sendSucceeds = sendSucceeds;
        // Closed before startFocus(), so the send is sure to stop at the gate. The look before it
        // is not held and passes through.
        f.sender->sendGate.close();
        f.bridge->startFocus(PelkTest::makeTask(3, QStringLiteral("Write the report")), std::nullopt, 25,
                             TaskWorkspaceSettings(), PelkLanguage::en);
        QTRY_VERIFY(f.sender->sendGate.holding());
        QVERIFY(f.sender->sendGate.heldThread() != QThread::currentThread());
        QVERIFY(f.feedback.isEmpty());
        QVERIFY(!f.bridge->isStandaloneTimerRunning());

        f.sender->sendGate.open();
        QTRY_COMPARE(f.feedback.size(), 1);
        // The flag is false in both rows: falling back to the built-in timer is told as ordinary
        // news, not as an error.
        QCOMPARE(f.feedback[0], qMakePair(text, false));
        // The built-in timer runs exactly when the send failed. Starting it before the answer
        // would leave two sessions running after a successful hand-over.
        QCOMPARE(f.bridge->isStandaloneTimerRunning(), !sendSucceeds);
        QCOMPARE(f.sender->calls.size(), 1);
        QVERIFY(!f.sender->everSentOn(QThread::currentThread()));
    }

    // A companion surface's session controls (pause, the HUD) go out on the
    // bridge's worker in the order pressed, the window's thread free while
    // one is held there; the quit's settling waits for them.
    void sessionControlsLeaveTheWindowsThreadFree()
    {
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        held->installed = true;
        BridgeFixture f(held);
        QTRY_VERIFY(f.bridge->hasLookedAtSibling());
        // With the gate closed, both presses return at once while the first command is held on the
        // worker. The second has to wait behind it, which keeps the order of the presses.
        f.sender->sendGate.close();
        f.bridge->sendSessionControl(PelkSuiteCommandKind::focusTogglePause, false);
        f.bridge->sendSessionControl(PelkSuiteCommandKind::focusToggleHUD, true);
        QTRY_VERIFY(f.sender->sendGate.holding());
        QVERIFY(f.sender->sendGate.heldThread() != QThread::currentThread());
        f.sender->sendGate.open();
        // Returns when the waiting steps are done or the time is up, so the calls can be read
        // below without polling. The flag given with each press must arrive as that call's
        // launchIfNeeded.
        f.bridge->settleWaitingSteps(std::chrono::milliseconds(PelkTest::stateWaitMs));
        QCOMPARE(f.sender->calls.size(), 2);
        QCOMPARE(f.sender->calls[0].kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusTogglePause));
        QVERIFY(!f.sender->calls[0].launchIfNeeded);
        QCOMPARE(f.sender->calls[1].kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusToggleHUD));
        QVERIFY(f.sender->calls[1].launchIfNeeded);
        QVERIFY(!f.sender->everSentOn(QThread::currentThread()));
    }

    // A quit right after a focus start takes the look and then the send's
    // answer, so it sees the built-in session a failed hand-over begins.
    void settlingAtQuitTakesTheHandOversAnswer()
    {
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        held->installed = true;
        BridgeFixture f(held);
        QTRY_VERIFY(f.bridge->hasLookedAtSibling());
        f.sender->sendSucceeds = false;
        f.bridge->startFocus(PelkTest::makeTask(3, QStringLiteral("Write the report")), std::nullopt, 25,
                             TaskWorkspaceSettings(), PelkLanguage::en);
        // Settling has to cover a chain, not one step: the look must finish before the send is
        // queued, and the send's answer must then be handled on this thread. The checks below
        // don't wait, so a settle that stopped after the look would find no timer running.
        f.bridge->settleWaitingSteps(std::chrono::milliseconds(PelkTest::stateWaitMs));
        QVERIFY(f.bridge->isStandaloneTimerRunning());
        QCOMPARE(f.feedback.size(), 1);
        QCOMPARE(f.sender->calls.size(), 1);
    }

    // A look taken while the sibling still ran arrives after it ended and
    // was reaped (no pidfd opens for it any more): the watch saw the end of
    // the process it watched, or the look names a restarted sibling the
    // watch never had. Either way the sibling stays ended.
    void aLookTakenBeforeTheSiblingEndedDoesNotBringItBack_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("the watched process") << false;
        QTest::newRow("a restart, never watched") << true;
    }
    void aLookTakenBeforeTheSiblingEndedDoesNotBringItBack()
    {
        QFETCH(bool, restarted);
        QProcess first, second;
        for (QProcess *p : {&first, &second}) {
            p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(p->waitForStarted());
        }
        auto held = std::make_shared<PelkTest::HeldSiblingProbe>();
        held->installed = true;
        held->running = true;
        // Named before the fixture is built, so the first look already puts the watch on this
        // process.
        held->ownerPID = qint32(first.processId());
        BridgeFixture f(held);
        QTRY_VERIFY(f.bridge->hasLookedAtSibling());
        QVERIFY(f.bridge->isPelkFocusRunning());

        // In the restart row the second process ends. The bridge knows it only from the held look,
        // while the watch stays on the first one, which is still alive.
        QProcess &ending = restarted ? second : first;
        held->ownerPID = qint32(ending.processId());
        held->hold();
        f.bridge->refreshPelkFocusStatus();
        QTRY_COMPARE(held->looks(), 2); // past the bus's answer and the check of the process
        ending.kill();
        QVERIFY(ending.waitForFinished());
        if (!restarted)
            QTRY_VERIFY(!f.bridge->isPelkFocusRunning()); // told by the watch

        // The spies start here, so they see only what the late look brings about.
        QSignalSpy refreshed(f.bridge.get(), &TaskFocusBridgeCoordinator::pelkFocusStatusRefreshed);
        QSignalSpy running(f.bridge.get(), &TaskFocusBridgeCoordinator::isPelkFocusRunningChanged);
        held->release();
        QVERIFY(refreshed.wait());
        QVERIFY(!f.bridge->isPelkFocusRunning());
        // After a restart the bridge still believed the sibling to be running, and the late look
        // corrects that with one change to false. In the other row the watch had already cleared
        // the flag, so the look must not change it at all, not even to true and back.
        QCOMPARE(running.count(), restarted ? 1 : 0);
    }

    // ------------------------------------------------------------ hand-over

    void startPayload_data()
    {
        QTest::addColumn<std::optional<qint64>>("override");
        QTest::addColumn<qint64>("estimate");
        QTest::addColumn<TaskPriority>("priority");
        QTest::addColumn<bool>("shieldForUrgent");
        QTest::addColumn<TaskFocusShieldProfile>("profile");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("appLock");
        QTest::addColumn<bool>("domainShield");
        QTest::addColumn<bool>("hasAmbientKey");

        const std::optional<qint64> none;
        const TaskFocusShieldProfile empty(false, false, false, false);
        const auto medium = TaskPriority(TaskPriority::medium);
        const auto urgent = TaskPriority(TaskPriority::urgent);
        // The minutes sent are kept within bounds: an override of 3 is raised to 5, and in the
        // next row an estimate of 240 is cut to 180.
        QTest::newRow("override 3 minutes") << std::optional<qint64>(3) << qint64(30) << medium << true << empty
                                            << qint64(5) << false << false << false;
        QTest::newRow("estimate 240 minutes") << none << qint64(240) << medium << true << empty << qint64(180) << false
                                              << false << false;
        QTest::newRow("override beats the estimate") << std::optional<qint64>(45) << qint64(240) << medium << true
                                                     << empty << qint64(45) << false << false << false;
        // The task's own profile asks for nothing here. The urgent priority together with the
        // setting switches both shields on, whereas the medium rows above have the same setting
        // and keep them off.
        QTest::newRow("urgent, shield setting on, empty profile")
            << none << qint64(30) << urgent << true << empty << qint64(30) << true << true << false;
        QTest::newRow("urgent, shield setting off") << none << qint64(30) << urgent << false << empty << qint64(30)
                                                    << false << false << false;
        // The app lock brings the domain shield with it, but not the other way round: the next row
        // asks for the domain shield alone and gets no app lock.
        QTest::newRow("only the app lock") << none << qint64(30) << medium << false
                                           << TaskFocusShieldProfile(true, false, false, false) << qint64(30) << true
                                           << true << false;
        QTest::newRow("only the domain shield") << none << qint64(30) << medium << false
                                                << TaskFocusShieldProfile(false, true, false, false) << qint64(30)
                                                << false << true << false;
        // The one row with an ambient profile, and so the one whose payload has the ambient key.
        // It sets a session mode as well, which must not show up in the payload.
        QTest::newRow("ambient profile and session mode")
            << none << qint64(30) << medium << false
            << TaskFocusShieldProfile(false, false, true, true, AmbientSoundProfile::softRain,
                                      FocusSessionMode::deepWork50)
            << qint64(30) << false << false << true;
    }
    void startPayload()
    {
        QFETCH(std::optional<qint64>, override);
        QFETCH(qint64, estimate);
        QFETCH(TaskPriority, priority);
        QFETCH(bool, shieldForUrgent);
        QFETCH(TaskFocusShieldProfile, profile);
        QFETCH(qint64, minutes);
        QFETCH(bool, appLock);
        QFETCH(bool, domainShield);
        QFETCH(bool, hasAmbientKey);

        // Installed but not running is enough for a hand-over: the command goes out with
        // launchIfNeeded set.
        BridgeFixture f(true, false);
        PelkTaskItem task = PelkTest::makeTask(7, QStringLiteral("Write the report"));
        task.estimatedMinutes = estimate;
        task.priority = priority;
        task.focusProfile = profile;
        TaskWorkspaceSettings settings;
        settings.autoEngageShieldForUrgent = shieldForUrgent;
        f.bridge->startFocus(task, QStringLiteral("Quarterly"), override, settings, PelkLanguage::en);

        // With the look on this thread the hand-over is complete when startFocus() returns, so the
        // call can be read at once. The worker tests have to wait for it.
        QCOMPARE(f.sender->calls.size(), 1);
        const auto &call = f.sender->calls[0];
        QCOMPARE(call.kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusStartTaskSession));
        QCOMPARE(call.targetName, std::optional<QString>(task.title));
        QVERIFY(!call.targetPID && call.launchIfNeeded && !call.bringToFront);
        QVERIFY(call.payload);
        // Decoded the way a receiver would do it, then compared field by field. The checks on the
        // raw text further down are still needed, because a decoded payload can't tell a key that
        // was left out from one without a value.
        const auto payload = FocusTaskStartPayload::decode(call.payload);
        QVERIFY(payload);
        QCOMPARE(payload->taskID, task.id);
        QCOMPARE(payload->taskTitle, task.title);
        QCOMPARE(payload->projectName, std::optional<QString>(QStringLiteral("Quarterly")));
        QCOMPARE(payload->durationMinutes, minutes);
        QCOMPARE(payload->engageAppLock, appLock);
        QCOMPARE(payload->engageDomainShield, domainShield);
        QCOMPARE(payload->enableStrictMode, profile.enableStrictMode);
        QCOMPARE(payload->autoStartAmbient, profile.autoStartAmbient);
        QCOMPARE(payload->ambientProfile, profile.preferredAmbientProfile);
        QCOMPARE(call.payload->contains(u"\"ambientProfile\""), hasAmbientKey);
        // The first letter is left off so that both "sessionMode" and a longer key ending in
        // "SessionMode" would be caught.
        QVERIFY(!call.payload->contains(u"essionMode"));
        QVERIFY(call.payload->contains(CoreFormat::uuidText(task.id)));
        QCOMPARE(f.bridgeLogLines(), QStringList{u"Dispatched task 'Write the report' (" + QString::number(minutes)
                                                 + u"m) to PelkFocus"});
    }

    void startFeedback_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("autoLaunch");
        QTest::addColumn<bool>("sendSucceeds");
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("commands");
        QTest::addColumn<bool>("builtIn");

        const PelkLanguage en = PelkLanguage::en, tr = PelkLanguage::tr;
        const QString handedEN = QString::fromUtf8("Started \"Write the report\" (25m) in PelkFocus — HUD & Shield active!");
        const QString handedTR = QString::fromUtf8("\"Write the report\" (25 dk) PelkFocus üzerinde başlatıldı — HUD & Kalkan aktif!");
        const QString builtInEN = QStringLiteral("Started built-in focus timer (25m) for \"Write the report\".");
        const QString builtInTR = QString::fromUtf8("\"Write the report\" için dahili odak sayacı (25 dk) başlatıldı.");
        QTest::newRow("handed over, English") << true << true << true << en << handedEN << 1 << false;
        QTest::newRow("handed over, Turkish") << true << true << true << tr << handedTR << 1 << false;
        QTest::newRow("not installed, English") << false << true << true << en << builtInEN << 0 << true;
        QTest::newRow("not installed, Turkish") << false << true << true << tr << builtInTR << 0 << true;
        // With autoLaunchPelkFocus off, the built-in timer is used even though the sibling is
        // installed, and no command is tried.
        QTest::newRow("hand-over switched off") << true << false << true << en << builtInEN << 0 << true;
        // The hand-over is tried once, and its failure then starts the built-in timer. The user
        // sees only the built-in text, not an error about the send.
        QTest::newRow("send fails") << true << true << false << tr << builtInTR << 1 << true;
    }
    void startFeedback()
    {
        QFETCH(bool, installed);
        QFETCH(bool, autoLaunch);
        QFETCH(bool, sendSucceeds);
        QFETCH(PelkLanguage, language);
        QFETCH(QString, text);
        QFETCH(int, commands);
        QFETCH(bool, builtIn);

        BridgeFixture f(installed, false);
        f.sender->sendSucceeds = sendSucceeds;
        TaskWorkspaceSettings settings;
        settings.autoLaunchPelkFocus = autoLaunch;
        f.bridge->startFocus(PelkTest::makeTask(3, QStringLiteral("Write the report")), std::nullopt, 25, settings,
                             language);
        // The extra parentheses are needed: QCOMPARE is a macro, and the commas inside the
        // template arguments and braces would otherwise split the expected value into several
        // arguments.
        QCOMPARE(f.feedback, (QList<QPair<QString, bool>>{{text, false}}));
        QCOMPARE(f.sender->calls.size(), commands);
        QCOMPARE(f.bridge->isStandaloneTimerRunning(), builtIn);
        if (builtIn) {
            QCOMPARE(f.bridge->standaloneTaskID(), std::optional<QUuid>(PelkTest::fixedId(3)));
            QCOMPARE(f.bridge->standaloneTotalSeconds(), 1500);
            QVERIFY(f.bridgeLogLines().isEmpty()); // nothing is logged on this path
        }
    }

    void handOverDropsABuiltInSessionUnrecorded()
    {
        BridgeFixture f(true, false);
        f.bridge->startStandaloneTimer(PelkTest::fixedId(1), QStringLiteral("Earlier"), 1, TaskWorkspaceSettings());
        f.timers.advanceSeconds(30);
        f.bridge->startFocus(PelkTest::makeTask(2, QStringLiteral("Now")), std::nullopt, 25, TaskWorkspaceSettings(),
                             PelkLanguage::en);
        QVERIFY(!f.bridge->isStandaloneTimerRunning());
        QCOMPARE(f.timers.activeCount(), 0);
        // Half of the one-minute session was left. Another 60 seconds would carry it well past its
        // end if any tick still reached it, so the empty lists show that it was dropped and not
        // finished.
        f.timers.advanceSeconds(60);
        QVERIFY(f.completions.isEmpty());
        QVERIFY(f.storage.loadCompletedSessions().isEmpty());
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), 30); // kept for a resume
    }

    void miniHUD_data()
    {
        QTest::addColumn<bool>("docked");
        QTest::addColumn<bool>("sendSucceeds");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<PelkSuiteCommandKind>>("kinds");
        QTest::addColumn<QString>("feedback");
        using K = PelkSuiteCommandKind;
        // While docked, the same call only undocks: a single command goes out and no request to
        // open the mini HUD follows it.
        QTest::newRow("docked: only the undock") << true << true << "en" << QList<K>{K::focusUndockFromTask} << "";
        QTest::newRow("docked, undock fails: no message") << true << false << "en" << QList<K>{K::focusUndockFromTask} << "";
        QTest::newRow("opened") << false << true << "en" << QList<K>{K::focusOpenMiniHUD} << "";
        QTest::newRow("unreachable, English")
            << false << false << "en" << QList<K>{K::focusOpenMiniHUD}
            << QString::fromUtf8("PelkFocus is not installed — using built-in PelkFocusCore timer.");
        QTest::newRow("unreachable, Turkish")
            << false << false << "tr" << QList<K>{K::focusOpenMiniHUD}
            << QString::fromUtf8("PelkFocus kurulu değil — dahili PelkFocusCore sayacı kullanılıyor.");
    }
    void miniHUD()
    {
        QFETCH(bool, docked);
        QFETCH(bool, sendSucceeds);
        QFETCH(QString, language);
        QFETCH(QList<PelkSuiteCommandKind>, kinds);
        QFETCH(QString, feedback);
        BridgeFixture f(true, true);
        if (docked)
            f.bridge->dockPelkFocusInside(QStringLiteral("mini"));
        // Set after docking, so that a failing sender affects only the call under test.
        f.sender->sendSucceeds = sendSucceeds;
        // The message follows the process's language, not a caller's.
        PelkLanguage::setCurrent(*PelkLanguage::fromRaw(language));
        f.bridge->openPelkFocusMiniHUD();
        // Set back before the checks, since a failing one leaves the test at once and the tests
        // after it would get Turkish texts.
        PelkLanguage::setCurrent(PelkLanguage::en);

        QCOMPARE(f.sender->kinds(), kinds);
        const auto &call = f.sender->calls[0];
        QVERIFY(!call.payload && !call.targetName && !call.bringToFront);
        // Opening the HUD may start the sibling; undocking must not.
        QCOMPARE(call.launchIfNeeded, !docked);
        QCOMPARE(f.feedback.size(), feedback.isEmpty() ? 0 : 1);
        if (!feedback.isEmpty())
            QCOMPARE(f.feedback[0], qMakePair(feedback, false));
        QVERIFY(!f.bridge->isFocusDockedInside());
        // Opening the mini HUD starts no built-in session in any of the rows, not even when the
        // sibling can't be reached and a message is shown.
        QVERIFY(!f.bridge->isStandaloneTimerRunning());
    }

    void shieldToggle_data()
    {
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("messages");
        QTest::newRow("succeeded") << true << "Shield on." << 1;
        QTest::newRow("failed") << false << "PelkFocus CLI not found and app is not running in background." << 1;
        // An empty summary gives no message at all, although the command failed; an empty toast
        // would tell the user nothing.
        QTest::newRow("nothing to say") << false << "" << 0;
    }
    void shieldToggle()
    {
        QFETCH(bool, succeeded);
        QFETCH(QString, summary);
        QFETCH(int, messages);
        BridgeFixture f(true, true);
        f.sender->executeResult = PelkSuiteCommandResult(succeeded, succeeded ? 0 : 127, {}, {},
                                                         PelkSuiteCommandTransport::none(), summary);
        f.bridge->toggleShieldInPelkFocus();
        // Delivered later on the main thread, even for an answer at hand.
        QVERIFY(f.feedback.isEmpty());
        QCOMPARE(f.sender->calls.size(), 1);
        const auto &call = f.sender->calls[0];
        QCOMPARE(call.kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusToggleShield));
        QVERIFY(call.viaExecute && !call.payload && !call.launchIfNeeded && !call.bringToFront);
        QCOMPARE(call.timeoutSeconds, 45.0);
        // Runs the event loop, through which the answer is delivered. Without it the message would
        // still be on its way.
        QTest::qWait(20);
        QCOMPARE(f.feedback.size(), messages);
        // Here the flag does mark an error: a failed command shows its summary as one, unlike the
        // messages for a hand-over that fell back.
        if (messages)
            QCOMPARE(f.feedback[0], qMakePair(summary, !succeeded));
    }

    void shieldResultForAReleasedBridgeIsDropped()
    {
        BridgeFixture f(true, true);
        f.sender->executeResult = PelkSuiteCommandResult(true, 0, {}, {}, PelkSuiteCommandTransport::none(),
                                                         QStringLiteral("Shield on."));
        f.bridge->toggleShieldInPelkFocus();
        // The answer is already waiting for the event loop when the bridge goes away. The fixture
        // and its list live on, so a delivery that still took place would be seen in feedback.
        f.bridge.reset();
        QTest::qWait(20);
        QVERIFY(f.feedback.isEmpty());
    }

    // ------------------------------------------------------------ the built-in timer

    void startingSetsTheSession_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<int>("seconds");
        // A session has at least one minute, so 0 and -10 both become 60 seconds. At the other
        // end, 2880 minutes would be 172800 seconds and are cut to 86400.
        QTest::newRow("0 minutes") << qint64(0) << 60;
        QTest::newRow("negative") << qint64(-10) << 60;
        QTest::newRow("25 minutes") << qint64(25) << 1500;
        QTest::newRow("two days, bounded to one") << qint64(2880) << 86400;
    }
    void startingSetsTheSession()
    {
        QFETCH(qint64, minutes);
        QFETCH(int, seconds);
        BridgeFixture f;
        TaskWorkspaceSettings settings;
        settings.standaloneAmbientProfile = AmbientSoundProfile::brownNoise;
        f.bridge->startStandaloneTimer(PelkTest::fixedId(4), QStringLiteral("Inbox zero"), minutes, settings);
        QCOMPARE(f.bridge->standaloneTotalSeconds(), seconds);
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), seconds);
        QVERIFY(f.bridge->isStandaloneTimerRunning());
        QCOMPARE(f.bridge->standaloneStartedAt(), std::optional<QDateTime>(kStart));
        QCOMPARE(f.bridge->standaloneTaskTitle(), QStringLiteral("Inbox zero"));
        QCOMPARE(f.bridge->property("standaloneTaskID").toString(), CoreFormat::uuidText(PelkTest::fixedId(4)));
        QVERIFY(!f.bridge->isStandaloneAmbientPlaying()); // configured, not started
        QCOMPARE(f.timers.activeCount(), 1);
    }

    void aSessionCompletesOnItsLastTick()
    {
        BridgeFixture f;
        f.bridge->startStandaloneTimer(PelkTest::fixedId(5), QStringLiteral("Review PR"), 1, TaskWorkspaceSettings());
        // Made after the start, so that setting up the session is not counted. The 59 ticks then
        // give 59 changes, from 60 down to 1.
        QSignalSpy remaining(f.bridge.get(), &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged);
        f.timers.advanceSeconds(59);
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), 1);
        QCOMPARE(remaining.count(), 59);
        QVERIFY(f.completions.isEmpty());

        // The tick that reaches 0 also ends the session: it stops the timer, plays the chime,
        // reports the completion and stores the session. There is no further tick at 0, so the
        // stored end is exactly 60 seconds after the start.
        f.timers.advanceSeconds(1);
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), 0);
        QVERIFY(!f.bridge->isStandaloneTimerRunning());
        QVERIFY(!f.bridge->standaloneStartedAt());
        QCOMPARE(f.timers.activeCount(), 0);
        QCOMPARE(f.chime->plays, 1);
        QCOMPARE(f.completions.size(), 1);
        QCOMPARE(f.completions[0].first, std::optional<QUuid>(PelkTest::fixedId(5)));
        QCOMPARE(f.completions[0].second, 60.0);
        const auto sessions = f.storage.loadCompletedSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].startedAt, kStart);
        QCOMPARE(sessions[0].endedAt, kStart.addSecs(60));
        QCOMPARE(sessions[0].durationSeconds, 60.0);
        QCOMPARE(sessions[0].goalText, QStringLiteral("Review PR"));
        QVERIFY(!sessions[0].wasBreak);
        QCOMPARE(sessions[0].linkedTaskID, std::optional<QUuid>(PelkTest::fixedId(5)));
        QVERIFY(!sessions[0].projectName);
        // The task stays for the views; nothing more happens.
        QCOMPARE(f.bridge->standaloneTaskTitle(), QStringLiteral("Review PR"));
        // Further time must not complete the session again, or it would be chimed and reported
        // twice.
        f.timers.advanceSeconds(5);
        QCOMPARE(f.completions.size(), 1);
        QCOMPARE(f.chime->plays, 1);
    }

    void pausingKeepsTheStartAndTheLength()
    {
        BridgeFixture f;
        const TaskWorkspaceSettings settings;
        f.bridge->startStandaloneTimer(PelkTest::fixedId(6), QStringLiteral("Deep work"), 25, settings);
        f.timers.advanceSeconds(600);
        f.bridge->toggleStandaloneTimer(settings); // pause
        QVERIFY(!f.bridge->isStandaloneTimerRunning());
        QCOMPARE(f.timers.activeCount(), 0);
        // The clock moves on by five minutes while no timer is active. The remaining time stays at
        // 1500 - 600 = 900, because it is counted in ticks and not worked out from the clock.
        f.timers.advance(5min);
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), 900);
        f.bridge->toggleStandaloneTimer(settings); // resume
        // A resume after a pause keeps the original start. After stopStandaloneTimer() the start
        // is taken anew, as the test of stopping shows.
        QCOMPARE(f.bridge->standaloneStartedAt(), std::optional<QDateTime>(kStart));
        f.timers.advanceSeconds(900);
        QCOMPARE(f.completions.size(), 1);
        const auto sessions = f.storage.loadCompletedSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].startedAt, kStart);
        // The duration is the session's length and leaves the pause out, while the span from start
        // to end includes it: 600 + 300 + 900 = 1800 seconds.
        QCOMPARE(sessions[0].durationSeconds, 1500.0);
        QCOMPARE(sessions[0].endedAt, kStart.addSecs(1800)); // 25 minutes of ticks and 5 of pause
    }

    void toggleAfterCompletionReArmsWithTheDefaultLength()
    {
        BridgeFixture f;
        TaskWorkspaceSettings settings;
        settings.defaultPomodoroMinutes = 50;
        f.bridge->startStandaloneTimer(PelkTest::fixedId(8), QStringLiteral("Plan"), 1, settings);
        f.timers.advanceSeconds(60);
        QCOMPARE(f.completions.size(), 1);
        // Nothing is left to resume, so the toggle begins a new session. Its length comes from the
        // settings, 50 * 60 = 3000 seconds, and not from the one-minute session before it; the
        // task is kept.
        f.bridge->toggleStandaloneTimer(settings);
        QCOMPARE(f.bridge->standaloneTotalSeconds(), 3000);
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), 3000);
        QVERIFY(f.bridge->isStandaloneTimerRunning());
        QCOMPARE(f.bridge->standaloneStartedAt(), std::optional<QDateTime>(f.timers.now()));
        QCOMPARE(f.bridge->standaloneTaskID(), std::optional<QUuid>(PelkTest::fixedId(8)));
    }

    void stopKeepsTheRemainingTimeForAFreshResume()
    {
        BridgeFixture f;
        const TaskWorkspaceSettings settings;
        f.bridge->startStandaloneTimer(std::nullopt, QStringLiteral("Loose session"), 2, settings);
        f.timers.advanceSeconds(20);
        f.bridge->stopStandaloneTimer();
        QVERIFY(!f.bridge->standaloneStartedAt());
        // Two minutes less 20 ticks. Stopping clears the start but not the remaining time, so the
        // next toggle goes on from here.
        QCOMPARE(f.bridge->standaloneRemainingSeconds(), 100);
        f.timers.advanceSeconds(10);
        f.bridge->toggleStandaloneTimer(settings);
        // 20 seconds of running and 10 of standing still have passed, so the resumed session
        // starts at kStart + 30 s. The total stays at 120, which keeps the progress in line with
        // what had already been done.
        QCOMPARE(f.bridge->standaloneStartedAt(), std::optional<QDateTime>(kStart.addSecs(30)));
        QCOMPARE(f.bridge->standaloneTotalSeconds(), 120);
        f.timers.advanceSeconds(100);
        QCOMPARE(f.completions.size(), 1);
        QVERIFY(!f.completions[0].first);
        const auto sessions = f.storage.loadCompletedSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].startedAt, kStart.addSecs(30));
    }

    void startingTwiceStillCountsOneSecondPerTick()
    {
        BridgeFixture f;
        const TaskWorkspaceSettings settings;
        f.bridge->startStandaloneTimer(PelkTest::fixedId(9), QStringLiteral("Twice"), 1, settings);
        // Half a second puts the first timer out of step with the second. If the first one lived
        // on, its ticks would fall between the others and the count would drop by more than one a
        // second.
        f.timers.advance(500ms);
        f.bridge->startStandaloneTimer(PelkTest::fixedId(9), QStringLiteral("Twice"), 1, settings);
        // Toggling twice pauses and resumes. Together with the second start, that gives a leftover
        // timer two chances to survive.
        f.bridge->toggleStandaloneTimer(settings);
        f.bridge->toggleStandaloneTimer(settings);
        QCOMPARE(f.timers.activeCount(), 1);
        for (int tick = 1; tick <= 10; ++tick) {
            f.timers.advance(1s);
            QCOMPARE(f.bridge->standaloneRemainingSeconds(), 60 - tick);
        }
    }

    // The programs' timers: a session's last tick drops the timer from inside
    // its own callback, and a restart replaces the interval and callback.
    void qtTimerMayBeDroppedFromItsOwnCallback()
    {
        const TaskTimerFactory factory = qtTaskTimerFactory();
        std::unique_ptr<TaskTimer> timer = factory();
        int fired = 0;
        // The callback destroys the timer that is calling it on the third tick, just as a session
        // does on its last one. The timer's code must therefore not touch its own members after
        // the callback returns.
        timer->start(5ms, true, [&] {
            if (++fired == 3)
                timer.reset();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!timer, 2000);
        // Real time, enough for about six more intervals of 5 ms, so a timer that went on firing
        // would push the count past 3.
        QTest::qWait(30);
        QCOMPARE(fired, 3);

        std::unique_ptr<TaskTimer> once = factory();
        int first = 0, second = 0;
        once->start(5ms, true, [&] { ++first; });
        // Starts again before the event loop has run, so the first callback can't have fired yet.
        // It must not fire later either, and the timer now fires once instead of repeating.
        once->start(5ms, false, [&] { ++second; });
        QVERIFY(once->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(second, 1, 2000);
        QTest::qWait(30);
        QCOMPARE(second, 1);
        QCOMPARE(first, 0);
        QVERIFY(!once->isActive());
    }

    void formatClock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "00:00";
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("under an hour") << qint64(3599) << "59:59";
        QTest::newRow("an hour") << qint64(3600) << "1:00:00";
        // 3909 = 1 * 3600 + 5 * 60 + 9. The hours appear from 3600 seconds on and are not padded,
        // whereas minutes and seconds have two digits throughout. Negative values read as zero.
        QTest::newRow("hours, minutes, seconds") << qint64(3909) << "1:05:09";
        QTest::newRow("ten hours") << qint64(36000) << "10:00:00";
    }
    void formatClock()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(TaskFocusBridgeCoordinator::formatClock(seconds), text);
    }

    void progress_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<double>("progress");
        // A total of 0 must not lead to a division by zero. With nothing left the session counts
        // as done, and with something left as not begun.
        QTest::newRow("total 0, remaining 0") << 0 << 0 << 1.0;
        QTest::newRow("total 0, remaining 5") << 0 << 5 << 0.0;
        QTest::newRow("not started") << 1500 << 1500 << 0.0;
        QTest::newRow("half way") << 1500 << 750 << 0.5;
        // The plain formula would give (1500 - 3000) / 1500 = -1 here and (1500 + 30) / 1500 =
        // 1.02 in the next row. The result is held between 0 and 1, so views can use it as it is.
        QTest::newRow("more left than the total") << 1500 << 3000 << 0.0;
        QTest::newRow("overrun") << 1500 << -30 << 1.0;
    }
    void progress()
    {
        QFETCH(int, total);
        QFETCH(int, remaining);
        QFETCH(double, progress);
        BridgeFixture f;
        f.bridge->setStandaloneTotalSeconds(total);
        f.bridge->setStandaloneRemainingSeconds(remaining);
        QCOMPARE(f.bridge->standaloneProgress(), progress);
    }

    void shippedChimeIsAShortWaveAndPlaysSilentlyWithoutOutput()
    {
        // QFile opens resources by the ":/" form of the path and doesn't understand "qrc:" URLs,
        // so the first three letters are cut off.
        QFile wav(TaskFocusSoundEffectChime::defaultSource.toString().mid(3)); // ":/..." of "qrc:/..."
        QVERIFY2(wav.open(QIODevice::ReadOnly), qPrintable(wav.fileName()));
        const QByteArray bytes = wav.readAll();
        QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE");
        // The numbers in a wave file are little-endian. Each byte goes through quint8 first,
        // because a char may be signed and a byte of 0x80 or more would otherwise set the upper
        // bits as well.
        const auto le16 = [&](int at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
        const auto le32 = [&](int at) { return quint32(le16(at)) | quint32(le16(at + 2)) << 16; };
        QCOMPARE(le16(20), 1); // PCM
        // The size of the sound data divided by the bytes per second: 44100 bytes at 88200 per
        // second would be half a second. The offsets hold for the plain 44-byte header, so a chunk
        // placed ahead of the data would make this check read the wrong field.
        const double seconds = double(le32(40)) / le32(28);
        QVERIFY2(seconds > 0.3 && seconds < 2, qPrintable(QString::number(seconds)));
        TaskFocusSoundEffectChime chime;
        chime.play(); // no sound output here: nothing happens, nothing fails
    }

    void ambientStaysOffWithoutASoundDevice()
    {
        BridgeFixture f;
        QSignalSpy playing(f.bridge.get(), &TaskFocusBridgeCoordinator::isStandaloneAmbientPlayingChanged);
        f.bridge->toggleStandaloneAmbient(AmbientSoundProfile::softRain, 0.5);
        QVERIFY(!f.bridge->isStandaloneAmbientPlaying());
        // The first attempt left the state off, so this call tries to start again rather than to
        // stop. The signal must stay silent throughout, without a brief change to playing and
        // back.
        f.bridge->toggleStandaloneAmbient(AmbientSoundProfile::softRain, 0.5);
        QVERIFY(!f.bridge->isStandaloneAmbientPlaying());
        QCOMPARE(playing.count(), 0);
    }
};

// Supplies main() with the application object whose event loop the waits, the timers and the
// worker's answers depend on. The moc file is included after the class because a Q_OBJECT class
// defined in a source file needs its generated code in that same file.
QTEST_MAIN(TestFocusBridge)
#include "tst_focus_bridge.moc"
