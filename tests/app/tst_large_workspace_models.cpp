// Lists follow a change row by row. The rows model's keyed update over a
// table of edits (removals, insertions, moves, changed values, random mixes
// of them): a copy of the rows kept from the model's signals alone ends
// equal to the rows, and only an edit too large to announce step by step
// resets. Then the studio at ten thousand tasks: a capture, a completion, an
// edit, a move between board columns and between quadrants and a deletion
// reset none of the presenters' lists, and every list then holds what a
// presenter built afresh holds. And a write keeps the tasks it did not
// change shared with the workspace before it, which undo holds.

#include "LargeWorkspace.h"
#include "PresenterHarness.h"
#include "StudioFixture.h"

#include "presenters/TaskCommandPalettePresenter.h"
#include "presenters/TaskKanbanBoardPresenter.h"
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "rows/PresenterRowsModel.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "presenters/TaskMatrixPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "presenters/TaskProjectsPresenter.h"
#include "presenters/TaskTimeboxPresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace PelkTest;

namespace {

using Row = PresenterRowsModel::Row;
using Rows = QList<Row>;

// The rows of a model as its views know them: kept from its signals alone.
class SignalCopy {
public:
    // The copy starts from the rows the model holds at this moment, so changes made earlier are
    // neither replayed nor counted. The connections name no context object, so nothing but the
    // destructor ends them.
    explicit SignalCopy(PresenterRowsModel &model) : m_model(model), m_rows(model.rows())
    {
        // A signal carries positions, not values, so the new rows are read back from the model.
        // This works as long as the model's rows stand at the result of this very step when the
        // signal is sent: with several steps in one update, rows already at their final places
        // could be read at the wrong index. Going upwards from `first` keeps each insert at the
        // index the model uses.
        m_connections << QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            for (int r = first; r <= last; ++r)
                m_rows.insert(r, m_model.rows().at(r));
            // One signal is one step however many rows it covers, so inserting "xyz" as a run
            // counts 1, not 3.
            ++steps;
        });
        // `last` is inclusive, so first 1 and last 2 remove two rows. Nothing is read from the
        // model here, since the rows are gone from it by now.
        m_connections << QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            m_rows.remove(first, last - first + 1);
            ++steps;
        });
        // Qt gives the destination as the row to land before, counted while the moved rows are
        // still in their old place.
        m_connections << QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                                          [this](const QModelIndex &, int first, int last, const QModelIndex &, int before) {
                                              const Rows moved = m_rows.mid(first, last - first + 1);
                                              m_rows.remove(first, moved.size());
                                              // Taking the rows out first shifts everything below
                                              // them up, so a move downwards must lower its target
                                              // by the number moved. In "abcde" the first row
                                              // moves last as first 0, before 5: after the removal
                                              // `at` is 5 - 1 = 4, giving "bcdea". A move upwards
                                              // keeps its target.
                                              const int at = before > first ? before - int(moved.size()) : before;
                                              for (qsizetype k = 0; k < moved.size(); ++k)
                                                  m_rows.insert(at + k, moved[k]);
                                              ++steps;
                                          });
        // Only what is announced is copied. With roles given, just those values are refreshed, so
        // a role the model changed but left out stays stale here and shows up when the copy is
        // compared.
        m_connections << QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                          [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                                              for (int r = from.row(); r <= to.row(); ++r) {
                                                  // By Qt's convention an empty role list means that
                                                  // any value of the row may have changed, so the
                                                  // whole row is taken.
                                                  if (roles.isEmpty())
                                                      m_rows[r] = m_model.rows().at(r);
                                                  // Value n of a row is read under role Qt::UserRole +
                                                  // n, so subtracting Qt::UserRole gives the position
                                                  // within the row.
                                                  for (const int role : roles)
                                                      m_rows[r][role - Qt::UserRole] = m_model.rows().at(r).at(role - Qt::UserRole);
                                                  // Counted for each row in the announced range, so
                                                  // one signal over rows 2 to 4 adds 3, and a row
                                                  // announced twice counts twice.
                                                  ++changedRows;
                                              }
                                          });
        // A reset says nothing about what changed, so the copy starts over from the model. The two
        // then agree by construction, which is why resets are counted apart and checked by the
        // tests.
        m_connections << QObject::connect(&model, &QAbstractItemModel::modelReset, [this] {
            m_rows = m_model.rows();
            ++resets;
        });
    }
    // The lambdas hold `this`, so a signal sent after the copy is gone would write to freed
    // memory. The model must still be alive here; both users of this class therefore declare the
    // copy after what it watches.
    ~SignalCopy()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
    }
    const Rows &rows() const { return m_rows; }

    int steps = 0;
    int changedRows = 0;
    int resets = 0;

private:
    PresenterRowsModel &m_model;
    Rows m_rows;
    QList<QMetaObject::Connection> m_connections;
};

// Rows keyed by single letters, each valued by its letter's code, plus
// 1000 for the letters in `changed`.
Rows lettered(const QString &keys, const QString &changed = {})
{
    // For example lettered("abc", "b") gives values 97, 1098 and 99. A letter given twice makes
    // two rows with the same key, which the "shared key" cases use.
    Rows out;
    for (const QChar key : keys)
        out << Row{QString(key), key.unicode() + (changed.contains(key) ? 1000 : 0)};
    return out;
}

// `count` rows keyed "k0", "k1", … valued by their number.
Rows numbered(int count, int firstKey = 0)
{
    Rows out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << Row{QStringLiteral("k%1").arg(firstKey + i), firstKey + i};
    return out;
}

// What the second setRows() in update() cost, as counted by its SignalCopy; the filling of the
// model beforehand is not in it.
struct Outcome {
    int resets = 0;
    int steps = 0;
    int changedRows = 0;
};

// Sets `from`, then `to`, under Qt's model tester; the copy kept from the
// signals must end equal to `to`.
Outcome update(const Rows &from, const Rows &to)
{
    PresenterRowsModel model({"key", "value"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(from);
    // The copy and the count spy are made after the first setRows(), so they see the step from
    // `from` to `to` and nothing of the initial fill.
    SignalCopy copy(model);
    QSignalSpy count(&model, &PresenterRowsModel::countChanged);
    model.setRows(to);
    // qFatal ends the run at once. The QVERIFY and QCOMPARE macros leave the calling function by a
    // plain return, which does not fit one that returns an Outcome.
    if (model.rows() != to || copy.rows() != to)
        qFatal("the rows or their copy differ from the rows set");
    // The count must be announced exactly once when the size differs, even if the update takes
    // several steps, and not at all when it stays the same, as in a pure move.
    if (count.count() != (from.size() != to.size() ? 1 : 0))
        qFatal("the count was announced %lld times", qlonglong(count.count()));
    return {copy.resets, copy.steps, copy.changedRows};
}

// ---- The studio at ten thousand tasks ----------------------------------------

// Equal rows, where a value that points at another presenter's object (a
// column's own list of cards) only has to point at one in both.
bool sameRows(const Rows &a, const Rows &b)
{
    // This asks for the type of the value, not whether the pointer is null. Two studios have
    // separate presenters, so their object addresses differ even when the lists show the same.
    const auto isObject = [](const QVariant &v) { return v.metaType().flags().testFlag(QMetaType::PointerToQObject); };
    if (a.size() != b.size())
        return false;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (qsizetype c = 0; c < a[r].size(); ++c)
            if (isObject(a[r][c]) ? !isObject(b[r][c]) : a[r][c] != b[r][c])
                return false;
    }
    return true;
}

// Every presenter that lists tasks, with their own view state, each list
// under Qt's model tester (a failure stops the test) and a reset spy.
struct Studio {
    explicit Studio(TaskStudioViewModel &vm)
    {
        // The query is set before the view model arrives, so the palette has it when its rows are
        // first built from the tasks.
        palette.ui()->setQuery(QStringLiteral("task 1"));
        for (StudioPresenter *p : std::initializer_list<StudioPresenter *>{&today, &sidebar, &board, &matrix, &timebox,
                                                                             &projects, &palette, &inspector})
            p->setViewModel(&vm);
        mini.setViewModel(&vm);
        popover.setViewModel(&vm);
        lists = {{"today queue", today.queue()},          {"today completed", today.completed()},
                 {"today cards", today.kpiCards()},       {"sidebar tabs", sidebar.tabs()},
                 {"sidebar lenses", sidebar.lenses()},    {"sidebar tags", sidebar.tags()},
                 {"sidebar projects", sidebar.projects()}, {"board chips", board.chips()},
                 {"board columns", board.columns()},      {"matrix quadrants", matrix.quadrants()},
                 {"timebox unscheduled", timebox.unscheduled()}, {"timebox hours", timebox.hours()},
                 {"projects", projects.projects()},       {"project dependencies", projects.dependencies()},
                 {"palette", palette.rows()},             {"inspector prerequisites", inspector.prerequisites()},
                 {"inspector candidates", inspector.candidates()}, {"mini rows", mini.rows()},
                 {"popover rows", popover.rows()}};
        for (const TaskStatus s : TaskStatus::boardColumns())
            lists.append({"board " + s.rawValue().toUtf8(), board.cards(s.rawValue())});
        for (const EisenhowerQuadrant q : EisenhowerQuadrant::allCases())
            lists.append({"matrix " + q.rawValue().toUtf8(), matrix.tasks(q.rawValue())});
        // `resets` and `copies` are filled in the order of `lists`, so one index finds a list, its
        // spy and its copy. Watching starts here, before the first settle(), so a reset during
        // that first settling is recorded too.
        for (const auto &[name, model] : std::as_const(lists)) {
            testers.watch(model);
            resets.emplace_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
            // Held by pointer because the copy's lambdas keep its address, which must not change
            // when the vector grows.
            copies.emplace_back(std::make_unique<SignalCopy>(*model));
        }
    }
    void settle()
    {
        // The qualification matters: a bare settle() would find this member and call itself
        // without end. The presenters' pending rebuilds are then flushed explicitly, so the lists
        // can be compared right after this returns.
        PelkTest::settle();
        for (StudioPresenter *p : std::initializer_list<StudioPresenter *>{&today, &sidebar, &board, &matrix, &timebox,
                                                                             &projects, &palette, &inspector})
            p->flushPendingRebuild();
        PelkTest::settle();
    }

    // Members are destroyed in reverse order, so the copies, spies and testers below go before the
    // presenters whose lists they watch. Keep the presenters declared first.
    TaskTodayCommandPresenter today;
    MainTaskStudioSidebarPresenter sidebar;
    TaskKanbanBoardPresenter board;
    TaskMatrixPresenter matrix;
    TaskTimeboxPresenter timebox;
    TaskProjectsPresenter projects;
    TaskCommandPalettePresenter palette;
    TaskInspectorDrawerPresenter inspector;
    TaskMiniCompanionPresenter mini;
    MenuBarTaskPopoverPresenter popover;
    QList<QPair<QByteArray, PresenterRowsModel *>> lists;
    ModelTesters testers{ModelTesters::Mode::Fatal};
    std::vector<std::unique_ptr<QSignalSpy>> resets;
    std::vector<std::unique_ptr<SignalCopy>> copies;
};

// Each value stands for one call on the view model, chosen in the switch of
// oneTaskChangeResetsNoList().
enum class Change { capture, completion, edit, boardMove, quadrantMove, deletion };

} // namespace

// These stand outside the anonymous namespace because the macro specialises a template of the
// global namespace. The test tables need them to carry both types as columns.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Change)

class LargeWorkspaceModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row added there, so the two must be renamed together.
    void keyedUpdate_data();
    void keyedUpdate();
    void randomEdits_data();
    void randomEdits();
    void oneTaskChangeResetsNoList_data();
    void oneTaskChangeResetsNoList();
    void writesShareUnchangedTasks();
};

// `steps` counts signals, not rows. For rows that expect a reset, the two numbers are placeholders
// that keyedUpdate() does not compare.
void LargeWorkspaceModelsTest::keyedUpdate_data()
{
    QTest::addColumn<Rows>("from");
    QTest::addColumn<Rows>("to");
    QTest::addColumn<int>("steps");       // structural signals
    QTest::addColumn<int>("changedRows"); // rows announced as changed
    QTest::addColumn<bool>("reset");

    QTest::newRow("one value") << lettered("abcde") << lettered("abcde", "c") << 0 << 1 << false;
    QTest::newRow("nothing") << lettered("abcde") << lettered("abcde") << 0 << 0 << false;
    QTest::newRow("insert first") << lettered("abcde") << lettered("xabcde") << 1 << 0 << false;
    QTest::newRow("insert a run") << lettered("abcde") << lettered("abxyzcde") << 1 << 0 << false;
    QTest::newRow("append") << lettered("abcde") << lettered("abcdexy") << 1 << 0 << false;
    QTest::newRow("remove one") << lettered("abcde") << lettered("abde") << 1 << 0 << false;
    // "bc" and "ef" go and "d" between them stays, so two separate runs are removed.
    QTest::newRow("remove two runs") << lettered("abcdefg") << lettered("adg") << 2 << 0 << false;
    QTest::newRow("first moves last") << lettered("abcde") << lettered("bcdea") << 1 << 0 << false;
    QTest::newRow("last moves first") << lettered("abcde") << lettered("eabcd") << 1 << 0 << false;
    // Of "d", "c" and "b" one can stay between "a" and "e", so two rows have to move.
    QTest::newRow("swap") << lettered("abcde") << lettered("adcbe") << 2 << 0 << false;
    // In a full reversal no two rows keep their order, so one of the six stays and five move.
    QTest::newRow("reverse") << lettered("abcdef") << lettered("fedcba") << 5 << 0 << false;
    QTest::newRow("move and change") << lettered("abcde") << lettered("bcdae", "a") << 1 << 1 << false;
    // Six steps: "e" and "g" leave as two runs, "x" and "y" arrive as two runs, and "h" and "a"
    // move around "bcdf", which keeps its order. "b" and "f" also change value, hence 2 changed
    // rows.
    QTest::newRow("all at once") << lettered("abcdefgh") << lettered("xhbcdyfa", "bf") << 6 << 2 << false;
    QTest::newRow("from empty") << Rows() << lettered("abc") << 1 << 0 << false;
    QTest::newRow("to empty") << lettered("abc") << Rows() << 1 << 0 << false;
    // With no key in common, the old rows go as one run and the new ones come as another.
    QTest::newRow("none survive") << lettered("abc") << lettered("xyz") << 2 << 0 << false;
    // A key held by two rows no longer tells which row is which, so a reset is expected if either
    // side has one, even though the lists are tiny.
    QTest::newRow("shared key before") << lettered("abca") << lettered("abc") << 0 << 0 << true;
    QTest::newRow("shared key after") << lettered("abc") << lettered("abcb") << 0 << 0 << true;
    QTest::newRow("one of ten thousand moves") << numbered(10000)
                                               << [] { Rows r = numbered(10000); r.move(9000, 10); return r; }() << 1 << 0 << false;
    // Every other row gone: thousands of runs, a reset is cheaper.
    QTest::newRow("every other row") << numbered(1000)
                                     << [] { Rows r; const Rows all = numbered(1000); for (int i = 0; i < 1000; i += 2) r << all[i]; return r; }()
                                     << 0 << 0 << true;
    // By the count of the six-letter reversal this would take 999 moves, so a reset is expected
    // instead.
    QTest::newRow("reversed thousand") << numbered(1000) << [] { Rows r = numbered(1000); std::reverse(r.begin(), r.end()); return r; }()
                                       << 0 << 0 << true;
}

void LargeWorkspaceModelsTest::keyedUpdate()
{
    QFETCH(Rows, from);
    QFETCH(Rows, to);
    QFETCH(int, steps);
    QFETCH(int, changedRows);
    QFETCH(bool, reset);
    const Outcome outcome = update(from, to);
    QCOMPARE(outcome.resets, reset ? 1 : 0);
    // A reset replaces everything, so steps are compared only without one. That the rows and their
    // copy end equal to `to` is checked inside update() in either case.
    if (!reset) {
        QCOMPARE(outcome.steps, steps);
        QCOMPARE(outcome.changedRows, changedRows);
    }
}

void LargeWorkspaceModelsTest::randomEdits_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("insertions");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("changes");
    QTest::addColumn<quint32>("seed");
    // The seeds are fixed, so each row of the table names one particular series of edits and a
    // failing one can be picked out by its name.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::addRow("small %u", seed) << 12 << 2 << 2 << 2 << 2 << seed;
        QTest::addRow("mixed %u", seed) << 300 << 8 << 8 << 8 << 20 << seed;
        QTest::addRow("moves only %u", seed) << 300 << 0 << 0 << 30 << 0 << seed;
        QTest::addRow("beyond the bound %u", seed) << 300 << 60 << 60 << 60 << 60 << seed;
    }
    QTest::addRow("ten thousand, few edits") << 10000 << 3 << 3 << 3 << 10 << 99u;
}

// Random removals, insertions, moves and changed values: the rows reach
// their copy kept from the signals, and edits within the bound never reset.
void LargeWorkspaceModelsTest::randomEdits()
{
    QFETCH(int, size);
    QFETCH(int, removals);
    QFETCH(int, insertions);
    QFETCH(int, moves);
    QFETCH(int, changes);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const Rows from = numbered(size);
    Rows to = from;
    // bounded(n) gives 0 to n - 1 and needs a row to choose from; every size in the table is well
    // above its number of removals.
    for (int i = 0; i < removals; ++i)
        to.remove(random.bounded(int(to.size())));
    // The + 1 lets a row also land after the last one. The "new" keys cannot meet the "k" keys of
    // numbered(), so every key stays unique and no reset is forced by a shared one.
    for (int i = 0; i < insertions; ++i)
        to.insert(random.bounded(int(to.size()) + 1), Row{QStringLiteral("new%1").arg(i), -i});
    for (int i = 0; i < moves; ++i)
        to.move(random.bounded(int(to.size())), random.bounded(int(to.size())));
    // Values from 100000 up differ from those numbered() and the insertions give, so each write is
    // a real change. Two may hit the same row, or one may hit a row just inserted.
    for (int i = 0; i < changes; ++i)
        to[random.bounded(int(to.size()))][1] = 100000 + i;
    const Outcome outcome = update(from, to);
    // Each edit adds at most one step: a removed or inserted run, or a moved row.
    if (removals + insertions + moves <= 64) {
        // These checks apply up to 64 structural edits; changed values do not count towards that.
        // The "beyond the bound" rows have 180, so for them update() checks the end result and a
        // reset is allowed.
        QCOMPARE(outcome.resets, 0);
        // An upper limit, not an exact count: removals can join into one run, and a random move
        // can pick the row's own place or undo an earlier move.
        QVERIFY(outcome.steps <= removals + insertions + moves);
        QVERIFY(outcome.changedRows <= changes);
    }
}

void LargeWorkspaceModelsTest::oneTaskChangeResetsNoList_data()
{
    QTest::addColumn<Change>("change");
    // The name must match one built in Studio. A name that matches no list leaves `reached` false
    // and fails the test.
    QTest::addColumn<QByteArray>("changedList"); // a list the change must reach
    QTest::newRow("capture") << Change::capture << QByteArray("today queue");
    QTest::newRow("completion") << Change::completion << QByteArray("today completed");
    QTest::newRow("edit") << Change::edit << QByteArray("board todo");
    QTest::newRow("board move") << Change::boardMove << QByteArray("board inProgress");
    QTest::newRow("quadrant move") << Change::quadrantMove << QByteArray("matrix eliminate");
    QTest::newRow("deletion") << Change::deletion << QByteArray("today queue");
}

void LargeWorkspaceModelsTest::oneTaskChangeResetsNoList()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, changedList);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    const TaskWorkspaceSnapshot large = largeWorkspace(10000, demoNow());
    // Only the projects and tasks are replaced; the rest of the fixture's workspace stays as it
    // was.
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.projects = large.projects;
        w.tasks = large.tasks;
    });
    // Task 30: pinned to today, to do, delegated; the inspector shows task 40.
    const PelkTaskItem task = vm.workspace().tasks.at(30);
    QCOMPARE(task.status, TaskStatus::todo);
    QVERIFY(task.isPinnedToday);
    QCOMPARE(task.quadrant, EisenhowerQuadrant::delegate);
    vm.setSelectedTaskID(vm.workspace().tasks.at(40).id);
    Studio studio(vm);
    studio.settle();

    switch (change) {
    case Change::capture:
        QVERIFY(vm.quickAddTask(QStringLiteral("Call the bank #Admin !2 ~15m"), TaskStatus::todo, true).has_value());
        break;
    case Change::completion:
        vm.completeTask(task.id);
        break;
    case Change::edit:
        vm.updateTask(task.id, [](PelkTaskItem &t) { t.title = QStringLiteral("Renamed task"); });
        break;
    case Change::boardMove:
        vm.setTaskStatus(task.id, TaskStatus::inProgress);
        break;
    case Change::quadrantMove:
        vm.moveTaskToQuadrant(task.id, EisenhowerQuadrant::eliminate);
        break;
    case Change::deletion:
        vm.deleteTask(task.id);
        break;
    }
    studio.settle();

    // Built after the change, this studio has never shown the earlier state, so its lists serve as
    // the expected result for those updated in place.
    Studio fresh(vm);
    fresh.settle();
    bool reached = false;
    // Both studios fill `lists` in the same order, so the same index means the same list in each.
    for (qsizetype i = 0; i < studio.lists.size(); ++i) {
        const QByteArray &name = studio.lists[i].first;
        QVERIFY2(studio.resets[i]->isEmpty(), name.constData());
        QVERIFY2(sameRows(studio.lists[i].second->rows(), fresh.lists[i].second->rows()), name.constData());
        // Plain equality is enough here, unlike for the fresh studio: the copy took its values
        // from this very model, so even object pointers must match.
        QVERIFY2(studio.copies[i]->rows() == studio.lists[i].second->rows(), name.constData());
        if (name == changedList)
            reached = studio.copies[i]->steps + studio.copies[i]->changedRows > 0;
    }
    QVERIFY2(reached, changedList.constData());
}

// Whether the store hands back a workspace decoded afresh or its kept copy,
// the undo entry recorded before a write must not hold a second copy of
// every task.
void LargeWorkspaceModelsTest::writesShareUnchangedTasks()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    for (int change = 0; change < 2; ++change) {
        // Holding the earlier workspace matters for the address checks below: its strings stay
        // alive, so their memory cannot be reused by new ones and an equal address means shared
        // data.
        const TaskWorkspaceSnapshot before = vm.workspace();
        const QUuid changed = before.tasks.at(change).id;
        vm.setTaskStatus(changed, TaskStatus::inProgress);
        QVERIFY(vm.canUndo());
        const QList<PelkTaskItem> &after = vm.workspace().tasks;
        QCOMPARE(after.size(), before.tasks.size());
        // Titles are compared by the address of their characters. Qt strings share their data
        // until one is written to, so equal text at another address would mean the task was copied
        // in full.
        for (qsizetype i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].id, before.tasks[i].id);
            if (after[i].id != changed)
                QVERIFY2(after[i].title.constData() == before.tasks[i].title.constData(), qPrintable(after[i].title));
            else
                QCOMPARE(after[i].status, TaskStatus::inProgress);
        }
        // No project changed, so the whole list must still be the same block of memory.
        QCOMPARE(vm.workspace().projects.constData(), before.projects.constData());
    }
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file rather
// than in a header.
QTEST_MAIN(LargeWorkspaceModelsTest)
#include "tst_large_workspace_models.moc"
