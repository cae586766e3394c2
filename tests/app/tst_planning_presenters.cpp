// The planning tabs' presenters over the demo workspace: the board, the
// matrix and the timebox planner, their drop handlers and drag highlights,
// in English and Turkish, clock pinned at 10:30 in Istanbul.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"

#include "presenters/TaskKanbanBoardPresenter.h"
#include "viewlogic/TaskDragPayload.h"
#include "presenters/TaskMatrixPresenter.h"
#include "presenters/TaskTimeboxPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "util/CoreFormat.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace PelkTest;

namespace
{

// Runs the edit on the settings inside one mutateWorkspace call, so the view model applies it
// itself. The tests that use this change the workday before they build a Timebox, so the
// presenter's first rows already follow the new hours.
void setSettings(TaskStudioViewModel &vm, const std::function<void(TaskWorkspaceSettings &)> &change)
{
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) { change(w.settings); });
}

// Looks the task up in the view model's own list and gives null when no task has the identifier.
// The pointer leads into that list, so a test that compares before and after an operation copies
// the task first, as moveMenuOnTheTasksOwnPlaceChangesNothing does.
const PelkTaskItem *taskOf(const TaskStudioViewModel &vm, const QUuid &id)
{
    for (const PelkTaskItem &t : vm.workspace().tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}

// A board presenter bound to a view model, with model testers on its row models. Member order
// matters: ui is initialised from presenter and so must follow it, and testers comes last so that
// it is destroyed first, while the presenter and its models are still there.
struct Board {
    explicit Board(TaskStudioViewModel &vm)
    {
        presenter.setViewModel(&vm);
        for (PresenterRowsModel *m : { presenter.chips(), presenter.columns(), presenter.moveTargets() })
            testers.watch(m);
        // The cards are not one model: every board column has a card model of its own, fetched by
        // the raw status, so each has to be watched separately.
        for (const TaskStatus s : TaskStatus::boardColumns())
            testers.watch(presenter.cards(s.rawValue()));
    }
    // Reads the row anew on each call, so a test can call it before and after a change and
    // compare. A map already taken keeps the old values, which is why the drag tests fetch the
    // column again after each step.
    QVariantMap column(const QString &status) const { return rowWithKey(presenter.columns(), status); }
    // The leading :: is required. Board has a member named column that would hide the harness
    // function of the same name, and that member takes other arguments.
    QStringList titles(const QString &status) const { return ::column(presenter.cards(status), "title"); }
    TaskKanbanBoardPresenter presenter;
    KanbanDropUIState &ui = *presenter.ui();
    ModelTesters testers;
};

// The matrix counterpart of Board, with the same member order for the same reason. Each quadrant's
// tasks sit in their own model, so the constructor watches one per quadrant besides the quadrant
// rows and the move targets.
struct Matrix {
    explicit Matrix(TaskStudioViewModel &vm)
    {
        presenter.setViewModel(&vm);
        testers.watch(presenter.quadrants());
        testers.watch(presenter.moveTargets());
        for (const EisenhowerQuadrant q : EisenhowerQuadrant::allCases())
            testers.watch(presenter.tasks(q.rawValue()));
    }
    QStringList titles(const QString &quadrant) const { return ::column(presenter.tasks(quadrant), "title"); }
    TaskMatrixPresenter presenter;
    MatrixDropUIState &ui = *presenter.ui();
    ModelTesters testers;
};

// The timebox counterpart of Board. Blocks and sessions are not models here but lists of maps held
// in a role of the hour row, so the hours model is the one to watch for both.
struct Timebox {
    explicit Timebox(TaskStudioViewModel &vm)
    {
        presenter.setViewModel(&vm);
        for (PresenterRowsModel *m :
            { presenter.dayPills(), presenter.hourChoices(), presenter.unscheduled(), presenter.hours() })
            testers.watch(m);
    }
    // Hour rows are keyed by the hour as an integer, not by the label: hour(9) finds the row
    // labelled 09:00.
    QVariantMap hour(int h) const { return rowWithKey(presenter.hours(), h); }
    // Titles of the blocks shown in the row of hour h.
    QStringList blockTitles(int h) const
    {
        QStringList out;
        for (const QVariant &b : hour(h).value(QStringLiteral("blocks")).toList())
            out << b.toMap().value(QStringLiteral("title")).toString();
        return out;
    }
    TaskTimeboxPresenter presenter;
    TimeboxUIState &ui = *presenter.ui();
    ModelTesters testers;
};

// Builds a finished session that ends the given seconds after its start, with the length passed on
// separately. Identifiers begin at 900 to stay clear of the task and block numbers used in these
// tests. The end and the length can therefore read differently: 90 s from 11:00 ends at 11:01:30,
// shown as 11:01, yet counts as 2 minutes.
CompletedFocusSession session(int n, const QDateTime &start, double seconds, const QString &goal = {}, bool isBreak = false)
{
    return CompletedFocusSession(fixedId(900 + n), start, start.addSecs(qint64(seconds)), seconds, goal, isBreak);
}

// An instant in March 2025 in the demo calendar. Day 12 is the day the fixture takes as today, so
// 11 is yesterday and 13 tomorrow.
QDateTime istanbul(int day, int h, int m)
{
    return demoCalendar().instant(QDate(2025, 3, day), QTime(h, m));
}

// An identifier that no demo task has. It is well formed, so it passes the payload parser and
// reaches whatever handles a task that cannot be found.
const QUuid kUnknown = QUuid::fromString(QStringLiteral("0F0F0F0F-0000-4000-8000-0000000000FF"));

} // namespace

// QtTest runs each private slot by name and pairs it with the slot of the same name ending in
// _data, running it once per row. Every test builds its own StudioFixture, so no state passes from
// one row or test to the next. The class has Q_OBJECT in a .cpp file, so the generated .moc has to
// be included at the end.
class PlanningPresentersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void payloadFirstLineStrictly_data();
    void payloadFirstLineStrictly();
    void dropHandlers_data();
    void dropHandlers();
    void boardDropOnDoneAndOwnColumn();
    void hoverKeepsTheNewTarget_data();
    void hoverKeepsTheNewTarget();

    void boardWipAndChips_data();
    void boardWipAndChips();
    void boardEmptyWorkspace();
    void boardCards();
    void boardTargetedColumnWinsOverWip();
    void boardMoveMenuAndFocus();
    void moveMenuOnTheTasksOwnPlaceChangesNothing_data();
    void moveMenuOnTheTasksOwnPlaceChangesNothing();
    void boardSelectionChangesOnlyRoles();
    void boardColumnsFitWhole_data();
    void boardColumnsFitWhole();
    void timeboxLayoutByRoom_data();
    void timeboxLayoutByRoom();
    void timeboxBlockButtonLine_data();
    void timeboxBlockButtonLine();

    void matrixQuadrants();
    void matrixFiltersAndMoves();

    void timeboxRows_data();
    void timeboxRows();
    void timeboxDropsClampIntoTheGrid();
    void timeboxPlusButtonWalksTheHour();
    void timeboxSidebarExclusions();
    void timeboxDayPills();
    void sessionMinutes_data();
    void sessionMinutes();
    void timeboxSessionsAndBanner();
    void timeboxBlockLooks();
    void minutesReadInTheLanguage_data();
    void minutesReadInTheLanguage();

    void oneChangeRebuildsEachPresenterOnce();
};

// ---- Drop payload and handlers ---------------------------------------------

void PlanningPresentersTest::payloadFirstLineStrictly_data()
{
    // The rule these rows pin down: the first line alone is read, and it must be exactly one
    // hyphenated identifier in either letter case, with nothing before or after it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    const QString id = idText(demoTaskID(3));
    QTest::newRow("canonical") << id << true;
    QTest::newRow("lower case") << id.toLower() << true;
    // The second line names task 5, a different one, so a parser that took the last line or a
    // later match would fail the comparison with task 3.
    QTest::newRow("first of two lines") << id + u'\n' + idText(demoTaskID(5)) << true;
    // The carriage return has to go together with the line feed. Left on the line it would be a
    // trailing character, which the parser refuses just as it refuses a trailing space.
    QTest::newRow("CRLF break") << id + QStringLiteral("\r\n") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("title") << QStringLiteral("Send invoice to Acme") << false;
    QTest::newRow("leading space") << u' ' + id << false;
    QTest::newRow("trailing space") << id + u' ' << false;
    // Stricter than QUuid::fromString, where the braces are optional.
    QTest::newRow("braces") << u'{' + id + u'}' << false;
    QTest::newRow("no hyphens") << QString(id).remove(u'-') << false;
    // The leading break makes the first line empty, and the parser must not go on to search the
    // next line for an identifier.
    QTest::newRow("second line only") << u'\n' + idText(demoTaskID(3)) << false;
    QTest::newRow("url") << QStringLiteral("https://example.com/") + idText(demoTaskID(3)) << false;
}

void PlanningPresentersTest::payloadFirstLineStrictly()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    const auto id = TaskDragPayload::taskID(text);
    // Compared before the value is read: a failing QCOMPARE leaves the test function, so the
    // dereference below is reached only with an identifier present.
    QCOMPARE(id.has_value(), parsed);
    if (parsed)
        QCOMPARE(*id, demoTaskID(3));
    QCOMPARE(TaskDragPayload::text(demoTaskID(3)), idText(demoTaskID(3)));
    // The text a drag carries is upper case, although the parser also takes lower case.
    // Upper-casing it again must change nothing.
    QCOMPARE(TaskDragPayload::text(demoTaskID(3)), TaskDragPayload::text(demoTaskID(3)).toUpper());
}

void PlanningPresentersTest::dropHandlers_data()
{
    // A = task 3 (to do, high, schedule), B = task 5 (to do, medium, delegate),
    // X = no task. Board drops go to Blocked, matrix drops to Q4, hour drops to 14:00.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("movesA");
    QTest::addColumn<bool>("undoEntry");
    for (const QString &target : { QStringLiteral("board"), QStringLiteral("matrix"), QStringLiteral("hour") }) {
        // Streams the target column first, so each call below supplies the other four values in
        // column order: payload, accepted, movesA, undoEntry. The row name is put together from
        // both parts, for example "board: no text".
        const auto row
            = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(target), name) << target; };
        row("no text") << "" << false << false << false;
        row("a title") << "Send invoice to Acme" << false << false << false;
        // The braces belong to the placeholder and vanish when the test fills it in. What remains
        // is a leading space before a good identifier, and the space alone must make the drop
        // fail.
        row("spaced UUID") << " {A}" << false << false << false;
        row("lower case") << "{a}" << true << true << true;
        row("two UUID lines") << "{A}\n{B}" << true << true << true;
        // The board and the matrix pass any identifier on; the view model
        // records its undo entry and finds nothing to change. An hour needs a task.
        const bool passesUnknown = target != QStringLiteral("hour");
        row("unknown UUID") << "{X}" << passesUnknown << false << passesUnknown;
    }
}

// Sends one payload to the handler of the chosen view, then checks four things against the view
// model and the file: the return value, the undo entry, where task A ended up, and that everything
// else stayed as it was.
void PlanningPresentersTest::dropHandlers()
{
    QFETCH(QString, target);
    QFETCH(QString, payload);
    QFETCH(bool, accepted);
    QFETCH(bool, movesA);
    QFETCH(bool, undoEntry);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    const QUuid a = demoTaskID(3);
    const QUuid b = demoTaskID(5);
    // QString::replace is case sensitive by default, so {A} and {a} stay two separate
    // placeholders, one for the upper-case and one for the lower-case identifier.
    payload.replace(QStringLiteral("{A}"), idText(a))
        .replace(QStringLiteral("{a}"), idText(a).toLower())
        .replace(QStringLiteral("{B}"), idText(b))
        .replace(QStringLiteral("{X}"), idText(kUnknown));
    // A full copy, taken before the drop so that it keeps the old tasks and blocks. Demo tasks are
    // numbered from 1 and the list from 0, so tasks[4] further down is task 5, the B of these
    // rows.
    const TaskWorkspaceSnapshot before = vm.workspace();
    const QByteArray fileBefore = readFile(f.workspacePath());

    bool result = false;
    if (target == QStringLiteral("board")) {
        Board board(vm);
        result = board.presenter.dropOnColumn(QStringLiteral("blocked"), payload);
    } else if (target == QStringLiteral("matrix")) {
        Matrix matrix(vm);
        result = matrix.presenter.dropOnQuadrant(QStringLiteral("eliminate"), payload);
    } else {
        Timebox timebox(vm);
        result = timebox.presenter.dropOnHour(14, payload);
        QCOMPARE(timebox.ui.selectedHourToSchedule(), 10); // a drop leaves the picker alone
        QCOMPARE(timebox.ui.targetedHour(), -1);
    }
    QCOMPARE(result, accepted);
    QCOMPARE(vm.canUndo(), undoEntry);

    // Collects the start minutes of a task's blocks on the selected day. The day has to be checked
    // because the demo workspace also has blocks on other days, such as one at 09:30 tomorrow.
    const auto blocksOf = [&](const QUuid &task) {
        QList<qint64> starts;
        for (const TimeBlockSlot &block : vm.workspace().timeBlocks)
            if (block.taskID == task && block.dayKey == vm.selectedDayKey())
                starts << block.startMinuteOfDay;
        return starts;
    };
    if (movesA) {
        // A drop on hour 14 must leave exactly one block for A on this day, starting at minute 14
        // * 60 = 840. A list is compared rather than a single value, so a second block would fail
        // too.
        if (target == QStringLiteral("board"))
            QCOMPARE(taskOf(vm, a)->status, TaskStatus(TaskStatus::blocked));
        else if (target == QStringLiteral("matrix"))
            QCOMPARE(taskOf(vm, a)->quadrant, EisenhowerQuadrant(EisenhowerQuadrant::eliminate));
        else
            QCOMPARE(blocksOf(a), QList<qint64> { 14 * 60 });
        // Only the first line counts: B stays as it was.
        QCOMPARE(*taskOf(vm, b), before.tasks[4]);
        QVERIFY(blocksOf(b).isEmpty());
        QVERIFY(readFile(f.workspacePath()) != fileBefore);
    } else {
        // Covers both the refused payloads and the unknown identifier that the board and the
        // matrix accept: in either case no task and no block may differ.
        QCOMPARE(vm.workspace().tasks, before.tasks);
        QCOMPARE(vm.workspace().timeBlocks, before.timeBlocks);
        // The file must stay byte for byte the same only for a refused drop. An accepted drop of
        // an unknown identifier has recorded an undo entry, so nothing is demanded of the file
        // there.
        if (!accepted)
            QCOMPARE(readFile(f.workspacePath()), fileBefore);
    }
}

// A drop on a column is a full status operation and not a plain field change: Done has to go
// through completion, and even the task's own column counts as a change.
void PlanningPresentersTest::boardDropOnDoneAndOwnColumn()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Board board(vm);
    const qsizetype count = vm.workspace().tasks.size();

    // Done completes through the completion operation: the daily task comes back.
    QVERIFY(board.presenter.dropOnColumn(QStringLiteral("done"), idText(demoTaskID(5))));
    const PelkTaskItem *done = taskOf(vm, demoTaskID(5));
    QCOMPARE(done->status, TaskStatus(TaskStatus::done));
    QCOMPARE(done->completedAt, std::optional<QDateTime>(demoNow()));
    // One task more than before: the finished one stays in the list, and its next occurrence is
    // added beside it.
    QCOMPARE(vm.workspace().tasks.size(), count + 1);
    int open = 0;
    // Adds a bool, so open counts the matches. The finished task has the same title but is done by
    // now, which leaves the new occurrence as the one match expected.
    for (const PelkTaskItem &t : vm.workspace().tasks)
        open += t.title == done->title && t.status == TaskStatus::todo;
    QCOMPARE(open, 1);

    // Its own column: still a status change, with its undo entry and stamp.
    vm.undo();
    // After the second undo the list is empty, as the next check proves. The canUndo check that
    // follows the drop on To Do then speaks of that drop alone.
    vm.undo();
    QVERIFY(!vm.canUndo());
    const PelkTaskItem before = *taskOf(vm, demoTaskID(3));
    QVERIFY(board.presenter.dropOnColumn(QStringLiteral("todo"), idText(demoTaskID(3))));
    QVERIFY(vm.canUndo());
    QCOMPARE(taskOf(vm, demoTaskID(3))->status, before.status);
    // The stamp moves to the pinned clock although the status is unchanged. The Move menu behaves
    // differently: moveTask to the task's own place leaves the stamp alone.
    QCOMPARE(taskOf(vm, demoTaskID(3))->updatedAt, demoNow());

    // A status the board has no column for is refused.
    QVERIFY(!board.presenter.dropOnColumn(QStringLiteral("archived"), idText(demoTaskID(3))));
    // The two refusals differ in kind. The archived status exists but has no board column, while
    // nonsense is no status at all.
    QVERIFY(!board.presenter.dropOnColumn(QStringLiteral("nonsense"), idText(demoTaskID(3))));
}

void PlanningPresentersTest::hoverKeepsTheNewTarget_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("board") << "board";
    QTest::newRow("matrix") << "matrix";
    QTest::newRow("timebox") << "timebox";
}

// Runs one enter and leave sequence over three views. It checks that a leave report clears the
// highlight only if it names the target that is lit at that moment, since the report for the old
// target may come after the new one has been entered.
void PlanningPresentersTest::hoverKeepsTheNewTarget()
{
    QFETCH(QString, view);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Each view's two neighbouring targets and the role that shows the highlight.
    std::function<void(int)> enter;
    // These three functions hide what differs between the views, so the sequence at the end is
    // written once. Targets are numbered 0 and 1, and each view maps the numbers to its own keys
    // or hours.
    std::function<void(int)> leave;
    std::function<QList<bool>()> shown; // targeted role of targets A and B
    // Held at function level because the functions above go on using the view after the branch
    // that built it has ended. Only the one for the current row is created.
    std::unique_ptr<Board> board;
    std::unique_ptr<Matrix> matrix;
    std::unique_ptr<Timebox> timebox;
    QObject *state = nullptr;
    if (view == QStringLiteral("board")) {
        board = std::make_unique<Board>(vm);
        const QStringList keys { QStringLiteral("todo"), QStringLiteral("inProgress") };
        // The keys are captured by copy: the list is local to this branch and is gone when the
        // functions are called further down. The view itself can be captured by reference because
        // its pointer outlives the branch.
        enter = [&, keys](int i) { board->ui.dragEntered(keys[i]); };
        leave = [&, keys](int i) { board->ui.dragLeft(keys[i]); };
        shown = [&, keys] {
            return QList<bool> { board->column(keys[0]).value("targeted").toBool(),
                board->column(keys[1]).value("targeted").toBool() };
        };
        state = &board->ui;
    } else if (view == QStringLiteral("matrix")) {
        matrix = std::make_unique<Matrix>(vm);
        const QStringList keys { QStringLiteral("doNow"), QStringLiteral("schedule") };
        enter = [&, keys](int i) { matrix->ui.dragEntered(keys[i]); };
        leave = [&, keys](int i) { matrix->ui.dragLeft(keys[i]); };
        shown = [&, keys] {
            return QList<bool> { rowWithKey(matrix->presenter.quadrants(), keys[0]).value("targeted").toBool(),
                rowWithKey(matrix->presenter.quadrants(), keys[1]).value("targeted").toBool() };
        };
        state = &matrix->ui;
    } else {
        timebox = std::make_unique<Timebox>(vm);
        // Targets 0 and 1 stand for the rows 09:00 and 10:00, hence 9 + i.
        enter = [&](int i) { timebox->ui.dragEntered(9 + i); };
        leave = [&](int i) { timebox->ui.dragLeft(9 + i); };
        shown = [&] {
            return QList<bool> { timebox->hour(9).value("targeted").toBool(), timebox->hour(10).value("targeted").toBool() };
        };
        state = &timebox->ui;
    }
    QCOMPARE(shown(), (QList<bool> { false, false }));
    enter(0);
    QCOMPARE(shown(), (QList<bool> { true, false }));
    // B reports entering before A reports leaving: B keeps the highlight.
    enter(1);
    leave(0);
    QCOMPARE(shown(), (QList<bool> { false, true }));
    // A drop has no leave report; the target's containsDrag turning false clears it.
    leave(1);
    QCOMPARE(shown(), (QList<bool> { false, false }));
    // A second leave for a target that is already cleared must do nothing, since both ways of
    // leaving may report for the same target.
    leave(1);
    QCOMPARE(shown(), (QList<bool> { false, false }));
    Q_UNUSED(state);
}

// ---- Board ------------------------------------------------------------------

void PlanningPresentersTest::boardWipAndChips_data()
{
    QTest::addColumn<int>("inProgress");
    QTest::addColumn<int>("urgent");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("warning"); // "" = none shown
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<bool>("overLimit");
    // The limit itself is still allowed: three tasks at a limit of three give no warning, and the
    // fourth sets it off.
    QTest::newRow("3 at limit 3") << 3 << 0 << "all"
                                  << "en"
                                  << "" << 3 << false;
    QTest::newRow("4 at limit 3") << 4 << 0 << "all"
                                  << "en"
                                  << "WIP Limit Exceeded (4/3)" << 4 << true;
    QTest::newRow("4 at limit 3, Turkish") << 4 << 0 << "all"
                                           << "tr"
                                           << "Eşzamanlı İş Sınırı Aşıldı (4/3)" << 4 << true;
    // The header counts the whole workspace; the column only what the chip lets through.
    QTest::newRow("P1 chip, 2 of 4 urgent") << 4 << 2 << "urgent"
                                            << "en"
                                            << "WIP Limit Exceeded (4/3)" << 2 << false;
}

void PlanningPresentersTest::boardWipAndChips()
{
    QFETCH(int, inProgress);
    QFETCH(int, urgent);
    QFETCH(QString, chip);
    QFETCH(QString, language);
    QFETCH(QString, warning);
    QFETCH(int, columnCount);
    QFETCH(bool, overLimit);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    QList<PelkTaskItem> tasks;
    // The first tasks get the urgent priority and the others low. With 4 in progress and 2 urgent,
    // Busy 0 and Busy 1 are P1, so the P1 chip leaves two cards in the column while four still
    // count in the header.
    for (int i = 0; i < inProgress; ++i)
        tasks << TaskBuilder(i + 1, QStringLiteral("Busy %1").arg(i))
                     .status(TaskStatus::inProgress)
                     .priority(i < urgent ? TaskPriority::urgent : TaskPriority::low);
    // An urgent task that is not in progress. It would raise the count if the limit looked at
    // priority or at the whole board, and the row with 3 at limit 3 would then show a warning. Its
    // number 50 keeps clear of the busy tasks.
    tasks << TaskBuilder(50, QStringLiteral("Waiting")).priority(TaskPriority::urgent);
    replaceTasks(vm, tasks);
    QCOMPARE(vm.workspace().settings.wipLimitInProgress, 3);
    Board board(vm);
    board.presenter.selectChip(chip);
    // A change of chip does not rebuild on the spot. settle lets the waiting rebuild run, so the
    // rows read below belong to the new filter.
    settle();

    QCOMPARE(board.presenter.wipWarningVisible(), !warning.isEmpty());
    if (!warning.isEmpty())
        QCOMPARE(board.presenter.wipWarningText(), warning);
    const QVariantMap progress = board.column(QStringLiteral("inProgress"));
    QCOMPARE(progress.value("count").toInt(), columnCount);
    // The column compares its own shown count with the limit, unlike the header. In the P1 row it
    // holds 2 cards against a limit of 3 and keeps its normal colours, although the warning above
    // the board is visible.
    QCOMPARE(progress.value("overLimit").toBool(), overLimit);
    QCOMPARE(
        progress.value("countColor").value<QColor>(), overLimit ? PelkGlassTokens::warning() : PelkGlassTokens::textSecondary());
    QCOMPARE(progress.value("border").value<QColor>(),
        overLimit ? StudioPresenter::tinted(PelkGlassTokens::warning(), 0.65) : PelkGlassTokens::borderSubtle());
    // The limit changes the border's colour and not its width. The wider border belongs to a drag
    // target, as boardTargetedColumnWinsOverWip checks.
    QCOMPARE(progress.value("borderWidth").toDouble(), 1.0);

    // Exactly the chosen chip is selected; choosing it again changes nothing.
    QStringList selected;
    for (int i = 0; i < board.presenter.chips()->count(); ++i)
        if (board.presenter.chips()->get(i).value("selected").toBool())
            selected << board.presenter.chips()->get(i).value("key").toString();
    QCOMPARE(selected, QStringList { chip });
    // The codes P1 to P4 are the same in both languages; the label for all priorities is the one
    // that is translated.
    QCOMPARE(column(board.presenter.chips(), "label"),
        (QStringList { language == QStringLiteral("tr") ? QStringLiteral("Tümü") : QStringLiteral("All"), QStringLiteral("P1"),
            QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4") }));
    // A reader hears what each chip filters, never a bare code.
    QCOMPARE(column(board.presenter.chips(), "accessibleName"),
        language == QStringLiteral("tr")
            ? (QStringList { QStringLiteral("Tüm öncelikler"), QStringLiteral("Yalnızca Acil öncelik (P1)"),
                QStringLiteral("Yalnızca Yüksek öncelik (P2)"), QStringLiteral("Yalnızca Orta öncelik (P3)"),
                QStringLiteral("Yalnızca Düşük öncelik (P4)") })
            : (QStringList { QStringLiteral("All priorities"), QStringLiteral("Only Urgent priority (P1)"),
                QStringLiteral("Only High priority (P2)"), QStringLiteral("Only Medium priority (P3)"),
                QStringLiteral("Only Low priority (P4)") }));
    // Created after the first choice, so it counts just the repeated one. Choosing the active chip
    // again must not send a change signal, which would make the listeners filter again for
    // nothing.
    QSignalSpy filter(&vm, &TaskStudioViewModel::selectedPriorityFilterChanged);
    board.presenter.selectChip(chip);
    QCOMPARE(filter.count(), 0);
    board.presenter.selectChip(QStringLiteral("all"));
    // Choosing all removes the filter altogether: the view model then holds no priority, not a
    // special value that means every one.
    QVERIFY(!vm.selectedPriorityFilter());
}

void PlanningPresentersTest::boardEmptyWorkspace()
{
    // Starts with neither the demo workspace nor the demo focus data, so all six columns have to
    // appear without a single task behind them.
    StudioFixture f({ .workspace = false, .focus = false });
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguage(PelkLanguage::tr);
    Board board(vm);
    QCOMPARE(
        column(board.presenter.columns(), "key"), (QStringList { "inbox", "todo", "inProgress", "blocked", "review", "done" }));
    QCOMPARE(column(board.presenter.columns(), "label"),
        (QStringList { "Gelen Kutusu", "Yapılacak", "Devam Ediyor", "Bloklu", "İnceleme", "Tamamlandı" }));
    // The column helper returns every role as text, so a count of zero is compared as the string
    // 0.
    QCOMPARE(column(board.presenter.columns(), "count"), QStringList(6, QStringLiteral("0")));
    QCOMPARE(column(board.presenter.columns(), "emptyText"), QStringList(6, QStringLiteral("Görevi buraya bırak")));
    QVERIFY(!board.presenter.wipWarningVisible());
    QCOMPARE(board.presenter.title(), QStringLiteral("Kanban & Sprint Panosu"));
}

void PlanningPresentersTest::boardCards()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    const QUuid project = demoProjectID(1);
    // Each task covers one case, and the numbers 98 and 99 belong to nothing. In the order
    // expected below, task 4 comes last, even after the low-priority task, because its open
    // blocker counts against it. Task 7 ranks equal to the unblocked tasks, so a blocker that no
    // longer exists costs it nothing.
    replaceTasks(vm,
        {
            TaskBuilder(1, QStringLiteral("Lead")).priority(TaskPriority::high).project(project).estimate(45),
            TaskBuilder(2, QStringLiteral("Twin A")),
            TaskBuilder(3, QStringLiteral("Twin B")),
            TaskBuilder(4, QStringLiteral("Blocked by one of two")).blockedBy({ fixedId(5), fixedId(6) }),
            TaskBuilder(5, QStringLiteral("Open blocker")).priority(TaskPriority::low),
            TaskBuilder(6, QStringLiteral("Done blocker")).completed(demoNow()),
            TaskBuilder(7, QStringLiteral("Deleted blocker")).blockedBy({ fixedId(99) }).project(fixedId(98)),
            TaskBuilder(8, QStringLiteral("Checklist"))
                .subtask("a", true)
                .subtask("b", true)
                .subtask("c")
                .subtask("d")
                .subtask("e"),
            TaskBuilder(9, QStringLiteral("Shelved")).status(TaskStatus::archived),
            TaskBuilder(10, QStringLiteral("Shipped")).completed(demoNow()),
        });
    Board board(vm);
    // Highest score first; the four equal scores keep workspace order.
    QCOMPARE(board.titles(QStringLiteral("todo")),
        (QStringList { "Lead", "Twin A", "Twin B", "Deleted blocker", "Checklist", "Open blocker", "Blocked by one of two" }));
    QCOMPARE(board.titles(QStringLiteral("done")), (QStringList { "Done blocker", "Shipped" }));
    // An archived task has no column, so it must be missing from all of them rather than fall into
    // a default one.
    for (const TaskStatus s : TaskStatus::boardColumns())
        QVERIFY(!board.titles(s.rawValue()).contains(QStringLiteral("Shelved")));

    const PresenterRowsModel *todo = board.presenter.cards(QStringLiteral("todo"));
    const QVariantMap lead = rowWithKey(todo, idText(fixedId(1)));
    QCOMPARE(lead.value("priorityCode").toString(), QStringLiteral("P2"));
    QCOMPARE(lead.value("priorityColor").value<QColor>(), pelkColor(0xFFB84D));
    QCOMPARE(lead.value("projectText").toString(), vm.project(project)->name);
    QCOMPARE(lead.value("projectColor").value<QColor>(), pelkColor(vm.project(project)->colorHex));
    QCOMPARE(lead.value("estimateText").toString(), QStringLiteral("~45m"));
    QCOMPARE(lead.value("blockersText").toString(), QString());
    QVERIFY(!lead.value("hasSubtasks").toBool());
    QCOMPARE(lead.value("subtaskText").toString(), QString());
    QVERIFY(lead.value("focusVisible").toBool());

    // Task 4 names two blockers, and the one already done does not count, so the text says 1.
    QCOMPARE(rowWithKey(todo, idText(fixedId(4))).value("blockersText").toString(), QStringLiteral("Blocked by 1 task(s)"));
    const QVariantMap deleted = rowWithKey(todo, idText(fixedId(7)));
    // The blocker 99 and the project 98 do not exist. Both texts stay empty instead of showing a
    // bare identifier or counting a task that is gone.
    QCOMPARE(deleted.value("blockersText").toString(), QString());
    QCOMPARE(deleted.value("projectText").toString(), QString());
    const QVariantMap checklist = rowWithKey(todo, idText(fixedId(8)));
    QVERIFY(checklist.value("hasSubtasks").toBool());
    // Two of five subtasks are ticked, 2 / 5 = 0.4. The text role reports the same pair as
    // numbers.
    QCOMPARE(checklist.value("subtaskRatio").toDouble(), 0.4);
    QCOMPARE(checklist.value("subtaskText").toString(), QStringLiteral("2/5 subtasks"));
    // The focus button is not offered on a finished card. The role arrives as text here, hence the
    // comparison with the word false.
    for (const QString &done : column(board.presenter.cards(QStringLiteral("done")), "focusVisible"))
        QCOMPARE(done, QStringLiteral("false"));

    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(rowWithKey(todo, idText(fixedId(4))).value("blockersText").toString(), QStringLiteral("1 görev tarafından bloklu"));
    QCOMPARE(rowWithKey(todo, idText(fixedId(8))).value("subtaskText").toString(), QStringLiteral("2/5 alt görev"));
    QCOMPARE(board.presenter.focusTooltip(), QStringLiteral("Bu görevde odaklan"));
    QCOMPARE(board.presenter.moveLabel(), QStringLiteral("Taşı"));
}

// Where a column is both over its limit and the drag target, the drag decides border and fill,
// while the count badge keeps showing the limit. Once the drag moves on, the warning border must
// come back.
void PlanningPresentersTest::boardTargetedColumnWinsOverWip()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    QList<PelkTaskItem> tasks;
    for (int i = 0; i < 4; ++i)
        tasks << TaskBuilder(i + 1, QStringLiteral("Busy %1").arg(i)).status(TaskStatus::inProgress);
    replaceTasks(vm, tasks);
    Board board(vm);
    QSignalSpy reset(board.presenter.columns(), &QAbstractItemModel::modelReset);
    // Remembered so that the end of the test can prove the highlight needs no rebuild. The roles
    // change in place, without a settle between entering a column and reading it.
    const int rebuilds = board.presenter.rebuildCount();
    const QColor accent = StudioPresenter::studioAccent();

    board.ui.dragEntered(QStringLiteral("inProgress"));
    QVariantMap c = board.column(QStringLiteral("inProgress"));
    QCOMPARE(c.value("border").value<QColor>(), accent);
    QCOMPARE(c.value("borderWidth").toDouble(), 1.8);
    QCOMPARE(c.value("fill").value<QColor>(), StudioPresenter::tinted(accent, 0.16));
    QVERIFY(c.value("overLimit").toBool()); // the count badge keeps its warning colour
    QCOMPARE(c.value("countColor").value<QColor>(), PelkGlassTokens::warning());

    // No leave report comes first: entering another column is enough to move the highlight, so In
    // Progress must already be back to its warning border.
    board.ui.dragEntered(QStringLiteral("blocked"));
    c = board.column(QStringLiteral("inProgress"));
    QCOMPARE(c.value("border").value<QColor>(), StudioPresenter::tinted(PelkGlassTokens::warning(), 0.65));
    QCOMPARE(c.value("fill").value<QColor>(), PelkGlassTokens::surface1());
    const QVariantMap empty = board.column(QStringLiteral("blocked"));
    // Every task in this test is in progress, so Blocked is empty and shows its hint. The hint
    // takes the accent colour under the drag, while the one in Review stays muted.
    QCOMPARE(empty.value("emptyColor").value<QColor>(), accent);
    QCOMPARE(board.column(QStringLiteral("review")).value("emptyColor").value<QColor>(), PelkGlassTokens::textMuted());
    // A model reset makes a view create its delegates again, which would pull the drop target away
    // in the middle of a drag. Hovering may therefore only change roles of existing rows.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(board.presenter.rebuildCount(), rebuilds);
}

void PlanningPresentersTest::boardColumnsFitWhole_data()
{
    QTest::addColumn<qreal>("viewport");
    QTest::addColumn<int>("whole"); // columns shown whole before scrolling
    QTest::addColumn<qreal>("width");
    QTest::newRow("inspector open") << 720.0 << 3 << 224.0;
    QTest::newRow("inspector closed") << 1062.0 << 4 << 250.0;
    // Four columns at the least width of 224 take 896, so the inset and the three gaps account for
    // the other 62. At exactly 958 the fourth column still fits.
    QTest::newRow("just four") << 958.0 << 4 << 224.0;
    // With one pixel less the fourth column no longer fits whole, and the three that do share the
    // room, growing from 224 to 303 each.
    QTest::newRow("one pixel short of four") << 957.0 << 3 << 303.0;
    QTest::newRow("all six") << 1700.0 << 6 << 268.0;
    // With all six columns shown, growth stops at 300 and the rest of the view stays free. That
    // stop does not bind when fewer fit, as the width of 303 for three columns shows.
    QTest::newRow("wider than six need") << 3000.0 << 6 << 300.0;
    // A column never shrinks below 224 to squeeze into the view; here not even one is whole and
    // the board scrolls.
    QTest::newRow("narrower than one") << 200.0 << 0 << 224.0;
}

void PlanningPresentersTest::boardColumnsFitWhole()
{
    QFETCH(qreal, viewport);
    QFETCH(int, whole);
    QFETCH(qreal, width);
    const qreal got = TaskKanbanBoardPresenter::columnWidthFor(viewport);
    QCOMPARE(got, width);
    // Position of the right edge of the last of the given number of columns. There is one gap
    // fewer than there are columns, since the first one has just the inset before it.
    const auto rightEdge = [&](int columns) {
        return TaskKanbanBoardPresenter::kColumnInset + columns * got + (columns - 1) * TaskKanbanBoardPresenter::kColumnSpacing;
    };
    // The shown columns end inside the view; the next one starts past its edge.
    if (whole > 0)
        QVERIFY(rightEdge(whole) <= viewport);
    // Taking one width off the right edge of the next column gives its left edge, which must lie
    // beyond the view. With six whole columns there is no next one, and with none there is no
    // shown column to measure from.
    if (whole > 0 && whole < 6)
        QVERIFY(rightEdge(whole + 1) - got > viewport);
}

void PlanningPresentersTest::timeboxLayoutByRoom_data()
{
    // In these rows the list gets the body width less 356, at most 300: 581 - 356 = 225, while
    // 1042 would give 686 and is held at 300. If less than 220 would be left, the result is 0 and
    // the list goes above the grid.
    QTest::addColumn<qreal>("bodyWidth");
    QTest::addColumn<qreal>("listWidth"); // 0: the list above the grid
    QTest::addColumn<qreal>("bodyHeight");
    // The stacked height follows the body height less 146, held between 127 and 200: 300 - 146 =
    // 154, 346 - 146 = 200, and 236 would give 90, so it is raised to 127. It is computed for
    // every row, also where the list stands beside the grid.
    QTest::addColumn<qreal>("stackedHeight");
    QTest::addColumn<bool>("titleBeside"); // beside day buttons 360 wide
    // Widths the page's body has: the default window (1042), the smallest
    // one with the inspector closed (581) and open, its sidebar compact (418).
    QTest::newRow("default window") << 1042.0 << 300.0 << 700.0 << 200.0 << true;
    QTest::newRow("list at its widest, just") << 656.0 << 300.0 << 346.0 << 200.0 << true;
    QTest::newRow("title beside the buttons, just") << 632.0 << 276.0 << 300.0 << 154.0 << true;
    QTest::newRow("smallest window") << 581.0 << 225.0 << 300.0 << 154.0 << false;
    QTest::newRow("list at its narrowest, just") << 576.0 << 220.0 << 236.0 << 127.0 << false;
    // 575 - 356 = 219, one below the narrowest list, so the layout switches to stacked instead of
    // showing a slightly narrower list.
    QTest::newRow("one pixel short") << 575.0 << 0.0 << 236.0 << 127.0 << false;
    QTest::newRow("smallest window, inspector open") << 418.0 << 0.0 << 232.0 << 127.0 << false;
    // The list keeps its least height of 127 even though the whole body has only 120. Such a page
    // has to make room in another way, which is what pageCompact reports.
    QTest::newRow("a body shorter than both need") << 418.0 << 0.0 << 120.0 << 127.0 << false;
}

void PlanningPresentersTest::timeboxLayoutByRoom()
{
    QFETCH(qreal, bodyWidth);
    QFETCH(qreal, listWidth);
    QFETCH(qreal, bodyHeight);
    QFETCH(qreal, stackedHeight);
    QFETCH(bool, titleBeside);
    QCOMPARE(TaskTimeboxPresenter::listWidthBeside(bodyWidth), listWidth);
    // Whenever the list stands beside the grid, what is left after the list and the spacing must
    // still be enough for the narrowest grid allowed.
    if (listWidth > 0)
        QVERIFY(bodyWidth - listWidth - TaskTimeboxPresenter::kColumnSpacing >= TaskTimeboxPresenter::kGridNarrowest);
    QCOMPARE(TaskTimeboxPresenter::stackedListHeight(bodyHeight), stackedHeight);
    // Stacked, the grid keeps room for its first hour wherever the body has it.
    if (bodyHeight >= TaskTimeboxPresenter::kStackedListLeast + TaskTimeboxPresenter::kRowSpacing + TaskTimeboxPresenter::kGridLeast)
        QVERIFY(bodyHeight - stackedHeight - TaskTimeboxPresenter::kRowSpacing >= TaskTimeboxPresenter::kGridLeast);
    QCOMPARE(TaskTimeboxPresenter::titleBesideButtons(bodyWidth, 360), titleBeside);
    // A stacked page too short for its whole header, the list's first task
    // and the grid's first hour is compact; one beside the grid never is.
    const qreal pageHeight = bodyHeight + TaskTimeboxPresenter::kWholeHeader + TaskTimeboxPresenter::kRowSpacing + TaskTimeboxPresenter::kPageBottom;
    // pageCompact takes the height of the whole page, so the test adds the header, spacing and
    // bottom margin back to the body height first. The comparison is strict: a body exactly as
    // high as the list's least, the spacing and the grid's least together is not compact.
    QCOMPARE(TaskTimeboxPresenter::pageCompact(bodyWidth, pageHeight),
             listWidth <= 0 && bodyHeight < TaskTimeboxPresenter::kStackedListLeast + TaskTimeboxPresenter::kRowSpacing + TaskTimeboxPresenter::kGridLeast);
}

void PlanningPresentersTest::timeboxBlockButtonLine_data()
{
    QTest::addColumn<qreal>("lineWidth");
    QTest::addColumn<qreal>("timesWidth");
    QTest::addColumn<qreal>("buttonWidth");
    QTest::addColumn<bool>("below");
    QTest::newRow("wide block") << 400.0 << 140.0 << 70.0 << false;
    // The times and the button take 140 + 70 = 210 of the 282, leaving 72. That is just enough,
    // and the next row with 71 left moves the button to a line below.
    QTest::newRow("a readable project left, just") << 282.0 << 140.0 << 70.0 << false;
    QTest::newRow("a pixel less squeezes the project") << 281.0 << 140.0 << 70.0 << true;
    // The line is as wide as in the row that just fits, but longer times leave only 282 - 160 - 70
    // = 52, so the width of the translated text decides and not the line alone.
    QTest::newRow("a longer Turkish length") << 282.0 << 160.0 << 70.0 << true;
    // What is left is negative here, 120 - 140 - 70 = -90. It must count as too little room and
    // send the button below.
    QTest::newRow("times alone wider than the line") << 120.0 << 140.0 << 70.0 << true;
}

void PlanningPresentersTest::timeboxBlockButtonLine()
{
    QFETCH(qreal, lineWidth);
    QFETCH(qreal, timesWidth);
    QFETCH(qreal, buttonWidth);
    QFETCH(bool, below);
    QCOMPARE(TaskTimeboxPresenter::blockButtonBelow(lineWidth, timesWidth, buttonWidth), below);
}

void PlanningPresentersTest::boardMoveMenuAndFocus()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Board board(vm);
    QCOMPARE(column(board.presenter.moveTargets(), "label"),
        (QStringList { "Inbox", "To Do", "In Progress", "Blocked", "Review", "Done" }));
    board.presenter.moveTask(idText(demoTaskID(3)), QStringLiteral("review"));
    QCOMPARE(taskOf(vm, demoTaskID(3))->status, TaskStatus(TaskStatus::review));
    board.presenter.moveTask(idText(demoTaskID(3)), QStringLiteral("done"));
    // Moving to Done from the menu completes the task, with its completion time, just as a drop on
    // that column does.
    QCOMPARE(taskOf(vm, demoTaskID(3))->completedAt, std::optional<QDateTime>(demoNow()));
    // Focus on a to-do task turns it in progress first.
    board.presenter.focusTask(idText(demoTaskID(2)));
    QCOMPARE(taskOf(vm, demoTaskID(2))->status, TaskStatus(TaskStatus::inProgress));
    board.presenter.selectTask(idText(demoTaskID(2)));
    // Choosing the same card twice keeps it selected. selectTask sets the selection and does not
    // toggle it.
    board.presenter.selectTask(idText(demoTaskID(2)));
    QCOMPARE(vm.selectedTaskID(), std::optional<QUuid>(demoTaskID(2)));
}

// A Move menu opens on where the task is: Enter there is no move, and must
// leave the task's time of change (what a merge with another program's edit
// goes by) and the undo list as they were.
void PlanningPresentersTest::moveMenuOnTheTasksOwnPlaceChangesNothing_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<int>("task");
    QTest::newRow("board") << true << 3;
    QTest::newRow("matrix") << false << 11;
}

void PlanningPresentersTest::moveMenuOnTheTasksOwnPlaceChangesNothing()
{
    QFETCH(bool, board);
    QFETCH(int, task);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Both views are attached to one view model in either row, so a move made through one of them
    // would also have to pass unnoticed by the other.
    Board boardView(vm);
    Matrix matrixView(vm);
    const PelkTaskItem before = *taskOf(vm, demoTaskID(task));
    // A precondition. If the demo task already had the pinned time as its stamp, an unwanted write
    // would go unseen and the comparison at the end would prove nothing.
    QVERIFY(before.updatedAt != demoNow());
    QVERIFY(!vm.canUndo());
    // Both rows pass the task's current place as the target, read from the copy taken before the
    // move.
    if (board)
        boardView.presenter.moveTask(idText(before.id), before.status.rawValue());
    else
        matrixView.presenter.moveTask(idText(before.id), before.quadrant.rawValue());
    settle();
    QCOMPARE(taskOf(vm, before.id)->updatedAt, before.updatedAt);
    QVERIFY(!vm.canUndo());
}

// Selecting a card is a change of three roles and not of content. The test fails if it rebuilds
// the presenter, resets the column or reports a role outside selection, fill and border.
void PlanningPresentersTest::boardSelectionChangesOnlyRoles()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Board board(vm);
    // Lets the work left over from building the board finish before the spies are attached, so
    // they count nothing but what the two selections cause.
    settle();
    const PresenterRowsModel *todo = board.presenter.cards(QStringLiteral("todo"));
    QSignalSpy rebuilt(&board.presenter, &StudioPresenter::rebuilt);
    QSignalSpy reset(todo, &QAbstractItemModel::modelReset);
    QSignalSpy changed(todo, &QAbstractItemModel::dataChanged);
    // Tasks 3 and 2 are both in To Do, the one column whose model is watched. In another column,
    // part of the expected three signals would come from a different model.
    board.presenter.selectTask(idText(demoTaskID(3)));
    board.presenter.selectTask(idText(demoTaskID(2)));
    settle();
    QCOMPARE(rebuilt.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 3); // select 3; deselect 3, select 2
    const QList<int> roles { TaskKanbanBoardPresenter::CardSelectedRole, TaskKanbanBoardPresenter::CardFillRole,
        TaskKanbanBoardPresenter::CardBorderRole };
    // The third argument of dataChanged is the list of changed roles, and each entry is checked
    // against the three that selection may touch.
    for (const QList<QVariant> &args : changed)
        for (const int role : args.at(2).value<QList<int>>())
            QVERIFY(roles.contains(role));
    const QVariantMap selected = rowWithKey(todo, idText(demoTaskID(2)));
    QVERIFY(selected.value("selected").toBool());
    QCOMPARE(selected.value("fill").value<QColor>(), StudioPresenter::tinted(StudioPresenter::studioAccent(), 0.24));
    QCOMPARE(rowWithKey(todo, idText(demoTaskID(3))).value("fill").value<QColor>(), PelkGlassTokens::surface2());
}

// ---- Matrix -----------------------------------------------------------------

void PlanningPresentersTest::matrixQuadrants()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Tasks without a quadrant of their own get one from their priority: the urgent ones land in
    // Q1 and the low one in Q4. The tasks given Q1 by hand show that a lower priority does not
    // move them out again.
    replaceTasks(vm,
        {
            TaskBuilder(1, QStringLiteral("Medium first")).quadrant(EisenhowerQuadrant::doNow),
            TaskBuilder(2, QStringLiteral("Low in Q1")).priority(TaskPriority::low).quadrant(EisenhowerQuadrant::doNow),
            TaskBuilder(3, QStringLiteral("Urgent A")).priority(TaskPriority::urgent),
            TaskBuilder(4, QStringLiteral("High")).priority(TaskPriority::high).quadrant(EisenhowerQuadrant::doNow),
            TaskBuilder(5, QStringLiteral("Urgent B")).priority(TaskPriority::urgent).status(TaskStatus::blocked),
            TaskBuilder(6, QStringLiteral("Done")).priority(TaskPriority::urgent).completed(demoNow()),
            TaskBuilder(7, QStringLiteral("Archived")).priority(TaskPriority::urgent).status(TaskStatus::archived),
            TaskBuilder(8, QStringLiteral("Review")).status(TaskStatus::review).quadrant(EisenhowerQuadrant::doNow),
            TaskBuilder(9, QStringLiteral("Nearly done")).priority(TaskPriority::low).estimate(25).tracked(24 * 60),
        });
    Matrix matrix(vm);
    // Greatest rank first, ties in workspace order; blocked and in review stay.
    QCOMPARE(matrix.titles(QStringLiteral("doNow")),
        (QStringList { "Urgent A", "Urgent B", "High", "Medium first", "Review", "Low in Q1" }));
    QCOMPARE(column(matrix.presenter.tasks(QStringLiteral("doNow")), "detail"),
        (QStringList { "P1 · ~30m", "P1 · ~30m", "P2 · ~30m", "P3 · ~30m", "P3 · ~30m", "P4 · ~30m" }));
    QCOMPARE(matrix.titles(QStringLiteral("eliminate")), QStringList { "Nearly done" });
    // The detail shows the time still open and not the estimate: task 9 was estimated at 25
    // minutes and reads ~5m once its tracked time is taken into account.
    QCOMPARE(column(matrix.presenter.tasks(QStringLiteral("eliminate")), "detail"), QStringList { "P4 · ~5m" });
    // Seven of the nine tasks are counted. The finished and the archived one are urgent and would
    // otherwise stand in Q1.
    QCOMPARE(column(matrix.presenter.quadrants(), "count"), (QStringList { "6", "0", "0", "1" }));
    QCOMPARE(column(matrix.presenter.quadrants(), "title"),
        (QStringList { "Q1 · Urgent & Important", "Q2 · Important, Not Urgent", "Q3 · Urgent, Less Important",
            "Q4 · Low Priority / Backlog" }));
    const QVariantMap q2 = rowWithKey(matrix.presenter.quadrants(), QStringLiteral("schedule"));
    QCOMPARE(q2.value("color").value<QColor>(), pelkColor(0x47E6C1));
    QCOMPARE(q2.value("placeholder").toString(), QStringLiteral("Drag & drop any task here."));
    QCOMPARE(q2.value("placeholderColor").value<QColor>(), PelkGlassTokens::textMuted());
    // Without a drag the highlight is a fully transparent colour. Under a drag it becomes the
    // quadrant's own colour, which the placeholder text takes on as well.
    QCOMPARE(q2.value("highlight").value<QColor>().alpha(), 0);

    matrix.ui.dragEntered(QStringLiteral("schedule"));
    const QVariantMap lit = rowWithKey(matrix.presenter.quadrants(), QStringLiteral("schedule"));
    QCOMPARE(lit.value("highlight").value<QColor>(), pelkColor(0x47E6C1));
    QCOMPARE(lit.value("placeholderColor").value<QColor>(), pelkColor(0x47E6C1));

    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(rowWithKey(matrix.presenter.quadrants(), QStringLiteral("eliminate")).value("title").toString(),
        QStringLiteral("Q4 · Beklet / Ele"));
    QCOMPARE(matrix.presenter.title(), QStringLiteral("Eisenhower Öncelik Matrisi"));
    QCOMPARE(column(matrix.presenter.moveTargets(), "key"), (QStringList { "doNow", "schedule", "delegate", "eliminate" }));
}

void PlanningPresentersTest::matrixFiltersAndMoves()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Matrix matrix(vm);
    // Adds up the counts of the four quadrants. A task stands in one quadrant, so the sum is the
    // number of tasks that pass the current filter.
    const auto total = [&] {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n += matrix.presenter.quadrants()->get(i).value("count").toInt();
        return n;
    };
    QCOMPARE(total(), 25); // 30 demo tasks less 3 done and 2 archived
    vm.setSelectedProjectFilterID(demoProjectID(3));
    settle();
    // Goes through the rows that are left and looks each one up in the workspace. The tasks role
    // of a quadrant row holds a pointer to that quadrant's own model.
    for (int i = 0; i < 4; ++i)
        for (const QString &id :
            column(matrix.presenter.quadrants()->get(i).value("tasks").value<PresenterRowsModel *>(), "taskId"))
            QCOMPARE(taskOf(vm, *CoreFormat::parseUuid(id))->projectID, std::optional<QUuid>(demoProjectID(3)));
    // The project filter goes first, so the empty result that follows comes from the search text
    // alone.
    vm.clearAllFilters();
    vm.setSearchQuery(QStringLiteral("no task is called this"));
    settle();
    QCOMPARE(total(), 0);
    QCOMPARE(column(matrix.presenter.quadrants(), "count"), QStringList(4, QStringLiteral("0")));
    vm.clearAllFilters();
    settle();

    // A low task moved into Q1 keeps P4 and stands last there.
    matrix.presenter.moveTask(idText(demoTaskID(11)), QStringLiteral("doNow"));
    settle();
    // Task 11 had another quadrant before. Its place in Q1 comes from the hand-made move, its
    // place within Q1 still from its low priority.
    QCOMPARE(matrix.titles(QStringLiteral("doNow")).last(), QStringLiteral("Call the dentist"));
    QCOMPARE(taskOf(vm, demoTaskID(11))->priority, TaskPriority(TaskPriority::low));
    // Completion takes it out.
    matrix.presenter.completeTask(idText(demoTaskID(11)));
    settle();
    QVERIFY(!matrix.titles(QStringLiteral("doNow")).contains(QStringLiteral("Call the dentist")));
}

// ---- Timebox ----------------------------------------------------------------

void PlanningPresentersTest::timeboxRows_data()
{
    // The grid covers at least 07:00 to 21:00, and a longer workday widens it at either end. The
    // last row is included: 21 - 7 + 1 = 15 rows, 23 - 5 + 1 = 19 and 22 - 6 + 1 = 17.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("rows");
    QTest::newRow("default 9 to 18") << 9 << 18 << "07:00"
                                     << "21:00" << 15;
    QTest::newRow("5 to 23") << 5 << 23 << "05:00"
                             << "23:00" << 19;
    // A short workday does not narrow the grid; the usual 15 rows stay.
    QTest::newRow("14 to 16") << 14 << 16 << "07:00"
                              << "21:00" << 15;
    QTest::newRow("6 to 22") << 6 << 22 << "06:00"
                             << "22:00" << 17;
}

void PlanningPresentersTest::timeboxRows()
{
    QFETCH(int, start);
    QFETCH(int, end);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    setSettings(vm, [&](TaskWorkspaceSettings &s) {
        s.workdayStartHour = start;
        s.workdayEndHour = end;
    });
    Timebox timebox(vm);
    const QStringList labels = column(timebox.presenter.hours(), "label");
    // QTEST compares with the column of the given name in the current data row, so rows, first and
    // last need no QFETCH.
    QTEST(int(labels.size()), "rows");
    QTEST(labels.first(), "first");
    QTEST(labels.last(), "last");
}

// Blocks made by a drop start between 06:00 and 22:00. Rows outside that range still accept the
// drop, and the block moves to the nearest allowed hour: 5 becomes 6 and 23 becomes 22.
void PlanningPresentersTest::timeboxDropsClampIntoTheGrid()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // The workday is widened so that the rows 05:00 and 23:00 are really drawn. Without them the
    // two empty lists checked below would not show that the block had moved.
    setSettings(vm, [](TaskWorkspaceSettings &s) {
        s.workdayStartHour = 5;
        s.workdayEndHour = 23;
    });
    replaceTasks(vm,
        { TaskBuilder(1, QStringLiteral("Early")), TaskBuilder(2, QStringLiteral("Late")),
            TaskBuilder(3, QStringLiteral("Shipped")).completed(demoNow()) });
    Timebox timebox(vm);
    QVERIFY(timebox.presenter.dropOnHour(5, idText(fixedId(1))));
    QVERIFY(timebox.presenter.dropOnHour(23, idText(fixedId(2))));
    // A done task dragged in from another view is scheduled like any other.
    QVERIFY(timebox.presenter.dropOnHour(23, idText(fixedId(3))));
    settle();
    QCOMPARE(timebox.blockTitles(5), QStringList());
    QCOMPARE(timebox.blockTitles(6), QStringList { "Early" });
    QCOMPARE(timebox.blockTitles(22), (QStringList { "Late", "Shipped" }));
    QCOMPARE(timebox.blockTitles(23), QStringList());
    // Dropping the same task twice on one row makes two blocks.
    QVERIFY(timebox.presenter.dropOnHour(6, idText(fixedId(1))));
    settle();
    QCOMPARE(timebox.blockTitles(6), (QStringList { "Early", "Early" }));
    // The flag has to agree with the list of blocks: false for the row that holds two of them,
    // true for the untouched row after it.
    QVERIFY(!timebox.hour(6).value("isEmpty").toBool());
    QVERIFY(timebox.hour(7).value("isEmpty").toBool());
}

void PlanningPresentersTest::timeboxPlusButtonWalksTheHour()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Timebox timebox(vm);
    QCOMPARE(timebox.ui.selectedHourToSchedule(), 10);
    // Finds where the task starts on the selected day, in minutes, or -1 if it has no block there,
    // so a task that was not scheduled cannot pass for one at midnight.
    const auto startOf = [&](const QString &id) {
        qint64 start = -1;
        for (const TimeBlockSlot &b : vm.workspace().timeBlocks)
            if (b.taskID && idText(*b.taskID) == id && b.dayKey == vm.selectedDayKey())
                start = b.startMinuteOfDay;
        return start;
    };
    QList<qint64> starts;
    for (int i = 0; i < 3; ++i) {
        // Takes the first row each time. Scheduling removes the task from this list, so the three
        // rounds use three different tasks.
        const QString id = timebox.presenter.unscheduled()->get(0).value("taskId").toString();
        timebox.presenter.scheduleTask(id);
        settle();
        starts << startOf(id);
        QVERIFY(timebox.presenter.unscheduled()->indexOfKey(id) < 0);
    }
    // Starting from 10 the picker moves on one hour per task: 10, 11 and 12 o'clock are 600, 660
    // and 720 minutes, and it ends at 13.
    QCOMPARE(starts, (QList<qint64> { 600, 660, 720 }));
    QCOMPARE(timebox.ui.selectedHourToSchedule(), 13);

    // Choosing an hour schedules nothing; at 22 the picker stays there.
    const qsizetype blocks = vm.workspace().timeBlocks.size();
    timebox.ui.setSelectedHourToSchedule(22);
    QCOMPARE(vm.workspace().timeBlocks.size(), blocks);
    // 22 is the last hour on offer, so the picker has nowhere to go. Both tasks start at 22 * 60 =
    // 1320 and stand in the same row.
    for (int i = 0; i < 2; ++i) {
        const QString id = timebox.presenter.unscheduled()->get(0).value("taskId").toString();
        timebox.presenter.scheduleTask(id);
        settle();
        QCOMPARE(startOf(id), 22 * 60);
        QCOMPARE(timebox.ui.selectedHourToSchedule(), 22);
    }
    // Past the workday's last hour, yet drawn in a row of its own and
    // removable from there.
    const QVariantList late = timebox.hour(22).value(QStringLiteral("blocks")).toList();
    QCOMPARE(late.size(), 2);
    QCOMPARE(column(timebox.presenter.hours(), "label").last(), QStringLiteral("22:00"));
    // Works on a copy of the row's list taken beforehand, so removing a block does not disturb the
    // loop.
    for (const QVariant &block : late)
        timebox.presenter.removeBlock(block.toMap().value(QStringLiteral("blockId")).toString());
    settle();
    // With its blocks gone, the extra row goes too, and the grid ends at 21:00 again.
    QCOMPARE(column(timebox.presenter.hours(), "label").last(), QStringLiteral("21:00"));
    QCOMPARE(column(timebox.presenter.hourChoices(), "label").first(), QStringLiteral("07:00"));
    QCOMPARE(column(timebox.presenter.hourChoices(), "label").last(), QStringLiteral("22:00"));
    // The picker offers 07:00 to 22:00, 22 - 7 + 1 = 16 hours, one more than the default grid has
    // rows.
    QCOMPARE(timebox.presenter.hourChoices()->count(), 16);
}

void PlanningPresentersTest::timeboxSidebarExclusions()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Each task but three is kept out of the list for a reason of its own: its status, an open
    // blocker, or a block on the selected day. Free, Inbox and the one with a block on another day
    // remain.
    replaceTasks(vm,
        {
            TaskBuilder(1, QStringLiteral("Free")).priority(TaskPriority::high).estimate(45),
            TaskBuilder(2, QStringLiteral("Blocked status")).status(TaskStatus::blocked),
            TaskBuilder(3, QStringLiteral("Waits on Free")).blockedBy({ fixedId(1) }),
            TaskBuilder(4, QStringLiteral("Done")).completed(demoNow()),
            TaskBuilder(5, QStringLiteral("Archived")).status(TaskStatus::archived),
            TaskBuilder(6, QStringLiteral("Completed block today")),
            TaskBuilder(7, QStringLiteral("Block at 23:45 today")),
            TaskBuilder(8, QStringLiteral("Block tomorrow only")).priority(TaskPriority::low),
            TaskBuilder(9, QStringLiteral("Inbox")).status(TaskStatus::inbox),
        });
    const QString today = vm.selectedDayKey();
    QCOMPARE(today, QStringLiteral("2025-03-12"));
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        // The numbers are the start minute and the length, and the last flag marks the block as
        // completed. 1425 is 23:45, so that block runs up to midnight at 1440. A completed block
        // still counts as scheduled, and the unlinked one keeps no task out of the list.
        w.timeBlocks = {
            TimeBlockSlot(fixedId(106), fixedId(6), QStringLiteral("b6"), std::nullopt, today, 600, 30, true),
            TimeBlockSlot(fixedId(107), fixedId(7), QStringLiteral("b7"), std::nullopt, today, 1425, 15, false),
            TimeBlockSlot(
                fixedId(108), fixedId(8), QStringLiteral("b8"), std::nullopt, QStringLiteral("2025-03-13"), 600, 30, false),
            TimeBlockSlot(fixedId(109), std::nullopt, QStringLiteral("Unlinked"), std::nullopt, today, 600, 30, false),
        };
    });
    Timebox timebox(vm);
    // Ordered by priority: high, then the inbox task with the default one, then low. A block
    // tomorrow does not make a task scheduled for today.
    QCOMPARE(column(timebox.presenter.unscheduled(), "title"), (QStringList { "Free", "Inbox", "Block tomorrow only" }));
    QCOMPARE(timebox.presenter.unscheduled()->get(0).value("detail").toString(), QStringLiteral("~45m · P2"));
    QCOMPARE(timebox.presenter.sidebarHeading(), QStringLiteral("Ready to Schedule (3)"));
    // The block past the workday widens the grid to its hour, so it can be
    // seen and removed; only that hour is added.
    QCOMPARE(timebox.blockTitles(23), QStringList { QStringLiteral("b7") });
    QCOMPARE(column(timebox.presenter.hours(), "label").last(), QStringLiteral("23:00"));
    // The row for 22:00 is there as well and empty, so the grid runs on to 23:00 without a gap.
    QVERIFY(timebox.hour(22).value("isEmpty").toBool());

    // The blocks go first, so afterwards it is the finished status alone that empties the list,
    // not a block that still covers a task.
    vm.clearSelectedDayTimeBlocks();
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        for (PelkTaskItem &t : w.tasks)
            t.status = TaskStatus::done;
    });
    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(timebox.presenter.unscheduled()->count(), 0);
    QCOMPARE(timebox.presenter.sidebarHeading(), QStringLiteral("Planlanmaya Hazır (0)"));
    QCOMPARE(timebox.presenter.sidebarEmptyText(), QStringLiteral("Tüm açık görevler zaman bloklarına yerleştirildi!"));
}

void PlanningPresentersTest::timeboxDayPills()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Timebox timebox(vm);
    // The active flags arrive as the words true and false, because the column helper turns every
    // role into text.
    const auto active = [&] { return column(timebox.presenter.dayPills(), "active"); };
    QCOMPARE(column(timebox.presenter.dayPills(), "label"), (QStringList { "Today", "Tomorrow", "+2d" }));
    QCOMPARE(column(timebox.presenter.dayPills(), "dayKey"), (QStringList { "2025-03-12", "2025-03-13", "2025-03-14" }));
    QCOMPARE(active(), (QStringList { "true", "false", "false" }));
    // selectDay takes the distance from today and not from the selected day. The last steps show
    // it: with the eleventh selected, selectDay(0) leads to the twelfth.
    timebox.presenter.selectDay(1);
    settle();
    QCOMPARE(vm.selectedDayKey(), QStringLiteral("2025-03-13"));
    QCOMPARE(active(), (QStringList { "false", "true", "false" }));
    QCOMPARE(timebox.blockTitles(9), QStringList { "Design API schema" }); // 09:30 tomorrow

    // A day that is none of the three (the launch day after midnight): no pill active.
    vm.setSelectedDayKey(QStringLiteral("2025-03-11"));
    settle();
    QCOMPARE(active(), (QStringList { "false", "false", "false" }));
    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(column(timebox.presenter.dayPills(), "label"), (QStringList { "Bugün", "Yarın", "+2g" }));
    // The change of language rebuilds the pills but must not touch the selected day, even though
    // none of them stands for it.
    QCOMPARE(vm.selectedDayKey(), QStringLiteral("2025-03-11"));
    timebox.presenter.selectDay(0);
    QCOMPARE(vm.selectedDayKey(), QStringLiteral("2025-03-12"));

    // The auto-timebox button plans the selected day.
    timebox.presenter.selectDay(2);
    timebox.presenter.autoTimebox();
    bool planned = false;
    for (const TimeBlockSlot &b : vm.workspace().timeBlocks)
        planned = planned || b.dayKey == QStringLiteral("2025-03-14");
    // Makes sure there is something to clear; without it the loop after clearDay would also pass
    // on a day that never had a block.
    QVERIFY(planned);
    timebox.presenter.clearDay();
    for (const TimeBlockSlot &b : vm.workspace().timeBlocks)
        QVERIFY(b.dayKey != QStringLiteral("2025-03-14"));
}

void PlanningPresentersTest::sessionMinutes_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("minutes");
    // The minutes are rounded to the nearest whole with halves going up, are never less than 1,
    // and stop at this largest value: 89 / 60 = 1.48 gives 1, and 90 / 60 = 1.5 gives 2.
    const qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("20 s") << 20.0 << qint64(1);
    QTest::newRow("89 s") << 89.0 << qint64(1);
    QTest::newRow("90 s, a half rounds up") << 90.0 << qint64(2);
    QTest::newRow("25 min") << 1500.0 << qint64(25);
    QTest::newRow("zero") << 0.0 << qint64(1);
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion. It counts as the least length, one minute.
    QTest::newRow("NaN") << std::nan("") << qint64(1);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << max;
    QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << qint64(1);
    // Still far beyond the range of qint64 after the division by 60. Converting such a value is
    // undefined as well, so the result stops at the maximum, like the infinite row.
    QTest::newRow("beyond 64 bits") << 1e300 << max;
}

void PlanningPresentersTest::sessionMinutes()
{
    QFETCH(double, seconds);
    QTEST(TaskTimeboxPresenter::sessionMinutes(seconds), "minutes");
}

void PlanningPresentersTest::timeboxSessionsAndBanner()
{
    // The view model is held back until the sessions are in the storage, so that it finds them
    // there when it is created.
    StudioFixture f({ .focus = false, .createViewModel = false });
    f.focusStorage().saveCompletedSessions({
        session(1, istanbul(12, 9, 0), 20, QStringLiteral("Write brief")),
        session(2, istanbul(12, 9, 30), 89),
        session(3, istanbul(12, 11, 0), 90, QStringLiteral("Deep work")),
        session(4, istanbul(12, 9, 45), 300, QStringLiteral("Stretch"), true), // a break
        session(5, istanbul(12, 5, 10), 1500, QStringLiteral("Before the grid")),
        session(6, istanbul(11, 9, 0), 1500, QStringLiteral("Yesterday")),
    });
    TaskStudioViewModel &vm = f.createViewModel();
    Timebox timebox(vm);
    // Joins the goal and the time text of each session in a row, so one comparison covers both and
    // the order as well.
    const auto sessions = [&](int h) {
        QStringList out;
        for (const QVariant &s : timebox.hour(h).value("sessions").toList())
            out << s.toMap().value("goal").toString() + QStringLiteral(" | ") + s.toMap().value("timeText").toString();
        return out;
    };
    // Sessions stand in the row of the hour they start in. The break at 09:45 is left out, and a
    // session without a goal is shown as PelkFocus. The second one ends at 09:31:29, hence 09:31,
    // while its 89 s count as one minute.
    QCOMPARE(sessions(9), (QStringList { "Write brief | 09:00 – 09:00 · 1m", "PelkFocus | 09:30 – 09:31 · 1m" }));
    // The two parts are worked out separately: the end falls at 11:01:30 and reads 11:01, while 90
    // s are rounded up to 2 minutes.
    QCOMPARE(sessions(11), QStringList { "Deep work | 11:00 – 11:01 · 2m" });
    QVERIFY(timebox.presenter.bannerVisible());
    // Four sessions today: the one before the grid counts, the break does not.
    QCOMPARE(timebox.presenter.bannerText(), QStringLiteral("4 actual PelkFocus session(s) overlaid in emerald"));
    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(timebox.presenter.bannerText(), QStringLiteral("4 gerçekleşen PelkFocus oturumu zümrüt şeritle gösteriliyor"));
    // No session is stored for tomorrow, so the banner must disappear rather than report zero.
    timebox.presenter.selectDay(1);
    settle();
    QVERIFY(!timebox.presenter.bannerVisible());
}

void PlanningPresentersTest::timeboxBlockLooks()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    const QString today = vm.selectedDayKey();
    // The first block starts at minute 590, which is 09:50, and lasts 90 minutes, so it ends at
    // 680 or 11:20. The second has no task and names a project that does not exist.
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.timeBlocks = {
            TimeBlockSlot(fixedId(201), demoTaskID(1), QStringLiteral("Long"), demoProjectID(1), today, 590, 90, false),
            TimeBlockSlot(fixedId(202), std::nullopt, QStringLiteral("Orphan"), fixedId(77), today, 600, 45, true),
        };
    });
    Timebox timebox(vm);
    // A block shows in the row of its start hour only.
    QCOMPARE(timebox.blockTitles(9), QStringList { "Long" });
    QCOMPARE(timebox.blockTitles(10), QStringList { "Orphan" });
    const QVariantMap longBlock = timebox.hour(9).value("blocks").toList().first().toMap();
    const QColor projectColor = pelkColor(vm.project(demoProjectID(1))->colorHex);
    QCOMPARE(longBlock.value("tint").value<QColor>(), projectColor);
    QCOMPARE(longBlock.value("rangeText").toString(), QStringLiteral("09:50 – 11:20"));
    QCOMPARE(longBlock.value("durationText").toString(), QStringLiteral("(90m)"));
    QCOMPARE(longBlock.value("projectText").toString(), QStringLiteral("#") + vm.project(demoProjectID(1))->name);
    QCOMPARE(longBlock.value("titleColor").value<QColor>(), QColor(Qt::white));
    const QVariantMap orphan = timebox.hour(10).value("blocks").toList().first().toMap();
    // With no project to take a colour from, the block falls back to the accent colour, and its
    // project text stays empty.
    QCOMPARE(orphan.value("tint").value<QColor>(), StudioPresenter::studioAccent());
    QCOMPARE(orphan.value("projectText").toString(), QString());
    QVERIFY(orphan.value("completed").toBool());
    // A completed block has a muted title; the open one above has a white one.
    QCOMPARE(orphan.value("titleColor").value<QColor>(), PelkGlassTokens::textMuted());

    // The targeted row: its label, divider, fill and drop text change, nothing else.
    QSignalSpy reset(timebox.presenter.hours(), &QAbstractItemModel::modelReset);
    timebox.ui.dragEntered(12);
    const QVariantMap row = timebox.hour(12);
    QCOMPARE(row.value("emptyText").toString(), QStringLiteral("Drop here to schedule at 12:00"));
    QCOMPARE(row.value("labelColor").value<QColor>(), StudioPresenter::studioAccent());
    QCOMPARE(timebox.hour(11).value("emptyText").toString(), QString());
    // The row was read straight after the drag entered it. The highlight shows through changed
    // roles alone, and the hours model is not reset under the drag.
    QCOMPARE(reset.count(), 0);
    // The row is still targeted while the language changes. The text must come back translated, so
    // the rebuild has to keep the drag state.
    vm.setLanguage(PelkLanguage::tr);
    settle();
    QCOMPARE(timebox.hour(12).value("emptyText").toString(), QStringLiteral("12:00 saatine yerleştirmek için bırakın"));

    // Remove and focus act on the block by its identifier.
    timebox.presenter.focusBlock(idText(fixedId(201)));
    // The block's identifier goes in and the task linked to that block comes out: focusing block
    // 201 starts on task 1.
    QCOMPARE(vm.focusBridge()->standaloneTaskID(), std::optional<QUuid>(demoTaskID(1)));
    timebox.presenter.removeBlock(idText(fixedId(202)));
    settle();
    QCOMPARE(timebox.blockTitles(10), QStringList());
}

// The compact minutes of cards, rows, blocks and sessions read the same in
// both languages ("m", like the priority code beside them), while the
// headings around them follow the language.
void PlanningPresentersTest::minutesReadInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    // The board card, the matrix row, the timebox sidebar row, a block, a
    // session and the sidebar's heading.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("en") << "en"
                        << QStringList { "~45m", "P2 · ~45m", "~45m · P2", "(90m)", "09:30 – 09:31 · 2m",
                               "Ready to Schedule (1)" };
    QTest::newRow("tr") << "tr"
                        << QStringList { "~45m", "P2 · ~45m", "~45m · P2", "(90m)", "09:30 – 09:31 · 2m",
                               "Planlanmaya Hazır (1)" };
}

void PlanningPresentersTest::minutesReadInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    // The language is set when the fixture is made rather than switched later, so this covers the
    // first fill of the rows. fromRaw is dereferenced directly, so the data rows may only use
    // codes it knows.
    StudioFixture f({ .focus = false, .createViewModel = false, .language = *PelkLanguage::fromRaw(language) });
    f.focusStorage().saveCompletedSessions({ session(1, istanbul(12, 9, 30), 90, QStringLiteral("Deep work")) });
    TaskStudioViewModel &vm = f.createViewModel();
    const QString today = vm.selectedDayKey();
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.tasks = { TaskBuilder(1, QStringLiteral("Write brief")).priority(TaskPriority::high).estimate(45).build() };
        // The block is not linked to the task, so the task stays in the list of those ready to
        // schedule and the heading says 1.
        w.timeBlocks = { TimeBlockSlot(fixedId(201), std::nullopt, QStringLiteral("Review"), std::nullopt, today, 600, 90, false) };
    });
    Board board(vm);
    Matrix matrix(vm);
    Timebox timebox(vm);
    // The quadrant is asked for instead of written down, because the task is given none and its
    // place follows from its high priority.
    const QString quadrant = PelkTaskItem::defaultQuadrant(TaskPriority::high).rawValue();
    // The order must match the texts column. The block and the session are read with value(0),
    // which gives an empty value if the list is empty, so a missing entry shows as a failed
    // comparison and not as a crash.
    const QStringList shown {
        board.presenter.cards(QStringLiteral("todo"))->get(0).value("estimateText").toString(),
        matrix.presenter.tasks(quadrant)->get(0).value("detail").toString(),
        timebox.presenter.unscheduled()->get(0).value("detail").toString(),
        timebox.hour(10).value("blocks").toList().value(0).toMap().value("durationText").toString(),
        timebox.hour(9).value("sessions").toList().value(0).toMap().value("timeText").toString(),
        timebox.presenter.sidebarHeading(),
    };
    QCOMPARE(shown, texts);
}

// ---- Rebuild discipline ------------------------------------------------------

void PlanningPresentersTest::oneChangeRebuildsEachPresenterOnce()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    Board board(vm);
    Matrix matrix(vm);
    Timebox timebox(vm);
    // Building the three views leaves rebuilds waiting. They must run before the spies are
    // attached, or they would be counted with the first change.
    settle();
    QSignalSpy b(&board.presenter, &StudioPresenter::rebuilt);
    QSignalSpy m(&matrix.presenter, &StudioPresenter::rebuilt);
    QSignalSpy t(&timebox.presenter, &StudioPresenter::rebuilt);
    // Completing a task touches several things at once, yet each presenter may rebuild only once
    // for it.
    vm.completeTask(demoTaskID(2));
    settle();
    QCOMPARE(b.count(), 1);
    QCOMPARE(m.count(), 1);
    QCOMPARE(t.count(), 1);
    // Filters reach the board and the matrix, not the timebox.
    vm.setSearchQuery(QStringLiteral("a"));
    settle();
    QCOMPARE(b.count(), 2);
    QCOMPARE(m.count(), 2);
    QCOMPARE(t.count(), 1);
    // With nothing changed since the last settle, flushing must not run the filter again. The
    // count lives in the view model that both presenters share, so a needless run by either of
    // them would show.
    const int filterRuns = vm.derivedComputations().filter;
    board.presenter.flushPendingRebuild();
    matrix.presenter.flushPendingRebuild();
    QCOMPARE(vm.derivedComputations().filter, filterRuns);
}

QTEST_MAIN(PlanningPresentersTest)
#include "tst_planning_presenters.moc"
