// Task operations as a user meets them: what the file holds afterwards (read
// by a second store), undo and redo, the toast in English and Turkish, and
// how often the workspace file was replaced.
#include "StudioOperationRun.h"
#include "TaskBuilder.h"

#include <QtTest>

using namespace PelkTest;

namespace {

// Ids made here belong to the demo workspace. Tasks, blocks and lookups that are not part of the
// demo use fixedId with numbers such as 101, 200 or 999.
QUuid task(int n)
{
    return demoTaskID(n);
}

TaskStudioViewModel &vm(StudioFixture &f)
{
    return f.viewModel();
}

// Compares raw bytes with the shared fixture, so even a rewrite that kept the same tasks but
// changed the formatting would fail. The snapshot argument is unused and exists to give this
// function the shape of a row's check.
void fileUntouched(const StudioOperationRun &run, const TaskWorkspaceSnapshot &)
{
    QCOMPARE(readFile(run.fixture->workspacePath()),
             readFile(testFixture(QStringLiteral("app/SharedProductivity/workspace.json"))));
}

} // namespace

// One data-driven test covers the whole set: operation_data() describes each user action with its
// expected outcome, and Qt Test then calls operation() once per row. To add a case, add a row;
// operation() itself needs no change.
class StudioTaskOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with operation() by the _data suffix, so the two must be renamed
    // together.
    void operation_data();
    void operation();
};

void StudioTaskOperationsTest::operation_data()
{
    // The values streamed into each row must follow this column order and these types, since Qt
    // Test checks them at run time and not at compile time. A StudioOperationRow holds a
    // preparation step, the operation and a check of the file; an empty first member means the
    // demo workspace is used as it stands.
    QTest::addColumn<StudioOperationRow>("row");
    QTest::addColumn<QString>("toastEN");
    QTest::addColumn<QString>("toastTR");
    QTest::addColumn<bool>("isError");
    // Counts workspace file replacements made by the operation step. Undo and redo count too, so a
    // toggle followed by an undo is 2.
    QTest::addColumn<int>("writes");
    // The state of the undo and redo stacks after the last call in the operation, not after the
    // first.
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");

    // The text is only a space, a newline and a tab, so nothing is left once it is trimmed. The
    // request to pin must not force a task into being: the result is empty, no toast appears and
    // the write count stays 0.
    QTest::newRow("blank capture does nothing")
        << StudioOperationRow{{}, [](StudioFixture &f) { QVERIFY(!vm(f).quickAddTask(QStringLiteral(" \n\t "), TaskStatus::todo, true)); },
                              fileUntouched}
        << QString() << QString() << false << 0 << false << false;

    // The word "today" sets the pin during parsing, so asking for a pin as well must not cost a
    // second write. The date and time are cut from the title, the new task goes to the front, and
    // 30 demo tasks become 31. Captures leave nothing to undo.
    QTest::newRow("capture that pins itself writes once")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  const auto created = vm(f).quickAddTask(QStringLiteral("Call Ayşe today 15:00"), TaskStatus::inbox, true);
                                  // Testing created first keeps the dereference from running on an
                                  // empty result.
                                  QVERIFY(created && created->isPinnedToday);
                                  QCOMPARE(vm(f).selectedTaskID(), std::optional<QUuid>(created->id));
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(file.tasks.first().title, QStringLiteral("Call Ayşe"));
                                  QVERIFY(file.tasks.first().isPinnedToday);
                                  QCOMPARE(file.tasks.size(), 31);
                              }}
        << QStringLiteral("Added \"Call Ayşe\" (P3 · ~25m).") << QStringLiteral("\"Call Ayşe\" eklendi (P3 · ~25 dk).")
        << false << 1 << false << false;

    // The pin goes in the capture's own write: a reader between two writes
    // would find the task unpinned, not in Today.
    QTest::newRow("capture pinned by the panel writes once, pinned")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // There is no "today" in this text, so the pin can come only
                                  // from the last argument. That is why the returned task is
                                  // unpinned while the file has it pinned. "!high" is removed from
                                  // the title and shows up as P2 in the toast, where the capture
                                  // without a marker gives P3.
                                  const auto created = vm(f).quickAddTask(QStringLiteral("Water the plants !high"), TaskStatus::inbox, true);
                                  QVERIFY(created && !created->isPinnedToday); // as the store returned it
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(file.tasks.first().title, QStringLiteral("Water the plants"));
                                  QVERIFY(file.tasks.first().isPinnedToday);
                              }}
        << QStringLiteral("Added \"Water the plants\" (P2 · ~25m).")
        << QStringLiteral("\"Water the plants\" eklendi (P2 · ~25 dk).") << false << 1 << false << false;

    // Starting a task pins it as a side effect, and going back to to-do must not take that pin
    // away. Each status change is its own write, hence 2, and neither shows a toast.
    QTest::newRow("in progress pins, back to to-do keeps the pin")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).setTaskStatus(task(11), TaskStatus::inProgress);
                                  vm(f).setTaskStatus(task(11), TaskStatus::todo);
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  const auto t = findTask(file, task(11));
                                  QCOMPARE(t->status, TaskStatus(TaskStatus::todo));
                                  QVERIFY(t->isPinnedToday);
                              }}
        << QString() << QString() << false << 2 << true << false;

    // Archived counts as closed, so a toggle reopens the task instead of completing it. The live
    // workspace is checked before the undo because the file, read at the end, already shows
    // archived again. Undoing the single entry leaves nothing to undo and one entry to redo.
    QTest::newRow("archived task toggles to To Do")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).toggleTaskCompletion(task(22));
                                  QCOMPARE(findTask(vm(f).workspace(), task(22))->status, TaskStatus(TaskStatus::todo));
                                  QVERIFY(!findTask(vm(f).workspace(), task(22))->completedAt);
                                  vm(f).undo(); // names the entry the toggle recorded
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(findTask(file, task(22))->status, TaskStatus(TaskStatus::archived));
                              }}
        << QStringLiteral("Undid: Move task to To Do") << QStringLiteral("Geri alındı: Görevi Yapılacak sütununa taşı")
        << false << 2 << false << true;

    // Move, undo and redo each replace the file, giving 3 writes, and the toast left standing is
    // the one from the redo. The label must survive the trip through both stacks.
    QTest::newRow("quadrant move is labelled with the quadrant")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).moveTaskToQuadrant(task(11), EisenhowerQuadrant::doNow);
                                  vm(f).undo();
                                  vm(f).redo();
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  const auto t = findTask(file, task(11));
                                  QCOMPARE(t->quadrant, EisenhowerQuadrant(EisenhowerQuadrant::doNow));
                                  // The quadrant is set without raising the priority: the task
                                  // sits in doNow and is still low.
                                  QCOMPARE(t->priority, TaskPriority(TaskPriority::low));
                              }}
        << QStringLiteral("Redid: Move task to Q1 · Urgent & Important")
        << QStringLiteral("Yinelendi: Görevi Q1 · Acil & Önemli (Hemen Yap) kadranına taşı") << false << 3 << true
        << false;

    // Both added tasks wait for task 6, but only 101 starts with the blocked status, so it is the
    // one whose return to to-do is checked. Two outcomes compete for the toast here, and the next
    // occurrence wins over the count of unblocked tasks. Completion, unblocking and the new
    // occurrence share one write.
    QTest::newRow("weekly task that unblocks two names the next occurrence")
        << StudioOperationRow{addTasks({TaskBuilder(101, QStringLiteral("Draft agenda")).status(TaskStatus::blocked).blockedBy({task(6)}).build(),
                                        TaskBuilder(102, QStringLiteral("Book room")).blockedBy({task(6)}).build()}),
                              [](StudioFixture &f) { vm(f).completeTask(task(6)); },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(findTask(file, task(6))->status, TaskStatus(TaskStatus::done));
                                  QCOMPARE(findTask(file, fixedId(101))->status, TaskStatus(TaskStatus::todo));
                                  // The next occurrence is put at the front of the list with an id
                                  // of its own, while the completed task stays in the file as
                                  // done.
                                  const PelkTaskItem &next = file.tasks.first();
                                  QCOMPARE(next.title, QStringLiteral("Weekly planning"));
                                  QVERIFY(next.id != task(6));
                                  QCOMPARE(next.status, TaskStatus(TaskStatus::todo));
                              }}
        << QStringLiteral("Completed \"Weekly planning\" — scheduled next Weekly occurrence.")
        << QStringLiteral("\"Weekly planning\" tamamlandı — bir sonraki Her Hafta tekrarı planlandı.") << false << 1
        << true << false;

    // Task 7 does not produce a next occurrence, so the toast falls through to the unblocked
    // count, which is 1 for task 8. Here the completion comes through the toggle instead of
    // completeTask.
    QTest::newRow("completion that unblocks counts the freed tasks")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).toggleTaskCompletion(task(7)); },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(findTask(file, task(8))->status, TaskStatus(TaskStatus::todo));
                              }}
        << QStringLiteral("Completed \"Design API schema\" — unblocked 1 dependent task(s)!")
        << QStringLiteral("\"Design API schema\" tamamlandı — 1 bağımlı görevin kilidi açıldı!") << false << 1 << true
        << false;

    // An id that matches no task still costs one write and leaves an undo entry, although the list
    // keeps its 30 tasks and no toast appears.
    QTest::newRow("completing an unknown id records an entry, says nothing")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).completeTask(fixedId(999)); },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(file.tasks.size(), 30);
                              }}
        << QString() << QString() << false << 1 << true << false;

    QTest::newRow("delete drops links and blocks, clears the selection")
        << StudioOperationRow{[](StudioFixture &f) {
                                  // Goes straight to the store because the demo data alone does
                                  // not give the blocks this case needs. The delete is expected to
                                  // count as 1 write, so this preparation is not part of the
                                  // total.
                                  f.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
                                      // Three blocks, starting at 600, 660 and 720, catch a delete
                                      // that removes only the first match.
                                      for (int i = 0; i < 3; ++i)
                                          w.timeBlocks.append(TimeBlockSlot(fixedId(200 + i), task(7), QStringLiteral("Design API schema"),
                                                                            std::nullopt, QStringLiteral("2025-03-12"), 600 + i * 60, 30, false));
                                      // A block with no task must survive, which shows that the
                                      // delete filters by task id and does not empty the list.
                                      w.timeBlocks.append(TimeBlockSlot(fixedId(210), std::nullopt, QStringLiteral("Lunch"), std::nullopt,
                                                                        QStringLiteral("2025-03-12"), 780, 45, false));
                                  });
                              },
                              [](StudioFixture &f) {
                                  vm(f).setSelectedTaskID(task(7));
                                  vm(f).deleteTask(task(7));
                                  // Selection is view model state, so it is checked here and not
                                  // in the file.
                                  QVERIFY(!vm(f).selectedTaskID());
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QVERIFY(!findTask(file, task(7)));
                                  // Task 7 was the only prerequisite of task 8, so dropping the
                                  // link leaves an empty list.
                                  QVERIFY(findTask(file, task(8))->blockedByTaskIDs.isEmpty());
                                  for (const TimeBlockSlot &b : file.timeBlocks)
                                      QVERIFY(b.taskID != task(7));
                                  QVERIFY(std::any_of(file.timeBlocks.begin(), file.timeBlocks.end(),
                                                      [](const TimeBlockSlot &b) { return b.id == fixedId(210); }));
                              }}
        << QString() << QString() << false << 1 << true << false;

    // The shortest possible circle. Refusal means an error toast, no write and no undo entry.
    QTest::newRow("a task cannot wait for itself")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).addDependency(task(5), task(5)); }, fileUntouched}
        << QStringLiteral("Cannot add dependency — this would create a circular loop between tasks.")
        << QStringLiteral("Bağımlılık eklenemedi — görevler arasında döngüsel kilitlenme oluşuyor.") << true << 0
        << false << false;

    // The second argument is the prerequisite, so this asks task 7 to wait for task 10, which
    // already depends on 7 through other tasks. Looking at direct links alone would not be enough
    // to refuse it.
    QTest::newRow("a circle through the chain is refused")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).addDependency(task(7), task(10)); }, fileUntouched}
        << QStringLiteral("Cannot add dependency — this would create a circular loop between tasks.")
        << QStringLiteral("Bağımlılık eklenemedi — görevler arasında döngüsel kilitlenme oluşuyor.") << true << 0
        << false << false;

    // The repeated call leaves the list at one entry but still replaces the file, hence 2 writes
    // for two calls. Adding a dependency records no undo entry.
    QTest::newRow("the same prerequisite is listed once")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).addDependency(task(11), task(12));
                                  vm(f).addDependency(task(11), task(12));
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(findTask(file, task(11))->blockedByTaskIDs, QList<QUuid>{task(12)});
                              }}
        << QString() << QString() << false << 2 << false << false;

    // Four calls give 3 writes, because the blank subtask is dropped before anything is saved.
    QTest::newRow("subtasks: blank ignored, text trimmed, removal")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).addSubtask(task(11), QStringLiteral("   "));
                                  vm(f).addSubtask(task(11), QStringLiteral("  Write tests\n"));
                                  vm(f).addSubtask(task(11), QStringLiteral("Drop me"));
                                  // Subtask ids are generated, so the id is read back from the
                                  // live workspace. New subtasks go to the end, which makes the
                                  // last one "Drop me".
                                  vm(f).removeSubtask(task(11), findTask(vm(f).workspace(), task(11))->subtasks.last().id);
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  const auto subtasks = findTask(file, task(11))->subtasks;
                                  QCOMPARE(subtasks.size(), 1);
                                  QCOMPARE(subtasks.first().title, QStringLiteral("Write tests"));
                                  // No estimate was given, so 10 is the default for a new subtask.
                                  QCOMPARE(subtasks.first().estimatedMinutes, 10);
                                  QVERIFY(!subtasks.first().isCompleted);
                              }}
        << QString() << QString() << false << 3 << false << false;
}

void StudioTaskOperationsTest::operation()
{
    // QFETCH looks columns up by variable name, so these names and types must match those declared
    // in operation_data().
    QFETCH(StudioOperationRow, row);
    QFETCH(QString, toastEN);
    QFETCH(QString, toastTR);
    QFETCH(bool, isError);
    QFETCH(int, writes);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);

    // The expectations are passed by position. The last two are both bool, so swapping them would
    // compile and silently exchange undo with redo.
    checkStudioOperation(row, {toastEN, toastTR, isError, writes, canUndo, canRedo});
}

// Runs the test on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StudioTaskOperationsTest)
#include "tst_studio_task_ops.moc"
