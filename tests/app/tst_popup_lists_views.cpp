// Every popup list of the studio opened by a real click, at the smallest
// window and the default one, in English and Turkish: the list lies inside
// the window and clear of the control that opened it, and nothing is
// printed while it opens. Each opened from the keyboard under a mouse
// pointer resting where it opens: it opens on its current value, the
// pointer leads only once it moves, and a key takes the lead back, also
// when it scrolls another entry under the pointer. And a
// prerequisite linked by clicks.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SceneControls.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"

#include "viewmodels/TaskStudioTab.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace PelkTest;

class PopupListsViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsOpenInsideTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "tr"})
            for (const QSize size : {QSize(1060, 660), QSize(1320, 820)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height())
                    << QString::fromLatin1(language) << size;
    }
    void listsOpenInsideTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        struct Control {
            TaskStudioTab tab;
            bool inspecting;
            QString name;
        };
        const QList<Control> controls{
            {TaskStudioTab::settings, false, QStringLiteral("languagePicker")},
            {TaskStudioTab::today, true, QStringLiteral("priorityPicker")},
            {TaskStudioTab::today, true, QStringLiteral("statusPicker")},
            {TaskStudioTab::today, true, QStringLiteral("quadrantPicker")},
            {TaskStudioTab::today, true, QStringLiteral("projectPicker")},
            {TaskStudioTab::today, true, QStringLiteral("repeatPicker")},
            {TaskStudioTab::today, true, QStringLiteral("linkButton")},
            {TaskStudioTab::projects, false, QStringLiteral("projectCategoryPicker")},
            {TaskStudioTab::timebox, false, QStringLiteral("hourPicker")},
        };
        for (const Control &control : controls) {
            StudioFixture fixture({.language = language == QStringLiteral("tr") ? PelkLanguage::tr : PelkLanguage::en});
            TaskStudioViewModel &vm = fixture.viewModel();
            vm.setActiveTab(control.tab);
            if (control.inspecting)
                vm.setSelectedTaskID(vm.workspace().tasks.first().id);
            QString problem;
            ViewRequest request;
            request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
            request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
            request.size = size;
            request.languages = {language};
            request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
                auto *named = qobject_cast<QQuickItem *>(findNamed(root, control.name));
                if (!named) {
                    problem = QStringLiteral("not shown");
                    return;
                }
                if (!QRectF(QPointF(0, 0), QSizeF(size)).contains(sceneRect(named))) {
                    scrollIntoView(named);
                    drawTwice(window);
                }
                const QRectF opener = sceneRect(named);
                QTest::mouseClick(window, Qt::LeftButton, {}, opener.center().toPoint());
                QList<QQuickItem *> popups;
                if (!QTest::qWaitFor([&] { return !(popups = openPopups(window)).isEmpty(); }, 2000)) {
                    problem = QStringLiteral("no list opened on a click at %1,%2 (shown: %3)")
                                  .arg(opener.center().x()).arg(opener.center().y()).arg(named->isVisible());
                    return;
                }
                drawTwice(window);
                const QRectF list = sceneRect(popups.last());
                const QRectF inside = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(4, 4, -4, -4);
                if (!inside.contains(list))
                    problem = QStringLiteral("the list (%1,%2 %3x%4) runs past the window")
                                  .arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height());
                else if (list.top() < opener.bottom() && list.bottom() > opener.top())
                    problem = QStringLiteral("the list covers its control");
                QTest::keyClick(window, Qt::Key_Escape);
            };
            const QList<ViewShot> shots = showView(request);
            QVERIFY2(problem.isEmpty(), qPrintable(control.name + QStringLiteral(": ") + problem));
            QVERIFY2(!shots.isEmpty() && shots.first().ok(),
                     qPrintable(control.name + QStringLiteral(": ") + shots.first().problems.join(u'\n')));
        }
    }

    void aRestingPointerLeavesTheKeyboardsHighlight_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("inspecting");
        QTest::addColumn<QString>("name");
        QTest::newRow("status") << int(TaskStudioTab::today) << true << QStringLiteral("statusPicker");
        QTest::newRow("priority") << int(TaskStudioTab::today) << true << QStringLiteral("priorityPicker");
        QTest::newRow("link") << int(TaskStudioTab::today) << true << QStringLiteral("linkButton");
        QTest::newRow("language") << int(TaskStudioTab::settings) << false << QStringLiteral("languagePicker");
        QTest::newRow("category") << int(TaskStudioTab::projects) << false << QStringLiteral("projectCategoryPicker");
        QTest::newRow("hour") << int(TaskStudioTab::timebox) << false << QStringLiteral("hourPicker");
        QTest::newRow("board move") << int(TaskStudioTab::board) << false << QStringLiteral("moveMenu");
        QTest::newRow("matrix move") << int(TaskStudioTab::matrix) << false << QStringLiteral("moveMenu");
    }
    // The list opened by Space once, on the control's value (for a Move
    // menu, where the task is now), to learn where another entry shows; the pointer moved there while the list is closed;
    // opened by Space again, then drawn (Qt Quick tells the entry under a
    // resting pointer it is hovered): the current value is still the
    // highlighted one. A small move of the pointer takes the highlight to
    // the entry under it; Down takes it on from there and keeps it.
    void aRestingPointerLeavesTheKeyboardsHighlight()
    {
        QFETCH(int, tab);
        QFETCH(bool, inspecting);
        QFETCH(QString, name);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setActiveTab(TaskStudioTab::Case(tab));
        if (inspecting)
            vm.setSelectedTaskID(vm.workspace().tasks.first().id);
        QString problem;
        ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            // The value each control shows, as an index of its list: a
            // picker's current entry, a Move menu's target now, else the first.
            const auto valueIndex = [](QQuickItem *opener) {
                if (auto *targets = opener->property("targets").value<QObject *>()) {
                    int index = -1;
                    QMetaObject::invokeMethod(targets, "indexOfKey", Q_RETURN_ARG(int, index), Q_ARG(QVariant, opener->property("currentKey")));
                    return index;
                }
                const QVariant current = opener->property("currentIndex");
                return current.isValid() ? current.toInt() : 0;
            };
            // Of several controls of that name (a card's Move), one whose
            // value is not its list's first entry where there is one.
            QQuickItem *control = nullptr;
            walkItems(root, [&](QQuickItem *item) {
                if (item->objectName() == name && item->isVisible() && (!control || valueIndex(control) == 0))
                    control = item;
                return true;
            });
            if (!control) {
                problem = QStringLiteral("not shown");
                return;
            }
            // A control wrapping its picker (the language's): the picker.
            if (!control->activeFocusOnTab())
                control = findItem(control, [](QQuickItem *item) { return item->activeFocusOnTab(); });
            if (!control) {
                problem = QStringLiteral("takes no focus");
                return;
            }
            const int value = valueIndex(control);
            scrollIntoView(control);
            drawTwice(window);
            // The open list's entries, once it has drawn.
            const auto openedByKeys = [&]() -> QQuickItem * {
                control->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(window, Qt::Key_Space);
                QList<QQuickItem *> popups;
                if (!QTest::qWaitFor([&] { return !(popups = openPopups(window)).isEmpty(); }, 2000))
                    return nullptr;
                drawTwice(window);
                return findItem(popups.last(), [](QQuickItem *item) { return inheritsClass(item, "QQuickListView"); });
            };
            const auto highlighted = [](QQuickItem *list) { return list->property("currentIndex").toInt(); };
            const auto entryAt = [](QQuickItem *list, int index) {
                QQuickItem *entry = nullptr;
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
                return entry;
            };
            QQuickItem *list = openedByKeys();
            if (!list) {
                problem = QStringLiteral("Space opened no list");
                return;
            }
            const int current = highlighted(list);
            const int count = list->property("count").toInt();
            if (current != value) {
                problem = QStringLiteral("opened on entry %1, not on its value %2").arg(current).arg(value);
                return;
            }
            const int other = current + 1 < count ? current + 1 : current - 1;
            QQuickItem *otherEntry = entryAt(list, other);
            if (current < 0 || !otherEntry) {
                problem = QStringLiteral("the list opened on %1 of %2 entries").arg(current).arg(count);
                return;
            }
            const QPoint where = sceneRect(otherEntry).center().toPoint();
            QTest::keyClick(window, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return openPopups(window).isEmpty(); }, 2000)) {
                problem = QStringLiteral("Escape left the list open");
                return;
            }
            QTest::mouseMove(window, where);
            drawTwice(window);

            if (!(list = openedByKeys())) {
                problem = QStringLiteral("Space opened no list the second time");
                return;
            }
            drawTwice(window);
            if (highlighted(list) != current) {
                problem = QStringLiteral("opened under a resting pointer on entry %1, not on the current %2").arg(highlighted(list)).arg(current);
                return;
            }
            QTest::mouseMove(window, where + QPoint(3, 1));
            drawTwice(window);
            if (highlighted(list) != other) {
                problem = QStringLiteral("the pointer moved onto entry %1 and the highlight stayed on %2").arg(other).arg(highlighted(list));
                return;
            }
            const int next = other + 1 < count ? other + 1 : other - 1;
            QTest::keyClick(window, next > other ? Qt::Key_Down : Qt::Key_Up);
            drawTwice(window);
            drawTwice(window);
            if (highlighted(list) != next) {
                problem = QStringLiteral("after a key with the pointer at rest the highlight is on %1, not %2").arg(highlighted(list)).arg(next);
                return;
            }
            // A list longer than it shows: End scrolls another entry under the
            // resting pointer, which the key has taken the lead from.
            if (list->property("contentHeight").toReal() > list->height() + 1) {
                QTest::keyClick(window, Qt::Key_End);
                drawTwice(window);
                drawTwice(window);
                if (highlighted(list) != count - 1)
                    problem = QStringLiteral("End scrolled entry %1 under the resting pointer and it took the highlight from the last, %2")
                                  .arg(highlighted(list)).arg(count - 1);
            }
            QTest::keyClick(window, Qt::Key_Escape);
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(problem.isEmpty(), qPrintable(name + QStringLiteral(": ") + problem));
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(name + QStringLiteral(": ") + shots.first().problems.join(u'\n')));
    }

    // "+ Link" and a click on a candidate: the task is linked, the
    // inspector lists it at once, and the handler prints nothing (a
    // handler that loses its context on the way throws, and the harness
    // fails on what it prints).
    void linkingByClickShowsAtOnce()
    {
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        const QUuid selected = vm.workspace().tasks.first().id;
        vm.setSelectedTaskID(selected);
        QString candidate;
        bool listed = false;
        ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            auto *link = qobject_cast<QQuickItem *>(findNamed(root, QStringLiteral("linkButton")));
            QVERIFY(link);
            if (!QRectF(QPointF(0, 0), QSizeF(request.size)).contains(sceneRect(link))) {
                scrollIntoView(link);
                drawTwice(window);
            }
            QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(link).center().toPoint());
            QHash<QString, QQuickItem *> candidates;
            QVERIFY(QTest::qWaitFor([&] { return !(candidates = namedLike(window->contentItem(), QStringLiteral("linkCandidate:"))).isEmpty(); }, 2000));
            candidate = candidates.keys().first().section(u':', 1);
            QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(candidates.value(candidates.keys().first())).center().toPoint());
            drawTwice(window);
            listed = findNamed(root, QStringLiteral("prerequisiteRow:") + candidate) != nullptr;
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY(!candidate.isEmpty());
        QVERIFY2(listed, "the linked task is not in the inspector's list");
        const auto task = std::find_if(vm.workspace().tasks.cbegin(), vm.workspace().tasks.cend(),
                                       [&](const PelkTaskItem &t) { return t.id == selected; });
        QVERIFY(task != vm.workspace().tasks.cend());
        QVERIFY(std::any_of(task->blockedByTaskIDs.cbegin(), task->blockedByTaskIDs.cend(),
                            [&](const QUuid &id) { return id == QUuid::fromString(candidate); }));
    }
};

QTEST_MAIN(PopupListsViewsTest)
#include "tst_popup_lists_views.moc"
