// The ready-made activation delegate: its launch line, which window it brings
// forward, and the reopen request.

#include "appshell/PelkAppActivationDelegate.h"
#include "design/PelkDraggableFloatingPanel.h"

#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>

// Each slot builds its own windows and delegate. What outlives a slot is process-wide: the data
// folder variable and the main bundle set in launchIsLogged.
class TestActivationDelegate : public QObject {
    Q_OBJECT

    QTemporaryDir m_dataHome;

private Q_SLOTS:
    void initTestCase()
    {
        // The log lands in a data folder of this run's own.
        QVERIFY(m_dataHome.isValid());
        // QTest runs initTestCase before the other slots, so the variable is in place before
        // launchIsLogged asks for the shared logger.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    }

    void launchMessage_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("expected");

        const QVariantMap versions{{"CFBundleShortVersionString", "2.4.1"}, {"CFBundleVersion", "311"}};
        QVariantMap both = versions;
        both.insert("CFBundleDisplayName", "Pelk Task");
        both.insert("CFBundleName", "PelkTask");
        QVariantMap nameOnly = versions;
        nameOnly.insert("CFBundleName", "PelkTask");
        // The number 42 would convert to the text "42" if asked for as a string. The row expects
        // "PelkTask" instead, so a value of the wrong type must count as missing.
        QVariantMap displayNotText = nameOnly;
        displayNotText.insert("CFBundleDisplayName", 42);

        QTest::newRow("display name first") << both << "Pelk Task v2.4.1 (311) launched (Test OS 1)";
        QTest::newRow("bundle name without a display name") << nameOnly << "PelkTask v2.4.1 (311) launched (Test OS 1)";
        QTest::newRow("a display name that is not text") << displayNotText
                                                          << "PelkTask v2.4.1 (311) launched (Test OS 1)";
        // An empty bundle exercises every fallback at once: the passed process name, 1.0.0 and
        // 100.
        QTest::newRow("neither: the process name, fallback version")
            << QVariantMap{} << "probe-process v1.0.0 (100) launched (Test OS 1)";
    }

    void launchMessage()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, expected);
        // Process name and system name are passed in, which keeps the expected text the same on
        // every machine.
        QCOMPARE(PelkAppActivationDelegate::launchMessage(PelkBundle(info), QStringLiteral("probe-process"),
                                                          QStringLiteral("Test OS 1")),
                 expected);
    }

    void launchIsLogged()
    {
        // The main bundle has to be replaced before the launch call, because the expected line
        // carries this name and these versions.
        PelkBundle::setMain(PelkBundle({{"CFBundleName", "ActivationProbe"},
                                        {"CFBundleShortVersionString", "3.0.0"},
                                        {"CFBundleVersion", "7"}}));
        PelkAppActivationDelegate delegate;
        delegate.applicationDidFinishLaunching();
        const QList<PelkLogEntry> entries =
            PelkAppLogger::shared(QStringLiteral("ActivationProbe")).recentEntries(10, PelkLogLevel::debug);
        // Asking for up to ten entries from debug level upwards lets a second or lower-level line
        // show up as a wrong count.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, PelkLogLevel::info);
        QCOMPARE(entries.first().category, u"lifecycle");
        QCOMPARE(entries.first().message,
                 u"ActivationProbe v3.0.0 (7) launched (" + QSysInfo::prettyProductName() + u')');
    }

    void mainWindowChoice()
    {
        PelkDraggableFloatingPanel panel;           // a panel, created first
        QWindow tool;
        tool.setFlags(Qt::Tool);
        QWindow popup;
        popup.setFlags(Qt::Popup);
        QWindow parentless;
        QWindow child;
        child.setParent(&parentless);
        // None of the three qualifies: a floating panel, a tool window and a popup are all passed
        // over, which leaves null rather than a poor substitute.
        QCOMPARE(PelkAppActivationDelegate::mainWindow({&panel, &tool, &popup}), nullptr);
        QCOMPARE(PelkAppActivationDelegate::mainWindow({}), nullptr);
        QWindow studio, later;
        // The child is skipped because it has a parent. Both studio and later qualify, so the
        // result also shows that the earlier one in the list wins.
        QCOMPARE(PelkAppActivationDelegate::mainWindow({&panel, &tool, &popup, &child, &studio, &later}), &studio);
    }

    void bringsTheMainWindowForward()
    {
        PelkDraggableFloatingPanel panel;
        panel.show();
        QWindow studio;
        studio.resize(300, 200);
        studio.show();
        // Showing is asynchronous, so the test waits for the window to be on screen before
        // minimizing it.
        QVERIFY(QTest::qWaitForWindowExposed(&studio));
        studio.showMinimized();
        QVERIFY(studio.windowStates() & Qt::WindowMinimized);
        PelkAppActivationDelegate::bringStudioWindowToFront();
        // No state flags may remain, so the window is back at its normal size and not merely
        // unminimized.
        QCOMPARE(studio.windowStates(), Qt::WindowNoState);
        QVERIFY(QTest::qWaitForWindowActive(&studio));
        QVERIFY(!panel.isActive());
    }

    void reopen()
    {
        PelkAppActivationDelegate delegate;
        QSignalSpy reopen(&delegate, &PelkAppActivationDelegate::pelkReopenStudioWindow);
        QWindow studio;
        studio.resize(300, 200);
        // With no visible windows reported, the delegate emits the signal and leaves showing a
        // window to whoever listens.
        QVERIFY(delegate.handleReopen(false));
        QCOMPARE(reopen.count(), 1);
        QVERIFY(!studio.isVisible());  // no window touched

        // With visible windows reported, the delegate shows the window itself. The count staying
        // at 1 proves that the signal is not sent as well.
        QVERIFY(delegate.handleReopen(true));
        QCOMPARE(reopen.count(), 1);
        QVERIFY(studio.isVisible());
    }
};

// The tests create real windows, so they need the GUI application object that this macro sets up.
QTEST_MAIN(TestActivationDelegate)
#include "tst_activation_delegate.moc"
