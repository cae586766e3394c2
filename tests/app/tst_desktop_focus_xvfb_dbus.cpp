// Where the real PelkTask meets the window manager (openbox, or the one
// PELK_TEST_WINDOW_MANAGER names): a second start made from a terminal or a
// script, while the user types into another program, must not take the
// keyboard from it. The window manager refuses to activate a window for a
// request older than the user's last input elsewhere; the studio then asks
// for attention and the keys the user types go on reaching the program they
// look at, never a studio that stays minimised or hidden behind it. A start
// handed a launcher's activation token or startup id comes forward with
// the keyboard. Every key is a real press through XTEST; what the keys did
// is read back from the workspace file and the X server.

#include "AppProcessProbe.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include <QtTest>

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");

using PelkTest::pressKeys;
using PelkTest::typeText;
using PelkTest::waitFor;

} // namespace

class TestDesktopFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELK_START_WINDOWED_DESKTOP(m_windowManager, m_eyes);
        QVERIFY(m_app.start({.channels = QProcess::ForwardedErrorChannel}));
        QVERIFY2(waitFor([&] {
            m_studio = m_eyes.findWindow([](const QString &title) { return title == studioTitle; });
            return m_studio && m_eyes.isManaged(m_studio) && m_eyes.activeWindow() == m_studio;
        }),
                 "the studio did not come up active");
        m_other = m_eyes.addOtherProgram(QStringLiteral("A terminal"));
        QVERIFY2(waitFor([&] { return m_eyes.isManaged(m_other); }), "the window manager did not frame the other program");
    }

    void cleanupTestCase()
    {
        if (m_started)
            qInfo("the keyboard landed in a hidden studio %d of %d", m_landed, m_started);
        m_app.stop();
        m_windowManager.stop();
    }

    // Each row: where the studio is when the user, typing in another
    // program, starts PelkTask again; what the start was handed to pass on.
    void aSecondStartLeavesTheKeyboardWhereTheUserIs_data()
    {
        QTest::addColumn<bool>("minimised"); // else behind the other program
        QTest::addColumn<QString>("handedOn");
        // The user clicks back into the other program as soon as the studio
        // shows or asks for attention, before it could settle.
        QTest::addColumn<bool>("backAtOnce");
        QTest::newRow("minimised, from a terminal") << true << QString() << false;
        QTest::newRow("behind another program, from a terminal") << false << QString() << false;
        QTest::newRow("minimised, from a terminal, the user back at once") << true << QString() << true;
        QTest::newRow("behind another program, the user back at once") << false << QString() << true;
        QTest::newRow("minimised, with an activation token")
            << true << QStringLiteral("XDG_ACTIVATION_TOKEN") << false;
        QTest::newRow("behind another program, with a launcher's startup id")
            << false << QStringLiteral("DESKTOP_STARTUP_ID") << false;
    }

    void aSecondStartLeavesTheKeyboardWhereTheUserIs()
    {
        QFETCH(bool, minimised);
        QFETCH(QString, handedOn);
        QFETCH(bool, backAtOnce);
        const QString workspace = m_app.home().workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };
        static int round = 0;
        ++round;

        // The studio forward with the keyboard, then put where the row says.
        m_eyes.activate(m_studio);
        QVERIFY2(waitFor([&] {
            return m_eyes.activeWindow() == m_studio && !m_eyes.isIconic(m_studio) && m_eyes.hasKeyboard(m_studio);
        }),
                 "the studio did not come forward with the keyboard for a pager's request");
        if (minimised) {
            QVERIFY(pressKeys(QStringLiteral("ctrl+m")));
            QVERIFY2(waitFor([&] { return m_eyes.isIconic(m_studio); }), "Ctrl+M left the studio as it was");
        }
        // The user works in the other program, and typed into it just now.
        m_eyes.activate(m_other);
        QVERIFY2(waitFor([&] { return m_eyes.activeWindow() == m_other && m_eyes.hasKeyboard(m_other); }),
                 "the other program did not take the keyboard");
        m_eyes.markUsedNow(m_other);

        QProcess second;
        QProcessEnvironment environment = m_app.process().processEnvironment();
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        const quint32 pressed = m_eyes.serverTime();
        const QString id = QStringLiteral("launcher-%1_TIME%2").arg(round).arg(pressed);
        if (!handedOn.isEmpty())
            environment.insert(handedOn, id);
        m_eyes.listenToLaunchers();
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(PelkTest::appPath(), {});
        QVERIFY(second.waitForFinished(PelkTest::stateWaitMs));
        QCOMPARE(second.exitCode(), 0);

        if (!handedOn.isEmpty()) {
            // The user's own press, passed on: the studio comes forward with
            // the keyboard, and the launcher hears the start is done.
            QVERIFY2(waitFor([&] {
                return m_eyes.activeWindow() == m_studio && !m_eyes.isIconic(m_studio) && m_eyes.hasKeyboard(m_studio);
            }),
                     "a start handed the user's press did not bring the studio forward with the keyboard");
            const QString done = QStringLiteral("remove: ID=\"%1\"").arg(id);
            QVERIFY2(waitFor([&] { return m_eyes.launcherMessages().contains(done); }),
                     qPrintable(m_eyes.launcherMessages().join(u'|')));
            return;
        }

        // Refused: the studio asks for attention; or, where the window
        // manager lets it come forward, it is shown and active.
        QVERIFY2(waitFor([&] {
            return m_eyes.demandsAttention(m_studio)
                || (m_eyes.activeWindow() == m_studio && !m_eyes.isIconic(m_studio));
        }),
                 "the second start neither brought the studio forward nor had it ask for attention");
        if (backAtOnce) {
            m_eyes.activate(m_other);
            const bool back = waitFor([&] { return m_eyes.activeWindow() == m_other && m_eyes.hasKeyboard(m_other); });
            if (!back) {
                ++m_started;
                ++m_landed;
            }
            QVERIFY2(back, "the studio kept the keyboard from the program the user went back to");
        }
        // Openbox restores a minimised window that asks to be mapped as the
        // user's own request: shown and active, the keyboard is its to have.
        if (m_eyes.activeWindow() == m_studio && !m_eyes.isIconic(m_studio)) {
            QVERIFY2(waitFor([&] { return m_eyes.hasKeyboard(m_studio); }),
                     "the studio came forward active without the keyboard");
            return;
        }

        // What the user types next was meant for the program in front.
        const QString typed = QStringLiteral("Unseen %1").arg(round);
        QVERIFY(typeText(typed));
        QVERIFY(pressKeys(QStringLiteral("ctrl+k")));
        QVERIFY(typeText(typed));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        ++m_started;
        const bool stolen = !m_eyes.hasKeyboard(m_other);

        // The studio brought forward by the user: what is typed now is
        // handled after anything typed before, so once it is in the file
        // the earlier keys are too, had they reached the studio.
        m_eyes.activate(m_studio);
        QVERIFY2(waitFor([&] {
            return m_eyes.activeWindow() == m_studio && !m_eyes.isIconic(m_studio) && m_eyes.hasKeyboard(m_studio);
        }),
                 "the studio did not come forward for a pager's request");
        const QString seen = QStringLiteral("Seen %1").arg(round);
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY(pressKeys(QStringLiteral("ctrl+k")));
        QVERIFY(typeText(seen));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        const QString titled = QStringLiteral("any(t['title'].startswith('%1') for t in d['tasks'])");
        QVERIFY2(waitFor([&] { return fileSays(titled.arg(seen)) == QStringLiteral("True"); }),
                 "Ctrl+K and a title typed into the studio in front made no task");
        const bool landed = fileSays(titled.arg(typed)) == QStringLiteral("True");
        if (landed || stolen)
            ++m_landed;
        QVERIFY2(!stolen, "the second start took the keyboard from the program the user works in");
        QVERIFY2(!landed, "keys typed into another program made a task in the hidden studio");
    }

private:
    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
    quint32 m_studio = 0;
    quint32 m_other = 0;
    int m_started = 0;
    int m_landed = 0;
};

QTEST_MAIN(TestDesktopFocus)
#include "tst_desktop_focus_xvfb_dbus.moc"
