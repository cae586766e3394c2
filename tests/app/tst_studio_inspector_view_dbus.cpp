// The inspector drawer drawn offscreen over a real store in a temporary
// folder and typed into with real key events: screenshots in English and
// Turkish, keystrokes at the start, middle and end of the title and the
// notes that land in the file exactly as typed while the cursor stays after
// the last typed character, also when the command-line tool adds a task in
// between and when a script rewrites the file without a word, and the
// workspace reloads. Runs on a private session bus.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "RenameCounter.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "services/PelkDistributedNotification.h"
#include "services/SharedProductivityStore.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;

namespace {

const QUrl kDrawer(QStringLiteral("qrc:/PelkTask/Views/TaskInspectorDrawerView.qml"));

ViewRequest drawerRequest(TaskStudioViewModel &vm, const QString &language)
{
    ViewRequest request;
    request.url = kDrawer;
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = QSize(340, 1180);
    request.languages = {language};
    return request;
}

qsizetype descendants(QQuickItem *item)
{

    qsizetype count = 0;
    for (QQuickItem *child : item->childItems())
        count += 1 + descendants(child);
    return count;
}

bool sessionBus()
{
    PelkDistributedNotification probe(QStringLiteral("com.quespoon.nothing"), [](const std::optional<QString> &) {});
    return probe.isObserving();
}

} // namespace

class StudioInspectorViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenshots_data();
    void screenshots();
    void typingStoresExactTextAndKeepsCursor_data();
    void typingStoresExactTextAndKeepsCursor();
    void selectionChangeWritesNothingAndRefills();
    void drawerStateLastsUntilTheDrawerCloses();
    void drawerIsMadeBeforeTheFirstSelection();
};

void StudioInspectorViewTest::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}

void StudioInspectorViewTest::screenshots()
{
    QFETCH(QString, language);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    // Subtasks, notes, a done and an open prerequisite.
    vm.updateTask(demoTaskID(1), [](PelkTaskItem &t) { t.blockedByTaskIDs = {demoTaskID(19), demoTaskID(7)}; });
    vm.setSelectedTaskID(demoTaskID(1));
    ViewRequest request = drawerRequest(vm, language);
    request.name = QStringLiteral("inspector");
    request.prepare = [&](QQuickItem *root, QQuickWindow *) {
        auto *inspector = child<TaskInspectorDrawerPresenter>(root, "inspectorPresenter");
        QVERIFY(inspector);
        QVERIFY(inspector->hasTask());
        QCOMPARE(inspector->prerequisites()->count(), 2);
        QCOMPARE(child<QQuickItem>(root, "titleField")->property("text").toString(),
                 QStringLiteral("Finalize landing page copy"));
        QCOMPARE(child<QQuickItem>(root, "notesEditor")->property("text").toString(),
                 QStringLiteral("Keep the tone friendly; legal wants the footer last."));
        // The closed pickers show every entry whole, the longest quadrant included.
        auto *quadrant = child<QQuickItem>(root, "quadrantPicker");
        QVERIFY(quadrant);
        const EisenhowerQuadrant shown = vm.selectedTask()->quadrant;
        for (const EisenhowerQuadrant q : EisenhowerQuadrant::allCases()) {
            vm.updateTask(demoTaskID(1), [q](PelkTaskItem &t) { t.quadrant = q; });
            auto *label = quadrant->property("contentItem").value<QQuickItem *>();
            QVERIFY(label);
            QCOMPARE(label->property("text").toString(), vm.text(q.labelEN(), q.labelTR()));
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
        }
        vm.updateTask(demoTaskID(1), [shown](PelkTaskItem &t) { t.quadrant = shown; });
    };
    PELK_VERIFY_VIEW(request);
}

void StudioInspectorViewTest::typingStoresExactTextAndKeepsCursor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("where");
    for (const char *field : {"titleField", "notesEditor"})
        for (const char *where : {"start", "middle", "end"})
            QTest::addRow("%s at the %s", field, where) << field << where;
}

void StudioInspectorViewTest::typingStoresExactTextAndKeepsCursor()
{
    QFETCH(QString, field);
    QFETCH(QString, where);
    if (!sessionBus())
        QSKIP("no session bus");
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    const QUuid id = demoTaskID(1);
    vm.setSelectedTaskID(id);
    const bool title = field == QStringLiteral("titleField");
    const QString before = title ? QStringLiteral("Finalize landing page copy")
                                 : QStringLiteral("Keep the tone friendly; legal wants the footer last.");
    const int at = where == QStringLiteral("start") ? 0 : where == QStringLiteral("end") ? int(before.size()) : 9;
    const QString first = QStringLiteral("abcdefghij");
    const QString second = QStringLiteral("klmnopqrst");
    const QString expected = before.left(at) + first + second + before.mid(at);
    const auto stored = [&] {
        for (const PelkTaskItem &t : f.store().loadWorkspace(false).tasks)
            if (t.id == id)
                return title ? t.title : t.notes;
        return QStringLiteral("<missing>");
    };

    ViewRequest request = drawerRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *editor = child<QQuickItem>(root, field.toLatin1().constData());
        QVERIFY(editor);
        window->requestActivate();
        editor->forceActiveFocus();
        editor->setProperty("cursorPosition", at);
        RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));

        typeInto(window, editor, first);
        QCOMPARE(writes.count(), int(first.size())); // one write per keystroke
        QCOMPARE(stored(), before.left(at) + first + before.mid(at));
        QCOMPARE(editor->property("cursorPosition").toInt(), at + int(first.size()));

        // Another process adds a task: the workspace reloads, the field stays as it is.
        QSignalSpy reloads(&vm, &TaskStudioViewModel::workspaceChanged);
        const ProcessResult added = runCli(
            {QStringLiteral("add"), QStringLiteral("Water the plants #Personal")},
            {QStringLiteral("HOME=") + f.home(), QStringLiteral("XDG_DATA_HOME=") + f.dataHome(),
             QStringLiteral("XDG_CONFIG_HOME=") + f.home() + QStringLiteral("/config"),
             QStringLiteral("XDG_CACHE_HOME=") + f.home() + QStringLiteral("/cache"),
             QStringLiteral("TZ=Europe/Istanbul")});
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, PelkTest::stateWaitMs);
        QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Water the plants"));
        QCOMPARE(editor->property("text").toString(), before.left(at) + first + before.mid(at));
        QCOMPARE(editor->property("cursorPosition").toInt(), at + int(first.size()));

        // Another program writes the file in place and says nothing on the
        // bus: read through the file watch, and the field stays as it is.
        TaskWorkspaceSnapshot theirs = SharedProductivityStore(f.workspaceDirectory()).loadWorkspace(false);
        for (PelkTaskItem &t : theirs.tasks)
            if (t.id == demoTaskID(5))
                t.title = QStringLiteral("Renamed by a script");
        QFile file(f.workspacePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(theirs.encode()) > 0);
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 2, PelkTest::stateWaitMs);
        QVERIFY(std::any_of(vm.workspace().tasks.cbegin(), vm.workspace().tasks.cend(), [](const PelkTaskItem &t) {
            return t.id == demoTaskID(5) && t.title == QStringLiteral("Renamed by a script");
        }));
        QCOMPARE(editor->property("text").toString(), before.left(at) + first + before.mid(at));
        QCOMPARE(editor->property("cursorPosition").toInt(), at + int(first.size()));

        writes.reset();
        typeInto(window, editor, second);
        QCOMPARE(writes.count(), int(second.size()));
        QCOMPARE(editor->property("text").toString(), expected);
        QCOMPARE(editor->property("cursorPosition").toInt(), at + int(first.size() + second.size()));
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(stored(), expected);
    QCOMPARE(f.store().loadWorkspace(false).tasks.size(), qsizetype(31)); // the added task survived every keystroke
}

void StudioInspectorViewTest::selectionChangeWritesNothingAndRefills()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setSelectedTaskID(demoTaskID(1));
    ViewRequest request = drawerRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *titleField = child<QQuickItem>(root, "titleField");
        auto *notes = child<QQuickItem>(root, "notesEditor");
        auto *subtaskField = child<QQuickItem>(root, "subtaskField");
        auto *inspector = child<TaskInspectorDrawerPresenter>(root, "inspectorPresenter");
        QVERIFY(titleField && notes && subtaskField && inspector);
        typeInto(window, subtaskField, QStringLiteral("Draft"));
        QCOMPARE(inspector->ui()->newSubtaskTitle(), QStringLiteral("Draft"));

        // Pickers, switches and editors take the other task's values without writing.
        RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
        vm.setSelectedTaskID(demoTaskID(23)); // archived, archived project, other estimate
        QCOMPARE(titleField->property("text").toString(), QStringLiteral("Export portal user list"));
        QCOMPARE(notes->property("text").toString(), QString());
        QCOMPARE(subtaskField->property("text").toString(), QStringLiteral("Draft"));
        QCOMPARE(writes.count(), 0);

        // Return in the add field adds the subtask and empties the field.
        subtaskField->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(subtaskField->property("text").toString(), QString());
        QCOMPARE(inspector->checklistHeading(), QStringLiteral("Subtasks (0/1)"));

        // A click on the Today switch writes the pin; the switch shows what was stored.
        auto *today = child<QQuickItem>(root, "todaySwitch");
        QVERIFY(today);
        QVERIFY(!today->property("checked").toBool());
        QTest::mouseClick(window, Qt::LeftButton, {}, today->mapToScene(QPointF(today->width() - 8, today->height() / 2)).toPoint());
        QCOMPARE(writes.count(), 2);
        QVERIFY(vm.selectedTask()->isPinnedToday);
        QVERIFY(today->property("checked").toBool());
    };
    PELK_VERIFY_VIEW(request);
}

void StudioInspectorViewTest::drawerStateLastsUntilTheDrawerCloses()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setSelectedTaskID(demoTaskID(1));
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *) {
        QPointer<TaskInspectorDrawerPresenter> inspector = child<TaskInspectorDrawerPresenter>(root, "inspectorPresenter");
        QVERIFY(inspector);
        inspector->ui()->setNewSubtaskTitle(QStringLiteral("Half typed"));
        vm.setSelectedTaskID(demoTaskID(2));
        QCOMPARE(child<TaskInspectorDrawerPresenter>(root, "inspectorPresenter"), inspector.data());
        QCOMPARE(inspector->ui()->newSubtaskTitle(), QStringLiteral("Half typed"));
        QCOMPARE(inspector->title(), QStringLiteral("Fix checkout crash on iOS"));

        // The close button clears the selection; the drawer and its state go.
        inspector->close();
        QTRY_VERIFY_WITH_TIMEOUT(!inspector, PelkTest::stateWaitMs);
        vm.setSelectedTaskID(demoTaskID(2));
        auto *reopened = child<TaskInspectorDrawerPresenter>(root, "inspectorPresenter");
        QVERIFY(reopened);
        QCOMPARE(reopened->ui()->newSubtaskTitle(), QString());
    };
    PELK_VERIFY_VIEW(request);
}

// Made out of sight a moment after the studio starts, in slices between
// frames, so that the first selection (a quick capture's Return) only shows
// it: the same drawer, out of the Tab order and the screen reader's tree
// until then.
void StudioInspectorViewTest::drawerIsMadeBeforeTheFirstSelection()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        // The studio's own window drives the engine's background making.
        qmlEngine(root)->setIncubationController(window->incubationController());
        auto *drawer = child<QQuickItem>(root, "inspectorDrawer");
        QVERIFY(drawer);
        const auto made = [root] {
            return qobject_cast<TaskInspectorDrawerPresenter *>(findNamed(root, QStringLiteral("inspectorPresenter")));
        };
        QVERIFY(!made());
        f.timers().advance(MainTaskStudioPresenter::drawerPrepareDelay);
        QTRY_VERIFY_WITH_TIMEOUT(made(), PelkTest::stateWaitMs);
        QPointer<TaskInspectorDrawerPresenter> ahead = made();
        QVERIFY(!drawer->isVisible());
        QVERIFY(!ahead->hasTask());
        // Its rows are there before any task is, each made in the background too.
        QTRY_COMPARE_WITH_TIMEOUT(ahead->metadata()->count(), 6, PelkTest::stateWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(qmlEngine(root)->incubationController()->incubatingObjectCount(), 0,
                                  PelkTest::stateWaitMs);
        const qsizetype itemsAhead = descendants(drawer);

        // Shown and filled in: nothing of it is made now (a task with no
        // subtasks or prerequisites, so no list of its own grows either).
        vm.setSelectedTaskID(demoTaskID(2));
        QCOMPARE(made(), ahead.data());
        QCOMPARE(descendants(drawer), itemsAhead);
        QVERIFY(drawer->isVisible());
        QCOMPARE(ahead->title(), QStringLiteral("Fix checkout crash on iOS"));
    };
    PELK_VERIFY_VIEW(request);
}

QTEST_MAIN(StudioInspectorViewTest)
#include "tst_studio_inspector_view_dbus.moc"
