// The daily shutdown sheet and the settings tab drawn offscreen inside the
// studio over the demo workspace, and driven with real input: screenshots in
// English and Turkish, every way out of the sheet leaving the workspace file
// alone, a stepper pressed at an out-of-range value, a refused switch that
// springs back and a volume drag that writes on every move.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "RenameCounter.h"
#include "StudioFixture.h"

#include "presenters/TaskDailyShutdownSheetPresenter.h"
#include "presenters/TaskSettingsAndBridgePresenter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <functional>

using namespace PelkTest;

namespace {

// The studio window's content over `vm`, in one language.
ViewRequest studioViewRequest(TaskStudioViewModel &vm, const QString &language, QSize size = QSize(1320, 820))
{
    // The request holds just the address of `vm`, so the view model, and the fixture it came from,
    // must outlive the drawing of the view.
    ViewRequest request;
    request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = size;
    request.languages = {language};
    return request;
}

// The middle of an item in its window, where a click lands on it.
QPoint sceneCentre(const QQuickItem *item)
{
    // Taken from the item's current geometry, so it holds until the next layout or scroll. The
    // item must not be null; callers check their lookups first.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Each test builds its own StudioFixture, sets the view model up, then passes a request whose
// `prepare` lambda works on the live scene. A failed QVERIFY inside that lambda leaves the lambda
// alone, not the test, so results needed afterwards are carried out in locals that start at a
// failing value or empty.
class ShutdownSettingsViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in `_data` and runs it once per
    // row, so the two names must change together.
    void screenshots_data();
    void screenshots();
    void everyWayOutLeavesTheFileAlone_data();
    void everyWayOutLeavesTheFileAlone();
    void stepperAndRefusedSwitch();
    void volumeDragWritesOnEveryMove();
    void chosenSoundscapeSaysSelected();
};

void ShutdownSettingsViewsTest::screenshots_data()
{
    // The column's name and type must match the QFETCH in the test. Its values must be ones
    // PelkLanguage::fromRaw knows, because the result is dereferenced straight away.
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}

void ShutdownSettingsViewsTest::screenshots()
{
    // Each block has its own fixture, and the first is destroyed before the second is built, so
    // the open sheet cannot carry over into the settings picture.
    QFETCH(QString, language);
    {
        // A demo day with unfinished tasks.
        StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
        TaskStudioViewModel &vm = f.viewModel();
        vm.setPresentingDailyShutdown(true);
        ViewRequest request = studioViewRequest(vm, language);
        request.name = QStringLiteral("shutdown");
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            auto *sheet = child<TaskDailyShutdownSheetPresenter>(root, "shutdownPresenter");
            QVERIFY(sheet);
            // Without a row the height check below would pass on an empty list and prove nothing.
            QVERIFY(sheet->rows()->count() > 0);
            auto *list = child<QQuickItem>(root, "unfinishedList");
            QVERIFY(list);
            QVERIFY(list->height() <= TaskDailyShutdownSheetPresenter::listMaximumHeight());
        };
        PELK_VERIFY_VIEW(request);
    }
    {
        // The sibling not installed, the built-in sound playing.
        StudioFixture f({.createViewModel = false, .language = *PelkLanguage::fromRaw(language)});
        // The fixture is told not to create its view model, so that this synthesizer is in place
        // before createViewModel() runs.
        f.ambient = AmbientAudioSynthesizer::discardingOutput();
        TaskStudioViewModel &vm = f.createViewModel();
        vm.setActiveTab(TaskStudioTab::settings);
        vm.focusBridge()->toggleStandaloneAmbient(AmbientSoundProfile::deepOcean, 0.35);
        ViewRequest request = studioViewRequest(vm, language, QSize(1320, 1700));
        request.name = QStringLiteral("settings");
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            auto *tab = child<TaskSettingsAndBridgePresenter>(root, "settingsPresenter");
            QVERIFY(tab);
            QVERIFY(tab->ambientPlaying());
            QVERIFY(!tab->siblingButtonsVisible());
            // A card's heading sits above its first row, never over it.
            for (const auto &[title, firstRow] : {std::pair{"workdayTitle", "stepper-dailyCapacityMinutes"},
                                                  std::pair{"generalTitle", "switch-launchAtLogin"}}) {
                auto *heading = child<QQuickItem>(root, title);
                auto *row = child<QQuickItem>(root, firstRow);
                QVERIFY(heading && row);
                // A heading collapsed to no height would pass the position check below, so its
                // height is checked first.
                QVERIFY(heading->height() > 10);
                // Both edges are mapped to the scene because the items may have different parents.
                // Touching is allowed: a heading that ends at y 100 passes with its row at 100 and
                // fails with it at 99.
                QVERIFY2(heading->mapToScene(QPointF(0, heading->height())).y() <= row->mapToScene(QPointF(0, 0)).y(),
                         title);
            }
        };
        PELK_VERIFY_VIEW(request);
    }
}

void ShutdownSettingsViewsTest::everyWayOutLeavesTheFileAlone_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("escape") << "escape";
    QTest::newRow("backdrop") << "backdrop";
    // From here on the value is the button's objectName, which the test looks up as it stands;
    // "escape" and "backdrop" are words it branches on.
    QTest::newRow("close button") << "shutdownCloseButton";
    QTest::newRow("finish") << "finishRitualButton";
}

void ShutdownSettingsViewsTest::everyWayOutLeavesTheFileAlone()
{
    QFETCH(QString, way);
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setPresentingDailyShutdown(true);
    // Made once the sheet is already open, so that the count is about leaving it.
    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    // Starts false, so a `prepare` that stops early fails the check after the view.
    bool closed = false;
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *card = child<QQuickItem>(root, "shutdownCard");
        QVERIFY(card);
        window->requestActivate();
        // Activation arrives through the event loop. An Escape sent before the card has focus
        // could go elsewhere.
        QTRY_VERIFY(card->hasActiveFocus());
        if (way == u"escape") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (way == u"backdrop") {
            // A point near the window's top left corner, away from the card.
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(12, 12));
        } else {
            auto *button = child<QQuickItem>(root, qPrintable(way));
            QVERIFY(button);
            QTest::mouseClick(window, Qt::LeftButton, {}, sceneCentre(button));
        }
        // Read at once, without waiting, so the sheet must be closed by the time the input call
        // returns. It also has to be read before the sheet is opened again, which sets the same
        // flag.
        closed = !vm.isPresentingDailyShutdown();
        // A click on the card itself closes nothing.
        vm.setPresentingDailyShutdown(true);
        // The card is looked up afresh, since closing the sheet may have destroyed the first one.
        QTRY_VERIFY(findNamed(root, QStringLiteral("shutdownCard")));
        auto *again = qobject_cast<QQuickItem *>(findNamed(root, QStringLiteral("shutdownCard")));
        QTest::mouseClick(window, Qt::LeftButton, {}, again->mapToScene(QPointF(again->width() / 2, 30)).toPoint());
        QVERIFY(vm.isPresentingDailyShutdown());
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY(closed);
    QCOMPARE(writes.count(), 0);
}

void ShutdownSettingsViewsTest::stepperAndRefusedSwitch()
{
    StudioFixture f;
    f.launchAtLoginAccepts = false;
    TaskStudioViewModel &vm = f.viewModel();
    // Set through the view model to get a value the stepper itself does not offer. It comes before
    // the counter is made, so this write is not counted.
    vm.updateSettings([](TaskWorkspaceSettings &s) { s.dailyCapacityMinutes = 900; });
    vm.setActiveTab(TaskStudioTab::settings);
    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    QString shownBefore;
    QString shownAfter;
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"), QSize(1320, 1700));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *value = child<QQuickItem>(root, "value-dailyCapacityMinutes");
        auto *up = child<QQuickItem>(root, "up-dailyCapacityMinutes");
        auto *down = child<QQuickItem>(root, "down-dailyCapacityMinutes");
        QVERIFY(value && up && down);
        shownBefore = value->property("text").toString();
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneCentre(up)); // not offered above the range
        QCOMPARE(writes.count(), 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneCentre(down));
        // One press takes 900 minutes to 720, which is 12 × 60 and reads "12h 0m". The text is
        // retried because it may follow the click later.
        QTRY_COMPARE(value->property("text").toString(), QStringLiteral("12h 0m"));
        shownAfter = value->property("text").toString();

        // A refused launch at login: the switch springs back, the view model reports it.
        auto *login = child<QQuickItem>(root, "switch-launchAtLogin");
        QVERIFY(login);
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneCentre(login));
        // The error is expected as soon as the click returns, while the switch is given time to
        // settle.
        QVERIFY(vm.toastIsError());
        QTRY_VERIFY(!login->property("checked").toBool());
        // An accepted one stays on.
        f.launchAtLoginAccepts = true;
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneCentre(login) + QPoint(0, 1));
        QTRY_VERIFY(login->property("checked").toBool());
        QVERIFY(f.launchAtLoginEnabled);
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(shownBefore, QStringLiteral("15h 0m"));
    QCOMPARE(shownAfter, QStringLiteral("12h 0m"));
    // The press on "down" is the one write: neither the press on "up" nor the two clicks on the
    // login switch touch the workspace file.
    QCOMPARE(writes.count(), 1);
    // Loaded through the store, so this checks what was saved and not what the view model holds.
    QCOMPARE(f.store().loadWorkspace(false).settings.dailyCapacityMinutes, qint64(720));
}

void ShutdownSettingsViewsTest::volumeDragWritesOnEveryMove()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(TaskStudioTab::settings);
    RenameCounter writes(f.workspaceDirectory(), QStringLiteral("workspace.json"));
    QList<double> stored;
    double handleValue = -1;
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"), QSize(1320, 1700));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *slider = child<QQuickItem>(root, "volumeSlider");
        QVERIFY(slider);
        const double y = slider->height() / 2;
        const auto at = [&](double fraction) {
            // Fractions run between points 8 pixels in from each end: on a slider 216 wide, 0.5
            // gives 8 + 0.5 × 200 = 108.
            return slider->mapToScene(QPointF(8 + fraction * (slider->width() - 16), y)).toPoint();
        };
        QTest::mousePress(window, Qt::LeftButton, {}, at(0.30));
        // The fractions rise from the press at 0.30, which is what lets the test ask for strictly
        // growing volumes.
        for (const double fraction : {0.4, 0.55, 0.7, 0.85}) {
            QTest::mouseMove(window, at(fraction));
            // Sampled right after each move with no wait, so a volume applied only on release
            // would fail.
            stored << vm.workspace().settings.standaloneAmbientVolume;
        }
        // Released where the last move ended, so the final volume should still equal the last
        // sample.
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(0.85));
        handleValue = slider->property("value").toDouble();
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(stored.size(), 4);
    for (int i = 1; i < stored.size(); ++i)
        QVERIFY2(stored[i] > stored[i - 1], "every move is written as it happens");
    // A lower bound, because the press may write as well as the four moves.
    QVERIFY(writes.count() >= 4);
    const double onDisk = f.store().loadWorkspace(false).settings.standaloneAmbientVolume;
    QCOMPARE(onDisk, handleValue);
    QCOMPARE(onDisk, stored.last());
    // A loose range around 0.85, as pixel rounding and the handle's own geometry can shift the
    // value a little.
    QVERIFY(onDisk > 0.7 && onDisk < 1.0);
}

QTEST_MAIN(ShutdownSettingsViewsTest)
// The soundscape's choices: the chosen one alone says it is selected (what a
// screen reader is told, through PelkAccessibility), and a click moves it.
void ShutdownSettingsViewsTest::chosenSoundscapeSaysSelected()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    vm.setActiveTab(TaskStudioTab::settings);
    ViewRequest request = studioViewRequest(vm, QStringLiteral("en"), QSize(1320, 1700));
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        QList<QQuickItem *> profiles;
        // A std::function, because the lambda has to call itself by name.
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName().startsWith(QLatin1String("profile-")))
                profiles << item;
            for (QQuickItem *each : item->childItems())
                collect(each);
        };
        collect(root);
        QVERIFY(profiles.size() > 1);
        // Reads the property anew on each call, so the retry after the click sees the current
        // choice.
        const auto chosen = [&] {
            QList<QQuickItem *> out;
            for (QQuickItem *each : std::as_const(profiles))
                if (each->property("selected").toBool())
                    out << each;
            return out;
        };
        QCOMPARE(chosen().size(), 1);
        // Picks a profile that is not chosen: the last if the first is chosen, otherwise the
        // first. It relies on the two size checks above.
        QQuickItem *other = profiles.first() == chosen().first() ? profiles.last() : profiles.first();
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneCentre(other));
        // Comparing the whole list also proves that the earlier choice has lost its selection.
        QTRY_COMPARE(chosen(), QList<QQuickItem *>{other});
    };
    PELK_VERIFY_VIEW(request);
}

#include "tst_shutdown_settings_views.moc"
