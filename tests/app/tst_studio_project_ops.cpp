// Projects, templates and the rules sync into the sibling's settings: the
// workspace file (read by a second store), the sibling's settings file, the
// command to the sibling, undo, the toast in English and Turkish and how
// often the workspace file was replaced.
#include "ReadOnlyFolder.h"
#include "StudioOperationRun.h"
#include "TaskBuilder.h"
#include "viewlogic/PaletteCommandCatalogue.h"
#include "presenters/TaskPelkFocusBridgeBannerPresenter.h"
#include "presenters/TaskProjectsPresenter.h"
#include "presenters/TaskSettingsAndBridgePresenter.h"

#include <QDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace PelkTest;

namespace {

TaskStudioViewModel &vm(StudioFixture &f)
{
    return f.viewModel();
}

QString settingsPath(const StudioFixture &f)
{
    // Tests read or overwrite this file directly, so they check the bytes on disk as well as what
    // the storage parses from them.
    return f.focusDirectory() + QStringLiteral("/settings.json");
}

QList<ProjectRule> rulesNamed(const FocusSettings &settings, const QString &name)
{
    // Case is ignored because the sync treats "Design" and "design" as one project. An exact match
    // here would miss a duplicate rule that differs only in case, and the size checks built on
    // this list would pass wrongly.
    QList<ProjectRule> out;
    for (const ProjectRule &r : settings.rules)
        if (r.projectName.compare(name, Qt::CaseInsensitive) == 0)
            out << r;
    return out;
}

void createDesign(StudioFixture &f, double rate = 120)
{
    // The text arguments carry stray spaces and a newline on purpose: rows that expect "Design",
    // "Brand work", "com.figma" and "Figma" prove that the view model trims them. Rows reading the
    // default rate back expect 120.
    vm(f).createProject(QStringLiteral("  Design \n"), QStringLiteral(" Brand work "), 0xFF3366, QStringLiteral("folder.fill"),
                        true, rate, FocusCategory::design, QStringLiteral(" com.figma "), QStringLiteral(" Figma "));
}

StudioStep addProjects(QList<TaskProject> projects)
{
    // The step runs after this function has returned, so the lambda owns the list instead of
    // referring to the parameter. The captured list is const inside the lambda and append copies
    // from it, which lets the same step prepare more than one fixture.
    return [projects = std::move(projects)](StudioFixture &f) {
        f.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) { w.projects.append(projects); });
    };
}

TaskProject project(int n, const QString &name, double rate, bool archived = false)
{
    // The number feeds both the id and the bundle text, so 402 gives "bundle.402". A rule found
    // later can thus be traced back to the project it came from, even when two projects share a
    // name.
    return TaskProject(fixedId(n), name, {}, 0x112233, QStringLiteral("folder.fill"), true, rate, FocusCategory::design,
                       QStringLiteral("bundle.") + QString::number(n), {}, archived, demoNow());
}

StudioStep autoSyncOff()
{
    // With auto-sync on, creating a project also syncs, and the sync toast is what remains
    // visible. Rows that want to see the creation toast, or leave the sibling's rules as they
    // were, run this step first.
    return [](StudioFixture &f) {
        f.store().mutateWorkspace(false, false,
                                  [](TaskWorkspaceSnapshot &w) { w.settings.autoSyncProjectsToFocusRules = false; });
    };
}

} // namespace

// QFETCH and addColumn need the step type known to Qt's meta-type system. The macro has to stand
// at global scope, outside the unnamed namespace, and before the first use of the type as a
// column.
Q_DECLARE_METATYPE(PelkTest::StudioStep)

class StudioProjectOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus "_data" and calls the test once per
    // row, so renaming one of a pair means renaming both.
    void operation_data();
    void operation();
    void unusableRateIsStoredAsZero_data();
    void unusableRateIsStoredAsZero();
    void syncCommandOnlyReachesAnInstalledSibling_data();
    void syncCommandOnlyReachesAnInstalledSibling();
    void refusedSettingsWriteIsReportedAndChangesNothing_data();
    void refusedSettingsWriteIsReportedAndChangesNothing();
    void archivingClearsOnlyItsOwnFilter();
};

void StudioProjectOperationsTest::operation_data()
{
    // A row holds the preparing step, the operation and the check on the result; the remaining
    // columns are what the user sees and what the operation costs.
    QTest::addColumn<StudioOperationRow>("row");
    QTest::addColumn<QString>("toastEN");
    QTest::addColumn<QString>("toastTR");
    QTest::addColumn<bool>("isError");
    // Counts replacements of the workspace file. A sync alone writes the sibling's settings and
    // not the workspace, so the sync-only rows expect 0.
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("canUndo");

    // Three of the four demo projects are active, so the new one makes the toast say 4. Creating
    // and syncing still cost a single workspace write, and the creation toast must not be what
    // remains.
    QTest::newRow("created with auto-sync: only the sync toast")
        << StudioOperationRow{{}, [](StudioFixture &f) { createDesign(f); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &file) {
                                  const TaskProject &p = file.projects.last();
                                  QCOMPARE(p.name, QStringLiteral("Design"));
                                  QCOMPARE(p.summary, QStringLiteral("Brand work"));
                                  QCOMPARE(p.linkedBundleContains, QStringLiteral("com.figma"));
                                  QCOMPARE(p.linkedTitleContains, QStringLiteral("Figma"));
                                  QCOMPARE(p.hourlyRate, 120.0);
                                  QCOMPARE(p.createdAt, demoNow());
                                  const FocusSettings settings = run.fixture->focusStorage().loadSettings();
                                  const auto rules = rulesNamed(settings, QStringLiteral("Design"));
                                  // A size of 1 shows that the sync wrote the rule once; the
                                  // bundle text must arrive trimmed here too.
                                  QCOMPARE(rules.size(), 1);
                                  QCOMPARE(rules.first().bundleIDContains, QStringLiteral("com.figma"));
                                  QCOMPARE(rules.first().hourlyRate, 120.0);
                                  QCOMPARE(settings.currencySymbol, QStringLiteral("₺")); // the sibling's own kept
                              }}
        << QStringLiteral("Synced 4 project rules & billable rates into PelkFocus!")
        << QStringLiteral("4 proje kuralı ve saatlik ücret PelkFocus'a senkronize edildi!") << false << 1 << false;

    QTest::newRow("created without auto-sync")
        << StudioOperationRow{autoSyncOff(), [](StudioFixture &f) { createDesign(f); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &file) {
                                  // Four demo projects plus the new one. The project is saved,
                                  // while the sibling has no rule of that name.
                                  QCOMPARE(file.projects.size(), 5);
                                  QVERIFY(rulesNamed(run.fixture->focusStorage().loadSettings(), QStringLiteral("Design")).isEmpty());
                              }}
        << QStringLiteral("Created project \"Design\".") << QStringLiteral("\"Design\" projesi oluşturuldu.") << false << 1
        << false;

    QTest::newRow("a blank name does nothing")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // The name is whitespace alone, so trimming leaves nothing. The
                                  // call must then end without a write, a toast or an undo step.
                                  vm(f).createProject(QStringLiteral(" \n "), {}, 0, QStringLiteral("folder.fill"), false, 0,
                                                      FocusCategory::design, {}, {});
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) { QCOMPARE(file.projects.size(), 4); }}
        << QString() << QString() << false << 0 << false;

    QTest::newRow("a template applied twice gives two linked copies")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).applyTemplate(TaskTemplatePreset::featureSprint, demoProjectID(2));
                                  // The second call must build fresh tasks instead of reusing the
                                  // first set. Each call is its own workspace write, hence the 2
                                  // in this row, and the result can be undone.
                                  vm(f).applyTemplate(TaskTemplatePreset::featureSprint, demoProjectID(2));
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  // The demo workspace has 30 tasks and each application adds
                                  // three: 30 + 2 * 3 = 36.
                                  QCOMPARE(file.tasks.size(), 36);
                                  for (int copy = 0; copy < 2; ++copy) {
                                      // New tasks stand at the front of the list, so indexes 0 to
                                      // 2 are one copy and 3 to 5 the other. The id set is rebuilt
                                      // for each copy, so a dependency pointing into the other
                                      // copy fails the check below.
                                      QSet<QUuid> ids;
                                      for (int i = 0; i < 3; ++i)
                                          ids.insert(file.tasks.at(copy * 3 + i).id);
                                      int links = 0;
                                      for (int i = 0; i < 3; ++i) {
                                          const PelkTaskItem &t = file.tasks.at(copy * 3 + i);
                                          QCOMPARE(t.projectID, std::optional<QUuid>(demoProjectID(2)));
                                          for (const QUuid &b : t.blockedByTaskIDs) {
                                              QVERIFY(ids.contains(b));
                                              ++links;
                                          }
                                      }
                                      // Without this the inner loop could pass by having no
                                      // dependencies to look at.
                                      QVERIFY(links > 0);
                                  }
                                  QVERIFY(file.tasks.at(0).id != file.tasks.at(3).id);
                              }}
        << QStringLiteral("Applied template \"Feature Delivery Sprint\" (3 tasks with dependencies).")
        << QStringLiteral("\"Yeni Özellik Sprinti\" şablonu uygulandı (3 bağımlı görev eklendi).") << false << 2 << true;

    // The toast counts projects and not rules: three active demo projects plus these two give 5,
    // although the two share one rule.
    QTest::newRow("Design and design merge into one rule")
        << StudioOperationRow{addProjects({project(401, QStringLiteral("Design"), 50), project(402, QStringLiteral("design"), 80)}),
                              [](StudioFixture &f) { vm(f).syncProjectsToPelkFocus(); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &) {
                                  const auto rules = rulesNamed(run.fixture->focusStorage().loadSettings(), QStringLiteral("design"));
                                  QCOMPARE(rules.size(), 1);
                                  // The later project in the list wins with all its values: the
                                  // rate is 80 and not 50, and the bundle text comes from project
                                  // 402.
                                  QCOMPARE(rules.first().hourlyRate, 80.0);
                                  QCOMPARE(rules.first().bundleIDContains, QStringLiteral("bundle.402"));
                              }}
        << QStringLiteral("Synced 5 project rules & billable rates into PelkFocus!")
        << QStringLiteral("5 proje kuralı ve saatlik ücret PelkFocus'a senkronize edildi!") << false << 0 << false;

    QTest::newRow("no active project: nothing at all")
        << StudioOperationRow{[](StudioFixture &f) {
                                  f.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) {
                                      for (TaskProject &p : w.projects)
                                          p.isArchived = true;
                                  });
                              },
                              [](StudioFixture &f) { vm(f).syncProjectsToPelkFocus(); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &) {
                                  // The comparison is byte for byte with the fixture's source
                                  // file, so even a rewrite that kept the meaning but changed the
                                  // formatting would show up.
                                  QCOMPARE(readFile(settingsPath(*run.fixture)),
                                           readFile(testFixture(QStringLiteral("app/PelkFocus/settings.json"))));
                              }}
        << QString() << QString() << false << 0 << false;

    // The JSON breaks off after a comma and cannot be parsed. Falling back to defaults and saving
    // them would destroy the user's own settings, so the sync has to stop with an error instead.
    QTest::newRow("unreadable sibling settings are left alone")
        << StudioOperationRow{[](StudioFixture &f) { writeFile(settingsPath(f), QByteArrayLiteral("{\"currencySymbol\": \"€\", ")); },
                              [](StudioFixture &f) { vm(f).syncProjectsToPelkFocus(); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &) {
                                  QCOMPARE(readFile(settingsPath(*run.fixture)), QByteArrayLiteral("{\"currencySymbol\": \"€\", "));
                                  // The wildcard also catches a backup or temporary file whose
                                  // name starts with "settings.json".
                                  QCOMPARE(QDir(run.fixture->focusDirectory()).entryList({QStringLiteral("settings.json*")}),
                                           QStringList{QStringLiteral("settings.json")});
                                  // The sibling must not be told to reload rules that were not
                                  // written.
                                  QVERIFY(run.fixture->commandSender->calls.isEmpty());
                              }}
        << QStringLiteral("Could not read PelkFocus settings — project rules were not synced.")
        << QStringLiteral("PelkFocus ayarları okunamadı — proje kuralları senkronize edilmedi.") << true << 0 << false;

    // A missing file is not an error, unlike an unreadable one: there is nothing to lose, so the
    // sync may create it from the defaults.
    QTest::newRow("missing sibling settings start from the defaults")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).syncProjectsToPelkFocus(); },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &) {
                                  QVERIFY(QFile::exists(settingsPath(*run.fixture)));
                                  const FocusSettings settings = run.fixture->focusStorage().loadSettings();
                                  const FocusSettings defaults = FocusSettings::defaults();
                                  // The default rules stay and the three active projects are added
                                  // to them. The sum holds because no demo project shares its name
                                  // with a default rule; such a pair would merge and lower the
                                  // count.
                                  QCOMPARE(settings.rules.size(), defaults.rules.size() + 3);
                                  for (const TaskProject &p : run.fixture->viewModel().activeProjects())
                                      QCOMPARE(rulesNamed(settings, p.name).size(), 1);
                                  QCOMPARE(settings.currencySymbol, defaults.currencySymbol);
                              },
                              StudioFixture::Options{.focus = false}}
        << QStringLiteral("Synced 3 project rules & billable rates into PelkFocus!")
        << QStringLiteral("3 proje kuralı ve saatlik ücret PelkFocus'a senkronize edildi!") << false << 0 << false;
}

void StudioProjectOperationsTest::operation()
{
    QFETCH(StudioOperationRow, row);
    QFETCH(QString, toastEN);
    QFETCH(QString, toastTR);
    QFETCH(bool, isError);
    QFETCH(int, writes);
    QFETCH(bool, canUndo);

    // The expected values go in by position, so their order must follow the fields of the
    // expectation type.
    checkStudioOperation(row, {toastEN, toastTR, isError, writes, canUndo, false});
}

void StudioProjectOperationsTest::unusableRateIsStoredAsZero_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("stored");
    QTest::newRow("negative") << -5.0 << 0.0;
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    // Infinity is not negative either, which is why both have rows beside -5.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0.0;
    // The control row: an ordinary rate must come through unchanged, so storing 0 for everything
    // would fail.
    QTest::newRow("ordinary") << 42.5 << 42.5;
}

void StudioProjectOperationsTest::unusableRateIsStoredAsZero()
{
    QFETCH(double, rate);
    QFETCH(double, stored);
    // Auto-sync is off so that the toast is the one for the creation. A bad rate does not refuse
    // the project: it is saved with one write, no error is shown, and only the rate becomes 0.
    const StudioOperationRun run =
        runStudioOperation(PelkLanguage::en, {}, autoSyncOff(), [rate](StudioFixture &f) { createDesign(f, rate); });
    QCOMPARE(run.toast, QStringLiteral("Created project \"Design\"."));
    QVERIFY(!run.toastIsError);
    QCOMPARE(run.writes, 1);
    const TaskWorkspaceSnapshot file = run.fileWorkspace();
    QCOMPARE(file.projects.last().name, QStringLiteral("Design"));
    QCOMPARE(file.projects.last().hourlyRate, stored);
}

void StudioProjectOperationsTest::syncCommandOnlyReachesAnInstalledSibling_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("absent") << false;
}

void StudioProjectOperationsTest::syncCommandOnlyReachesAnInstalledSibling()
{
    QFETCH(bool, installed);
    StudioFixture fixture;
    fixture.siblingProbe->installed = installed;
    fixture.viewModel().syncProjectsToPelkFocus();
    // The rules are written and reported whether or not the sibling is installed; only the command
    // depends on it.
    QCOMPARE(fixture.viewModel().toastMessageText(),
             QStringLiteral("Synced 3 project rules & billable rates into PelkFocus!"));
    const auto &calls = fixture.commandSender->calls;
    QCOMPARE(calls.size(), installed ? 1 : 0);
    if (installed) {
        const auto &call = calls.first();
        // QCOMPARE wants both sides to have the same type, so the bare enumerator is wrapped in
        // its class.
        QCOMPARE(call.kind, PelkSuiteCommandKind(PelkSuiteCommandKind::focusSyncProjectRules));
        QCOMPARE(call.from, PelkSuiteApp(PelkSuiteApp::pelkTask));
        QCOMPARE(call.to, PelkSuiteApp(PelkSuiteApp::pelkFocus));
        // The command is a plain request to reload: it names no particular process, carries no
        // data and must not start the sibling or bring it to the front.
        QVERIFY(!call.targetPID && !call.targetName && !call.payload);
        QVERIFY(!call.launchIfNeeded && !call.bringToFront && !call.viaExecute);
    }
}

void StudioProjectOperationsTest::refusedSettingsWriteIsReportedAndChangesNothing_data()
{
    // Every way the user asks for the sync.
    QTest::addColumn<StudioStep>("sync");
    QTest::addColumn<QString>("createdProject");
    // The lambda is wrapped because a row value must have exactly the column's type, and a bare
    // lambda has a type of its own. The presenter is gone when the step ends, so the error toast
    // has to live in the view model.
    QTest::newRow("projects tab") << StudioStep([](StudioFixture &f) {
        TaskProjectsPresenter tab;
        tab.setViewModel(&vm(f));
        tab.syncAll();
    }) << QString();
    QTest::newRow("settings tab") << StudioStep([](StudioFixture &f) {
        TaskSettingsAndBridgePresenter tab;
        tab.setViewModel(&vm(f));
        tab.syncProjects();
    }) << QString();
    QTest::newRow("focus banner") << StudioStep([](StudioFixture &f) {
        TaskPelkFocusBridgeBannerPresenter banner;
        banner.setViewModel(&vm(f));
        banner.syncRules();
    }) << QString();
    QTest::newRow("command palette")
        << StudioStep([](StudioFixture &f) { QVERIFY(PaletteCommandCatalogue::run(vm(f), QStringLiteral("act.syncRules"))); })
        << QString();
    // Here the sync is a side effect of creating a project, so this row names the project that
    // must survive the failed sync.
    QTest::newRow("auto-sync of a new project") << StudioStep([](StudioFixture &f) { createDesign(f); })
                                               << QStringLiteral("Design");
}

void StudioProjectOperationsTest::refusedSettingsWriteIsReportedAndChangesNothing()
{
    QFETCH(StudioStep, sync);
    QFETCH(QString, createdProject);
    for (const PelkLanguage language : {PelkLanguage(PelkLanguage::en), PelkLanguage(PelkLanguage::tr)}) {
        // The view model is held back until the probe says the sibling is installed, so it starts
        // out with that answer.
        StudioFixture f({.createViewModel = false, .language = language});
        f.siblingProbe->installed = true; // the banner offers the sync only then
        f.createViewModel();
        const QByteArray before = readFile(settingsPath(f));
        // Hidden files are included so that a temporary file with a leading dot would also be
        // noticed.
        const QStringList files = QDir(f.focusDirectory()).entryList(QDir::Files | QDir::Hidden);
        {
            ReadOnlyFolder readOnly(f.home(), f.focusDirectory());
            // Checks the precondition first. Where the folder can still be written to, for example
            // under an account that ignores permissions, the test fails here and not with a
            // puzzling toast mismatch.
            QVERIFY(readOnly.refusesWrites());
            sync(f);
        }
        QCOMPARE(vm(f).toastMessageText(),
                 language == PelkLanguage::tr
                     ? QStringLiteral("PelkFocus ayarları yazılamadı — proje kuralları senkronize edilmedi.")
                     : QStringLiteral("Could not write PelkFocus settings — project rules were not synced."));
        QVERIFY(vm(f).toastIsError());
        // The sibling is neither told to reload nor left with a changed or extra file.
        QVERIFY(f.commandSender->calls.isEmpty());
        QCOMPARE(readFile(settingsPath(f)), before);
        QCOMPARE(QDir(f.focusDirectory()).entryList(QDir::Files | QDir::Hidden), files);
        // A project created on the way is kept all the same.
        const TaskWorkspaceSnapshot file = f.store().loadWorkspace(false);
        // Rows that create no project carry an empty name, which must not match the last project;
        // the auto-sync row must match "Design". One comparison covers both cases.
        QCOMPARE(file.projects.last().name == createdProject, !createdProject.isEmpty());
        // A failed QVERIFY inside the sync step returns from that lambda alone, so the loop has to
        // ask for the failure itself before going on to the next language.
        if (QTest::currentTestFailed())
            return;
    }
}

void StudioProjectOperationsTest::archivingClearsOnlyItsOwnFilter()
{
    StudioFixture fixture;
    // This local reference hides the vm() helper inside the function.
    TaskStudioViewModel &vm = fixture.viewModel();
    vm.setSelectedProjectFilterID(demoProjectID(1));
    // Archiving a project other than the filtered one must leave the filter in place; archiving
    // the filtered one, two lines below, must clear it, or the list would stay narrowed to a
    // project no longer active.
    vm.archiveProject(demoProjectID(2));
    QCOMPARE(vm.selectedProjectFilterID(), std::optional<QUuid>(demoProjectID(1)));
    vm.archiveProject(demoProjectID(1));
    QVERIFY(!vm.selectedProjectFilterID());
    // Archiving gives no undo step and no toast, so a change that adds either has to update these
    // two checks.
    QVERIFY(!vm.canUndo());
    QVERIFY(!vm.toastMessage());
    const TaskWorkspaceSnapshot file = fixture.store().loadWorkspace(false);
    QVERIFY(file.projects.at(0).isArchived && file.projects.at(1).isArchived);
    // Three projects were active at the start and two have been archived.
    QCOMPARE(vm.activeProjects().size(), 1);
}

// No widgets or windows are needed, so the test runs on a core application without a display. The
// moc include below is required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(StudioProjectOperationsTest)
#include "tst_studio_project_ops.moc"
