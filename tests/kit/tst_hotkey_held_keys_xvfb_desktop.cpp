// A hot key's press holds the keyboard until the window it opens has it: a
// fast typist's letters, typed a few milliseconds after the press while the
// window manager is still to give that window the keyboard, reach it in
// order, none of them the window the user was typing in before.
//
// On the test's private X server with no window manager: a window of the
// test's has the keyboard; the press's action gives it to a second window
// only a while later, as a panel built on the press and activated by a window
// manager gets it. xdotool types as a user does (real XTEST presses).

#include "desktop/PelkHotkeyDescriptor.h"
#include "desktop/PelkX11HotkeySystem.h"

#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace {

struct Free {
    void operator()(void *p) const { std::free(p); }
};

// A bare X client with windows that record the letters typed into them.
class Typist {
public:
    Typist()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~Typist()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool connected() const { return !xcb_connection_has_error(m_connection); }

    xcb_window_t window(int x)
    {
        const xcb_window_t id = xcb_generate_id(m_connection);
        const quint32 values[] = {XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_screen->root, int16_t(x), 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, id);
        xcb_flush(m_connection);
        return id;
    }
    void giveKeyboard(xcb_window_t window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // The letters each window was handed so far, in order.
    void read()
    {
        while (std::unique_ptr<xcb_generic_event_t, Free> event{xcb_poll_for_event(m_connection)}) {
            if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
                continue;
            auto *press = reinterpret_cast<xcb_key_press_event_t *>(event.get());
            const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols, press->detail, 0);
            if (sym >= 'a' && sym <= 'z')
                typed[press->event] += QChar(char(sym));
        }
    }
    QHash<xcb_window_t, QString> typed;

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
};

} // namespace

class HotkeyHeldKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server resets once its last client goes: a connection of the
    // test's own for its whole run keeps the next row from meeting a reset.
    void initTestCase() { m_keeper = std::make_unique<Typist>(); }
    void cleanupTestCase() { m_keeper.reset(); }

    void lettersTypedAfterThePressReachTheWindowItOpens_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("keyboardMovesAfterMs");
        QTest::addColumn<QString>("expected");
        // The chord let go, then the title typed at once.
        QTest::newRow("after the chord") << QStringList{"key", "alt+super+t", "m", "a", "r", "k"} << 300 << "mark";
        // Letters typed while the chord's own T is still down go to the
        // grab's holder; they are handed on too.
        QTest::newRow("over the chord's key")
            << QStringList{"keydown", "alt+super+t", "key", "m", "a", "keyup", "t", "keyup", "alt+super", "key", "r", "k"}
            << 300 << "mark";
        // The keyboard never moves (the action opened nothing): held no
        // longer than the limit, then where the keyboard is.
        QTest::newRow("the keyboard never moves") << QStringList{"key", "alt+super+t", "m", "a"} << -1 << "";
    }

    void lettersTypedAfterThePressReachTheWindowItOpens()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, keyboardMovesAfterMs);
        QFETCH(QString, expected);
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            QSKIP("needs xdotool");
        Typist typist;
        QVERIFY(typist.connected());
        const xcb_window_t before = typist.window(10);
        typist.giveKeyboard(before);

        PelkX11HotkeySystem system;
        QVERIFY(system.isConnected());
        xcb_window_t opened = 0;
        int presses = 0;
        system.installHandler([&](const PelkHotkeyIdentity *) {
            ++presses;
            if (keyboardMovesAfterMs >= 0)
                QTimer::singleShot(keyboardMovesAfterMs, [&] {
                    opened = typist.window(300);
                    typist.giveKeyboard(opened);
                });
            return 0;
        });
        QVERIFY(system.registerHotKey(17, PelkHotkeyDescriptor::cmdOptionFlag, {1, 1}));

        // One xdotool call for the whole sequence, 12 ms between keys, as
        // one fast hand types it.
        QStringList args;
        QString verb;
        for (const QString &k : keys) {
            if (k == u"key" || k == u"keydown" || k == u"keyup") {
                verb = k;
                continue;
            }
            args << verb << k << QStringLiteral("sleep") << QStringLiteral("0.012");
        }
        QProcess typing;
        typing.start(xdotool, args);
        QVERIFY(typing.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, PelkTest::stateWaitMs));
        QCOMPARE(typing.exitCode(), 0);
        QVERIFY(QTest::qWaitFor([&] { return !system.isHoldingKeys() && (keyboardMovesAfterMs < 0 || opened); },
                                PelkTest::stateWaitMs));
        QCOMPARE(presses, 1);
        // What reached each window, once the server has handed everything on.
        const QString all = expected.isEmpty() ? QStringLiteral("ma") : expected;
        QVERIFY(QTest::qWaitFor(
            [&] {
                typist.read();
                return typist.typed.value(opened).size() + typist.typed.value(before).size() >= all.size();
            },
            PelkTest::stateWaitMs));
        if (opened) {
            QCOMPARE(typist.typed.value(opened), expected);
            QCOMPARE(typist.typed.value(before), QString());
        } else {
            QCOMPARE(typist.typed.value(before), all);
        }
    }

private:
    std::unique_ptr<Typist> m_keeper;
};

QTEST_GUILESS_MAIN(HotkeyHeldKeysTest)
#include "tst_hotkey_held_keys_xvfb_desktop.moc"
