// The studio frame's presenters over the demo workspace: header, sidebar,
// row cards and the Today tab, in English and Turkish, clock pinned in
// Istanbul.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"

#include "controllers/TaskStudioWindowController.h"
#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "rows/TaskRowCard.h"
#include "presenters/TaskTodayCommandPresenter.h"
#include "presenters/TaskQuickCapturePresenter.h"

#include "design/PelkGlassTokens.h"
#include "util/CoreFormat.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;

// Lets a whole task be a column of test data, as rowCardMeta_data needs. The macro must stand at
// global scope, so it can't move into the unnamed namespace below.
Q_DECLARE_METATYPE(PelkTaskItem)

namespace {

// QColor stores alpha as an integer, so 0.22 is rounded on the way in. Expected colours go through
// the same setter to be comparable with the ones in the rows.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// The three presenters of one window over one view model, which must outlive them. Members are
// destroyed in reverse order, so testers, declared last, goes before the models it watches. The
// model testers are attached after the view model is set, when the lists are first filled.
struct Presenters {
    explicit Presenters(TaskStudioViewModel &vm)
    {
        main.setViewModel(&vm);
        sidebar.setViewModel(&vm);
        today.setViewModel(&vm);
        testers.watch({sidebar.tabs(), sidebar.lenses(), sidebar.tags(), sidebar.projects(), today.queue(),
                       today.completed(), today.kpiCards(), today.previewPills()});
    }
    MainTaskStudioPresenter main;
    MainTaskStudioSidebarPresenter sidebar;
    TaskTodayCommandPresenter today;
    // Bound while the members are being initialised, so it has to stay below today in the
    // declaration order.
    TodayCommandUIState &ui = *today.ui();
    ModelTesters testers;
};

const QDateTime kNow = demoNow(); // 10:30 Wednesday 12 March 2025, Istanbul

// An instant in March 2025 by the demo calendar. Day 12 is today as kNow has it, so 11 and 13 are
// the days on either side.
QDateTime istanbul(int day, int h, int m, int s = 0)
{
    return demoCalendar().instant(QDate(2025, 3, day), QTime(h, m, s));
}

} // namespace

// QtTest pairs each slot with the one of the same name plus _data: the data slot fills the table
// and the test then runs once for each row. Renaming one without the other leaves the test without
// its rows. Tests make their own StudioFixture where they need a workspace, so none depends on
// another having run first.
class StudioPresentersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerTexts_data();
    void headerTexts();
    void hotKeyNamedOnlyWhereHeld_data();
    void hotKeyNamedOnlyWhereHeld();
    void accessibleNames_data();
    void accessibleNames();
    void undoRedoStates();
    void unsavedMarkStaysUntilSaved_data();
    void unsavedMarkStaysUntilSaved();
    void drawerAcrossTabs();
    void drawerMadeAheadAndFreshAfterEachClose_data();
    void drawerMadeAheadAndFreshAfterEachClose();
    void sidebarGivesWayToTheInspector_data();
    void sidebarGivesWayToTheInspector();

    void sidebarBadgesFollowOnlyTodayFilters();
    void lensToggleAndBoardSwitch_data();
    void lensToggleAndBoardSwitch();
    void tabChoiceRefreshesAnalytics_data();
    void tabChoiceRefreshesAnalytics();
    void resetShownVersusCleared();
    void tagCloudMergesAndCaps();
    void projectRowsAndArchivedFilter();
    void companionCard_data();
    void companionCard();

    void rowCardSelectedAndFocusing();
    void focusMatchesIdentifierInAnyCase_data();
    void focusMatchesIdentifierInAnyCase();
    void rowCardMeta_data();
    void rowCardMeta();
    void rowReuseMatchesFreshRows_data();
    void rowReuseMatchesFreshRows();

    void previewPills_data();
    void previewPills();
    void submitCapturesPinnedAndClears();
    void capacityCard_data();
    void capacityCard();
    void controlNamesFollowTheLanguage();
    void kpiTextsInTurkish();
    void heroPomodoros_data();
    void heroPomodoros();
    void completedTodayBounds();
    void queueAndBannerFollowFilters();
    void autoTimeboxSwitchesTabFirst();

    void oneChangeRebuildsEachPresenterOnce();
    void selectionChangeRebuildsNoList();
};

// ---- Body row --------------------------------------------------------------

void StudioPresentersTest::sidebarGivesWayToTheInspector_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<bool>("compact");
    // The scene of the smallest window is the window less its menu bar: as wide.
    const qreal smallest = TaskStudioWindowController::minimumWidth;
    // The pair 980 and 979 pins the boundary: at 980 the wide sidebar and the open inspector still
    // leave enough room, so the comparison includes the exact fit, and one pixel less turns the
    // sidebar compact. The rows with the inspector closed stay wide even at 300.
    QTest::newRow("default size, inspector open") << 1320.0 << true << false;
    QTest::newRow("just room for the content beside both") << 980.0 << true << false;
    QTest::newRow("one pixel less") << 979.0 << true << true;
    QTest::newRow("smallest window, inspector open") << smallest << true << true;
    QTest::newRow("smallest window, inspector closed") << smallest << false << false;
    QTest::newRow("narrower than any window, inspector closed") << 300.0 << false << false;
}

void StudioPresentersTest::sidebarGivesWayToTheInspector()
{
    QFETCH(qreal, width);
    QFETCH(bool, drawer);
    QFETCH(bool, compact);
    // A static function of width and drawer alone, so this test needs no fixture and no presenter.
    QCOMPARE(MainTaskStudioPresenter::sidebarCompact(width, drawer), compact);
    // Whichever it chose, the content keeps its narrowest width down to the smallest window.
    if (width >= TaskStudioWindowController::minimumWidth) {
        // Each side panel is counted with one pixel on top of its own width, and a closed
        // inspector takes nothing, not even that pixel. The row of 300 is left out, since the
        // content's narrowest width is only held from the smallest window upwards.
        const qreal sidebar = compact ? MainTaskStudioPresenter::kCompactSidebarWidth : MainTaskStudioPresenter::kSidebarWidth;
        const qreal inspector = drawer ? MainTaskStudioPresenter::kDrawerWidth + 1 : 0;
        QVERIFY(width - (sidebar + 1) - inspector >= MainTaskStudioPresenter::kNarrowestContent);
    }
}

// ---- Header ----------------------------------------------------------------

void StudioPresentersTest::headerTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("focusLabel");
    QTest::addColumn<QString>("undoTooltip");
    QTest::addColumn<QString>("addTooltip");
    QTest::addColumn<QString>("placeholder");
    // The expected texts are written out here rather than asked of the view model, so a wrong
    // translation shows up as a failure. Only the focus label differs between the two rows of one
    // language.
    QTest::newRow("en, sibling installed") << "en" << true << "Focus Next" << "Undo (Ctrl+Z)"
                                           << "Quick Capture Task (Alt+Super+T)" << "Search tasks, #projects, @tags...";
    QTest::newRow("en, built-in timer") << "en" << false << "Start Focus" << "Undo (Ctrl+Z)"
                                        << "Quick Capture Task (Alt+Super+T)" << "Search tasks, #projects, @tags...";
    QTest::newRow("tr, sibling installed") << "tr" << true << "Sıradakine Odaklan" << "Geri Al (Ctrl+Z)"
                                           << "Hızlı Görev Yakala (Alt+Super+T)" << "Görev, #proje, @etiket ara...";
    QTest::newRow("tr, built-in timer") << "tr" << false << "Odağı Başlat" << "Geri Al (Ctrl+Z)"
                                        << "Hızlı Görev Yakala (Alt+Super+T)" << "Görev, #proje, @etiket ara...";
}

void StudioPresentersTest::headerTexts()
{
    QFETCH(QString, language);
    QFETCH(bool, installed);
    StudioFixture f;
    f.siblingProbe->installed = installed;
    TaskStudioViewModel &vm = f.viewModel();
    // The probe gets its answer before this refresh, and the presenter is made after it, so the
    // first label read already reflects the row's state.
    vm.focusBridge()->refreshPelkFocusStatus();
    vm.setLanguageCode(language);
    MainTaskStudioPresenter p;
    p.setViewModel(&vm);
    // QTEST compares with the named column of the current row, which is why these four columns are
    // not fetched above.
    QTEST(p.focusLabel(), "focusLabel");
    QTEST(p.undoTooltip(), "undoTooltip");
    QTEST(p.addTooltip(), "addTooltip");
    QTEST(p.searchPlaceholder(), "placeholder");
    QCOMPARE(p.paletteLabel(), QStringLiteral("Ctrl+K"));
    // The texts before the shortcuts are translated while the shortcuts are not, so checking the
    // end of each tooltip serves both languages.
    QVERIFY(p.redoTooltip().endsWith(QStringLiteral("(Ctrl+Shift+Z)")));
    QVERIFY(p.paletteTooltip().endsWith(QStringLiteral("(Ctrl+K)")));
    QVERIFY(p.miniTooltip().endsWith(QStringLiteral("(Ctrl+Shift+M)")));

    // The label follows the sibling being installed later on.
    f.siblingProbe->installed = !installed;
    vm.focusBridge()->refreshPelkFocusStatus();
    settle();
    // Both sides are booleans: the label is the sibling's exactly when the sibling is now
    // installed. In a row that began with it installed, the flag has flipped to false, the label
    // is the built-in timer's, and false equals false.
    QCOMPARE(p.focusLabel() == vm.text(QStringLiteral("Focus Next"), QStringLiteral("Sıradakine Odaklan")), !installed);
}

// Every place that names the quick-capture hot key names the one in force:
// the key where the app holds it, else none and the command to bind. The
// desktop's answer comes after the views are up (the delegate registers the
// key once the studio stands), so the names follow a change too.
void StudioPresentersTest::hotKeyNamedOnlyWhereHeld_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("hotKey");
    QTest::addColumn<QString>("panelHint");
    QTest::addColumn<QString>("todayButton");
    QTest::addColumn<QString>("addTooltip");
    // The states travel as plain integers and are turned back into the enum in the test.
    const int held = int(TaskDesktopSupport::HotKey::registered);
    const int wayland = int(TaskDesktopSupport::HotKey::unavailableOnWayland);
    const int refused = int(TaskDesktopSupport::HotKey::refused);
    QTest::newRow("en, held") << "en" << held << "Alt+Super+T" << "Quick Capture (Alt+Super+T)"
                              << "Quick Capture Task (Alt+Super+T)";
    // This row and the refused one expect the same three texts: what counts is whether the key is
    // held, not why it isn't.
    QTest::newRow("en, Wayland session")
        << "en" << wayland << "No hot key: bind PelkTask --quick-capture" << "Quick Capture"
        << "Quick Capture Task (no hot key: bind PelkTask --quick-capture to a key in the desktop's settings)";
    QTest::newRow("en, grab refused")
        << "en" << refused << "No hot key: bind PelkTask --quick-capture" << "Quick Capture"
        << "Quick Capture Task (no hot key: bind PelkTask --quick-capture to a key in the desktop's settings)";
    QTest::newRow("tr, held") << "tr" << held << "Alt+Super+T" << "Hızlı Yakala (Alt+Super+T)"
                              << "Hızlı Görev Yakala (Alt+Super+T)";
    QTest::newRow("tr, grab refused")
        << "tr" << refused << "Kısayol yok: PelkTask --quick-capture komutunu bağlayın" << "Hızlı Yakala"
        << "Hızlı Görev Yakala (kısayol yok: PelkTask --quick-capture komutunu masaüstü ayarlarında bir tuşa bağlayın)";
}

void StudioPresentersTest::hotKeyNamedOnlyWhereHeld()
{
    QFETCH(QString, language);
    QFETCH(int, hotKey);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    Presenters p(vm);
    TaskQuickCapturePresenter capture;
    capture.setViewModel(&vm);
    // Asks the three presenters afresh at each call, so the same lambda serves before and after
    // every change of state.
    const auto names = [&] {
        return QStringList{capture.hotKeyHint(), p.today.quickCaptureLabel(), p.main.addTooltip()};
    };
    // Held at first, as the view model starts.
    const QString key = QStringLiteral("Alt+Super+T");
    for (const QString &name : names())
        QVERIFY2(name.contains(key), qPrintable(name));

    // The first member stays true in both calls, so the hot key's state is the only part that
    // differs between them.
    vm.setDesktopSupport({true, TaskDesktopSupport::HotKey(hotKey)});
    settle();
    QTEST(capture.hotKeyHint(), "panelHint");
    QTEST(p.today.quickCaptureLabel(), "todayButton");
    QTEST(p.main.addTooltip(), "addTooltip");
    // Given up later (a desktop that takes the key back): the names follow.
    vm.setDesktopSupport({true, TaskDesktopSupport::HotKey::refused});
    settle();
    for (const QString &name : names())
        QVERIFY2(!name.contains(key) && !name.contains(QStringLiteral("Super")), qPrintable(name));
}

void StudioPresentersTest::undoRedoStates()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MainTaskStudioPresenter p;
    p.setViewModel(&vm);
    // Attached after the view model is set, so signals from the first fill are not counted.
    QSignalSpy headerChanged(&p, &MainTaskStudioPresenter::headerStateChanged);
    const auto state = [&] { return QList<bool>{p.undoRedoVisible(), p.undoEnabled(), p.redoEnabled()}; };
    // With nothing to undo or redo the pair of buttons is hidden, not just disabled.
    QCOMPARE(state(), (QList<bool>{false, false, false}));
    vm.completeTask(demoTaskID(2));
    QCOMPARE(state(), (QList<bool>{true, true, false}));
    vm.undo();
    // Only redo left: the pair stays, undo disabled.
    QCOMPARE(state(), (QList<bool>{true, false, true}));
    // One signal at least for the completion and one for the undo. More are allowed, because the
    // header shares this signal among several of its values.
    QVERIFY(headerChanged.count() >= 2);

    QVERIFY(!p.clearSearchVisible());
    // The presenter holds no search text of its own to be applied later: the view model has the
    // query as soon as the setter returns, with no settle() in between. Clearing works the same
    // way.
    p.setSearchQuery(QStringLiteral("w"));
    QCOMPARE(vm.searchQuery(), QStringLiteral("w"));
    QVERIFY(p.clearSearchVisible());
    p.clearSearch();
    QCOMPARE(vm.searchQuery(), QString());
    QVERIFY(!p.clearSearchVisible());
}

// The header says a change is unsaved for as long as it is, not only in a
// toast that passes: through failed retries, until a save goes through.
void StudioPresentersTest::unsavedMarkStaysUntilSaved_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("en") << "en" << "Unsaved"
                        << "Changes are kept in the app but not yet in the workspace file. Saving is tried again every "
                           "few seconds and at quit.";
    QTest::newRow("tr") << "tr" << "Kaydedilmedi"
                        << "Değişiklikler uygulamada tutuluyor ama henüz çalışma alanı dosyasında değil. Kaydetme "
                           "birkaç saniyede bir ve çıkışta yeniden deneniyor.";
}

void StudioPresentersTest::unsavedMarkStaysUntilSaved()
{
    QFETCH(QString, language);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    MainTaskStudioPresenter p;
    p.setViewModel(&vm);
    QTEST(p.unsavedLabel(), "label");
    QTEST(p.unsavedTooltip(), "tooltip");
    QCOMPARE(p.unsavedTint(), PelkGlassTokens::warning());
    QVERIFY(!p.unsavedVisible());
    // Set up after the first checks, so a signal counted below comes from the failed save and not
    // from the presenter's start.
    QSignalSpy header(&p, &MainTaskStudioPresenter::headerStateChanged);

    // Writes refused: the lock file is a folder.
    const QString lock = f.workspacePath() + QStringLiteral(".lock");
    // A folder stands where the lock file belongs, so the file can't be opened and the save fails.
    // This works without changing permissions, which would not stop a test run as root.
    QVERIFY(QDir().mkpath(lock));
    // The capture still reports success: the task is in memory, and only the write to disk has
    // failed.
    QVERIFY(vm.quickAddTask(QStringLiteral("Waits unsaved"), TaskStatus::todo, false));
    QVERIFY(p.unsavedVisible());
    QVERIFY(header.count() >= 1);
    // The toast passes; the mark stays, through a retry that fails too.
    f.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!vm.toastMessage());
    QVERIFY(p.unsavedVisible());

    // With the folder gone nothing else in the test asks for a save, so it is the timed retry
    // alone that has to clear the mark.
    QVERIFY(QDir(lock).removeRecursively());
    f.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::saveRetryMilliseconds));
    QVERIFY(!p.unsavedVisible());
}

void StudioPresentersTest::drawerAcrossTabs()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MainTaskStudioPresenter p;
    p.setViewModel(&vm);
    QVERIFY(!p.drawerVisible());
    // No settle() is used in this test: the drawer follows the selection and the tab within the
    // call that changes them.
    vm.setSelectedTaskID(demoTaskID(3));
    QVERIFY(p.drawerVisible());
    QCOMPARE(p.drawerTask().value(QStringLiteral("id")).toString(), idText(demoTaskID(3)));
    QCOMPARE(p.drawerTask().value(QStringLiteral("title")).toString(), QStringLiteral("Send invoice to Acme"));

    // The six tabs of the sidebar's main list. Settings is treated apart below, because it is the
    // one that hides the drawer.
    const QList<TaskStudioTab> withDrawer{TaskStudioTab::today, TaskStudioTab::board, TaskStudioTab::timebox,
                                          TaskStudioTab::matrix, TaskStudioTab::projects, TaskStudioTab::analytics};
    for (const TaskStudioTab tab : withDrawer) {
        vm.setActiveTab(tab);
        QVERIFY2(p.drawerVisible(), qPrintable(tab.rawValue()));
        QCOMPARE(p.activeTab(), tab.rawValue());
    }
    // Settings hides the drawer but keeps the selection for the next tab.
    vm.setActiveTab(TaskStudioTab::settings);
    QVERIFY(!p.drawerVisible());
    // If the switch to settings cleared the selection, the drawer could not come back on the board
    // without a new choice by the user.
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(demoTaskID(3)));
    vm.setActiveTab(TaskStudioTab::board);
    QVERIFY(p.drawerVisible());
    // A selected task that leaves the workspace takes the drawer with it.
    vm.deleteTask(demoTaskID(3));
    QVERIFY(!p.drawerVisible());
    // A selection that names no task is possible, as the setter takes any identifier. It must not
    // open an empty drawer.
    vm.setSelectedTaskID(QUuid::createUuid());
    QVERIFY(!p.drawerVisible());
}

// The drawer's view is made a moment after the start, before any selection,
// so the first one (a quick capture's) does not wait for it; each close lets
// it go at once, so its state goes too, and the next is made ahead again.
void StudioPresentersTest::drawerMadeAheadAndFreshAfterEachClose_data()
{
    // The way of closing is itself the test data, so all three ways go through the same checks.
    // The last one deletes the task that the test selects.
    QTest::addColumn<std::function<void(TaskStudioViewModel &)>>("close");
    QTest::newRow("selection cleared") << std::function<void(TaskStudioViewModel &)>(
        [](TaskStudioViewModel &vm) { vm.setSelectedTaskID(std::nullopt); });
    QTest::newRow("settings tab") << std::function<void(TaskStudioViewModel &)>(
        [](TaskStudioViewModel &vm) { vm.setActiveTab(TaskStudioTab::settings); });
    QTest::newRow("task deleted") << std::function<void(TaskStudioViewModel &)>(
        [](TaskStudioViewModel &vm) { vm.deleteTask(demoTaskID(3)); });
}

void StudioPresentersTest::drawerMadeAheadAndFreshAfterEachClose()
{
    QFETCH(std::function<void(TaskStudioViewModel &)>, close);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MainTaskStudioPresenter p;
    // Attached before the view model is set, so a load made straight away would be counted too.
    // The running total is 1 after the delay, still 1 when the drawer is shown, 2 once it is
    // closed and 3 when the next view has been prepared.
    QSignalSpy loaded(&p, &MainTaskStudioPresenter::drawerLoadedChanged);
    p.setViewModel(&vm);
    QVERIFY(!p.drawerLoaded());
    f.timers().advance(MainTaskStudioPresenter::drawerPrepareDelay);
    QVERIFY(p.drawerLoaded());
    QVERIFY(!p.drawerVisible());
    QCOMPARE(loaded.count(), 1);

    // Shown: the view made ahead serves; nothing is made now.
    vm.setSelectedTaskID(demoTaskID(3));
    QVERIFY(p.drawerVisible());
    QCOMPARE(loaded.count(), 1);

    close(vm);
    QVERIFY(!p.drawerVisible());
    // Checked without settle() or a timer step: letting go of the view must not wait, or a quick
    // reselection would find the old view with its old state.
    QVERIFY(!p.drawerLoaded());
    QCOMPARE(loaded.count(), 2);
    // Closing starts the delay again, so moving the timers by the same amount as at the start is
    // enough to have the next view ready.
    f.timers().advance(MainTaskStudioPresenter::drawerPrepareDelay);
    QVERIFY(p.drawerLoaded());
    QCOMPARE(loaded.count(), 3);
}

// ---- Sidebar ---------------------------------------------------------------

void StudioPresentersTest::sidebarBadgesFollowOnlyTodayFilters()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Presenters p(vm);
    const auto badges = [&] { return column(*p.sidebar.tabs(), "badge"); };
    // These three are read while no filter is set and kept as text. Later comparisons are
    // therefore with the unfiltered numbers, which is what shows that a badge ignored the filter.
    const QString today = QString::number(vm.todayTasksOfFiltered().size());
    const QString open = QString::number(vm.metrics().totalOpenTasks);
    const QString blocks = QString::number(vm.blocksForSelectedDay().size());
    QCOMPARE(blocks, QStringLiteral("4"));
    // The badges follow the order of the keys checked next. Matrix and analytics have none, and
    // the projects badge is 3 because the demo's fourth project is archived.
    QCOMPARE(badges(), (QStringList{today, open, blocks, QString(), QStringLiteral("3"), QString()}));
    QCOMPARE(column(*p.sidebar.tabs(), "key"),
             (QStringList{"today", "board", "timebox", "matrix", "projects", "analytics"}));
    QCOMPARE(column(*p.sidebar.settingsTab(), "key"), QStringList{"settings"});

    // A search that hides every task of today empties only Today's badge.
    vm.setSearchQuery(QStringLiteral("#Personal"));
    settle();
    // Personal's pinned yoga and pitch deck.
    QCOMPARE(badges(), (QStringList{QStringLiteral("2"), open, blocks, QString(), QStringLiteral("3"), QString()}));
    vm.setSearchQuery(QStringLiteral("no task is called this"));
    settle();
    // A count of zero gives an empty badge, not "0". The project rows further down differ: they do
    // show "0".
    QCOMPARE(badges(), (QStringList{QString(), open, blocks, QString(), QStringLiteral("3"), QString()}));
    vm.clearAllFilters();
    vm.setSelectedProjectFilterID(demoProjectID(3));
    settle();
    // A project filter goes through another setter than the search, so it gets its own check: the
    // board's number stays and today's moves.
    QCOMPARE(badges().value(1), open);
    QVERIFY(badges().value(0) != today);

    // Turkish titles.
    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(column(*p.sidebar.tabs(), "title"),
             (QStringList{"Bugün Komuta", "Kanban Panosu", "Zaman Blokları", "Öncelik Matrisi", "Projeler & Bağlar",
                          "Analitik & 84g"}));
    QCOMPARE(column(*p.sidebar.settingsTab(), "title"), QStringList{"Ayarlar & Köprü"});
}

void StudioPresentersTest::lensToggleAndBoardSwitch_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("tabAfter");
    // Neither settings nor analytics shows a task list for a lens to narrow, so choosing a lens
    // there leads to the board. Today and matrix keep their place.
    QTest::newRow("settings switches to board") << "settings" << "board";
    QTest::newRow("analytics switches to board") << "analytics" << "board";
    QTest::newRow("today stays") << "today" << "today";
    QTest::newRow("matrix stays") << "matrix" << "matrix";
}

void StudioPresentersTest::lensToggleAndBoardSwitch()
{
    QFETCH(QString, tab);
    QFETCH(QString, tabAfter);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Presenters p(vm);
    QCOMPARE(column(*p.sidebar.lenses(), "key"),
             (QStringList{"inbox", "upcoming7Days", "recurring", "blocked", "deepFocusOnly"}));
    QCOMPARE(column(*p.sidebar.lenses(), "label"), (QStringList{"Inbox", "Next 7d", "Repeat", "Blocked", "Deep"}));
    QCOMPARE(rowWithKey(*p.sidebar.lenses(), "inbox").value("count").toString(),
             QString::number(vm.countForLens(TaskSmartLens::inbox)));
    vm.setActiveTabText(tab);
    p.sidebar.toggleLens(QStringLiteral("inbox"));
    // The view model has the lens and the tab at once, while the chip's selected flag is read only
    // after settle().
    QCOMPARE(vm.selectedLensText(), QStringLiteral("inbox"));
    QCOMPARE(vm.activeTabText(), tabAfter);
    settle();
    QVERIFY(rowWithKey(*p.sidebar.lenses(), "inbox").value("selected").toBool());
    // The selected chip again goes back to all active tasks.
    p.sidebar.toggleLens(QStringLiteral("inbox"));
    // Choosing the same chip twice falls back to a lens of its own, allActive, not to no lens.
    // That one has no chip in the list above but still has a short label.
    QCOMPARE(vm.selectedLensText(), QStringLiteral("allActive"));
    QCOMPARE(p.sidebar.compactLensLabel(TaskSmartLens::allActive), QStringLiteral("All"));
}

void StudioPresentersTest::tabChoiceRefreshesAnalytics_data()
{
    QTest::addColumn<QString>("activeBefore");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("refreshes");
    // Choosing the tab that is already open refreshes too, so the refresh hangs on the choice and
    // not on a change of tab. The last row shows that tab keys are case-sensitive: "Today" is no
    // tab and nothing is refreshed.
    QTest::newRow("today again") << "today" << "today" << 1;
    QTest::newRow("analytics") << "board" << "analytics" << 1;
    QTest::newRow("today from board") << "board" << "today" << 1;
    QTest::newRow("board") << "today" << "board" << 0;
    QTest::newRow("settings") << "today" << "settings" << 0;
    QTest::newRow("unknown tab") << "today" << "Today" << 0;
}

void StudioPresentersTest::tabChoiceRefreshesAnalytics()
{
    QFETCH(QString, activeBefore);
    QFETCH(QString, chosen);
    QFETCH(int, refreshes);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MainTaskStudioSidebarPresenter p;
    p.setViewModel(&vm);
    vm.setActiveTabText(activeBefore);
    // Attached after the starting tab is set, so the counted refreshes come from chooseTab alone.
    QSignalSpy refreshed(&vm, &TaskStudioViewModel::completedFocusSessionsChanged);
    const int rebuilds = p.rebuildCount();
    p.chooseTab(chosen);
    QCOMPARE(refreshed.count(), refreshes);
    // A refresh may rebuild lists, so the rebuild count is only compared in rows without one. The
    // unknown key is left out because the active tab then stays what it was and would not equal
    // the chosen text.
    if (refreshes == 0 && chosen != QStringLiteral("Today")) {
        QCOMPARE(vm.activeTabText(), chosen);
        // Choosing a tab moves the selection roles; no list is rebuilt.
        QCOMPARE(p.rebuildCount(), rebuilds);
    }
    // When settings is active the main list has no such key and the index is -1. No row number
    // equals -1, so the loop then expects every row to be unselected.
    const int selectedRow = p.tabs()->indexOfKey(vm.activeTabText());
    for (int i = 0; i < p.tabs()->count(); ++i)
        QCOMPARE(p.tabs()->get(i).value("selected").toBool(), i == selectedRow);
    QCOMPARE(p.settingsTab()->get(0).value("selected").toBool(), vm.activeTabText() == QStringLiteral("settings"));
}

void StudioPresentersTest::resetShownVersusCleared()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    MainTaskStudioSidebarPresenter p;
    p.setViewModel(&vm);
    vm.setSearchQuery(QStringLiteral("invoice"));
    vm.setSelectedPriorityFilter(TaskPriority::high);
    settle();
    // A search and a priority filter alone don't bring up the reset button. Once a tag filter
    // does, the reset clears all three, so what makes the button appear is narrower than what it
    // clears.
    QVERIFY(!p.resetVisible());
    vm.setSelectedTagFilter(QStringLiteral("backend"));
    settle();
    QVERIFY(p.resetVisible());
    p.resetFilters();
    QCOMPARE(vm.searchQuery(), QString());
    QVERIFY(!vm.selectedPriorityFilter());
    QVERIFY(!vm.selectedTagFilter());
    settle();
    QVERIFY(!p.resetVisible());
    // A project filter brings the button up by itself too, here with every other filter already
    // cleared.
    vm.setSelectedProjectFilterID(demoProjectID(1));
    settle();
    QVERIFY(p.resetVisible());
    QCOMPARE(p.resetLabel(), QStringLiteral("Reset"));
}

void StudioPresentersTest::tagCloudMergesAndCaps()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QList<PelkTaskItem> tasks;
    // The stored tag "Design " differs from "design" in case and by a trailing space, yet both
    // count as one. Tasks 1 and 2 make it 2; if the completed task 3 counted, the label would say
    // 3.
    tasks << TaskBuilder(1, QStringLiteral("a")).tags({QStringLiteral("Design ")})
          << TaskBuilder(2, QStringLiteral("b")).tags({QStringLiteral("design"), QStringLiteral("zeta")})
          << TaskBuilder(3, QStringLiteral("c")).tags({QStringLiteral("design"), QStringLiteral("omega")})
                 .completed(kNow);
    // The zero padding makes alphabetical and numeric order agree. Unpadded, t10 would sort before
    // t2 and the expected list would have to be written another way.
    for (int i = 0; i < 12; ++i)
        tasks << TaskBuilder(10 + i, QStringLiteral("t%1").arg(i)).tags({QStringLiteral("t%1").arg(i, 2, 10, QChar('0'))});
    replaceTasks(vm, tasks);
    MainTaskStudioSidebarPresenter p;
    p.setViewModel(&vm);
    // The open tasks carry fourteen tags: design, t00 to t11 and zeta. Higher counts come first,
    // then names in order, so the twelve places go to design and t00 to t10, and t11 drops out
    // together with zeta.
    QStringList expected{QStringLiteral("@design (2)")};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("@t%1 (1)").arg(i, 2, 10, QChar('0'));
    expected << QStringLiteral("@t10 (1)");
    QCOMPARE(column(*p.tags(), "label"), expected); // done task's tags not counted; "zeta" cut by the cap of 12
    QVERIFY(p.tagCloudVisible());
    p.toggleTag(QStringLiteral("design"));
    QCOMPARE(vm.selectedTagFilter(), std::optional<QString>(QStringLiteral("design")));
    settle();
    QVERIFY(rowWithKey(*p.tags(), QStringLiteral("design")).value("selected").toBool());
    p.toggleTag(QStringLiteral("design"));
    QVERIFY(!vm.selectedTagFilter());

    // A tag that only a completed task carries leaves the cloud without a row, and the cloud is
    // then hidden as a whole.
    replaceTasks(vm, {TaskBuilder(1, QStringLiteral("done")).tags({QStringLiteral("x")}).completed(kNow)});
    settle();
    QVERIFY(!p.tagCloudVisible());
}

void StudioPresentersTest::projectRowsAndArchivedFilter()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Every task of Personal done: its row still shows 0.
    vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        for (PelkTaskItem &t : w.tasks)
            if (t.projectID == demoProjectID(3)) {
                t.status = TaskStatus::done;
                t.completedAt = kNow;
            }
    });
    MainTaskStudioSidebarPresenter p;
    p.setViewModel(&vm);
    QCOMPARE(column(*p.projects(), "name"), (QStringList{"Website Relaunch", "Mobil Uygulama", "Personal"}));
    QCOMPARE(rowWithKey(*p.projects(), idText(demoProjectID(3))).value("count").toString(), QStringLiteral("0"));
    QVERIFY(!p.allProjectsVisible());
    // An archived project as the filter: no row, but All clears it.
    p.toggleProject(idText(demoProjectID(4)));
    settle();
    QVERIFY(p.allProjectsVisible());
    QCOMPARE(p.projects()->indexOfKey(idText(demoProjectID(4))), -1);
    for (int i = 0; i < p.projects()->count(); ++i)
        QVERIFY(!p.projects()->get(i).value("selected").toBool());
    p.clearProjectFilter();
    QVERIFY(!vm.selectedProjectFilterID());
    p.toggleProject(idText(demoProjectID(1)));
    settle();
    QVERIFY(rowWithKey(*p.projects(), idText(demoProjectID(1))).value("selected").toBool());
    p.toggleProject(idText(demoProjectID(1)));
    QVERIFY(!vm.selectedProjectFilterID());
}

void StudioPresentersTest::companionCard_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("dot");
    QTest::addColumn<bool>("buttons");
    const QColor focus = StudioPresenter::studioFocusAccent();
    // The rows cover three states: installed and running, installed only, and not installed. The
    // buttons follow the installed flag, not the running one.
    QTest::newRow("live") << "en" << true << true << "LIVE" << PelkGlassTokens::success() << true;
    QTest::newRow("ready") << "en" << true << false << "READY" << focus << true;
    QTest::newRow("core") << "en" << false << false << "CORE" << PelkGlassTokens::textMuted() << false;
    QTest::newRow("hazır") << "tr" << true << false << "HAZIR" << focus << true;
    QTest::newRow("çekirdek") << "tr" << false << false << "ÇEKİRDEK" << PelkGlassTokens::textMuted() << false;
}

void StudioPresentersTest::companionCard()
{
    QFETCH(QString, language);
    QFETCH(bool, installed);
    QFETCH(bool, running);
    StudioFixture f;
    f.siblingProbe->installed = installed;
    f.siblingProbe->running = running;
    TaskStudioViewModel &vm = f.viewModel();
    vm.focusBridge()->refreshPelkFocusStatus();
    vm.setLanguageCode(language);
    MainTaskStudioSidebarPresenter p;
    p.setViewModel(&vm);
    QTEST(p.companionStateWord(), "word");
    QTEST(p.companionDotColor(), "dot");
    QTEST(p.companionButtonsVisible(), "buttons");
    // The word and the dot are coloured by different rules. In the core row the dot is muted while
    // the word keeps the focus accent, so one colour can't stand in for the other.
    QCOMPARE(p.companionStateColor(), running ? PelkGlassTokens::success() : StudioPresenter::studioFocusAccent());
    // The line about the built-in timer must appear exactly when the sibling is missing; both
    // sides are booleans, so a wrong line in either direction fails.
    QCOMPARE(p.companionLine() == vm.text(QStringLiteral("Built-in PelkFocusCore timer active"),
                                          QStringLiteral("Dahili PelkFocusCore sayacı aktif")),
             !installed);
}

// ---- Row cards ----------------------------------------------------------

void StudioPresentersTest::rowCardSelectedAndFocusing()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Presenters p(vm);
    const QString first = idText(demoTaskID(1)); // in progress, pinned: in today's queue
    const QString other = idText(demoTaskID(2));
    QVERIFY(p.today.queue()->indexOfKey(first) >= 0);
    const QColor accent = StudioPresenter::studioAccent();
    const QColor focus = StudioPresenter::studioFocusAccent();

    p.today.selectTask(first);
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(demoTaskID(1)));
    // Starting the timer straight on the bridge touches no task, so the cards change through the
    // focus state alone. The focus button is tried at the end, on another task.
    vm.focusBridge()->startStandaloneTimer(demoTaskID(1), QStringLiteral("Finalize landing page copy"), 25,
                                           vm.workspace().settings);
    // The map is a copy of the row at this moment. After each change the row has to be fetched
    // again, as is done with card and plain below.
    QVariantMap card = rowWithKey(*p.today.queue(), first);
    QVERIFY(card.value("selected").toBool());
    QVERIFY(card.value("focusing").toBool());
    QCOMPARE(card.value("fillColor").value<QColor>(), alpha(accent, 0.22));
    // This task is both selected and focusing. The fill comes from the selection, but the border
    // comes from the focus, which also makes it 1.4 wide.
    QCOMPARE(card.value("borderColor").value<QColor>(), alpha(focus, 0.75));
    QCOMPARE(card.value("borderWidth").toDouble(), 1.4);
    QCOMPARE(card.value("focusingLabel").toString(), QStringLiteral("FOCUSING"));

    QVariantMap plain = rowWithKey(*p.today.queue(), other);
    QVERIFY(!plain.value("selected").toBool());
    QVERIFY(!plain.value("focusing").toBool());
    QCOMPARE(plain.value("fillColor").value<QColor>(), PelkGlassTokens::surface2());
    QCOMPARE(plain.value("borderColor").value<QColor>(), PelkGlassTokens::borderSubtle());

    // Selected but not focusing: the accent border, 1 point.
    p.today.selectTask(other);
    plain = rowWithKey(*p.today.queue(), other);
    QCOMPARE(plain.value("borderColor").value<QColor>(), alpha(accent, 0.70));
    QCOMPARE(plain.value("borderWidth").toDouble(), 1.0);
    // The row the selection left keeps its focus and loses the selection's fill.
    card = rowWithKey(*p.today.queue(), first);
    QVERIFY(!card.value("selected").toBool());
    QVERIFY(card.value("focusing").toBool());
    QCOMPARE(card.value("fillColor").value<QColor>(), PelkGlassTokens::surface2());
    QCOMPARE(card.value("borderColor").value<QColor>(), alpha(focus, 0.75));

    // Its focus button turns the to-do task in progress and times that task.
    const auto statusOf = [&vm](const QUuid &id) {
        for (const PelkTaskItem &t : vm.workspace().tasks)
            if (t.id == id)
                return t.status;
        return TaskStatus(TaskStatus::done);
    };
    const QString title = plain.value("title").toString();
    QCOMPARE(statusOf(demoTaskID(2)), TaskStatus(TaskStatus::todo));
    // The earlier timer still runs on task 1. Starting this one replaces it, as the bridge then
    // names task 2.
    p.today.focusTask(other);
    QCOMPARE(vm.focusBridge()->standaloneTaskID(), std::optional<QUuid>(demoTaskID(2)));
    QVERIFY2(vm.toastMessageText().contains(u'"' + title + u'"'), qPrintable(vm.toastMessageText()));
    QCOMPARE(statusOf(demoTaskID(2)), TaskStatus(TaskStatus::inProgress));
}

void StudioPresentersTest::focusMatchesIdentifierInAnyCase_data()
{
    QTest::addColumn<QString>("activeTaskID");
    QTest::addColumn<bool>("focusing");
    QTest::newRow("upper case") << idText(demoTaskID(1)) << true;
    QTest::newRow("lower case") << idText(demoTaskID(1)).toLower() << true;
    QTest::newRow("another task") << idText(demoTaskID(2)) << false;
    QTest::newRow("not an identifier") << QStringLiteral("Finalize landing page copy") << false;
    // QUuid itself would read the braced form as the same identifier. The row expects no match, so
    // the comparison must not simply parse the text.
    QTest::newRow("braced") << QStringLiteral("{") + idText(demoTaskID(1)) + QStringLiteral("}") << false;
}

void StudioPresentersTest::focusMatchesIdentifierInAnyCase()
{
    QFETCH(QString, activeTaskID);
    QFETCH(bool, focusing);
    StudioFixture f;
    f.siblingProbe->installed = true;
    f.siblingProbe->running = true;
    TaskStudioViewModel &vm = f.viewModel();
    TaskTodayCommandPresenter p;
    p.setViewModel(&vm);
    // The status names this test's own process, one that is certain to be running while the status
    // is read.
    const PelkFocusLiveStatus status(kNow, qint32(QCoreApplication::applicationPid()), true, false,
                                     QStringLiteral("pomodoro25"), 1200, 1500, QString(), activeTaskID, std::nullopt,
                                     std::nullopt, false, 0, 0, false, false, 0, 0, 0, 0, false);
    f.telemetryBus().publishFocusStatus(status, false);
    vm.focusBridge()->refreshPelkFocusStatus();
    // Without this check the rows that expect false could pass merely because no status had been
    // taken in at all.
    QVERIFY(vm.focusBridge()->pelkFocusLiveStatus());
    QCOMPARE(rowWithKey(*p.queue(), idText(demoTaskID(1))).value("focusing").toBool(), focusing);
    // Text that names no task falls through to the built-in timer.
    vm.focusBridge()->startStandaloneTimer(demoTaskID(1), QStringLiteral("x"), 25, vm.workspace().settings);
    QVERIFY(rowWithKey(*p.queue(), idText(demoTaskID(1))).value("focusing").toBool());
}

void StudioPresentersTest::rowCardMeta_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<PelkTaskItem>("task");
    QTest::addColumn<QVariantMap>("expected");
    // Pinning puts the task into today's queue, where the test looks its card up. Without it a
    // task with no due date might not be listed.
    const auto pinned = [](int n, const QString &title) { return TaskBuilder(n, title).pinned(); };
    // 29.5 times 60 is 1770 seconds. Cutting off would show 29 minutes; the card has to show 30
    // beside the estimate of 25.
    QTest::newRow("29.5 tracked minutes round up")
        << "en" << pinned(1, "tracked").estimate(25).tracked(29.5 * 60).build()
        << QVariantMap{{"minutesText", "30/25 m"}, {"checklistText", ""}, {"recurring", false}};
    QTest::newRow("Turkish minutes") << "tr" << pinned(1, "izlenen").estimate(25).tracked(12 * 60).build()
                                     << QVariantMap{{"minutesText", "12/25 dk"}, {"blockedLabel", "Bloklu"},
                                                    {"focusLabel", "Odak"}};
    QTest::newRow("3 of 5 tags, stored order")
        << "en" << pinned(1, "tags").tags({"e", "d", "c", "b", "a"}).build()
        << QVariantMap{{"tags", QStringList{"@e", "@d", "@c"}}};
    // The identifier belongs to no project in the demo workspace. The card shows no project text
    // and is still made.
    QTest::newRow("dangling project") << "en" << pinned(1, "orphan").project(fixedId(99)).build()
                                      << QVariantMap{{"projectText", ""}};
    QTest::newRow("archived project still named")
        << "en" << pinned(1, "legacy").project(demoProjectID(4)).build()
        << QVariantMap{{"projectText", "#Legacy Portal"}, {"projectColor", QColor(0x9a, 0x8c, 0xff)}};
    // Two of the three subtasks are ticked, hence 2/3.
    QTest::newRow("checklist and repeat")
        << "en"
        << pinned(1, "list").subtask("a", true).subtask("b").subtask("c", true)
               .recurrence(TaskRecurrenceRule::daily).build()
        << QVariantMap{{"checklistText", QString::fromUtf8("☑ 2/3")}, {"recurring", true}};
    // The task waits on no other task here, so its own status is enough to mark the card as
    // blocked. It also shows the priority code of a task built without a priority.
    QTest::newRow("blocked status") << "en" << pinned(1, "blocked").status(TaskStatus::blocked).build()
                                    << QVariantMap{{"blocked", true}, {"priorityCode", "P3"}};
}

void StudioPresentersTest::rowCardMeta()
{
    QFETCH(QString, language);
    QFETCH(PelkTaskItem, task);
    QFETCH(QVariantMap, expected);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    // Done before the presenter gets the view model, so its first fill already holds the single
    // task and no settle() is needed.
    replaceTasks(vm, {task});
    TaskTodayCommandPresenter p;
    p.setViewModel(&vm);
    const QVariantMap card = rowWithKey(*p.queue(), idText(task.id));
    QVERIFY(!card.isEmpty());
    // The expected map names only the values its row is about, so a card may carry others without
    // failing. Values are compared as QVariant, which keeps the tag list a list and not a joined
    // text.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(card.value(it.key()), it.value());
}

// Rows kept from the last rebuild must be exactly what making them afresh
// gives, and only the rows a step touched are made again.
void StudioPresentersTest::rowReuseMatchesFreshRows_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("remade"); // -1: every row
    // The numbers count rows made again, not rows shown. Moving the selection costs two, the row
    // left and the row reached, while removing a task costs none because the remaining rows stay
    // as they were.
    QTest::newRow("nothing changed") << "none" << 0;
    QTest::newRow("one title edited") << "edit" << 1;
    QTest::newRow("a task put first") << "insert" << 1;
    QTest::newRow("a task removed") << "remove" << 0;
    QTest::newRow("the blocker completed") << "unblock" << 2;
    QTest::newRow("selection moved") << "select" << 2;
    QTest::newRow("focus started") << "focus" << 1;
    // Every task belongs to this one project, so renaming or removing it touches all rows. Adding
    // an unrelated project touches none, so a change in the project map must not by itself throw
    // the kept rows away.
    QTest::newRow("project renamed") << "project" << -1;
    QTest::newRow("a project added") << "add project" << 0;
    QTest::newRow("a capture with a new project") << "capture into new project" << 1;
    QTest::newRow("a project gone") << "remove project" << -1;
    QTest::newRow("language switched") << "language" << -1;
}

void StudioPresentersTest::rowReuseMatchesFreshRows()
{
    QFETCH(QString, step);
    QFETCH(int, remade);
    const TaskProject project = makeProject(30, QStringLiteral("Work"));
    const TaskProject other = makeProject(31, QStringLiteral("Errands"));
    // Six tasks in one project, of which the fifth waits on the fourth. That single link is what
    // makes completing the blocker remake two rows.
    QList<PelkTaskItem> tasks;
    for (int i = 0; i < 6; ++i)
        tasks.append(TaskBuilder(i + 1, QStringLiteral("Task %1").arg(i)).project(project.id).build());
    tasks[4].blockedByTaskIDs = {tasks[3].id};
    TaskRowCard::Context context;
    context.language = PelkLanguage::en;
    context.accent = StudioPresenter::studioAccent();
    context.focusAccent = StudioPresenter::studioFocusAccent();
    context.projects.insert(project.id, project);
    context.selectedTaskID = tasks[0].id;
    // The dependency index is built anew from the current tasks and lives only for the call, so
    // both pointers in the context are set again each time. Whether rows are kept depends on the
    // RowReuse passed in.
    const auto rebuild = [&](TaskRowCard::RowReuse &reuse) {
        const TaskDependencyIndex blockers(tasks);
        context.allTasks = &tasks;
        context.blockers = &blockers;
        return reuse.rows(tasks, context);
    };
    TaskRowCard::RowReuse reuse;
    // This list is used again at the end and must stay alive until then: it holds on to the old
    // rows' memory, so no new row can be given the address of an old one.
    const QList<QList<QVariant>> first = rebuild(reuse);

    if (step == QLatin1String("edit"))
        tasks[2].title = QStringLiteral("Edited");
    else if (step == QLatin1String("insert"))
        tasks.prepend(TaskBuilder(40, QStringLiteral("New")).build());
    else if (step == QLatin1String("remove"))
        tasks.removeAt(1);
    else if (step == QLatin1String("unblock"))
        tasks[3].status = TaskStatus::done; // its own row and its dependant's
    else if (step == QLatin1String("select"))
        context.selectedTaskID = tasks[5].id;
    else if (step == QLatin1String("focus"))
        context.focus.standaloneTaskID = tasks[2].id;
    else if (step == QLatin1String("project"))
        context.projects.find(project.id)->name = QStringLiteral("Home");
    else if (step == QLatin1String("language"))
        context.language = PelkLanguage::tr;
    else if (step == QLatin1String("add project"))
        context.projects.insert(other.id, other);
    else if (step == QLatin1String("capture into new project")) {
        // The new task comes first and its project is one the first rebuild didn't know. Only the
        // new row refers to it, so one row is made.
        tasks.prepend(TaskBuilder(40, QStringLiteral("New")).project(other.id).build());
        context.projects.insert(other.id, other);
    } else if (step == QLatin1String("remove project"))
        context.projects.remove(project.id);

    const QList<QList<QVariant>> second = rebuild(reuse);
    QCOMPARE(second.size(), tasks.size());
    // An empty RowReuse has nothing to keep, so it makes every row afresh and serves as the
    // reference. Equal contents here show that no kept row is out of date.
    TaskRowCard::RowReuse fresh;
    QCOMPARE(second, rebuild(fresh));
    int made = 0;
    // Rows are implicitly shared lists, so a kept row has the same data address as in the first
    // result. constData() doesn't detach, which data() could. After the edit, five of six
    // addresses are found again and made is 1.
    for (const QList<QVariant> &row : second)
        made += std::none_of(first.cbegin(), first.cend(),
                             [&](const QList<QVariant> &r) { return r.constData() == row.constData(); });
    QCOMPARE(made, remade < 0 ? int(tasks.size()) : remade);
}

// ---- Today -----------------------------------------------------------------

void StudioPresentersTest::previewPills_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("pills");
    QTest::newRow("blank shows nothing") << "en" << "   \n" << QStringList{};
    // A line without any token still gets a priority and an estimate, P3 and 25 minutes, while the
    // other pills appear only when something was typed for them.
    QTest::newRow("plain line: two pills") << "en" << "Buy milk" << QStringList{"P3", "~25m"};
    QTest::newRow("Turkish keeps the m") << "tr" << "Süt al 45dk" << QStringList{"P3", "~45m"};
    // The pills have a fixed order whatever the order typed: the priority comes first although
    // "!1" follows the tags. Tags are lowered, "@Ops" to "@ops", while the project keeps its
    // capitals. Tomorrow counts from the pinned 12 March, giving the 13th.
    QTest::newRow("every token")
        << "en" << "Ship API cache #QuespoOn @backend @api @Ops !1 ~50m tomorrow 14:00 weekly"
        << QStringList{"P1", "~50m", "#QuespoOn", "@backend", "@api", "@ops", "13 Mar 14:00", "Weekly"};
    QTest::newRow("Turkish repeat label") << "tr" << "Rapor her gün" << QStringList{"P3", "~25m", "Her Gün"};
}

void StudioPresentersTest::previewPills()
{
    QFETCH(QString, language);
    QFETCH(QString, input);
    QFETCH(QStringList, pills);
    const QLocale previous;
    // The expected date pill is written in English form, so the default locale is fixed before the
    // fixture and the presenters are made.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    Presenters p(vm);
    p.ui.setQuickAddInput(input);
    QCOMPARE(column(*p.today.previewPills(), "text"), pills);
    // The preview and the add button depend on the same condition as the pills, so for a blank
    // line all three are off together.
    QCOMPARE(p.today.previewVisible(), !pills.isEmpty());
    QCOMPARE(p.today.addEnabled(), !pills.isEmpty());
    // Return on a blank field changes nothing.
    if (pills.isEmpty()) {
        const int tasks = int(vm.workspace().tasks.size());
        // A refused submit keeps even the blanks in the field, as the comparison with the
        // untouched input shows.
        QVERIFY(!p.today.submit());
        QCOMPARE(p.ui.quickAddInput(), input);
        QCOMPARE(vm.workspace().tasks.size(), tasks);
    }
    QLocale::setDefault(previous);
}

void StudioPresentersTest::submitCapturesPinnedAndClears()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Presenters p(vm);
    const qsizetype before = p.today.queue()->count();
    // The text has spaces around it and an estimate at its end. The title checked below has
    // neither, so both are taken off before the task is made.
    p.ui.setQuickAddInput(QStringLiteral("  Call the bank ~15m  "));
    QVERIFY(p.today.submit());
    QCOMPARE(p.ui.quickAddInput(), QString());
    QVERIFY(!p.today.previewVisible());
    settle();
    // A captured task goes to the front of the workspace's list, so the first one is the new one.
    const PelkTaskItem created = vm.workspace().tasks.first();
    QCOMPARE(created.title, QStringLiteral("Call the bank"));
    QVERIFY(created.isPinnedToday);
    // The capture also selects its task, which is what opens the inspector on it.
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(created.id));
    QCOMPARE(p.today.queue()->count(), before + 1);
    QVERIFY(rowWithKey(*p.today.queue(), idText(created.id)).value("selected").toBool());
    QCOMPARE(p.today.queueTitle(), QStringLiteral("Today's Execution Queue (%1)").arg(before + 1));
}

void StudioPresentersTest::capacityCard_data()
{
    QTest::addColumn<QString>("language");
    // The capacity is given relative to the planned minutes, so the rows hold whatever the demo
    // day adds up to. The equal rows are the edge: a day filled exactly is not overbooked.
    QTest::addColumn<int>("capacityDelta"); // capacity − planned
    QTest::addColumn<bool>("overbooked");
    QTest::newRow("overbooked en") << "en" << -30 << true;
    QTest::newRow("overbooked tr") << "tr" << -30 << true;
    QTest::newRow("equal en") << "en" << 0 << false;
    QTest::newRow("equal tr") << "tr" << 0 << false;
    QTest::newRow("room left en") << "en" << 100 << false;
}

void StudioPresentersTest::capacityCard()
{
    QFETCH(QString, language);
    QFETCH(int, capacityDelta);
    QFETCH(bool, overbooked);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    const qint64 planned = vm.metrics().plannedMinutesToday;
    // Thirty minutes are taken off below. Starting well above that keeps the capacity positive and
    // the division meaningful.
    QVERIFY(planned > 120);
    vm.updateSettings([&](TaskWorkspaceSettings &s) { s.dailyCapacityMinutes = planned + capacityDelta; });
    // The card reads the metrics and not the settings, so the new capacity has to have arrived
    // there before the presenter is made.
    QCOMPARE(vm.metrics().dailyCapacityMinutes, planned + capacityDelta);
    TaskTodayCommandPresenter p;
    p.setViewModel(&vm);
    const QVariantMap card = rowWithKey(*p.kpiCards(), QStringLiteral("capacity"));
    const qint64 percent = vm.metrics().capacityUtilizationPercent;
    const bool tr = language == QStringLiteral("tr");
    QString subtitle;
    if (overbooked)
        subtitle = tr ? QStringLiteral("Kapasite aşıldı (%%1)").arg(percent) : QStringLiteral("Overbooked (%1%)").arg(percent);
    else
        subtitle = tr ? QStringLiteral("%%1 planlandı").arg(percent) : QStringLiteral("%1% planned").arg(percent);
    QCOMPARE(card.value("subtitle").toString(), subtitle);
    QCOMPARE(card.value("tint").value<QColor>(),
             overbooked ? PelkGlassTokens::warning() : StudioPresenter::studioAccent());
    // Were 200 minutes planned, a capacity of 170 would give 1.18, capped at 1, and a capacity of
    // 300 would give 0.67. The expected value comes from the same division, so the doubles can be
    // compared exactly.
    const double progress = std::min(1.0, double(planned) / double(planned + capacityDelta));
    QCOMPARE(card.value("progress").toDouble(), progress);
    QCOMPARE(card.value("hasProgress").toBool(), true);
    if (capacityDelta <= 0)
        QCOMPARE(card.value("progress").toDouble(), 1.0);
    const QString unit = tr ? QStringLiteral(" dk") : QStringLiteral("m");
    QCOMPARE(card.value("value").toString(),
             QString::number(planned) + unit + QStringLiteral(" / ") + QString::number(planned + capacityDelta) + unit);
}

// A view makes its presenter before it hands it the view model: the names
// of its wordless controls are in English until then, and follow the view
// model's language once it is set, and each later change of it.
void StudioPresentersTest::controlNamesFollowTheLanguage()
{
    StudioFixture f({.language = PelkLanguage::tr});
    TaskTodayCommandPresenter today;
    // The fixture is Turkish already, but the presenter hasn't been given its view model yet and
    // so answers in English.
    QCOMPARE(today.controlNames().value("volume").toString(), QStringLiteral("Soundscape volume"));
    // The spy is in place before the view model is handed over, because the names are refreshed as
    // part of that first rebuild.
    QSignalSpy rebuilt(&today, &StudioPresenter::rebuilt);
    today.setViewModel(&f.viewModel());
    QVERIFY(!rebuilt.isEmpty());
    const QVariantMap names = today.controlNames();
    // The map is held against the single lookup for every listed key, so a key left out of the map
    // fails here with an empty text.
    for (const char *key : {"addTask", "close", "archive", "delete", "link", "colour", "category", "startHour", "volume"})
        QCOMPARE(names.value(QLatin1String(key)).toString(), today.controlName(QLatin1String(key)));
    QCOMPARE(names.value("startHour").toString(), QStringLiteral("Başlangıç saati"));
    QCOMPARE(names.value("close").toString(), QStringLiteral("Kapat"));
    QCOMPARE(names.value("addTask").toString(), QStringLiteral("Görevi ekle"));
    f.viewModel().setLanguage(PelkLanguage::en);
    // The later change of language reaches the presenter through the event loop, so the comparison
    // is retried until it holds.
    QTRY_COMPARE(today.controlNames().value("volume").toString(), QStringLiteral("Soundscape volume"));
}

void StudioPresentersTest::kpiTextsInTurkish()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(PelkLanguage::tr);
    Presenters p(vm);
    // A reference into the view model. The comparisons that use it come before the tasks are
    // replaced, while it still describes the demo day.
    const CombinedProductivityMetrics &m = vm.metrics();
    QCOMPARE(column(*p.today.kpiCards(), "title"),
             (QStringList{"Günlük Kapasite", "Bugün Tamamlanan", "Odak Pomodoro"}));
    const QVariantMap completed = rowWithKey(*p.today.kpiCards(), QStringLiteral("completed"));
    QCOMPARE(completed.value("value").toString(), QString::number(m.completedTodayCount));
    QCOMPARE(completed.value("subtitle").toString(), QStringLiteral("Son 7 günde %1").arg(m.completedLast7DaysCount));
    QVERIFY(!completed.value("hasProgress").toBool());
    const QVariantMap focus = rowWithKey(*p.today.kpiCards(), QStringLiteral("focus"));
    QCOMPARE(focus.value("value").toString(), QStringLiteral("🍅 %1").arg(m.totalCompletedPomodoros));
    // The first arg() fills the lowest marker, the streak, and the second fills "%2". The extra
    // percent sign before it stays and becomes the Turkish way of writing the accuracy.
    QCOMPARE(focus.value("subtitle").toString(),
             QStringLiteral("%1g seri · %%2 tahmin").arg(vm.heatmapSummary().currentStreakDays).arg(m.estimationAccuracyPercent));
    // The preview's estimate keeps "m" while the capacity card says " dk".
    p.ui.setQuickAddInput(QStringLiteral("Not al"));
    QCOMPARE(column(*p.today.previewPills(), "text").value(1), QStringLiteral("~25m"));
    QVERIFY(rowWithKey(*p.today.kpiCards(), QStringLiteral("capacity")).value("value").toString().contains(" dk / "));

    // Zero planned minutes: progress 0, drawn as the 4-point stub.
    replaceTasks(vm, {});
    settle();
    const QVariantMap capacity = rowWithKey(*p.today.kpiCards(), QStringLiteral("capacity"));
    QCOMPARE(capacity.value("progress").toDouble(), 0.0);
    QCOMPARE(p.today.barMinimumWidth(), 4.0);
    QVERIFY(p.today.queueEmpty());
    QVERIFY(p.today.emptyMessage().startsWith(QStringLiteral("Bugünkü görev kuyruğunuz tertemiz!")));
    QCOMPARE(p.today.quickCaptureLabel(), QStringLiteral("Hızlı Yakala (Alt+Super+T)"));
    QVERIFY(!p.today.heroVisible());
    QVERIFY(!p.today.overdueVisible());
    QVERIFY(!p.today.completedVisible());
}

void StudioPresentersTest::heroPomodoros_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("estimate");
    QTest::addColumn<QString>("pomodoros");
    QTest::addColumn<QString>("minutes");
    // Estimates are counted in pomodoros of 25 minutes and rounded up: 60 gives 2.4 and so 3, 10
    // gives 1, and exactly 25 stays at 1 and doesn't spill over into 2.
    QTest::newRow("60 minutes") << "en" << 60 << QString::fromUtf8("0/3 🍅") << "~60 m";
    QTest::newRow("10 minutes") << "en" << 10 << QString::fromUtf8("0/1 🍅") << "~10 m";
    QTest::newRow("25 minutes tr") << "tr" << 25 << QString::fromUtf8("0/1 🍅") << "~25 dk";
}

void StudioPresentersTest::heroPomodoros()
{
    QFETCH(QString, language);
    QFETCH(int, estimate);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    // The blocked task is urgent, so by priority alone it would come first. Only its status keeps
    // it from being the hero.
    replaceTasks(vm, {TaskBuilder(1, QStringLiteral("Only")).estimate(estimate).project(demoProjectID(2)).build(),
                      TaskBuilder(2, QStringLiteral("Held back")).priority(TaskPriority::urgent)
                          .status(TaskStatus::blocked).build()});
    TaskTodayCommandPresenter p;
    p.setViewModel(&vm);
    QVERIFY(p.heroVisible());
    const QVariantMap hero = p.hero();
    QCOMPARE(hero.value("title").toString(), QStringLiteral("Only")); // a blocked task is never the hero
    QTEST(hero.value("pomodoroText").toString(), "pomodoros");
    QTEST(hero.value("minutesText").toString(), "minutes");
    QCOMPARE(hero.value("projectText").toString(), QStringLiteral("#Mobil Uygulama"));
    QCOMPARE(hero.value("focusLabel").toString(), vm.text(QStringLiteral("Start Focus"), QStringLiteral("Odağı Başlat")));
    p.inspectHero();
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(fixedId(1)));
}

void StudioPresentersTest::completedTodayBounds()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // The builder sets the completion time and the status is changed afterwards, so this task is
    // archived but still has a time within today. It stays in the list, as today's work did get
    // done.
    PelkTaskItem archivedToday = TaskBuilder(3, QStringLiteral("archived today")).completed(istanbul(12, 9, 0));
    archivedToday.status = TaskStatus::archived;
    // Done, but with no completion time. There is no telling which day it belongs to, so it is not
    // counted for today.
    PelkTaskItem doneWithoutTime = TaskBuilder(6, QStringLiteral("done, no time")).status(TaskStatus::done);
    // Today runs from midnight up to but not including the next midnight, in Istanbul time.
    // 00:00:00 on the 12th is in and 23:59:59 the day before is out; 23:59:59 on the 12th is in
    // and 00:00:00 on the 13th is out.
    replaceTasks(vm, {
                         TaskBuilder(1, QStringLiteral("at midnight")).completed(istanbul(12, 0, 0)),
                         TaskBuilder(2, QStringLiteral("just before")).completed(istanbul(11, 23, 59, 59)),
                         archivedToday,
                         TaskBuilder(4, QStringLiteral("last second")).completed(istanbul(12, 23, 59, 59)),
                         TaskBuilder(5, QStringLiteral("tomorrow")).completed(istanbul(13, 0, 0)),
                         doneWithoutTime,
                     });
    vm.clearAllFilters();
    vm.setSearchQuery(QStringLiteral("nothing matches this")); // the filters do not apply to the list
    TaskTodayCommandPresenter p;
    TodayCommandUIState &ui = *p.ui();
    p.setViewModel(&vm);
    QCOMPARE(column(*p.completed(), "title"), (QStringList{"at midnight", "archived today", "last second"}));
    QCOMPARE(p.completedTitle(), QStringLiteral("Completed Today (3)"));
    QVERIFY(p.completedVisible());
    const QVariantMap card = p.completed()->get(0);
    QCOMPARE(card.value("toggleSymbol").toString(), QStringLiteral("checkmark.circle.fill"));
    QCOMPARE(card.value("toggleColor").value<QColor>(), PelkGlassTokens::success());
    QCOMPARE(card.value("titleColor").value<QColor>(), PelkGlassTokens::textMuted());
    // The list is folded at first although it has three entries; the count in its title is visible
    // all the same.
    QVERIFY(!ui.showCompletedToday());
    p.toggleCompletedList();
    QVERIFY(ui.showCompletedToday());
    // The check reopens a completed task as to-do.
    p.toggleCompletion(idText(fixedId(1)));
    QCOMPARE(vm.workspace().tasks.first().status, TaskStatus(TaskStatus::todo));
}

void StudioPresentersTest::queueAndBannerFollowFilters()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(PelkLanguage::tr);
    Presenters p(vm);
    // Taken before any filter is set, as the banner's number has to match the unfiltered state
    // here.
    const qsizetype overdue = vm.overdueTasks().size();
    QVERIFY(overdue > 0);
    QVERIFY(p.today.overdueVisible());
    QCOMPARE(p.today.overdueMessage(),
             QStringLiteral("%1 gecikmiş görev var — hepsini tek tıkla bugüne çekmek ister misiniz?").arg(overdue));
    QCOMPARE(p.today.queue()->count(), vm.todayTasksOfFiltered().size());
    QCOMPARE(p.today.queueTitle(), QStringLiteral("Bugünün Uygulama Kuyruğu (%1)").arg(p.today.queue()->count()));
    const QString hero = p.today.hero().value("taskId").toString();

    // "#<project>" narrows the queue to that project; the hero ignores filters.
    vm.setSearchQuery(QStringLiteral("#personal"));
    settle();
    QCOMPARE(column(*p.today.queue(), "title"), (QStringList{"Prepare the investor pitch deck", "Morning yoga"}));
    QCOMPARE(column(*p.today.queue(), "projectText"), (QStringList{"#Personal", "#Personal"}));
    // The hero is compared by identifier with the one read before the search. It may well be a
    // task that the narrowed queue no longer shows.
    QCOMPARE(p.today.hero().value("taskId").toString(), hero);
    QVERIFY(!p.today.overdueVisible());

    // A prerequisite hidden by the filters still blocks its dependant's card.
    vm.clearAllFilters();
    vm.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        for (PelkTaskItem &t : w.tasks)
            if (t.id == demoTaskID(9)) {
                t.isPinnedToday = true; // waits on task 8 (another chain step)
                // Moved into Personal so that the task itself passes the filter set below.
                t.projectID = demoProjectID(3);
            }
    });
    vm.setSelectedProjectFilterID(demoProjectID(3));
    settle();
    const QVariantMap card = rowWithKey(*p.today.queue(), idText(demoTaskID(9)));
    QVERIFY(!card.isEmpty());
    QVERIFY(card.value("blocked").toBool());
    QCOMPARE(card.value("blockedLabel").toString(), QStringLiteral("Bloklu"));
}

void StudioPresentersTest::autoTimeboxSwitchesTabFirst()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Held by pointer because the slot below has to destroy the presenter in the middle of its own
    // call.
    auto presenter = std::make_unique<TaskTodayCommandPresenter>();
    presenter->setViewModel(&vm);
    const QString tomorrow = QStringLiteral("2025-03-13");
    vm.setSelectedDayKey(tomorrow);
    const qsizetype blocksBefore = vm.workspace().timeBlocks.size();
    qsizetype blocksAtSwitch = -1;
    // The context object of the connection. It is declared after the variables the lambda captures
    // and so is destroyed before them, which cuts the connection while they still exist.
    QObject guard;
    connect(&vm, &TaskStudioViewModel::activeTabChanged, &guard, [&] {
        blocksAtSwitch = vm.workspace().timeBlocks.size();
        presenter.reset(); // the tab's view goes away with the switch
    });
    // The unique_ptr is emptied during the call, so the call is made through a plain pointer. The
    // presenter is gone once the tab has switched; anything autoTimeboxDay does after that must
    // not touch its members.
    TaskTodayCommandPresenter *raw = presenter.get();
    raw->autoTimeboxDay();
    QCOMPARE(vm.activeTab(), TaskStudioTab(TaskStudioTab::timebox));
    // The count seen at the switch is the old one, so the tab changes first and the blocks are
    // made after it.
    QCOMPARE(blocksAtSwitch, blocksBefore);
    QVERIFY(vm.workspace().timeBlocks.size() > blocksBefore);
    // New blocks are appended, so those from the old count onwards are the ones this call made.
    for (qsizetype i = blocksBefore; i < vm.workspace().timeBlocks.size(); ++i)
        QCOMPARE(vm.workspace().timeBlocks[i].dayKey, tomorrow); // the selected day, not today
}

// ---- Rebuild discipline ------------------------------------------------------

void StudioPresentersTest::oneChangeRebuildsEachPresenterOnce()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Presenters p(vm);
    // Attached after the presenters have filled themselves, so each count starts from zero with
    // the first change below.
    QSignalSpy main(&p.main, &StudioPresenter::rebuilt);
    QSignalSpy sidebar(&p.sidebar, &StudioPresenter::rebuilt);
    QSignalSpy today(&p.today, &StudioPresenter::rebuilt);
    vm.completeTask(demoTaskID(2));
    settle();
    // Completing a task changes several things the presenters show. One rebuild each means those
    // changes are gathered and not answered one by one.
    QCOMPARE(sidebar.count(), 1);
    QCOMPARE(today.count(), 1);
    QCOMPARE(main.count(), 0); // the header reads no workspace list
    vm.setSearchQuery(QStringLiteral("a"));
    settle();
    QCOMPARE(sidebar.count(), 2);
    QCOMPARE(today.count(), 2);
    vm.setLanguage(PelkLanguage::tr);
    settle();
    // The count is 1 after both the search and the change of language, so the search didn't
    // rebuild the header either. The sidebar and Today count every step and stand at 3.
    QCOMPARE(main.count(), 1);
    QCOMPARE(sidebar.count(), 3);
    QCOMPARE(today.count(), 3);
}

void StudioPresentersTest::selectionChangeRebuildsNoList()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Presenters p(vm);
    // Anything still pending from the start is worked off here, before the spies could count it.
    settle();
    QSignalSpy sidebar(&p.sidebar, &StudioPresenter::rebuilt);
    QSignalSpy today(&p.today, &StudioPresenter::rebuilt);
    QSignalSpy reset(p.today.queue(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(p.today.queue(), &QAbstractItemModel::dataChanged);
    p.today.selectTask(idText(demoTaskID(1)));
    p.today.selectTask(idText(demoTaskID(2)));
    settle();
    QCOMPARE(sidebar.count(), 0);
    QCOMPARE(today.count(), 0);
    QCOMPARE(reset.count(), 0);
    // First selection: one row; second: the old and the new row.
    QCOMPARE(changed.count(), 3);
    const QList<int> selectionRoles{TaskRowCard::SelectedRole, TaskRowCard::FillColorRole, TaskRowCard::BorderColorRole};
    // The third argument of dataChanged is the list of roles. An empty list would mean that every
    // role may have changed and the whole card be redrawn, so it must not be empty.
    for (const QList<QVariant> &args : changed) {
        const auto roles = args.at(2).value<QList<int>>();
        QVERIFY(!roles.isEmpty());
        for (const int role : roles)
            QVERIFY2(selectionRoles.contains(role), qPrintable(QString::number(role)));
    }
}

// What a screen reader is told of a task and of the controls acting on it:
// the row reads title, project, priority and due date (the day in Istanbul,
// not in UTC), a completed task says so, and a control names its task.
void StudioPresentersTest::accessibleNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("task");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("complete");
    QTest::addColumn<QString>("picker");
    // The picker text is the same in completed rows too: it is put together from the label and
    // value passed in, not from the task's status.
    QTest::newRow("en")
        << QStringLiteral("en") << 1 << false
        << QStringLiteral("Finalize landing page copy, project Website Relaunch, Urgent priority, due 12 March")
        << QStringLiteral("Complete “Finalize landing page copy”") << QStringLiteral("Status: To Do");
    QTest::newRow("tr")
        << QStringLiteral("tr") << 1 << false
        << QStringLiteral("Finalize landing page copy, proje Website Relaunch, öncelik Acil, son tarih 12 Mart")
        << QStringLiteral("“Finalize landing page copy” görevini tamamla") << QStringLiteral("Durum: Yapılacak");
    QTest::newRow("en, completed")
        << QStringLiteral("en") << 1 << true
        << QStringLiteral("Finalize landing page copy, project Website Relaunch, Urgent priority, due 12 March, completed")
        << QStringLiteral("Reopen “Finalize landing page copy”") << QStringLiteral("Status: To Do");
}

void StudioPresentersTest::accessibleNames()
{
    QFETCH(QString, language);
    QFETCH(int, task);
    QFETCH(bool, completed);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    const QUuid id = demoTaskID(task);
    if (completed)
        vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
            for (PelkTaskItem &t : w.tasks)
                if (t.id == id)
                    t.status = TaskStatus::done;
        });
    MainTaskStudioPresenter p;
    p.setViewModel(&vm);
    QTEST(p.taskAccessibleName(CoreFormat::uuidText(id)), "row");
    QTEST(p.taskActionName(completed ? QStringLiteral("reopen") : QStringLiteral("complete"),
                           QStringLiteral("Finalize landing page copy")),
          "complete");
    // The picker's label and value are translated by the caller, so the test passes both in the
    // row's language and checks how the two are joined.
    const QString status = vm.text(QStringLiteral("Status"), QStringLiteral("Durum"));
    const QString todo = vm.text(TaskStatus(TaskStatus::todo).labelEN(), TaskStatus(TaskStatus::todo).labelTR());
    QTEST(p.pickerAccessibleName(status, todo), "picker");
    // A task no longer there has no name; an unknown action keeps the title.
    QCOMPARE(p.taskAccessibleName(QStringLiteral("00000000-0000-4000-8000-000000000000")), QString());
    QCOMPARE(p.taskActionName(QStringLiteral("juggle"), QStringLiteral("T")), QStringLiteral("T"));
}

QTEST_MAIN(StudioPresentersTest)
#include "tst_studio_presenters.moc"
