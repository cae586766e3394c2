// Title-bar metrics, the window configuration and the observer's rules, the
// views' access to the metrics, and what presses on an empty stretch of
// header do.

#include "design/PelkTitlebar.h"
#include "design/PelkTitlebarMetricsStore.h"
#include "design/PelkTitlebarObserver.h"
#include "design/PelkUnifiedTitlebarWindow.h"
#include "design/PelkWindowChrome.h"
#include "design/PelkWindowDragArea.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using Metrics = PelkUnifiedTitlebarMetrics;
using PressAction = PelkWindowDragArea::PressAction;

// Lets the enum travel through the data table as a column value.
Q_DECLARE_METATYPE(PressAction)
Q_DECLARE_METATYPE(PelkTitlebarDoubleClick::Action)

class TestTitlebar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected values are, in order, the leading clearance, the vertical centre of the
    // buttons, their bottom edge, the clearance from the top, and the full-screen flag.
    void measure_data()
    {
        QTest::addColumn<QList<QRectF>>("buttons");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<Metrics>("expected");

        // Buttons at the usual place: 12×12 (hit 14×16) at x 7.5, 27.5, 47.5, 6 from the top.
        const QRectF close(7.5, 6, 14, 16), minimise(27.5, 6, 14, 16), zoom(47.5, 6, 14, 16);
        // Zoom ends at 47.5 + 14 = 61.5; with the gap of 14 that is 75.5, rounded up to 76. The
        // centre is 6 + 8 = 14, the bottom 6 + 16 = 22, and the top clearance 22 + 14 = 36.
        QTest::newRow("three buttons") << QList<QRectF>{close, minimise, zoom} << false << Metrics(76, 14, 22, 36, false);
        // Minimise ends at 41.5, and 41.5 + 14 = 55.5 rounds up to 56.
        QTest::newRow("zoom hidden: minimise decides")
            << QList<QRectF>{close, minimise} << false << Metrics(56, 14, 22, 36, false);
        // Here 54.3 + 14 = 68.3 is the right edge, and 68.3 + 14 = 82.3 rounds up, not to the
        // nearest whole number. The top clearance is 20 + 14 = 34.
        QTest::newRow("right edge 68.3 + gap 14 rounds up to 83")
            << QList<QRectF>{QRectF(54.3, 4, 14, 16)} << false << Metrics(83, 12, 20, 34, false);
        QTest::newRow("no buttons: fallbacks 93, 26, 23, 37")
            << QList<QRectF>{} << false << Metrics(93, 26, 23, 37, false);
        // A zero width or a negative height makes a frame empty, and such a frame must not move
        // any edge.
        QTest::newRow("only empty frames count as no buttons")
            << QList<QRectF>{QRectF(10, 10, 0, 16), QRectF(30, 10, 14, -1)} << false << Metrics(93, 26, 23, 37, false);
        // The leading margin of 16 is used both from the left and from the top, and no button
        // bottom remains.
        QTest::newRow("full screen ignores the buttons")
            << QList<QRectF>{close, minimise, zoom} << true << Metrics(16, 26, 0, 16, true);
        // The first button's centre would be 10, the second's is 10 + 10 = 20. The second also
        // sets the edges: 27 + 14 + 14 = 55 on the left, 10 + 20 = 30 at the bottom and 30 + 14 =
        // 44 from the top.
        QTest::newRow("the last qualifying button decides the centre")
            << QList<QRectF>{QRectF(7, 2, 14, 16), QRectF(27, 10, 14, 20)} << false << Metrics(55, 20, 30, 44, false);
    }

    void measure()
    {
        QFETCH(QList<QRectF>, buttons);
        QFETCH(bool, fullScreen);
        QFETCH(Metrics, expected);
        QCOMPARE(Metrics::measure(buttons, fullScreen, Metrics::fullscreenLeadingMargin, Metrics::trafficLightGap),
                 expected);
    }

    void calculateFallbacks()
    {
        // The arguments are right edge, centre, bottom, full screen, full-screen leading, leading
        // gap and bottom gap. A measurement of zero counts as missing and gives way to its
        // fallback.
        QCOMPARE(Metrics::calculate(0, 0, 0, false, 16, 14, 14), Metrics(93, 26, 23, 37, false));
        // Negative measurements are treated like zero.
        QCOMPARE(Metrics::calculate(-3, -1, -2, false, 16, 14, 14), Metrics(93, 26, 23, 37, false));
        // Different gaps show which is used where: 68.3 + 14 = 82.3 becomes 83, and 22.5 + 10 =
        // 32.5 becomes 33. The bottom edge itself keeps its fraction.
        QCOMPARE(Metrics::calculate(68.3, 14, 22.5, false, 16, 14, 10), Metrics(83, 14, 22.5, 33, false));
        // Full screen discards the measured edges, and the passed leading of 20 appears as both
        // leading and top clearance.
        QCOMPARE(Metrics::calculate(68.3, 14, 22.5, true, 20, 14, 10), Metrics(20, 26, 0, 20, true));
        // Views outside any titled window read the environment's default.
        QCOMPARE(Metrics::environmentDefault(), Metrics(93, 26, 33, 37, false));
        QCOMPARE(Metrics::standardHeight, 52.0);
    }

    void linuxWindowsHaveNoButtonsToClear()
    {
        QWindow window;
        // Outside full screen the leading is still the passed margin of 16, not the fallback of 93
        // used when button frames are expected but absent.
        QCOMPARE(pelkMeasureTitlebarMetrics(&window, 16, 14), Metrics(16, 26, 0, 16, false));
        window.setWindowStates(Qt::WindowFullScreen);
        QCOMPARE(pelkMeasureTitlebarMetrics(&window, 20, 14), Metrics(20, 26, 0, 20, true));
    }

    void configureModes()
    {
        QWindow window;
        pelkConfigureUnifiedTitlebar(&window, PelkUnifiedTitlebarMode::unifiedHeader);
        QVERIFY(pelkHasUnifiedHeader(&window));
        QCOMPARE(window.property(pelkToolbarIdentifierProperty).toString(), u"com.quespoon.unifiedTitlebar");
        // Configuring the same mode twice must leave the header in place, since a window may be
        // configured repeatedly.
        pelkConfigureUnifiedTitlebar(&window, PelkUnifiedTitlebarMode::unifiedHeader);
        QVERIFY(pelkHasUnifiedHeader(&window));
        pelkConfigureUnifiedTitlebar(&window, PelkUnifiedTitlebarMode::fullHeightSidebar);
        QVERIFY(!pelkHasUnifiedHeader(&window));
        // Leaving the header mode removes the property altogether, rather than setting it to an
        // empty string.
        QVERIFY(!window.property(pelkToolbarIdentifierProperty).isValid());
        pelkConfigureUnifiedTitlebar(&window, PelkUnifiedTitlebarMode::unifiedHeader);
        QVERIFY(pelkHasUnifiedHeader(&window));

        // Another identifier is the application's own: the sidebar mode keeps
        // it, the header mode replaces it.
        QWindow own;
        own.setProperty(pelkToolbarIdentifierProperty, QStringLiteral("com.example.toolbar"));
        pelkConfigureUnifiedTitlebar(&own, PelkUnifiedTitlebarMode::fullHeightSidebar);
        QCOMPARE(own.property(pelkToolbarIdentifierProperty).toString(), u"com.example.toolbar");
        pelkConfigureUnifiedTitlebar(&own, PelkUnifiedTitlebarMode::unifiedHeader);
        QVERIFY(pelkHasUnifiedHeader(&own));
    }

    void observerAttachAndReport()
    {
        PelkTitlebarObserver observer;
        QList<Metrics> reports;
        // The callback captures the list by reference, so each report made during the test is
        // added to it.
        observer.onMetricsChange = [&](const Metrics &m) { reports << m; };

        observer.attach(nullptr);  // nothing observed: reports nothing
        QVERIFY(reports.isEmpty());

        QWindow first;
        first.resize(800, 600);
        // Attaching configures the window and reports at once; the first report is checked below
        // before any event is processed.
        observer.attach(&first);
        QVERIFY(pelkHasUnifiedHeader(&first));
        QCOMPARE(reports, QList<Metrics>{Metrics(16, 26, 0, 16, false)});
        // Gives a report queued by attach the chance to run; being equal to the last one, it must
        // not reach the callback.
        QCoreApplication::processEvents();  // the second report finds nothing new
        QCOMPARE(reports.size(), 1);

        // A resize that moves nothing is not reported again.
        first.resize(900, 700);
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 1);

        first.setWindowStates(Qt::WindowFullScreen);
        // Waits for the report, since the state change may reach the observer only through the
        // event loop.
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(reports.last(), Metrics(16, 26, 0, 16, true));
        first.setWindowStates(Qt::WindowNoState);
        QTRY_COMPARE(reports.size(), 3);
        QCOMPARE(reports.last().isFullScreen, false);

        // A changed mode reaches the window only when it is attached anew.
        observer.mode = PelkUnifiedTitlebarMode::fullHeightSidebar;
        // Attaching the window already observed does not configure it again, so the header stays
        // although the mode has changed.
        observer.attach(&first);
        QVERIFY(pelkHasUnifiedHeader(&first));
        QWindow second;
        // A different window is configured with the mode held at that moment, so it gets no
        // unified header.
        observer.attach(&second);
        QVERIFY(!pelkHasUnifiedHeader(&second));
        QCOMPARE(observer.observedWindow(), &second);

        // Leaving the window drops its observers.
        observer.attach(nullptr);
        QCOMPARE(observer.observedWindow(), nullptr);
        // The count is taken after detaching, so the state change that follows must add nothing to
        // it.
        const qsizetype before = reports.size();
        second.setWindowStates(Qt::WindowFullScreen);
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), before);

        // A changed full-screen leading shows in the next report at once.
        observer.attach(&second);
        // Setting the value does not report by itself. The second window is still in full screen
        // from the step above, so the new 24 shows as both leading and top clearance.
        observer.fullscreenLeading = 24;
        observer.report();
        QCOMPARE(reports.last(), Metrics(24, 26, 0, 24, true));
    }

    void storeChangesOnlyOnRealChanges()
    {
        PelkTitlebarMetricsStore store;
        QSignalSpy changed(&store, &PelkTitlebarMetricsStore::metricsChanged);
        // A fresh store already holds the default metrics, so setting them is no change.
        store.setMetrics(Metrics());
        QCOMPARE(changed.count(), 0);
        store.setMetrics(Metrics(16, 26, 0, 16, false));
        // Equal values are compared by content; only the first of these two calls may emit the
        // signal.
        store.setMetrics(Metrics(16, 26, 0, 16, false));
        QCOMPARE(changed.count(), 1);
    }

    void viewsReadTheWindowsMetrics()
    {
        QQmlEngine engine;
        // Lets the engine find the PelkKit.UI module among the compiled-in resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // One header bar sits inside the titlebar window item and another beside it, so the test
        // can tell whether metrics reach only the item's children or the whole window.
        component.setData(R"(
            import QtQuick
            import PelkKit.UI
            Item {
                width: 600; height: 400
                property alias header: header
                property alias sidebar: sidebar
                property alias outside: outside
                PelkUnifiedTitlebarWindow {
                    id: root
                    objectName: "root"
                    anchors.fill: parent
                    PelkUnifiedHeaderBar { id: header; width: parent.width }
                    PelkSidebarTitlebarClearance { id: sidebar; extraTop: 8 }
                }
                PelkUnifiedHeaderBar { id: outside; width: 100 }
            }
        )", QUrl(QStringLiteral("qrc:/tst_titlebar.qml")));
        // Compared as text so that a QML mistake is printed in the failure.
        QCOMPARE(component.errorString(), QString());

        // Before it is in a window, everything reads the defaults.
        std::unique_ptr<QObject> loose(component.create());
        QVERIFY(loose);
        QCOMPARE(loose->property("outside").value<QQuickItem *>()->property("leadingClearance").toDouble(), 93.0);
        // The default top clearance of 37 plus extraTop 8 gives 45.
        QCOMPARE(loose->property("sidebar").value<QQuickItem *>()->property("topClearance").toDouble(), 45.0);
        QCOMPARE(loose->property("header").value<QQuickItem *>()->height(), 52.0);

        QQuickView view;
        view.resize(600, 400);
        auto *rootItem = qobject_cast<QQuickItem *>(loose.get());
        // Entering the view's scene gives the items a window; the titlebar item configures that
        // window without any further call.
        rootItem->setParentItem(view.contentItem());
        QVERIFY(pelkHasUnifiedHeader(&view));
        auto *header = loose->property("header").value<QQuickItem *>();
        // The window's metrics may arrive a little later, so the first reading is retried and the
        // following ones can then be compared directly.
        QTRY_COMPARE(header->property("leadingClearance").toDouble(), 16.0);
        // The window's top clearance of 16 plus extraTop 8 gives 24.
        QCOMPARE(loose->property("sidebar").value<QQuickItem *>()->property("topClearance").toDouble(), 24.0);
        // Every item of the window reads the window's metrics.
        QCOMPARE(loose->property("outside").value<QQuickItem *>()->property("leadingClearance").toDouble(), 16.0);
    }

    void pressAction_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<PressAction>("expected");
        // How often the preference may be read: once for a double press and not at all otherwise,
        // so an ordinary drag does not wait for the desktop's settings.
        QTest::addColumn<int>("reads");

        QTest::newRow("single press drags") << 1 << "Minimize" << PressAction::startMove << 0;
        // A third press is no second double press; it starts a move like the first.
        QTest::newRow("triple press drags again") << 3 << "Minimize" << PressAction::startMove << 0;
        QTest::newRow("double, no preference") << 2 << "" << PressAction::toggleMaximized << 1;
        QTest::newRow("double, Maximize") << 2 << "Maximize" << PressAction::toggleMaximized << 1;
        QTest::newRow("double, Minimize") << 2 << "Minimize" << PressAction::minimize << 1;
        QTest::newRow("double, None") << 2 << "None" << PressAction::none << 1;
        // A value not listed falls back to maximising, as does an empty one; only None switches
        // the action off.
        QTest::newRow("double, unknown value") << 2 << "Shade" << PressAction::toggleMaximized << 1;
    }

    void pressAction()
    {
        QFETCH(int, clicks);
        QFETCH(QString, preference);
        QFETCH(PressAction, expected);
        QFETCH(int, reads);
        int asked = 0;
        // Counts its calls, so the test sees whether the preference was looked up, not just which
        // action came out.
        const auto reader = [&] {
            ++asked;
            return preference;
        };
        QCOMPARE(PelkWindowDragArea::pressAction(clicks, reader), expected);
        QCOMPARE(asked, reads);
    }

    void desktopPreference_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // The value comes in single quotes with a line end, as a settings command prints it; both
        // have to be stripped before it is matched.
        QTest::newRow("gnome toggle-maximize") << "gnome" << "'toggle-maximize'\n" << "Maximize";
        QTest::newRow("gnome toggle-maximize-vertically") << "gnome" << "'toggle-maximize-vertically'" << "Maximize";
        QTest::newRow("gnome minimize") << "gnome" << "'minimize'\n" << "Minimize";
        QTest::newRow("gnome none") << "gnome" << "'none'" << "None";
        QTest::newRow("gnome toggle-shade cannot be done here") << "gnome" << "'toggle-shade'" << "None";
        // Empty stays empty, meaning no preference, which differs from None: a double press then
        // maximises instead of doing nothing.
        QTest::newRow("gnome unreadable") << "gnome" << "" << "";
        QTest::newRow("kde Maximize") << "kde" << "Maximize" << "Maximize";
        QTest::newRow("kde Minimize") << "kde" << "Minimize" << "Minimize";
        QTest::newRow("kde Nothing") << "kde" << "Nothing" << "None";
        // An action that is known but not offered here maps to None, so the window does not do
        // something the user did not choose.
        QTest::newRow("kde Shade") << "kde" << "Shade" << "None";
        QTest::newRow("kde missing") << "kde" << "" << "";
    }

    void desktopPreference()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QString mapped = desktop == u"gnome" ? PelkTitlebarDoubleClick::fromGnome(value)
                                                   : PelkTitlebarDoubleClick::fromKde(value);
        QCOMPARE(mapped, expected);
    }

    void kdePreferenceFromKwinrc()
    {
        QTemporaryDir config;
        // Points the configuration directory at the temporary folder, so the user's own settings
        // are neither read nor changed.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        // In test mode QStandardPaths uses its own directories and would pass over the folder set
        // above.
        QStandardPaths::setTestModeEnabled(false);
        // With no kwinrc present the answer is empty, not an error.
        QCOMPARE(PelkTitlebarDoubleClick::readDesktopPreference(), QString());
        QFile kwinrc(config.path() + u"/kwinrc");
        QVERIFY(kwinrc.open(QIODevice::WriteOnly));
        kwinrc.write("[Windows]\nTitlebarDoubleClickCommand=Minimize\n");
        // Closing flushes the written text, so the read that follows sees the complete file.
        kwinrc.close();
        QCOMPARE(PelkTitlebarDoubleClick::readDesktopPreference(), u"Minimize");
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void clickCount_data()
    {
        // Times are in milliseconds, one per position; the expected list holds the click number
        // after each press.
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QList<int>>("expected");

        const QPointF p(100, 10);
        QTest::newRow("lone presses far apart in time")
            << QList<int>{0, 1000, 2000} << QList<QPointF>{p, p, p} << QList<int>{1, 1, 1};
        // The gaps are 200 and 190, both below the interval of 400, so the count keeps rising.
        QTest::newRow("double then triple within the interval")
            << QList<int>{0, 200, 390} << QList<QPointF>{p, p, p} << QList<int>{1, 2, 3};
        // A gap of exactly 400 already starts a new count.
        QTest::newRow("the interval is exclusive") << QList<int>{0, 400} << QList<QPointF>{p, p} << QList<int>{1, 1};
        QTest::newRow("too far apart on screen")
            << QList<int>{0, 100} << QList<QPointF>{p, p + QPointF(6, 0)} << QList<int>{1, 1};
        // The distance is judged for each axis separately and includes the limit: 5 across and 5
        // up pass, although the straight line is about 7.1.
        QTest::newRow("within the distance")
            << QList<int>{0, 100} << QList<QPointF>{p, p + QPointF(5, -5)} << QList<int>{1, 2};
    }

    void clickCount()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QList<int>, expected);
        // A new counter for each row, because it remembers the previous press.
        PelkTitlebarDoubleClick::ClickCounter counter;
        QList<int> counts;
        // The shift by 5000 keeps the first press from carrying the timestamp zero; 400 is the
        // interval and 5 the allowed distance.
        for (qsizetype i = 0; i < times.size(); ++i)
            counts << counter.press(quint64(times.at(i)) + 5000, positions.at(i), 400, 5);
        QCOMPARE(counts, expected);
    }
};

QTEST_MAIN(TestTitlebar)
#include "tst_titlebar.moc"
