// The daily shutdown sheet's and the settings tab's presenters over the demo
// workspace, clock pinned in Istanbul: texts in English, Turkish and a third
// language, the unfinished list and its rollover, the order of the closing
// actions, the settings' value texts and steppers, one stored key per
// control (checked by an independent JSON parser), the built-in sound, the
// command-line probe, the language choice, launch at login and the notes
// for a desktop without a tray or hot key.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "RenameCounter.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "presenters/TaskDailyShutdownSheetPresenter.h"
#include "presenters/TaskSettingsAndBridgePresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/TaskSmartFilterEngine.h"
#include "foundation/PelkLaunchAtLogin.h"
#include "localization/PelkSettingsWriter.h"
#include "localization/PelkLocalizationStore.h"
#include "util/CoreFormat.h"
#include "views/PelkLanguagePickerState.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using namespace PelkTest;

// figureCards_data() puts a QList<PelkTaskItem> into its table, and Qt Test carries column values
// through Qt's meta-type system. Declaring the element type lets the list travel there too.
Q_DECLARE_METATYPE(PelkTaskItem)

namespace {

// All test days lie in March 2025, so only the day and the time are passed. Istanbul is three
// hours ahead of UTC, so istanbul(19, 12) appears in the stored file as 2025-03-19T09:00:00Z.
QDateTime istanbul(int day, int h, int m = 0)
{
    return demoCalendar().instant(QDate(2025, 3, day), QTime(h, m));
}

// Runs a Python snippet over files; its standard output, or a failure.
QString python(const QString &script, const QStringList &arguments)
{
    // The arguments follow the script on the command line, so the snippet finds them from
    // sys.argv[1] on. A failure comes back as text instead of being asserted here, because the
    // caller's comparison then fails and prints Python's own error output.
    QProcess p;
    p.start(PelkTest::systemPython(), QStringList{QStringLiteral("-c"), script} + arguments);
    // The exit code is read only once the process has finished. A program that does not start, or
    // runs longer than 30 seconds, takes the same failure path.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(p.readAllStandardError());
    // Trimming drops the newline print() adds at the end, so callers can compare with text that
    // has none.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Base of the two helpers below. The testers are declared after the presenter and so are destroyed
// first, while the models they were given still exist.
template <typename P>
struct Watched {
    explicit Watched(TaskStudioViewModel &vm)
    {
        // This runs before the derived constructor's body, so the presenter already has its view
        // model when Sheet and Tab hand its models to the testers.
        presenter.setViewModel(&vm);
    }
    P presenter;
    ModelTesters testers;
};

struct Sheet : Watched<TaskDailyShutdownSheetPresenter> {
    explicit Sheet(TaskStudioViewModel &vm) : Watched(vm)
    {
        testers.watch(presenter.cards());
        testers.watch(presenter.rows());
    }
    // Runs a waiting rebuild at once, so a test can read the new texts and rows without turning
    // the event loop.
    void settle() { presenter.flushPendingRebuild(); }
};

struct Tab : Watched<TaskSettingsAndBridgePresenter> {
    Tab(TaskStudioViewModel &vm, const QString &home) : Watched(vm)
    {
        // The home directory decides where the pelktask command is looked for. Tests pass a
        // temporary one, so what the developer has installed does not change the result. It is set
        // before the flush, so that rebuild already uses it.
        presenter.setHomeDirectory(home);
        presenter.flushPendingRebuild();
        testers.watch(presenter.bridgeSwitches());
        testers.watch(presenter.steppers());
        testers.watch(presenter.profiles());
    }
    void settle() { presenter.flushPendingRebuild(); }
};

// A fixture whose built-in sound plays (into nothing).
struct SoundFixture {
    // The view model is held back until the sound output has been exchanged. Created by the
    // fixture straight away, it would have been built from the environment as it was before the
    // exchange.
    SoundFixture() : f({.createViewModel = false})
    {
        f.ambient = AmbientAudioSynthesizer::discardingOutput();
        f.createViewModel();
    }
    StudioFixture f;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row with a fresh fixture.
class ShutdownSettingsPresentersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheetTexts_data();
    void sheetTexts();
    void figureCards_data();
    void figureCards();
    void emptyDayShowsSuccess();
    void fifteenUnfinishedRollOverTogether();
    void remainingEstimateFloor();
    void autoTimeboxOrder();

    void bridgeBadge_data();
    void bridgeBadge();
    void valueTexts_data();
    void valueTexts();
    void steppers_data();
    void steppers();
    void eachControlWritesOneKey();
    void playStopFollowsBridge();
    void profileChangeKeepsPlaying();
    void cliProbe_data();
    void cliProbe();
    void cliProbeRepeatsOnRefresh();
    void languageChoice();
    void launchAtLoginThroughAutostart();
    void refusedLaunchAtLoginSpringsBack();
    void syncWithoutActiveProjectsDoesNothing();
    void fullStudioRefreshesThenLaunches();
    void versionAndLogs();
    void desktopNotes_data();
    void desktopNotes();
};

// ---- Daily shutdown sheet ----------------------------------------------------

void ShutdownSettingsPresentersTest::sheetTexts_data()
{
    // The expected texts are written out for English and Turkish. Empty ones mark a row whose
    // expectations sheetTexts() builds itself. The %1 in the header stands for the number of
    // unfinished tasks.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("cardTitles");
    QTest::addColumn<bool>("turkishStandup");
    QTest::newRow("en") << "en" << "Wrap up 2025-03-12 cleanly and prepare 2025-03-13 for calm execution."
                        << "Unfinished Today / Overdue (%1)"
                        << QStringList{"Completed Today", "Focused Time", "PelkFocus Score", "Tomorrow Load"} << false;
    QTest::newRow("tr") << "tr" << "2025-03-12 gününü düzenli kapatın ve 2025-03-13 için sakin bir plan hazırlayın."
                        << "Bugünden Kalan / Gecikmişler (%1)"
                        << QStringList{"Bugün Biten", "Odak Süresi", "PelkFocus Skoru", "Yarın Yükü"} << true;
    // Any other language resolves through the catalogues; the stand-up is English.
    QTest::newRow("de") << "de" << QString() << QString() << QStringList() << false;
}

// Compares the sheet's texts with the table and the copied stand-up with the engine's own export
// of the same summary. The day is pinned to 2025-03-12, which is why the dates can be fixed text.
void ShutdownSettingsPresentersTest::sheetTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, subtitle);
    QFETCH(QString, header);
    QFETCH(QStringList, cardTitles);
    QFETCH(bool, turkishStandup);
    // The result is dereferenced without a check, so a new row has to use a code that fromRaw()
    // knows.
    const PelkLanguage lang = *PelkLanguage::fromRaw(language);
    StudioFixture f({.language = lang});
    TaskStudioViewModel &vm = f.viewModel();
    Sheet sheet(vm);
    TaskDailyShutdownSheetPresenter &p = sheet.presenter;
    const DailyShutdownSummary summary = vm.dailyShutdownSummary();
    // The stand-up and the header should be tried with real entries. On an empty list the test
    // would say little about either.
    QVERIFY(summary.unfinishedTodayOrOverdue.size() > 0);

    if (subtitle.isEmpty()) {
        // For the third language the expectation goes through pelkText() with the same English and
        // Turkish pair. The row therefore proves that the presenter uses the catalogue lookup,
        // whatever the catalogue's wording is.
        subtitle = pelkText(QStringLiteral("Wrap up 2025-03-12 cleanly and prepare 2025-03-13 for calm execution."),
                            QStringLiteral("2025-03-12 gününü düzenli kapatın ve 2025-03-13 için sakin bir plan hazırlayın."),
                            lang);
        header = pelkText(QStringLiteral("Unfinished Today / Overdue ("), QStringLiteral("Bugünden Kalan / Gecikmişler ("),
                          lang)
                 + QStringLiteral("%1)");
        // These pairs are in the order of the cards, since cardTitles is compared as a whole list.
        const std::pair<const char *, const char *> titles[] = {{"Completed Today", "Bugün Biten"},
                                                                {"Focused Time", "Odak Süresi"},
                                                                {"PelkFocus Score", "PelkFocus Skoru"},
                                                                {"Tomorrow Load", "Yarın Yükü"}};
        for (const auto &[en, tr] : titles)
            cardTitles << pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), lang);
    }
    QCOMPARE(p.subtitle(), subtitle);
    QCOMPARE(p.unfinishedHeader(), header.arg(summary.unfinishedTodayOrOverdue.size()));
    QCOMPARE(column(*p.cards(), "title"), cardTitles);

    // The copied stand-up: Turkish only for Turkish, English for any other language.
    p.copyStandup();
    // The fixture keeps a list of what was copied. Comparing with a list of one proves both the
    // text and that a single copy was made.
    QCOMPARE(f.clipboard, QStringList{TaskSmartFilterEngine::exportShutdownStandupMarkdown(summary, turkishStandup)});
    QVERIFY(!vm.toastIsError());
}

void ShutdownSettingsPresentersTest::figureCards_data()
{
    // Decides whether the fixture has focus activity. Only rows with false replace the demo's
    // tasks, so the first row's empty list leaves the demo day as it is.
    QTest::addColumn<bool>("focusHistory");
    QTest::addColumn<QList<PelkTaskItem>>("tasks"); // empty: the demo's own
    // In card order: completed, focused, score, tomorrow. In the row without focus activity, 1500
    // and 1200 tracked seconds make 2700, shown as 45m. The task completed on the 11th adds
    // nothing to today's figures, and the one due on the 13th supplies tomorrow's 40m.
    QTest::addColumn<QStringList>("values");
    // Figures the demo day gives: read once from the fixture and pinned here.
    QTest::newRow("demo day") << true << QList<PelkTaskItem>() << QStringList{"2", "80m", "80%", "140m"};
    // Without any focus activity: the completed tasks' tracked minutes, score 0.
    QTest::newRow("no focus activity")
        << false
        << QList<PelkTaskItem>{TaskBuilder(1, QStringLiteral("Ship")).completed(istanbul(12, 9)).tracked(1500).build(),
                               TaskBuilder(2, QStringLiteral("Mail")).completed(istanbul(12, 10)).tracked(1200).build(),
                               TaskBuilder(3, QStringLiteral("Yesterday")).completed(istanbul(11, 17)).tracked(3600).build(),
                               TaskBuilder(4, QStringLiteral("Tomorrow")).due(istanbul(13, 12)).estimate(40).build()}
        << QStringList{"2", "45m", "0%", "40m"};
    // The empty list is applied here because focusHistory is false, so the workspace really has no
    // tasks. The cards must still appear, each with a zero.
    QTest::newRow("nothing at all") << false << QList<PelkTaskItem>{} << QStringList{"0", "0m", "0%", "0m"};
}

void ShutdownSettingsPresentersTest::figureCards()
{
    QFETCH(bool, focusHistory);
    QFETCH(QList<PelkTaskItem>, tasks);
    QFETCH(QStringList, values);
    StudioFixture f({.focus = focusHistory});
    TaskStudioViewModel &vm = f.viewModel();
    if (!focusHistory)
        replaceTasks(vm, tasks);
    // Built after the tasks were replaced, so the presenter's first look at the workspace already
    // sees the row's tasks.
    Sheet sheet(vm);
    sheet.settle();
    const PresenterRowsModel &cards = *sheet.presenter.cards();
    QCOMPARE(column(cards, "key"), (QStringList{"completed", "focused", "score", "tomorrow"}));
    const QStringList shown = column(cards, "value");
    // Joined into one message, a failure shows all four figures together instead of just the first
    // that differs.
    QVERIFY2(shown == values, qPrintable(shown.join(QStringLiteral(", "))));
    // The tints stand in the same order as the keys checked above, so card i is compared with tint
    // i.
    const QList<QColor> tints{PelkGlassTokens::success(), TaskDailyShutdownSheetPresenter::focusAccent(),
                              TaskDailyShutdownSheetPresenter::accent(), PelkGlassTokens::warning()};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(cards.get(i).value(QStringLiteral("tint")).value<QColor>(), tints.at(i));
}

void ShutdownSettingsPresentersTest::emptyDayShowsSuccess()
{
    StudioFixture f({.language = PelkLanguage::tr});
    TaskStudioViewModel &vm = f.viewModel();
    // The only task was completed on the pinned day. A completed task is not unfinished work, so
    // the list is empty although the workspace is not.
    replaceTasks(vm, {TaskBuilder(1, QStringLiteral("Done")).completed(istanbul(12, 9)).build()});
    Sheet sheet(vm);
    sheet.settle();
    TaskDailyShutdownSheetPresenter &p = sheet.presenter;
    QCOMPARE(p.unfinishedHeader(), QStringLiteral("Bugünden Kalan / Gecikmişler (0)"));
    // The roll-over button and the success message exclude each other: with nothing left, the
    // first disappears and the second takes its place. The next test checks the opposite case.
    QVERIFY(!p.rolloverVisible());
    QVERIFY(p.successVisible());
    QCOMPARE(p.rows()->count(), 0);
    QCOMPARE(p.successMessage(), QStringLiteral("Bugünden sarkan tek bir iş bile yok — harika bir gün!"));
}

void ShutdownSettingsPresentersTest::fifteenUnfinishedRollOverTogether()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QList<PelkTaskItem> tasks;
    // Tasks 1 to 5 are in progress, 6 to 8 in the inbox, and 9 to 15 keep the builder's status.
    // Numbers 13 to 15 count because they are overdue, the others because they are pinned. That
    // covers both ways into the list and each status the roll-over has to treat differently.
    for (int i = 1; i <= 15; ++i) {
        TaskBuilder b(i, QStringLiteral("Task %1").arg(i));
        // The estimate differs from task to task, so a row showing another task's minutes would be
        // noticed. Every fourth task is urgent, which gives 4, 8 and 12 another priority code and
        // colour.
        b.pinned().estimate(10 + i).priority(i % 4 == 0 ? TaskPriority::urgent : TaskPriority::medium);
        if (i <= 5)
            b.status(TaskStatus::inProgress);
        else if (i <= 8)
            b.status(TaskStatus::inbox);
        if (i > 12)
            b.pinned(false).due(istanbul(10, 18)); // overdue, not pinned
        tasks << b.build();
    }
    // A task that is neither pinned nor due yet. It must stay out of the count of fifteen and keep
    // its own due date when the others move.
    tasks << TaskBuilder(16, QStringLiteral("Next week")).due(istanbul(19, 12)).build();
    replaceTasks(vm, tasks);
    Sheet sheet(vm);
    sheet.settle();
    TaskDailyShutdownSheetPresenter &p = sheet.presenter;
    QCOMPARE(p.unfinishedHeader(), QStringLiteral("Unfinished Today / Overdue (15)"));
    QVERIFY(p.rolloverVisible());
    QVERIFY(!p.successVisible());
    // The first twelve in the summary's order.
    QCOMPARE(p.rows()->count(), TaskDailyShutdownSheetPresenter::maximumRows);
    QStringList expectedKeys;
    for (const PelkTaskItem &t : vm.dailyShutdownSummary().unfinishedTodayOrOverdue.mid(0, 12))
        expectedKeys << CoreFormat::uuidText(t.id);
    QCOMPARE(column(*p.rows(), "key"), expectedKeys);
    // fixedId(4) is the id TaskBuilder gives task 4. That task is urgent, hence P1, and with an
    // estimate of 10 + 4 and nothing tracked it shows ~14m.
    const QVariantMap urgent = rowWithKey(*p.rows(), CoreFormat::uuidText(fixedId(4)));
    QCOMPARE(urgent.value(QStringLiteral("code")).toString(), QStringLiteral("P1"));
    QCOMPARE(urgent.value(QStringLiteral("codeColor")).value<QColor>(),
             pelkColor(TaskPriority(TaskPriority::urgent).colorHex()));
    QCOMPARE(urgent.value(QStringLiteral("minutesText")).toString(), QStringLiteral("~14m"));

    // Collected for the Python check below. Number 16 goes last because the script prints its
    // result apart from the rest.
    QStringList ids;
    for (int i = 1; i <= 16; ++i)
        ids << CoreFormat::uuidText(fixedId(i));
    // Starts counting only now, after the setup has written the file. A count of one then shows
    // that the fifteen tasks were moved in a single save and not one by one.
    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    p.rolloverAll();
    sheet.settle();
    QCOMPARE(writes.count(), 1);
    // The sheet has to follow its own action: once the tasks are due tomorrow and unpinned, the
    // summary is empty and the success message replaces the rows.
    QCOMPARE(p.unfinishedHeader(), QStringLiteral("Unfinished Today / Overdue (0)"));
    QVERIFY(p.successVisible());
    QCOMPARE(p.rows()->count(), 0);
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Rolled over 15 unfinished task(s) cleanly to Tomorrow."));

    // The file, read by an independent parser: tomorrow 17:00 in Istanbul,
    // unpinned, in-progress back to to-do, other statuses kept.
    const QString report = python(
        QStringLiteral("import json,sys\n"
                       "t={x['id']:x for x in json.load(open(sys.argv[1]))['tasks']}\n"
                       "out=[]\n"
                       "for i in sys.argv[2:]:\n"
                       "  x=t[i]\n"
                       "  out.append('%s/%s/%s'%(x['dueDate'],x['isPinnedToday'],x['status']))\n"
                       "print(' '.join(out[:-1]))\n"
                       "print(out[-1].split('/')[0])"),
        QStringList{f.workspacePath()} + ids);
    QStringList expected;
    for (int i = 1; i <= 15; ++i)
        expected << QStringLiteral("2025-03-13T14:00:00Z/False/%1").arg(i <= 5 ? "todo" : i <= 8 ? "inbox" : "todo");
    // The second line is the due date of task 16 alone, unchanged at noon in Istanbul on the 19th.
    QCOMPARE(report, QString(expected.join(u' ') + QStringLiteral("\n2025-03-19T09:00:00Z")));

    // One undo entry brings all fifteen back.
    QVERIFY(vm.canUndo());
    // After one step back nothing is left to undo, so the roll-over made a single entry and the
    // setup made none.
    vm.undo();
    sheet.settle();
    QVERIFY(!vm.canUndo());
    QCOMPARE(p.unfinishedHeader(), QStringLiteral("Unfinished Today / Overdue (15)"));
}

// The minutes in a row are the estimate less the tracked time, but at least five. Task 1 has 30 −
// 28 = 2 minutes left and shows ~5m. Task 2 has 60 − 30 = 30 left and shows ~30m.
void ShutdownSettingsPresentersTest::remainingEstimateFloor()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // The builder takes estimates in minutes but tracked time in seconds, hence the factor of 60.
    replaceTasks(vm, {TaskBuilder(1, QStringLiteral("Nearly")).pinned().estimate(30).tracked(28 * 60).build(),
                      TaskBuilder(2, QStringLiteral("Half")).pinned().estimate(60).tracked(30 * 60).build()});
    Sheet sheet(vm);
    sheet.settle();
    QCOMPARE(rowWithKey(*sheet.presenter.rows(), CoreFormat::uuidText(fixedId(1))).value(QStringLiteral("minutesText")),
             QVariant(QStringLiteral("~5m")));
    QCOMPARE(rowWithKey(*sheet.presenter.rows(), CoreFormat::uuidText(fixedId(2))).value(QStringLiteral("minutesText")),
             QVariant(QStringLiteral("~30m")));
}

void ShutdownSettingsPresentersTest::autoTimeboxOrder()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Sheet sheet(vm);
    // The signals and the dismissal write into one list, so comparing it checks their order as
    // well as their presence.
    QStringList events;
    QObject::connect(&vm, &TaskStudioViewModel::selectedDayKeyChanged, &sheet.presenter,
                     [&] { events << QStringLiteral("day ") + vm.selectedDayKey(); });
    QObject::connect(&vm, &TaskStudioViewModel::workspaceChanged, &sheet.presenter, [&] {
        // Planning may announce more than one workspace change. Only the first is recorded, so the
        // expected list does not depend on how many there are.
        if (!events.contains(QStringLiteral("planned")))
            events << QStringLiteral("planned");
    });
    QObject::connect(&vm, &TaskStudioViewModel::activeTabChanged, &sheet.presenter,
                     [&] { events << QStringLiteral("tab ") + vm.activeTabText(); });
    QObject::connect(&sheet.presenter, &TaskDailyShutdownSheetPresenter::dismissRequested, &sheet.presenter,
                     [&] { events << QStringLiteral("dismissed"); });
    sheet.presenter.autoTimeboxTomorrow();
    // The day has to change first and the sheet close last. When the sheet goes away, the timebox
    // tab is already showing the planned 13th.
    QCOMPARE(events, (QStringList{"day 2025-03-13", "planned", "tab timebox", "dismissed"}));
    QVERIFY(vm.toastMessageText().startsWith(QStringLiteral("Auto-scheduled ")));

    // The other ways out only ask to be dismissed.
    events.clear();
    // Created after the planning above, so the saves made there are not counted against the
    // dismissal.
    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    sheet.presenter.dismiss();
    QCOMPARE(events, QStringList{"dismissed"});
    QCOMPARE(writes.count(), 0);
}

// ---- Settings tab --------------------------------------------------------------

void ShutdownSettingsPresentersTest::bridgeBadge_data()
{
    // A running PelkFocus wins over an installed one, so the second row says it is connected
    // although no installation was found.
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("fill");
    const QColor success = PelkGlassTokens::success();
    const QColor focus = TaskSettingsAndBridgePresenter::focusAccent();
    const QColor warning = PelkGlassTokens::warning();
    QTest::newRow("running and installed") << true << true << "en" << "CONNECTED LIVE" << success << success;
    QTest::newRow("running, not installed") << true << false << "tr" << "CANLI BAĞLI" << success << success;
    QTest::newRow("installed, not running") << false << true << "en" << "INSTALLED" << focus << focus;
    // The one row in which text and fill differ: a warning-coloured text on the focus colour.
    QTest::newRow("neither") << false << false << "tr" << "KURULU DEĞİL" << warning << focus;
}

void ShutdownSettingsPresentersTest::bridgeBadge()
{
    QFETCH(bool, running);
    QFETCH(bool, installed);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(QColor, fill);
    StudioFixture f({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
    // The probe's answers are set before the view model exists, so the badge is right from the
    // first build without a refresh.
    f.siblingProbe->running = running;
    f.siblingProbe->installed = installed;
    TaskStudioViewModel &vm = f.createViewModel();
    Tab tab(vm, f.home());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    QCOMPARE(p.badgeText(), text);
    QCOMPARE(p.badgeColor(), color);
    // The table holds the plain colour. The presenter is expected to tint it with 0.18, through
    // the same helper that is called here.
    QCOMPARE(p.badgeFill(), StudioPresenter::tinted(fill, 0.18));
    // Only "Sync Project Rules Now" unless a desktop entry was found.
    QCOMPARE(p.siblingButtonsVisible(), installed);
}

void ShutdownSettingsPresentersTest::valueTexts_data()
{
    QTest::addColumn<PelkLanguage>("language");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("capacityText");
    QTest::addColumn<QString>("pomodoroText");
    QTest::addColumn<QString>("volumeText");
    const PelkLanguage en = PelkLanguage::en, tr = PelkLanguage::tr;
    QTest::newRow("90, 0.05") << en << qint64(90) << 0.05 << "1h 30m" << "25m" << "5%";
    QTest::newRow("60, 1") << en << qint64(60) << 1.0 << "1h 0m" << "25m" << "100%";
    QTest::newRow("720, half rounds away") << en << qint64(720) << 0.355 << "12h 0m" << "25m" << "36%";
    // 900 minutes lie above the stepper's highest value of 720. The text shows what is stored, 15h
    // 0m, and does not pull it into range.
    QTest::newRow("900 from another program") << en << qint64(900) << 0.35 << "15h 0m" << "25m" << "35%";
    // Turkish units, never the English letters.
    QTest::newRow("tr 360") << tr << qint64(360) << 0.5 << "6 sa 0 dk" << "25 dk" << "50%";
}

void ShutdownSettingsPresentersTest::valueTexts()
{
    QFETCH(PelkLanguage, language);
    QFETCH(qint64, capacity);
    QFETCH(double, volume);
    QFETCH(QString, capacityText);
    QFETCH(QString, pomodoroText);
    QFETCH(QString, volumeText);
    StudioFixture f({.language = language});
    TaskStudioViewModel &vm = f.viewModel();
    // Stored before the tab is built, so the first build already shows these values. The pomodoro
    // length and the limit are the same in each row, only the unit of the minutes changes with the
    // language.
    vm.updateSettings([&](TaskWorkspaceSettings &s) {
        s.dailyCapacityMinutes = capacity;
        s.standaloneAmbientVolume = volume;
        s.defaultPomodoroMinutes = 25;
        s.wipLimitInProgress = 3;
    });
    Tab tab(vm, f.home());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    QCOMPARE(column(*p.steppers(), "key"),
             (QStringList{"dailyCapacityMinutes", "defaultPomodoroMinutes", "wipLimitInProgress"}));
    QCOMPARE(column(*p.steppers(), "valueText"), (QStringList{capacityText, pomodoroText, "3"}));
    // The − and + buttons are read by what they change.
    if (language == PelkLanguage::en) {
        QCOMPARE(column(*p.steppers(), "decreaseName").first(), QStringLiteral("Decrease Daily Focus Capacity"));
        QCOMPARE(column(*p.steppers(), "increaseName").last(), QStringLiteral("Increase Kanban In-Progress WIP Limit"));
    }
    QCOMPARE(p.volumeText(), volumeText);
    // The percentage is rounded for display only. With 0.355 stored the text says 36%, but the
    // slider must still get 0.355.
    QCOMPARE(p.volume(), volume);
}

void ShutdownSettingsPresentersTest::steppers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("direction");
    // −1 cannot be a real result here, since each valid value is positive. steppers() reads it as
    // three expectations: the button is off, the value stays and nothing is saved.
    QTest::addColumn<qint64>("after"); // -1: that way is not offered
    const QString cap = QStringLiteral("dailyCapacityMinutes");
    const QString pom = QStringLiteral("defaultPomodoroMinutes");
    const QString wip = QStringLiteral("wipLimitInProgress");
    QTest::newRow("capacity up") << cap << qint64(360) << 1 << qint64(390);
    QTest::newRow("capacity down") << cap << qint64(360) << -1 << qint64(330);
    QTest::newRow("capacity at the top") << cap << qint64(720) << 1 << qint64(-1);
    QTest::newRow("capacity at the bottom") << cap << qint64(60) << -1 << qint64(-1);
    // One step of 30 would give 870, still too high, so the result is held at the maximum of 720.
    QTest::newRow("capacity 900 steps down into range") << cap << qint64(900) << -1 << qint64(720);
    QTest::newRow("capacity 900 offers no up") << cap << qint64(900) << 1 << qint64(-1);
    // 700 + 30 would be 730, so the step is cut short at 720 and not refused.
    QTest::newRow("capacity off the grid") << cap << qint64(700) << 1 << qint64(720);
    QTest::newRow("pomodoro 5 steps up into range") << pom << qint64(5) << 1 << qint64(10);
    QTest::newRow("pomodoro 5 offers no down") << pom << qint64(5) << -1 << qint64(-1);
    // As with the capacity, a stored value above the range falls to its upper end in one step: 120
    // less 5 is still too much, so 90 is the result.
    QTest::newRow("pomodoro 120 steps down") << pom << qint64(120) << -1 << qint64(90);
    QTest::newRow("pomodoro 25 up") << pom << qint64(25) << 1 << qint64(30);
    QTest::newRow("limit 1 down") << wip << qint64(1) << -1 << qint64(-1);
    QTest::newRow("limit 3 up") << wip << qint64(3) << 1 << qint64(4);
    // 12 − 1 = 11 is still above the highest limit, so the step ends at 10.
    QTest::newRow("limit 12 down") << wip << qint64(12) << -1 << qint64(10);
    QTest::newRow("limit 10 up") << wip << qint64(10) << 1 << qint64(-1);
}

void ShutdownSettingsPresentersTest::steppers()
{
    QFETCH(QString, key);
    QFETCH(qint64, stored);
    QFETCH(int, direction);
    QFETCH(qint64, after);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Returns a reference, so the same lambda both writes the starting value and reads the result.
    // Any key other than the first two means the in-progress limit.
    const auto field = [&](TaskWorkspaceSettings &s) -> qint64 & {
        return key == u"dailyCapacityMinutes" ? s.dailyCapacityMinutes
               : key == u"defaultPomodoroMinutes" ? s.defaultPomodoroMinutes
                                                   : s.wipLimitInProgress;
    };
    vm.updateSettings([&](TaskWorkspaceSettings &s) { field(s) = stored; });
    Tab tab(vm, f.home());
    const QVariantMap row = rowWithKey(*tab.presenter.steppers(), key);
    // Only the button for the tested direction is looked at. A value at or beyond an end of the
    // range may still move the other way.
    QCOMPARE(row.value(direction > 0 ? QStringLiteral("canIncrease") : QStringLiteral("canDecrease")).toBool(),
             after >= 0);

    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    // Called even when the button is off, because the presenter itself has to refuse such a step
    // and not rely on the view.
    tab.presenter.step(key, direction);
    // A copy, because field() needs settings it could change and the view model's own are not to
    // be touched here.
    TaskWorkspaceSettings now = vm.workspace().settings;
    QCOMPARE(field(now), after >= 0 ? after : stored);
    QCOMPARE(writes.count(), after >= 0 ? 1 : 0);
}

void ShutdownSettingsPresentersTest::eachControlWritesOneKey()
{
    // Each control in turn, with the settings keys it changed as an
    // independent parser sees them (one Python run for the whole table).
    const std::pair<QString, QString> table[] = {
        {QStringLiteral("switch autoLaunchPelkFocus 0"), QStringLiteral(R"({"autoLaunchPelkFocus": false})")},
        {QStringLiteral("switch autoSwitchToMiniOnFocus 1"), QStringLiteral(R"({"autoSwitchToMiniOnFocus": true})")},
        {QStringLiteral("switch autoEngageShieldForUrgent 0"), QStringLiteral(R"({"autoEngageShieldForUrgent": false})")},
        {QStringLiteral("switch autoSyncProjectsToFocusRules 0"),
         QStringLiteral(R"({"autoSyncProjectsToFocusRules": false})")},
        {QStringLiteral("switch autoCreateBreakBufferInTimebox 0"),
         QStringLiteral(R"({"autoCreateBreakBufferInTimebox": false})")},
        {QStringLiteral("switch hideDockIcon 1"), QStringLiteral(R"({"hideDockIcon": true})")},
        {QStringLiteral("step dailyCapacityMinutes 1"), QStringLiteral(R"({"dailyCapacityMinutes": 390})")},
        {QStringLiteral("step defaultPomodoroMinutes -1"), QStringLiteral(R"({"defaultPomodoroMinutes": 20})")},
        {QStringLiteral("step wipLimitInProgress 1"), QStringLiteral(R"({"wipLimitInProgress": 4})")},
        {QStringLiteral("profile softRain"), QStringLiteral(R"({"standaloneAmbientProfile": "softRain"})")},
        {QStringLiteral("volume 0.62"), QStringLiteral(R"({"standaloneAmbientVolume": 0.62})")},
    };
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QStringList dockCalls;
    // Records each call the view model makes to the shell. The list is compared at the end, so a
    // call caused by any of the other controls would show up as an extra entry.
    vm.onHideDockIconChanged = [&](bool hide) { dockCalls << (hide ? QStringLiteral("hide") : QStringLiteral("show")); };
    Tab tab(vm, f.home());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    // The file before the first control, against which the first change is compared. Eleven
    // controls give twelve copies and so eleven differences.
    QStringList snapshots{f.home() + QStringLiteral("/settings-0.json")};
    QVERIFY(QFile::copy(f.workspacePath(), snapshots.last()));
    QStringList expected;
    // The first word picks the presenter's method and the rest are its arguments. The changes pile
    // up from control to control, but each copy is compared with the one just before, so a
    // difference shows one control's work.
    for (const auto &[control, diff] : table) {
        const QStringList words = control.split(u' ');
        if (words[0] == u"switch")
            p.setSwitch(words[1], words[2] == u"1");
        else if (words[0] == u"step")
            p.step(words[1], words[2].toInt());
        else if (words[0] == u"profile")
            p.chooseProfile(words[1]);
        else
            p.moveVolume(words[1].toDouble());
        // The number is the count of copies so far, which gives each its own name. QFile::copy()
        // does not overwrite, so a name used twice would fail.
        snapshots << f.home() + QStringLiteral("/settings-%1.json").arg(snapshots.size());
        // Copied at once, without waiting. The save must therefore have reached the file by the
        // time the control's call returns.
        QVERIFY(QFile::copy(f.workspacePath(), snapshots.last()));
        expected << control + QStringLiteral(" -> ") + diff;
    }
    // Going through the keys of both copies also catches one that was added or removed. json.dumps
    // puts a space after the colon, and the expected texts in the table are written the same way.
    const QString diffs = python(
        QStringLiteral("import json,sys\n"
                       "s=[json.load(open(p))['settings'] for p in sys.argv[1:]]\n"
                       "for a,b in zip(s,s[1:]):\n"
                       "  print(json.dumps({k:b.get(k) for k in sorted(set(a)|set(b)) if a.get(k)!=b.get(k)}))"),
        snapshots);
    QStringList seen = diffs.split(u'\n');
    // Puts the control's name before what Python saw, so a failed comparison tells which control
    // it was. The loop stops at the shorter list, and a missing or extra line is left for the
    // comparison to report.
    for (int i = 0; i < seen.size() && i < expected.size(); ++i)
        seen[i] = expected[i].section(QStringLiteral(" -> "), 0, 0) + QStringLiteral(" -> ") + seen[i];
    QCOMPARE(seen, expected);
    // The shell hears about the taskbar entry alone.
    QCOMPARE(dockCalls, QStringList{QStringLiteral("hide")});
}

void ShutdownSettingsPresentersTest::playStopFollowsBridge()
{
    SoundFixture s;
    TaskStudioViewModel &vm = s.f.viewModel();
    // These values differ from those the bridge is started with below. Only then does the last
    // part show that the button plays the stored profile and volume, not the ones heard last.
    vm.updateSettings([](TaskWorkspaceSettings &x) {
        x.standaloneAmbientProfile = AmbientSoundProfile::brownNoise;
        x.standaloneAmbientVolume = 0.6;
    });
    Tab tab(vm, s.f.home());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    QCOMPARE(p.playLabel(), QStringLiteral("Play"));
    QCOMPARE(p.playSymbol(), QStringLiteral("speaker.wave.2.fill"));

    // A change of the bridge alone (here from elsewhere) reaches the button.
    QSignalSpy rebuilt(&p, &StudioPresenter::rebuilt);
    // Goes past the presenter on purpose. The button can change only if the presenter listens to
    // the bridge, and the single rebuild arrives through the event loop.
    vm.focusBridge()->toggleStandaloneAmbient(AmbientSoundProfile::softRain, 0.2);
    QTRY_COMPARE(rebuilt.count(), 1);
    QVERIFY(p.ambientPlaying());
    QCOMPARE(p.playLabel(), QStringLiteral("Stop"));
    QCOMPARE(p.playSymbol(), QStringLiteral("speaker.slash.fill"));

    // The button stops, then plays the stored profile at the stored volume, writing nothing.
    RenameCounter writes(s.f.workspaceDirectory(), QStringLiteral("workspace.json"));
    // The same call stops or plays, depending on the bridge's state. The bridge was started from
    // outside, so this first one stops it.
    p.toggleAmbient();
    tab.settle();
    QVERIFY(!vm.focusBridge()->isStandaloneAmbientPlaying());
    QCOMPARE(p.playLabel(), QStringLiteral("Play"));
    p.toggleAmbient();
    tab.settle();
    QVERIFY(vm.focusBridge()->isStandaloneAmbientPlaying());
    QCOMPARE(s.f.ambient->profile(), AmbientSoundProfile(AmbientSoundProfile::brownNoise));
    // Compared as floats, because 0.6 is not the same number in single and in double precision.
    QCOMPARE(float(s.f.ambient->volume()), 0.6f);
    QCOMPARE(writes.count(), 0);
}

void ShutdownSettingsPresentersTest::profileChangeKeepsPlaying()
{
    SoundFixture s;
    TaskStudioViewModel &vm = s.f.viewModel();
    Tab tab(vm, s.f.home());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    p.toggleAmbient();
    QVERIFY(vm.focusBridge()->isStandaloneAmbientPlaying());
    // Attached after the sound has started, so a count of zero means that neither the new profile
    // nor the new volume interrupted it, not even for a moment.
    QSignalSpy playing(vm.focusBridge(), &TaskFocusBridgeCoordinator::isStandaloneAmbientPlayingChanged);
    p.chooseProfile(QStringLiteral("focusPulse"));
    p.moveVolume(0.8);
    tab.settle();
    QCOMPARE(playing.count(), 0);
    QVERIFY(p.ambientPlaying());
    QCOMPARE(s.f.ambient->profile(), AmbientSoundProfile(AmbientSoundProfile::focusPulse));
    QCOMPARE(float(s.f.ambient->volume()), 0.8f);
    QCOMPARE(column(*p.profiles(), "key"), (QStringList{"deepOcean", "brownNoise", "softRain", "focusPulse"}));
    // column() gives texts, which is why the flags are compared as words. Exactly one profile may
    // be active.
    QCOMPARE(column(*p.profiles(), "active"), (QStringList{"false", "false", "false", "true"}));
    QCOMPARE(p.volumeText(), QStringLiteral("80%"));
}

void ShutdownSettingsPresentersTest::cliProbe_data()
{
    // The first word says what to create, the second gives the permissions in octal. An empty text
    // creates nothing.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("linked");
    QTest::newRow("missing") << "" << false;
    QTest::newRow("not executable") << "file 0644" << false;
    QTest::newRow("executable") << "file 0755" << true;
    QTest::newRow("link to an executable") << "link 0755" << true;
    QTest::newRow("link to a plain file") << "link 0644" << false;
    QTest::newRow("directory 0755") << "directory" << false;
    QTest::newRow("dangling link") << "dangling" << false;
    QTest::newRow("installed elsewhere only") << "elsewhere" << false;
}

void ShutdownSettingsPresentersTest::cliProbe()
{
    QFETCH(QString, setup);
    QFETCH(bool, linked);
    StudioFixture f({.language = PelkLanguage::tr});
    QTemporaryDir home;
    // The directory exists in every row, so the missing row is about the missing program and not
    // about a missing folder.
    const QString bin = home.filePath(QStringLiteral(".local/bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString target = bin + QStringLiteral("/pelktask");
    // A failing check inside returns from this lambda only, though Qt Test still records the
    // failure. chmod sets the permissions exactly, while those given on creating a file would
    // depend on the process's umask.
    const auto program = [](const QString &path, int mode) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    };
    // Splitting an empty text still gives one empty word, so words[0] exists in the missing row
    // and matches none of the branches.
    const QStringList words = setup.split(u' ');
    if (words[0] == u"file")
        program(target, words[1].toInt(nullptr, 8));
    else if (words[0] == u"link") {
        // The link gets no permissions of its own here. The two link rows differ only in the mode
        // of the file it points to, and that has to decide.
        program(home.filePath(QStringLiteral("real-pelktask")), words[1].toInt(nullptr, 8));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("real-pelktask")), target));
    } else if (words[0] == u"directory") {
        // A directory usually has its execute bits set too, so looking at the permissions alone
        // would take it for a program.
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    } else if (words[0] == u"dangling")
        QVERIFY(QFile::link(home.filePath(QStringLiteral("gone")), target));
    else if (words[0] == u"elsewhere") {
        // The program is real and executable but lies in bin instead of .local/bin. Only the one
        // expected path counts.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("bin"))));
        program(home.filePath(QStringLiteral("bin/pelktask")), 0755);
    }
    Tab tab(f.viewModel(), home.path());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    // Looked at off the window's thread: the answer comes a moment later.
    QTRY_COMPARE(p.cliLinked(), linked);
    QCOMPARE(p.cliBadgeText(), linked ? QStringLiteral("HAZIR") : QStringLiteral("BAĞLI DEĞİL"));
    QCOMPARE(p.cliBadgeColor(), linked ? PelkGlassTokens::success() : PelkGlassTokens::warning());
}

void ShutdownSettingsPresentersTest::cliProbeRepeatsOnRefresh()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Tab tab(vm, f.home());
    // The fixture's home starts without the command, so the change seen below comes from the file
    // created here.
    QVERIFY(!tab.presenter.cliLinked());
    const QString path = TaskSettingsAndBridgePresenter::cliPath(f.home());
    QCOMPARE(path, f.home() + QStringLiteral("/.local/bin/pelktask"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    // An empty file will do: the probe is satisfied by a file that may be executed and does not
    // look at its content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Any refresh of the card asks the file system again.
    vm.updateSettings([](TaskWorkspaceSettings &s) { s.wipLimitInProgress = 4; });
    tab.settle();
    QTRY_VERIFY(tab.presenter.cliLinked());
    QCOMPARE(tab.presenter.cliBadgeText(), QStringLiteral("LINKED"));
    // The way back, with a language change as the refresh this time. The badge must lose its state
    // and be translated as well.
    QVERIFY(QFile::remove(path));
    vm.setLanguage(PelkLanguage::tr);
    tab.settle();
    QTRY_VERIFY(!tab.presenter.cliLinked());
    QCOMPARE(tab.presenter.cliBadgeText(), QStringLiteral("BAĞLI DEĞİL"));
}

void ShutdownSettingsPresentersTest::languageChoice()
{
    QTemporaryDir dir;
    const QString defaults = dir.filePath(QStringLiteral("language.ini"));
    // Points the stored choice to a temporary file and fixes the system's language as German, so
    // neither the developer's own setting nor the machine's locale plays a part.
    PelkLanguage::setEnvironment({defaults, [] { return QStringList{QStringLiteral("de_DE")}; }});
    // Writing goes through PelkSettingsWriter, so it is flushed first. A new QSettings object then
    // reads the file, which shows what is stored and not what is held in memory.
    const auto stored = [&] {
        PelkSettingsWriter::shared().flush();
        return QSettings(defaults, QSettings::IniFormat).value(QString::fromLatin1(PelkLanguage::defaultsKey)).toString();
    };
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Tab tab(vm, f.home());
    // Wired to the presenter by a signal, so a choice made in the picker arrives at the same slot
    // that is called directly further down.
    PelkLanguagePickerState picker;
    QObject::connect(&picker, &PelkLanguagePickerState::selected, &tab.presenter,
                     &TaskSettingsAndBridgePresenter::chooseLanguage);
    // The view model changes first, then the kit stores and announces the choice.
    QStringList storedWhenViewModelChanged;
    QObject::connect(&vm, &TaskStudioViewModel::languageChanged, &tab.presenter,
                     [&] { storedWhenViewModelChanged << stored(); });

    picker.chooseLanguage(PelkLanguage::tr);
    QCOMPARE(vm.languageCode(), QStringLiteral("tr"));
    QCOMPARE(stored(), QStringLiteral("tr"));
    tab.settle();
    QCOMPARE(tab.presenter.language(), QStringLiteral("tr"));
    QCOMPARE(tab.presenter.generalTitle(), QStringLiteral("Genel & Dil"));

    tab.presenter.chooseLanguage(QStringLiteral("fr"));
    // When the picker chose Turkish, tr was already in the file as the view model changed. On the
    // direct change to French the file still held tr, so there the view model changes before fr is
    // stored.
    QCOMPARE(storedWhenViewModelChanged, (QStringList{"tr", "tr"}));
    QCOMPARE(stored(), QStringLiteral("fr"));
    QCOMPARE(PelkLanguage::current(), PelkLanguage(PelkLanguage::fr));

    // The system entry: the view model shows the system's language, "system" stays stored.
    picker.choose(0);
    QCOMPARE(vm.languageCode(), QStringLiteral("de"));
    QCOMPARE(stored(), QStringLiteral("system"));
    QVERIFY(PelkLanguage::isFollowingSystem());

    // Nonsense changes nothing.
    tab.presenter.chooseLanguage(QStringLiteral("xx"));
    QCOMPARE(vm.languageCode(), QStringLiteral("de"));
    QCOMPARE(stored(), QStringLiteral("system"));
}

void ShutdownSettingsPresentersTest::launchAtLoginThroughAutostart()
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Sends the autostart entry into a temporary directory, so the test does not change what
    // starts at the developer's own login.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    StudioFixture f({.createViewModel = false});
    // Takes the fixture's environment but puts the real launch-at-login functions in place of its
    // own. That is why the view model is created here and not by the fixture.
    TaskStudioEnvironment e = f.environment();
    e.isLaunchAtLoginEnabled = [] { return PelkLaunchAtLogin::isEnabled(); };
    e.setLaunchAtLoginEnabled = [](bool on) { return PelkLaunchAtLogin::setEnabled(on); };
    TaskStudioViewModel vm(e);
    Tab tab(vm, f.home());
    const QString entry = PelkLaunchAtLogin::entryPath(QCoreApplication::applicationName());
    // Checked before anything is switched on, so the test stops here if the entry would land
    // outside the temporary directory.
    QVERIFY2(entry.startsWith(config.path() + QStringLiteral("/autostart/")), qPrintable(entry));
    QVERIFY(!tab.presenter.launchAtLogin());

    tab.presenter.setLaunchAtLogin(true);
    tab.settle();
    // Both sides are checked: the file on disk, and the switch, which has to read its state back
    // from that file.
    QVERIFY(QFile::exists(entry));
    QVERIFY(tab.presenter.launchAtLogin());
    tab.presenter.setLaunchAtLogin(false);
    tab.settle();
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!tab.presenter.launchAtLogin());
    QCOMPARE(vm.toastMessageText(), QString());
    qputenv("XDG_CONFIG_HOME", saved);
}

void ShutdownSettingsPresentersTest::refusedLaunchAtLoginSpringsBack()
{
    StudioFixture f;
    // Makes the fixture's launch-at-login function refuse the change, so the real state stays off.
    f.launchAtLoginAccepts = false;
    TaskStudioViewModel &vm = f.viewModel();
    Tab tab(vm, f.home());
    QSignalSpy rebuilt(&tab.presenter, &StudioPresenter::rebuilt);
    tab.presenter.setLaunchAtLogin(true);
    // The switch flipped itself: a rebuild tells it the real state again.
    QTRY_COMPARE(rebuilt.count(), 1);
    QVERIFY(!tab.presenter.launchAtLogin());
    QVERIFY(vm.toastIsError());
    QVERIFY(!vm.toastMessageText().isEmpty());
}

void ShutdownSettingsPresentersTest::syncWithoutActiveProjectsDoesNothing()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Archiving every project leaves none to sync, although the workspace still has them all.
    vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        for (TaskProject &p : w.projects)
            p.isArchived = true;
    });
    Tab tab(vm, f.home());
    // Both counters start after the archiving, which saves the workspace itself. One watches this
    // program's file, the other the settings file of PelkFocus.
    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    RenameCounter focusWrites(f.focusDirectory(), QStringLiteral("settings.json"));
    tab.presenter.syncProjects();
    QCOMPARE(writes.count(), 0);
    QCOMPARE(focusWrites.count(), 0);
    QCOMPARE(vm.toastMessageText(), QString());
    QVERIFY(f.commandSender->calls.isEmpty());

    // With active projects it ends with the confirming toast.
    vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) { w.projects.first().isArchived = false; });
    tab.presenter.syncProjects();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Synced 1 project rules & billable rates into PelkFocus!"));
}

void ShutdownSettingsPresentersTest::fullStudioRefreshesThenLaunches()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Tab tab(vm, f.home());
    // The fixture's probe finds no installation at first, so the buttons must be hidden until a
    // refresh says otherwise.
    QVERIFY(!tab.presenter.siblingButtonsVisible());
    QStringList events;
    QObject::connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, &tab.presenter,
                     [&] { events << QStringLiteral("refreshed"); });
    // Takes the place of the real start, so no program is launched and the moment of the call can
    // be recorded.
    tab.presenter.setSiblingLauncher([&] {
        events << QStringLiteral("launched");
        return false; // not started: nothing is reported
    });
    // Changed behind the presenter's back. Nobody announces it, so the buttons can appear only if
    // openFullStudio() asks the probe again.
    f.siblingProbe->installed = true;
    tab.presenter.openFullStudio();
    // The order matters: the launch has to act on what was just found out, not on the state from
    // when the tab was built.
    QCOMPARE(events, (QStringList{"refreshed", "launched"}));
    tab.settle();
    QVERIFY(tab.presenter.siblingButtonsVisible());
    QCOMPARE(tab.presenter.badgeText(), QStringLiteral("INSTALLED"));
    QCOMPARE(vm.toastMessageText(), QString());
}

void ShutdownSettingsPresentersTest::versionAndLogs()
{
    StudioFixture f;
    Tab tab(f.viewModel(), f.home());
    QCOMPARE(tab.presenter.appName(), QStringLiteral("PelkTask"));
    // No bundle registered in this process: the fallbacks.
    QCOMPARE(tab.presenter.shortVersion(), QStringLiteral("1.0.0"));
    QCOMPARE(tab.presenter.buildNumber(), QStringLiteral("100"));
    // The path comes from the fixture's logger, so the tab must show the directory in use and not
    // a fixed text.
    QCOMPARE(tab.presenter.logDirectory(), f.logger().logDirectoryPath());
    QCOMPARE(tab.presenter.cliExamples(),
             QStringLiteral("pelktask add \"Fix auth #Backend !1 ~30m today\"\n"
                            "pelktask list --today   |   pelktask focus next   |   pelktask status --json"));
}

// Creates a QCoreApplication only, so the tests run without a display. The class is declared in
// this source file, which is why its moc output is included here. The two slots defined below are
// already declared in the class and run like the others.
QTEST_GUILESS_MAIN(ShutdownSettingsPresentersTest)
#include "tst_shutdown_settings_presenters.moc"

void ShutdownSettingsPresentersTest::desktopNotes_data()
{
    // The hot key's state travels as a plain int, which Qt Test can store without declaring the
    // enum as a meta-type. desktopNotes() turns it back.
    QTest::addColumn<bool>("tray");
    QTest::addColumn<int>("hotKey");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("trayNote");
    QTest::addColumn<QString>("shortcutNote");
    const int registered = int(TaskDesktopSupport::HotKey::registered);
    const int wayland = int(TaskDesktopSupport::HotKey::unavailableOnWayland);
    const int refused = int(TaskDesktopSupport::HotKey::refused);
    const QString noTray = QStringLiteral("This desktop has no system tray. PelkTask opens its studio at start instead, "
                                          "and Window ▸ Today at a Glance shows today's tasks and quick add.");
    const QString bind = QStringLiteral("Alt+Super+T is unavailable on a Wayland session. Bind the command PelkTask "
                                        "--quick-capture to a key in your desktop's settings: GNOME: Settings ▸ "
                                        "Keyboard ▸ Custom Shortcuts; KDE: System Settings ▸ Shortcuts.");
    QTest::newRow("tray and hot key") << true << registered << "en" << QString() << QString();
    // Held by the desktop or another program: the same way round it.
    QTest::newRow("hot key held elsewhere")
        << true << refused << "en" << QString()
        << QStringLiteral("Alt+Super+T could not be taken: the desktop or another program holds it. Bind the command "
                          "PelkTask --quick-capture to a key in your desktop's settings: GNOME: Settings ▸ Keyboard ▸ "
                          "Custom Shortcuts; KDE: System Settings ▸ Shortcuts.");
    QTest::newRow("hot key held elsewhere, Turkish")
        << true << refused << "tr" << QString()
        << QStringLiteral("Alt+Super+T alınamadı: masaüstü ya da başka bir program kullanıyor. PelkTask "
                          "--quick-capture komutunu masaüstünüzün ayarlarında bir tuşa bağlayın: GNOME: Ayarlar ▸ "
                          "Klavye ▸ Özel Kısayollar; KDE: Sistem Ayarları ▸ Kısayollar.");
    // The two notes are independent of each other. Here only the tray is missing, in the next row
    // only the hot key, and in the last row both.
    QTest::newRow("no tray") << false << registered << "en" << noTray << QString();
    QTest::newRow("Wayland") << true << wayland << "en" << QString() << bind;
    QTest::newRow("stock GNOME on Wayland, Turkish")
        << false << wayland << "tr"
        << QStringLiteral("Bu masaüstünde sistem tepsisi yok. PelkTask bunun yerine açılışta stüdyosunu açar; bugünün "
                          "görevleri ve hızlı ekleme Pencere ▸ Bir Bakışta Bugün menüsündedir.")
        << QStringLiteral("Alt+Super+T, Wayland oturumunda kullanılamaz. PelkTask --quick-capture komutunu "
                          "masaüstünüzün ayarlarında bir tuşa bağlayın: GNOME: Ayarlar ▸ Klavye ▸ Özel Kısayollar; "
                          "KDE: Sistem Ayarları ▸ Kısayollar.");
}

void ShutdownSettingsPresentersTest::desktopNotes()
{
    QFETCH(bool, tray);
    QFETCH(int, hotKey);
    QFETCH(QString, language);
    QFETCH(QString, trayNote);
    QFETCH(QString, shortcutNote);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Set before the tab is built, so the language change causes no rebuild that the spy below
    // would count.
    vm.setLanguageCode(language);
    Tab tab(vm, f.home());
    TaskSettingsAndBridgePresenter &p = tab.presenter;
    // Until the desktop has been described, the tab assumes that all is well and shows no note.
    QVERIFY(!p.showsTrayNote() && !p.showsShortcutNote());
    QSignalSpy rebuilt(&p, &StudioPresenter::rebuilt);
    // Set after the tab was built, as the delegate does at start.
    vm.setDesktopSupport({tray, TaskDesktopSupport::HotKey(hotKey)});
    tab.settle();
    QCOMPARE(p.trayNote(), trayNote);
    QCOMPARE(p.showsTrayNote(), !trayNote.isEmpty());
    QCOMPARE(p.shortcutNote(), shortcutNote);
    QCOMPARE(p.showsShortcutNote(), !shortcutNote.isEmpty());
    // With a tray and a registered hot key the new state equals the assumed one, so nothing may be
    // rebuilt. In every other row at least one rebuild is needed for the note to appear.
    QCOMPARE(rebuilt.isEmpty(), tray && hotKey == int(TaskDesktopSupport::HotKey::registered));
}
