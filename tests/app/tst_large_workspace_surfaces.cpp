// Ten thousand open tasks behind the surfaces beside the studio's tabs, drawn
// offscreen: the command palette, the inspector drawer's pickers and rows,
// the mini companion in both forms and the tray popover each make only a
// handful of rows, wherever their lists are scrolled, and the rows they make
// are the ones the list shows there.

#include "LargeWorkspace.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "controllers/TaskSurfaceRoots.h"
#include "presenters/TaskCommandPalettePresenter.h"
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "viewlogic/PaletteCommandCatalogue.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "util/CoreFormat.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace PelkTest;

namespace {

constexpr int kTasks = 10000;
// Rows a surface may make at most, whatever it lists: a window's worth.
constexpr int kFewRows = 20;

// The demo's settings and focus history with ten thousand open tasks over
// twenty projects in place of its own.
void fillWithLargeWorkspace(TaskStudioViewModel &vm)
{
    TaskWorkspaceSnapshot large = largeWorkspace(kTasks, demoNow());
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.projects = large.projects;
        w.tasks = large.tasks;
        w.timeBlocks.clear();
    });
}

ViewRequest surfaceRequest(const QUrl &url, TaskStudioViewModel &vm, QSize size)
{
    ViewRequest request;
    request.url = url;
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = size;
    request.languages = {QStringLiteral("en")};
    return request;
}

// `list` (a Flickable) scrolled to `fraction` of the way down, laid out.
bool scrollTo(QQuickWindow *window, QQuickItem *list, qreal fraction)
{
    const qreal range = list->property("contentHeight").toReal() - list->height();
    list->setProperty("contentY", std::max<qreal>(0, range) * fraction);
    return drawTwice(window);
}

// Whether `row` is made, visible and wholly inside the part of `list` on screen.
bool shownIn(QQuickItem *row, QQuickItem *list)
{
    if (!row || !row->isVisible())
        return false;
    const QRectF at = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    return at.height() > 0 && view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at);
}

// The indices of `model`'s rows (named `prefix` + the row's `role`) that
// `list` shows whole.
QList<int> rowsShown(PresenterRowsModel *model, const char *role, const QHash<QString, QQuickItem *> &made,
                     const QString &prefix, QQuickItem *list)
{
    QList<int> shown;
    for (int i = 0; i < model->count(); ++i)
        if (shownIn(made.value(prefix + model->get(i).value(QLatin1String(role)).toString()), list))
            shown << i;
    return shown;
}

// Whether the rows shown are those of a list scrolled to `fraction`: the
// first at the top, the last at the end, neither in the middle.
bool shownWhereScrolled(const QList<int> &shown, int count, qreal fraction)
{
    if (shown.isEmpty())
        return false;
    if (fraction == 0.0)
        return shown.first() == 0;
    if (fraction == 1.0)
        return shown.last() == count - 1;
    return shown.first() > 0 && shown.last() < count - 1;
}

} // namespace

class LargeWorkspaceSurfacesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void palette_data();
    void palette();
    void inspectorPickersAndRows();
    void companions_data();
    void companions();
};

void LargeWorkspaceSurfacesTest::palette_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qreal>("scrolled");
    for (const auto &[name, query] : {std::pair{"empty", ""}, std::pair{"broad", "task"}})
        for (const auto &[where, fraction] : {std::pair{"top", 0.0}, std::pair{"middle", 0.5}, std::pair{"end", 1.0}})
            QTest::addRow("%s query, %s", name, where) << QString::fromLatin1(query) << qreal(fraction);
}

// The palette on its own, at the studio's size.
void LargeWorkspaceSurfacesTest::palette()
{
    QFETCH(QString, query);
    QFETCH(qreal, scrolled);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    fillWithLargeWorkspace(vm);
    ViewRequest request = surfaceRequest(QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskCommandPaletteView.qml")), vm,
                                         QSize(1320, 820));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *palette = namedPart<TaskCommandPalettePresenter>(root, QStringLiteral("palettePresenter"));
        auto *scroller = namedPart<QQuickItem>(root, QStringLiteral("paletteScroller"));
        QVERIFY(palette && scroller);
        palette->ui()->setQuery(query);
        QVERIFY(drawTwice(window));
        // Every task matches, and the list is as long as it may be.
        const int ranked = palette->rows()->count();
        QCOMPARE(ranked, int(PaletteCommandCatalogue::rankedLimit));
        QVERIFY(scroller->property("contentHeight").toReal() > scroller->height());

        QVERIFY(scrollTo(window, scroller, scrolled));
        const QHash<QString, QQuickItem *> rows = namedLike(root, QStringLiteral("paletteRow:"));
        QVERIFY2(rows.size() <= kFewRows, qPrintable(QString::number(rows.size())));
        const QList<int> shown = rowsShown(palette->rows(), "id", rows, QStringLiteral("paletteRow:"), scroller);
        QVERIFY2(shownWhereScrolled(shown, ranked, scrolled), qPrintable(QDebug::toString(shown)));
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

// A task among ten thousand with three prerequisites and three subtasks:
// the "+ Link" menu lists at most its fifteen candidates, however far it is
// scrolled, the project picker its twenty projects and "None", and the
// drawer's rows are the task's own.
void LargeWorkspaceSurfacesTest::inspectorPickersAndRows()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    fillWithLargeWorkspace(vm);
    const QList<PelkTaskItem> &tasks = vm.workspace().tasks;
    const QUuid selected = tasks.at(kTasks / 2).id;
    vm.updateTask(selected, [&](PelkTaskItem &t) {
        t.blockedByTaskIDs = {tasks.at(0).id, tasks.at(1).id, tasks.at(kTasks - 1).id};
        for (const int n : {1, 2, 3})
            t.subtasks << TaskSubtask(QUuid(0x5B000000u + uint(n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0),
                                      QStringLiteral("Step %1").arg(n), n == 2, 5);
    });
    vm.setSelectedTaskID(selected);
    ViewRequest request = surfaceRequest(QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskInspectorDrawerView.qml")), vm,
                                         QSize(340, 820));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *inspector = namedPart<TaskInspectorDrawerPresenter>(root, QStringLiteral("inspectorPresenter"));
        auto *linkButton = namedPart<QQuickItem>(root, QStringLiteral("linkButton"));
        auto *projectPicker = namedPart<QQuickItem>(root, QStringLiteral("projectPicker"));
        QVERIFY(inspector && linkButton && projectPicker);
        // The drawer's own rows, each laid out at its full size.
        const auto ownRows = [&](const QString &prefix) {
            int laidOut = 0;
            for (QQuickItem *row : namedLike(root, prefix))
                laidOut += row->width() > 200 && row->height() > 0 ? 1 : 0;
            return laidOut;
        };
        QCOMPARE(ownRows(QStringLiteral("prerequisiteRow:")), 3);
        QCOMPARE(ownRows(QStringLiteral("subtaskRow:")), 3);
        QVERIFY(projectPicker->width() > 150 && projectPicker->height() > 0);

        // The link menu, scrolled to its top and its end.
        auto *page = namedPart<QQuickItem>(root, QStringLiteral("inspectorPage"));
        QVERIFY(page);
        QVERIFY(scrollTo(window, page, 1.0));
        QMetaObject::invokeMethod(linkButton, "clicked");
        QVERIFY(drawTwice(window));
        auto *menuList = namedPart<QQuickItem>(window->contentItem(), QStringLiteral("linkCandidates"));
        QVERIFY(menuList && menuList->isVisible());
        const int candidates = inspector->candidates()->count();
        QCOMPARE(candidates, TaskInspectorDrawerPresenter::candidateLimit);
        for (const qreal fraction : {0.0, 1.0}) {
            QVERIFY(scrollTo(window, menuList, fraction));
            const auto made = namedLike(window->contentItem(), QStringLiteral("linkCandidate:"));
            QVERIFY2(made.size() <= kFewRows, qPrintable(QString::number(made.size())));
            const QList<int> shown =
                rowsShown(inspector->candidates(), "key", made, QStringLiteral("linkCandidate:"), menuList);
            QVERIFY2(shownWhereScrolled(shown, candidates, fraction), qPrintable(QDebug::toString(shown)));
        }
        QMetaObject::invokeMethod(namedPart<QObject>(root, QStringLiteral("linkMenu")), "close");

        // The project picker's list: the projects, not the tasks.
        QObject *popup = projectPicker->property("popup").value<QObject *>();
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        QVERIFY(drawTwice(window));
        const auto entries = namedLike(window->contentItem(), QStringLiteral("pickerEntry:"));
        QCOMPARE(entries.size(), int(vm.activeProjects().size()) + 1);
        QMetaObject::invokeMethod(popup, "close");
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

void LargeWorkspaceSurfacesTest::companions_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<qreal>("scrolled");
    for (const auto &[where, fraction] : {std::pair{"top", 0.0}, std::pair{"end", 1.0}}) {
        QTest::addRow("mini expanded, %s", where) << "mini" << false << qreal(fraction);
        QTest::addRow("mini compact, %s", where) << "mini" << true << qreal(fraction);
        QTest::addRow("popover, %s", where) << "popover" << false << qreal(fraction);
    }
}

// Today's list of the mini companion and of the popover: a thousand and
// more of the tasks are today's, the panels show their first few.
void LargeWorkspaceSurfacesTest::companions()
{
    QFETCH(QString, surface);
    QFETCH(bool, compact);
    QFETCH(qreal, scrolled);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    fillWithLargeWorkspace(vm);
    vm.updateSettings([compact](TaskWorkspaceSettings &s) { s.miniPanelCompact = compact; });
    QVERIFY(vm.todayTasksOfFiltered().size() > 1000);
    const bool mini = surface == QStringLiteral("mini");
    ViewRequest request = mini ? surfaceRequest(TaskSurfaceRoots::miniCompanion(), vm, QSize(318, compact ? 64 : 356))
                               : surfaceRequest(TaskSurfaceRoots::popover(), vm, QSize(340, 430));
    bool ran = false;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        PresenterRowsModel *model = nullptr;
        int most = 0;
        if (mini) {
            auto *companion = namedPart<TaskMiniCompanionPresenter>(root, QStringLiteral("miniPresenter"));
            QVERIFY(companion);
            QCOMPARE(companion->compact(), compact);
            model = companion->rows();
            most = TaskMiniCompanionPresenter::maxRows;
        } else {
            auto *popover = namedPart<MenuBarTaskPopoverPresenter>(root, QStringLiteral("popoverPresenter"));
            QVERIFY(popover);
            model = popover->rows();
            most = MenuBarTaskPopoverPresenter::maxRows;
        }
        QCOMPARE(model->count(), most);
        const QString prefix = mini ? QStringLiteral("miniRow:") : QStringLiteral("popoverRow:");
        auto *list = namedPart<QQuickItem>(root, mini ? QStringLiteral("miniTaskList") : QStringLiteral("popoverTaskList"));
        QVERIFY(list);
        // The list keeps to its panel, whatever it holds.
        QVERIFY(list->height() <= window->height());
        QVERIFY(scrollTo(window, list, scrolled));
        const auto made = namedLike(root, prefix);
        QVERIFY2(made.size() <= kFewRows, qPrintable(QString::number(made.size())));
        if (!compact) {
            const QList<int> shown = rowsShown(model, "key", made, prefix, list);
            QVERIFY2(shownWhereScrolled(shown, most, scrolled), qPrintable(QDebug::toString(shown)));
        }
        ran = true;
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(ran);
}

QTEST_MAIN(LargeWorkspaceSurfacesTest)
#include "tst_large_workspace_surfaces.moc"
