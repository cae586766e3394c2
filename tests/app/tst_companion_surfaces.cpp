// The companion surfaces' presenters over the demo workspace: the Today tab's
// focus banner, the tray popover and the studio drop overlay, in English and
// Turkish, clock pinned in Istanbul, the sibling's live status read from a
// telemetry bus in the fixture's temporary folder and every send recorded.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "RenameCounter.h"
#include "SiblingFocusFixture.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"

#include "controllers/TaskScreenLayout.h"
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "presenters/TaskDockedFocusCardPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "design/PelkTearOffDragTracker.h"
#include "presenters/StudioFocusDropOverlayPresenter.h"
#include "presenters/TaskPelkFocusBridgeBannerPresenter.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "util/CoreFormat.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;

namespace {

using Kind = PelkSuiteCommandKind;

using Live = SiblingLive;
using Strip = TaskMiniCompanionPresenter::Strip;
using Card = TaskPelkFocusBridgeBannerPresenter::Card;

// Publishing again replaces what the presenters see, so a test can call this several times to move
// a session along: the banner and popover tests send one remaining time and then a value one
// second lower.
void publish(StudioFixture &f, const Live &l)
{
    publishSiblingStatus(f, l);
}

// The surface name defaults to the mini panel. The banner shows its docked card for "mini" as well
// as for "studio", the name its control test passes.
void dock(StudioFixture &f, const QString &surface = QStringLiteral("mini"))
{
    dockSiblingTimer(f, surface);
}

// Returns a copy, so the result stays valid when a later edit changes the workspace's task list.
// With duplicate titles the first match is returned.
PelkTaskItem taskTitled(const TaskStudioViewModel &vm, const QString &title)
{
    const auto &tasks = vm.workspace().tasks;
    const auto it = std::find_if(tasks.cbegin(), tasks.cend(), [&](const PelkTaskItem &t) { return t.title == title; });
    // QVERIFY cannot be used here: it returns without a value, which this return type does not
    // allow. qFatal ends the whole test program instead of dereferencing the end iterator below.
    if (it == tasks.cend())
        qFatal("no task titled %s", qPrintable(title));
    return *it;
}

// Tasks get the numbers 1 to count, so fixedId(n) addresses "Pinned n" and a test that adds more
// tasks must number them above that range. A count of 0 gives an empty list.
QList<PelkTaskItem> pinnedTasks(int count)
{
    QList<PelkTaskItem> tasks;
    for (int n = 1; n <= count; ++n)
        tasks << TaskBuilder(n, QStringLiteral("Pinned %1").arg(n)).pinned().estimate(25).build();
    return tasks;
}

// Order and repeats are kept, so comparing the result with an expected list also catches a command
// sent twice or in the wrong order.
QList<Kind> sentKinds(const RecordingCommandSender &sender)
{
    QList<Kind> kinds;
    for (const auto &call : sender.calls)
        kinds << call.kind;
    return kinds;
}

// The focus state a surface is shown over: the sibling's status, the
// built-in timer on another task, the sibling docked into the mini panel.
void arrangeFocus(StudioFixture &f, const std::optional<Live> &live, bool builtinRunning, bool docked)
{
    TaskStudioViewModel &vm = f.viewModel();
    // An empty optional leaves the bus without a status. That is a different case from an idle
    // Live, which is published with running false.
    if (live)
        publish(f, *live);
    // The timer runs on demo task 2 for 25 minutes under the title "Built-in", which the strip
    // tests expect to read back.
    if (builtinRunning)
        vm.focusBridge()->startStandaloneTimer(demoTaskID(2), QStringLiteral("Built-in"), 25, vm.workspace().settings);
    // Docking comes last, over whatever session is already there, so the docked rows show that it
    // outranks both the sibling's status and the built-in timer.
    if (docked)
        dock(f);
}

// The session controls a surface sent, in this order, each from the task app
// to the focus app with no target or payload and never raising it; only the
// `launching` kinds may start it.
void verifySessionControls(StudioFixture &f, const QList<Kind> &expected, const QList<Kind> &launching = {})
{
    // Sent through the bridge's worker (each looks up the bus, writes a
    // command file, may launch): read once their answers are in.
    f.viewModel().focusBridge()->settleWaitingSteps(std::chrono::milliseconds(PelkTest::stateWaitMs));
    const RecordingCommandSender &sender = *f.commandSender;
    // The whole list is compared, so a missing or extra command fails as well. A failing QCOMPARE
    // returns from this helper only, and the calling test keeps running unless it asks
    // QTest::currentTestFailed().
    QCOMPARE(sentKinds(sender), expected);
    for (const auto &call : sender.calls) {
        QCOMPARE(call.from, PelkSuiteApp(PelkSuiteApp::pelkTask));
        QCOMPARE(call.to, PelkSuiteApp(PelkSuiteApp::pelkFocus));
        QVERIFY(!call.targetPID && !call.targetName && !call.payload);
        QVERIFY(!call.viaExecute);
        QVERIFY(!call.bringToFront);
        // With the default empty list no call may ask for a launch. With {focusToggleHUD}, a
        // focusTogglePause call must carry false and the focusToggleHUD call true.
        QCOMPARE(call.launchIfNeeded, launching.contains(call.kind));
    }
}

// The id of demo task 1 as CoreFormat writes it. The banner tests publish it through toLower(), so
// a match has to come from reading the UUID and not from comparing text.
const QString kTaskUpper = CoreFormat::uuidText(demoTaskID(1));

} // namespace

// addColumn and QFETCH keep cells as Qt metatypes, so the status and its optional form are both
// registered. The macro has to stand at global scope, outside the unnamed namespace that holds the
// alias.
Q_DECLARE_METATYPE(Live)
Q_DECLARE_METATYPE(std::optional<Live>)

class CompanionSurfacesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order declared and calls a slot ending in _data first to
    // fill the rows of its namesake. One test object serves them all, so each test builds its own
    // StudioFixture and leaves no state for the next.
    void bannerCardChoice_data();
    void bannerCardChoice();
    void bannerClockAndRing_data();
    void bannerClockAndRing();
    void bannerLiveLabels_data();
    void bannerLiveLabels();
    void bannerSiblingControlsSendExactly();
    void bannerBuiltInControls();
    void bannerReadyStrip_data();
    void bannerReadyStrip();
    void bannerTickNotifiesOnlyTheClock();

    void popoverHeaderAndRows_data();
    void popoverHeaderAndRows();
    void popoverCountdownFollowsTheBridgeAlone();
    void popoverQuickAddTrimsAndClearsOnSuccess();
    void popoverControls();

    void overlayHiddenWithoutStudioHover();

    void miniPillAndHeaderControls_data();
    void miniPillAndHeaderControls();
    void miniList_data();
    void miniList();
    void miniFallbackFollowsEdits();
    void miniRowTexts_data();
    void miniRowTexts();
    void miniFocusedRows_data();
    void miniFocusedRows();
    void miniQuickAddTrimsAndClearsOnSuccess();
    void miniControlsSendExactly();
    void miniStripChoice_data();
    void miniStripChoice();
    void miniChecklistAndTick();
    void miniTickResetsNoModel();

    void dockedCardWithoutStatus_data();
    void dockedCardWithoutStatus();
    void dockedCardTitleAndShield_data();
    void dockedCardTitleAndShield();
    void dockedCardChecklistAndControls();
    void dockedCardColours_data();
    void dockedCardColours();
    void dockedCardGripColoursFollowTheDrag();
    void dockedCardTearOff_data();
    void dockedCardTearOff();

};

// ---- Focus banner ----------------------------------------------------------

void CompanionSurfacesTest::bannerCardChoice_data()
{
    // The rows fix the precedence of the cards: docked first, then a sibling status that carries a
    // session, then the built-in timer, and the ready strip when none of these applies.
    QTest::addColumn<bool>("docked");
    QTest::addColumn<std::optional<Live>>("live");
    QTest::addColumn<bool>("builtinRunning");
    QTest::addColumn<Card>("card");
    // All three statuses have running false. This one has neither a task nor a shield and earns no
    // live card; a task id or an active shield is enough for one, as the next two show.
    const Live idle{.running = false};
    const Live paused{.running = false, .taskID = QStringLiteral("x")};
    const Live shieldOnly{.running = false, .shield = true};
    QTest::newRow("nothing") << false << std::optional<Live>() << false << Card::Ready;
    QTest::newRow("idle status falls through to ready") << false << std::optional(idle) << false << Card::Ready;
    QTest::newRow("idle status falls through to built-in") << false << std::optional(idle) << true << Card::Builtin;
    QTest::newRow("running status beats built-in") << false << std::optional(Live{}) << true << Card::Live;
    QTest::newRow("paused with a task id") << false << std::optional(paused) << false << Card::Live;
    QTest::newRow("shield only") << false << std::optional(shieldOnly) << false << Card::Live;
    // Docking wins even though this idle status would fall through on its own and a built-in timer
    // is running too.
    QTest::newRow("docked shows even an idle status") << true << std::optional(idle) << true << Card::Docked;
    QTest::newRow("docked without status") << true << std::optional<Live>() << false << Card::Docked;
}

// The presenter is attached before the focus state is arranged, so the card has to follow later
// changes and cannot rely on what it read in setViewModel.
void CompanionSurfacesTest::bannerCardChoice()
{
    QFETCH(bool, docked);
    QFETCH(std::optional<Live>, live);
    QFETCH(bool, builtinRunning);
    QFETCH(Card, card);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&vm);
    arrangeFocus(f, live, builtinRunning, docked);
    QCOMPARE(p.card(), card);
}

void CompanionSurfacesTest::bannerClockAndRing_data()
{
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<double>("progress");
    // Progress is the elapsed share, 1 - remaining / total: 59 of 1500 seconds left gives about
    // 0.96, and 754 left (12 × 60 + 34) gives about 0.50.
    QTest::newRow("59 s") << qint64(59) << qint64(1500) << "00:59" << 1.0 - 59.0 / 1500;
    QTest::newRow("754 s") << qint64(754) << qint64(1500) << "12:34" << 1.0 - 754.0 / 1500;
    // The clock gains an hours field at 3600 seconds, without a leading zero on it. Half of 7200
    // seconds is left, so progress is 0.5.
    QTest::newRow("an hour shows hours") << qint64(3600) << qint64(7200) << "1:00:00" << 0.5;
    // The divisor is at least 1, so a total of 0 cannot divide by zero: 1 - 1/1 gives 0.
    QTest::newRow("total 0 divides by 1") << qint64(1) << qint64(0) << "00:01" << 0.0;
    QTest::newRow("total 1, nothing left") << qint64(0) << qint64(1) << "00:00" << 1.0;
    // 1 - 2000/1500 would be about -0.33 and is held at 0, while the clock still shows the full
    // 33:20.
    QTest::newRow("remaining above total is empty") << qint64(2000) << qint64(1500) << "33:20" << 0.0;
}

void CompanionSurfacesTest::bannerClockAndRing()
{
    QFETCH(qint64, remaining);
    QFETCH(qint64, total);
    QFETCH(QString, clock);
    QFETCH(double, progress);
    StudioFixture f;
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&f.viewModel());
    publish(f, Live{.remaining = remaining, .total = total});
    // The card is checked first, since the clock and ring of another card would say nothing about
    // the published numbers.
    QCOMPARE(p.card(), Card::Live);
    QCOMPARE(p.clockText(), clock);
    // QCOMPARE allows doubles a tiny relative difference. Around zero that tolerance vanishes, so
    // the rows expecting 0.0 need an exact zero.
    QCOMPARE(p.progress(), progress);
    // A negative count never reaches the screen as such.
    QCOMPARE(TaskFocusBridgeCoordinator::formatClock(-5), QStringLiteral("00:00"));
}

void CompanionSurfacesTest::bannerLiveLabels_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("docked");
    QTest::addColumn<std::optional<Live>>("live");
    QTest::addColumn<QVariantMap>("expected");
    // Sibling ids may arrive in lower case, so this form is published to show that the case does
    // not matter.
    const QString lower = kTaskUpper.toLower();
    // With no status at all the docked card still needs something to show: a full 25:00 clock, an
    // empty ring, a paused label in the warning look and a play symbol. Pop Out takes the place of
    // the floating-HUD button.
    QTest::newRow("docked placeholder")
        << "en" << true << std::optional<Live>()
        << QVariantMap{{"clockText", "25:00"},           {"progress", 0.0},         {"ringSymbol", "timer"},
                       {"stateLabel", "PELKFOCUS PAUSED"}, {"stateLabelWarning", true}, {"title", "PelkFocus"},
                       {"dockedBadge", "DOCKED INSIDE"},  {"showPopOut", true},       {"showFloatingHUD", false},
                       {"showComplete", false},           {"playSymbol", "play.fill"}};
    QTest::newRow("docked placeholder, tr")
        << "tr" << true << std::optional<Live>()
        << QVariantMap{{"stateLabel", "PELKFOCUS DURAKLATILDI"}, {"dockedBadge", "YERLEŞİK"}, {"title", "PelkFocus"}};
    // The id is a valid UUID despite its case, so Complete is offered. The title's markup must
    // come through as typed, neither stripped nor escaped.
    QTest::newRow("running, lower-case task id completes")
        << "en" << false << std::optional(Live{.taskID = lower, .taskTitle = QStringLiteral("Ship <b>it</b>")})
        << QVariantMap{{"stateLabel", "PELKFOCUS LIVE"}, {"stateLabelWarning", false}, {"title", "Ship <b>it</b>"},
                       {"showComplete", true},           {"showFloatingHUD", true},   {"dockedBadge", ""},
                       {"playSymbol", "pause.fill"},     {"showLockCount", false}};
    // "abc" still counts as a session but cannot name a task, so there is nothing for Complete to
    // act on. Without a task title the intention becomes the title.
    QTest::newRow("non-UUID id hides Complete, intention as title")
        << "en" << false << std::optional(Live{.intention = QStringLiteral("Deep work"), .taskID = QStringLiteral("abc")})
        << QVariantMap{{"showComplete", false}, {"title", "Deep work"}};
    // A task title that is set but empty counts as given, so the result is "" and not "Deep work".
    // Leaving the field unset is what lets the intention through.
    QTest::newRow("empty task title wins over the intention")
        << "en" << false
        << std::optional(Live{.intention = QStringLiteral("Deep work"), .taskTitle = QString()})
        << QVariantMap{{"title", ""}};
    // The break decides the label's words and the ring's cup symbol, while the pause decides the
    // label's warning look. The ring symbol itself stays without the warning.
    QTest::newRow("paused break, tr")
        << "tr" << false << std::optional(Live{.running = false, .isBreak = true, .taskID = QStringLiteral("x")})
        << QVariantMap{{"stateLabel", "PELKFOCUS MOLA"}, {"stateLabelWarning", true},
                       {"ringSymbol", "cup.and.saucer.fill"}, {"ringIsBreak", true}, {"ringSymbolWarning", false}};
    QTest::newRow("running break uses the focus colour")
        << "en" << false << std::optional(Live{.isBreak = true})
        << QVariantMap{{"stateLabel", "PELKFOCUS BREAK"}, {"stateLabelWarning", false}};
    // The count is shown whenever the shield is on, even at 0. The next row adds two apps and
    // three domains to 5.
    QTest::newRow("shield with no rules still counts 0")
        << "en" << false << std::optional(Live{.shield = true})
        << QVariantMap{{"showLockCount", true}, {"lockCountText", "0"}, {"ringSymbol", "lock.shield.fill"},
                       {"ringSymbolWarning", true}, {"shieldSymbol", "lock.fill"}, {"shieldActive", true}};
    QTest::newRow("shield sums apps and domains")
        << "en" << false << std::optional(Live{.shield = true, .lockedApps = 2, .blockedDomains = 3})
        << QVariantMap{{"lockCountText", "5"}};
}

// A row lists only the properties it cares about, and the loop checks just those. The Turkish
// placeholder row, for example, checks three labels and leaves the clock and buttons to the
// English one.
void CompanionSurfacesTest::bannerLiveLabels()
{
    QFETCH(QString, language);
    QFETCH(bool, docked);
    QFETCH(std::optional<Live>, live);
    QFETCH(QVariantMap, expected);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Any column value other than "tr" selects English.
    vm.setLanguage(language == u"tr" ? PelkLanguage::tr : PelkLanguage::en);
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&vm);
    arrangeFocus(f, live, false, docked);
    // Both sides are compared as text, so one map can hold booleans, numbers and strings: false
    // becomes "false" and 0.0 becomes "0". The keys must be the exact property names of the
    // presenter.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(p.property(it.key().toUtf8().constData()).toString(), it.value().toString());
}

void CompanionSurfacesTest::bannerSiblingControlsSendExactly()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&vm);
    // The id belongs to demo task 1, so that complete() further down has a real workspace task to
    // finish.
    publish(f, Live{.taskID = kTaskUpper.toLower()});
    // Drops whatever the setup recorded, so the list compared below holds only what the buttons
    // send.
    f.commandSender->calls.clear();

    p.playPause();
    p.addFiveMinutes();
    p.toggleFloatingHUD();
    // Only the floating-HUD button may start the sibling.
    verifySessionControls(f, {Kind::focusTogglePause, Kind::focusAddFiveMinutes, Kind::focusToggleHUD},
                          {Kind::focusToggleHUD});
    // The failure was reported inside the helper, which returned on its own. Going on would pile
    // follow-up failures on top of the first one.
    if (QTest::currentTestFailed())
        return;
    // Pop Out is the docked form's; the floating form ignores it.
    p.popOut();
    // Still the three commands from before, so the ignored Pop Out added none.
    QCOMPARE(f.commandSender->calls.size(), 3);

    f.commandSender->calls.clear();
    p.toggleShield();
    // The command need not be there when toggleShield() returns, so this runs the event loop until
    // it arrives or the wait times out.
    QTRY_COMPARE(f.commandSender->calls.size(), 1);
    QCOMPARE(f.commandSender->calls.at(0).kind, Kind(Kind::focusToggleShield));

    // Completing is checked on the task app's own side: the published id leads back to demo task
    // 1, whose status changes in the workspace.
    p.complete();
    const auto task = std::find_if(vm.workspace().tasks.cbegin(), vm.workspace().tasks.cend(),
                                   [](const PelkTaskItem &t) { return t.id == demoTaskID(1); });
    // Guards the dereference on the next line, as find_if gives the end iterator when nothing
    // matches.
    QVERIFY(task != vm.workspace().tasks.cend());
    QVERIFY(task->status.isCompleted());

    // Docked: Pop Out undocks, the floating-HUD button is gone.
    dock(f, QStringLiteral("studio"));
    // Confirms the change of card before the buttons are tried again, because the same two calls
    // now have to behave the other way round.
    QCOMPARE(p.card(), Card::Docked);
    f.commandSender->calls.clear();
    p.toggleFloatingHUD();
    QVERIFY(f.commandSender->calls.isEmpty());
    // In the docked form the same call that did nothing above ends the docking.
    p.popOut();
    QVERIFY(!vm.focusBridge()->isFocusDockedInside());
}

void CompanionSurfacesTest::bannerBuiltInControls()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskFocusBridgeCoordinator &bridge = *vm.focusBridge();
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&vm);
    // No sibling status has been published, so the built-in timer is the session the banner has to
    // show.
    bridge.startStandaloneTimer(demoTaskID(2), QStringLiteral("Built-in task"), 25, vm.workspace().settings);
    QCOMPARE(p.card(), Card::Builtin);
    QCOMPARE(p.title(), QStringLiteral("Built-in task"));
    QCOMPARE(p.stateLabel(), QStringLiteral("PELKFOCUS CORE ENGINE"));
    // The built-in timer wears the studio's accent, not the sibling's.
    QCOMPARE(p.ringColor().name(QColor::HexArgb), QStringLiteral("#ff5cc4ff"));
    // HexArgb puts the alpha first: ff is opaque and 5cc4ff is the colour itself. The label and
    // the ring must share it.
    QCOMPARE(p.stateLabelColor().name(QColor::HexArgb), QStringLiteral("#ff5cc4ff"));
    QCOMPARE(p.playSymbol(), QStringLiteral("pause.fill"));

    // Stopping only pauses: the session is kept, which is what lets playPause() resume it at the
    // end of the test.
    p.stop();
    QVERIFY(!bridge.isStandaloneTimerRunning());
    // The paused session keeps its card, with the play symbol.
    QCOMPARE(p.card(), Card::Builtin);
    QCOMPARE(p.playSymbol(), QStringLiteral("play.fill"));

    // +5m: remaining first, then total, and it does not restart the timer.
    QStringList order;
    // Each handler appends its name as the signal arrives, so the list records the order of the
    // two changes and not merely that both happened.
    connect(&bridge, &TaskFocusBridgeCoordinator::standaloneRemainingSecondsChanged, this, [&] { order << "remaining"; });
    connect(&bridge, &TaskFocusBridgeCoordinator::standaloneTotalSecondsChanged, this, [&] { order << "total"; });
    // Both values are read while the timer is paused, so no tick can shift them before the five
    // minutes are added.
    const int remaining = bridge.standaloneRemainingSeconds();
    const int total = bridge.standaloneTotalSeconds();
    p.addFiveMinutes();
    QCOMPARE(order, (QStringList{"remaining", "total"}));
    // Five minutes are 300 seconds. Remaining and total grow by the same amount, so the time
    // already elapsed stays what it was.
    QCOMPARE(bridge.standaloneRemainingSeconds(), remaining + 300);
    QCOMPARE(bridge.standaloneTotalSeconds(), total + 300);
    QVERIFY(!bridge.isStandaloneTimerRunning());
    QCOMPARE(p.clockText(), TaskFocusBridgeCoordinator::formatClock(remaining + 300));

    p.toggleAmbient(); // no sound device here: only checked for sending nothing
    p.playPause();
    // Pressing play on the paused session starts it again, unlike adding time, which left it
    // stopped.
    QVERIFY(bridge.isStandaloneTimerRunning());
    // The built-in card sends nothing to the sibling.
    verifySessionControls(f, {});
}

// The strip's symbol and wording depend on whether the sibling is installed, and each case is
// checked in both languages.
void CompanionSurfacesTest::bannerReadyStrip_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("title");
    QTest::newRow("en, installed") << "en" << true << "link.circle.fill" << "PelkFocus × PelkTask Symbiosis Ready";
    QTest::newRow("en, standalone") << "en" << false << "cpu.fill" << "Powered by PelkFocusCore (Standalone Mode)";
    QTest::newRow("tr, installed") << "tr" << true << "link.circle.fill" << "PelkFocus × PelkTask İş Birliği Hazır";
    QTest::newRow("tr, standalone") << "tr" << false << "cpu.fill" << "PelkFocusCore ile Çalışıyor (Bağımsız Mod)";
}

void CompanionSurfacesTest::bannerReadyStrip()
{
    QFETCH(QString, language);
    QFETCH(bool, installed);
    QFETCH(QString, symbol);
    QFETCH(QString, title);
    StudioFixture f;
    // The probe answers for the installed app, so its value has to be set before the bridge is
    // asked to refresh.
    f.siblingProbe->installed = installed;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(language == u"tr" ? PelkLanguage::tr : PelkLanguage::en);
    // The bridge takes up the probe's new answer here. The presenter is attached afterwards and
    // finds the settled state.
    vm.focusBridge()->refreshPelkFocusStatus();
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&vm);
    QCOMPARE(p.card(), Card::Ready);
    QCOMPARE(p.readySymbol(), symbol);
    QCOMPARE(p.readyTitle(), title);
    QVERIFY(!p.readyExplanation().isEmpty());
    QCOMPARE(p.showSyncRules(), installed);
    const auto &summary = vm.focusSummary();
    // The expectation is worked out from the view model's own summary, so the test does not depend
    // on how much focus time the demo data holds. No summary, or one with zero seconds, means no
    // score.
    QCOMPARE(p.showScore(), summary && summary->totalSeconds > 0);
    if (p.showScore())
        QCOMPARE(p.scoreText(), QString::number(summary->focusScorePercent()) + "%");
    // The refresh above may have sent something, so the count starts afresh for the sync button.
    f.commandSender->calls.clear();
    p.syncRules();
    // Syncing rules needs an installed sibling: one command then, and none in standalone mode even
    // though the method can still be called.
    QCOMPARE(f.commandSender->calls.size(), installed ? 1 : 0);
}

void CompanionSurfacesTest::bannerTickNotifiesOnlyTheClock()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskPelkFocusBridgeBannerPresenter p;
    p.setViewModel(&vm);
    // Started before the spies exist, so the signals of the start itself, which does change the
    // card, are not counted.
    vm.focusBridge()->startStandaloneTimer(demoTaskID(2), QStringLiteral("Built-in"), 25, vm.workspace().settings);
    QSignalSpy card(&p, &TaskPelkFocusBridgeBannerPresenter::cardChanged);
    QSignalSpy clock(&p, &TaskPelkFocusBridgeBannerPresenter::clockChanged);
    const QString before = p.clockText();
    // The fixture's timers are moved by hand, so exactly one second passes and the test does not
    // wait for it.
    f.timers().advance(std::chrono::seconds(1));
    // One tick gives one clock signal and no card signal. If a tick announced the card too,
    // everything bound to it would be evaluated again every second.
    QCOMPARE(clock.count(), 1);
    QCOMPARE(card.count(), 0);
    QVERIFY(p.clockText() != before);

    // A live-status refresh that moves only the countdown does the same.
    publish(f, Live{.remaining = 900});
    // The first publish replaced the built-in card with the live one, a genuine card change. Both
    // spies are emptied so that only the step from 900 to 899 is counted.
    card.clear();
    clock.clear();
    publish(f, Live{.remaining = 899});
    // 899 seconds are 14 × 60 + 59.
    QCOMPARE(p.clockText(), QStringLiteral("14:59"));
    QCOMPARE(clock.count(), 1);
    QCOMPARE(card.count(), 0);
}

// ---- Tray popover ----------------------------------------------------------

void CompanionSurfacesTest::popoverHeaderAndRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("today");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("rows");
    // The header counts every task for today while the list stops at six rows, so 9 tasks give "9
    // today" over 6 rows and 3 tasks give 3.
    QTest::newRow("9 today") << "en" << 9 << "9 today" << 6;
    QTest::newRow("9 bugün") << "tr" << 9 << "9 bugün" << 6;
    QTest::newRow("3 today") << "en" << 3 << "3 today" << 3;
    QTest::newRow("none") << "en" << 0 << "0 today" << 0;
}

void CompanionSurfacesTest::popoverHeaderAndRows()
{
    QFETCH(QString, language);
    QFETCH(int, today);
    QFETCH(QString, header);
    QFETCH(int, rows);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(language == u"tr" ? PelkLanguage::tr : PelkLanguage::en);
    // The extra task is not pinned, so it must show up neither in the count nor in the rows. With
    // no pinned tasks the result is "0 today" and an empty list although the workspace is not
    // empty.
    replaceTasks(vm, pinnedTasks(today) << TaskBuilder(40, QStringLiteral("Someday")).estimate(10).build());
    MenuBarTaskPopoverPresenter p;
    // Attached before the view model, so the tester also watches the first filling of the rows and
    // reports a broken model signal as a test failure.
    QAbstractItemModelTester tester(p.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    p.setViewModel(&vm);
    QCOMPARE(p.headerStatus(), header);
    QVERIFY(!p.headerIsCountdown());
    QCOMPARE(p.rows()->count(), rows);
    // Row 0 exists only when something is pinned. The rows share their metadata because
    // pinnedTasks() gives each task the same 25-minute estimate.
    if (rows > 0)
        QCOMPARE(p.rows()->get(0).value("meta").toString(), QStringLiteral("P3 · ~25m"));
    // The text for an empty list is provided whether or not there are rows, so it is checked in
    // every case.
    QCOMPARE(p.emptyText(), language == u"tr" ? QStringLiteral("Bugünkü tüm görevler tamam!")
                                              : QStringLiteral("All clear for today!"));
    // Not installed: no Focus HUD in the footer.
    QVERIFY(!p.showFocusHUD());
}

void CompanionSurfacesTest::popoverCountdownFollowsTheBridgeAlone()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MenuBarTaskPopoverPresenter p;
    p.setViewModel(&vm);
    // The ordinary count text is kept so the test can tell later that the header has returned to
    // it.
    const QString count = p.headerStatus();
    QSignalSpy header(&p, &MenuBarTaskPopoverPresenter::headerChanged);

    // A built-in timer alone leaves the header as it is.
    vm.focusBridge()->startStandaloneTimer(demoTaskID(2), QStringLiteral("Built-in"), 25, vm.workspace().settings);
    f.timers().advance(std::chrono::seconds(1));
    QCOMPARE(p.headerStatus(), count);
    QCOMPARE(header.count(), 0);

    // 754 seconds are 12:34. The sibling's session takes over the header, which the built-in timer
    // just before could not do.
    publish(f, Live{.remaining = 754});
    QCOMPARE(p.headerStatus(), QStringLiteral("🔥 12:34"));
    QVERIFY(p.headerIsCountdown());
    publish(f, Live{.remaining = 753});
    QCOMPARE(p.headerStatus(), QStringLiteral("🔥 12:33"));
    // Two publishes give two signals. The start of the built-in timer and its tick contributed
    // none.
    QCOMPARE(header.count(), 2);
    // A live sibling status is enough to offer the HUD button; this test never sets the install
    // probe.
    QVERIFY(p.showFocusHUD());

    // The session ends: the count comes back.
    publish(f, Live{.running = false});
    QCOMPARE(p.headerStatus(), count);
}

void CompanionSurfacesTest::popoverQuickAddTrimsAndClearsOnSuccess()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MenuBarTaskPopoverPresenter p;
    p.setViewModel(&vm);
    // Both counts come from the demo workspace before anything is added, so the checks below are
    // relative and survive changes to the demo data.
    const qsizetype before = vm.workspace().tasks.size();
    const qsizetype todayBefore = vm.todayTasksOfFiltered().size();

    // Newlines and tabs count as blank as well as spaces, so nothing can be added and the
    // workspace stays as it was.
    p.setQuickAddText(QStringLiteral(" \n\t "));
    QVERIFY(!p.canAdd());
    p.addQuick();
    QCOMPARE(vm.workspace().tasks.size(), before);

    // The spy starts after the blank text was set, so it sees only the two identical assignments
    // that follow.
    QSignalSpy text(&p, &MenuBarTaskPopoverPresenter::quickAddTextChanged);
    p.setQuickAddText(QStringLiteral("  Ship report ~30m \n"));
    p.setQuickAddText(QStringLiteral("  Ship report ~30m \n")); // the same value announces nothing
    QCOMPARE(text.count(), 1);
    QVERIFY(p.canAdd());
    p.addQuick();
    QCOMPARE(vm.workspace().tasks.size(), before + 1);
    // The surrounding blanks and the "~30m" estimate are both gone from the stored title, so the
    // lookup needs just the words.
    const PelkTaskItem added = taskTitled(vm, QStringLiteral("Ship report"));
    QVERIFY(added.isPinnedToday);
    QCOMPARE(added.status, TaskStatus(TaskStatus::todo));
    // The field is emptied only now that a task was really added.
    QCOMPARE(p.quickAddText(), QString());
    // The header counts the new task at once.
    QCOMPARE(p.headerStatus(), QStringLiteral("%1 today").arg(todayBefore + 1));
}

void CompanionSurfacesTest::popoverControls()
{
    StudioFixture f;
    f.siblingProbe->installed = true;
    TaskStudioViewModel &vm = f.viewModel();
    vm.focusBridge()->refreshPelkFocusStatus();
    // Three pinned tasks take the place of the demo ones, so the count after completing a row is
    // known in advance.
    replaceTasks(vm, pinnedTasks(3));
    MenuBarTaskPopoverPresenter p;
    p.setViewModel(&vm);
    QVERIFY(p.showFocusHUD());
    // Rows are addressed by key and not by position, because completing one moves the others up.
    const QString first = p.rows()->get(0).value("key").toString();

    p.completeRow(first);
    QCOMPARE(p.rows()->indexOfKey(first), -1);
    QCOMPARE(p.headerStatus(), QStringLiteral("2 today"));
    p.completeRow(QStringLiteral("not-an-id")); // nothing to do, nothing breaks

    int miniRequests = 0;
    p.openMini(); // unset: nothing
    // The callback is optional. Once it is set, the same call reaches it exactly once, and the
    // earlier unset call is not made up for.
    vm.onSwitchToMiniCompanionRequested = [&] { ++miniRequests; };
    p.openMini();
    QCOMPARE(miniRequests, 1);

    f.commandSender->calls.clear();
    p.openFocusHUD();
    QVERIFY(!f.commandSender->calls.isEmpty());
    // Only the last command is fixed, so opening the HUD may send others before it.
    QCOMPARE(f.commandSender->calls.last().kind, Kind(Kind::focusOpenMiniHUD));

    f.commandSender->calls.clear();
    // The key is read again because the row that used to be first was completed above.
    p.focusRow(p.rows()->get(0).value("key").toString());
    QVERIFY(!f.commandSender->calls.isEmpty());
    QCOMPARE(f.commandSender->calls.first().kind, Kind(Kind::focusStartTaskSession));
}

// ---- Studio drop overlay ---------------------------------------------------

void CompanionSurfacesTest::overlayHiddenWithoutStudioHover()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    StudioFocusDropOverlayPresenter p;
    p.setViewModel(&vm);
    QVERIFY(!p.shown());
    // The badge text is available while the overlay is hidden, so it is ready when the overlay
    // appears.
    QCOMPARE(p.badgeText(), QStringLiteral("Drop PelkFocus here → Dock inside PelkTask Studio"));
    // The presenter stays attached across the change of language and must deliver the new text
    // without being set up again.
    vm.setLanguage(PelkLanguage::tr);
    QCOMPARE(p.badgeText(), QStringLiteral("PelkFocus'u buraya bırak → PelkTask Stüdyo içine birleştir"));
}

// ---- Mini companion -------------------------------------------------------

void CompanionSurfacesTest::miniPillAndHeaderControls_data()
{
    // The HUD button and the snap and focus controls need the sibling installed and not docked.
    // Docking swaps them for the docked controls.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("docked");
    QTest::addColumn<bool>("dockedControls");
    QTest::addColumn<bool>("hudButton");
    QTest::addColumn<bool>("snapAndFocus");
    QTest::newRow("not installed, not docked") << false << false << false << false << false;
    QTest::newRow("installed, not docked") << true << false << false << true << true;
    QTest::newRow("installed and docked") << true << true << true << false << false;
}

void CompanionSurfacesTest::miniPillAndHeaderControls()
{
    QFETCH(bool, installed);
    QFETCH(bool, docked);
    QFETCH(bool, dockedControls);
    QFETCH(bool, hudButton);
    QFETCH(bool, snapAndFocus);
    StudioFixture f;
    f.siblingProbe->installed = installed;
    TaskStudioViewModel &vm = f.viewModel();
    vm.focusBridge()->refreshPelkFocusStatus();
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    // Docking happens after the presenter is attached, so its controls have to react to it.
    if (docked)
        dock(f);
    QCOMPARE(p.showDockedControls(), dockedControls);
    QCOMPARE(p.showFocusHUDButton(), hudButton);
    QCOMPARE(p.showSnapAndFocus(), snapAndFocus);
    // Being docked is enough for the docked strip, even with no status published. Being installed
    // without a session gives no strip.
    QCOMPARE(p.strip(), docked ? Strip::Docked : Strip::None);
    // The form follows the stored flag alone.
    QVERIFY(!p.compact());
    QSignalSpy state(&p, &TaskMiniCompanionPresenter::stateChanged);
    // The flag is changed through the settings, not on the presenter, which has to pick it up from
    // the view model.
    vm.updateSettings([](TaskWorkspaceSettings &s) { s.miniPanelCompact = true; });
    QVERIFY(p.compact());
    // At least one signal is required so that a bound view switches form. The exact number is left
    // open.
    QVERIFY(state.count() >= 1);
    QVERIFY(!p.hoverMini());
}

void CompanionSurfacesTest::miniList_data()
{
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("queue");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstTitle");
    // Today's list stops at eight rows and the fallback queue at six, so 12 pinned tasks show 8
    // and 10 unpinned ones show 6.
    QTest::newRow("12 today show 8") << 12 << 0 << "" << 8 << "Pinned 1";
    QTest::newRow("no today, queue of 10 shows 6") << 0 << 10 << "" << 6 << "Open 1";
    QTest::newRow("both empty") << 0 << 0 << "" << 0 << "";
    // The search matches nothing, so the filtered today list is empty and the queue is used
    // without the filter: 3 pinned and 2 open tasks make 5 rows, below the limit of six, with the
    // pinned ones first.
    QTest::newRow("filters hiding today fall back to the unfiltered queue") << 3 << 2 << "zzz-nothing" << 5 << "Pinned 1";
}

void CompanionSurfacesTest::miniList()
{
    QFETCH(int, today);
    QFETCH(int, queue);
    QFETCH(QString, search);
    QFETCH(int, rows);
    QFETCH(QString, firstTitle);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QList<PelkTaskItem> tasks = pinnedTasks(today);
    // Numbering starts at 101, clear of the pinned tasks, whose numbers begin at 1.
    for (int n = 1; n <= queue; ++n)
        tasks << TaskBuilder(100 + n, QStringLiteral("Open %1").arg(n)).estimate(10).build();
    // A completed task is present in every row. The "both empty" case still expects no rows, so
    // finished work must not slip into the queue.
    tasks << TaskBuilder(200, QStringLiteral("Done")).completed(demoNow()).build();
    replaceTasks(vm, tasks);
    vm.setSearchQuery(search);
    TaskMiniCompanionPresenter p;
    QAbstractItemModelTester tester(p.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    p.setViewModel(&vm);
    QCOMPARE(p.rows()->count(), rows);
    if (rows > 0)
        QCOMPARE(p.rows()->get(0).value("title").toString(), firstTitle);
    QCOMPARE(p.emptyText(), QStringLiteral("No open tasks — add one above!"));
    // The count is today's filtered total without the row limit: 12 for the first row, which shows
    // 8, and 0 whenever the search hides everything, even though the list then falls back to five
    // tasks.
    QCOMPARE(p.countText(), QStringLiteral("%1 tasks").arg(search.isEmpty() ? today : 0));
}

// The queue shown while today is empty is ranked once, and again after
// every edit of the workspace.
void CompanionSurfacesTest::miniFallbackFollowsEdits()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QList<PelkTaskItem> tasks;
    for (int n = 1; n <= 3; ++n)
        tasks << TaskBuilder(100 + n, QStringLiteral("Open %1").arg(n)).estimate(10).build();
    // Nothing here is pinned, so the presenter shows the fallback queue from the start.
    replaceTasks(vm, tasks);
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    QCOMPARE(p.rows()->count(), 3);
    QCOMPARE(p.rows()->get(0).value("title").toString(), QStringLiteral("Open 1"));
    // The completed task has to leave the queue at once. A ranking kept from before the edit would
    // still show three rows.
    vm.completeTask(tasks.first().id);
    QCOMPARE(p.rows()->count(), 2);
    QCOMPARE(p.rows()->get(0).value("title").toString(), QStringLiteral("Open 2"));
    // "Open 3" was behind "Open 2" and overtakes it through its new priority alone, so an edit
    // must lead to a fresh ranking and not just refresh the row's texts.
    vm.updateTask(tasks.last().id, [](PelkTaskItem &t) { t.priority = TaskPriority::urgent; });
    QCOMPARE(p.rows()->get(0).value("title").toString(), QStringLiteral("Open 3"));
}

void CompanionSurfacesTest::miniRowTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QVariantMap>("expected");
    // The count is 1 because just one of the two tasks is pinned. The wording does not change with
    // the number, hence "1 tasks".
    QTest::newRow("en") << "en"
                        << QVariantMap{{"count", "1 tasks"}, {"estimate", "~25 m"}, {"checklist", "☑2/5"},
                                       {"shortCode", "P3"}, {"badge", "MINI"}};
    QTest::newRow("tr") << "tr"
                        << QVariantMap{{"count", "1 görev"}, {"estimate", "~25 dk"}, {"checklist", "☑2/5"},
                                       {"shortCode", "P3"}, {"badge", "MİNİ"}};
}

void CompanionSurfacesTest::miniRowTexts()
{
    QFETCH(QString, language);
    QFETCH(QVariantMap, expected);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(language == u"tr" ? PelkLanguage::tr : PelkLanguage::en);
    TaskBuilder task(1, QStringLiteral("<i>Plain</i> & title"));
    task.pinned().estimate(25);
    // The first two of five steps are done, which gives the 2/5 in the expected text.
    for (int i = 0; i < 5; ++i)
        task.subtask(QStringLiteral("Step %1").arg(i), i < 2, 0);
    // The second task is not pinned. It stays out of the count and out of the list, because
    // today's list is not empty.
    replaceTasks(vm, {task.build(), TaskBuilder(2, QStringLiteral("No steps")).estimate(10).build()});
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    QCOMPARE(p.countText(), expected.value("count").toString());
    const QVariantMap row = p.rows()->get(0);
    // The model hands the title over exactly as stored, markup characters included.
    QCOMPARE(row.value("title").toString(), QStringLiteral("<i>Plain</i> & title"));
    QCOMPARE(row.value("estimate").toString(), expected.value("estimate").toString());
    QCOMPARE(row.value("checklist").toString(), expected.value("checklist").toString());
    QCOMPARE(row.value("shortCode").toString(), expected.value("shortCode").toString());
    QCOMPARE(p.texts().value("badge").toString(), expected.value("badge").toString());
}

void CompanionSurfacesTest::miniFocusedRows_data()
{
    QTest::addColumn<std::optional<Live>>("live");
    QTest::addColumn<bool>("builtinOnB");
    QTest::addColumn<bool>("aFocused");
    QTest::addColumn<bool>("bFocused");
    const QString a = CoreFormat::uuidText(fixedId(1));
    // The sibling and the built-in timer mark rows independently, so two rows can be focused at
    // the same time.
    QTest::newRow("live A, built-in B: both") << std::optional(Live{.taskID = a}) << true << true << true;
    QTest::newRow("live A in lower case") << std::optional(Live{.taskID = a.toLower()}) << false << true << false;
    QTest::newRow("live without a task, built-in B") << std::optional(Live{}) << true << false << true;
    // "A" is not a UUID, so the sibling's status marks no row. The built-in timer still marks its
    // own.
    QTest::newRow("bad id falls through to B") << std::optional(Live{.taskID = QStringLiteral("A")}) << true << false
                                               << true;
    QTest::newRow("nothing running") << std::optional<Live>() << false << false << false;
}

void CompanionSurfacesTest::miniFocusedRows()
{
    QFETCH(std::optional<Live>, live);
    QFETCH(bool, builtinOnB);
    QFETCH(bool, aFocused);
    QFETCH(bool, bFocused);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    replaceTasks(vm, pinnedTasks(2));
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    if (live)
        publish(f, *live);
    if (builtinOnB)
        vm.focusBridge()->startStandaloneTimer(fixedId(2), QStringLiteral("B"), 25, vm.workspace().settings);
    // Looks the row up by the task's key, so the result does not depend on the order in which the
    // list shows the two tasks.
    const auto focused = [&](int n) {
        return rowWithKey(*p.rows(), CoreFormat::uuidText(fixedId(n))).value("focused").toBool();
    };
    QCOMPARE(focused(1), aFocused);
    QCOMPARE(focused(2), bFocused);
}

void CompanionSurfacesTest::miniQuickAddTrimsAndClearsOnSuccess()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    const qsizetype before = vm.workspace().tasks.size();
    // Counts the signals over the whole test, the rejected attempt included.
    QSignalSpy canAdd(&p, &TaskMiniCompanionPresenter::canAddChanged);
    p.ui()->setQuickAddText(QStringLiteral("\n   "));
    QVERIFY(!p.canAdd());
    p.submitQuickAdd();
    QCOMPARE(vm.workspace().tasks.size(), before);
    // A refused submit leaves the typed text in place, even when it is only blanks.
    QCOMPARE(p.ui()->quickAddText(), QStringLiteral("\n   "));

    p.ui()->setQuickAddText(QStringLiteral("  Call Ada #Home ~25m \n"));
    QVERIFY(p.canAdd());
    p.submitQuickAdd();
    QCOMPARE(vm.workspace().tasks.size(), before + 1);
    // "#Home" and "~25m" are read as markers and taken out of the title. The estimate goes into
    // its own field, checked next.
    const PelkTaskItem added = taskTitled(vm, QStringLiteral("Call Ada"));
    QCOMPARE(added.estimatedMinutes, qint64(25));
    QVERIFY(added.isPinnedToday);
    QCOMPARE(p.ui()->quickAddText(), QString());
    // One signal for each of the three text changes: blank, filled and cleared. The value itself
    // only went to true and back after the blank text, so the signal follows the text and not just
    // a changed result.
    QCOMPARE(canAdd.count(), 3);
}

void CompanionSurfacesTest::miniControlsSendExactly()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    replaceTasks(vm, pinnedTasks(2));
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    // Session controls are tried over a live session on the first pinned task. The second task
    // stays free for the row toggle below.
    publish(f, Live{.taskID = CoreFormat::uuidText(fixedId(1))});
    f.commandSender->calls.clear();
    p.session()->playPause();
    p.session()->addFiveMinutes();
    p.session()->toggleAmbient();
    // No launching kinds are passed, so none of these three commands may start the sibling.
    verifySessionControls(f, {Kind::focusTogglePause, Kind::focusAddFiveMinutes, Kind::focusToggleAmbient});
    // A failure inside the helper does not end this test by itself.
    if (QTest::currentTestFailed())
        return;
    f.commandSender->calls.clear();
    p.session()->toggleShield();
    QTRY_COMPARE(f.commandSender->calls.size(), 1);
    QCOMPARE(f.commandSender->calls.at(0).kind, Kind(Kind::focusToggleShield));

    p.toggleRow(CoreFormat::uuidText(fixedId(2)));
    // replaceTasks() was given the tasks in the order 1, 2, so index 1 is the one just toggled.
    QVERIFY(vm.workspace().tasks.at(1).status.isCompleted());

    int compact = 0;
    // The test emits this signal itself, which shows that the request can be connected to and
    // arrives once.
    connect(&p, &TaskMiniCompanionPresenter::toggleCompactRequested, this, [&] { ++compact; });
    Q_EMIT p.toggleCompactRequested();
    QCOMPARE(compact, 1);
}

void CompanionSurfacesTest::miniStripChoice_data()
{
    // The order is the banner's, docked, live, built-in, nothing, except for what counts as a live
    // session.
    QTest::addColumn<bool>("docked");
    QTest::addColumn<std::optional<Live>>("live");
    QTest::addColumn<bool>("builtinRunning");
    QTest::addColumn<Strip>("strip");
    QTest::addColumn<QString>("playSymbol");
    QTest::addColumn<QString>("title");
    // Here an active shield without a running session or a task does not earn the live strip,
    // whereas the banner shows its live card for the same status.
    const Live shieldOnly{.running = false, .shield = true};
    // The docked strip leaves the play symbol and title empty although both a live status and a
    // built-in timer are there.
    QTest::newRow("docked") << true << std::optional(Live{}) << true << Strip::Docked << "" << "";
    QTest::newRow("live running") << false << std::optional(Live{.intention = QStringLiteral("Essay")}) << true
                                  << Strip::Live << "pause.fill" << "Essay";
    // "x" names no task but still marks a paused session as live. The title comes from the status,
    // and the pause gives the play symbol.
    QTest::newRow("live paused with a task")
        << false << std::optional(Live{.running = false, .taskID = QStringLiteral("x"), .taskTitle = QStringLiteral("T")})
        << false << Strip::Live << "play.fill" << "T";
    QTest::newRow("shield only falls to built-in") << false << std::optional(shieldOnly) << true << Strip::Builtin
                                                   << "pause.fill" << "Built-in";
    QTest::newRow("shield only, nothing else") << false << std::optional(shieldOnly) << false << Strip::None << "" << "";
    QTest::newRow("built-in") << false << std::optional<Live>() << true << Strip::Builtin << "pause.fill" << "Built-in";
    QTest::newRow("nothing") << false << std::optional<Live>() << false << Strip::None << "" << "";
}

void CompanionSurfacesTest::miniStripChoice()
{
    QFETCH(bool, docked);
    QFETCH(std::optional<Live>, live);
    QFETCH(bool, builtinRunning);
    QFETCH(Strip, strip);
    QFETCH(QString, playSymbol);
    QFETCH(QString, title);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    // Arranged after the presenter is attached, so the strip has to arrive at its choice through
    // updates.
    arrangeFocus(f, live, builtinRunning, docked);
    QCOMPARE(p.strip(), strip);
    QCOMPARE(p.stripPlaySymbol(), playSymbol);
    QCOMPARE(p.stripTitle(), title);
}

void CompanionSurfacesTest::miniChecklistAndTick()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskBuilder task(1, QStringLiteral("Six steps"));
    task.pinned();
    // The second and the sixth step are done, which makes 2 of 6.
    for (int i = 0; i < 6; ++i)
        task.subtask(QStringLiteral("Step %1").arg(i + 1), i == 1 || i == 5, 0);
    replaceTasks(vm, {task.build()});
    TaskMiniCompanionPresenter p;
    QAbstractItemModelTester tester(p.checklist(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    p.setViewModel(&vm);
    publish(f, Live{.taskID = CoreFormat::uuidText(fixedId(1)).toLower()});
    QCOMPARE(p.checklistHeader(), QStringLiteral("Checklist (2/6)"));
    // The list is cut to four rows while the header counts all six steps, so the completed sixth
    // step is counted but not listed.
    QCOMPARE(p.checklist()->count(), 4);
    // The second step is completed and still sits in second place: done steps are not moved to the
    // end or left out.
    QCOMPARE(p.checklist()->get(1).value("completed").toBool(), true);
    QVERIFY(!p.ui()->showActiveSubtasks());
    p.toggleChecklist();
    QVERIFY(p.ui()->showActiveSubtasks());

    // A tick is one write of the workspace, published once.
    QSignalSpy published(&vm, &TaskStudioViewModel::workspaceChanged);
    // The setup left nothing to undo, so the same check after the tick shows that ticking a step
    // adds no undo entry.
    QVERIFY(!vm.canUndo());
    // Created after the setup, so only the writing of workspace.json caused by the tick is
    // counted.
    RenameCounter renames(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    // Row 0 is the still open first step, so the header goes from 2/6 to 3/6.
    p.toggleSubtask(p.checklist()->get(0).value("key").toString());
    QCOMPARE(published.count(), 1);
    QCOMPARE(renames.count(), 1);
    QCOMPARE(p.checklistHeader(), QStringLiteral("Checklist (3/6)"));
    QVERIFY(!vm.canUndo());

    vm.setLanguage(PelkLanguage::tr);
    // The header is rebuilt in the new language with the current numbers, on the same presenter.
    QCOMPARE(p.checklistHeader(), QStringLiteral("Alt Görevler (3/6)"));
}

void CompanionSurfacesTest::miniTickResetsNoModel()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    replaceTasks(vm, pinnedTasks(3));
    TaskMiniCompanionPresenter p;
    p.setViewModel(&vm);
    // The timer runs on a task that is in the list, the case where a tick could most easily touch
    // a row. It starts before the spies, so marking that row as focused is not counted.
    vm.focusBridge()->startStandaloneTimer(fixedId(2), QStringLiteral("B"), 25, vm.workspace().settings);
    QSignalSpy reset(p.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy dataChanged(p.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy state(&p, &TaskMiniCompanionPresenter::stateChanged);
    QSignalSpy clock(&p, &TaskMiniCompanionPresenter::clockChanged);
    const QString before = p.stripClock();
    f.timers().advance(std::chrono::seconds(1));
    QVERIFY(p.stripClock() != before);
    QCOMPARE(clock.count(), 1);
    // One second may change only the strip's clock. A model reset would make the views rebuild
    // every row each second, and dataChanged would repaint them for nothing.
    QCOMPARE(state.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(dataChanged.count(), 0);
}

// ---- Docked focus card ----------------------------------------------------

void CompanionSurfacesTest::dockedCardWithoutStatus_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shield");
    QTest::newRow("en") << "en" << "Ready to focus inside PelkTask" << "Shield";
    QTest::newRow("tr") << "tr" << "PelkTask içinde odağa hazır" << "Kalkan";
}

void CompanionSurfacesTest::dockedCardWithoutStatus()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, shield);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(language == u"tr" ? PelkLanguage::tr : PelkLanguage::en);
    TaskDockedFocusCardPresenter p;
    p.setViewModel(&vm);
    // Without a status the clock shows the configured session length. It is taken from the
    // settings in minutes, hence the factor 60, so the test holds for any default.
    QCOMPARE(p.clockText(), TaskFocusBridgeCoordinator::formatClock(vm.workspace().settings.defaultPomodoroMinutes * 60));
    QCOMPARE(p.progress(), 0.0);
    QCOMPARE(p.title(), title);
    QCOMPARE(p.ringSymbol(), QStringLiteral("timer"));
    QCOMPARE(p.playSymbol(), QStringLiteral("play.fill"));
    QCOMPARE(p.shieldText(), shield);
    QVERIFY(!p.shieldOn());
    QCOMPARE(p.ambientSymbol(), QStringLiteral("speaker.slash"));
    // With no session there is no task, so there is neither a checklist to count nor anything to
    // complete.
    QCOMPARE(p.checklistCount(), QString());
    QVERIFY(!p.showComplete());
    // Its play button still reaches the sibling.
    p.session()->playPause();
    QCOMPARE(sentKinds(*f.commandSender), QList<Kind>{Kind::focusTogglePause});
}

void CompanionSurfacesTest::dockedCardTitleAndShield_data()
{
    QTest::addColumn<Live>("live");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shieldText");
    QTest::addColumn<QString>("ringSymbol");
    const QString known = CoreFormat::uuidText(demoTaskID(1)).toLower();
    // The published id names a demo task, so its current title in the workspace replaces the one
    // the sibling sent. The null QString marks this row, as the test looks the expected title up
    // itself.
    QTest::newRow("the workspace's title wins")
        << Live{.taskID = known, .taskTitle = QStringLiteral("Stale title")} << QString() << "Shield" << "timer";
    // The id is valid but belongs to no task here, so the title from the status is the best one
    // available.
    QTest::newRow("unknown task: the sibling's title")
        << Live{.taskID = CoreFormat::uuidText(fixedId(999)), .taskTitle = QStringLiteral("Sibling")} << "Sibling"
        << "Shield" << "timer";
    // The empty title counts as given and keeps the intention out. The "" here is an empty string
    // but not a null one, so the test compares it as it stands and does not look up the demo task.
    QTest::newRow("empty title hides the intention")
        << Live{.intention = QStringLiteral("Essay"), .taskTitle = QString()} << "" << "Shield" << "timer";
    QTest::newRow("intention") << Live{.intention = QStringLiteral("Essay")} << "Essay" << "Shield" << "timer";
    // With no locked apps or domains the button keeps its word and does not show a 0, unlike the
    // banner's lock count.
    QTest::newRow("shield with no rules") << Live{.shield = true} << "Ready to focus inside PelkTask" << "Shield"
                                          << "lock.fill";
    QTest::newRow("shield 2 + 3") << Live{.shield = true, .lockedApps = 2, .blockedDomains = 3}
                                  << "Ready to focus inside PelkTask" << "5" << "lock.fill";
    // The break and the shield are both on: the break takes the ring symbol, and the shield's lock
    // gives way.
    QTest::newRow("break") << Live{.isBreak = true, .shield = true} << "Ready to focus inside PelkTask" << "Shield"
                           << "cup.and.saucer.fill";
}

void CompanionSurfacesTest::dockedCardTitleAndShield()
{
    QFETCH(Live, live);
    QFETCH(QString, title);
    QFETCH(QString, shieldText);
    QFETCH(QString, ringSymbol);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskDockedFocusCardPresenter p;
    p.setViewModel(&vm);
    publish(f, live);
    // A null title stands for the demo task's own title.
    QString expectedTitle = title;
    // isNull() and not isEmpty(), because an empty title is a real expectation in one of the rows.
    if (title.isNull()) {
        const auto &tasks = vm.workspace().tasks;
        const auto it = std::find_if(tasks.cbegin(), tasks.cend(), [](const PelkTaskItem &t) { return t.id == demoTaskID(1); });
        QVERIFY(it != tasks.cend());
        expectedTitle = it->title;
    }
    QCOMPARE(p.title(), expectedTitle);
    QCOMPARE(p.shieldText(), shieldText);
    QCOMPARE(p.ringSymbol(), ringSymbol);
}

void CompanionSurfacesTest::dockedCardColours_data()
{
    QTest::addColumn<Live>("live");
    QTest::addColumn<QString>("ring");
    QTest::addColumn<QString>("ringSymbol");
    QTest::addColumn<QString>("shieldFill");
    QTest::addColumn<QString>("ambientSymbol");
    // Focus accent #47E6C1, break #38E8FF, warning #FFB84D, signal #38F2B8.
    QTest::newRow("running") << Live{} << "#ff47e6c1" << "#ff47e6c1" << "#1affffff" << "#80ffffff";
    // The ring keeps the focus accent while the symbol inside it and the button's fill take the
    // warning colour. The fill's alpha 3d is 61 of 255, about 24 percent, against 1a, about 10
    // percent of white, when the shield is off.
    QTest::newRow("shield warns on the ring") << Live{.shield = true} << "#ff47e6c1" << "#ffffb84d" << "#3dffb84d"
                                              << "#80ffffff";
    // The ring and its symbol both take the break colour. The shield button keeps its warning
    // fill, so the active shield can still be seen.
    QTest::newRow("a break outranks the shield")
        << Live{.isBreak = true, .shield = true} << "#ff38e8ff" << "#ff38e8ff" << "#3dffb84d" << "#80ffffff";
    // Only the ambient symbol changes, from half-transparent white to the opaque signal colour.
    QTest::newRow("ambient plays in the signal") << Live{.ambient = true} << "#ff47e6c1" << "#ff47e6c1"
                                                 << "#1affffff" << "#ff38f2b8";
}

void CompanionSurfacesTest::dockedCardColours()
{
    QFETCH(Live, live);
    QFETCH(QString, ring);
    QFETCH(QString, ringSymbol);
    QFETCH(QString, shieldFill);
    QFETCH(QString, ambientSymbol);
    StudioFixture f;
    TaskDockedFocusCardPresenter p;
    p.setViewModel(&f.viewModel());
    publish(f, live);
    QCOMPARE(p.ringColor().name(QColor::HexArgb), ring);
    QCOMPARE(p.ringSymbolColor().name(QColor::HexArgb), ringSymbol);
    QCOMPARE(p.shieldFill().name(QColor::HexArgb), shieldFill);
    QCOMPARE(p.ambientSymbolColor().name(QColor::HexArgb), ambientSymbol);
}

void CompanionSurfacesTest::dockedCardGripColoursFollowTheDrag()
{
    StudioFixture f;
    TaskDockedFocusCardPresenter p;
    p.setViewModel(&f.viewModel());
    // Connected after the view model is set, so the counts below begin with the first drag event.
    QSignalSpy looks(&p, &TaskDockedFocusCardPresenter::looksChanged);
    // The resting border is the focus accent at alpha ad, 173 of 255 or about 68 percent.
    QCOMPARE(p.frameBorder().name(QColor::HexArgb), QStringLiteral("#ad47e6c1"));
    QCOMPARE(p.checklistFill().name(QColor::HexArgb), QStringLiteral("#385cc4ff"));
    p.tearOffStateChanged(true);
    QCOMPARE(looks.count(), 1);
    // Only the alpha is checked: at 0 the border is invisible, whatever its other channels hold.
    QCOMPARE(p.frameBorder().alpha(), 0);
    QCOMPARE(p.handleFill().name(QColor::HexArgb), QStringLiteral("#3838f2b8"));
    QCOMPARE(p.handleTextColor().name(QColor::HexArgb), QStringLiteral("#ff38f2b8"));
    // A drop also ends the torn-off look, so one call restores the resting colours with a single
    // signal. No separate tearOffStateChanged(false) is needed.
    p.tearOffDropped(QPointF(900, 40));
    QCOMPARE(looks.count(), 2);
    QCOMPARE(p.handleSymbolColor().name(QColor::HexArgb), QStringLiteral("#ff47e6c1"));
    p.toggleChecklist();
    QCOMPARE(looks.count(), 3);
    // Opening the checklist raises the alpha of the same colour from 38, about 22 percent, to 6b,
    // about 42 percent.
    QCOMPARE(p.checklistFill().name(QColor::HexArgb), QStringLiteral("#6b5cc4ff"));
}

void CompanionSurfacesTest::dockedCardChecklistAndControls()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    TaskBuilder task(1, QStringLiteral("Seven steps"));
    task.pinned();
    // The last three of seven steps are done, so the count starts at 3/7 and the four rows listed
    // are the open ones.
    for (int i = 0; i < 7; ++i)
        task.subtask(QStringLiteral("Step %1").arg(i + 1), i >= 4, 0);
    replaceTasks(vm, {task.build(), TaskBuilder(2, QStringLiteral("Bare")).build()});
    TaskDockedFocusCardPresenter p;
    QAbstractItemModelTester tester(p.checklist(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    p.setViewModel(&vm);
    publish(f, Live{.taskID = CoreFormat::uuidText(fixedId(1))});
    QCOMPARE(p.checklistCount(), QStringLiteral("☑ 3/7"));
    QCOMPARE(p.checklist()->count(), 4);
    QVERIFY(p.showComplete());

    QVERIFY(!vm.canUndo());
    QSignalSpy published(&vm, &TaskStudioViewModel::workspaceChanged);
    // Made after the setup has been written, so the counter covers the tick alone.
    RenameCounter renames(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    p.toggleSubtask(p.checklist()->get(0).value("key").toString());
    QCOMPARE(published.count(), 1);
    QCOMPARE(renames.count(), 1);
    // Ticking the open step in row 0 raises the count by one, with one published change and one
    // file write behind it.
    QCOMPARE(p.checklistCount(), QStringLiteral("☑ 4/7"));
    QVERIFY(!vm.canUndo());

    // A task without subtasks: no count and no rows, even with the list open.
    p.toggleChecklist();
    QVERIFY(p.ui()->showSubtasks());
    // Moving the session to the second task has to clear what the first one left in the list.
    publish(f, Live{.taskID = CoreFormat::uuidText(fixedId(2))});
    QCOMPARE(p.checklistCount(), QString());
    QCOMPARE(p.checklist()->count(), 0);

    // The session's status and the tick came before this, so only the four controls below are
    // compared.
    f.commandSender->calls.clear();
    p.session()->playPause();
    p.session()->toggleAmbient();
    p.completeSession();
    p.session()->addFiveMinutes();
    // The kinds are listed in the order of the calls above, and none of them may start the
    // sibling.
    verifySessionControls(f, {Kind::focusTogglePause, Kind::focusToggleAmbient, Kind::focusCompleteSession,
                                             Kind::focusAddFiveMinutes});
    if (QTest::currentTestFailed())
        return;
    QSignalSpy undock(&p, &TaskDockedFocusCardPresenter::undockDefaultRequested);
    p.popOut();
    // Pop Out is passed on as a request, once. The signal carries no drop point, unlike the
    // tear-off below.
    QCOMPARE(undock.count(), 1);
}

void CompanionSurfacesTest::dockedCardTearOff_data()
{
    // Each path starts with the press. tearingWrites counts the changes of the tearing state, so a
    // drag that leaves the window and then returns or is released makes 2: one to true and one
    // back to false.
    QTest::addColumn<QList<QPointF>>("path");
    QTest::addColumn<int>("tearingWrites");
    QTest::addColumn<QList<QPointF>>("drops");
    const QPointF press(100, 100);
    // A move of 5 and 3 pixels, about 5.8 in all, which stays inside the window and must change
    // nothing.
    QTest::newRow("short drag") << QList<QPointF>{press, {105, 103}} << 0 << QList<QPointF>{};
    // Both points lie within the 318 by 438 panel, so even a long drag does not tear the card off.
    QTest::newRow("inside the window") << QList<QPointF>{press, {200, 300}, {300, 50}} << 0 << QList<QPointF>{};
    // x = 700 is beyond the right edge at 318, which tears the card out. The second outside point
    // changes nothing more, and coming back to (150, 120) cancels without a drop.
    QTest::newRow("out and back") << QList<QPointF>{press, {700, 100}, {800, 120}, {150, 120}} << 2
                                  << QList<QPointF>{};
    // The release happens outside, so the drop is reported at that very point, negative y
    // included.
    QTest::newRow("out and release") << QList<QPointF>{press, {700, 100}, {900, -40}} << 2
                                     << QList<QPointF>{{900, -40}};
}

void CompanionSurfacesTest::dockedCardTearOff()
{
    QFETCH(QList<QPointF>, path);
    QFETCH(int, tearingWrites);
    QFETCH(QList<QPointF>, drops);
    StudioFixture f;
    TaskDockedFocusCardPresenter p;
    p.setViewModel(&f.viewModel());
    // Watches the stored state and not the calls, so a repeated report of the same side leaves the
    // count alone.
    QSignalSpy tearing(p.ui(), &DockedFocusCardUIState::isTearingOffChanged);
    QList<QPointF> dropped;
    connect(&p, &TaskDockedFocusCardPresenter::tearOffDropRequested, this,
            [&](QPointF point) { dropped << point; });
    const QRectF panel(0, 0, 318, 438);
    PelkTearOffDragTracker tracker;
    // Stands in for the view's grip: each effect the tracker reports becomes the matching call on
    // the presenter. A step without effects does nothing.
    const auto forward = [&](const PelkTearOffDragTracker::Step &step) {
        for (const auto effect : step.effects) {
            if (effect == PelkTearOffDragTracker::Effect::tornOut)
                p.tearOffStateChanged(true);
            else if (effect == PelkTearOffDragTracker::Effect::returned)
                p.tearOffStateChanged(false);
            else if (effect == PelkTearOffDragTracker::Effect::dropped)
                p.tearOffDropped(step.point);
        }
    };
    tracker.press(path.first());
    // The first point was used for the press, so the drag goes on from the second one.
    for (const QPointF &point : path.mid(1)) {
        forward(tracker.drag(point, panel));
        // The grip may report the same side twice; the state is written once.
        p.tearOffStateChanged(p.ui()->isTearingOff());
    }
    // Released where the last move ended. Whether this counts as a drop depends on whether the
    // card is still outside at that moment.
    forward(tracker.release(path.last()));
    QCOMPARE(tearing.count(), tearingWrites);
    // Whatever the path, no drag may leave the card marked as torn off.
    QVERIFY(!p.ui()->isTearingOff());
    QCOMPARE(dropped, drops);
}

// Provides main() with the application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(CompanionSurfacesTest)
#include "tst_companion_surfaces.moc"
