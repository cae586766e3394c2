// A snapshot decoded afresh shares every unchanged record with the one
// before it, whatever moved, was added or was removed, and still reads as
// what was decoded; changed and new records keep their own data.

#include "AnalyticsTestData.h"
#include "TaskBuilder.h"

#include "models/WorkspaceRecordSharing.h"

#include <QtTest>

using namespace PelkTest;

namespace {

// The tasks numbered, each title made at run time (its own text data).
QList<PelkTaskItem> tasks(const QList<int> &numbers)
{
    QList<PelkTaskItem> out;
    for (const int n : numbers)
        out << TaskBuilder(n, QStringLiteral("Task %1").arg(n)).build();
    return out;
}

} // namespace

class WorkspaceRecordSharingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sharesUnchangedRecords_data();
    void sharesUnchangedRecords();
};

void WorkspaceRecordSharingTest::sharesUnchangedRecords_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("retitled"); // the task given a new title, or 0
    QTest::addColumn<bool>("wholeList");

    QTest::newRow("nothing changed") << QList<int>{1, 2, 3, 4, 5} << QList<int>{1, 2, 3, 4, 5} << 0 << true;
    QTest::newRow("one retitled") << QList<int>{1, 2, 3, 4, 5} << QList<int>{1, 2, 3, 4, 5} << 3 << false;
    QTest::newRow("one added first") << QList<int>{1, 2, 3, 4, 5} << QList<int>{6, 1, 2, 3, 4, 5} << 0 << false;
    QTest::newRow("one removed") << QList<int>{1, 2, 3, 4, 5} << QList<int>{1, 2, 4, 5} << 0 << false;
    QTest::newRow("reversed and retitled") << QList<int>{1, 2, 3, 4, 5} << QList<int>{5, 4, 3, 2, 1} << 2 << false;
    QTest::newRow("nothing before") << QList<int>{} << QList<int>{1, 2} << 0 << false;
}

void WorkspaceRecordSharingTest::sharesUnchangedRecords()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(int, retitled);
    QFETCH(bool, wholeList);
    const TaskWorkspaceSnapshot previous = makeWorkspace({makeProject(90, QStringLiteral("Home"))}, tasks(before));
    TaskWorkspaceSnapshot fresh = makeWorkspace({makeProject(90, QStringLiteral("Home"))}, tasks(after));
    for (PelkTaskItem &t : fresh.tasks)
        if (t.id == fixedId(retitled))
            t.title = QStringLiteral("Renamed");
    const TaskWorkspaceSnapshot decoded = fresh;

    WorkspaceRecordSharing::shareUnchanged(fresh, previous);

    QCOMPARE(fresh, decoded);
    QCOMPARE(fresh.tasks.constData() == previous.tasks.constData(), wholeList);
    QCOMPARE(fresh.projects.constData(), previous.projects.constData());
    for (const PelkTaskItem &t : std::as_const(fresh.tasks)) {
        const auto old = std::find_if(previous.tasks.cbegin(), previous.tasks.cend(),
                                      [&](const PelkTaskItem &p) { return p.id == t.id; });
        const bool unchanged = old != previous.tasks.cend() && t.id != fixedId(retitled);
        QCOMPARE(unchanged && t.title.constData() == old->title.constData(), unchanged);
    }
}

QTEST_GUILESS_MAIN(WorkspaceRecordSharingTest)
#include "tst_workspace_record_sharing.moc"
