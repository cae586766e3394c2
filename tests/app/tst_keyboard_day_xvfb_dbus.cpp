// A day in PelkTask by keys alone, as a real process on a 1366 x 768 screen
// under a window manager (openbox), every key a real press through XTEST:
// the palette keeps Tab inside and, closed by Escape, opens again for the
// next task typed; the shutdown sheet takes the keyboard, rolls the day
// over from its own buttons and Ctrl+Shift+D closes it again; a maximised
// studio stays maximised through Ctrl+M and through Mini; the mini
// companion takes the keyboard and Ctrl+Shift+M in it brings the studio
// back. What each step did is read from the workspace file and the X server.
// PELK_TEST_WINDOW_MANAGER runs it under another window manager than
// openbox, e.g. "mutter --x11 --replace", "xfwm4 --compositor=off",
// "metacity" or "kwin_x11 --replace" (see WindowedAppRun.h).

#include "AppProcessProbe.h"
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include <QtTest>

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
const QString panelTitle = QStringLiteral("PelkTask");
// A caret blinking in a focused field changes this much of a still scene.
constexpr double caretBlink = 0.02;
// A sheet's dimmed backdrop over the whole scene changes it by far more than
// a toast or the focus ring moving do.
constexpr double sheetShown = 2.5;

using PelkTest::pressKeys;
using PelkTest::typeText;
using PelkTest::waitFor;

bool isStudio(const QString &title)
{
    return title == studioTitle;
}

bool isPanel(const QString &title)
{
    return title == panelTitle;
}

} // namespace

class TestKeyboardDay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = PelkTest::missingForWindowedApp(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QString failed = PelkTest::startWindowedDesktop(m_windowManager, m_eyes.isConnected(),
                                                              [this] { return m_eyes.hasWindowManager(); });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_windowManager.stop();
    }

    void aDayByKeysAlone()
    {
        QVERIFY(m_app.start({.channels = QProcess::ForwardedErrorChannel}));
        quint32 client = 0;
        QVERIFY2(waitFor([&] {
            client = m_eyes.findWindow(isStudio);
            return client && m_eyes.isManaged(client) && m_eyes.activeWindow() == client;
        }),
                 "the studio did not come up active");
        const QString workspace = m_app.home().workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };

        // Ctrl+K, Tab, Escape: the palette kept the focus, so Escape closes
        // it; the next Ctrl+K opens one that takes what is typed.
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+k")); }));
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+k")); }));
        QVERIFY(typeText(QStringLiteral("Zebra quartz ledger")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        const QString created = QStringLiteral("any(t['title']=='Zebra quartz ledger' for t in d['tasks'])");
        QVERIFY2(waitFor([&] { return fileSays(created) == QStringLiteral("True"); }),
                 "Ctrl+K, Tab, Escape, Ctrl+K and a title made no task");

        // Ctrl+Shift+D: the sheet has the keyboard, its second stop is the
        // rollover, Enter runs it.
        const QString dueDates = QStringLiteral("sorted((t['id'], t.get('dueDate')) for t in d['tasks'])");
        const QString before = fileSays(dueDates);
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+shift+d")); }));
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return fileSays(dueDates) != before; }),
                 "Ctrl+Shift+D, Tab, Tab, Enter did not roll the day over from the sheet");
        // Escape closes it; Ctrl+Shift+D opens it and closes it again.
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        const QImage closed = stillScene(client);
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+shift+d")); }));
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+d")));
        QVERIFY2(waitFor([&] {
            const double change = PelkTest::meanChannelDifference(m_eyes.grab(scene(client)), closed);
            return change >= 0 && change < sheetShown;
        }),
                 "Ctrl+Shift+D did not close the sheet it opened");

        // Maximised, minimised with Ctrl+M, restored by the window manager:
        // still maximised.
        m_eyes.maximise(client);
        QVERIFY2(waitFor([&] { return m_eyes.isMaximised(client); }), "the window manager did not maximise the studio");
        QVERIFY(pressKeys(QStringLiteral("ctrl+m")));
        QVERIFY2(waitFor([&] { return m_eyes.isIconic(client); }), "Ctrl+M left the studio as it was");
        m_eyes.activate(client);
        QVERIFY(waitFor([&] { return !m_eyes.isIconic(client) && m_eyes.activeWindow() == client; }));
        QVERIFY2(m_eyes.isMaximised(client), "Ctrl+M and back: the studio is no longer maximised");

        // Mini from the keyboard: the companion has the keyboard, and
        // Ctrl+Shift+M there brings the studio back, maximised still.
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        quint32 mini = 0;
        QVERIFY2(waitFor([&] { return (mini = m_eyes.findWindow(isPanel)) != 0 && !m_eyes.findWindow(isStudio); }),
                 "Ctrl+Shift+M showed no companion in the studio's place");
        QVERIFY2(waitFor([&] { return m_eyes.activeWindow() == mini; }), "the mini companion did not take the keyboard");
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        QVERIFY2(waitFor([&] {
            client = m_eyes.findWindow(isStudio);
            return client && m_eyes.activeWindow() == client;
        }),
                 "Ctrl+Shift+M in the companion did not bring the studio back");
        QVERIFY2(waitFor([&] { return m_eyes.isMaximised(client); }), "Mini and back: the studio is no longer maximised");
    }

private:
    quint32 scene(quint32 client) const
    {
        const QList<quint32> children = m_eyes.viewableChildren(client);
        return children.isEmpty() ? client : children.first();
    }

    // The studio's scene once two grabs a moment apart agree.
    QImage stillScene(quint32 client)
    {
        QImage look;
        waitFor([&] {
            look = m_eyes.grab(scene(client));
            QTest::qWait(200);
            const double change = PelkTest::meanChannelDifference(m_eyes.grab(scene(client)), look);
            return !look.isNull() && change >= 0 && change < caretBlink;
        });
        return look;
    }

    // Runs `act` and waits for the scene to change and come to rest: the
    // keys typed next go to what it opened.
    bool settledAfter(quint32 client, const std::function<bool()> &act)
    {
        const QImage before = stillScene(client);
        if (!act())
            return false;
        if (!waitFor([&] { return PelkTest::meanChannelDifference(m_eyes.grab(scene(client)), before) > caretBlink; }))
            return false;
        stillScene(client);
        return true;
    }

    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
};

QTEST_MAIN(TestKeyboardDay)
#include "tst_keyboard_day_xvfb_dbus.moc"
