// The studio at the smallest size its window allows (the scene under the
// menu bar of an 860 × 440 window: what a 1366 × 768 laptop with 144-dpi
// fonts leaves inside a frame and beside a panel), in both languages, with
// and without the inspector, on every tab, read back from
// the scene's geometry: every visible control and text stays inside its
// card, its clipping item and the window (what does not fit sideways
// scrolls, inside a scroll area), no two items of one row or column lie
// over each other, and no text of the app's own is cut short (a task's or a
// project's name may end in an ellipsis), and the timebox shows an hour of
// its grid whole in the first view, and a task of its list whole with its
// "+". Also: a sidebar with twelve
// projects and thirty tags has every row and chip reachable, by scrolling over it,
// and never under the focus card below it.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SceneControls.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "controllers/TaskStudioWindowController.h"
#include "presenters/MainTaskStudioPresenter.h"
#include "util/CoreFormat.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

using namespace PelkTest;

namespace {

// The window's designed minimum less its menu bar (24 pixels at 100 %).
const QSize kSmallest(TaskStudioWindowController::minimumWidth, TaskStudioWindowController::minimumHeight - 24);

QString describe(const QQuickItem *item)
{
    QString path;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->objectName().isEmpty()) {
            path = up->objectName() + (path.isEmpty() ? QString() : QStringLiteral("/") + path);
            if (path.count(u'/') >= 2)
                break;
        }
    }
    const QString text = item->property("text").toString();
    const QRectF r = sceneRect(item);
    return QStringLiteral("%1 %2 \"%3\" at %4,%5 %6x%7")
        .arg(typeName(item), path, text.left(40))
        .arg(r.x(), 0, 'f', 0).arg(r.y(), 0, 'f', 0).arg(r.width(), 0, 'f', 0).arg(r.height(), 0, 'f', 0);
}

bool isLayoutOrPositioner(const QQuickItem *item)
{
    return inheritsClass(item, "QQuickLayout") || inheritsClass(item, "QQuickBasePositioner");
}

// Whether anything of the item is drawn: texts with text, controls, images,
// and rectangles that are neither see-through nor bare.
bool drawsSomething(const QQuickItem *item)
{
    if (inheritsClass(item, "QQuickText"))
        return !item->property("text").toString().isEmpty();
    return controlKind(item) != ControlKind::None || item->flags().testFlag(QQuickItem::ItemHasContents);
}

// The problems of the scene below `root`: each names the item and where it is.
QStringList layoutProblems(QQuickItem *root, QQuickWindow *window, const QSet<QString> &userTexts)
{
    QStringList problems;
    const QRectF windowRect(QPointF(0, 0), window->size());
    const auto inside = [](const QRectF &inner, const QRectF &outer, bool vertical) {
        const qreal slack = 1.0;
        const bool across = inner.left() >= outer.left() - slack && inner.right() <= outer.right() + slack;
        const bool down = inner.top() >= outer.top() - slack && inner.bottom() <= outer.bottom() + slack;
        return across && (!vertical || down);
    };
    walkItems(root, [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.01)
            return false;
        if (item->width() <= 0 || item->height() <= 0) {
            // A text squeezed to nothing by its row is lost, not cut.
            if (inheritsClass(item, "QQuickText") && !item->property("text").toString().isEmpty() && item->height() > 0)
                problems << QStringLiteral("squeezed to nothing: ") + describe(item);
            return false;
        }
        if (inheritsClass(item, "QQuickOverlay") || item->objectName() == QLatin1String("toastBanner"))
            return false;
        const bool isText = inheritsClass(item, "QQuickText") && !item->property("text").toString().isEmpty();
        const bool isControl = controlKind(item) != ControlKind::None;
        if (isText || isControl) {
            const QRectF rect = sceneRect(item);
            // Inside its card, its clipping item or its scroll area; and the window.
            bool scrolled = false, sideways = false;
            for (QQuickItem *up = item->parentItem(); up; up = up->parentItem())
                if (isScrollArea(up)) {
                    scrolled = true;
                    sideways = sideways || up->property("contentWidth").toReal() > up->width() + 1;
                }
            if (QQuickItem *bound = boundingAncestor(item)) {
                const bool content = bound->parentItem() && isScrollArea(bound->parentItem());
                const QRectF outer = content ? sceneRect(bound->parentItem()) : sceneRect(bound);
                const bool areaSideways = content && bound->parentItem()->property("contentWidth").toReal() > bound->parentItem()->width() + 1;
                if (!areaSideways && !inside(rect, outer, !content))
                    problems << QStringLiteral("runs past its %1: %2").arg(content ? QStringLiteral("scroll area") : typeName(bound), describe(item));
            }
            if (!sideways && !inside(rect, windowRect, !scrolled))
                problems << QStringLiteral("runs past the window: ") + describe(item);
        }
        // An app's own text wraps between words, never inside one (a column
        // squeezed narrower than a word by the buttons beside it).
        if (isText && item->property("wrapMode").toInt() != 0 /* Text.NoWrap */) {
            const QString text = item->property("text").toString();
            if (!userTexts.contains(text)) {
                const QFontMetricsF metrics(item->property("font").value<QFont>());
                for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    if (metrics.horizontalAdvance(word) > item->width() + 1) {
                        problems << QStringLiteral("breaks the word \"%1\": ").arg(word) + describe(item);
                        break;
                    }
            }
        }
        if (isText && isTextCut(item)) {
            const QString text = item->property("text").toString();
            // A field's placeholder is an example, and a text the design
            // gives a number of lines (two, three) ends in an ellipsis there.
            const bool placeholder = item->parentItem() && controlKind(item->parentItem()) == ControlKind::TextField;
            const int maximumLines = item->property("maximumLineCount").toInt();
            const bool lineLimited = maximumLines > 1 && item->property("wrapMode").toInt() != 0 /* Text.NoWrap */;
            // Cut before the lines it may use: its row gave it the height of
            // a wider layout and never asked again.
            if (lineLimited && item->property("lineCount").toInt() < maximumLines)
                problems << QStringLiteral("cut at %1 of its %2 lines: ")
                                .arg(item->property("lineCount").toInt())
                                .arg(maximumLines)
                            + describe(item);
            else if (placeholder || lineLimited)
                ;
            else if (!userTexts.contains(text))
                problems << QStringLiteral("cut short: ") + describe(item);
            else if (item->width() < 40)
                problems << QStringLiteral("too narrow to read: ") + describe(item);
        }
        // No two things of one row, column or grid lie over each other.
        if (isLayoutOrPositioner(item)) {
            QList<QQuickItem *> shown;
            for (QQuickItem *child : item->childItems()) {
                bool draws = false;
                walkItems(child, [&](QQuickItem *inner) {
                    if (!inner->isVisible() || inner->opacity() <= 0.01)
                        return false;
                    draws = draws || drawsSomething(inner);
                    return !draws;
                });
                if (child->isVisible() && child->width() > 0.5 && child->height() > 0.5 && child->opacity() > 0.01 && draws)
                    shown << child;
            }
            for (int i = 0; i < shown.size(); ++i)
                for (int j = i + 1; j < shown.size(); ++j) {
                    const QRectF overlap = sceneRect(shown[i]).intersected(sceneRect(shown[j]));
                    if (overlap.width() > 1 && overlap.height() > 1)
                        problems << QStringLiteral("overlaps: %1 and %2").arg(describe(shown[i]), describe(shown[j]));
                }
        }
        return true;
    });
    problems.removeDuplicates();
    return problems;
}

// Whether the timebox's grid shows at least one hour row whole, without scrolling.
// Whether the list `listName` shows a row (an item named beginning with
// `rowPrefix`) whole in its first view, with the control `partName` of that
// row when one is named.
bool wholeRowShown(QQuickItem *root, const QString &listName, const QString &rowPrefix, const QString &partName = {})
{
    auto *list = namedPart<QQuickItem>(root, listName);
    if (!list)
        return false;
    const QRectF viewport = sceneRect(list).adjusted(-0.5, -0.5, 0.5, 0.5);
    bool whole = false;
    walkItems(list, [&](QQuickItem *item) {
        if (!item->isVisible())
            return false;
        if (item->objectName().startsWith(rowPrefix)) {
            const QRectF row = sceneRect(item);
            const auto *part = partName.isEmpty() ? nullptr : namedPart<QQuickItem>(item, partName);
            whole = whole || (row.height() > 0 && viewport.contains(row) && (partName.isEmpty() || (part && viewport.contains(sceneRect(part)))));
            return false;
        }
        return true;
    });
    return whole;
}

// The texts that come from the workspace: those may end in an ellipsis.
QSet<QString> userTexts(const TaskStudioViewModel &vm)
{
    QSet<QString> texts;
    const TaskWorkspaceSnapshot &w = vm.workspace();
    for (const PelkTaskItem &task : w.tasks) {
        texts << task.title << task.notes;
        for (const TaskSubtask &s : task.subtasks)
            texts << s.title;
    }
    for (const TaskProject &p : w.projects)
        texts << p.name << p.summary << QStringLiteral("#") + p.name;
    for (const TimeBlockSlot &b : w.timeBlocks)
        texts << b.title;
    return texts;
}

// One step of a touchpad's scroll: the area follows by the pixels given, with no flick after.
void scrollDown(QQuickWindow *window, QPointF at)
{
    for (const Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollEnd}) {
        const QPoint pixels = phase == Qt::ScrollUpdate ? QPoint(0, -60) : QPoint();
        QWheelEvent wheel(at, window->mapToGlobal(at), pixels, pixels * 2, Qt::NoButton, Qt::NoModifier, phase, false);
        // A scroll area reads its speed from the time between events.
        static ulong timestamp = 1000;
        timestamp += 40;
        wheel.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window, &wheel);
    }
}

} // namespace

class SmallestWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTabFits_data();
    void everyTabFits();
    void sidebarFollowsTheWindowWidth();
    void sidebarReachesEveryProjectAndTag_data();
    void sidebarReachesEveryProjectAndTag();
};

void SmallestWindowTest::everyTabFits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("inspector");
    QTest::addColumn<bool>("switched");
    for (const char *language : {"en", "tr"})
        for (const TaskStudioTab tab : TaskStudioTab::allCases())
            for (const bool inspector : {false, true}) {
                if (inspector && tab == TaskStudioTab::settings)
                    continue; // the settings tab hides the inspector
                QTest::addRow("%s %s%s", language, qPrintable(tab.rawValue()), inspector ? " inspector" : "")
                    << QString::fromLatin1(language) << tab.rawValue() << inspector << false;
                // Reached as a user does, from the Today tab of a studio
                // already laid out at this size: the page is made inside a
                // settled window, not with it.
                if (inspector && tab != TaskStudioTab::today)
                    QTest::addRow("%s %s inspector, switched to", language, qPrintable(tab.rawValue()))
                        << QString::fromLatin1(language) << tab.rawValue() << inspector << true;
            }
}

void SmallestWindowTest::everyTabFits()
{
    QFETCH(QString, language);
    QFETCH(QString, tab);
    QFETCH(bool, inspector);
    QFETCH(bool, switched);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(switched ? TaskStudioTab(TaskStudioTab::today) : *TaskStudioTab::fromRaw(tab));
    if (inspector)
        vm.setSelectedTaskID(demoTaskID(1));
    ViewRequest request = studioViewRequest(vm, language);
    request.size = kSmallest;
    request.name = QStringLiteral("smallest-") + tab + (inspector ? QStringLiteral("-inspector") : QString())
        + (switched ? QStringLiteral("-switched") : QString());
    QStringList problems;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        // The drawer slides in.
        QTest::qWait(250);
        QVERIFY(drawTwice(window));
        if (switched) {
            vm.setActiveTab(*TaskStudioTab::fromRaw(tab));
            QVERIFY(drawTwice(window));
        }
        problems = layoutProblems(root, window, userTexts(vm));
        if (tab == TaskStudioTab(TaskStudioTab::timebox).rawValue()) {
            if (!wholeRowShown(root, QStringLiteral("hourList"), QStringLiteral("hour-")))
                problems << QStringLiteral("no hour of the grid shows whole in the first view");
            if (!wholeRowShown(root, QStringLiteral("unscheduledList"), QStringLiteral("sidebarRow-"), QStringLiteral("scheduleButton")))
                problems << QStringLiteral("no task of the list shows whole with its + in the first view");
        }
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// The inspector open while the window goes to its smallest size and back,
// as a user restores and maximises it: the sidebar folds to its symbols and
// opens out again each time. The studio opens wide
// enough for the sidebar whole beside the inspector: the sidebar folds by
// the window's width from the start, never by the body's, which is nothing
// until the column above has laid it out (folded for that moment, the
// sidebar's column lays itself out in a loop, which the harness reports).
void SmallestWindowTest::sidebarFollowsTheWindowWidth()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setSelectedTaskID(demoTaskID(1));
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    const QSize initial(1060, 660);
    request.size = initial;
    request.languages = {QStringLiteral("en")};
    QList<qreal> widths;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *sidebar = namedPart<QQuickItem>(root, QStringLiteral("studioSidebar"));
        QVERIFY(sidebar);
        widths << sidebar->width();
        for (const QSize size : {kSmallest, initial, kSmallest, initial}) {
            // As the studio's view does: the scene follows the window.
            window->resize(size);
            root->setSize(size);
            QVERIFY(drawTwice(window));
            widths << sidebar->width();
        }
    };
    PELK_VERIFY_VIEW(request);
    const qreal compact = MainTaskStudioPresenter::kCompactSidebarWidth, full = MainTaskStudioPresenter::kSidebarWidth;
    const QList<qreal> expected{full, compact, full, compact, full};
    QCOMPARE(widths, expected);
}

void SmallestWindowTest::sidebarReachesEveryProjectAndTag_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << kSmallest;
    QTest::newRow("default") << QSize(1320, 820);
}

void SmallestWindowTest::sidebarReachesEveryProjectAndTag()
{
    QFETCH(QSize, size);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Twelve projects, thirty tags over the open tasks.
    QList<QUuid> projects;
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        const TaskProject model = w.projects.first();
        for (int n = int(w.projects.size()) + 1; n <= 12; ++n) {
            TaskProject p = model;
            p.id = QUuid::fromString(QStringLiteral("E1%1-0000-4000-8000-%2").arg(n, 6, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')));
            p.name = QStringLiteral("Project %1").arg(n);
            w.projects.append(p);
        }
        int tag = 0;
        for (int n = 1; std::count_if(w.projects.cbegin(), w.projects.cend(), [](const TaskProject &p) { return !p.isArchived; }) < 12; ++n) {
            TaskProject p = model;
            p.id = QUuid::fromString(QStringLiteral("E2%1-0000-4000-8000-%2").arg(n, 6, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')));
            p.name = QStringLiteral("Extra %1").arg(n);
            p.isArchived = false;
            w.projects.append(p);
        }
        for (PelkTaskItem &task : w.tasks)
            if (!task.status.isCompleted() && tag < 30)
                task.tags << QStringLiteral("topic%1").arg(++tag, 2, 10, QLatin1Char('0'));
        while (tag < 30)
            w.tasks.first().tags << QStringLiteral("topic%1").arg(++tag, 2, 10, QLatin1Char('0'));
        for (const TaskProject &p : w.projects)
            if (!p.isArchived)
                projects << p.id;
    });
    QCOMPARE(projects.size(), 12);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    request.size = size;
    request.name = QStringLiteral("sidebar-many-%1x%2").arg(size.width()).arg(size.height());
    QStringList unreachable;
    int tagsShown = 0;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *scroll = namedPart<QQuickItem>(root, QStringLiteral("sidebarScroll"));
        auto *card = namedPart<QQuickItem>(root, QStringLiteral("sidebarFocusCard"));
        QVERIFY(scroll && card);
        const QRectF viewport = sceneRect(scroll);
        // Reaches `name` by scrolling over the sidebar (from the top once
        // the end is reached), then clicks it.
        const auto reachAndClick = [&](const QString &name) {
            bool fromTop = false;
            for (int step = 0; step < 40; ++step) {
                auto *item = qobject_cast<QQuickItem *>(findNamed(root, name));
                if (item && item->isVisible()) {
                    const QRectF r = sceneRect(item);
                    if (r.top() >= viewport.top() - 0.5 && r.bottom() <= viewport.bottom() + 0.5) {
                        QTest::mouseClick(window, Qt::LeftButton, {}, r.center().toPoint());
                        QCoreApplication::processEvents();
                        return true;
                    }
                }
                if (scroll->property("atYEnd").toBool()) {
                    if (fromTop)
                        return false;
                    fromTop = true;
                    scroll->setProperty("contentY", scroll->property("originY"));
                } else {
                    scrollDown(window, QPointF(viewport.center().x(), viewport.bottom() - 30));
                }
                QCoreApplication::processEvents();
            }
            return false;
        };
        for (const QUuid &id : std::as_const(projects)) {
            if (!reachAndClick(QStringLiteral("sidebarProject-") + CoreFormat::uuidText(id)) || vm.selectedProjectFilterID() != id)
                unreachable << QStringLiteral("project ") + CoreFormat::uuidText(id);
            vm.setSelectedProjectFilterID(std::nullopt);
        }
        const QHash<QString, QQuickItem *> chips = namedLike(root, QStringLiteral("sidebarTag-"));
        tagsShown = int(chips.size());
        for (auto it = chips.cbegin(); it != chips.cend(); ++it) {
            const QString tag = it.key().mid(QStringLiteral("sidebarTag-").size());
            if (!reachAndClick(it.key()) || vm.selectedTagFilter() != tag)
                unreachable << QStringLiteral("tag ") + tag;
            vm.setSelectedTagFilter(std::nullopt);
        }
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(tagsShown, 12); // the cloud's limit
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u'\n')));
}

QTEST_MAIN(SmallestWindowTest)
#include "tst_smallest_window.moc"
