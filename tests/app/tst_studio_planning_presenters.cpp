// The projects and analytics tabs' presenters over the demo workspace and
// small hand-made ones, clock pinned in Istanbul: the new-project form and
// its rate, the project grid and effort table, templates, the dependency
// overview, the tiles and the 84-day heatmap, in English and Turkish.

#include "DeniedRead.h"
#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"

#include "presenters/TaskAnalyticsPresenter.h"
#include "presenters/TaskProjectsPresenter.h"

#include "ProcessLocale.h"
#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "util/CoreFormat.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace PelkTest;

namespace {

// Local time on the day `daysAgo` days before the demo's Wednesday.
QDateTime dayAt(int daysAgo, int hour, int minute = 0)
{
    // The day is counted back from 12 March 2025, so 0 is the demo's today, 1 is Tuesday the 11th,
    // and a negative value would land in the future. Going through demoCalendar() keeps the
    // machine's own time zone out of the results.
    return demoCalendar().instant(QDate(2025, 3, 12).addDays(-daysAgo), QTime(hour, minute));
}

// Builds a finished session that begins on the full hour and ends `seconds` later. The length is
// turned into milliseconds before it is added, so fractions of a second survive down to that step.
// Zero seconds is allowed and gives a session that starts and ends at the same instant, which the
// heatmap test needs. Each call draws a new id, so two sessions with equal times still count as
// two.
CompletedFocusSession session(int daysAgo, int hour, double seconds)
{
    const QDateTime start = dayAt(daysAgo, hour);
    return CompletedFocusSession(QUuid::createUuid(), start, start.addMSecs(qint64(seconds * 1000)), seconds,
                                 QStringLiteral("Deep work"), false);
}

// Today's activity filed under `project`, starting at 08:00 plus `offsetMinutes`.
ActivitySlice todaySlice(const QString &project, double seconds, FocusCategory category = FocusCategory::deepWork,
                         int offsetMinutes = 0)
{
    // The offset lets a test lay several slices side by side without overlap: 2700 seconds from
    // 08:00 end at 08:45, so a second slice with offset 60 starts clear of it at 09:00.
    const QDateTime start = dayAt(0, 8).addSecs(offsetMinutes * 60);
    return makeSlice(project, category, start, start.addMSecs(qint64(seconds * 1000)));
}

// The number becomes the project's fixed id, so tests find the project again with fixedId(n). The
// archived flag is set afterwards because it is not among the values handed to makeProject.
TaskProject project(int n, const QString &name, bool billable, double rate, bool archived = false)
{
    TaskProject p = makeProject(n, name, billable, rate);
    p.isArchived = archived;
    return p;
}

// Swaps both lists in one mutation, so observers don't meet new projects beside old tasks. Nothing
// is merged: projects and tasks that were there before are gone, while the rest of the snapshot
// stays as it was.
void replaceWorkspace(TaskStudioViewModel &vm, const QList<TaskProject> &projects, const QList<PelkTaskItem> &tasks)
{
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.projects = projects;
        w.tasks = tasks;
    });
}

// A projects tab as a test sees it: the presenter, its form state and model testers on its five
// lists. The member order matters. `form` is bound to an object obtained from `presenter`, so the
// presenter must be declared first, and `testers` comes last so that it is destroyed before the
// models it watches. The view model has to outlive the tab, which the tests ensure by creating the
// fixture first.
struct ProjectsTab {
    explicit ProjectsTab(TaskStudioViewModel &vm)
    {
        presenter.setViewModel(&vm);
        testers.watch({presenter.swatches(), presenter.categories(), presenter.projects(),
                              presenter.templates(), presenter.dependencies()});
    }
    TaskProjectsPresenter presenter;
    ProjectFormUIState &form = *presenter.ui();
    ModelTesters testers;
};

// The analytics counterpart, with the same member order for the same reasons. Creating one also
// makes the view model reload the focus data once, so a test that saves sessions or slices first
// and then builds this tab needs no refresh of its own.
struct AnalyticsTab {
    explicit AnalyticsTab(TaskStudioViewModel &vm)
    {
        presenter.setViewModel(&vm);
        testers.watch({presenter.tiles(), presenter.heatmapCells(), presenter.rollups()});
    }
    TaskAnalyticsPresenter presenter;
    AnalyticsUIState &ui = *presenter.ui();
    ModelTesters testers;
};

// The grid's and the table's projects, in workspace order: tracked time
// from today's activity or the tasks' own tracking, ties on the task count.
void useEffortScenario(StudioFixture &f)
{
    TaskStudioViewModel &vm = f.viewModel();
    const QList<TaskProject> projects = {
        project(1, QStringLiteral("Alpha"), true, 90),    project(2, QStringLiteral("Empty"), true, 0),
        project(3, QStringLiteral("Hour"), true, 90),     project(4, QStringLiteral("Tiny"), false, 90),
        project(5, QStringLiteral("Tiny2"), false, 0),    project(6, QStringLiteral("Gone"), true, 90, true),
        project(7, QStringLiteral("TieA"), false, 0),     project(8, QStringLiteral("TieB"), false, 0),
        project(9, QStringLiteral("TieC"), false, 0),
    };
    // Alpha sets a trap for each sum. Its estimates are 40 + 20 = 60 minutes, and the archived
    // task's 500 would show at once if it were counted. Its tasks tracked 1800 seconds while
    // today's activity holds 2700, so the expected 45 minutes is neither the tasks' own 30 nor the
    // sum of 75. "Gone task" has 9000 seconds, enough to lead the order if its archived project
    // were let in.
    const QUuid alpha = fixedId(1);
    const QList<PelkTaskItem> tasks = {
        TaskBuilder(11, QStringLiteral("Alpha done")).project(alpha).estimate(40).tracked(1800).completed(dayAt(1, 9)),
        TaskBuilder(12, QStringLiteral("Alpha open")).project(alpha).estimate(20),
        TaskBuilder(13, QStringLiteral("Alpha archived")).project(alpha).estimate(500).status(TaskStatus::archived),
        TaskBuilder(14, QStringLiteral("Gone task")).project(fixedId(6)).tracked(9000),
        TaskBuilder(15, QStringLiteral("A1")).project(fixedId(7)),
        TaskBuilder(16, QStringLiteral("B1")).project(fixedId(8)),
        TaskBuilder(17, QStringLiteral("B2")).project(fixedId(8)),
        TaskBuilder(18, QStringLiteral("C1")).project(fixedId(9)),
        TaskBuilder(19, QStringLiteral("C2")).project(fixedId(9)),
    };
    replaceWorkspace(vm, projects, tasks);
    // The offsets keep the four slices apart: Alpha 08:00 to 08:45, Hour 08:50 to 09:50, Tiny from
    // 10:00 for 59 seconds, Tiny2 from 10:05 for 61 seconds. The last two sit on either side of a
    // minute to test how short times are written and ordered.
    f.focusStorage().saveSlices({todaySlice(QStringLiteral("Alpha"), 2700), todaySlice(QStringLiteral("Hour"), 3600, FocusCategory::deepWork, 50),
                                 todaySlice(QStringLiteral("Tiny"), 59, FocusCategory::research, 120),
                                 todaySlice(QStringLiteral("Tiny2"), 61, FocusCategory::design, 125)},
                                QStringLiteral("2025-03-12"));
    // The slices went straight to the storage, behind the view model's back, so it has to be told
    // to load them.
    vm.refreshFocusAnalytics();
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds a test from the slot of the
// same name ending in _data, once per row. Tests that need a view model build their own
// StudioFixture, so no workspace or focus file carries over from one row to the next. The process
// locale is the exception, which is why the test that changes it also puts it back.
class StudioPlanningPresentersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hourlyRate_data();
    void hourlyRate();
    void createProject_data();
    void createProject();
    void formRolesFollowTheForm();
    void effortGridAndTable_data();
    void effortGridAndTable();
    void currencyFollowsFocusSettings();
    void archiveAndOpen();
    void templateTarget_data();
    void templateTarget();
    void templateTwiceGivesTwoChains();
    void dependencyRows_data();
    void dependencyRows();
    void dependencyRowsOncePerRevision();

    void tiles();
    void focusScore_data();
    void focusScore();
    void heatmap_data();
    void heatmap();
    void heatmapCellsFillTheWidth_data();
    void heatmapCellsFillTheWidth();
    void withoutFocusData();
    void unreadableHistoryIsSaidNotZeroed_data();
    void unreadableHistoryIsSaidNotZeroed();
    void appearanceRefreshesOnceAndHeatmapStartsOpen();
    void exportsReachTheViewModel();
};

// ---- New-project form --------------------------------------------------------

void StudioPlanningPresentersTest::hourlyRate_data()
{
    // The rows fall into three groups. A finite number of zero or more is kept, a finite negative
    // one becomes 0, and text that is not a number from first to last character gives 90, the rate
    // a fresh form starts with. Surrounding blanks are not forgiven: " 7" gives 90, not 7.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate");
    QTest::newRow("decimal") << "7.5" << 7.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("negative") << "-5" << 0.0;
    // QCOMPARE takes 0.0 and -0.0 as equal, so this row depends on the separate sign check in the
    // test. A stored negative zero could otherwise turn up as "-0" in an amount.
    QTest::newRow("negative zero") << "-0" << 0.0;
    QTest::newRow("decimal comma") << "12,5" << 90.0;
    QTest::newRow("blank before") << " 7" << 90.0;
    QTest::newRow("blank after") << "7 " << 90.0;
    QTest::newRow("line break before") << "\n7" << 90.0;
    QTest::newRow("empty") << "" << 90.0;
    QTest::newRow("letters") << "abc" << 90.0;
    QTest::newRow("number then letters") << "12abc" << 90.0;
    // C and C++ number parsing accepts these words as valid floating-point values, in either case
    // and with a sign. They must count as unreadable text here, since an infinite or undefined
    // rate would spoil each amount computed from it.
    QTest::newRow("inf") << "inf" << 90.0;
    QTest::newRow("-inf") << "-inf" << 90.0;
    QTest::newRow("NaN") << "NaN" << 90.0;
    QTest::newRow("-nan") << "-nan" << 90.0;
    QTest::newRow("infinity") << "infinity" << 90.0;
    QTest::newRow("INFINITY") << "INFINITY" << 90.0;
    QTest::newRow("out of range") << "1e400" << 90.0;
    // 1e400 is beyond the largest double, about 1.8e308. The negative form gives 90 and not 0, so
    // being out of range is decided before negative rates are raised to zero.
    QTest::newRow("negative out of range") << "-1e400" << 90.0;
    // The NUL is appended as a QChar because a plain string literal converted to QString would end
    // there. A parser working on C strings would stop at the NUL and accept "7"; the whole text
    // has to be judged instead.
    QTest::newRow("embedded NUL") << QStringLiteral("7").append(QChar(0)).append(u'5') << 90.0;
}

void StudioPlanningPresentersTest::hourlyRate()
{
    QFETCH(QString, typed);
    QFETCH(double, rate);
    QCOMPARE(TaskProjectsPresenter::parseHourlyRate(typed), rate);
    QVERIFY(!std::signbit(TaskProjectsPresenter::parseHourlyRate(typed)));
    // A process running in a comma locale reads the same.
    setProcessLocale(QStringLiteral("de_DE"));
    // The result is stored first and compared after the locale is restored, because a failing
    // QCOMPARE returns from the function at once and would leave the later tests running in
    // German. With locale-dependent parsing "7.5" would stop at the point and "12,5" would become
    // 12.5, so both rows would change their result here.
    const double underGerman = TaskProjectsPresenter::parseHourlyRate(typed);
    resetProcessLocale();
    QCOMPARE(underGerman, rate);
}

void StudioPlanningPresentersTest::createProject_data()
{
    // Besides the languages, the rows cover what happens between typing and storing: the name is
    // trimmed, the rate is parsed, and the billing switch does not touch the rate. With automatic
    // sync on, the expected message is the sync's own in place of the one naming the project.
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("autoSync");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<bool>("billable");
    QTest::addColumn<QString>("createdName"); // "" when nothing is created
    QTest::addColumn<double>("storedRate");
    QTest::addColumn<QString>("toast");       // %1: the active projects after the sync
    QTest::newRow("en, padded name") << "en" << false << "  Alpha  " << "90" << true << "Alpha" << 90.0
                                     << "Created project \"Alpha\".";
    QTest::newRow("tr, padded name") << "tr" << false << "\tAlpha\n" << "90" << true << "Alpha" << 90.0
                                     << "\"Alpha\" projesi oluşturuldu.";
    // Turning billing off disables the rate field but does not discard its value: 7.5 is still
    // stored, so switching billing on later finds the old rate.
    QTest::newRow("billable off keeps the rate") << "en" << false << "Beta" << "7.5" << false << "Beta" << 7.5
                                                 << "Created project \"Beta\".";
    QTest::newRow("rate inf") << "en" << false << "Gamma" << "inf" << true << "Gamma" << 90.0
                              << "Created project \"Gamma\".";
    QTest::newRow("negative rate") << "en" << false << "Delta" << "-5" << true << "Delta" << 0.0
                                   << "Created project \"Delta\".";
    QTest::newRow("auto sync, en") << "en" << true << "Epsilon" << "90" << true << "Epsilon" << 90.0
                                   << "Synced %1 project rules & billable rates into PelkFocus!";
    QTest::newRow("auto sync, tr") << "tr" << true << "Epsilon" << "90" << true << "Epsilon" << 90.0
                                   << "%1 proje kuralı ve saatlik ücret PelkFocus'a senkronize edildi!";
    // A name of blanks, a line break and a tab is empty once trimmed. The stored rate and message
    // in this row are placeholders, as the test returns before it would compare them.
    QTest::newRow("blank name") << "en" << false << " \n\t " << "90" << true << "" << 0.0 << "";
}

void StudioPlanningPresentersTest::createProject()
{
    QFETCH(QString, language);
    QFETCH(bool, autoSync);
    QFETCH(QString, name);
    QFETCH(QString, rateText);
    QFETCH(bool, billable);
    QFETCH(QString, createdName);
    QFETCH(double, storedRate);
    QFETCH(QString, toast);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    vm.updateSettings([&](TaskWorkspaceSettings &s) { s.autoSyncProjectsToFocusRules = autoSync; });
    ProjectsTab tab(vm);
    // Project count and message are noted before anything is typed, so that the blank-name row can
    // prove that neither moved.
    const qsizetype projectsBefore = vm.workspace().projects.size();
    const QString toastBefore = vm.toastMessageText();

    // The initial form, then what the row asks for.
    QCOMPARE(tab.form.hourlyRateText(), QStringLiteral("90"));
    QVERIFY(tab.form.isBillable());
    QCOMPARE(tab.form.category(), QStringLiteral("deepWork"));
    QCOMPARE(tab.form.colorHex(), 0x5CC4FF);
    tab.form.setName(name);
    tab.form.setHourlyRateText(rateText);
    tab.form.setBillable(billable);
    // Both needles are typed with blanks around them, and the second one with none inside, so the
    // checks on the stored project show that they are trimmed like the name. An untrimmed needle
    // would hardly ever match a real bundle or window title.
    tab.form.setBundleNeedle(QStringLiteral("  code \n"));
    tab.form.setTitleNeedle(QStringLiteral(" invoice "));
    QCOMPARE(tab.presenter.createEnabled(), !createdName.isEmpty());
    QCOMPARE(tab.presenter.rateEnabled(), billable);

    // This is called in the blank-name row too, although the button is disabled there. The
    // presenter itself must refuse to add a project and may not rely on the button's state.
    tab.presenter.create();
    settle();

    // The form keeps rate, billing, category and colour for the next project.
    QCOMPARE(tab.form.name(), QString());
    QCOMPARE(tab.form.bundleNeedle(), QString());
    QCOMPARE(tab.form.titleNeedle(), QString());
    // The text stays exactly as typed. After "inf" the field still reads "inf" although the
    // project was stored with 90, so parsing leaves the form alone.
    QCOMPARE(tab.form.hourlyRateText(), rateText);
    QCOMPARE(tab.form.isBillable(), billable);
    QCOMPARE(tab.form.category(), QStringLiteral("deepWork"));
    QCOMPARE(tab.form.colorHex(), 0x5CC4FF);
    // The cleared name disables creating again, so pressing the button twice cannot add the same
    // project twice.
    QVERIFY(!tab.presenter.createEnabled());

    // The checks above run for the blank name as well: the form is emptied of its name and needles
    // even when no project comes of it. From here on the rows differ.
    if (createdName.isEmpty()) {
        QCOMPARE(vm.workspace().projects.size(), projectsBefore);
        QCOMPARE(vm.toastMessageText(), toastBefore);
        return;
    }
    // One more project, and the new one is appended at the end of the workspace, which is what
    // lets the next lines and the check of the stored file use last().
    QCOMPARE(vm.workspace().projects.size(), projectsBefore + 1);
    const TaskProject &created = vm.workspace().projects.last();
    QCOMPARE(created.name, createdName);
    QCOMPARE(created.summary, QString());
    QCOMPARE(created.colorHex, 0x5CC4FFu);
    QCOMPARE(created.symbolName, QStringLiteral("folder.fill"));
    QCOMPARE(created.isBillable, billable);
    QCOMPARE(created.hourlyRate, storedRate);
    QCOMPARE(created.focusCategory, FocusCategory(FocusCategory::deepWork));
    QCOMPARE(created.linkedBundleContains, QStringLiteral("code"));
    QCOMPARE(created.linkedTitleContains, QStringLiteral("invoice"));
    // The count is taken after creating, so it includes the new project. Messages without a %1
    // skip arg(), since QString warns about an argument that has no place to go.
    QCOMPARE(vm.toastMessageText(), toast.contains(QStringLiteral("%1")) ? toast.arg(vm.activeProjects().size()) : toast);
    // The grid shows it at once, in the form's colour.
    QCOMPARE(rowWithKey(*tab.presenter.projects(), idText(created.id)).value("name").toString(), createdName);

    // Written to the file: the store reads it back with the same rate.
    const TaskWorkspaceSnapshot onDisk = f.store().loadWorkspace(false);
    QCOMPARE(onDisk.projects.last().name, createdName);
    QCOMPARE(onDisk.projects.last().hourlyRate, storedRate);
}

void StudioPlanningPresentersTest::formRolesFollowTheForm()
{
    StudioFixture f;
    ProjectsTab tab(f.viewModel());
    settle();
    // The count is read after settling, so the first build of the lists is not mistaken for one
    // caused by the form.
    const int rebuilds = tab.presenter.rebuildCount();
    // Collects all selected swatches instead of the first, so a swatch that stayed selected beside
    // the new one makes the comparison fail.
    const auto selectedSwatches = [&] {
        QList<int> out;
        for (int i = 0; i < tab.presenter.swatches()->count(); ++i)
            if (tab.presenter.swatches()->get(i).value("selected").toBool())
                out << tab.presenter.swatches()->get(i).value("key").toInt();
        return out;
    };
    // A swatch's key is its colour as a decimal number in text: 0x5CC4FF is 6079743, the first
    // entry, and 0xFF6B9D, chosen below, is 16739229, the fifth.
    QCOMPARE(column(*tab.presenter.swatches(), "key"),
             (QStringList{"6079743", "4712129", "11111423", "16755036", "16739229", "3729663"}));
    QCOMPARE(selectedSwatches(), QList<int>{0x5CC4FF});
    // A swatch is read by its colour's name, never its number.
    QCOMPARE(column(*tab.presenter.swatches(), "name"),
             (QStringList{"Colour: Sky Blue", "Colour: Mint", "Colour: Lavender", "Colour: Orange", "Colour: Pink", "Colour: Cyan"}));
    QSignalSpy swatchChanges(tab.presenter.swatches(), &QAbstractItemModel::dataChanged);
    tab.presenter.chooseSwatch(0xFF6B9D);
    QCOMPARE(tab.form.colorHex(), 0xFF6B9D);
    QCOMPARE(selectedSwatches(), QList<int>{0xFF6B9D});
    QCOMPARE(swatchChanges.count(), 2); // the old and the new swatch, nothing else

    QCOMPARE(column(*tab.presenter.categories(), "key"),
             (QStringList{"deepWork", "design", "communication", "research", "distraction", "neutral"}));
    // The index is the category's place in the list above, so deepWork is 0 and research, the
    // fourth entry, is 3. A selection control needs this number while the form keeps the key.
    QCOMPARE(tab.presenter.categoryIndex(), 0);
    tab.presenter.chooseCategory(QStringLiteral("research"));
    QCOMPARE(tab.presenter.categoryIndex(), 3);
    tab.presenter.chooseCategory(QStringLiteral("sleeping")); // no such category: unchanged
    QCOMPARE(tab.form.category(), QStringLiteral("research"));

    // The spy is created after the swatch and category choices, so the three setter calls that
    // follow account for the three signals expected. Each sets a value different from the one
    // before.
    QSignalSpy formChanges(&tab.presenter, &TaskProjectsPresenter::formChanged);
    tab.form.setBillable(false);
    QVERIFY(!tab.presenter.rateEnabled());
    tab.form.setName(QStringLiteral(" \n "));
    QVERIFY(!tab.presenter.createEnabled());
    tab.form.setName(QStringLiteral(" x"));
    QVERIFY(tab.presenter.createEnabled());
    QCOMPARE(formChanges.count(), 3);
    // Settling first gives a delayed rebuild the chance to run; without it the comparison could
    // pass merely because it looked too early.
    settle();
    // Typing in the form rebuilds none of the lists.
    QCOMPARE(tab.presenter.rebuildCount(), rebuilds);
}

// ---- Project grid and effort table -----------------------------------------

void StudioPlanningPresentersTest::effortGridAndTable_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("gridTitle");
    QTest::addColumn<QString>("alphaEffort");
    QTest::addColumn<QString>("alphaCount");
    // Eight is the nine projects of the scenario less the archived one. Alpha's 60 minutes are the
    // estimates 40 + 20, and one of its two counted tasks is done.
    QTest::newRow("en") << "en" << "Active Projects (8)" << "Est: 60m · Tracked: 45m 00s" << "1/2 done";
    QTest::newRow("tr") << "tr" << "Aktif Projeler (8)" << "Tahmin: 60dk · İzlenen: 45m 00s" << "1/2 bitti";
}

void StudioPlanningPresentersTest::effortGridAndTable()
{
    QFETCH(QString, language);
    // The demo's focus data is left out, so the tracked times come from the scenario alone and the
    // order below can be worked out by hand.
    StudioFixture f({.focus = false});
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    useEffortScenario(f);
    ProjectsTab projects(vm);
    AnalyticsTab analytics(vm);

    // Most tracked first; equal time: more tasks first, then workspace order.
    const QStringList order{"Hour", "Alpha", "Tiny2", "Tiny", "TieB", "TieC", "TieA", "Empty"};
    // In seconds the order is 3600, 2700, 61 and 59, then four projects with none. Of those, TieB
    // and TieC have two tasks each and keep their workspace order, TieA has one and Empty has
    // none. Tiny2 comes before Tiny although it was added later, so time outranks position.
    QCOMPARE(column(*projects.presenter.projects(), "name"), order);
    // Grid and table are built by different presenters but must agree, or a project would jump
    // about when the user changes tabs.
    QCOMPARE(column(*analytics.presenter.rollups(), "name"), order);
    // Hairlines between the rows, none under the last.
    QCOMPARE(column(*analytics.presenter.rollups(), "divider"),
             (QStringList{"true", "true", "true", "true", "true", "true", "true", "false"}));
    QTEST(projects.presenter.gridTitle(), "gridTitle");

    // Rows are found by project id and not by position, so the checks below don't depend on the
    // sorting. A project that is not listed gives an empty map, which the last checks use.
    const auto cell = [&](int n) { return rowWithKey(*projects.presenter.projects(), idText(fixedId(n))); };
    const auto row = [&](int n) { return rowWithKey(*analytics.presenter.rollups(), idText(fixedId(n))); };
    // Alpha: 30 tracked minutes on its tasks, 45 minutes of today's activity;
    // the archived task counts nowhere.
    QCOMPARE(cell(1).value("countText").toString(), QStringLiteral("1/2"));
    QCOMPARE(cell(1).value("progress").toDouble(), 0.5);
    QTEST(cell(1).value("effortText").toString(), "alphaEffort");
    // 2700 seconds are 0.75 hours, and 0.75 × 90 = 67.50. The grid rounds this to whole units and
    // shows $68, while the table keeps two decimals and shows $67.50.
    QCOMPARE(cell(1).value("amountText").toString(), QStringLiteral("$68"));
    QTEST(row(1).value("countText").toString(), "alphaCount");
    QCOMPARE(row(1).value("trackedText").toString(), QStringLiteral("45m 00s"));
    QCOMPARE(row(1).value("amountText").toString(), QStringLiteral("$67.50"));
    // An hour at 90 and a billable project at rate 0.
    QCOMPARE(cell(3).value("amountText").toString(), QStringLiteral("$90"));
    QCOMPARE(row(3).value("amountText").toString(), QStringLiteral("$90.00"));
    QCOMPARE(cell(2).value("countText").toString(), QStringLiteral("0/0"));
    // With no tasks the share would be 0 divided by 0. It must come out as a plain 0, because an
    // undefined value would reach the progress bar.
    QCOMPARE(cell(2).value("progress").toDouble(), 0.0);
    QCOMPARE(cell(2).value("amountText").toString(), QStringLiteral("$0"));
    QCOMPARE(row(2).value("amountText").toString(), QStringLiteral("$0.00"));
    // Under a minute and just over; not billable whatever the rate.
    QCOMPARE(row(4).value("trackedText").toString(), QStringLiteral("59s"));
    QCOMPARE(row(5).value("trackedText").toString(), QStringLiteral("1m 01s"));
    // Tiny has a rate of 90 but is not billable and gets a dash. This differs from the billable
    // project at rate 0, which shows $0.00: one earns nothing by definition, the other has an
    // amount that happens to be zero.
    QCOMPARE(row(4).value("amountText").toString(), QStringLiteral("—"));
    QVERIFY(!cell(4).value("isBillable").toBool());
    QVERIFY(cell(1).value("isBillable").toBool());
    QCOMPARE(cell(1).value("color").value<QColor>(), QColor(0x5C, 0xC4, 0xFF));
    // The archived project has neither a cell nor a row.
    QVERIFY(cell(6).isEmpty());
    QVERIFY(row(6).isEmpty());
}

void StudioPlanningPresentersTest::currencyFollowsFocusSettings()
{
    StudioFixture f({.focus = false});
    TaskStudioViewModel &vm = f.viewModel();
    useEffortScenario(f);
    ProjectsTab projects(vm);
    AnalyticsTab analytics(vm);
    QCOMPARE(vm.currencySymbol(), QStringLiteral("$"));
    // Watching starts after the scenario's own refresh, so the count covers just the change of
    // symbol made below.
    QSignalSpy currency(&vm, &TaskStudioViewModel::currencySymbolChanged);

    // The settings are loaded, changed in one field and saved again, so the other focus settings
    // keep their values.
    FocusSettings settings = f.focusStorage().loadSettings();
    settings.currencySymbol = QStringLiteral("€");
    f.focusStorage().saveSettings(settings);
    // Only a refresh reads the settings again.
    vm.completeTask(fixedId(12));
    // Completing a task changes the workspace and so renews the rows, which makes this a real
    // test: rows built after the settings were saved still show the dollar. The amount stays the
    // same because completing the task adds no tracked time.
    settle();
    QCOMPARE(rowWithKey(*analytics.presenter.rollups(), idText(fixedId(1))).value("amountText").toString(),
             QStringLiteral("$67.50"));
    // The report says what the window shows; it reads no settings itself.
    vm.copyMarkdownSummary();
    QVERIFY(f.clipboard.last().contains(QStringLiteral("$67.50")));
    vm.refreshFocusAnalytics();
    settle();
    // One changed symbol gives one signal, and both presenters pick it up: the table's $67.50
    // becomes €67.50 and the grid's $68 becomes €68.
    QCOMPARE(currency.count(), 1);
    QCOMPARE(rowWithKey(*analytics.presenter.rollups(), idText(fixedId(1))).value("amountText").toString(),
             QStringLiteral("€67.50"));
    QCOMPARE(rowWithKey(*projects.presenter.projects(), idText(fixedId(1))).value("amountText").toString(),
             QStringLiteral("€68"));
    // The Markdown report carries the same symbol.
    vm.copyMarkdownSummary();
    QVERIFY(f.clipboard.last().contains(QStringLiteral("€67.50")));
    vm.refreshFocusAnalytics();
    QCOMPARE(currency.count(), 1); // unchanged symbol, no signal
}

void StudioPlanningPresentersTest::archiveAndOpen()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(TaskStudioTab::projects);
    ProjectsTab tab(vm);
    // This takes the second project as the grid shows it, which is sorted by effort and need not
    // be the second in the workspace.
    const QString second = column(*tab.presenter.projects(), "key").value(1);
    const int before = tab.presenter.projects()->count();
    // The filter is set on the very project that is archived next. If it stayed, the task list
    // would remain narrowed to a project the grid no longer offers.
    vm.setSelectedProjectFilterIDText(second);
    tab.presenter.archive(second);
    settle();
    QCOMPARE(tab.presenter.projects()->count(), before - 1);
    QCOMPARE(tab.presenter.projects()->indexOfKey(second), -1);
    QCOMPARE(vm.selectedProjectFilterIDText(), QString()); // the archived filter is cleared
    QVERIFY(tab.presenter.gridTitle().endsWith(QStringLiteral("(%1)").arg(before - 1)));

    QVERIFY(tab.presenter.dependencies()->count() > 0);
    // A dependency row's key is the text form of its task's id, so it can be passed to openTask as
    // it is.
    const QString task = tab.presenter.dependencies()->get(0).value("key").toString();
    tab.presenter.openTask(task);
    QCOMPARE(vm.selectedTaskIDText(), task);
    // The projects tab was made active at the start so that a jump to another tab would be noticed
    // here: opening a task selects it and leaves the tab alone.
    QCOMPARE(vm.activeTab(), TaskStudioTab(TaskStudioTab::projects));
}

// ---- Templates -----------------------------------------------------------------

void StudioPlanningPresentersTest::templateTarget_data()
{
    // The rows spell out the choice of project. A filter wins, even over an earlier project (C
    // before A) and even when it points at an archived one. Without a filter the first project
    // that is not archived is taken, so with A archived it is B. If all are archived, the tasks
    // get no project.
    QTest::addColumn<QList<bool>>("archived"); // projects A, B, C
    QTest::addColumn<int>("filter");           // 0: none, else the project's number
    QTest::addColumn<int>("target");           // 0: no project
    QTest::newRow("filter on C") << QList<bool>{false, false, false} << 3 << 3;
    QTest::newRow("filter on an archived project") << QList<bool>{true, false, false} << 1 << 1;
    QTest::newRow("A archived, no filter") << QList<bool>{true, false, false} << 0 << 2;
    QTest::newRow("all archived") << QList<bool>{true, true, true} << 0 << 0;
}

void StudioPlanningPresentersTest::templateTarget()
{
    QFETCH(QList<bool>, archived);
    QFETCH(int, filter);
    QFETCH(int, target);
    StudioFixture f({.workspace = false, .focus = false});
    TaskStudioViewModel &vm = f.viewModel();
    replaceWorkspace(vm,
                     {project(1, QStringLiteral("A"), false, 0, archived[0]),
                      project(2, QStringLiteral("B"), false, 0, archived[1]),
                      project(3, QStringLiteral("C"), false, 0, archived[2])},
                     {});
    // A filter of 0 means that none is set, so the call is left out and the view model keeps its
    // initial state.
    if (filter)
        vm.setSelectedProjectFilterID(fixedId(filter));
    ProjectsTab tab(vm);
    QCOMPARE(column(*tab.presenter.templates(), "key"),
             (QStringList{"featureSprint", "bugHotfix", "weeklyReview", "releaseLaunch"}));
    // Turns the row's number into the form the presenter returns: 2 becomes the fixed id of
    // project B, and 0 becomes an empty optional.
    const std::optional<QUuid> expected = target ? std::optional<QUuid>(fixedId(target)) : std::nullopt;
    QCOMPARE(tab.presenter.templateTarget(), expected);
    tab.presenter.applyTemplate(QStringLiteral("bugHotfix"));
    // Without this check the loop would pass for a template that created no tasks at all.
    QVERIFY(!vm.workspace().tasks.isEmpty());
    for (const PelkTaskItem &task : vm.workspace().tasks)
        QCOMPARE(task.projectID, expected);
}

void StudioPlanningPresentersTest::templateTwiceGivesTwoChains()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(QStringLiteral("tr"));
    ProjectsTab tab(vm);
    QCOMPARE(tab.presenter.templates()->get(0).value("title").toString(), QStringLiteral("Yeni Özellik Sprinti"));
    QCOMPARE(tab.presenter.templates()->get(0).value("subtitle").toString(),
             QStringLiteral("Bağımlılık zincirli görevler oluşturur"));
    QCOMPARE(tab.presenter.templates()->get(0).value("symbol").toString(), QStringLiteral("hammer.fill"));
    const qsizetype before = vm.workspace().tasks.size();
    tab.presenter.applyTemplate(QStringLiteral("featureSprint"));
    // The length of a chain is measured instead of written down, so a template may gain or lose
    // tasks without breaking the test. Two is the least that can contain a link.
    const qsizetype chain = vm.workspace().tasks.size() - before;
    QVERIFY(chain >= 2);
    tab.presenter.applyTemplate(QStringLiteral("featureSprint"));
    QCOMPARE(vm.workspace().tasks.size(), before + 2 * chain);
    // Each chain links only within itself: the newest first, then the first one.
    const QList<PelkTaskItem> tasks = vm.workspace().tasks;
    // New tasks go in front, so indexes 0 to chain - 1 hold the second chain and chain to 2 ×
    // chain - 1 the first. A chain of 4 would give 0 to 3 and 4 to 7.
    for (int batch = 0; batch < 2; ++batch) {
        QSet<QUuid> ids;
        for (qsizetype i = batch * chain; i < (batch + 1) * chain; ++i)
            ids.insert(tasks[i].id);
        // A set drops duplicates, so a smaller size would mean that two tasks of one chain share
        // an id.
        QCOMPARE(ids.size(), chain);
        int links = 0;
        for (qsizetype i = batch * chain; i < (batch + 1) * chain; ++i)
            for (const QUuid &blocker : tasks[i].blockedByTaskIDs) {
                // Ids reused between two runs, or links by title, could tie a new task to one from
                // the earlier run. Finishing the old chain would then release tasks in the new
                // one.
                QVERIFY(ids.contains(blocker));
                ++links;
            }
        // Chains without any links would pass the check above unnoticed, so at least one link per
        // chain is required.
        QVERIFY(links > 0);
    }
    settle();
    // The second chain's waiting tasks are in the overview too.
    QVERIFY(tab.presenter.dependencies()->indexOfKey(idText(tasks[chain - 1].id)) >= 0
            || tab.presenter.dependencies()->indexOfKey(idText(tasks[1].id)) >= 0);
}

// ---- Dependency overview -----------------------------------------------------

void StudioPlanningPresentersTest::dependencyRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("ready");
    // The 2 in the title counts the listed tasks, one ready and one waiting, and not the number of
    // links or blockers.
    QTest::newRow("en") << "en" << "Active Dependency Chains (2)" << "Waiting on: Second blocker, First blocker"
                        << "All prerequisites complete — ready to execute!";
    QTest::newRow("tr") << "tr" << "Aktif Bağımlılık Zincirleri (2)" << "Beklenenler: Second blocker, First blocker"
                        << "Tüm önkoşullar tamamlandı — başlatılabilir!";
}

void StudioPlanningPresentersTest::dependencyRows()
{
    QFETCH(QString, language);
    StudioFixture f({.workspace = false, .focus = false});
    TaskStudioViewModel &vm = f.viewModel();
    vm.setLanguageCode(language);
    // No task is created with this id, so it stands for a blocker that has since been deleted.
    const QUuid missing = fixedId(99);
    replaceWorkspace(
        vm, {},
        {
            TaskBuilder(1, QStringLiteral("First blocker")),
            TaskBuilder(2, QStringLiteral("Done blocker")).completed(dayAt(1, 9)),
            TaskBuilder(3, QStringLiteral("Archived blocker")).status(TaskStatus::archived),
            TaskBuilder(4, QStringLiteral("<b>Ready</b> task")).blockedBy({missing, fixedId(2), fixedId(3)}),
            TaskBuilder(5, QStringLiteral("Done dependent")).blockedBy({fixedId(1)}).completed(dayAt(1, 9)),
            TaskBuilder(6, QStringLiteral("Archived dependent")).blockedBy({fixedId(1)}).status(TaskStatus::archived),
            TaskBuilder(7, QStringLiteral("Blocked alone")).status(TaskStatus::blocked),
            TaskBuilder(8, QStringLiteral("Second blocker")),
            // Stored order, not workspace order; missing and done ones skipped.
            TaskBuilder(9, QStringLiteral("Waiting task")).blockedBy({fixedId(8), missing, fixedId(2), fixedId(1)}),
        });
    ProjectsTab tab(vm);
    PresenterRowsModel &rows = *tab.presenter.dependencies();
    // A task is listed when it is still open and names at least one blocker. That leaves 4 and 9:
    // 5 is completed, 6 is archived, and 7 has the blocked status but names no blockers. Task 4 is
    // listed as ready because a missing, a completed and an archived blocker all count as out of
    // the way.
    QCOMPARE(column(rows, "key"), (QStringList{idText(fixedId(4)), idText(fixedId(9))}));
    QTEST(tab.presenter.dependenciesTitle(), "title");
    // The title must pass through unchanged, tags included. The view decides how to draw it, and a
    // presenter that stripped or escaped it would show a different title than the task has.
    QCOMPARE(rows.get(0).value("title").toString(), QStringLiteral("<b>Ready</b> task"));
    QTEST(rows.get(0).value("stateText").toString(), "ready");
    QCOMPARE(rows.get(0).value("symbol").toString(), QStringLiteral("lock.open.fill"));
    QCOMPARE(rows.get(0).value("symbolColor").value<QColor>(), PelkGlassTokens::success());
    QVERIFY(!rows.get(0).value("isWaiting").toBool());
    QTEST(rows.get(1).value("stateText").toString(), "waiting");
    QCOMPARE(rows.get(1).value("symbol").toString(), QStringLiteral("lock.fill"));
    QCOMPARE(rows.get(1).value("symbolColor").value<QColor>(), PelkGlassTokens::danger());
    QVERIFY(rows.get(1).value("isWaiting").toBool());

    // Finishing the last open blocker opens the lock.
    vm.completeTask(fixedId(1));
    // Both are needed, since the waiting task names 8 as well as 1 and turns ready when no open
    // blocker is left.
    vm.completeTask(fixedId(8));
    settle();
    // `rows` is a reference to the presenter's model, which is updated in place, so it shows the
    // new state without being fetched again. The finished blockers were not listed themselves, so
    // the task keeps its row number.
    QTEST(rows.get(1).value("stateText").toString(), "ready");

    // No listed task: the card's own message.
    replaceWorkspace(vm, {}, {TaskBuilder(1, QStringLiteral("Alone"))});
    settle();
    QCOMPARE(rows.count(), 0);
    QVERIFY(tab.presenter.dependenciesTitle().endsWith(QStringLiteral("(0)")));
    QVERIFY(!tab.presenter.dependenciesEmptyText().isEmpty());
}

void StudioPlanningPresentersTest::dependencyRowsOncePerRevision()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    ProjectsTab tab(vm);
    // Creating the tab derives the dependency rows once. The counts below rise from this 1, one
    // step for each change that really affects the rows.
    QCOMPARE(tab.presenter.dependencyBuildCount(), 1);
    const int rebuilds = tab.presenter.rebuildCount();
    // New metrics without a new workspace: the grid follows, the rows stay.
    QList<ActivitySlice> slices = f.focusStorage().loadSlices(QStringLiteral("2025-03-12"));
    // Ten more minutes from 13:00 for the first project are added to the day's existing slices,
    // which changes tracked time but touches no task.
    slices << todaySlice(vm.workspace().projects.first().name, 600, FocusCategory::deepWork, 300);
    f.focusStorage().saveSlices(slices, QStringLiteral("2025-03-12"));
    vm.refreshFocusAnalytics();
    settle();
    QVERIFY(tab.presenter.rebuildCount() > rebuilds);
    // Tracked time plays no part in the dependency rows, so they are kept while the grid is built
    // again.
    QCOMPARE(tab.presenter.dependencyBuildCount(), 1);
    vm.setLanguageCode(QStringLiteral("tr"));
    settle();
    // The rows contain translated text such as the waiting line, so a new language must derive
    // them again even though the workspace is the same.
    QCOMPARE(tab.presenter.dependencyBuildCount(), 2);
    // One write announces several signals; the rows are derived once.
    vm.completeTask(demoTaskID(2));
    settle();
    QCOMPARE(tab.presenter.dependencyBuildCount(), 3);
}

// ---- Analytics -------------------------------------------------------------------

void StudioPlanningPresentersTest::tiles()
{
    StudioFixture f({.workspace = false, .focus = false});
    TaskStudioViewModel &vm = f.viewModel();
    // 87 of 100 estimated minutes, finished more than a week ago.
    replaceWorkspace(vm, {},
                     {TaskBuilder(1, QStringLiteral("Old")).estimate(100).tracked(87 * 60).completed(dayAt(20, 9))});
    // Sessions on the last three days and on nine days before a gap.
    QList<CompletedFocusSession> sessions;
    // Days 0 to 2 make the current streak of 3 and days 12 to 20 the longest one of 9. Days 3 to
    // 11 stay empty, so the two runs cannot join up.
    for (int d = 0; d < 3; ++d)
        sessions << session(d, 8, 1500);
    for (int d = 12; d < 21; ++d)
        sessions << session(d, 8, 1500);
    f.focusStorage().saveCompletedSessions(sessions);
    // 2700 productive seconds out of 2700 + 900 = 3600 give the focus score of 75%. The
    // distraction starts at 09:00, after the first slice has ended at 08:45.
    f.focusStorage().saveSlices({todaySlice(QStringLiteral("X"), 2700),
                                 todaySlice(QStringLiteral("X"), 900, FocusCategory::distraction, 60)},
                                QStringLiteral("2025-03-12"));
    AnalyticsTab tab(vm);
    QCOMPARE(column(*tab.presenter.tiles(), "key"), (QStringList{"accuracy", "completions", "streak", "focusScore"}));
    // Accuracy is 87 tracked against 100 estimated minutes. The one finished task was completed 20
    // days ago, outside the seven days, so it counts for the accuracy but leaves the completions
    // at 0.
    QCOMPARE(column(*tab.presenter.tiles(), "value"), (QStringList{"87%", "0", "3d (max 9d)", "75%"}));
    QCOMPARE(column(*tab.presenter.tiles(), "title"),
             (QStringList{"Estimation Accuracy", "7-Day Completions", "PelkFocus Streak", "Today Focus Score"}));
    QCOMPARE(tab.presenter.tiles()->get(0).value("tint").value<QColor>(), StudioPresenter::studioAccent());
    QCOMPARE(tab.presenter.tiles()->get(1).value("tint").value<QColor>(), PelkGlassTokens::success());
    QCOMPARE(tab.presenter.tiles()->get(2).value("tint").value<QColor>(), StudioPresenter::studioFocusAccent());
    QCOMPARE(tab.presenter.tiles()->get(3).value("tint").value<QColor>(), QColor(56, 232, 255));
    vm.setLanguageCode(QStringLiteral("tr"));
    settle();
    QCOMPARE(column(*tab.presenter.tiles(), "title"),
             (QStringList{"Tahmin İsabeti", "7 Günlük Biten", "PelkFocus Serisi", "Bugünkü Odak Skoru"}));
    // The streak's value keeps its "d" and "max" in Turkish; the titles are what changes with the
    // language.
    QCOMPARE(tab.presenter.tiles()->get(2).value("value").toString(), QStringLiteral("3d (max 9d)"));
}

void StudioPlanningPresentersTest::focusScore_data()
{
    QTest::addColumn<double>("productive");
    QTest::addColumn<double>("distracted");
    QTest::addColumn<QString>("score");
    // The score is productive time divided by all tracked time, as a whole percentage: 2700 / 3600
    // is 75%, and 1 / 3 is 33.3 and shows as 33%. With nothing tracked the division has no answer,
    // and 0% is shown.
    QTest::newRow("2700 of 3600") << 2700.0 << 900.0 << "75%";
    QTest::newRow("1 of 3") << 1.0 << 2.0 << "33%";
    QTest::newRow("1 of 2, half up") << 1.0 << 1.0 << "50%";
    QTest::newRow("nothing tracked") << 0.0 << 0.0 << "0%";
}

void StudioPlanningPresentersTest::focusScore()
{
    QFETCH(double, productive);
    QFETCH(double, distracted);
    StudioFixture f({.workspace = false, .focus = false});
    QList<ActivitySlice> slices;
    // A time of zero adds no slice instead of an empty one, so the last row really tests a day
    // without activity.
    if (productive > 0)
        slices << todaySlice(QStringLiteral("X"), productive);
    if (distracted > 0)
        slices << todaySlice(QStringLiteral("X"), distracted, FocusCategory::distraction, 60);
    f.focusStorage().saveSlices(slices, QStringLiteral("2025-03-12"));
    AnalyticsTab tab(f.viewModel());
    QTEST(rowWithKey(*tab.presenter.tiles(), QStringLiteral("focusScore")).value("value").toString(), "score");
}

void StudioPlanningPresentersTest::heatmap_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("totals");
    // The sessions add up to 2700 + 0 + 14400 + 3900 + 23424 = 44424 seconds, which is 12.34 hours
    // and is shown with one decimal. The session without time still counts, which makes eight. The
    // Turkish text keeps the decimal point too.
    QTest::newRow("en") << "en" << "Total Focused (84d): 12.3h · 8 Pomodoro sessions";
    QTest::newRow("tr") << "tr" << "Toplam Odak (84g): 12.3 saat · 8 Pomodoro oturumu";
}

void StudioPlanningPresentersTest::heatmap()
{
    QFETCH(QString, language);
    StudioFixture f({.workspace = false, .focus = false, .language = *PelkLanguage::fromRaw(language)});
    // 45 minutes; one session without time; four hours exactly; 3900 s over
    // two sessions; and three more that bring the total to 12.34 hours.
    f.focusStorage().saveCompletedSessions({session(10, 9, 2700), session(9, 9, 0), session(8, 9, 14400),
                                            session(7, 9, 1950), session(7, 11, 1950), session(40, 9, 7808),
                                            session(40, 12, 7808), session(40, 15, 7808)});
    AnalyticsTab tab(f.viewModel());
    PresenterRowsModel &cells = *tab.presenter.heatmapCells();
    // 84 days fill 12 columns of 7 rows, whether or not they hold any sessions.
    QCOMPARE(cells.count(), 84);
    QCOMPARE(TaskAnalyticsPresenter::heatmapRows(), 7);
    // Oldest first, today last.
    QCOMPARE(cells.get(0).value("key").toString(), QStringLiteral("2024-12-19"));
    QCOMPARE(cells.get(83).value("key").toString(), QStringLiteral("2025-03-12"));
    const QColor accent = StudioPresenter::studioFocusAccent();
    // Today has index 83, so ten days ago is index 73. The argument must stay between 0 and 83.
    const auto cell = [&](int daysAgo) { return cells.get(83 - daysAgo); };
    QCOMPARE(cell(10).value("fill").value<QColor>(), StudioPresenter::tinted(accent, 0.52));
    // A session without any time still lifts its day above the empty fill. The colour tells a day
    // with a session from a day with none, and the length decides just how strong it is.
    QCOMPARE(cell(9).value("fill").value<QColor>(), StudioPresenter::tinted(accent, 0.28));
    QCOMPARE(cell(8).value("fill").value<QColor>(), accent);
    QCOMPARE(cell(8).value("fill").value<QColor>().alphaF(), 1.0f);
    QCOMPARE(cell(0).value("fill").value<QColor>(), pelkColor(0xFFFFFF, 0.08));
    // Two sessions of 1950 seconds fall on the same day and are added: 3900 seconds are 1h 05m,
    // and the count is 2.
    QCOMPARE(cell(7).value("tooltip").toString(), QStringLiteral("2025-03-05: 1h 05m · 2 sessions"));
    QCOMPARE(cell(0).value("tooltip").toString(), QStringLiteral("2025-03-12: 0s · 0 sessions"));
    QTEST(tab.presenter.totalsText(), "totals");
}

void StudioPlanningPresentersTest::heatmapCellsFillTheWidth_data()
{
    QTest::addColumn<qreal>("gridWidth");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<qreal>("cellWidth");
    QTest::addColumn<qreal>("cellHeight");
    // 12 columns and 11 gaps of 4: the studio's default window, a narrow
    // one, one where the cells are still square, and a sliver.
    QTest::newRow("wide window") << 1008.0 << 84 << 80.0 << 24.0;
    // The 11 gaps take 44, which leaves 966 for 12 columns. That is 80.5 each, cut down to 80 so
    // that cells have whole widths and still fit.
    QTest::newRow("fraction left over") << 1010.0 << 84 << 80.0 << 24.0;
    QTest::newRow("narrow window") << 500.0 << 84 << 38.0 << 24.0;
    QTest::newRow("square") << 272.0 << 84 << 19.0 << 19.0;
    // The 85th cell opens a 13th column. The 12 gaps then take 48, and (272 - 48) / 13 is 17.2,
    // cut down to 17. Dividing 85 by 7 without rounding up would give 12 columns and cells too
    // wide for the grid.
    QTest::newRow("a partial column counts") << 272.0 << 85 << 17.0 << 17.0;
    // The gaps alone need 44 of the 40 available, so the division would give a negative width. The
    // smallest width of 6 applies instead.
    QTest::newRow("sliver") << 40.0 << 84 << 6.0 << 6.0;
    // Without cells one column is still assumed, which avoids dividing by zero and gives the full
    // width of 100. The height follows the width but stops at 24.
    QTest::newRow("no cells") << 100.0 << 0 << 100.0 << 24.0;
}

void StudioPlanningPresentersTest::heatmapCellsFillTheWidth()
{
    QFETCH(qreal, gridWidth);
    QFETCH(int, cellCount);
    QFETCH(qreal, cellWidth);
    const qreal width = TaskAnalyticsPresenter::heatmapCellWidth(gridWidth, cellCount);
    QCOMPARE(width, cellWidth);
    QTEST(TaskAnalyticsPresenter::heatmapCellHeight(width), "cellHeight");
    // Whatever the width, the columns never overflow the grid.
    const int columns = std::max(1, (cellCount + 6) / 7);
    // At the minimum of 6 the promise cannot be kept: 12 columns and 11 gaps need 72 + 44 = 116,
    // far more than the sliver's 40. So the check applies to wider cells.
    if (width > 6)
        QVERIFY(columns * width + (columns - 1) * TaskAnalyticsPresenter::heatmapSpacing() <= gridWidth);
}

void StudioPlanningPresentersTest::withoutFocusData()
{
    StudioFixture f({.workspace = false, .focus = false});
    AnalyticsTab tab(f.viewModel());
    QCOMPARE(tab.presenter.heatmapCells()->count(), 84);
    for (int i = 0; i < tab.presenter.heatmapCells()->count(); ++i)
        QCOMPARE(tab.presenter.heatmapCells()->get(i).value("fill").value<QColor>(), pelkColor(0xFFFFFF, 0.08));
    // With no finished work to judge, the accuracy starts at 100% while the focus score starts at
    // 0%. Neither comes from a division, as there is nothing to divide by.
    QCOMPARE(column(*tab.presenter.tiles(), "value"), (QStringList{"100%", "0", "0d (max 0d)", "0%"}));
    QCOMPARE(tab.presenter.totalsText(), QStringLiteral("Total Focused (84d): 0.0h · 0 Pomodoro sessions"));
    QCOMPARE(tab.presenter.rollups()->count(), 0);
    // Level fills outside the engine's range take the nearer end.
    QCOMPARE(TaskAnalyticsPresenter::levelFill(-3, Qt::red), pelkColor(0xFFFFFF, 0.08));
    QCOMPARE(TaskAnalyticsPresenter::levelFill(9, Qt::red), QColor(Qt::red));
}

// A focus history the app could not read is said so, in place of totals
// that would read as no focus at all; once it reads again the totals return.
void StudioPlanningPresentersTest::unreadableHistoryIsSaidNotZeroed_data()
{
    QTest::addColumn<bool>("denied");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    // Only the beginning is expected here, up to the opening bracket, because the reason that
    // follows comes from the parser. The denied rows give the whole sentence, reason included.
    QTest::newRow("not understood") << false << QStringLiteral("en")
                                    << QStringLiteral("The PelkFocus session history could not be read (");
    QTest::newRow("may not be read") << true << QStringLiteral("en")
                                     << QStringLiteral("The PelkFocus session history could not be read (Permission denied): "
                                                       "the streak, heatmap and totals leave it out.");
    QTest::newRow("may not be read, tr") << true << QStringLiteral("tr")
                                         << QStringLiteral("PelkFocus oturum geçmişi okunamadı (erişim izni yok): seri, "
                                                           "ısı haritası ve toplamlar onu içermiyor.");
}

void StudioPlanningPresentersTest::unreadableHistoryIsSaidNotZeroed()
{
    QFETCH(bool, denied);
    QFETCH(QString, language);
    QFETCH(QString, notice);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    const QString history = f.focusDirectory() + QStringLiteral("/completed-sessions.json");
    // The original content is kept so that the second half of the test can put it back.
    const QByteArray readable = PelkTest::readFile(history);
    // This is well-formed JSON, so the failure comes from the content: the goal text is a number
    // and not a string.
    if (!denied)
        PelkTest::writeFile(history, R"([{"endedAt":"2025-03-11T10:00:00Z","goalText":42}])");
    // Read after the file was damaged but before the app sees it, as the measure for whether the
    // app has written to it.
    const QByteArray before = PelkTest::readFile(history);
    {
        // Both are optional so that the other row runs without them. The inner block ends the
        // denial before the file is read again below, and since `asUser` is declared second it is
        // released first.
        std::optional<DeniedRead> deny;
        std::optional<DeniedRead::OnThisThread> asUser;
        if (denied) {
            deny.emplace(history);
            asUser.emplace();
        }
        AnalyticsTab tab(f.viewModel());
        QVERIFY2(tab.presenter.historyNotice().startsWith(notice), qPrintable(tab.presenter.historyNotice()));
        QVERIFY(tab.presenter.historyNoticeVisible());
        // The totals are hidden and not shown as 0.0h, because a zero would claim that no focus
        // time exists when it is merely unknown.
        QVERIFY(!tab.presenter.totalsVisible());
        QCOMPARE(TaskAnalyticsPresenter::historyNoticeColor(), PelkGlassTokens::warning());
    }
    // A failed load must leave the history as it was, byte for byte. Saving an empty history over
    // it would turn a passing read error into lost data.
    QCOMPARE(PelkTest::readFile(history), before);

    PelkTest::writeFile(history, readable);
    AnalyticsTab tab(f.viewModel());
    f.viewModel().refreshFocusAnalytics();
    settle();
    QCOMPARE(tab.presenter.historyNotice(), QString());
    QVERIFY(!tab.presenter.historyNoticeVisible());
    // The notice and the totals change places: once the file reads again, the notice is empty and
    // hidden and the totals are back.
    QVERIFY(tab.presenter.totalsVisible());
}

void StudioPlanningPresentersTest::appearanceRefreshesOnceAndHeatmapStartsOpen()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // The spy has to exist before the tab, because the refresh happens while the tab is being
    // created.
    QSignalSpy refreshes(&vm, &TaskStudioViewModel::completedFocusSessionsChanged);
    {
        AnalyticsTab tab(vm);
        QCOMPARE(refreshes.count(), 1);
        QCOMPARE(tab.presenter.rebuildCount(), 1); // the refreshed data is in the first rebuild
        QVERIFY(tab.presenter.heatmapExpanded());
        QSignalSpy expanded(&tab.presenter, &TaskAnalyticsPresenter::heatmapExpandedChanged);
        tab.presenter.toggleHeatmap();
        // The open or closed state lives in the UI state object and the presenter passes it on, so
        // both must agree after toggling.
        QVERIFY(!tab.ui.isHeatmapExpanded());
        QVERIFY(!tab.presenter.heatmapExpanded());
        QCOMPARE(expanded.count(), 1);
        // Staying on the tab reloads nothing, whatever changes.
        vm.completeTask(demoTaskID(2));
        vm.setLanguageCode(QStringLiteral("tr"));
        settle();
        // The rows did follow the completed task and the new language, which shows that the
        // unchanged refresh count is not due to the tab having stopped updating.
        QVERIFY(tab.presenter.rebuildCount() > 1);
        QCOMPARE(refreshes.count(), 1);
    }
    // Shown again: a new state, open, and one more reload.
    AnalyticsTab again(vm);
    QVERIFY(again.presenter.heatmapExpanded());
    // The inner block destroyed the first tab together with its closed heatmap, so nothing of it
    // carries over. The count covers both tabs: one reload each.
    QCOMPARE(refreshes.count(), 2);
}

void StudioPlanningPresentersTest::exportsReachTheViewModel()
{
    StudioFixture f;
    AnalyticsTab tab(f.viewModel());
    QCOMPARE(tab.presenter.csvLabel(), QStringLiteral("CSV"));
    QCOMPARE(tab.presenter.copyLabel(), QStringLiteral("Copy Markdown"));
    tab.presenter.copyMarkdown();
    // One copy puts exactly one text on the clipboard; creating the tab has not written to it.
    QCOMPARE(f.clipboard.size(), 1);
    tab.presenter.exportCSV();     // cancelled: no path
    tab.presenter.exportBackup();
    // Both exports ask for a place to save even though none is given, in the order they were
    // called. The dates in the names come from the pinned clock, so they are the same on any day
    // the test runs.
    QCOMPARE(f.proposedSaveNames,
             (QStringList{"PelkTask-2025-03-12.csv", "PelkTask-Backup-2025-03-12.json"}));
}

// Supplies main(), with an application object suited to the linked Qt modules. The class with
// Q_OBJECT is defined in a source file and not in a header, so its generated meta-object code must
// be included below the class for the test slots to be found and linked.
QTEST_MAIN(StudioPlanningPresentersTest)
#include "tst_studio_planning_presenters.moc"
