// The shell's hosted views on the demo fixture, offscreen in English and
// Turkish: each loads and draws without a QML warning and is saved as
// shell-<view>-<language>.png for people to look at; the studio also while
// its first read is held, with a capture made meanwhile.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"

#include "controllers/TaskSurfaceRoots.h"

#include <QAccessible>
#include <QtTest>

class TestShellViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void views_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("studio") << TaskSurfaceRoots::studio() << "shell-studio" << QSize(1320, 820);
        QTest::newRow("capture") << TaskSurfaceRoots::quickCapture() << "shell-capture" << QSize(620, 216);
        QTest::newRow("mini") << TaskSurfaceRoots::miniCompanion() << "shell-mini" << QSize(318, 356);
        QTest::newRow("popover") << TaskSurfaceRoots::popover() << "shell-popover" << QSize(340, 430);
    }
    void views()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        PelkTest::StudioFixture fixture;
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            fixture.viewModel().setLanguageCode(language);
            PelkTest::ViewRequest request;
            request.url = url;
            request.name = name;
            request.size = size;
            request.languages = {language};
            request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&fixture.viewModel())}};
            PELK_VERIFY_VIEW(request);
        }
    }

    void studioWhileReading()
    {
        // A capture made in each language before the read comes back, so
        // that its toast is in the language of the picture too.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            PelkTest::StudioFixture::Options options;
            options.storeOnCallerThread = false;
            options.createViewModel = false;
            PelkTest::StudioFixture fixture(options);
            fixture.storeGate->close();
            TaskStudioViewModel &vm = fixture.createViewModel();
            vm.setLanguageCode(language);
            QTRY_VERIFY_WITH_TIMEOUT(fixture.storeGate->holding(), PelkTest::stateWaitMs);
            QVERIFY(vm.quickAddTask(QStringLiteral("Captured before the read"), TaskStatus::todo, true));
            PelkTest::ViewRequest request;
            request.url = TaskSurfaceRoots::studio();
            request.name = QStringLiteral("shell-studio-reading");
            request.size = QSize(1320, 820);
            request.languages = {language};
            request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
            const QString said = language == QStringLiteral("en") ? QStringLiteral("Reading your tasks…")
                                                                   : QStringLiteral("Görevleriniz okunuyor…");
            request.prepare = [&](QQuickItem *root, QQuickWindow *) {
                auto *reading = PelkTest::child<QQuickItem>(root, "readingIndicator");
                QVERIFY(reading);
                QVERIFY(reading->isVisible());
                // What a screen reader reads of it, as it reads the header.
                QAccessibleInterface *told = QAccessible::queryAccessibleInterface(reading);
                QVERIFY(told);
                QCOMPARE(told->text(QAccessible::Name), said);
            };
            PELK_VERIFY_VIEW(request);
            fixture.storeGate->open();
            QTRY_VERIFY_WITH_TIMEOUT(vm.workspaceLoaded() && !vm.storeBusy(), PelkTest::stateWaitMs);
        }
    }
};

QTEST_MAIN(TestShellViews)
#include "tst_shell_views.moc"
