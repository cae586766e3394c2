#include "engine/TaskUndoHistoryEngine.h"

#include <QtTest>

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 0), QTimeZone::utc());

// Workspace number n: distinguishable by its update time and its one task.
TaskWorkspaceSnapshot workspace(int n)
{
    TaskWorkspaceSnapshot ws = TaskWorkspaceSnapshot::empty(kNow.addSecs(n));
    ws.tasks.append(PelkTaskItem(QUuid(0, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, uchar(n)), QStringLiteral("task %1").arg(n),
                                 QString(), TaskStatus::todo, TaskPriority::medium, std::nullopt, TaskEnergyLevel::medium,
                                 std::nullopt, {}, {}, {}, 25, 0, 0, std::nullopt, TaskRecurrenceRule::none,
                                 TaskFocusShieldProfile(), false, kNow, kNow));
    return ws;
}

int number(const TaskWorkspaceSnapshot &ws)
{
    return int(kNow.secsTo(ws.updatedAt));
}

} // namespace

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
};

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
    TaskUndoHistoryEngine history(40);
    // Change k turns workspace k-1 into workspace k.
    for (int k = 1; k <= 41; ++k)
        history.recordBeforeMutation(workspace(k - 1), QStringLiteral("change %1").arg(k), QStringLiteral("değişiklik %1").arg(k));
    QCOMPARE(history.undoCount(), 40);
    QCOMPARE(history.nextUndoLabelEN(), std::optional<QString>(QStringLiteral("change 41")));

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
    history.recordBeforeMutation(workspace(2), QStringLiteral("c"), QStringLiteral("c"));
    QVERIFY(!history.canRedo());
    QCOMPARE(history.undoCount(), 2);
    QVERIFY(!history.nextRedoLabelEN());
}

void UndoHistoryTest::emptyStacksChangeNothing()
{
    TaskUndoHistoryEngine history(40);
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
    QCOMPARE(entry->snapshot.tasks.constData(), before.tasks.constData());
    QCOMPARE(entry->snapshot.tasks.first().title.constData(), before.tasks.first().title.constData());
    const auto back = history.redo(before);
    QVERIFY(back);
    QCOMPARE(back->snapshot.tasks.constData(), current.tasks.constData());
}

QTEST_GUILESS_MAIN(UndoHistoryTest)
#include "tst_undo_history.moc"
