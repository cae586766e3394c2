// Real grabs and real key presses: only ever against a private X server
// (tests/CMakeLists.txt runs this under xvfb-run and says so in the environment).

#include "desktop/PelkGlobalHotkeyManager.h"
#include "desktop/PelkPermissionCenter.h"

#include "TestSupport.h"

#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <sys/uio.h>

namespace {

constexpr quint32 kAltL = 0xffe9, kSuperL = 0xffeb, kShiftL = 0xffe1, kCapsLock = 0xffe5, kNumLock = 0xff7f;

// Presses keys through the XTEST extension, as a keyboard would; passive
// grabs only react to device input, not to sent events.
class FakeKeyboard {
public:
    FakeKeyboard()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const char name[] = "XTEST";
        xcb_query_extension_reply_t *reply =
            xcb_query_extension_reply(m_connection, xcb_query_extension(m_connection, sizeof name - 1, name), nullptr);
        if (reply && reply->present)
            m_opcode = reply->major_opcode;
        std::free(reply);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~FakeKeyboard()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool isUsable() const { return m_opcode != 0; }

    // Presses the keys in order and releases them in reverse, then waits
    // until the server has handled all of it.
    void chord(const QList<quint32> &keysyms)
    {
        for (quint32 keysym : keysyms)
            send(2, keysym);
        for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
            send(3, *it);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    void send(quint8 type, quint32 keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        QVERIFY(codes && *codes != XCB_NO_SYMBOL);
        // FakeInput: opcode, minor 2, length 9 words, type, detail, time, root, position, device.
        quint8 request[36] = {};
        request[0] = m_opcode;
        request[1] = 2;
        const quint16 words = 9;
        std::memcpy(request + 2, &words, sizeof words);
        request[4] = type;
        request[5] = codes[0];
        std::free(codes);
        iovec parts[3];
        parts[2].iov_base = request;
        parts[2].iov_len = sizeof request;
        xcb_protocol_request_t protocol = {1, nullptr, 0, 1};
        xcb_send_request(m_connection, XCB_REQUEST_RAW, parts + 2, &protocol);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    quint8 m_opcode = 0;
};

// One connection for the whole run: an X server resets when its last client
// leaves, and would refuse clients for a moment in between tests.
FakeKeyboard &keyboard()
{
    static FakeKeyboard instance;
    return instance;
}

// xdotool when installed, else our own XTEST requests.
void press(const QList<quint32> &keysyms, const QString &xdotoolName)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!xdotool.isEmpty()) {
        QCOMPARE(PelkTest::runProcess(xdotool, {QStringLiteral("key"), xdotoolName}).exitCode, 0);
        return;
    }
    QVERIFY(keyboard().isUsable());
    keyboard().chord(keysyms);
}

void pressOptionCommandT()
{
    press({kAltL, kSuperL, 't'}, QStringLiteral("alt+super+t"));
}

void pressShiftCommandA()
{
    press({kShiftL, kSuperL, 'a'}, QStringLiteral("shift+super+a"));
}

} // namespace

class HotkeysXvfbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pressRunsItsActionOnceOnTheMainThread();
    void lockKeysDoNotHideAPress_data();
    void lockKeysDoNotHideAPress();
    void unregisteredHotKeyFallsSilent();
    void permissionsAreGrantedOnX11();
};

void HotkeysXvfbTest::initTestCase()
{
    if (qgetenv("PELK_PRIVATE_X_SERVER") != "1")
        QSKIP("Needs a private X server: run through CTest with xvfb-run installed");
    QVERIFY(keyboard().isUsable());
}

void HotkeysXvfbTest::pressRunsItsActionOnceOnTheMainThread()
{
    PelkGlobalHotkeyManager manager;
    QList<QThread *> runs;
    int sentinel = 0;
    const auto id = manager.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag),
                                           [&] { runs << QThread::currentThread(); });
    QCOMPARE(id, std::optional<quint32>(1));
    // Ours already: refused, and the identifier is spent.
    QCOMPARE(manager.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag), [] {}), std::nullopt);
    {
        // Another client's: the server refuses the grab.
        PelkGlobalHotkeyManager other;
        QCOMPARE(other.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag), [] {}), std::nullopt);
        QCOMPARE(other.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdShiftFlag), [] {}), std::optional<quint32>(2));
    }
    QCOMPARE(manager.registerHotKey(PelkHotkeyDescriptor(0, PelkHotkeyDescriptor::cmdShiftFlag), [&] { ++sentinel; }),
             std::optional<quint32>(3));

    pressOptionCommandT();
    QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, PelkTest::stateWaitMs);
    QCOMPARE(runs.first(), QCoreApplication::instance()->thread());
    // A later press that is handled proves nothing further of the first one was pending.
    pressShiftCommandA();
    QTRY_COMPARE_WITH_TIMEOUT(sentinel, 1, PelkTest::stateWaitMs);
    QCOMPARE(runs.size(), 1);
    manager.unregisterAll();
}

void HotkeysXvfbTest::lockKeysDoNotHideAPress_data()
{
    QTest::addColumn<quint32>("lockKey");
    QTest::newRow("Caps Lock on") << kCapsLock;
    QTest::newRow("Num Lock on") << kNumLock;
}

void HotkeysXvfbTest::lockKeysDoNotHideAPress()
{
    QFETCH(quint32, lockKey);
    const QString name = lockKey == kCapsLock ? QStringLiteral("Caps_Lock") : QStringLiteral("Num_Lock");
    PelkGlobalHotkeyManager manager;
    int runs = 0;
    QVERIFY(manager.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag), [&] { ++runs; }));
    press({lockKey}, name);
    pressOptionCommandT();
    press({lockKey}, name);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, PelkTest::stateWaitMs);
}

void HotkeysXvfbTest::unregisteredHotKeyFallsSilent()
{
    PelkGlobalHotkeyManager manager;
    int runs = 0;
    int sentinel = 0;
    const auto id = manager.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag), [&] { ++runs; });
    QVERIFY(manager.registerHotKey(PelkHotkeyDescriptor(0, PelkHotkeyDescriptor::cmdShiftFlag), [&] { ++sentinel; }));
    manager.unregister(*id);
    pressOptionCommandT();
    pressShiftCommandA();
    QTRY_COMPARE_WITH_TIMEOUT(sentinel, 1, PelkTest::stateWaitMs);
    QCOMPARE(runs, 0);
    // The combination is free again for anyone.
    PelkGlobalHotkeyManager other;
    QVERIFY(other.registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag), [] {}));
}

void HotkeysXvfbTest::permissionsAreGrantedOnX11()
{
    QVERIFY(PelkPermissionCenter::isAccessibilityGranted(false));
    QVERIFY(PelkPermissionCenter::isScreenRecordingGranted());
}

QTEST_MAIN(HotkeysXvfbTest)
#include "tst_hotkeys_xvfb_desktop.moc"
