// The studio view model's construction, the tab vocabulary, the demo
// workspace as every view test sees it, and the save at quit that must never
// destroy data.
#include "StudioFixture.h"

#include "viewmodels/TaskStudioTab.h"

#include "engine/TaskAnalyticsEngine.h"

#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "presenters/StudioFocusDropOverlayPresenter.h"
#include "presenters/TaskAnalyticsPresenter.h"
#include "presenters/TaskCommandPalettePresenter.h"
#include "presenters/TaskDailyShutdownSheetPresenter.h"
#include "presenters/TaskDockedFocusCardPresenter.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "presenters/TaskKanbanBoardPresenter.h"
#include "presenters/TaskMatrixPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "presenters/TaskPelkFocusBridgeBannerPresenter.h"
#include "presenters/TaskProjectsPresenter.h"
#include "presenters/TaskQuickCapturePresenter.h"
#include "presenters/TaskSettingsAndBridgePresenter.h"
#include "presenters/TaskTimeboxPresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"
#include "rows/TaskDisplayText.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

using PelkTest::StudioFixture;

// Builds view models over the demo workspace, an empty folder or an unreadable file, and checks
// what loading shows and publishes, what property writes announce and what prepareForShutdown()
// saves or removes. The tests of quitting call it twice where a repeat must change nothing, and
// compare the file's bytes or modification time around the calls. The long text test fills the
// workspace, attaches the presenters and searches their properties and models with the uncutIn
// functions. No state passes between tests, as each one makes its own fixture.
class StudioStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabFromText_data();
    void tabFromText();
    void demoWorkspaceLoads();
    void emptyFolderCreatesNothing();
    void unreadableFileSurvivesQuit();
    void quitWithoutChangesWritesNothing();
    void quitSavesUnsavedChangeAndClearsLiveFiles();
    void propertiesAnnounceTheirChanges();
    void everyViewGetsLongTextsCut();
};

void StudioStateTest::tabFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: no tab
    QTest::newRow("today") << "today" << int(TaskStudioTab::today);
    QTest::newRow("settings") << "settings" << int(TaskStudioTab::settings);
    QTest::newRow("analytics") << "analytics" << int(TaskStudioTab::analytics);
    // The match is exact: a capital, a leading space, an empty text or a visible label names no
    // tab.
    QTest::newRow("capital") << "Today" << -1;
    QTest::newRow("padded") << " board" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("label not name") << "Timeboxing" << -1;
}

void StudioStateTest::tabFromText()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const auto tab = TaskStudioTab::fromRaw(text);
    QCOMPARE(tab.has_value(), expected >= 0);
    if (tab) {
        QCOMPARE(int(tab->value), expected);
        QCOMPARE(tab->rawValue(), text);
    }
    QStringList names;
    for (const TaskStudioTab t : TaskStudioTab::allCases())
        names << t.id();
    // The order counts here as well as the names, since the lists are compared element by element.
    QCOMPARE(names, QStringList({"today", "board", "timebox", "matrix", "projects", "analytics", "settings"}));

    // The views set the tab by its text; an unknown text changes nothing.
    StudioFixture fixture({.workspace = false, .focus = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    QSignalSpy changed(&vm, &TaskStudioViewModel::activeTabChanged);
    vm.setActiveTabText(text);
    // This leans on today having the value 0 and being the tab at the start. "settings" is above
    // 0, so the tab leaves today and signals once; "today" is 0 and already active, so nothing is
    // signalled; "Today" is -1, is refused, and today stays.
    QCOMPARE(vm.activeTab() == TaskStudioTab::today, expected <= 0);
    QCOMPARE(changed.count(), expected > 0 ? 1 : 0);
}

void StudioStateTest::demoWorkspaceLoads()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    QCOMPARE(vm.workspace().tasks.size(), 30);
    QCOMPARE(vm.workspace().projects.size(), 4);
    QCOMPARE(vm.workspace().timeBlocks.size(), 5);
    QCOMPARE(vm.selectedDayKey(), QStringLiteral("2025-03-12"));
    QCOMPARE(vm.activeTab(), TaskStudioTab::today);
    QVERIFY(!vm.toastMessage());
    QVERIFY(!vm.canUndo() && !vm.canRedo());
    QVERIFY(!fixture.store().lastReadFoundUnreadableFile());

    // Every status, priority and quadrant is there for the views to show.
    QSet<int> statuses, priorities, quadrants;
    // The sets drop duplicates, so a size equal to the number of cases means that each case occurs
    // at least once among the 30 tasks.
    for (const PelkTaskItem &t : vm.workspace().tasks) {
        statuses << int(t.status.value);
        priorities << int(t.priority.value);
        quadrants << int(t.quadrant.value);
    }
    QCOMPARE(statuses.size(), TaskStatus::allCases().size());
    QCOMPARE(priorities.size(), TaskPriority::allCases().size());
    QCOMPARE(quadrants.size(), EisenhowerQuadrant::allCases().size());

    // Metrics over today's activity, as the analytics refresh left them.
    QCOMPARE(vm.metrics(), TaskAnalyticsEngine::computeMetrics(vm.workspace(), vm.todayFocusSlices(),
                                                               PelkTest::demoNow(), PelkTest::demoCalendar()));
    QCOMPARE(vm.metrics().overdueCount, 2);
    QCOMPARE(vm.metrics().completedTodayCount, 2);
    QCOMPARE(vm.todayFocusSlices().size(), 4);
    QVERIFY(vm.focusSummary());
    // 100 minutes in all, so 6,000 seconds; written as a double because the total is one.
    QCOMPARE(vm.focusSummary()->totalSeconds, (50 + 15 + 30 + 5) * 60.0);
    QCOMPARE(vm.heatmapSummary().cells.size(), 84);
    QVERIFY(vm.heatmapSummary().currentStreakDays > 0);
    QVERIFY(vm.completedFocusSessions().size() > 20);

    // Construction publishes the live status and tile.
    QVERIFY(QFile::exists(fixture.liveStatusPath()));
    QVERIFY(QFile::exists(fixture.liveTilePath()));
}

void StudioStateTest::emptyFolderCreatesNothing()
{
    StudioFixture fixture({.workspace = false, .focus = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    // An absent file loads as an empty workspace, without a toast and without the file being
    // created.
    QVERIFY(vm.workspace().tasks.isEmpty());
    QVERIFY(!QFile::exists(fixture.workspacePath()));
    QVERIFY(!vm.toastMessage());
    QVERIFY(vm.focusSummary());
    QCOMPARE(vm.focusSummary()->totalSeconds, 0.0);
    // As many cells as with the demo sessions: the grid's size does not depend on there being any
    // activity.
    QCOMPARE(vm.heatmapSummary().cells.size(), 84);

    // Read back through the bus as another process would read it, with the fixture's clock as the
    // present, so that real time plays no part in it.
    const auto status = fixture.telemetryBus().readTaskStatus(fixture.timers().now(), 60);
    QVERIFY(status);
    QCOMPARE(status->openTodayCount, 0);
    QCOMPARE(status->completedTodayCount, 0);
    QCOMPARE(status->overdueCount, 0);
    QCOMPARE(status->inProgressCount, 0);
    // With no next task the minutes still hold 25, while the task's ID and title are absent; a
    // reader has to look at those to know whether there is a task.
    QCOMPARE(status->nextBestTaskMinutes, 25);
    QVERIFY(!status->nextBestTaskID && !status->nextBestTaskTitle);
    QCOMPARE(status->senderPID, qint32(QCoreApplication::applicationPid()));

    const PelkLiveActivityTile tile = vm.buildLiveTile();
    QCOMPARE(tile.titleEN, QStringLiteral("Today's Tasks"));
    QCOMPARE(tile.titleTR, QStringLiteral("Bugünün Görevleri"));
    QCOMPARE(tile.primaryMetric, QStringLiteral("0/0"));
    QCOMPARE(tile.secondaryMetric.value_or(QString()), QStringLiteral("0%"));
    // The -1 tells a missing progress from a real zero. With no tasks the share is 0 of 0, which
    // must come out as 0 and not as the result of a division by zero.
    QCOMPARE(tile.progress.value_or(-1), 0.0);
    QCOMPARE(tile.tone, PelkLiveActivityTile::Tone::active);
    QCOMPARE(tile.symbolName, QStringLiteral("checklist.checked"));
    QCOMPARE(tile.priority, 64);

    // Quitting an untouched empty start leaves no file behind either.
    vm.prepareForShutdown();
    QVERIFY(!QFile::exists(fixture.workspacePath()));
}

void StudioStateTest::unreadableFileSurvivesQuit()
{
    // The view model is created later, because the broken file has to be in place before the first
    // load.
    StudioFixture fixture({.workspace = false, .createViewModel = false});
    QDir().mkpath(fixture.workspaceDirectory());
    // Counting from 1, the array closes at column 28, a space follows, and the "h" of "half"
    // stands at column 30, where a comma or a closing brace was due. That is the column the notice
    // names.
    const QByteArray garbage("{\"tasks\": [ {\"title\": 42 } ] half a document");
    PelkTest::writeOldFile(fixture.workspacePath(), garbage);

    TaskStudioViewModel &vm = fixture.createViewModel();
    QVERIFY(vm.workspace().tasks.isEmpty());
    // Where the text stops being JSON, so that the copy kept aside can be mended.
    QCOMPARE(vm.storeNotice(), QStringLiteral("Could not read the workspace file %1: not JSON, the first error at line 1, "
                                              "column 30. The next change keeps it aside, untouched, and starts the file "
                                              "again.")
                                   .arg(fixture.workspacePath()));

    // An undo stack holding the empty workspace changes nothing either.
    vm.prepareForShutdown();
    // A second quit must be as harmless as the first. One file in the folder afterwards also shows
    // that quitting alone made no copy: only a change puts the unreadable file aside.
    vm.prepareForShutdown();
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), garbage);
    QCOMPARE(QDir(fixture.workspaceDirectory()).entryList(QDir::Files).size(), 1);

    // A change of the user's own keeps the unreadable file aside, says so,
    // and from then on quitting saves again.
    StudioFixture turkish({.workspace = false, .createViewModel = false, .language = PelkLanguage::tr});
    QDir().mkpath(turkish.workspaceDirectory());
    PelkTest::writeOldFile(turkish.workspacePath(), garbage);
    TaskStudioViewModel &tr = turkish.createViewModel();
    QCOMPARE(tr.storeNotice(), QStringLiteral("Çalışma alanı dosyası okunamadı: %1: JSON değil, ilk hata 1. satır, 30. "
                                              "sütunda. Bir sonraki değişiklik onu olduğu gibi kenara koyar ve dosyayı "
                                              "yeniden başlatır.")
                                   .arg(turkish.workspacePath()));
    // The change is applied, yet the call returns false, since the unreadable file had to be put
    // aside on the way. A caller must not take false to mean that nothing was changed.
    const bool clean = tr.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) {
        w.settings.dailyCapacityMinutes = 300;
    });
    QVERIFY(!clean);
    // Matched by pattern because the end of the name varies; the toast has to give the name
    // actually used.
    const QStringList kept = QDir(turkish.workspaceDirectory()).entryList({"workspace.json.unreadable-*"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(tr.toastMessageText(), QStringLiteral("Okunamayan çalışma alanı ") + kept.first() + " olarak saklandı.");
    // The notice goes once the file has been started again; the toast takes over and is
    // information, not an error.
    QCOMPARE(tr.storeNotice(), QString());
    QVERIFY(!tr.toastIsError());
    QCOMPARE(PelkTest::readFile(turkish.workspaceDirectory() + u'/' + kept.first()), garbage);
    // setWorkspace() changes memory only. The file holds 300 from the change above, so reading 240
    // after the quit proves that prepareForShutdown() wrote it, and that saving at quit is no
    // longer held back.
    tr.setWorkspace([&] {
        TaskWorkspaceSnapshot w = tr.workspace();
        w.settings.dailyCapacityMinutes = 240;
        return w;
    }());
    tr.prepareForShutdown();
    QCOMPARE(turkish.store().loadWorkspace(false).settings.dailyCapacityMinutes, 240);
}

void StudioStateTest::quitWithoutChangesWritesNothing()
{
    StudioFixture fixture;
    const QByteArray before = PelkTest::readFile(fixture.workspacePath());
    // The bytes alone would not reveal a rewrite with the same content; the modification time
    // does.
    const QDateTime modified = QFileInfo(fixture.workspacePath()).lastModified();
    // Looking around changes no workspace.
    fixture.viewModel().setSearchQuery(QStringLiteral("api"));
    // The search text and the active tab belong to the view model and not to the workspace, so
    // changing them gives the quit nothing to save.
    fixture.viewModel().setActiveTab(TaskStudioTab::board);
    fixture.viewModel().prepareForShutdown();
    fixture.viewModel().prepareForShutdown();
    QCOMPARE(PelkTest::readFile(fixture.workspacePath()), before);
    QCOMPARE(QFileInfo(fixture.workspacePath()).lastModified(), modified);
    // The live files go even when nothing is saved: they describe a running app and would
    // otherwise outlive it.
    QVERIFY(!QFile::exists(fixture.liveStatusPath()));
    QVERIFY(!QFile::exists(fixture.liveTilePath()));
}

void StudioStateTest::quitSavesUnsavedChangeAndClearsLiveFiles()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // What a view writing through the store puts in memory without a save of ours.
    TaskWorkspaceSnapshot changed = vm.workspace();
    // One of the 30 demo tasks is dropped in memory, so 29 in the file can only come from the save
    // at quit.
    changed.tasks.removeFirst();
    vm.setWorkspace(changed);
    vm.prepareForShutdown();
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.size(), 29);
    QVERIFY(!QFile::exists(fixture.liveStatusPath()));
    // The second call finds nothing more to write or delete.
    const QDateTime modified = QFileInfo(fixture.workspacePath()).lastModified();
    // The first call has to mark the workspace as saved; without that each further call would
    // write the file again and move its time.
    vm.prepareForShutdown();
    QCOMPARE(QFileInfo(fixture.workspacePath()).lastModified(), modified);
}

void StudioStateTest::propertiesAnnounceTheirChanges()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QMetaObject *meta = vm.metaObject();
    // Every published property a view can write notifies exactly once per change.
    const QList<QPair<const char *, QVariant>> writes = {
        {"activeTab", "matrix"},
        {"selectedTaskID", "D0000007-0000-4000-8000-000000000007"},
        {"selectedLens", "inbox"},
        {"selectedProjectFilterID", "D1000002-0000-4000-8000-000000000002"},
        {"selectedPriorityFilter", "high"},
        {"selectedTagFilter", "acil"},
        {"searchQuery", "schema"},
        {"selectedDayKey", "2025-03-13"},
        {"isPresentingCommandPalette", true},
        {"isPresentingDailyShutdown", true},
        {"language", "tr"},
    };
    for (const auto &[name, value] : writes) {
        // A name that is not a property gives index -1 and an invalid property without a notify
        // signal, so the next check fails and prints the name.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.hasNotifySignal(), name);
        QSignalSpy spy(&vm, property.notifySignal());
        QVERIFY2(property.write(&vm, value), name);
        // The same value again: it must be accepted but not announced, which keeps the count at 1.
        // Bindings that write back what they read would otherwise go round in circles.
        QVERIFY2(property.write(&vm, value), name);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(property.read(&vm), value);
    }
    // The writes add up on one view model, so the task chosen by the second entry is still
    // selected after the filters were set, and the language of the last entry decides which text
    // is returned.
    QCOMPARE(vm.selectedTask()->title, QStringLiteral("Design API schema"));
    QCOMPARE(vm.text("Done", "Tamam"), QStringLiteral("Tamam"));
}

namespace {

// Where a text still holds a run longer than a view may lay out of the
// character `fill`: "" when none does.
QString uncutIn(const QVariant &value, QChar fill, const QString &where)
{
    // One character above the limit: a text cut to titleLimit letters with an ellipsis after it
    // passes, and one letter more is found. Only an unbroken run counts, so a long text of mixed
    // letters is not reported.
    const QString run(TaskDisplayText::titleLimit + 1, fill);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().contains(run) ? where : QString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (QString found = uncutIn(list[i], fill, where + u'[' + QString::number(i) + u']'); !found.isEmpty())
                return found;
        return {};
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (QString found = uncutIn(*it, fill, where + u'.' + it.key()); !found.isEmpty())
                return found;
        return {};
    }
    // Numbers, object pointers and other types count as holding no text. A new type that carries
    // text to a view needs a case here, or it passes unseen.
    default:
        return {};
    }
}

// Asks for each role of each top-level row in column 0; rows nested under others and further
// columns are not visited. The path gets the row's number and the role's name.
QString uncutInModel(const QAbstractItemModel &model, QChar fill, const QString &where)
{
    const QHash<int, QByteArray> roles = model.roleNames();
    for (int row = 0; row < model.rowCount(); ++row)
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            if (QString found = uncutIn(model.data(model.index(row, 0), it.key()), fill,
                                        where + u'[' + QString::number(row) + u"]." + QString::fromUtf8(*it));
                !found.isEmpty())
                return found;
    return {};
}

// Every property of `object` a view binds to, and every list model it
// holds, walked for an uncut run of `fill`.
QString uncutInObject(const QObject &object, QChar fill, bool models, const QString &where)
{
    const QMetaObject *meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = where + u'.' + QString::fromLatin1(property.name());
        const QVariant value = property.read(&object);
        if (QString found = uncutIn(value, fill, name); !found.isEmpty())
            return found;
    }
    // Models are found as children of the object, at any depth. One that is owned elsewhere and
    // only handed out as a pointer is not walked, because uncutIn() skips pointers.
    if (models)
        for (const QAbstractItemModel *model : object.findChildren<QAbstractItemModel *>())
            if (QString found = uncutInModel(*model, fill, where + u'/' + model->objectName()); !found.isEmpty())
                return found;
    return {};
}

} // namespace

// A title and a note of 5,000 characters on every task (and as long a name
// on every project, subtask and time block): no presenter property and no
// row of any list model, on any tab, hands a view the title whole, and no
// row the note. (The inspector's note editor takes the note up to its own,
// larger bound, so that it can be edited.)
void StudioStateTest::everyViewGetsLongTextsCut()
{
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    // Two different letters, so that a hit tells a title from a note. Both texts must stay longer
    // than titleLimit, or the search could find nothing and the test would pass without proving
    // anything.
    const QString title(5000, u'T');
    const QString note(5000, u'N');
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        for (PelkTaskItem &t : w.tasks) {
            t.title = title;
            t.notes = note;
            for (TaskSubtask &s : t.subtasks)
                s.title = title;
        }
        for (TaskProject &p : w.projects)
            p.name = title;
        for (TimeBlockSlot &b : w.timeBlocks)
            b.title = title;
    });
    QVERIFY(!vm.workspace().tasks.isEmpty());
    // With a task selected, the presenters that show the selection have a long title and note to
    // hand on.
    vm.setSelectedTaskID(vm.workspace().tasks.first().id);

    // Declared after the fixture and so destroyed before it: the presenters are gone before the
    // view model they point to. A new presenter has to be added to this list by hand to be
    // covered.
    std::vector<std::unique_ptr<StudioPresenter>> presenters;
    presenters.push_back(std::make_unique<MainTaskStudioPresenter>());
    presenters.push_back(std::make_unique<MainTaskStudioSidebarPresenter>());
    presenters.push_back(std::make_unique<MenuBarTaskPopoverPresenter>());
    presenters.push_back(std::make_unique<StudioFocusDropOverlayPresenter>());
    presenters.push_back(std::make_unique<TaskAnalyticsPresenter>());
    presenters.push_back(std::make_unique<TaskCommandPalettePresenter>());
    presenters.push_back(std::make_unique<TaskDailyShutdownSheetPresenter>());
    presenters.push_back(std::make_unique<TaskDockedFocusCardPresenter>());
    presenters.push_back(std::make_unique<TaskInspectorDrawerPresenter>());
    presenters.push_back(std::make_unique<TaskKanbanBoardPresenter>());
    presenters.push_back(std::make_unique<TaskMatrixPresenter>());
    presenters.push_back(std::make_unique<TaskMiniCompanionPresenter>());
    presenters.push_back(std::make_unique<TaskPelkFocusBridgeBannerPresenter>());
    presenters.push_back(std::make_unique<TaskProjectsPresenter>());
    presenters.push_back(std::make_unique<TaskQuickCapturePresenter>());
    presenters.push_back(std::make_unique<TaskSettingsAndBridgePresenter>());
    presenters.push_back(std::make_unique<TaskTimeboxPresenter>());
    presenters.push_back(std::make_unique<TaskTodayCommandPresenter>());
    for (const auto &presenter : presenters)
        presenter->setViewModel(&vm);
    // The palette and the shutdown sheet are opened before the walk, so that their presenters are
    // read while they are being shown.
    vm.setPresentingCommandPalette(true);
    vm.setPresentingDailyShutdown(true);

    // All presenters are walked on each tab, not just the tab's own, since a change of tab can
    // change what any of them holds.
    for (const TaskStudioTab tab : TaskStudioTab::allCases()) {
        vm.setActiveTab(tab);
        for (const auto &presenter : presenters) {
            const QString name = tab.rawValue() + u'/' + QString::fromLatin1(presenter->metaObject()->className());
            // Inside the loop this name hides the long title above and holds the path of the hit,
            // empty when there is none.
            const QString title = uncutInObject(*presenter, u'T', true, name);
            QVERIFY2(title.isEmpty(), qPrintable(QStringLiteral("a whole title at ") + title));
            // Notes are looked for in the models alone, because walking the properties would also
            // meet the inspector's editable note, which may be longer than titleLimit. In a row
            // even a preview of the note has to keep within the limit for titles.
            for (const QAbstractItemModel *model : presenter->findChildren<QAbstractItemModel *>()) {
                const QString noted = uncutInModel(*model, u'N', name + u'/' + model->objectName());
                QVERIFY2(noted.isEmpty(), qPrintable(QStringLiteral("a whole note at ") + noted));
            }
        }
    }
}

QTEST_MAIN(StudioStateTest)
#include "tst_studio_state.moc"
