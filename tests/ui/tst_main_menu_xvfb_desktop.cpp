// Real key presses (XTEST, through xdotool) on a private X server: Ctrl+Z
// undoes typing in the focused text field and runs the application's own
// undo once the focus is on a button.
#include "appshell/PelkAppMenuController.h"

#include "PelkMenuFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// Sends real key presses through the external xdotool program to a window on an X server and
// checks which of two undo targets Ctrl+Z reaches. initTestCase skips the whole run when the
// private server or the tool is absent. The test then moves the focus from a text field to a
// button and counts calls of the application's undo callback. main selects the platform plugin
// under the same environment condition that initTestCase checks.
class MainMenuXvfbTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    PelkLanguage m_language = PelkLanguage::en;

    void xdotool(const QStringList &arguments)
    {
        // A failed comparison returns from this helper alone: the test is marked as failed, but
        // the calling function goes on to its next wait.
        const PelkTest::ProcessResult result = PelkTest::runProcess(QStringLiteral("xdotool"), arguments);
        QCOMPARE(result.exitCode, 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("PELK_PRIVATE_X_SERVER") != "1")
            QSKIP("Needs a private X server: run through CTest with xvfb-run installed");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is needed (scripts/packages.txt)");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_dir.isValid());
        PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("lang.ini")), [] { return QStringList{"en"}; }});
    }

    void undoGoesToTheFieldOrToTheApplication()
    {
        // Declared before the controller, since the undo callback holds a reference to it and must
        // not outlive it.
        int undos = 0;
        PelkTest::MenuConfig c;
        c.editOverrides = PelkEditMenuOverrides{[&undos] { ++undos; }, [] { return true; }, {}, {}, {}, {}, {}, {}, {}};
        auto controller = c.build(m_language);

        QMainWindow window;
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        auto *field = new QLineEdit;
        auto *button = new QPushButton(QStringLiteral("Go"));
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(button);
        window.setCentralWidget(central);
        window.setMenuBar(controller->mainMenu());
        window.setWindowTitle(QStringLiteral("Studio"));
        window.resize(320, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, PelkTest::stateWaitMs));
        window.activateWindow();
        // Keys go to the window that holds the input focus, so it must be active before the first
        // one is sent.
        QVERIFY(QTest::qWaitForWindowActive(&window, PelkTest::stateWaitMs));

        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), PelkTest::stateWaitMs);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("plan")});
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("plan"), PelkTest::stateWaitMs);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
        // One Ctrl+Z empties the field because QLineEdit undoes uninterrupted typing as a single
        // step.
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QString(), PelkTest::stateWaitMs);
        // Gives a stray second delivery to the application time to arrive before the count is
        // read.
        QTest::qWait(100);
        QCOMPARE(undos, 0);

        button->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(button->hasFocus(), PelkTest::stateWaitMs);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
        QTRY_COMPARE_WITH_TIMEOUT(undos, 1, PelkTest::stateWaitMs);
        QTest::qWait(100);
        QCOMPARE(undos, 1);
        QCOMPARE(field->text(), QString());
    }
};

int main(int argc, char **argv)
{
    // The suite runs everything offscreen; this test wants the real X server.
    if (qgetenv("PELK_PRIVATE_X_SERVER") == "1")
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The platform variable is read while the application object is constructed, so it has to be
    // set before this.
    QApplication app(argc, argv);
    MainMenuXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_menu_xvfb_desktop.moc"
