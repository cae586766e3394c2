// The quick-capture view and the command palette drawn offscreen over the
// demo workspace: screenshots in English and Turkish (any QML warning
// fails), and both used as a person would, by clicks and key presses.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"

#include "presenters/TaskCommandPalettePresenter.h"
#include "presenters/TaskQuickCapturePresenter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;

namespace {

const QUrl kStudio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
const QUrl kCapture(QStringLiteral("qrc:/PelkTask/Views/TaskQuickCaptureView.qml"));

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
}

void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

ViewRequest viewRequest(const QUrl &url, TaskStudioViewModel &vm, const QString &language)
{
    ViewRequest request;
    request.url = url;
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = url == kStudio ? QSize(1320, 820) : QSize(620, 216);
    request.languages = {language};
    return request;
}

const QString kFullLine = QStringLiteral("Ship API cache #Backend @api @security !1 ~45m tomorrow 14:00 weekly");

} // namespace

class PaletteCaptureViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenshots_data();
    void screenshots();
    void captureTypedAndSaved();
    void paletteByKeysAndClicks();
};

void PaletteCaptureViewsTest::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}

void PaletteCaptureViewsTest::screenshots()
{
    QFETCH(QString, language);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();

    ViewRequest capture = viewRequest(kCapture, vm, language);
    capture.name = QStringLiteral("quick-capture");
    int chips = 0;
    capture.prepare = [&](QQuickItem *root, QQuickWindow *) {
        auto *ui = root->property("ui").value<QuickCaptureUIState *>();
        QVERIFY(ui);
        ui->setInputText(kFullLine);
        ui->setStartFocusImmediately(true);
        chips = root->property("presenter").value<TaskQuickCapturePresenter *>()->chips()->count();
    };
    PELK_VERIFY_VIEW(capture);
    QCOMPARE(chips, 7); // priority, estimate, project, two tags, due date, repetition

    vm.completeTask(demoTaskID(2)); // an undo entry heads the list
    vm.setPresentingCommandPalette(true);
    ViewRequest palette = viewRequest(kStudio, vm, language);
    palette.name = QStringLiteral("palette");
    int rows = 0;
    palette.prepare = [&](QQuickItem *root, QQuickWindow *) {
        auto *presenter = child<TaskCommandPalettePresenter>(root, "palettePresenter");
        QVERIFY(presenter);
        presenter->ui()->setQuery(QStringLiteral("go"));
        rows = presenter->rows()->count();
    };
    PELK_VERIFY_VIEW(palette);
    QVERIFY(rows > 6);
}

void PaletteCaptureViewsTest::captureTypedAndSaved()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    const qsizetype before = vm.workspace().tasks.size();
    ViewRequest request = viewRequest(kCapture, vm, QStringLiteral("en"));
    int dismissals = -1;
    QString fieldAfter;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        QSignalSpy dismissed(root, SIGNAL(dismissRequested()));
        auto *field = child<QQuickItem>(root, "captureField");
        auto *save = child<QQuickItem>(root, "captureSaveButton");
        QVERIFY(field && save);
        window->requestActivate();
        click(window, field);
        QVERIFY(field->hasActiveFocus());
        QVERIFY(!save->isEnabled());
        // Return on an empty line adds nothing and keeps the panel.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(dismissed.count(), 0);
        typeText(window, QStringLiteral("Water plants ~10m"));
        QVERIFY(save->isEnabled());
        click(window, save);
        dismissals = dismissed.count();
        fieldAfter = field->property("text").toString();
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(dismissals, 1);
    QCOMPARE(fieldAfter, QString());
    QCOMPARE(vm.workspace().tasks.size(), before + 1);
    QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Water plants"));
    QCOMPARE(vm.workspace().tasks.first().estimatedMinutes, 10);
}

void PaletteCaptureViewsTest::paletteByKeysAndClicks()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    ViewRequest request = viewRequest(kStudio, vm, QStringLiteral("en"));
    QStringList steps;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        window->requestActivate();
        const auto open = [&]() -> QQuickItem * {
            vm.setPresentingCommandPalette(true);
            QCoreApplication::processEvents();
            return child<QQuickItem>(root, "paletteSearchField");
        };

        // The header's search field has the keyboard when the palette opens.
        auto *headerSearch = child<QQuickItem>(root, "searchField");
        QVERIFY(headerSearch);
        click(window, headerSearch);
        QVERIFY(headerSearch->hasActiveFocus());

        // Keys only: the palette's field has the keyboard at once; typing
        // filters, Enter runs the top row, the palette closes and the keyboard
        // goes back to the header's field.
        QQuickItem *field = open();
        QVERIFY(field);
        QVERIFY(field->hasActiveFocus());
        typeText(window, QStringLiteral("board"));
        auto *presenter = child<TaskCommandPalettePresenter>(root, "palettePresenter");
        QVERIFY(presenter);
        QCOMPARE(presenter->ui()->query(), QStringLiteral("board"));
        QVERIFY(child<QQuickItem>(root, "paletteQuickAddRow")->isVisible());
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(vm.activeTabText(), QStringLiteral("board"));
        QVERIFY(!vm.isPresentingCommandPalette());
        QVERIFY(headerSearch->hasActiveFocus());
        QCOMPARE(headerSearch->property("text").toString(), QString());
        steps << QStringLiteral("enter");

        // Reopened: an empty query with the keyboard; Escape closes it and the
        // keyboard goes back.
        field = open();
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(field->hasActiveFocus());
        typeText(window, QStringLiteral("zzqx"));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!vm.isPresentingCommandPalette());
        QVERIFY(headerSearch->hasActiveFocus());
        steps << QStringLiteral("escape");

        // A row that opens another overlay keeps the keyboard there: the
        // closing palette gives nothing back over it.
        field = open();
        QVERIFY(field);
        typeText(window, QStringLiteral("shutdown"));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!vm.isPresentingCommandPalette());
        QVERIFY(vm.isPresentingDailyShutdown());
        auto *shutdownCard = child<QQuickItem>(root, "shutdownCard");
        QVERIFY(shutdownCard);
        // The sheet holds the keyboard: the focus is on it or inside it.
        QTRY_VERIFY(shutdownCard->hasActiveFocus() || shutdownCard->isAncestorOf(window->activeFocusItem()));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!vm.isPresentingDailyShutdown());
        // Gone once it has faded out; until then it lies over the palette.
        QTRY_VERIFY(!findNamed(root, QStringLiteral("shutdownCard")));
        steps << QStringLiteral("overlay");

        // The backdrop outside the card closes it.
        QVERIFY(open());
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 400));
        QVERIFY(!vm.isPresentingCommandPalette());
        steps << QStringLiteral("backdrop");

        // So does the ESC badge.
        QVERIFY(open());
        auto *esc = child<QQuickItem>(root, "paletteEscBadge");
        QVERIFY(esc);
        click(window, esc);
        QVERIFY(!vm.isPresentingCommandPalette());
        steps << QStringLiteral("badge");

        // A click on a row runs it.
        field = open();
        QVERIFY(field);
        click(window, field);
        typeText(window, QStringLiteral("matrix"));
        // The filtered list moves its rows into place at its next layout;
        // a click before that lands where the row was.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = child<QQuickItem>(root, "paletteRow:nav.matrix"))
                    && QRectF(QPointF(), window->size()).contains(centreOf(row)));
        click(window, row);
        QCOMPARE(vm.activeTabText(), QStringLiteral("matrix"));
        QVERIFY(!vm.isPresentingCommandPalette());
        steps << QStringLiteral("row");
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(steps, (QStringList{"enter", "escape", "overlay", "backdrop", "badge", "row"}));
    // Escape dropped the typed "zzqx" without creating anything.
    for (const PelkTaskItem &task : vm.workspace().tasks)
        QVERIFY(task.title != QStringLiteral("zzqx"));
}

QTEST_MAIN(PaletteCaptureViewsTest)
#include "tst_palette_capture_views.moc"
