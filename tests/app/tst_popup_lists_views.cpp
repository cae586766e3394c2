// Every popup list of the studio opened by a real click, at the smallest
// window and the default one, in English and Turkish: the list lies inside
// the window and clear of the control that opened it, and nothing is
// printed while it opens. And a prerequisite linked by clicks.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SceneControls.h"
#include "StudioFixture.h"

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
        ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
        request.size = QSize(1320, 820);
        request.languages = {QStringLiteral("en")};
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
