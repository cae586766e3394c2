/*
 * Runs an X11DesktopSession against a private X server on which an in-process thread plays window
 * manager. The fixture maps two windows with the same pid and class, and the thread turns their
 * map events into client lists on the root window, where the session can find them. The tests then
 * set the active window, sample it, list applications and lock one. Lock requests travel back as
 * client messages, which the thread carries out and records. Everything crosses the X server
 * asynchronously, so most results that depend on another connection are polled with a timeout
 * instead of being read once.
 */
#include "TestSupport.h"
#include "desktop/X11DesktopSession.h"
#include "services/ActivitySamplerService.h"
#include "services/InstalledAppDiscoveryService.h"

#include <QtTest>

#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Passing 0 for only-if-exists makes the server create a missing atom, so a name works even if no
// other client has used it. A failed request yields XCB_ATOM_NONE. The reply is malloc'ed by xcb
// and must be freed here.
xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Just enough of a window manager for the tests: it keeps the client lists
// and the active window on the root, and carries out iconify and activation
// requests, the way a real one answers the messages of the session.
class FakeWindowManager {
public:
    // Construct this before mapping any window: it learns of clients from map events and never
    // queries windows that already exist. The atoms are interned before the thread starts, so the
    // loop can read the hash without a lock.
    FakeWindowManager()
    {
        m_c = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        for (const char *name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "WM_CHANGE_STATE",
                                 "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "PELK_FAKE_WM_STOP"})
            m_atoms.insert(QByteArray(name), intern(m_c, name));
        // This mask reports the mapping and destruction of the root's children, and also delivers
        // client messages that are sent to the root with the same mask.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        m_thread = std::thread([this] { loop(); });
    }
    // The thread blocks in xcb_wait_for_event, so it needs an event to wake up. A stop message
    // goes to the root over a second connection. m_c is closed after the join because the loop
    // uses it until then.
    ~FakeWindowManager()
    {
        xcb_client_message_event_t stop = {};
        stop.response_type = XCB_CLIENT_MESSAGE;
        stop.format = 32;
        stop.window = m_root;
        stop.type = m_atoms.value("PELK_FAKE_WM_STOP");
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        xcb_send_event(c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char *>(&stop));
        xcb_flush(c);
        m_thread.join();
        xcb_disconnect(c);
        xcb_disconnect(m_c);
    }
    // Returns a copy taken under the lock, since the test thread polls this while the loop may be
    // appending.
    QList<quint32> iconifyRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_iconified;
    }

private:
    // Rewrites both properties in full from m_clients. Both get the same sequence, the order of
    // first mapping, so a later window also counts as stacked higher. Runs on the loop thread.
    void publish()
    {
        for (const char *list : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"})
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, m_atoms.value(list), XCB_ATOM_WINDOW, 32,
                                uint32_t(m_clients.size()), m_clients.constData());
        xcb_flush(m_c);
    }
    void loop()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_c)) {
            // The top bit marks events made with SendEvent, as client messages are. Without the
            // mask, such a message arrives as 0xa1 and would not match XCB_CLIENT_MESSAGE, which
            // is 0x21.
            const uint8_t type = event->response_type & 0x7f;
            bool stop = false;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Override-redirect windows are not managed, so they stay out of the lists. The
                // contains check keeps a window that is unmapped and mapped again from being
                // listed twice.
                if (!map->override_redirect && !m_clients.contains(map->window)) {
                    m_clients.append(map->window);
                    publish();
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                // Destruction takes a window off the lists, but unmapping does not. An iconified
                // window therefore remains a listed client and can still be found and reported as
                // hidden.
                m_clients.removeAll(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
                publish();
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto *msg = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (msg->type == m_atoms.value("PELK_FAKE_WM_STOP")) {
                    // A flag rather than an immediate break, so that the event is still freed
                    // below.
                    stop = true;
                } else if (msg->type == m_atoms.value("WM_CHANGE_STATE") && msg->data.data32[0] == 3) {
                    // WM_STATE holds two values: the state, where 3 is iconic, and the icon
                    // window, where 0 means none.
                    const uint32_t iconic[2] = {3, 0};
                    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, msg->window, m_atoms.value("WM_STATE"),
                                        m_atoms.value("WM_STATE"), 32, 2, iconic);
                    const uint32_t hidden = m_atoms.value("_NET_WM_STATE_HIDDEN");
                    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, msg->window, m_atoms.value("_NET_WM_STATE"),
                                        XCB_ATOM_ATOM, 32, 1, &hidden);
                    xcb_unmap_window(m_c, msg->window);
                    xcb_flush(m_c);
                    // Recorded after the flush, so a test that sees the window here knows the
                    // property changes and the unmap have already been sent to the server.
                    std::lock_guard lock(m_mutex);
                    m_iconified.append(msg->window);
                } else if (msg->type == m_atoms.value("_NET_ACTIVE_WINDOW")) {
                    // The message names the window to activate in its window field. Publishing it
                    // on the root is the whole activation: nothing is raised or focused.
                    const uint32_t window = msg->window;
                    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, m_atoms.value("_NET_ACTIVE_WINDOW"),
                                        XCB_ATOM_WINDOW, 32, 1, &window);
                    xcb_flush(m_c);
                }
            }
            free(event);
            if (stop)
                break;
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    // Touched by the loop thread alone, hence no lock.
    QList<quint32> m_clients;
    // Guards m_iconified, which the loop writes and the test thread reads.
    mutable std::mutex m_mutex;
    QList<quint32> m_iconified;
    std::thread m_thread;
};

} // namespace

// The tests share one session and one pair of windows, and Qt Test runs the slots in declaration
// order. The locking test has to stay last because it leaves both windows iconified, while the
// earlier ones need the probe window visible.
class X11DesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noDisplayMeansUnavailable();
    void samplesTheFrontWindowTitleAndPid();
    void idleTimeGrowsWithoutInput();
    void discoveryListsTheRunningProbe();
    void lockedWindowsAreCoveredThenIconified();

private:
    xcb_window_t createWindow(const QByteArray &wmClass, const QByteArray &title, int x, int y, int w, int h);
    void makeActive(xcb_window_t w);

    std::unique_ptr<FakeWindowManager> m_wm;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    QString m_apps;
    std::unique_ptr<X11DesktopSession> m_session;
    xcb_window_t m_probe = 0;
    xcb_window_t m_small = 0;
};

void X11DesktopTest::initTestCase()
{
    // These tests overwrite root window properties and iconify windows, which would disturb a real
    // desktop. A skip here skips every test in the class.
    if (qgetenv("PELK_PRIVATE_X_SERVER") != "1")
        QSKIP("Needs a private X server: run through CTest with xvfb-run installed");
    m_c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_c));
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    // Must exist before the windows are created below, or their map events would be missed and the
    // client lists would stay empty.
    m_wm = std::make_unique<FakeWindowManager>();

    // The probe window's program is named by a desktop entry of this user.
    m_apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QVERIFY(QDir().mkpath(m_apps));
    QFile entry(m_apps + QStringLiteral("/org.example.PelkProbe.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Probe\nName[tr]=Sonda\nStartupWMClass=PelkProbe\n");
    entry.close();
    // With Turkish as the preferred language, the entry's name resolves to "Sonda" instead of
    // "Probe", which the later comparisons rely on.
    m_session = std::make_unique<X11DesktopSession>(QString(), QStringList{m_apps}, QStringList{QStringLiteral("tr")});
    QVERIFY(m_session->isAvailable());

    // The explicit length keeps the embedded NUL: 5 + 1 + 9 = 15 bytes, instance name then class
    // name. The class matches StartupWMClass in the entry. The title carries a dash and a check
    // mark in UTF-8 to exercise non-ASCII decoding.
    m_probe = createWindow(QByteArray("probe\0PelkProbe", 15), "Report \xe2\x80\x94 draft \xe2\x9c\x93", 10, 20, 300, 200);
    m_small = createWindow(QByteArray("probe\0PelkProbe", 15), "Palette", 400, 20, 50, 50);
    // Two windows of one process and class must count as a single application.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->runningApplications().size(), 1, PelkTest::stateWaitMs);
}

void X11DesktopTest::cleanupTestCase()
{
    // The window manager's destructor still needs a live server to deliver its stop message. m_c
    // stays null when initTestCase skipped, hence the check before disconnecting.
    m_session.reset();
    m_wm.reset();
    if (m_c)
        xcb_disconnect(m_c);
}

// All properties are set before the map request on the same connection, so a window is complete by
// the time the window manager hears of it and lists it.
xcb_window_t X11DesktopTest::createWindow(const QByteArray &wmClass, const QByteArray &title, int x, int y, int w, int h)
{
    const xcb_window_t win = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, win, m_root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, win, intern(m_c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The size plus one sends the terminating NUL too, as WM_CLASS is two NUL-terminated strings.
    // QByteArray guarantees that extra byte.
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size() + 1),
                        wmClass.constData());
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, win, intern(m_c, "_NET_WM_NAME"), intern(m_c, "UTF8_STRING"), 8,
                        uint32_t(title.size()), title.constData());
    xcb_map_window(m_c, win);
    xcb_flush(m_c);
    return win;
}

// Writes the root property directly instead of asking the window manager, so it can also clear it:
// XCB_WINDOW_NONE stands for no active window.
void X11DesktopTest::makeActive(xcb_window_t w)
{
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, intern(m_c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &w);
    xcb_flush(m_c);
}

// Uses its own session on a display number where no server is expected. Each query must then come
// back empty rather than fail, including the lock call.
void X11DesktopTest::noDisplayMeansUnavailable()
{
    X11DesktopSession nowhere(QStringLiteral(":4711"));
    QVERIFY(!nowhere.isAvailable());
    QCOMPARE(nowhere.runningApplications(), QList<RunningApplication>());
    QCOMPARE(ActivitySamplerService::sampleForeground(nowhere), std::nullopt);
    QCOMPARE(nowhere.windowList(), QList<DesktopWindow>());
    QCOMPARE(InstalledAppDiscoveryService::enforceLockOnRunningApps(
                 nowhere, {LockedAppEntry(QString(), QStringLiteral("Probe"), QString())}, AppLockEnforcementMode::shieldAndHide),
             QStringList());
}

void X11DesktopTest::samplesTheFrontWindowTitleAndPid()
{
    // Starting from no active window shows that the later snapshot comes from the activation and
    // not from leftover state.
    makeActive(XCB_WINDOW_NONE);
    QTRY_COMPARE_WITH_TIMEOUT(ActivitySamplerService::sampleForeground(*m_session), std::nullopt, PelkTest::stateWaitMs);
    makeActive(m_probe);
    std::optional<ForegroundSnapshot> snapshot;
    // Each retry assigns a fresh snapshot, so the comparisons below look at one that passed the
    // check.
    QTRY_VERIFY_WITH_TIMEOUT((snapshot = ActivitySamplerService::sampleForeground(*m_session)).has_value(), PelkTest::stateWaitMs);
    QCOMPARE(snapshot->appName, QStringLiteral("Sonda"));
    QCOMPARE(snapshot->bundleIdentifier, QStringLiteral("org.example.PelkProbe"));
    QCOMPARE(snapshot->windowTitle, QStringLiteral("Report \u2014 draft \u2713"));
    QVERIFY(snapshot->idleSeconds >= 0);
    const auto front = m_session->frontmostApplication();
    QVERIFY(front);
    QCOMPARE(front->pid(), qint32(getpid()));
    QVERIFY(front->isRegular);
    QVERIFY(!front->isShell);
    QCOMPARE(front->bundlePath, m_apps + QStringLiteral("/org.example.PelkProbe.desktop"));
}

// Depends on nothing sending input to the private server. The comparison is strict, so it is
// retried until the clock has visibly moved.
void X11DesktopTest::idleTimeGrowsWithoutInput()
{
    const double before = m_session->idleSeconds();
    QTRY_VERIFY2_WITH_TIMEOUT(m_session->idleSeconds() > before,
                              qPrintable(QStringLiteral("%1 then %2").arg(before).arg(m_session->idleSeconds())),
                              PelkTest::stateWaitMs);
}

void X11DesktopTest::discoveryListsTheRunningProbe()
{
    // The same program is found both as a desktop entry and as a running window, and must be
    // merged into one descriptor.
    const auto found = InstalledAppDiscoveryService::discoverInstalledAndRunningApps(*m_session, {m_apps}, {QStringLiteral("tr")});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first(), InstalledAppDescriptor(QStringLiteral("org.example.PelkProbe"), QStringLiteral("Sonda"),
                                                   m_apps + QStringLiteral("/org.example.PelkProbe.desktop"), true));
}

void X11DesktopTest::lockedWindowsAreCoveredThenIconified()
{
    // The identifier is in capitals on purpose: matching must ignore case, and the resulting
    // rectangles must carry the identifier as the lock entry spells it.
    const QList<LockedAppEntry> locked{LockedAppEntry(QStringLiteral("ORG.EXAMPLE.PELKPROBE"), QStringLiteral("Probe"), QString())};
    // Front to back, only the one big enough, flipped to a bottom-left origin.
    const double height = m_session->primaryScreenHeight();
    QVERIFY(height > 0);
    // The window's top is at 20 and it is 200 high, so its bottom edge lies at 220 from the top.
    // On a screen 768 high, the flipped y is 768 - 220 = 548. The 50 by 50 palette is left out.
    QCOMPARE(InstalledAppDiscoveryService::visibleWindowsForLockedApps(*m_session, locked),
             (QList<LockedWindowRect>{LockedWindowRect(m_probe, qint32(getpid()), QStringLiteral("ORG.EXAMPLE.PELKPROBE"),
                                                       QStringLiteral("Probe"), QRectF(10, height - 220, 300, 200),
                                                       std::nullopt)}));

    makeActive(m_probe);
    // The name appears once although two windows are affected. The palette, too small to be
    // covered, must still be iconified.
    QCOMPARE(InstalledAppDiscoveryService::enforceLockOnRunningApps(*m_session, locked, AppLockEnforcementMode::shieldAndHide),
             QStringList{QStringLiteral("Probe")});
    QTRY_VERIFY_WITH_TIMEOUT(m_wm->iconifyRequests().contains(m_probe) && m_wm->iconifyRequests().contains(m_small), PelkTest::stateWaitMs);
    // The session sees the new state through the server, so this needs its own wait even after
    // both requests were recorded. Once hidden, no window is left to cover.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isHidden(m_session->runningApplications().first()), PelkTest::stateWaitMs);
    QCOMPARE(InstalledAppDiscoveryService::visibleWindowsForLockedApps(*m_session, locked), QList<LockedWindowRect>());
}

QTEST_GUILESS_MAIN(X11DesktopTest)
#include "tst_x11desktop_xvfb_desktop.moc"
