// Changes a quit kept because the workspace's folder did not answer go back
// into the file as that session's save would have put them: a three-way
// merge of what the session read, what it held and the file as it is now.
// Copies are found in the order kept, only this workspace's are put back,
// and one the file already holds is not put back again.
#include "AnalyticsTestData.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "services/KeptCopies.h"
#include "services/KeptWorkspaceChanges.h"
#include "services/RecoveryCopyFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace PelkTest;

namespace {

const QString kWorkspace = QStringLiteral("/home/someone/.local/share/QuespoOn/SharedProductivity/workspace.json");

const PelkTaskItem *taskOf(const TaskWorkspaceSnapshot &ws, int n)
{
    for (const PelkTaskItem &task : ws.tasks)
        if (task.id == fixedId(n))
            return &task;
    return nullptr;
}

// The file as the quitting session read it: three open tasks, settings of
// the user's own.
TaskWorkspaceSnapshot fileAsRead()
{
    TaskWorkspaceSnapshot ws = makeWorkspace({makeProject(90, QStringLiteral("Client"), true, 40)},
                                             {TaskBuilder(1, QStringLiteral("Write report")).tracked(600),
                                              TaskBuilder(2, QStringLiteral("Call bank")),
                                              TaskBuilder(3, QStringLiteral("Plan trip"))});
    ws.settings.workdayStartHour = 7;
    ws.settings.workdayEndHour = 15;
    return ws;
}

} // namespace

class KeptWorkspaceChangesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_persistent;
    QTemporaryDir m_runtime;
    const QDateTime m_now = utc("2026-03-12T07:30:00Z");

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_persistent.isValid() && m_runtime.isValid());
        // The copies go under this test's folders, never the machine's.
        qputenv("PELKTASK_PERSISTENT_TMPDIR", QFile::encodeName(m_persistent.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("TZ", "Europe/Istanbul");
    }

    void init()
    {
        for (const QString &folder : RecoveryCopyFolders::fallbacks())
            QDir(folder).removeRecursively();
    }

    // The session captured a task, completed one and was credited a focus
    // session on a third; meanwhile another program edited the file. Both
    // sides' changes stay, and the focus time adds up.
    void changesGoOnTopOfTheFileAsItIsNow()
    {
        KeptWorkspaceChanges::Changes changes;
        changes.workspacePath = kWorkspace;
        changes.readFromFile = true;
        changes.base = fileAsRead();
        changes.mine = changes.base;
        changes.mine.tasks.prepend(TaskBuilder(4, QStringLiteral("Typed before the logout")));
        changes.mine.tasks[2].status = TaskStatus::done; // Call bank
        changes.mine.tasks[2].completedAt = m_now;
        changes.mine.tasks[1].trackedFocusSeconds = 900; // Write report: +300
        changes.mine.tasks[1].completedPomodoros = 1;

        TaskWorkspaceSnapshot theirs = fileAsRead();
        theirs.tasks[0].trackedFocusSeconds = 1200; // +600 by the sibling
        theirs.tasks[1].notes = QStringLiteral("Ask about the card");
        theirs.tasks.append(TaskBuilder(5, QStringLiteral("Added by a script")));

        KeptWorkspaceChanges::Summary summary;
        const TaskWorkspaceSnapshot merged = KeptWorkspaceChanges::putBack({{QStringLiteral("copy"), changes}}, theirs, &summary);
        QCOMPARE(merged.tasks.size(), 5);
        QVERIFY(taskOf(merged, 4));
        QVERIFY(taskOf(merged, 5));
        QCOMPARE(taskOf(merged, 2)->status, TaskStatus::done);
        QCOMPARE(taskOf(merged, 2)->notes, QStringLiteral("Ask about the card"));
        QCOMPARE(taskOf(merged, 1)->trackedFocusSeconds, 1500.0);
        QCOMPARE(taskOf(merged, 1)->completedPomodoros, qint64(1));
        QCOMPARE(merged.settings.workdayStartHour, qint64(7));
        QCOMPARE(summary.captured, qsizetype(1));
        QCOMPARE(summary.completed, qsizetype(1));
        QCOMPARE(summary.focusCredited, qsizetype(1));
        QCOMPARE(summary.otherChanges, qsizetype(0));
    }

    // The quit's own save landed after the quit gave up on it (or a writer
    // put the copy back and ended before removing it), and another program
    // then edited one of its tasks: the copy is held by the file, and put
    // back again nothing counts twice.
    void aCopyTheFileHoldsIsNotPutBackAgain()
    {
        KeptWorkspaceChanges::Changes changes;
        changes.workspacePath = kWorkspace;
        changes.readFromFile = true;
        changes.base = fileAsRead();
        changes.mine = changes.base;
        changes.mine.tasks.append(TaskBuilder(4, QStringLiteral("Typed before the logout")));
        changes.mine.tasks[0].trackedFocusSeconds = 900;
        changes.mine.tasks[1].status = TaskStatus::done;
        changes.mine.tasks[1].completedAt = m_now;

        TaskWorkspaceSnapshot landed = changes.mine;
        landed.tasks[1].notes = QStringLiteral("Edited afterwards");
        QVERIFY(KeptWorkspaceChanges::heldBy(changes, landed));
        KeptWorkspaceChanges::Summary again;
        QVERIFY(KeptWorkspaceChanges::putBack({{QStringLiteral("copy"), changes}}, landed, &again) == landed);
        QVERIFY(again.isEmpty());

        // Without the capture, or with the focus time not yet in, it is not.
        TaskWorkspaceSnapshot partly = landed;
        partly.tasks.removeLast();
        QVERIFY(!KeptWorkspaceChanges::heldBy(changes, partly));
        partly = landed;
        partly.tasks[0].trackedFocusSeconds = 600;
        QVERIFY(!KeptWorkspaceChanges::heldBy(changes, partly));
    }

    // A quit before the first read knew nothing of the file: its copy holds
    // the capture alone, and putting it back takes nothing else from the
    // file, its settings least of all.
    void changesKeptBeforeTheFirstReadAddOnlyThemselves()
    {
        KeptWorkspaceChanges::Changes changes;
        changes.workspacePath = kWorkspace;
        changes.readFromFile = false;
        changes.mine.tasks.append(TaskBuilder(4, QStringLiteral("Typed while reading")));

        const std::optional<KeptWorkspaceChanges::Changes> read =
            KeptWorkspaceChanges::decode(KeptWorkspaceChanges::encode(changes), m_now);
        QVERIFY(read);
        QVERIFY(!read->readFromFile);
        QCOMPARE(read->mine.tasks.size(), 1);

        const TaskWorkspaceSnapshot theirs = fileAsRead();
        KeptWorkspaceChanges::Summary summary;
        const TaskWorkspaceSnapshot merged = KeptWorkspaceChanges::putBack({{QStringLiteral("copy"), *read}}, theirs, &summary);
        QCOMPARE(merged.tasks.size(), 4);
        QVERIFY(taskOf(merged, 4));
        QVERIFY(merged.settings == theirs.settings);
        QVERIFY(merged.projects == theirs.projects);
        QCOMPARE(summary.captured, qsizetype(1));
        QCOMPARE(summary.otherChanges, qsizetype(0));
    }

    // Kept as a quit keeps them and found as a start finds them: in the
    // order kept, this workspace's only; another workspace's and one that
    // does not decode are named, never put back.
    void copiesAreFoundInOrderAndOnlyThisWorkspaces()
    {
        KeptWorkspaceChanges::Changes first;
        first.workspacePath = kWorkspace;
        first.mine.tasks.append(TaskBuilder(4, QStringLiteral("First")));
        KeptWorkspaceChanges::Changes second = first;
        second.mine.tasks.append(TaskBuilder(5, QStringLiteral("Second")));
        KeptWorkspaceChanges::Changes elsewhere = first;
        elsewhere.workspacePath = QStringLiteral("/elsewhere/workspace.json");

        const KeptCopies::Kept late =
            KeptCopies::keep(KeptCopies::workspaceChanges, m_now.addSecs(-60), KeptWorkspaceChanges::encode(second));
        const KeptCopies::Kept early =
            KeptCopies::keep(KeptCopies::workspaceChanges, m_now.addSecs(-120), KeptWorkspaceChanges::encode(first));
        const KeptCopies::Kept other =
            KeptCopies::keep(KeptCopies::workspaceChanges, m_now.addSecs(-90), KeptWorkspaceChanges::encode(elsewhere));
        const KeptCopies::Kept broken = KeptCopies::keep(KeptCopies::workspaceChanges, m_now.addSecs(-30), "{\"keptChanges\": 1,");
        for (const KeptCopies::Kept &kept : {late, early, other, broken})
            QVERIFY2(kept.path.startsWith(m_persistent.path()), qPrintable(kept.path + kept.error));
        QCOMPARE(QFileInfo(late.path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());

        const KeptWorkspaceChanges::Found found = KeptWorkspaceChanges::earlier(kWorkspace, m_now);
        QCOMPARE(found.forThisWorkspace.size(), 2);
        QCOMPARE(found.forThisWorkspace[0].first, early.path);
        QCOMPARE(found.forThisWorkspace[1].first, late.path);
        QCOMPARE(found.notPutBack, (QStringList{other.path, broken.path}));

        KeptWorkspaceChanges::Summary summary;
        const TaskWorkspaceSnapshot merged = KeptWorkspaceChanges::putBack(found.forThisWorkspace, fileAsRead(), &summary);
        QCOMPARE(merged.tasks.size(), 5);
        QCOMPARE(summary.captured, qsizetype(2));

        QVERIFY(KeptCopies::remove({early.path, late.path}));
        QCOMPARE(KeptWorkspaceChanges::earlier(kWorkspace, m_now).forThisWorkspace.size(), 0);
        QVERIFY(QFile::exists(other.path) && QFile::exists(broken.path));
    }
};

QTEST_GUILESS_MAIN(KeptWorkspaceChangesTest)
#include "tst_kept_workspace_changes.moc"
