// The projects and analytics tabs drawn offscreen inside the studio over the
// demo workspace: screenshots in English and Turkish, a project created
// through typed keys with the rate "inf" and synced to the sibling's
// settings, and the three exports, every written file read back by python3.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"
#include "TestSupport.h"

#include "presenters/TaskAnalyticsPresenter.h"
#include "presenters/TaskProjectsPresenter.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace PelkTest;

namespace {

// The view is loaded from the program's Qt resources, so the test draws the QML built into the
// binary and not a copy on disk.
const QUrl kStudio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));

// The request carries only a pointer to the view model, so the fixture that owns it has to outlive
// the rendering; callers declare the fixture first. The name and the prepare step are left for
// callers to fill in.
ViewRequest studioRequest(TaskStudioViewModel &vm, const QString &language)
{
    ViewRequest request;
    request.url = kStudio;
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = QSize(1320, 860);
    request.languages = {language};
    return request;
}

// Types `text` over whatever the field holds.
void replaceText(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    // Key events go to whatever holds the focus, so the field takes it before the first key.
    // Select-all and Backspace then empty it; without them the new text would join what is already
    // there.
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    typeInto(window, field, text);
}

// Clicks by position, not by calling the item, so Qt's own hit testing decides who gets the press.
// An item that is covered or scrolled out of the window would miss it. The item must not be null.
void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// Runs a python3 snippet with the given arguments; its exit status.
int python(const QString &code, const QStringList &arguments)
{
    // Blocks until python3 ends. A failed assert gives exit status 1 and an interpreter that can't
    // be started gives -2, so a comparison with 0 catches both. With -c the first extra argument
    // is sys.argv[1].
    return QProcess::execute(PelkTest::systemPython(), QStringList{QStringLiteral("-c"), code} + arguments);
}

} // namespace

class StudioPlanningViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenshots_data();
    void screenshots();
    void typedProjectSyncedAndExported();
    void thousandsOfDependencyRowsStayLazy();
};

void StudioPlanningViewsTest::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("tab");
    // Two tabs by two languages give four rows, from "projects en" to "analytics tr".
    for (const char *tab : {"projects", "analytics"})
        for (const char *language : {"en", "tr"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(tab, language))) << language << tab;
}

void StudioPlanningViewsTest::screenshots()
{
    QFETCH(QString, language);
    QFETCH(QString, tab);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    // The tab is chosen before the view exists, so the studio comes up on it and needs no click.
    vm.setActiveTabText(tab);
    ViewRequest request = studioRequest(vm, language);
    request.name = tab;
    // A QVERIFY in here returns from the lambda only, not from the test, but the failure is still
    // recorded. The captures are references, so the request must run before this function ends.
    request.prepare = [&](QQuickItem *root, QQuickWindow *) {
        if (tab == QStringLiteral("projects")) {
            auto *projects = child<TaskProjectsPresenter>(root, "projectsPresenter");
            QVERIFY(projects);
            QVERIFY(projects->projects()->count() > 0);
            QVERIFY(projects->dependencies()->count() > 0);
        } else {
            auto *analytics = child<TaskAnalyticsPresenter>(root, "analyticsPresenter");
            QVERIFY(analytics);
            QCOMPARE(analytics->heatmapCells()->count(), 84);
            QVERIFY(analytics->rollups()->count() > 0);
        }
    };
    PELK_VERIFY_VIEW(request);
}

void StudioPlanningViewsTest::typedProjectSyncedAndExported()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // With the automatic sync off, the rule looked for later in the sibling's settings is put down
    // to the click on the sync button.
    vm.updateSettings([](TaskWorkspaceSettings &s) { s.autoSyncProjectsToFocusRules = false; });
    vm.setActiveTab(TaskStudioTab::projects);
    QTemporaryDir exports;
    const QString csvPath = exports.filePath(QStringLiteral("tasks.csv"));
    const QString backupPath = exports.filePath(QStringLiteral("backup.json"));
    // These carry results out of the prepare step. Their starting values match none of the
    // expected ones, so a step that returns early because an item is missing still fails the
    // checks after the rendering.
    QString toastAfterCreate;
    QString toastAfterSync;
    int refreshesOnShow = -1;
    bool collapsed = false;

    ViewRequest request = studioRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *name = child<QQuickItem>(root, "projectNameField");
        auto *rate = child<QQuickItem>(root, "projectRateField");
        auto *create = child<QQuickItem>(root, "createProjectButton");
        auto *sync = child<QQuickItem>(root, "syncProjectsButton");
        if (!name || !rate || !create || !sync)
            return;
        replaceText(window, name, QStringLiteral("Client Portal"));
        replaceText(window, rate, QStringLiteral("inf"));
        QVERIFY(create->isEnabled());
        click(window, create);
        // Read at once, because the sync click puts its own toast in this one's place.
        toastAfterCreate = vm.toastMessageText();
        QCOMPARE(name->property("text").toString(), QString());
        QCOMPARE(rate->property("text").toString(), QStringLiteral("inf"));
        click(window, sync);
        toastAfterSync = vm.toastMessageText();

        // The analytics tab: one reload as it appears, then the exports.
        QSignalSpy refreshes(&vm, &TaskStudioViewModel::completedFocusSessionsChanged);
        // The spy stands before the switch, so a reload made while the page appears is counted.
        // The count is taken before any export button is clicked.
        vm.setActiveTab(TaskStudioTab::analytics);
        QTRY_VERIFY(findNamed(root, QStringLiteral("analyticsPresenter")));
        refreshesOnShow = refreshes.count();
        auto *disclosure = child<QQuickItem>(root, "heatmapDisclosure");
        auto *grid = child<QQuickItem>(root, "heatmapGrid");
        if (!disclosure || !grid)
            return;
        click(window, disclosure);
        collapsed = !grid->isVisible();
        // The path is set just before each click so that the two exports land in different files.
        f.nextSavePath = csvPath;
        click(window, child<QQuickItem>(root, "exportCSVButton"));
        f.nextSavePath = backupPath;
        click(window, child<QQuickItem>(root, "exportBackupButton"));
        click(window, child<QQuickItem>(root, "copyMarkdownButton"));
    };
    PELK_VERIFY_VIEW(request);

    QCOMPARE(toastAfterCreate, QStringLiteral("Created project \"Client Portal\"."));
    QVERIFY2(toastAfterSync.startsWith(QStringLiteral("Synced ")), qPrintable(toastAfterSync));
    QCOMPARE(refreshesOnShow, 1);
    QVERIFY(collapsed);

    // The workspace holds the project at the fallback rate; the sibling's
    // settings hold its rule. Both read by python's own JSON parser.
    QCOMPARE(python(QStringLiteral("import json,sys; w=json.load(open(sys.argv[1])); "
                                   "p=[p for p in w['projects'] if p['name']=='Client Portal']; "
                                   "assert len(p)==1, w['projects']; assert p[0]['hourlyRate']==90, p; "
                                   "assert p[0]['isBillable'] is True, p; "
                                   "s=json.load(open(sys.argv[2])); "
                                   "r=[r for r in s['rules'] if r['projectName']=='Client Portal']; "
                                   "assert len(r)==1, s['rules']; assert r[0]['hourlyRate']==90, r; "
                                   "assert r[0]['titleContains']=='Client Portal', r"),
                    {f.workspacePath(), f.focusDirectory() + QStringLiteral("/settings.json")}),
             0);

    // The exports: one CSV row per task, the backup the whole workspace.
    QCOMPARE(f.proposedSaveNames,
             (QStringList{"PelkTask-2025-03-12.csv", "PelkTask-Backup-2025-03-12.json"}));
    // DictReader counts records, not lines, and newline='' leaves line breaks inside quoted fields
    // to the csv module. A task with a multi-line note would still be one row.
    QCOMPARE(python(QStringLiteral("import csv,json,sys; rows=list(csv.DictReader(open(sys.argv[1], newline=''))); "
                                   "assert len(rows)==int(sys.argv[3]), len(rows); "
                                   "assert rows[0]['ID'] and rows[0]['Title'], rows[0]; "
                                   "b=json.load(open(sys.argv[2])); assert len(b['tasks'])==int(sys.argv[3]); "
                                   "assert any(p['name']=='Client Portal' for p in b['projects'])"),
                    {csvPath, backupPath, QString::number(vm.workspace().tasks.size())}),
             0);
    // Three export buttons were clicked but the clipboard got one entry, so the two file exports
    // leave it alone.
    QCOMPARE(f.clipboard.size(), 1);
    QVERIFY(f.clipboard.first().contains(QStringLiteral("Client Portal")));
}

void StudioPlanningViewsTest::thousandsOfDependencyRowsStayLazy()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // A copy, not a reference: appending to the task list below may move its storage.
    const PelkTaskItem first = vm.workspace().tasks.first();
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        for (int i = 0; i < 3000; ++i) {
            PelkTaskItem waiting = first;
            // The copy brings the first task's identifier along, so each waiting task needs a new
            // one to stay distinct.
            waiting.id = QUuid::createUuid();
            waiting.title = QStringLiteral("Waiting %1").arg(i);
            waiting.status = TaskStatus::todo;
            waiting.blockedByTaskIDs = {first.id};
            w.tasks.append(waiting);
        }
    });
    vm.setActiveTab(TaskStudioTab::projects);
    int rows = 0;
    int delegates = -1;
    QString lastTitle;
    ViewRequest request = studioRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *) {
        auto *page = child<QQuickItem>(root, "projectsPage");
        if (!page)
            return;
        rows = page->property("count").toInt();
        auto *content = page->property("contentItem").value<QQuickItem *>();
        // The children of the list's content item are the rows that really exist. They are counted
        // before the jump to the end, so the number describes the first screenful.
        delegates = int(content->childItems().size());
        // The far end is reachable and drawn like the rest.
        QMetaObject::invokeMethod(page, "positionViewAtEnd");
        // Rows are named by index, so the last of 3000 would be dependencyRow2999. The wait allows
        // for a row that is made only after the view has moved.
        QTRY_VERIFY(findNamed(root, QStringLiteral("dependencyRow") + QString::number(rows - 1)));
        lastTitle = findNamed(root, QStringLiteral("dependencyRow") + QString::number(rows - 1))->property("title").toString();
    };
    PELK_VERIFY_VIEW(request);
    // At least 3000, not exactly, as the demo workspace may bring dependencies of its own.
    QVERIFY2(rows >= 3000, qPrintable(QString::number(rows)));
    // A screenful of rows plus the header, the card and the footer.
    QVERIFY2(delegates > 0 && delegates < 40, qPrintable(QString::number(delegates)));
    QCOMPARE(lastTitle, QStringLiteral("Waiting 2999"));
}

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(StudioPlanningViewsTest)
#include "tst_studio_planning_views.moc"
