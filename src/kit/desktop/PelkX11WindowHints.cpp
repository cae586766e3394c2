#include "desktop/PelkX11WindowHints.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QShowEvent>
#include <QVariant>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <array>
#include <cstdlib>
#include <vector>

namespace PelkX11WindowHints {
namespace {

xcb_connection_t *connection()
{
    if (!isAvailable())
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(geometry);
    return root;
}

// Whether the server sends keys to `window` or a window inside it.
bool holdsKeyboard(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t at = focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(focus);
    for (int depth = 0; at != XCB_WINDOW_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 16; ++depth) {
        if (at == window)
            return true;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr);
        const xcb_window_t parent = tree && tree->parent != tree->root ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        at = parent;
    }
    return false;
}

// What a client message carries: five 32-bit words (a request to the window
// manager) or 20 bytes of text (a startup message to a launcher).
xcb_client_message_data_t words(std::array<quint32, 5> values)
{
    xcb_client_message_data_t data = {};
    std::copy(values.begin(), values.end(), data.data32);
    return data;
}

xcb_client_message_data_t textPiece(const QByteArray &piece)
{
    xcb_client_message_data_t data = {};
    std::copy_n(piece.begin(), std::min<qsizetype>(piece.size(), sizeof data.data8), data.data8);
    return data;
}

// A client message about `window` sent to its root window, where the window
// manager (redirecting its children's requests) and launchers (watching its
// properties) listen.
void sendClientMessage(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type, const xcb_client_message_data_t &data,
                       quint8 format = 32,
                       quint32 eventMask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = format;
    message.window = window;
    message.type = type;
    message.data = data;
    xcb_send_event(c, 0, rootOf(c, window), eventMask, reinterpret_cast<const char *>(&message));
}

// Remembers which states a window asks for and writes them onto the still
// unmapped window at every show; Qt merges its own states into the property
// right after, before it maps the window.
class StateKeeper : public QObject {
public:
    explicit StateKeeper(QWindow *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    static StateKeeper *of(QWindow *window)
    {
        // Not findChild: without a meta-object of its own, any child would match.
        for (QObject *child : window->children()) {
            if (auto *keeper = dynamic_cast<StateKeeper *>(child))
                return keeper;
        }
        return new StateKeeper(window);
    }

    bool skipTaskbar = false;
    bool skipPager = false;
    bool sticky = false;
    bool allDesktops = false;
    // Stands alone, not as a transient of the app's other windows.
    bool ownGroupOnly = false;

    void writeBeforeMap()
    {
        xcb_connection_t *c = connection();
        if (!c || !m_window || !m_window->handle())
            return;
        const auto window = xcb_window_t(m_window->winId());
        const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
        std::vector<xcb_atom_t> states;
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            states.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        const auto keep = [&](const char *name, bool wanted) {
            const xcb_atom_t state = atom(c, name);
            std::erase(states, state);
            if (wanted)
                states.push_back(state);
        };
        keep("_NET_WM_STATE_SKIP_TASKBAR", skipTaskbar);
        keep("_NET_WM_STATE_SKIP_PAGER", skipPager);
        keep("_NET_WM_STATE_STICKY", sticky);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32, quint32(states.size()),
                            states.data());
        const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
        if (allDesktops) {
            const quint32 everyDesktop = 0xFFFFFFFF;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
        }
        xcb_flush(c);
    }

    void sendWhileMapped(const char *stateName, bool on)
    {
        xcb_connection_t *c = connection();
        if (!c)
            return;
        // Add or remove; the source indication sits in the fourth word.
        sendToRoot("_NET_WM_STATE", {on ? 1u : 0u, atom(c, stateName), 0, 1});
    }

    // The window manager drops the states and the desktop of a withdrawn
    // window when it handles the unmap, which can come after a quick re-show
    // already wrote them: once the window is managed again, ask once more.
    void confirmWhileMapped()
    {
        if (skipTaskbar)
            sendWhileMapped("_NET_WM_STATE_SKIP_TASKBAR", true);
        if (skipPager)
            sendWhileMapped("_NET_WM_STATE_SKIP_PAGER", true);
        if (sticky)
            sendWhileMapped("_NET_WM_STATE_STICKY", true);
        if (m_window && m_window->flags().testFlag(Qt::WindowStaysOnTopHint))
            sendWhileMapped("_NET_WM_STATE_ABOVE", true);
        if (allDesktops)
            sendToRoot("_NET_WM_DESKTOP", {0xFFFFFFFF, 1, 0, 0});  // source in the second word
        if (ownGroupOnly && m_window && !m_window->transientParent())
            dropGroupTransience();
    }

    // Qt marks a tool window with no transient parent as transient for the
    // app's group leader at every show. KWin then takes the panel for one of
    // the studio's, and when it closes gives the keyboard to the studio,
    // raised, instead of the program the user was in before the hot key.
    void dropGroupTransience()
    {
        xcb_connection_t *c = connection();
        if (!c || !m_window || !m_window->handle())
            return;
        xcb_delete_property(c, xcb_window_t(m_window->winId()), XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(c);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            writeBeforeMap();
            m_confirmPending = true;
        } else if (event->type() == QEvent::Expose && m_confirmPending && m_window->isExposed()) {
            m_confirmPending = false;
            confirmWhileMapped();
        }
        return false;
    }

private:
    // How a mapped window asks the window manager for a change.
    void sendToRoot(const char *type, std::array<quint32, 5> values)
    {
        xcb_connection_t *c = connection();
        if (!c || !m_window || !m_window->handle())
            return;
        sendClientMessage(c, xcb_window_t(m_window->winId()), atom(c, type), words(values));
        xcb_flush(c);
    }

    QPointer<QWindow> m_window;
    bool m_confirmPending = false;
};

// Notes the server putting the keyboard in its window, from one show to the
// next: Qt's own idea of the active window runs ahead of the server's.
class KeyboardWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeyboardWatch(QWindow *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        qGuiApp->installNativeEventFilter(this);
    }
    ~KeyboardWatch() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    static KeyboardWatch *of(QWindow *window)
    {
        for (QObject *child : window->children()) {
            if (auto *watch = dynamic_cast<KeyboardWatch *>(child))
                return watch;
        }
        return nullptr;
    }

    bool hadKeyboard = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            hadKeyboard = false;
        return false;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !m_window || !m_window->handle())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN)
            return false;
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        // A FocusIn sent only because the pointer is over the window is not
        // the keyboard (Qt skips it too).
        if (focus->event == xcb_window_t(m_window->winId()) && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
            hadKeyboard = true;
        return false;
    }

private:
    QPointer<QWindow> m_window;
};

std::atomic<quint32> lastUserInputTime{XCB_CURRENT_TIME};
// The server time of the last key or button press the app's own windows were
// handed: what a panel an in-app shortcut or button opened (Ctrl+N,
// Ctrl+Shift+M) is activated for.
std::atomic<quint32> lastInAppInputTime{XCB_CURRENT_TIME};
// When that press was handed to the app, on the monotonic clock.
std::atomic<qint64> lastInAppInputAtMs{0};
// The server time of the newest press the app's windows were handed, and of
// the newest press it knows of at all (one of those, or a hot key's or a
// launcher's noted by noteUserInputTime). Never taken back, unlike the two
// above: a panel compares them with the press that opened it.
std::atomic<quint32> newestInAppPressTime{XCB_CURRENT_TIME};
std::atomic<quint32> newestPressTime{XCB_CURRENT_TIME};

// Whether server time `a` is later than `b`, across the wrap of the 32-bit
// millisecond clock; any time is later than none.
bool serverTimeAfter(quint32 a, quint32 b)
{
    return a != XCB_CURRENT_TIME && (b == XCB_CURRENT_TIME || qint32(a - b) > 0);
}

void raiseTo(std::atomic<quint32> &newest, quint32 time)
{
    quint32 seen = newest.load(std::memory_order_relaxed);
    while (serverTimeAfter(time, seen) && !newest.compare_exchange_weak(seen, time, std::memory_order_relaxed)) {
    }
}

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class InputTimeWatch final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            // On xcb an input event's timestamp is the server's time of it.
            if (const auto time = quint32(static_cast<QInputEvent *>(event)->timestamp())) {
                lastInAppInputTime.store(time, std::memory_order_relaxed);
                lastInAppInputAtMs.store(monotonicMs(), std::memory_order_relaxed);
                raiseTo(newestInAppPressTime, time);
                raiseTo(newestPressTime, time);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

bool screenSelectionOwned(xcb_connection_t *c, const char *prefix)
{
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    const QByteArray name = prefix + QByteArray::number(screen);
    const xcb_atom_t selection = atom(c, name.constData());
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void askAsPager(xcb_connection_t *c, xcb_window_t id);

void activateMapped(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window->handle())
        return;
    const auto id = xcb_window_t(window->winId());
    // A press is the reason for one activation only; a later one (a menu
    // item, a click) is a newer input Qt has seen itself. The hot key's press
    // first, which Qt never saw; else the app's own last key or click (Ctrl+N,
    // Ctrl+Shift+M).
    quint32 time = lastUserInputTime.exchange(XCB_CURRENT_TIME, std::memory_order_relaxed);
    const quint32 inApp = lastInAppInputTime.exchange(XCB_CURRENT_TIME, std::memory_order_relaxed);
    // The app's own press counts only for a panel it opened a moment ago:
    // an older one (the last click in the studio, long before another
    // program asked for the panel) would pass the window manager's rule
    // against stealing the focus for a request the user never made here.
    if (time == XCB_CURRENT_TIME && inApp != XCB_CURRENT_TIME
        && pressAnswersShow(monotonicMs() - lastInAppInputAtMs.load(std::memory_order_relaxed)))
        time = inApp;
    if (screenSelectionOwned(c, "WM_S")) {
        // No press to answer for: Qt's own request stands.
        if (time == XCB_CURRENT_TIME)
            return;
        // The panel was mapped without the focus (a user time of zero); its
        // user time is now the press that asked for it.
        const xcb_atom_t userTime = atom(c, "_NET_WM_USER_TIME");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
        askAsPager(c, id);
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

void askAsPager(xcb_connection_t *c, xcb_window_t id)
{
    // Asked as a pager asks (source 2), for now: the user just pressed for
    // this window. Metacity and Mutter weighed an application's request
    // stamped with the press against their own idea of the user's last
    // input and left the studio active in most fresh starts (quick
    // capture from Ctrl+N: 2 to 3 of 4 under Metacity).
    sendClientMessage(c, id, atom(c, "_NET_ACTIVE_WINDOW"), words({2, XCB_CURRENT_TIME, 0, 0, 0}));
}

// Activates its window at the first expose after the show, then goes.
class ExposeWaiter : public QObject {
public:
    explicit ExposeWaiter(QWindow *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            // After Qt's own handling of the expose, so ours is the last word.
            QMetaObject::invokeMethod(this, [this] {
                if (m_window && m_window->isVisible())
                    activateMapped(m_window);
                deleteLater();
            }, Qt::QueuedConnection);
        } else if (watched == m_window && event->type() == QEvent::Hide) {
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
};

// Hears the root window's _NET_ACTIVE_WINDOW change (Qt listens to the
// root's properties already) and tells its owner, on the window's thread.
class ActiveWindowWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    ActiveWindowWatch(QObject *owner, xcb_atom_t activeWindow, std::function<void()> changed)
        : QObject(owner), m_activeWindow(activeWindow), m_changed(std::move(changed))
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~ActiveWindowWatch() override { qGuiApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // After Qt's own handling of the events that came with it (the focus).
        if (notify->atom == m_activeWindow)
            QMetaObject::invokeMethod(this, [this] { m_changed(); }, Qt::QueuedConnection);
        return false;
    }

private:
    xcb_atom_t m_activeWindow;
    std::function<void()> m_changed;
};

} // namespace

bool isAvailable()
{
    return QGuiApplication::platformName() == u"xcb";
}

void configurePanel(QWindow *window)
{
    if (!window)
        return;
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Not WindowDoesNotAcceptFocus: a click must still give the panel the keyboard.
    window->setProperty("_q_showWithoutActivating", true);
    if (!isAvailable())
        return;
    StateKeeper *keeper = StateKeeper::of(window);
    keeper->skipTaskbar = true;
    keeper->skipPager = true;
    keeper->sticky = true;
    keeper->allDesktops = true;
    keeper->ownGroupOnly = true;
    if (!KeyboardWatch::of(window))
        new KeyboardWatch(window);
}

bool hadKeyboardSinceShown(QWindow *window)
{
    if (!window || !isAvailable())
        return true;
    const KeyboardWatch *watch = KeyboardWatch::of(window);
    return !watch || watch->hadKeyboard;
}

void setSkipTaskbar(QWindow *window, bool skip)
{
    if (!window || !isAvailable())
        return;
    StateKeeper *keeper = StateKeeper::of(window);
    keeper->skipTaskbar = skip;
    if (window->isVisible() && window->handle())
        keeper->sendWhileMapped("_NET_WM_STATE_SKIP_TASKBAR", skip);
}

void startNormal(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle() || window->isVisible())
        return;
    // WM_HINTS (ICCCM 4.1.2.4): flags, input, initial_state, then the icon
    // and group fields, kept as they are.
    constexpr quint32 stateHint = 1U << 1;
    constexpr quint32 normalState = 1;
    constexpr int fields = 9;
    const auto id = xcb_window_t(window->winId());
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, fields), nullptr);
    std::array<quint32, fields> hints{};
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS) {
        const int length = std::min(fields, xcb_get_property_value_length(reply) / 4);
        std::copy_n(static_cast<const quint32 *>(xcb_get_property_value(reply)), length, hints.begin());
    }
    std::free(reply);
    if ((hints[0] & stateHint) && hints[2] == normalState)
        return;
    hints[0] |= stateHint;
    hints[2] = normalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, fields, hints.data());
    xcb_flush(c);
}

bool hasCompositor()
{
    xcb_connection_t *c = connection();
    return c && screenSelectionOwned(c, "_NET_WM_CM_S");
}

void watchInputTimes()
{
    static bool watching = false;
    if (watching || !isAvailable())
        return;
    watching = true;
    qGuiApp->installEventFilter(new InputTimeWatch(qGuiApp));
}

bool isHiddenByWindowManager(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return false;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool hidden = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const xcb_atom_t wanted = atom(c, "_NET_WM_STATE_HIDDEN");
        hidden = std::find(values, values + xcb_get_property_value_length(reply) / 4, wanted)
            != values + xcb_get_property_value_length(reply) / 4;
    }
    std::free(reply);
    return hidden;
}

bool pressAnswersShow(qint64 pressAgeMs)
{
    return pressAgeMs >= 0 && pressAgeMs <= pressAnswersForMs;
}

void forgetInAppInput()
{
    lastInAppInputTime.store(XCB_CURRENT_TIME, std::memory_order_relaxed);
}

void noteUserInputTime(quint32 time)
{
    lastUserInputTime.store(time, std::memory_order_relaxed);
    raiseTo(newestPressTime, time);
}

void activateForUserInput(QWindow *window)
{
    if (!window || !isAvailable())
        return;
    if (window->isExposed()) {
        activateMapped(window);
        return;
    }
    // Not mapped yet: the server refuses focus for an unmapped window, so ask
    // once the first expose shows it is on screen.
    for (QObject *child : window->children()) {
        if (dynamic_cast<ExposeWaiter *>(child))
            return;
    }
    new ExposeWaiter(window);
}

quint32 latestPressTime()
{
    return newestPressTime.load(std::memory_order_relaxed);
}

bool pressedInAppAfter(quint32 time)
{
    return serverTimeAfter(newestInAppPressTime.load(std::memory_order_relaxed), time);
}

void reclaimActivation(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle() || !window->isExposed())
        return;
    const auto id = xcb_window_t(window->winId());
    if (screenSelectionOwned(c, "WM_S"))
        askAsPager(c, id);
    else
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool demandAttention(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle())
        return false;
    if (!screenSelectionOwned(c, "WM_S"))
        return false;
    // Add; the source indication (an application) sits in the fourth word.
    sendClientMessage(c, xcb_window_t(window->winId()), atom(c, "_NET_WM_STATE"),
                      words({1, atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION"), 0, 1, 0}));
    xcb_flush(c);
    return true;
}

void activateForPress(QWindow *window, quint32 time)
{
    if (time == XCB_CURRENT_TIME)
        return;
    noteUserInputTime(time);
    activateForUserInput(window);
}

void completeStartup(QWindow *window, const QString &startupId)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle() || startupId.isEmpty())
        return;
    QByteArray quoted = startupId.toUtf8();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    // Sent in pieces of 20 bytes, the first under its own type, the nul
    // that ends the text included.
    const QByteArray text = "remove: ID=\"" + quoted + "\"" + QByteArray(1, '\0');
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < text.size(); at += 20)
        sendClientMessage(c, id, at == 0 ? begin : more, textPiece(text.mid(at, 20)), 8, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(c);
}

QColor panelGround()
{
    return isAvailable() && !hasCompositor() ? QColor(0x0f, 0x17, 0x2a) : QColor(Qt::transparent);
}

bool focusEmbeddedWindow(QWindow *embedded)
{
    xcb_connection_t *c = connection();
    if (!c || !embedded || !embedded->isVisible() || !embedded->handle())
        return false;
    QWindow *topLevel = embedded;
    while (topLevel->parent())
        topLevel = topLevel->parent();
    // A focus the server took at "now" would beat the window manager's own
    // choice: a minimised studio, or one it kept behind the program the user
    // types in, would get every key typed next.
    if (!isShownAndActive(topLevel))
        return true;
    // Moved on inside the top level only: where the server has the keyboard
    // elsewhere (the user went back to another program a moment ago, before
    // the window manager said so), "now" would take it back from there.
    if (!holdsKeyboard(c, xcb_window_t(topLevel->winId())))
        return true;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(embedded->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
    return true;
}

bool isShownAndActive(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return true;
    if (!window || !window->handle() || !window->isVisible())
        return false;
    const auto id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return false;
    if (!screenSelectionOwned(c, "WM_S"))
        return true;
    if (isHiddenByWindowManager(window))
        return false;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootOf(c, id), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool active = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const xcb_window_t *>(xcb_get_property_value(reply)) == id;
    std::free(reply);
    return active;
}

void watchActiveWindow(QObject *context, std::function<void()> changed)
{
    xcb_connection_t *c = connection();
    if (!c || !context)
        return;
    new ActiveWindowWatch(context, atom(c, "_NET_ACTIVE_WINDOW"), std::move(changed));
}

void setStartupId(QWindow *window, const QString &startupId)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->handle() || startupId.isEmpty())
        return;
    const QByteArray id = startupId.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom(c, "_NET_STARTUP_ID"),
                        atom(c, "UTF8_STRING"), 8, quint32(id.size()), id.constData());
    xcb_flush(c);
}

} // namespace PelkX11WindowHints
