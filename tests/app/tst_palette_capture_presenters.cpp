// The quick-capture panel's and the command palette's presenters over the
// demo workspace and small built ones, in English and Turkish, clock pinned
// in Istanbul: the palette's candidates, their actions, the ranking, Enter,
// and the capture line's chips and submit.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"

#include "presenters/TaskCommandPalettePresenter.h"
#include "viewlogic/PaletteCommandCatalogue.h"
#include "presenters/TaskQuickCapturePresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "util/CoreFormat.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;

namespace {

// The key matches the identifier the catalogue gives a task's entry, "task." followed by the uuid
// as CoreFormat writes it. The tests compare these keys as plain text, so both sides have to use
// the same uuid format.
QString taskKey(const QUuid &id)
{
    return QStringLiteral("task.") + CoreFormat::uuidText(id);
}

// Reduces candidates to their identifiers in list order, so one QCOMPARE checks both which entries
// are there and how they are arranged.
QStringList ids(const QList<PaletteCommandCandidate> &list)
{
    QStringList out;
    for (const PaletteCommandCandidate &c : list)
        out << c.id;
    return out;
}

// `open` open tasks "Task 1" … in workspace order, each after one done and
// before one archived task every fifth place.
QList<PelkTaskItem> openTasks(int open)
{
    // Identifiers run from 1 for open tasks, from 1005 for done ones and from 2005 for archived
    // ones, so they stay distinct up to a thousand open tasks. With `open` at 40 the list holds 40
    // open, 8 done and 8 archived tasks, 56 in all.
    QList<PelkTaskItem> tasks;
    for (int i = 1; i <= open; ++i) {
        // At i = 5 the order is Done 5, Task 5, Archived 5. A reader of this list that forgets to
        // skip closed tasks therefore goes wrong within the first seven entries.
        if (i % 5 == 0)
            tasks << TaskBuilder(1000 + i, QStringLiteral("Done %1").arg(i)).completed(demoNow().addDays(-1)).build();
        tasks << TaskBuilder(i, QStringLiteral("Task %1").arg(i)).build();
        if (i % 5 == 0)
            tasks << TaskBuilder(2000 + i, QStringLiteral("Archived %1").arg(i)).status(TaskStatus::archived).build();
    }
    return tasks;
}

// Brings undo and redo to the wanted states with demo task completions.
void setHistory(TaskStudioViewModel &vm, bool undo, bool redo)
{
    // Undoing the later of two completions leaves one of each.
    if (undo)
        vm.completeTask(demoTaskID(2));
    // This comes after the completion of task 2, so the undo takes back task 3 alone. With both
    // flags set, task 2 ends up completed and task 3 open again, ready to be redone.
    if (redo) {
        vm.completeTask(demoTaskID(3));
        vm.undo();
    }
    // With both flags false nothing was written, and these checks confirm that the fixture starts
    // with an empty history. A failed QCOMPARE returns from this helper only; the calling test is
    // marked as failed but carries on.
    QCOMPARE(vm.canUndo(), undo);
    QCOMPARE(vm.canRedo(), redo);
}

// A palette presenter bound to a view model, together with what the tests watch on it: its
// dismissal signal and its row model. The view model is passed by reference and has to outlive
// this object.
struct Palette {
    explicit Palette(TaskStudioViewModel &vm) : dismissed(&presenter, &TaskCommandPalettePresenter::dismissRequested)
    {
        presenter.setViewModel(&vm);
        // The tester checks the row model's signals and indexes on every change while the palette
        // lives, and reports a broken model contract as a failure of the running test. It is made
        // after the view model is set, so it watches the changes that follow.
        tester = std::make_unique<QAbstractItemModelTester>(presenter.rows(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Goes through the UI state rather than the presenter. The rows are ranked before this
    // returns, so a test can read them without running the event loop.
    void type(const QString &query) { ui.setQuery(query); }
    QStringList rowIds() const { return column(*presenter.rows(), "id"); }

    // Members are initialised in the order they are declared: the presenter must come before `ui`,
    // which refers to its state, and before `dismissed`, which connects to its signal. Destruction
    // runs the other way, so the tester and the spy go before the presenter they watch.
    TaskCommandPalettePresenter presenter;
    CommandPaletteUIState &ui = *presenter.ui();
    QSignalSpy dismissed;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The same arrangement as Palette for the quick-capture presenter, with the model tester on the
// chips. The declaration order matters here for the same reasons.
struct Capture {
    explicit Capture(TaskStudioViewModel &vm) : dismissed(&presenter, &TaskQuickCapturePresenter::dismissRequested)
    {
        presenter.setViewModel(&vm);
        tester = std::make_unique<QAbstractItemModelTester>(presenter.chips(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QStringList chipTexts() const { return column(*presenter.chips(), "text"); }

    TaskQuickCapturePresenter presenter;
    QuickCaptureUIState &ui = *presenter.ui();
    QSignalSpy dismissed;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The order is part of what is tested: these seven followed by the six of kNavigation are the
// thirteen fixed entries as the catalogue lists them, with undo and redo taken out.
const QStringList kCommands{"act.focusNext", "act.miniMode", "act.autoTimebox", "act.shutdown",
                            "act.focusHUD",  "act.focusShield", "act.syncRules"};
const QStringList kNavigation{"nav.today", "nav.board", "nav.timebox", "nav.matrix", "nav.projects", "nav.analytics"};

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot whose name ends in _data
// is not run as a test but fills the table for the slot it is named after, which then runs once
// per row. Each test builds its own StudioFixture, so tasks, history and language do not carry
// over from one row to the next.
class PaletteCapturePresentersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueHead_data();
    void catalogueHead();
    void fixedEntries_data();
    void fixedEntries();
    void firstThirtyOpenTasks();
    void taskSubtitles_data();
    void taskSubtitles();
    void actions_data();
    void actions();
    void taskEntrySwitchesOnlyFromHiddenDrawerTabs_data();
    void taskEntrySwitchesOnlyFromHiddenDrawerTabs();
    void unknownOrUnshownIdsRunNothing();

    void ranking_data();
    void ranking();
    void enterRunsTopRowOrCreates_data();
    void enterRunsTopRowOrCreates();
    void equalScoresKeepOrderAndCutAtSixteen();
    void rowsFollowViewModelWhileOpen();

    void chips_data();
    void chips();
    void chipsFollowPomodoroLength();
    void switchLabel_data();
    void switchLabel();
    void captureSubmit_data();
    void captureSubmit();
};

// ---- Catalogue -------------------------------------------------------------

void PaletteCapturePresentersTest::catalogueHead_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<bool>("redo");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QString>("firstTitle");
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
        const bool en = language == QStringLiteral("en");
        const QString focusNext = en ? "Focus Next Best Task in PelkFocus" : "En Öncelikli Görevde PelkFocus Başlat";
        const QString undo = en ? "Undo Last Workspace Action" : "Son İşlemi Geri Al";
        QTest::addRow("%s, no history", qPrintable(language))
            << language << false << false << QStringList{"act.focusNext", "act.miniMode", "act.autoTimebox"} << focusNext;
        // Undo goes in front of everything. Redo stands second whether or not undo is there:
        // behind act.undo if it is, otherwise behind act.focusNext, as the next row shows.
        QTest::addRow("%s, undo only", qPrintable(language))
            << language << true << false << QStringList{"act.undo", "act.focusNext", "act.miniMode"} << undo;
        QTest::addRow("%s, redo only", qPrintable(language))
            << language << false << true << QStringList{"act.focusNext", "act.redo", "act.miniMode"} << focusNext;
        QTest::addRow("%s, both", qPrintable(language))
            << language << true << true << QStringList{"act.undo", "act.redo", "act.focusNext"} << undo;
    }
}

void PaletteCapturePresentersTest::catalogueHead()
{
    QFETCH(QString, language);
    QFETCH(bool, undo);
    QFETCH(bool, redo);
    QFETCH(QStringList, head);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    setHistory(vm, undo, redo);
    vm.setLanguageCode(language);
    // The two colours are the accent and the focus accent that the catalogue hands on to its
    // entries. They have no influence on the order tested here.
    const QList<PaletteCommandCandidate> list = PaletteCommandCatalogue::candidates(vm, Qt::red, Qt::green);
    QCOMPARE(ids(list).mid(0, 3), head);
    QTEST(list.first().title, "firstTitle");
    // The thirteen fixed entries keep their order around the history entries.
    QStringList fixed = ids(list);
    fixed.removeAll(QStringLiteral("act.undo"));
    fixed.removeAll(QStringLiteral("act.redo"));
    QCOMPARE(fixed.mid(0, 13), kCommands + kNavigation);
    // The expected size counts every task that is not completed, without the limit of thirty that
    // firstThirtyOpenTasks checks. It therefore holds only while the demo workspace has no more
    // than thirty open tasks.
    qsizetype open = 0;
    for (const PelkTaskItem &t : vm.workspace().tasks)
        open += t.status.isCompleted() ? 0 : 1;
    QCOMPARE(list.size(), 13 + int(undo) + int(redo) + open);
}

void PaletteCapturePresentersTest::fixedEntries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("subtitleEN");
    QTest::addColumn<QString>("titleTR");
    // These two must equal the colours that fixedEntries passes to the catalogue. Being plain red
    // and green, they show which of the two arguments an entry took its tint from.
    const QColor accent(Qt::red);
    const QColor focus(Qt::green);
    const QColor warning = PelkGlassTokens::warning();
    const QColor violet = PelkProductPalette(PelkProductPalette::deepViolet).accentColor();
    // The identifier doubles as the row's name, so a failure names the entry at fault. The text
    // goes through fromUtf8 because the Turkish titles hold letters outside ASCII.
    const auto row = [](const char *id, const char *symbol, const QColor &tint, const char *shortcut, const char *sub,
                        const char *titleTR) {
        QTest::newRow(id) << QString::fromUtf8(id) << QString::fromUtf8(symbol) << tint << QString::fromUtf8(shortcut)
                          << QString::fromUtf8(sub) << QString::fromUtf8(titleTR);
    };
    row("act.undo", "arrow.uturn.backward", warning, "Ctrl+Z", "Restore previous snapshot", "Son İşlemi Geri Al");
    row("act.redo", "arrow.uturn.forward", warning, "Ctrl+Shift+Z", "Reapply undone change", "Son İşlemi Yinele");
    row("act.focusNext", "flame.fill", focus, "Ctrl+Shift+F", "Dispatches top actionable task to PelkFocus Mini HUD",
        "En Öncelikli Görevde PelkFocus Başlat");
    row("act.miniMode", "rectangle.compress.vertical", accent, "Ctrl+Shift+M",
        "Hide full Studio and keep compact floating dock", "PelkTask Mini Eşlikçi Moduna Geç");
    row("act.autoTimebox", "wand.and.stars", accent, "Ctrl+Shift+B",
        "Slots top unblocked tasks into free hours with 10m break buffers", "Bugünü Otomatik Zaman Blokla (Auto-Timebox)");
    row("act.shutdown", "moon.stars.fill", violet, "Ctrl+Shift+D",
        "Review today's wins, rollover unfinished tasks & copy standup", "Gün Sonu Kapanış & Yarın Planı Ritüelini Aç");
    row("act.focusHUD", "timer", focus, "", "Opens floating countdown HUD without full PelkFocus window",
        "PelkFocus Mini HUD'unu Çağır");
    row("act.focusShield", "lock.shield.fill", warning, "", "Engage or release distraction lock remotely",
        "PelkFocus Uygulama & Domain Kalkanını Aç/Kapat");
    row("act.syncRules", "arrow.triangle.2.circlepath", focus, "", "Pushes project filters & hourly rates into PelkFocus",
        "Projeleri PelkFocus Takip Kurallarına Eşitle");
    row("nav.today", "sun.max.fill", accent, "Ctrl+1", "Navigation", "Bugün Komuta Merkezine Git");
    row("nav.board", "rectangle.split.3x1.fill", accent, "Ctrl+2", "Navigation", "Kanban & Sprint Panosuna Git");
    row("nav.timebox", "calendar.day.timeline.left", accent, "Ctrl+3", "Navigation", "Zaman Bloklama Takvimine Git");
    row("nav.matrix", "square.grid.2x2.fill", accent, "Ctrl+4", "Navigation", "Eisenhower Öncelik Matrisine Git");
    row("nav.projects", "folder.fill", accent, "Ctrl+5", "Navigation", "Projeler & Bağımlılıklara Git");
    row("nav.analytics", "chart.bar.xaxis", accent, "Ctrl+6", "Navigation", "Analitik & 84 Günlük Isı Haritasına Git");
}

void PaletteCapturePresentersTest::fixedEntries()
{
    QFETCH(QString, id);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Undo and redo are listed only while there is something to undo or redo. Both are made
    // available here so that the rows for act.undo and act.redo find their entries.
    setHistory(vm, true, true);
    // Gives back an empty candidate if the identifier is not in the list. That is why the
    // identifier is compared first below: a missing entry then fails as missing and not as a wrong
    // symbol or tint.
    const auto find = [&](const QList<PaletteCommandCandidate> &list) {
        for (const PaletteCommandCandidate &c : list)
            if (c.id == id)
                return c;
        return PaletteCommandCandidate{};
    };
    const PaletteCommandCandidate en = find(PaletteCommandCatalogue::candidates(vm, Qt::red, Qt::green));
    QCOMPARE(en.id, id);
    QTEST(en.symbol, "symbol");
    QTEST(en.tint, "tint");
    QTEST(en.shortcut, "shortcut");
    QTEST(en.subtitle, "subtitleEN");
    vm.setLanguageCode(QStringLiteral("tr"));
    const PaletteCommandCandidate tr = find(PaletteCommandCatalogue::candidates(vm, Qt::red, Qt::green));
    QTEST(tr.title, "titleTR");
    // Shortcuts are the same in both languages.
    QCOMPARE(tr.shortcut, en.shortcut);
    // Holds in both directions: a navigation entry must have the translated subtitle "Gezinme",
    // and an entry of another kind must not have it.
    QCOMPARE(tr.subtitle == QStringLiteral("Gezinme"), id.startsWith(QStringLiteral("nav.")));
}

// The limit of thirty has to count open tasks, after the done and archived ones are dropped.
// Cutting the workspace list first would leave too few: its first 30 places hold four groups of
// seven with 20 open tasks, then Task 21 and Task 22, so 22 in all.
void PaletteCapturePresentersTest::firstThirtyOpenTasks()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    replaceTasks(vm, openTasks(40));
    const QList<PaletteCommandCandidate> list = PaletteCommandCatalogue::candidates(vm, Qt::red, Qt::green);
    // Exactly 13 entries come before the tasks, so replaceTasks must leave nothing to undo; an
    // act.undo entry would make it 14 and shift the comparison from index 13 as well.
    QCOMPARE(list.size(), 13 + 30);
    QStringList expected;
    for (int i = 1; i <= 30; ++i)
        expected << taskKey(fixedId(i));
    QCOMPARE(ids(list).mid(13), expected);
    QCOMPARE(list.at(13).title, QStringLiteral("Task 1"));
    QCOMPARE(list.at(13).symbol, QStringLiteral("checkmark.circle"));
    QCOMPARE(list.at(13).shortcut, QString());
}

// The subtitle joins the priority, the minutes left and the project's name. Estimates are in
// minutes and tracked time in seconds, hence the `* 60` in the rows: 60 minutes less 20 * 60
// seconds leaves "~40m".
void PaletteCapturePresentersTest::taskSubtitles_data()
{
    QTest::addColumn<PelkTaskItem>("task");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QColor>("tint");
    const QUuid website = demoProjectID(1);
    QTest::newRow("urgent, 20 of 60 tracked, project")
        << TaskBuilder(1, "Ship").priority(TaskPriority::urgent).estimate(60).tracked(20 * 60).project(website).build()
        << "P1 · ~40m · #Website Relaunch" << QColor(0xFF647C);
    QTest::newRow("low, no project") << TaskBuilder(2, "Tidy").priority(TaskPriority::low).estimate(5).build()
                                     << "P4 · ~5m" << QColor(0x8BA3C7);
    // Two minutes are left of the hour, and the subtitle raises that to its least value of 5.
    QTest::newRow("58 tracked of 60 never under 5")
        << TaskBuilder(3, "Nearly").priority(TaskPriority::high).estimate(60).tracked(58 * 60).build() << "P2 · ~5m"
        << QColor(0xFFB84D);
    // No project has this identifier, so the project part is left out along with its separator.
    // The "P3" and "~30m" here are what TaskBuilder gives a task when the row sets neither
    // priority nor estimate.
    QTest::newRow("dangling project") << TaskBuilder(4, "Orphan").project(fixedId(999)).build() << "P3 · ~30m"
                                      << QColor(0x5CC4FF);
    QTest::newRow("archived project still named")
        << TaskBuilder(5, "Old").project(demoProjectID(4)).build() << "P3 · ~30m · #Legacy Portal" << QColor(0x5CC4FF);
}

void PaletteCapturePresentersTest::taskSubtitles()
{
    QFETCH(PelkTaskItem, task);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Only the tasks are replaced. The demo projects stay, which is how the rows with a demo
    // project can expect its name in the subtitle.
    replaceTasks(vm, {task});
    // Both languages are held to the same expected subtitle and tint, since nothing in a task's
    // entry is translated.
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
        vm.setLanguageCode(language);
        // Tasks follow the fixed entries and the workspace holds just this one, so its entry is
        // the last.
        const PaletteCommandCandidate entry = PaletteCommandCatalogue::candidates(vm, Qt::red, Qt::green).last();
        QCOMPARE(entry.id, taskKey(task.id));
        QCOMPARE(entry.title, task.title);
        QTEST(entry.subtitle, "subtitle");
        QTEST(entry.tint, "tint");
    }
}

void PaletteCapturePresentersTest::actions_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tab");      // the active tab after the action; "" = unchanged (today)
    QTest::addColumn<QString>("effect");   // what else must have happened, checked below
    // The first element is spelled out as a std::pair to fix the list's type; the braced ones
    // after it convert to that type.
    for (const auto &[id, tab] : {std::pair{"nav.today", "today"}, {"nav.board", "board"}, {"nav.timebox", "timebox"},
                                  {"nav.matrix", "matrix"}, {"nav.projects", "projects"}, {"nav.analytics", "analytics"}})
        QTest::newRow(id) << id << tab << "";
    // The tab is compared exactly as written, so a row whose action leaves the tab alone still has
    // to name "today", the tab the studio starts on.
    QTest::newRow("act.undo") << "act.undo" << "today" << "undone";
    QTest::newRow("act.redo") << "act.redo" << "today" << "redone";
    QTest::newRow("act.focusNext") << "act.focusNext" << "today" << "focus";
    QTest::newRow("act.miniMode with callback") << "act.miniMode" << "today" << "mini";
    // The same action as the row above, but with no callback set. It must do nothing beyond
    // closing the palette. The test recognises this row by its name, so the two have to be changed
    // together.
    QTest::newRow("act.miniMode without callback") << "act.miniMode" << "today" << "nothing";
    QTest::newRow("act.autoTimebox") << "act.autoTimebox" << "timebox" << "timeboxed";
    QTest::newRow("act.shutdown") << "act.shutdown" << "today" << "shutdown";
    QTest::newRow("act.focusHUD") << "act.focusHUD" << "today" << "hud";
    QTest::newRow("act.focusShield") << "act.focusShield" << "today" << "shield";
    QTest::newRow("act.syncRules") << "act.syncRules" << "today" << "sync";
}

void PaletteCapturePresentersTest::actions()
{
    QFETCH(QString, id);
    QFETCH(QString, tab);
    QFETCH(QString, effect);
    StudioFixture f;
    // The bridge takes the probe's answer when it is refreshed, so the flag has to be set before
    // the refresh for PelkFocus to count as installed.
    f.siblingProbe->installed = true;
    TaskStudioViewModel &vm = f.viewModel();
    vm.focusBridge()->refreshPelkFocusStatus();
    int miniCalls = 0;
    if (QTest::currentDataTag() != QStringLiteral("act.miniMode without callback"))
        vm.onSwitchToMiniCompanionRequested = [&] { ++miniCalls; };
    // Task 2 completed (to undo), task 3's completion undone (to redo).
    setHistory(vm, true, true);
    // Taken after the history was set up, so a difference from it comes from the action alone and
    // not from the completions made for undo and redo.
    const TaskWorkspaceSnapshot before = vm.workspace();
    const std::optional<PelkTaskItem> best = vm.nextBestTask();
    QVERIFY(best);
    // Drops whatever the preparation sent, because the checks below compare the complete list of
    // commands and not just its last one.
    f.commandSender->calls.clear();
    Palette p(vm);
    p.presenter.run(id);
    // Running a shown entry closes the palette exactly once, even for mini mode with no callback
    // behind it.
    QCOMPARE(p.dismissed.count(), 1);
    QCOMPARE(vm.activeTabText(), tab);

    // Looks the task up afresh in the current workspace, since `before` keeps the state from
    // before the action. An identifier that is not found reads as inbox.
    const auto statusOf = [&](const QUuid &task) {
        for (const PelkTaskItem &t : vm.workspace().tasks)
            if (t.id == task)
                return t.status;
        return TaskStatus(TaskStatus::inbox);
    };
    // Read straight after the action without running the event loop, so the mini HUD and project
    // rule commands must have been sent by the time run() returns. The shield command may come
    // later, which is why its check polls the sender instead.
    QList<PelkSuiteCommandKind> commands = f.commandSender->kinds();
    // setHistory left task 2 completed and task 3 open. Task 2 may reopen only through undo, and
    // task 3 may become completed only through redo; any other action has to leave both as they
    // were.
    QVERIFY(statusOf(demoTaskID(2)).isCompleted() != (effect == QStringLiteral("undone")));
    QCOMPARE(statusOf(demoTaskID(3)).isCompleted(), effect == QStringLiteral("redone"));
    if (effect == QStringLiteral("focus")) {
    } else if (effect == QStringLiteral("focus")) {
        QCOMPARE(statusOf(best->id), TaskStatus(TaskStatus::inProgress));
        QVERIFY(commands.contains(PelkSuiteCommandKind::focusStartTaskSession) || vm.focusBridge()->standaloneTaskID() == best->id);
    } else if (effect == QStringLiteral("timeboxed")) {
        // Whether blocks can be placed depends on the free hours left in the day. Either new
        // blocks or an error toast is accepted, but some toast has to tell the user what happened.
        QVERIFY(vm.workspace().timeBlocks.size() > before.timeBlocks.size() || vm.toastIsError());
        QVERIFY(!vm.toastMessageText().isEmpty());
    } else if (effect == QStringLiteral("shutdown")) {
        QVERIFY(vm.isPresentingDailyShutdown());
    } else if (effect == QStringLiteral("hud")) {
        QCOMPARE(commands, QList<PelkSuiteCommandKind>{PelkSuiteCommandKind::focusOpenMiniHUD});
    } else if (effect == QStringLiteral("shield")) {
        // The palette closed without waiting for the outcome.
        QTRY_COMPARE(f.commandSender->kinds(), QList<PelkSuiteCommandKind>{PelkSuiteCommandKind::focusToggleShield});
    } else if (effect == QStringLiteral("sync")) {
        QCOMPARE(commands, QList<PelkSuiteCommandKind>{PelkSuiteCommandKind::focusSyncProjectRules});
        QVERIFY(vm.toastMessageText().startsWith(QStringLiteral("Synced ")));
    }
    // The callback runs once for mini mode and not at all for other actions, though it is set for
    // those too.
    QCOMPARE(miniCalls, effect == QStringLiteral("mini") ? 1 : 0);
    // Only the operations named change the workspace.
    if (effect.isEmpty() || effect == QStringLiteral("mini") || effect == QStringLiteral("nothing")
        || effect == QStringLiteral("shutdown") || effect == QStringLiteral("hud") || effect == QStringLiteral("shield"))
        QCOMPARE(vm.workspace().tasks, before.tasks);
}

void PaletteCapturePresentersTest::taskEntrySwitchesOnlyFromHiddenDrawerTabs_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Choosing a task from analytics or settings moves to today; from the other tabs listed here
    // the selection changes and the tab stays.
    QTest::newRow("analytics") << "analytics" << "today";
    QTest::newRow("settings") << "settings" << "today";
    QTest::newRow("board") << "board" << "board";
    QTest::newRow("timebox") << "timebox" << "timebox";
    QTest::newRow("today") << "today" << "today";
}

void PaletteCapturePresentersTest::taskEntrySwitchesOnlyFromHiddenDrawerTabs()
{
    QFETCH(QString, from);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTabText(from);
    Palette p(vm);
    p.type(QStringLiteral("investor pitch"));
    // submit() runs the top row, so the task has to be ranked first for the checks below to mean
    // anything. value(0) gives an empty string if there are no rows, which fails the comparison
    // rather than reading past the end.
    QCOMPARE(p.rowIds().value(0), taskKey(demoTaskID(30)));
    p.presenter.submit();
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(demoTaskID(30)));
    QTEST(vm.activeTabText(), "to");
    QCOMPARE(p.dismissed.count(), 1);
}

void PaletteCapturePresentersTest::unknownOrUnshownIdsRunNothing()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // The catalogue reports by its result whether it knew the identifier. An unknown action and a
    // task key whose uuid cannot be read are both refused.
    QVERIFY(!PaletteCommandCatalogue::run(vm, QStringLiteral("act.nothing")));
    QVERIFY(!PaletteCommandCatalogue::run(vm, QStringLiteral("task.not-a-uuid")));
    Palette p(vm);
    // Leaves the board entry and drops nav.analytics, which the catalogue itself would still run.
    // The presenter accepts only identifiers among its current rows, and an identifier it refuses
    // does not close the palette either.
    p.type(QStringLiteral("board"));
    // A real command that the query filtered out is not reachable from the palette.
    p.presenter.run(QStringLiteral("nav.analytics"));
    QCOMPARE(vm.activeTabText(), QStringLiteral("today"));
    QCOMPARE(p.dismissed.count(), 0);
}

// ---- Ranking ---------------------------------------------------------------

void PaletteCapturePresentersTest::ranking_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("head");     // the first rows
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("quickAdd");     // "" while hidden
    // Thirteen fixed entries and the first three demo tasks make up the sixteen rows that the
    // palette shows at most. The quick-add row is hidden while there is nothing to create from.
    QTest::newRow("empty: first 16 in order")
        << "" << (kCommands + kNavigation + QStringList{taskKey(demoTaskID(1)), taskKey(demoTaskID(2)), taskKey(demoTaskID(3))})
        << 16 << "";
    QTest::newRow("spaces and line breaks are empty")
        << " \t\n " << (kCommands + kNavigation).mid(0, 3) << 16 << "";
    // A count of -1 leaves the number of rows unchecked, because other demo tasks may match as
    // well; the row is about which entries come first.
    QTest::newRow("board: navigation first, ties in order")
        << "board" << QStringList{"nav.board", taskKey(demoTaskID(13))} << -1 << "Create task: \"board\"";
    // The word matches the navigation entries by their subtitle, not their title, and the six tie
    // and so keep the catalogue's order.
    QTest::newRow("navigation keeps the six") << "navigation" << kNavigation << 6 << "Create task: \"navigation\"";
    QTest::newRow("no match: only quick add") << "zzqx" << QStringList{} << 0 << "Create task: \"zzqx\"";
    QTest::newRow("query trimmed in the row") << "  zzqx \n" << QStringList{} << 0 << "Create task: \"zzqx\"";
}

void PaletteCapturePresentersTest::ranking()
{
    QFETCH(QString, query);
    QFETCH(QStringList, head);
    QFETCH(int, count);
    QFETCH(QString, quickAdd);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Palette p(vm);
    p.type(query);
    QCOMPARE(p.rowIds().mid(0, head.size()), head);
    if (count >= 0)
        QCOMPARE(p.presenter.rows()->count(), count);
    QCOMPARE(p.presenter.quickAddVisible(), !quickAdd.isEmpty());
    if (!quickAdd.isEmpty())
        QCOMPARE(p.presenter.quickAddText(), quickAdd);
    // The model is the ranked list, score for score.
    const QList<PaletteCommandItem> &ranked = p.presenter.rankedCommands();
    // The ranked list and the row model must run in step, index for index, since one is what the
    // presenter ranks and the other is what the view shows.
    QCOMPARE(ranked.size(), p.presenter.rows()->count());
    for (int i = 0; i < ranked.size(); ++i) {
        // A row with no match at all would score below 1 and has no place here. This also holds
        // for the empty query, whose rows still carry a positive score.
        QVERIFY(ranked[i].score >= 1);
        QCOMPARE(p.presenter.rows()->get(i).value(QStringLiteral("score")).toLongLong(), ranked[i].score);
        if (i > 0)
            QVERIFY(ranked[i - 1].score >= ranked[i].score);
    }
    if (query == QStringLiteral("navigation"))
        QCOMPARE(ranked.first().score, 100); // "Navigation" 200, halved

    vm.setLanguageCode(QStringLiteral("tr"));
    // A change in the view model is gathered up and ranked later from the event loop. Flushing
    // does that work now, so the texts below are already Turkish.
    p.presenter.flushPendingRebuild();
    // Compared with the query as typed, spaces and line breaks included: trimming applies to
    // matching and to the quick-add text, and never writes back into the field.
    QCOMPARE(p.ui.query(), query);
    if (!quickAdd.isEmpty())
        QVERIFY(p.presenter.quickAddText().startsWith(QStringLiteral("Yeni görev oluştur: \"")));
    QCOMPARE(p.presenter.quickAddTag(), QStringLiteral("Doğal Dil"));
}

void PaletteCapturePresentersTest::enterRunsTopRowOrCreates_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QString>("outcome");
    // Enter on an empty query runs the top row of the unfiltered list. That is act.undo if there
    // is something to undo, and act.focusNext if not.
    QTest::newRow("empty with undo runs undo") << "" << true << "undone";
    QTest::newRow("empty without undo focuses next") << "" << false << "focus";
    QTest::newRow("board runs the board, not the quick add") << "board" << false << "board";
    // With no row to run, Enter falls back to creating a task from the trimmed query.
    QTest::newRow("no match creates a task") << "  zzqx  " << false << "created";
}

void PaletteCapturePresentersTest::enterRunsTopRowOrCreates()
{
    QFETCH(QString, query);
    QFETCH(bool, undo);
    QFETCH(QString, outcome);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    if (undo)
        vm.completeTask(demoTaskID(3));
    const qsizetype tasks = vm.workspace().tasks.size();
    const std::optional<PelkTaskItem> best = vm.nextBestTask();
    Palette p(vm);
    p.type(query);
    p.presenter.submit();
    QCOMPARE(p.dismissed.count(), 1);
    if (outcome == QStringLiteral("undone")) {
        // The completion was the only step in the history, so after undoing it there is nothing
        // left to undo. It also shows that running the entry does not record a step of its own.
        QVERIFY(!vm.canUndo());
        QVERIFY(vm.canRedo());
    } else if (outcome == QStringLiteral("focus")) {
        QVERIFY(best);
        // Nothing set the probe to installed here, so the session runs in the bridge's own timer,
        // which names the task it is timing.
        QCOMPARE(vm.focusBridge()->standaloneTaskID(), std::optional<QUuid>(best->id));
    } else if (outcome == QStringLiteral("board")) {
        QCOMPARE(vm.activeTabText(), QStringLiteral("board"));
        QCOMPARE(vm.workspace().tasks.size(), tasks);
    } else {
        QCOMPARE(vm.workspace().tasks.size(), tasks + 1);
        // A new task goes to the front of the workspace list, so the first one is the one just
        // created.
        const PelkTaskItem created = vm.workspace().tasks.first();
        QCOMPARE(created.title, QStringLiteral("zzqx"));
        QCOMPARE(created.status, TaskStatus(TaskStatus::todo));
        QVERIFY(created.isPinnedToday);
        QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(created.id));
    }

    // The quick-add row creates from the query even while a row matches.
    Palette again(vm);
    // "Board" also matches nav.board, which Enter would run. createFromQuery skips the rows and
    // creates the task, with the outer spaces and the line break trimmed and the capital letter
    // kept.
    again.type(QStringLiteral(" Board \n"));
    again.presenter.createFromQuery();
    QCOMPARE(again.dismissed.count(), 1);
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Board"));
}

void PaletteCapturePresentersTest::equalScoresKeepOrderAndCutAtSixteen()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    replaceTasks(vm, openTasks(40));
    Palette p(vm);
    // Every task title contains "task": 100 each; no fixed title does.
    p.type(QStringLiteral("Task"));
    QStringList expected;
    // Thirty tasks are candidates and sixteen rows are shown, so ties have to be sorted stably
    // before the cut. Otherwise a later task could push out an earlier one.
    for (int i = 1; i <= 16; ++i)
        expected << taskKey(fixedId(i));
    QCOMPARE(p.rowIds(), expected);
    // The 31st open task is not a candidate, whatever is typed.
    p.type(QStringLiteral("Task 31"));
    QVERIFY(!p.rowIds().contains(taskKey(fixedId(31))));
    p.type(QStringLiteral("Task 30"));
    QCOMPARE(p.rowIds().value(0), taskKey(fixedId(30)));
}

void PaletteCapturePresentersTest::rowsFollowViewModelWhileOpen()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Palette p(vm);
    // Connected after the palette was built, so the ranking done while setting it up is not
    // counted.
    QSignalSpy rebuilt(&p.presenter, &TaskCommandPalettePresenter::rebuilt);
    QCOMPARE(p.rowIds().value(0), QStringLiteral("act.focusNext"));
    // One write announces several things; the rows are ranked once for it.
    vm.completeTask(demoTaskID(1));
    // Delivers the ranking that the completion put off. The write can send several change signals,
    // yet they have to end in a single rebuild.
    QCoreApplication::processEvents();
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(p.rowIds().value(0), QStringLiteral("act.undo"));
    QVERIFY(!p.rowIds().contains(taskKey(demoTaskID(1))));
    // Every keystroke ranks at once.
    p.type(QStringLiteral("g"));
    // Two without running the event loop in between: typing does not wait, unlike a change in the
    // view model.
    QCOMPARE(rebuilt.count(), 2);
    vm.setLanguageCode(QStringLiteral("tr"));
    QCoreApplication::processEvents();
    QCOMPARE(rebuilt.count(), 3);
    QCOMPARE(p.presenter.placeholder(), QStringLiteral("Komut yazın, göreve atlayın veya Enter ile yeni görev oluşturun..."));
    QCOMPARE(p.ui.query(), QStringLiteral("g"));
    // The Turkish title ends in "Git", so it matches the "g" still in the field. This shows that
    // the rows were ranked again against the translated titles and not merely relabelled.
    QVERIFY(column(*p.presenter.rows(), "title").contains(QStringLiteral("Kanban & Sprint Panosuna Git")));
    // Selecting a task is no input of the ranking.
    vm.setSelectedTaskID(demoTaskID(2));
    QCoreApplication::processEvents();
    QCOMPARE(rebuilt.count(), 3);
    // Closes the palette without running its top row.
    p.presenter.dismiss();
    QCOMPARE(p.dismissed.count(), 1);
}

// ---- Quick capture ----------------------------------------------------------

void PaletteCapturePresentersTest::chips_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QStringList>("keys");
    // An empty line still shows the two values a task would get: priority P3 and the default
    // Pomodoro length, 25 minutes. chipsFollowPomodoroLength changes that setting and expects the
    // chip to follow.
    QTest::newRow("empty field") << "en" << "" << QStringList{"P3", "~25m"} << QStringList{"priority", "estimate"};
    QTest::newRow("spaces only") << "en" << "   \n" << QStringList{"P3", "~25m"} << QStringList{"priority", "estimate"};
    // The chips keep a fixed order by kind, not the order typed: "!1" and "~45m" come after the
    // project and the tags in the text but first among the chips. Tags are put in lower case, so
    // "@Security" gives the key "tag:security", while the project keeps its capital.
    QTest::newRow("six kinds in order")
        << "en" << "Ship API #Backend @api @Security !1 ~45m tomorrow 15:00 weekly"
        << QStringList{"P1", "~45m", "#Backend", "@api", "@security", "5 Mar 15:00", "Weekly"}
        << QStringList{"priority", "estimate", "project", "tag:api", "tag:security", "due", "repeat"};
    QTest::newRow("today at 15:00") << "en" << "Deploy auth fix #Backend @security !1 ~45m today 15:00"
                                    << QStringList{"P1", "~45m", "#Backend", "@security", "4 Mar 15:00"}
                                    << QStringList{"priority", "estimate", "project", "tag:security", "due"};
    QTest::newRow("Turkish repeat label") << "tr" << "Rapor ~20dk her gün" << QStringList{"P3", "~20m", "Her Gün"}
                                          << QStringList{"priority", "estimate", "repeat"};
}

void PaletteCapturePresentersTest::chips()
{
    QFETCH(QString, language);
    QFETCH(QString, input);
    QFETCH(QStringList, keys);
    // The due chip is compared as text, such as "5 Mar 15:00", so the default locale is set to
    // British English, with the day before the month. The default is shared by the whole process,
    // so the earlier one is kept here and put back at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Tuesday 4 March 2025, 10:30 in Istanbul: tomorrow is the 5th.
    StudioFixture f({.now = utc(QStringLiteral("2025-03-04T07:30:00Z"))});
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    Capture c(vm);
    // Connected after the language is set and the presenter built, so it counts only what the
    // typed text causes.
    QSignalSpy chipsChanged(&c.presenter, &TaskQuickCapturePresenter::chipsChanged);
    c.ui.setInputText(input);
    QTEST(c.chipTexts(), "chips");
    QCOMPARE(column(*c.presenter.chips(), "key"), keys);
    QCOMPARE(c.presenter.saveEnabled(), !input.trimmed().isEmpty());
    // Setting an empty text on an empty field is no change and sends nothing. The row of spaces
    // does count as a change, although its chips are the same as before.
    QCOMPARE(chipsChanged.count(), input.isEmpty() ? 0 : 1);
    // Tints by kind, capsules at 0.18.
    const QHash<QString, QColor> tints{
        {QStringLiteral("estimate"), StudioPresenter::studioAccent()},
        {QStringLiteral("project"), StudioPresenter::studioFocusAccent()},
        {QStringLiteral("tag:api"), QColor(0xA98BFF)},
        {QStringLiteral("due"), PelkGlassTokens::warning()},
        {QStringLiteral("repeat"), QColor(0x38E8FF)},
    };
    for (int i = 0; i < c.presenter.chips()->count(); ++i) {
        const QVariantMap chip = c.presenter.chips()->get(i);
        const QColor tint = chip.value(QStringLiteral("tint")).value<QColor>();
        // Kinds without a fixed colour in the table, such as the priority and "tag:security", skip
        // this comparison. Their fill is still checked below against the tint they report.
        if (tints.contains(chip.value(QStringLiteral("key")).toString()))
            QCOMPARE(tint, tints.value(chip.value(QStringLiteral("key")).toString()));
        QCOMPARE(chip.value(QStringLiteral("fill")).value<QColor>(), StudioPresenter::tinted(tint, 0.18));
    }
    QLocale::setDefault(previous);
}

void PaletteCapturePresentersTest::chipsFollowPomodoroLength()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Capture c(vm);
    QCOMPARE(c.chipTexts(), (QStringList{"P3", "~25m"}));
    // The blue that stands for P3 here is the same one the palette gives a P3 task's entry.
    QCOMPARE(c.presenter.chips()->get(0).value(QStringLiteral("tint")).value<QColor>(), QColor(0x5CC4FF));
    vm.updateSettings([](TaskWorkspaceSettings &s) { s.defaultPomodoroMinutes = 40; });
    QCoreApplication::processEvents();
    // The chip follows the setting from 25 to 40 minutes with no text typed. The change arrives
    // through the event loop, which is why events are processed first.
    QCOMPARE(c.chipTexts(), (QStringList{"P3", "~40m"}));
    // Other workspace changes leave the chips alone.
    const int rebuilds = c.presenter.rebuildCount();
    vm.completeTask(demoTaskID(2));
    QCoreApplication::processEvents();
    QCOMPARE(c.presenter.rebuildCount(), rebuilds);
}

void PaletteCapturePresentersTest::switchLabel_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("absent");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("save");
    QTest::newRow("en") << "en" << "Start in PelkFocus immediately" << "Start focus timer immediately"
                        << "PelkTask Quick Capture" << "Save Task";
    QTest::newRow("tr") << "tr" << "Hemen PelkFocus ile başlat" << "Odak sayacını hemen başlat"
                        << "PelkTask Hızlı Görev Yakala" << "Görevi Kaydet";
}

void PaletteCapturePresentersTest::switchLabel()
{
    QFETCH(QString, language);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    Capture c(vm);
    // The fixture starts with PelkFocus not installed, so the label first speaks of the focus
    // timer alone.
    QTEST(c.presenter.switchLabel(), "absent");
    QTEST(c.presenter.title(), "title");
    QTEST(c.presenter.saveLabel(), "save");
    // The key names are the same in both languages.
    QCOMPARE(c.presenter.hotKeyHint(), QStringLiteral("Alt+Super+T"));
    // Set the probe, refresh the bridge, then process events: the label must change on a presenter
    // that is already open, not just on one built after the installation was noticed.
    f.siblingProbe->installed = true;
    vm.focusBridge()->refreshPelkFocusStatus();
    QCoreApplication::processEvents();
    QTEST(c.presenter.switchLabel(), "installed");
}

void PaletteCapturePresentersTest::captureSubmit_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("startFocus");
    QTest::addColumn<bool>("autoMini");
    QTest::addColumn<QString>("title"); // "" = nothing added
    // The priority and estimate marks are read out of the line and must not remain in the title.
    QTest::newRow("switch on starts focus") << "Deploy auth fix !1 ~45m" << true << false << "Deploy auth fix";
    QTest::newRow("switch on, auto mini") << "Deploy auth fix" << true << true << "Deploy auth fix";
    // Auto mini is on but must have no effect, since the switch to the mini window goes with
    // starting focus. It takes both settings, as in the row above.
    QTest::newRow("switch off") << "Deploy auth fix" << false << true << "Deploy auth fix";
    QTest::newRow("spaces and line breaks trimmed") << "\n  Call mom \t\n" << false << false << "Call mom";
    // Focus is switched on here on purpose: a blank line must not create a task just because the
    // switch asks for a session.
    QTest::newRow("blank does nothing") << " \n\t " << true << false << "";
}

void PaletteCapturePresentersTest::captureSubmit()
{
    QFETCH(QString, input);
    QFETCH(bool, startFocus);
    QFETCH(bool, autoMini);
    QFETCH(QString, title);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.updateSettings([&](TaskWorkspaceSettings &s) { s.autoSwitchToMiniOnFocus = autoMini; });
    int miniCalls = 0;
    // Set in every row, so a count of zero means the callback was not called and not that it was
    // missing.
    vm.onSwitchToMiniCompanionRequested = [&] { ++miniCalls; };
    const qsizetype before = vm.workspace().tasks.size();
    Capture c(vm);
    c.ui.setInputText(input);
    c.ui.setStartFocusImmediately(startFocus);
    c.presenter.submit();
    if (title.isEmpty()) {
        QCOMPARE(vm.workspace().tasks.size(), before);
        // A refused submit leaves the field exactly as typed and keeps the panel open.
        QCOMPARE(c.ui.inputText(), input);
        QCOMPARE(c.dismissed.count(), 0);
        return;
    }
    QCOMPARE(vm.workspace().tasks.size(), before + 1);
    // The created task is taken from the front of the workspace list, where new tasks go.
    const PelkTaskItem created = vm.workspace().tasks.first();
    QCOMPARE(created.title, title);
    QVERIFY(created.isPinnedToday);
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(created.id));
    QCOMPARE(created.status, startFocus ? TaskStatus(TaskStatus::inProgress) : TaskStatus(TaskStatus::todo));
    QCOMPARE(vm.focusBridge()->standaloneTaskID(), startFocus ? std::optional<QUuid>(created.id) : std::nullopt);
    QCOMPARE(miniCalls, startFocus && autoMini ? 1 : 0);
    // The field is emptied after a successful submit, so the same line cannot be added again by a
    // second Enter.
    QCOMPARE(c.ui.inputText(), QString());
    // The switch is left as it was: the panel goes with the dismissal.
    QCOMPARE(c.ui.startFocusImmediately(), startFocus);
    QCOMPARE(c.dismissed.count(), 1);
}

// Supplies main(), which creates the application object and runs the test class. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PaletteCapturePresentersTest)
#include "tst_palette_capture_presenters.moc"
