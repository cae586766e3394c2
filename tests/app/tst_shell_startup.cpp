// Start-up on the demo fixture: what waits in the command file, how old it
// is and the menu-bar-only setting decide whether the studio shows.

#include "ShellFixture.h"

#include "controllers/MenuBarTaskController.h"
#include "controllers/TaskStudioWindowController.h"
#include "shell/PelkTaskRenderer.h"

#include "foundation/PelkLogEntry.h"

#include <QtTest>

using PelkTest::ShellFixture;

class TestShellStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendererFollowsTheMachine_data()
    {
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<QString>("mesaSoftware");
        QTest::addColumn<QStringList>("renderNodes");
        QTest::addColumn<bool>("software");
        const QStringList gpu{QStringLiteral("renderD128")};
        QTest::newRow("no GPU") << QString() << QString() << QString() << QStringList() << true;
        QTest::newRow("a GPU") << QString() << QString() << QString() << gpu << false;
        QTest::newRow("a GPU, Mesa told to draw in software") << QString() << QString() << "1" << gpu << true;
        QTest::newRow("a GPU, Mesa software off") << QString() << QString() << "0" << gpu << false;
        QTest::newRow("no GPU, backend chosen") << "rhi" << QString() << QString() << QStringList() << false;
        QTest::newRow("no GPU, OpenGL chosen") << QString() << "opengl" << QString() << QStringList() << false;
    }

    void rendererFollowsTheMachine()
    {
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(QString, mesaSoftware);
        QFETCH(QStringList, renderNodes);
        QFETCH(bool, software);
        QCOMPARE(PelkTaskRenderer::prefersSoftware({quickBackend, rhiBackend, mesaSoftware, renderNodes}), software);
    }

    void startUpDecidesTheStudio_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("menuBarOnly");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("studio");
        QTest::newRow("nothing waiting") << QString() << 0 << false << false << true;
        QTest::newRow("nothing waiting, menu bar only") << QString() << 0 << true << false << false;
        const QStringList silentKinds{"taskOpenMiniCompanion", "taskDockFocusHUD", "taskOpenQuickCapture",
                                      "taskCompleteTask", "taskRefreshFromFocus"};
        for (const QString &kind : silentKinds) {
            for (int age : {24, 26}) {
                for (bool menuBarOnly : {false, true}) {
                    QTest::addRow("%s %ds%s", qPrintable(kind), age, menuBarOnly ? " menu-bar-only" : "")
                        << kind << age << menuBarOnly << (age == 24) << (age == 26 && !menuBarOnly);
                }
            }
        }
        for (const QString &kind : {QStringLiteral("taskSelectTask"), QStringLiteral("taskOpenToday")}) {
            for (int age : {24, 26}) {
                for (bool menuBarOnly : {false, true})
                    QTest::addRow("%s %ds%s", qPrintable(kind), age, menuBarOnly ? " menu-bar-only" : "")
                        << kind << age << menuBarOnly << false << !menuBarOnly;
            }
        }
    }
    void startUpDecidesTheStudio()
    {
        QFETCH(QString, kind);
        QFETCH(int, age);
        QFETCH(bool, menuBarOnly);
        QFETCH(bool, silent);
        QFETCH(bool, studio);
        ShellFixture shell;
        shell.viewModel().updateSettings([&](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = menuBarOnly; });
        if (!kind.isEmpty())
            shell.leaveCommand(*PelkSuiteCommandKind::fromRaw(kind), age);
        shell.launch();
        QCOMPARE(shell.delegate().launchedSilentlyForMini(), silent);
        QCOMPARE((shell.delegate().studioWindowController()->isVisible()), studio);
        // Start-up only peeks: the listener takes the command later.
        QCOMPARE(QFile::exists(shell.bus().commandFilePath(PelkSuiteApp::pelkTask)), !kind.isEmpty());
        QVERIFY(shell.delegate().isListeningForCommands());
        QCOMPARE(shell.hotkeys->registered, (QList<QPair<quint32, quint32>>{{17u, 2304u}}));
        QVERIFY(shell.delegate().menuBarController()->statusItem());
    }

    void startUpLogsTheLaunch()
    {
        ShellFixture shell;
        shell.leaveCommand(PelkSuiteCommandKind::taskDockFocusHUD, 3);
        shell.launch();
        const QList<PelkLogEntry> entries = shell.studio().logger().recentEntries(50, PelkLogLevel::info);
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const PelkLogEntry &e) {
            return e.category == QStringLiteral("lifecycle")
                && e.message == QStringLiteral("PelkTask v1.2.3 (45) launched (pelkFocusInstalled=false, silentMini=true)");
        }));
    }

};

QTEST_MAIN(TestShellStartup)
#include "tst_shell_startup.moc"
