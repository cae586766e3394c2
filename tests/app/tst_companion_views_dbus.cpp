// The companion surfaces drawn offscreen over the demo workspace, on a
// private session bus because the sibling's timer hovering over a panel
// reaches the bridge only over the bus: screenshots in English and Turkish,
// the hover target as the mini card and the studio overlay read it, and the
// quick-add field where the desktop test clicks it.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SiblingFocusFixture.h"

#include "controllers/TaskSurfaceRoots.h"
#include "design/PelkDashedBorder.h"
#include "presenters/MenuBarTaskPopoverPresenter.h"
#include "presenters/StudioFocusDropOverlayPresenter.h"
#include "presenters/TaskDockedFocusCardPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "presenters/TaskPelkFocusBridgeBannerPresenter.h"
#include "services/PelkDistributedNotification.h"
#include "util/CoreFormat.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace PelkTest;

namespace {

// Tells whether a bus can be reached by subscribing to a name that no test here posts to and
// asking whether the subscription took. The probe lives only for this call, and its callback
// ignores whatever it is given.
bool sessionBus()
{
    PelkDistributedNotification probe(QStringLiteral("com.quespoon.nothing"), [](const std::optional<QString> &) {});
    return probe.isObserving();
}

// The sibling's timer over `target` (none when absent), as the bridge hears
// it once the bus has delivered the post.
void hoverOver(StudioFixture &f, const std::optional<QString> &target, const std::optional<QString> &heard)
{
    f.telemetryBus().postFocusDockHoverTarget(target);
    // Spins the event loop until the bridge reports `heard`, since the post arrives
    // asynchronously. If the bridge already holds `heard`, this passes at once and proves nothing
    // about delivery, so a caller that needs proof must move the target elsewhere first.
    QTRY_COMPARE_WITH_TIMEOUT(f.viewModel().focusBridge()->incomingFocusHoverTarget(), heard, PelkTest::stateWaitMs);
}

// A session on the demo task with four subtasks, one of them done.
SiblingLive sessionOnTheMigration(bool upperCaseID)
{
    SiblingLive live;
    const QString id = CoreFormat::uuidText(demoTaskID(16));
    // Both spellings of the id are used by the screenshots, so finding the task, and with it the
    // checklist, must not depend on the case of the letters.
    live.taskID = upperCaseID ? id : id.toLower();
    live.taskTitle = QStringLiteral("Migrate analytics to the new SDK");
    return live;
}

// Builds a request for one view in one language. Only a pointer to `vm` goes into the root's
// initial properties, so the fixture that owns it must stay alive until the view has been shown.
ViewRequest viewOf(const QUrl &url, TaskStudioViewModel &vm, const QString &name, QSize size, const QString &language)
{
    ViewRequest request;
    request.url = url;
    request.name = name;
    request.size = size;
    request.languages = {language};
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    return request;
}

} // namespace

// Qt Test runs initTestCase() first and feeds each `_data` slot's rows to the slot of the same
// name. Every case builds its own StudioFixture, so settings, docking and hover state set in one
// do not carry over to the next.
class CompanionViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void screenshots_data();
    void screenshots();
    void hoverTarget_data();
    void hoverTarget();
    void quickAddFieldWhereTheDesktopTestClicks();
};

void CompanionViewsTest::initTestCase()
{
    // A skip here skips every other test function too, so a machine without a bus reports a skip,
    // not a row of timeouts.
    if (!sessionBus())
        QSKIP("needs a session bus");
}

void CompanionViewsTest::screenshots_data()
{
    // The string goes both to the view request and through PelkLanguage::fromRaw(), whose result
    // is dereferenced unchecked, so each row must be a language it accepts.
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}

// Each block puts the fixture into its state first and then shows one surface. The `prepare`
// callbacks check the presenter behind the surface, so a picture is tied to the state it is meant
// to show, and some of them open a checklist as well.
void CompanionViewsTest::screenshots()
{
    QFETCH(QString, language);
    const QSize mini(318, 356);
    {
        // The sibling runs a session on a task (its id in lower case), the
        // strip's checklist open.
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        publishSiblingStatus(f, sessionOnTheMigration(false));
        ViewRequest request = viewOf(TaskSurfaceRoots::miniCompanion(), f.viewModel(), QStringLiteral("mini-expanded"),
                                     mini, language);
        request.prepare = [](QQuickItem *root, QQuickWindow *) {
            auto *companion = root->property("presenter").value<TaskMiniCompanionPresenter *>();
            QVERIFY(companion);
            QCOMPARE(companion->strip(), TaskMiniCompanionPresenter::Strip::Live);
            // Four rows show that the lower-case id was matched to the demo task, whose subtasks
            // fill the list.
            QCOMPARE(companion->checklist()->rowCount(), 4);
            companion->toggleChecklist();
        };
        PELK_VERIFY_VIEW(request);
    }
    {
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        publishSiblingStatus(f, SiblingLive{});
        // Set before the view is requested, so the panel loads already compact, at 64 high where
        // the full panel has 356.
        f.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.miniPanelCompact = true; });
        ViewRequest request = viewOf(TaskSurfaceRoots::miniCompanion(), f.viewModel(), QStringLiteral("mini-compact"),
                                     QSize(318, 64), language);
        request.prepare = [](QQuickItem *root, QQuickWindow *) {
            auto *companion = root->property("presenter").value<TaskMiniCompanionPresenter *>();
            QVERIFY(companion && companion->compact());
            QCOMPARE(companion->countdownText(), QStringLiteral("🔥 12:34"));
        };
        PELK_VERIFY_VIEW(request);
    }
    {
        // Docked into the mini panel, shield on over 2 apps and 3 domains.
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        dockSiblingTimer(f);
        SiblingLive live = sessionOnTheMigration(true);
        live.shield = true;
        live.lockedApps = 2;
        live.blockedDomains = 3;
        publishSiblingStatus(f, live);
        ViewRequest request = viewOf(TaskSurfaceRoots::miniCompanion(), f.viewModel(), QStringLiteral("docked-card"),
                                     QSize(318, 438), language);
        request.prepare = [](QQuickItem *root, QQuickWindow *) {
            auto *card = child<TaskDockedFocusCardPresenter>(root, "dockedCardPresenter");
            QVERIFY(card);
            // The shield shows one sum for both kinds of block: 2 apps + 3 domains = 5.
            QCOMPARE(card->shieldText(), QStringLiteral("5"));
            // One of the task's four subtasks is done, hence 1/4.
            QCOMPARE(card->checklistCount(), QStringLiteral("☑ 1/4"));
            card->toggleChecklist();
        };
        PELK_VERIFY_VIEW(request);
    }
    {
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        publishSiblingStatus(f, sessionOnTheMigration(true));
        f.viewModel().setActiveTab(TaskStudioTab::today);
        ViewRequest request = viewOf(TaskSurfaceRoots::studio(), f.viewModel(), QStringLiteral("focus-banner"),
                                     QSize(1320, 820), language);
        request.prepare = [](QQuickItem *root, QQuickWindow *) {
            auto *banner = child<TaskPelkFocusBridgeBannerPresenter>(root, "bannerPresenter");
            QVERIFY(banner);
            QCOMPARE(banner->card(), TaskPelkFocusBridgeBannerPresenter::Card::Live);
            QVERIFY(banner->showComplete());
        };
        PELK_VERIFY_VIEW(request);
    }
    {
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        hoverOver(f, QStringLiteral("studio"), QStringLiteral("studio"));
        // Filled in by `prepare` while the view is up and read after showView() returns, so it is
        // declared outside the callback and captured by reference. It holds the border's whole
        // rectangle, not just its top edge.
        QRectF borderTop;
        ViewRequest request = viewOf(TaskSurfaceRoots::studio(), f.viewModel(), QStringLiteral("drop-overlay"),
                                     QSize(1320, 820), language);
        request.prepare = [&borderTop](QQuickItem *root, QQuickWindow *) {
            auto *overlay = child<StudioFocusDropOverlayPresenter>(root, "dropOverlayPresenter");
            QVERIFY(overlay && overlay->shown());
            // The fade-in finishes before the grab.
            auto *layer = child<QQuickItem>(root, "dropOverlay");
            QVERIFY(layer);
            QTRY_COMPARE_WITH_TIMEOUT(layer->opacity(), 1.0, PelkTest::stateWaitMs);
            auto *border = layer->findChild<PelkDashedBorder *>();
            QVERIFY(border);
            // Scene coordinates are needed because the pixels are later looked up in a grab of the
            // whole scene, not of the border item.
            borderTop = border->mapRectToScene(QRectF(0, 0, border->width(), border->height()));
        };
        // Called directly, unlike the other blocks, because the image itself is examined below.
        const auto shots = PelkTest::showView(request);
        QString message;
        QVERIFY2(PelkTest::allShotsOk(shots, &message), qPrintable(message));
        // The dashes are in the grab: along the border's top edge the pixels
        // alternate between the line and the wash just inside it.
        const QImage &image = shots.first().image;
        // `borderTop` is in logical units while pixel() takes device pixels. At a ratio of 2,
        // logical x 30 is read at column 60.
        const qreal dpr = image.devicePixelRatio();
        int changes = 0;
        bool wasOn = false;
        // Leaves out 20 units at either end to keep clear of the corners.
        for (int x = int(borderTop.left() + 20); x < int(borderTop.right() - 20); ++x) {
            const QRgb line = image.pixel(int(x * dpr), int((borderTop.top() + 1) * dpr));
            const QRgb inside = image.pixel(int(x * dpr), int((borderTop.top() + 8) * dpr));
            // A point counts as line when its green and red differences from the wash add up to
            // more than 60: 40 + 30 does, 30 + 30 does not.
            const bool on = std::abs(qGreen(line) - qGreen(inside)) + std::abs(qRed(line) - qRed(inside)) > 60;
            // Counts switches between dash and gap, starting from a gap. A missing border gives 0
            // and a solid one about 1, while each full dash adds 2, so more than 20 needs at least
            // 11 dashes.
            changes += on != wasOn ? 1 : 0;
            wasOn = on;
        }
        QVERIFY2(changes > 20, qPrintable(QString::number(changes)));
    }
    {
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        publishSiblingStatus(f, SiblingLive{});
        ViewRequest request = viewOf(TaskSurfaceRoots::popover(), f.viewModel(), QStringLiteral("menubar-popover"),
                                     QSize(340, 430), language);
        request.prepare = [](QQuickItem *root, QQuickWindow *) {
            auto *popover = child<MenuBarTaskPopoverPresenter>(root, "popoverPresenter");
            QVERIFY(popover);
            QCOMPARE(popover->headerStatus(), QStringLiteral("🔥 12:34"));
            // The list is expected to be filled right up to its cap.
            QCOMPARE(popover->rows()->rowCount(), MenuBarTaskPopoverPresenter::maxRows);
        };
        PELK_VERIFY_VIEW(request);
    }
}

// `posted` is what goes out on the bus and `heard` what the bridge should hold afterwards. Names
// match exactly: a capital letter or a trailing space makes the target none, and then neither
// surface reacts.
void CompanionViewsTest::hoverTarget_data()
{
    QTest::addColumn<std::optional<QString>>("posted");
    QTest::addColumn<std::optional<QString>>("heard");
    QTest::addColumn<bool>("miniHint");
    QTest::addColumn<bool>("studioOverlay");
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>() << false << false;
    QTest::newRow("mini") << std::optional<QString>(QStringLiteral("mini")) << std::optional<QString>(QStringLiteral("mini")) << true << false;
    QTest::newRow("studio") << std::optional<QString>(QStringLiteral("studio")) << std::optional<QString>(QStringLiteral("studio")) << false
                            << true;
    QTest::newRow("Mini is no target") << std::optional<QString>(QStringLiteral("Mini")) << std::optional<QString>() << false << false;
    QTest::newRow("studio with a space") << std::optional<QString>(QStringLiteral("studio ")) << std::optional<QString>() << false
                                         << false;
}

// Drives the two presenters without any QML. They are declared after the fixture and so are
// destroyed before the view model they point to.
void CompanionViewsTest::hoverTarget()
{
    QFETCH(std::optional<QString>, posted);
    QFETCH(std::optional<QString>, heard);
    QFETCH(bool, miniHint);
    QFETCH(bool, studioOverlay);
    StudioFixture f;
    TaskMiniCompanionPresenter mini;
    mini.setViewModel(&f.viewModel());
    StudioFocusDropOverlayPresenter overlay;
    overlay.setViewModel(&f.viewModel());
    // Another target first, so that the post under test is seen to arrive.
    const QString other = heard == QStringLiteral("mini") ? QStringLiteral("studio") : QStringLiteral("mini");
    // For the row "Mini is no target", the bridge first goes to "mini" and must then fall back to
    // none. Without this step it would start at none and the second wait would pass before the
    // post arrived.
    hoverOver(f, other, other);
    hoverOver(f, posted, heard);
    // Read without a further wait, so both presenters must already follow the bridge by the time
    // it reports the new target.
    QCOMPARE(mini.hoverMini(), miniHint);
    QCOMPARE(overlay.shown(), studioOverlay);
}

void CompanionViewsTest::quickAddFieldWhereTheDesktopTestClicks()
{
    // The desktop test's scene: the sibling runs a session without a task.
    StudioFixture f;
    publishSiblingStatus(f, SiblingLive{});
    // Same size as the expanded mini panel in the screenshots. The click point is a fixed
    // position, so it holds only for this size and layout.
    ViewRequest request = viewOf(TaskSurfaceRoots::miniCompanion(), f.viewModel(), QString(), QSize(318, 356),
                                 QStringLiteral("en"));
    request.prepare = [](QQuickItem *root, QQuickWindow *) {
        auto *field = child<QQuickItem>(root, "miniQuickAddField");
        QVERIFY(field);
        // The field's frame in scene coordinates, the system in which the click point is compared.
        const QRectF frame(field->mapToScene(QPointF(0, 0)), field->size());
        // On failure the message gives the field's actual frame, which shows how far the layout
        // has moved from the click point.
        QVERIFY2(frame.contains(miniQuickAddClickPoint),
                 qPrintable(QStringLiteral("field at %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    };
    PELK_VERIFY_VIEW(request);
}

// Supplies main(). The moc include below it is needed because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(CompanionViewsTest)
#include "tst_companion_views_dbus.moc"
