/*
 * Checks an undo history for workspaces, first in small fixed cases, then against a plain model,
 * then with a second writer in between. Helpers build workspaces with known ids and times, apply
 * scripted changes and render results as short text. The history is driven in two ways:
 * recordBeforeMutation gets the workspace before a change and later gives it back whole, while
 * recordMutation gets both sides of a step and later puts back just what that step changed. Either
 * way the caller passes its current workspace to undo or redo and goes on from the returned
 * snapshot, which is what lets the opposite step return to where it was.
 */
#include "engine/TaskUndoHistoryEngine.h"

#include "AnalyticsTestData.h"
#include "json/Json.h"

#include <QtTest>

namespace {

using PelkTest::fixedId;
using PelkTest::makeProject;
using PelkTest::makeTask;

// A fixed UTC time, so that workspaces built separately compare equal and no result depends on the
// clock or the local time zone.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc());

// Workspace number n: distinguishable by its update time and its one task.
TaskWorkspaceSnapshot workspace(int n)
{
    // The offset in seconds is what number() reads back: workspace(3) is stamped 10:00:03 and
    // gives 3.
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kNow.addSecs(n));
    // The last id byte carries n, so ids repeat from 256 on; the tests stay at or below 41. The
    // set version and variant bytes keep the id from being null even for workspace(0).
    ws.tasks.append(PelkTaskItem(QUuid(0, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, uchar(n)), QStringLiteral("task %1").arg(n),
                                 QString(), TaskStatus::todo, TaskPriority::medium, std::nullopt, TaskEnergyLevel::medium,
                                 std::nullopt, {}, {}, {}, 25, 0, 0, std::nullopt, TaskRecurrenceRule::none,
                                 TaskFocusShieldProfile(), false, kNow, kNow));
    return ws;
}

// The inverse of workspace(), which lets a test name a returned snapshot by one integer. It holds
// only while nothing has moved updatedAt since the workspace was built.
int number(const TaskWorkspaceSnapshot &ws)
{
    return int(kNow.secsTo(ws.updatedAt));
}

// Eight tasks, two projects and one time block.
TaskWorkspaceSnapshot smallWorkspace()
{
    // Ids are fixed by number (tasks 1 to 8, projects 101 and 102, block 201), because edit()
    // finds its targets by them. Ids added later start at other numbers so that they do not
    // collide.
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kNow);
    for (int i = 1; i <= 8; ++i)
        ws.tasks.append(makeTask(i, QStringLiteral("task %1").arg(i)));
    ws.projects = {makeProject(101, QStringLiteral("Web")), makeProject(102, QStringLiteral("Ops"))};
    // The block is linked to task 1 and starts at minute 540, so a step on tasks can be checked
    // for leaving a linked block alone.
    ws.timeBlocks.append(TimeBlockSlot(fixedId(201), fixedId(1), QStringLiteral("task 1"), std::nullopt,
                                       QStringLiteral("2026-03-14"), 540, 30, false));
    return ws;
}

// One change of the given kind, the `step`th of the script; the caller's
// lists detach as the studio's do.
void change(TaskWorkspaceSnapshot &ws, char kind, int step)
{
    // Moves for every kind, so even 'n' yields a workspace that differs from the one before it,
    // though no record has changed.
    ws.updatedAt = ws.updatedAt.addSecs(60);
    const qsizetype n = ws.tasks.size();
    // New records take their id from the step number, and the test never reuses a step number, so
    // a change made after some undos cannot bring back an id used by an undone one.
    switch (kind) {
    case 'a': // add at the end
        ws.tasks.append(makeTask(1000 + step, QStringLiteral("added %1").arg(step)));
        break;
    case 'f': // add at the front
        ws.tasks.prepend(makeTask(1000 + step, QStringLiteral("captured %1").arg(step)));
        break;
    case 'e': // edit one in the middle
        // The index wanders with the step instead of hitting one task each time: with eight tasks,
        // steps 0, 1, 2 and 3 edit indexes 1, 4, 7 and 2. The guard avoids a remainder by zero on
        // an empty list.
        if (n)
            ws.tasks[(step * 3 + 1) % n].title = QStringLiteral("edited %1").arg(step);
        break;
    case 'd': // delete one
        // Deletes from varying places: step 0 removes index 0 of eight, step 1 removes index 5 of
        // the seven left. An empty list is left as it is.
        if (n)
            ws.tasks.removeAt((step * 5) % n);
        break;
    case 'm': // move the last to the front half
        // At least two tasks are needed, as n / 2 would otherwise be zero and the remainder
        // undefined. With eight tasks the target runs over indexes 0 to 3, so the moved task never
        // lands where it came from.
        if (n > 1)
            ws.tasks.move(n - 1, step % (n / 2));
        break;
    case 'p': // rename one project, add another
        ws.projects[0].name = QStringLiteral("Web %1").arg(step);
        ws.projects.append(makeProject(300 + step, QStringLiteral("New %1").arg(step)));
        break;
    case 's': // settings only
        ws.settings.dailyCapacityMinutes += 15;
        break;
    case 'b': // a time block
        ws.timeBlocks.append(TimeBlockSlot(fixedId(400 + step), std::nullopt, QStringLiteral("block %1").arg(step),
                                           std::nullopt, QStringLiteral("2026-03-14"), 600 + step, 20, false));
        break;
    case 'w': // every task at once
        // The new estimate never equals the old one, so each task counts as changed: 25 becomes 5
        // + 30 = 35. The remainder keeps results between 5 and 904 however many times the change
        // is made.
        for (PelkTaskItem &task : ws.tasks)
            task.estimatedMinutes = 5 + (task.estimatedMinutes + 5) % 900;
        break;
    case 'n': // nothing but the time
        break;
    default:
        QFAIL("unknown change kind");
    }
}

// What another writer does between a step and its undo, or the step itself.
void edit(TaskWorkspaceSnapshot &ws, const QByteArray &what)
{
    // Gives null for an unknown id, and the verbs below use the result unchecked, so a command
    // must name a task that is present at that point of the script.
    const auto task = [&ws](int n) -> PelkTaskItem * {
        for (PelkTaskItem &t : ws.tasks)
            if (t.id == fixedId(n))
                return &t;
        return nullptr;
    };
    // Missing words come out as an empty string or 0 through value(), so short commands like "done
    // 2" need no length check.
    const QList<QByteArray> words = what.split(' ');
    const QByteArray verb = words.value(0);
    const int n = words.value(1).toInt();
    const QString word = QString::fromUtf8(words.value(2));
    // The search result is dereferenced directly, so the project must exist. The same holds for
    // the block lookup that follows.
    const auto project = [&ws, n]() -> TaskProject & {
        return *std::find_if(ws.projects.begin(), ws.projects.end(), [n](const TaskProject &p) { return p.id == fixedId(n); });
    };
    const auto block = [&ws, n]() -> TimeBlockSlot & {
        return *std::find_if(ws.timeBlocks.begin(), ws.timeBlocks.end(),
                             [n](const TimeBlockSlot &b) { return b.id == fixedId(n); });
    };
    // Must come before the verbs are looked at, since the words above were cut from the whole text
    // and are meaningless for a joined command. Each part is trimmed because a space left after
    // ';' would make its verb empty and the part would silently do nothing.
    if (what.contains(';')) {
        for (const QByteArray &one : what.split(';'))
            edit(ws, one.trimmed());
        return;
    }
    // An empty verb matches no branch and passes the last test too, so an empty command is a valid
    // way to say that nothing happens. An unknown verb ends the program, which keeps a misspelt
    // row from passing as one without a change.
    if (verb == "rename")
        task(n)->title = word;
    else if (verb == "done") {
        // The completion time is fixed as well, because expected workspaces are built by running
        // the same commands again and must match exactly. Subtask ids are derived from the task id
        // and the word for the same reason: a random id would differ on each run.
        task(n)->status = TaskStatus::done;
        task(n)->completedAt = kNow.addSecs(3600);
    } else if (verb == "tag")
        task(n)->tags.append(word);
    else if (verb == "notes")
        task(n)->notes = word;
    else if (verb == "urgent")
        task(n)->priority = TaskPriority::urgent;
    else if (verb == "subtask")
        task(n)->subtasks.append(TaskSubtask(QUuid::createUuidV5(fixedId(n), word), word, false, 15));
    else if (verb == "name-project")
        project().name = word;
    else if (verb == "bill-project")
        project().isBillable = true;
    else if (verb == "name-block")
        block().title = word;
    else if (verb == "move-block")
        block().startMinuteOfDay = words.value(2).toInt();
    else if (verb == "wip")
        ws.settings.wipLimitInProgress = n;
    else if (verb == "delete")
        ws.tasks.removeIf([n](const PelkTaskItem &t) { return t.id == fixedId(n); });
    else if (verb == "capture")
        ws.tasks.prepend(makeTask(n, QString::fromUtf8(words.value(2))));
    else if (verb == "append")
        ws.tasks.append(makeTask(n, QString::fromUtf8(words.value(2))));
    else if (verb == "blocks")
        for (int i = 0; i < n; ++i)
            ws.timeBlocks.append(TimeBlockSlot(fixedId(600 + i), fixedId(i + 1), QStringLiteral("task %1").arg(i + 1),
                                               std::nullopt, QStringLiteral("2026-03-14"), 600 + 30 * i, 25, false));
    else if (verb == "capacity")
        ws.settings.dailyCapacityMinutes = n;
    else if (!verb.isEmpty())
        qFatal("unknown edit %s", what.constData());
}

// Renders the order of tasks, the number of blocks and the capacity on one line, for example
// "1,2,mine,4 | 1 blocks | 420 min". Only the last word of a title is shown, so single-word titles
// keep the list free of spaces, which the later splitting at the first space relies on.
QString summary(const TaskWorkspaceSnapshot &ws)
{
    QStringList titles;
    for (const PelkTaskItem &t : ws.tasks)
        titles << t.title.section(u' ', -1); // "task 3" as "3"
    return titles.join(u',') + QStringLiteral(" | %1 blocks | %2 min").arg(ws.timeBlocks.size()).arg(ws.settings.dailyCapacityMinutes);
}

// The history as it would be with every entry kept whole: what the stored
// differences must give back, entry for entry.
struct WholeHistory {
    qint64 bound;
    QList<WorkspaceHistoryEntry> undo, redo;

    // The newest entry is at the back; going over the bound drops the oldest from the front. With
    // a bound of 4, a fifth push leaves entries 2 to 5. At most one entry is dropped, which is
    // enough because entries arrive one by one.
    static void push(QList<WorkspaceHistoryEntry> &stack, WorkspaceHistoryEntry entry, qint64 bound)
    {
        stack.append(std::move(entry));
        if (stack.size() > bound)
            stack.removeFirst();
    }
    // Serves both directions: undo passes (undo, redo) and redo passes them swapped. The newest
    // entry is taken off one stack, and the current workspace goes onto the other under the same
    // labels, so the opposite step returns to it. An empty source returns nothing and leaves both
    // stacks as they were.
    std::optional<WorkspaceHistoryEntry> take(QList<WorkspaceHistoryEntry> &from, QList<WorkspaceHistoryEntry> &to,
                                              const TaskWorkspaceSnapshot &current)
    {
        if (from.isEmpty())
            return std::nullopt;
        WorkspaceHistoryEntry entry = from.takeLast();
        push(to, WorkspaceHistoryEntry(current, entry.labelEN, entry.labelTR), bound);
        return entry;
    }
};

} // namespace

// Qt Test runs these slots in order of declaration and calls a slot ending in _data first, to fill
// the rows for the test of the same name. Each test builds its own history, so none depends on
// another having run.
class UndoHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundRaisedToOne_data();
    void boundRaisedToOne();
    void fortyOneChangesThenFortyOneUndos();
    void undoRedoCarryLabels();
    void recordingDropsRedo();
    void emptyStacksChangeNothing();
    void clearKeepsBound();
    void entriesShareTheCallersData();
    void matchesWholeSnapshots_data();
    void matchesWholeSnapshots();
    void holdsChangedRecordsOnly();
    void stepPutsBackOnlyItsRecords_data();
    void stepPutsBackOnlyItsRecords();
    void stepPutsBackOnlyItsFields_data();
    void stepPutsBackOnlyItsFields();
};

// Bounds that would leave no room for any entry; the engine is expected to treat both as 1.
void UndoHistoryTest::boundRaisedToOne_data()
{
    QTest::addColumn<qint64>("bound");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-5);
}

void UndoHistoryTest::boundRaisedToOne()
{
    QFETCH(qint64, bound);
    TaskUndoHistoryEngine history(bound);
    QCOMPARE(history.maxEntries(), 1);
    // The second record pushes out the first, so the only undo gives workspace 2 and the next
    // gives nothing.
    history.recordBeforeMutation(workspace(1), QStringLiteral("one"), QStringLiteral("bir"));
    history.recordBeforeMutation(workspace(2), QStringLiteral("two"), QStringLiteral("iki"));
    QCOMPARE(history.undoCount(), 1);
    const auto entry = history.undo(workspace(3));
    QVERIFY(entry);
    QCOMPARE(number(entry->snapshot), 2);
    QVERIFY(!history.undo(workspace(2)));
}

void UndoHistoryTest::fortyOneChangesThenFortyOneUndos()
{
    // One change more than the bound, so that exactly one entry has to fall off.
    TaskUndoHistoryEngine history(40);
    // Change k turns workspace k-1 into workspace k.
    for (int k = 1; k <= 41; ++k)
        history.recordBeforeMutation(workspace(k - 1), QStringLiteral("change %1").arg(k), QStringLiteral("değişiklik %1").arg(k));
    QCOMPARE(history.undoCount(), 40);
    QCOMPARE(history.nextUndoLabelEN(), std::optional<QString>(QStringLiteral("change 41")));

    // Each undo must return the workspace one below the one passed in: 41 gives 40 under the label
    // "change 41", and the fortieth undo turns 2 into 1.
    int current = 41;
    for (int i = 0; i < 40; ++i) {
        const auto entry = history.undo(workspace(current));
        QVERIFY(entry);
        QCOMPARE(number(entry->snapshot), current - 1);
        QCOMPARE(entry->labelEN, QStringLiteral("change %1").arg(current));
        current = number(entry->snapshot);
    }
    // Workspace 0, from before the first change, fell off the bound.
    QCOMPARE(current, 1);
    QVERIFY(!history.undo(workspace(current)));
    QVERIFY(!history.canUndo());
    QCOMPARE(history.redoCount(), 40);
    // The redo on top belongs to the change undone last, the one from workspace 1 to 2, hence
    // number 2 and not 1.
    QCOMPARE(history.nextRedoLabelTR(), std::optional<QString>(QStringLiteral("değişiklik 2")));

    // And forward again through the same states.
    for (int i = 0; i < 40; ++i) {
        const auto entry = history.redo(workspace(current));
        QVERIFY(entry);
        QCOMPARE(number(entry->snapshot), current + 1);
        current = number(entry->snapshot);
    }
    QCOMPARE(current, 41);
    QVERIFY(!history.redo(workspace(current)));
    QCOMPARE(history.undoCount(), 40);
}

void UndoHistoryTest::undoRedoCarryLabels()
{
    TaskUndoHistoryEngine history(40);
    // The state before the change and the state after it. Undo is handed s1 and must return a;
    // redo is handed a and must return s1, both under the label of the one recorded change.
    const TaskWorkspaceSnapshot a = workspace(1), s1 = workspace(2);
    history.recordBeforeMutation(a, QStringLiteral("Complete task"), QStringLiteral("Görevi tamamla"));
    QCOMPARE(history.nextUndoLabelTR(), std::optional<QString>(QStringLiteral("Görevi tamamla")));

    const auto undone = history.undo(s1);
    QVERIFY(undone);
    QVERIFY(*undone == WorkspaceHistoryEntry(a, QStringLiteral("Complete task"), QStringLiteral("Görevi tamamla")));
    QVERIFY(!history.canUndo() && history.canRedo());
    QCOMPARE(history.nextRedoLabelEN(), std::optional<QString>(QStringLiteral("Complete task")));

    const auto redone = history.redo(a);
    QVERIFY(redone);
    QVERIFY(*redone == WorkspaceHistoryEntry(s1, QStringLiteral("Complete task"), QStringLiteral("Görevi tamamla")));
    QVERIFY(history.canUndo() && !history.canRedo());
    QCOMPARE(history.nextUndoLabelEN(), std::optional<QString>(QStringLiteral("Complete task")));
    // A redone step has to be undoable again with the same result, so the redo must have stored
    // the workspace it was handed.
    const auto again = history.undo(s1);
    QVERIFY(again && again->snapshot == a);
}

void UndoHistoryTest::recordingDropsRedo()
{
    TaskUndoHistoryEngine history(40);
    history.recordBeforeMutation(workspace(1), QStringLiteral("a"), QStringLiteral("a"));
    history.recordBeforeMutation(workspace(2), QStringLiteral("b"), QStringLiteral("b"));
    QVERIFY(history.undo(workspace(3)));
    QVERIFY(history.canRedo());
    // One entry is left on each side here. Recording adds to the undo side, giving 2, and empties
    // the redo side, whose states no longer follow from the new change.
    history.recordBeforeMutation(workspace(2), QStringLiteral("c"), QStringLiteral("c"));
    QVERIFY(!history.canRedo());
    QCOMPARE(history.undoCount(), 2);
    QVERIFY(!history.nextRedoLabelEN());
}

void UndoHistoryTest::emptyStacksChangeNothing()
{
    TaskUndoHistoryEngine history(40);
    // A call on an empty stack must not store the workspace it was given either; otherwise a
    // failed undo would leave a redo entry leading nowhere.
    QVERIFY(!history.undo(workspace(1)));
    QVERIFY(!history.redo(workspace(1)));
    QCOMPARE(history.undoCount(), 0);
    QCOMPARE(history.redoCount(), 0);

    history.recordBeforeMutation(workspace(1), QStringLiteral("a"), QStringLiteral("a"));
    QVERIFY(history.undo(workspace(2)));
    QVERIFY(!history.undo(workspace(1))); // nothing left to undo: the redo entry stays
    QVERIFY(history.canRedo());
    QCOMPARE(history.redoCount(), 1);
}

void UndoHistoryTest::clearKeepsBound()
{
    TaskUndoHistoryEngine history(3);
    history.recordBeforeMutation(workspace(1), QStringLiteral("a"), QStringLiteral("a"));
    history.recordBeforeMutation(workspace(2), QStringLiteral("b"), QStringLiteral("b"));
    // Leaves one entry on each stack, so that clear() is seen to empty both.
    QVERIFY(history.undo(workspace(3)));
    history.clear();
    QVERIFY(!history.canUndo() && !history.canRedo());
    QVERIFY(!history.nextUndoLabelEN() && !history.nextUndoLabelTR());
    QVERIFY(!history.nextRedoLabelEN() && !history.nextRedoLabelTR());
    QCOMPARE(history.maxEntries(), 3);
}

void UndoHistoryTest::entriesShareTheCallersData()
{
    // Forty whole workspaces must not mean forty copies: an entry holds the
    // caller's lists, not duplicates of them.
    TaskUndoHistoryEngine history(40);
    TaskWorkspaceSnapshot before = workspace(1);
    history.recordBeforeMutation(before, QStringLiteral("a"), QStringLiteral("a"));
    const TaskWorkspaceSnapshot current = workspace(2);
    const auto entry = history.undo(current);
    QVERIFY(entry);
    // Equal data pointers prove that the list is shared and not merely equal. This check has to
    // come before the next one: first() on the non-const list detaches it, after which the array
    // pointers differ while the title's text is still shared.
    QCOMPARE(entry->snapshot.tasks.constData(), before.tasks.constData());
    QCOMPARE(entry->snapshot.tasks.first().title.constData(), before.tasks.first().title.constData());
    const auto back = history.redo(before);
    QVERIFY(back);
    // The workspace handed to undo must be shared in the same way when redo gives it back.
    QCOMPARE(back->snapshot.tasks.constData(), current.tasks.constData());
}

void UndoHistoryTest::matchesWholeSnapshots_data()
{
    // `script`: c records a change (the next of `kinds`) and makes it,
    // u undoes, r redoes.
    QTest::addColumn<QByteArray>("kinds");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<qint64>("bound");
    // Five changes, all undone, four redone, then three undone again, so entries cross between the
    // stacks in both directions and some do so more than once.
    const QByteArray there = "cccccuuuuurrrrruuu";
    QTest::newRow("add at the end") << QByteArray("a") << there << qint64(40);
    QTest::newRow("add at the front") << QByteArray("f") << there << qint64(40);
    QTest::newRow("edit") << QByteArray("e") << there << qint64(40);
    QTest::newRow("delete") << QByteArray("d") << there << qint64(40);
    QTest::newRow("reorder") << QByteArray("m") << there << qint64(40);
    QTest::newRow("projects") << QByteArray("p") << there << qint64(40);
    QTest::newRow("settings") << QByteArray("s") << there << qint64(40);
    QTest::newRow("time blocks") << QByteArray("b") << there << qint64(40);
    QTest::newRow("every task") << QByteArray("w") << there << qint64(40);
    QTest::newRow("nothing but the time") << QByteArray("n") << there << qint64(40);
    QTest::newRow("mixed, undo and redo interleaved")
        << QByteArray("afedmpsbwn") << QByteArray("ccccuurcccuuuuuurrrrcuuuuuuuuurr") << qint64(40);
    QTest::newRow("new change drops redo") << QByteArray("aed") << QByteArray("ccccccuuucuuuurrrcc") << qint64(40);
    // With a bound of 4, twelve changes leave four entries, so the first run of six undos finds
    // nothing on its last two calls. The redos then do the same on the other side, and the longer
    // runs repeat it.
    QTest::newRow("bound drops the oldest")
        << QByteArray("aedm") << QByteArray("cccccccccccc" "uuuuuu" "rrrrrr" "uuuuuuuuuuuu" "rrrrrrrrrrrr") << qint64(4);
    QTest::newRow("bound of one") << QByteArray("em") << QByteArray("cccurucuurrc") << qint64(1);
}

void UndoHistoryTest::matchesWholeSnapshots()
{
    QFETCH(QByteArray, kinds);
    QFETCH(QByteArray, script);
    QFETCH(qint64, bound);
    TaskUndoHistoryEngine history(bound);
    // With no other writer, putting back a step's records gives the whole
    // earlier workspace too (but its time: the records carry their own).
    // A step that only moves records changes none, so it is left out there.
    TaskUndoHistoryEngine byRecord(bound);
    // True for any row whose kinds include a move, even among others. Such a row skips the
    // comparison by record but still checks the whole-snapshot history in full.
    const bool movesOnly = kinds.contains('m');
    // Followed apart from `current`, because its time and, in rows with moves, its order may drift
    // from the whole-snapshot run. Each history must be handed the workspace that its own results
    // led to.
    TaskWorkspaceSnapshot currentByRecord = smallWorkspace();
    const auto sameRecords = [](const TaskWorkspaceSnapshot &a, const TaskWorkspaceSnapshot &b) {
        return a.projects == b.projects && a.tasks == b.tasks && a.timeBlocks == b.timeBlocks && a.settings == b.settings;
    };
    WholeHistory whole{bound, {}, {}};
    TaskWorkspaceSnapshot current = smallWorkspace();
    int changes = 0;
    for (qsizetype i = 0; i < script.size(); ++i) {
        // The script up to and including this step, used as the failure message: "cccccu" means
        // that the first undo after five changes went wrong.
        const QByteArray at = script.left(i + 1);
        std::optional<WorkspaceHistoryEntry> got, want;
        switch (script[i]) {
        case 'c': {
            const QString en = QStringLiteral("change %1").arg(changes), tr = QStringLiteral("değişiklik %1").arg(changes);
            // Both the engine and the model take the workspace before change() runs. Recorded
            // afterwards, an undo would return the state the user is already in.
            history.recordBeforeMutation(current, en, tr);
            WholeHistory::push(whole.undo, WorkspaceHistoryEntry(current, en, tr), bound);
            whole.redo.clear();
            change(current, kinds[changes % kinds.size()], changes);
            // A copy from before the change, since recordMutation needs both sides to work out
            // which records the step touched.
            const TaskWorkspaceSnapshot was = currentByRecord;
            change(currentByRecord, kinds[changes % kinds.size()], changes);
            byRecord.recordMutation(was, currentByRecord, en, tr);
            ++changes;
            break;
        }
        case 'u':
            // Engine and model get the same `current`, which is not replaced until both results
            // have been compared below.
            got = history.undo(current);
            want = whole.take(whole.undo, whole.redo, current);
            if (const auto taken = byRecord.undo(currentByRecord))
                currentByRecord = taken->snapshot;
            break;
        case 'r':
            got = history.redo(current);
            want = whole.take(whole.redo, whole.undo, current);
            if (const auto taken = byRecord.redo(currentByRecord))
                currentByRecord = taken->snapshot;
            break;
        }
        // Has to run before `current` is replaced. When the model has nothing to give back, the
        // step must have changed nothing, so the by-record workspace is compared with the
        // unchanged `current`.
        if (!movesOnly && script[i] != 'c')
            QVERIFY2(sameRecords(currentByRecord, want ? want->snapshot : current), at.constData());
        QVERIFY2(got.has_value() == want.has_value(), at.constData());
        if (got) {
            QVERIFY2(got->snapshot == want->snapshot, at.constData());
            QCOMPARE(got->labelEN, want->labelEN);
            QCOMPARE(got->labelTR, want->labelTR);
            current = got->snapshot;
        }
        // Checked after every step, so a stack that drifts is caught where it happens and not at a
        // later undo.
        QCOMPARE(history.undoCount(), whole.undo.size());
        QCOMPARE(history.redoCount(), whole.redo.size());
        QCOMPARE(history.nextUndoLabelEN(),
                 whole.undo.isEmpty() ? std::nullopt : std::optional<QString>(whole.undo.last().labelEN));
        QCOMPARE(history.nextRedoLabelTR(),
                 whole.redo.isEmpty() ? std::nullopt : std::optional<QString>(whole.redo.last().labelTR));
    }
}

void UndoHistoryTest::holdsChangedRecordsOnly()
{
    // Forty one-task changes of a thousand tasks: kept whole they would be
    // forty thousand records in forty arrays.
    constexpr int kTasks = 1000;
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kNow);
    for (int i = 1; i <= kTasks; ++i)
        ws.tasks.append(makeTask(i, QStringLiteral("task %1").arg(i)));
    const TaskWorkspaceSnapshot original = ws;
    TaskUndoHistoryEngine history(40);
    for (int k = 0; k < 40; ++k) {
        history.recordBeforeMutation(ws, QStringLiteral("edit"), QStringLiteral("düzenle"));
        // Odd steps edit a task and even ones add one at the front, twenty of each. Adding at the
        // front shifts each index, so a difference kept by position alone would count the whole
        // list as changed.
        if (k % 2)
            ws.tasks[(k * 97) % kTasks].title = QStringLiteral("edited %1").arg(k);
        else
            ws.tasks.prepend(makeTask(5000 + k, QStringLiteral("captured %1").arg(k)));
    }
    // Allows one whole list of 1000 tasks plus the 20 captured ones, and one record for each of
    // the 40 changes: 1060 in all, against some forty thousand if each entry were whole.
    QVERIFY2(history.heldRecords() <= kTasks + 20 + 40, QByteArray::number(history.heldRecords()).constData());

    // Half undone: one whole workspace on each side, the rest differences.
    for (int k = 0; k < 20; ++k)
        ws = history.undo(ws)->snapshot;
    // Allows two whole lists with room for 40 extra tasks each, plus 40 changed records: 2 * 1040
    // + 40 = 2120.
    QVERIFY2(history.heldRecords() <= 2 * (kTasks + 40) + 40, QByteArray::number(history.heldRecords()).constData());
    for (int k = 0; k < 20; ++k)
        ws = history.undo(ws)->snapshot;
    // The bound equals the number of changes, so no entry was dropped and the very first state can
    // still be reached. The comparison shows that the chain of differences loses nothing, order
    // included.
    QVERIFY(ws == original);
}

void UndoHistoryTest::stepPutsBackOnlyItsRecords_data()
{
    // `step` is recorded and made; `other` happens after it, as another
    // writer's change the studio then read; undo, then redo.
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QString>("undone");
    QTest::addColumn<QString>("redone");
    // The end of the expected summary when blocks and settings are untouched. The minutes come
    // from the default settings, so a new default does not break the rows.
    const QString capacity = QStringLiteral(" | 1 blocks | %1 min").arg(TaskWorkspaceSettings().dailyCapacityMinutes);
    QTest::newRow("edit; theirs captured") << QByteArray("rename 2 mine") << QByteArray("capture 50 theirs")
                                           << QStringLiteral("theirs,1,2,3,4,5,6,7,8") + capacity
                                           << QStringLiteral("theirs,1,mine,3,4,5,6,7,8") + capacity;
    // Undo restores the title from before the step, but redo gives "theirs" and not "mine",
    // because it returns to what undo found and not to what the step had first written.
    QTest::newRow("edit; the same task renamed by them: undo wins")
        << QByteArray("rename 2 mine") << QByteArray("rename 2 theirs") << QStringLiteral("1,2,3,4,5,6,7,8") + capacity
        << QStringLiteral("1,theirs,3,4,5,6,7,8") + capacity;
    QTest::newRow("delete; theirs deleted another")
        << QByteArray("delete 5") << QByteArray("delete 7") << QStringLiteral("1,2,3,4,5,6,8") + capacity
        << QStringLiteral("1,2,3,4,6,8") + capacity;
    // The neighbour that task 5 used to follow is gone, yet it must return between 3 and 6 and not
    // at either end of the list.
    QTest::newRow("delete; the task before it deleted by them")
        << QByteArray("delete 5") << QByteArray("delete 4") << QStringLiteral("1,2,3,5,6,7,8") + capacity
        << QStringLiteral("1,2,3,6,7,8") + capacity;
    // A task that was first goes back to the very front, ahead of the one captured in the
    // meantime.
    QTest::newRow("delete the first; theirs captured")
        << QByteArray("delete 1") << QByteArray("capture 50 theirs") << QStringLiteral("1,theirs,2,3,4,5,6,7,8") + capacity
        << QStringLiteral("theirs,2,3,4,5,6,7,8") + capacity;
    QTest::newRow("capture; theirs edited")
        << QByteArray("capture 40 mine") << QByteArray("rename 8 theirs") << QStringLiteral("1,2,3,4,5,6,7,theirs") + capacity
        << QStringLiteral("mine,1,2,3,4,5,6,7,theirs") + capacity;
    // The step's own task is already gone when undo runs, so undo has nothing to remove. Redo must
    // not bring it back either, as it was absent from the workspace undo found.
    QTest::newRow("capture; theirs deleted it") << QByteArray("capture 40 mine") << QByteArray("delete 40")
                                                << QStringLiteral("1,2,3,4,5,6,7,8") + capacity
                                                << QStringLiteral("1,2,3,4,5,6,7,8") + capacity;
    QTest::newRow("time blocks; theirs appended")
        << QByteArray("blocks 6") << QByteArray("append 50 theirs") << QStringLiteral("1,2,3,4,5,6,7,8,theirs") + capacity
        << QStringLiteral("1,2,3,4,5,6,7,8,theirs | 7 blocks | %1 min").arg(TaskWorkspaceSettings().dailyCapacityMinutes);
    QTest::newRow("settings; theirs captured")
        << QByteArray("capacity 420") << QByteArray("capture 50 theirs") << QStringLiteral("theirs,1,2,3,4,5,6,7,8") + capacity
        << QStringLiteral("theirs,1,2,3,4,5,6,7,8 | 1 blocks | 420 min");
    QTest::newRow("nobody else") << QByteArray("rename 3 mine") << QByteArray()
                                 << QStringLiteral("1,2,3,4,5,6,7,8") + capacity
                                 << QStringLiteral("1,2,mine,4,5,6,7,8") + capacity;
}

void UndoHistoryTest::stepPutsBackOnlyItsRecords()
{
    QFETCH(QByteArray, step);
    QFETCH(QByteArray, other);
    QFETCH(QString, undone);
    QFETCH(QString, redone);
    TaskUndoHistoryEngine history(40);
    TaskWorkspaceSnapshot ws = smallWorkspace();
    // Taken before the edit; the step then detaches the lists of `ws`, and this copy keeps the old
    // records.
    const TaskWorkspaceSnapshot before = ws;
    edit(ws, step);
    history.recordMutation(before, ws, QStringLiteral("Step"), QStringLiteral("Adım"));
    // Made after recording, so the history first meets the other writer's change in the workspace
    // passed to undo.
    edit(ws, other);

    const auto back = history.undo(ws);
    QVERIFY(back);
    QCOMPARE(summary(back->snapshot), undone);
    QCOMPARE(back->labelEN, QStringLiteral("Step"));
    // Another writer's change between undo and redo stays too.
    TaskWorkspaceSnapshot afterUndo = back->snapshot;
    edit(afterUndo, "append 60 later");
    const auto forward = history.redo(afterUndo);
    QVERIFY(forward);
    // Puts ",later" after the last title: the part before the first space is the task list, and
    // the rest is the block count and capacity. So "1,2,3,4,6,8 | 1 blocks" becomes
    // "1,2,3,4,6,8,later | 1 blocks".
    QCOMPARE(summary(forward->snapshot), redone.section(u' ', 0, 0) + QStringLiteral(",later")
                                             + redone.mid(redone.indexOf(u' ')));
    // And back once more: the same records as the first undo.
    const auto again = history.undo(forward->snapshot);
    QVERIFY(again);
    QCOMPARE(summary(again->snapshot), undone.section(u' ', 0, 0) + QStringLiteral(",later") + undone.mid(undone.indexOf(u' ')));
}

void UndoHistoryTest::stepPutsBackOnlyItsFields_data()
{
    // `step` is recorded and made, `other` is another writer's change the
    // studio then read; undo and redo must give `undone` and `redone`, both
    // made on the workspace before the step.
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QByteArray>("undone");
    QTest::addColumn<QByteArray>("redone");
    // For steps that touch other fields than the other writer did. With "rename 2 mine" and "done
    // 2", undo must leave just "done 2", and redo must equal "done 2; rename 2 mine". Rows where
    // the order matters or both write the same field spell out their results instead.
    const auto row = [](const char *name, const QByteArray &step, const QByteArray &other) {
        // Their change stays through undo, and redo puts the step back on it.
        QTest::newRow(name) << step << other << other << other + "; " + step;
    };
    row("task: renamed; they completed it", "rename 2 mine", "done 2");
    row("task: completed; they renamed it", "done 2", "rename 2 theirs");
    row("task: renamed; they added a subtask", "rename 2 mine", "subtask 2 theirs");
    row("task: notes; they raised the priority", "notes 2 mine", "urgent 2");
    // Nothing changed between undo and redo: redo gives back what undo found.
    QTest::newRow("task: tagged; they tagged it too") << QByteArray("tag 2 mine") << QByteArray("tag 2 theirs")
                                                      << QByteArray("tag 2 theirs")
                                                      << QByteArray("tag 2 mine; tag 2 theirs");
    row("task removed and another renamed; they completed the renamed", "delete 5; rename 2 mine", "done 2");
    row("project: renamed; they made it billable", "name-project 101 mine", "bill-project 101");
    row("time block: renamed; they moved it", "name-block 201 mine", "move-block 201 600");
    row("settings: capacity; they changed the limit", "capacity 420", "wip 5");
    // Both wrote the title, so undo restores the one from before the step, while their completion,
    // a field the step never touched, stays.
    QTest::newRow("task: renamed; they renamed and completed it: the title goes back")
        << QByteArray("rename 2 mine") << QByteArray("rename 2 theirs; done 2") << QByteArray("done 2")
        << QByteArray("rename 2 theirs; done 2");
    // Undoing a capture removes the task along with the completion they added, which leaves the
    // starting workspace, written as an empty command. Redo must bring the task back completed and
    // not as first captured.
    QTest::newRow("task: captured; they completed it: removed, redo brings their change back")
        << QByteArray("capture 40 mine") << QByteArray("done 40") << QByteArray()
        << QByteArray("capture 40 mine; done 40");
}

void UndoHistoryTest::stepPutsBackOnlyItsFields()
{
    QFETCH(QByteArray, step);
    QFETCH(QByteArray, other);
    QFETCH(QByteArray, undone);
    QFETCH(QByteArray, redone);
    const TaskWorkspaceSnapshot before = smallWorkspace();
    // Runs the commands on a fresh copy of the starting workspace, so expected results never pass
    // through the history under test.
    const auto made = [&before](const QByteArray &edits) {
        TaskWorkspaceSnapshot ws = before;
        edit(ws, edits);
        return ws;
    };
    // The first record that differs, as JSON, so a failure says which field.
    const auto differs = [](const TaskWorkspaceSnapshot &got, const TaskWorkspaceSnapshot &want) -> QByteArray {
        // Compares by position, so a record in the wrong place shows up as well as a changed one.
        // The size checks come before the element access; a side that has run out is shown as
        // "nothing".
        const auto first = [](const auto &a, const auto &b) -> QByteArray {
            for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
                if (i >= a.size() || i >= b.size() || !(a[i] == b[i]))
                    return "got " + (i < a.size() ? Json::writeBytes(a[i].toJson(), Json::compact()) : "nothing")
                           + "\nwant " + (i < b.size() ? Json::writeBytes(b[i].toJson(), Json::compact()) : "nothing");
            return {};
        };
        QByteArray out = first(got.tasks, want.tasks) + first(got.projects, want.projects)
                         + first(got.timeBlocks, want.timeBlocks);
        if (!(got.settings == want.settings))
            out += "settings differ";
        return out;
    };
    TaskUndoHistoryEngine history(40);
    // The after side and `ws` are built separately and are equal in value without sharing the
    // edited lists, so the history cannot count on being handed the same data again.
    history.recordMutation(before, made(step), QStringLiteral("Step"), QStringLiteral("Adım"));
    TaskWorkspaceSnapshot ws = made(step);
    edit(ws, other);

    const auto back = history.undo(ws);
    QVERIFY(back);
    // The whole workspace is compared, time included, which works because edit() never moves the
    // time. If only the time differed, the message would be empty.
    QVERIFY2(back->snapshot == made(undone), differs(back->snapshot, made(undone)).constData());
    // Redo gets exactly what undo returned, with no change in between, so it must reproduce the
    // workspace that undo was given.
    const auto forward = history.redo(back->snapshot);
    QVERIFY(forward);
    QVERIFY2(forward->snapshot == made(redone), differs(forward->snapshot, made(redone)).constData());
}

// Needs no display, as it sets up just a core application. The moc output is included below
// because the test class is declared in a source file and not in a header, and it has to follow
// the class definition.
QTEST_GUILESS_MAIN(UndoHistoryTest)
#include "tst_undo_history.moc"
