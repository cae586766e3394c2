/*
 * Looks at windows from outside the app over a single xcb connection: it walks the window tree,
 * reads properties, geometry and pixels, and sends requests to the window manager. The queries
 * block for the server's answer and turn a missing one into an empty or zero value, so a window
 * that vanishes midway simply drops out. Requests that change something are flushed without
 * waiting for their effect, which callers have to poll for. Launcher messages gather in the object
 * across calls, and arrive only after listening was switched on. The free functions at the end
 * compare successive grabs to tell when a scene has changed and come to rest.
 */
#include "real_windows_xvfb_dbus_x11.h"

#include "AppProcessProbe.h"

#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace PelkTest {
namespace {

// xcb hands out replies and events as malloc'ed memory that the caller must release with free, so
// the deleter is free rather than delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of `value`. A null reply, which is what xcb gives for a failed request, stays
// null and is never freed, so callers test the result before use.
template <typename T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

} // namespace

X11Eyes::X11Eyes()
{
    // A null display name makes xcb read DISPLAY. xcb_connect returns an object even when
    // connecting fails, so the error has to be asked for, and the failed object still has to be
    // disconnected.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    // Set only once the connection works: a null m_connection is what the other methods take as
    // "no server".
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

X11Eyes::~X11Eyes()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Needs an open connection. The 0 is only-if-exists, so a name the server does not know yet is
// created instead of giving None. Each call is a round trip; nothing is cached.
quint32 X11Eyes::atom(const char *name) const
{
    auto r = reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return r ? quint32(r->atom) : quint32(XCB_ATOM_NONE);
}

QString X11Eyes::property(quint32 window, const char *name, quint32 type) const
{
    // The length counts 32-bit units, so at most 4096 bytes of text are read. When the property
    // exists with another type than `type`, the server sends no value and the result is empty.
    auto r = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024), nullptr));
    if (!r || r->type == XCB_ATOM_NONE)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
}

bool X11Eyes::hasWindowManager() const
{
    if (!m_connection)
        return false;
    auto r = reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property comes back with type None and fails the first test. Four bytes are
    // exactly one window id.
    return r && r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r.get()) == 4;
}

QString X11Eyes::title(quint32 window) const
{
    const QString net = property(window, "_NET_WM_NAME", atom("UTF8_STRING"));
    // The UTF-8 name wins; WM_NAME is asked for only when that one is missing or empty.
    return net.isEmpty() ? property(window, "WM_NAME", XCB_ATOM_STRING) : net;
}

QList<quint32> X11Eyes::mappedChildren(quint32 window, bool unframedOnly) const
{
    QList<quint32> result;
    if (!m_connection)
        return result;
    // The server lists children from the bottom of the stack to the top, and the result keeps that
    // order.
    auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return result;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = reply(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // A child destroyed since the tree was read has no attributes and is skipped. Viewable is
        // stricter than mapped: the ancestors must be mapped too.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && (!unframedOnly || attributes->override_redirect))
            result.append(children[i]);
    }
    return result;
}

QList<quint32> X11Eyes::viewableChildren(quint32 window) const
{
    QList<quint32> result = mappedChildren(window, false);
    // The sort is stable, so children of equal area stay in stacking order. Areas are 64-bit
    // because two 16-bit sides can multiply past an int. A window without geometry counts as area
    // 0 and goes last.
    std::stable_sort(result.begin(), result.end(), [this](quint32 a, quint32 b) {
        const QRect ga = geometry(a), gb = geometry(b);
        return qint64(ga.width()) * ga.height() > qint64(gb.width()) * gb.height();
    });
    return result;
}

QList<quint32> X11Eyes::overrideRedirectWindows() const
{
    return mappedChildren(m_root, true);
}

quint32 X11Eyes::findWindow(const std::function<bool(const QString &)> &matches) const
{
    // Searches the whole range of findWindows, so the first hit is the shallowest one, and the
    // largest among siblings.
    const QList<quint32> found = findWindows(matches);
    return found.isEmpty() ? 0 : found.first();
}

QList<quint32> X11Eyes::findWindows(const std::function<bool(const QString &)> &matches) const
{
    QList<quint32> found;
    if (!m_connection)
        return found;
    // Breadth first: a window manager's frame holds the client one level down.
    QList<quint32> level = viewableChildren(m_root);
    // Looks at four levels, the root's own children being the first. Only viewable windows are
    // descended into. If a frame and its client both match, the frame comes earlier in the result.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<quint32> next;
        for (quint32 window : level) {
            if (matches(title(window)))
                found.append(window);
            next += viewableChildren(window);
        }
        level = next;
    }
    return found;
}

QRect X11Eyes::geometry(quint32 window) const
{
    auto g = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!g)
        return {};
    // xcb's own x and y are relative to the parent, so the window's origin is translated to the
    // root. A client at 1,20 inside a frame at 100,50 gives 101,70. Without a translation the
    // relative place is used.
    auto t = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    return QRect(t ? t->dst_x : g->x, t ? t->dst_y : g->y, g->width, g->height);
}

QImage X11Eyes::grab(quint32 window) const
{
    auto g = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!g || (g->depth != 24 && g->depth != 32))
        return {};
    // All planes of the whole window. The server refuses this for a window that is not viewable or
    // reaches past the screen's edge; the reply is then null and so is the image.
    auto image = reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u), nullptr));
    // The view below reads four bytes a pixel straight from the reply, so a shorter reply must be
    // turned away first: 100×50 pixels need 20000 bytes.
    if (!image || xcb_get_image_data_length(image.get()) < int(g->width) * g->height * 4)
        return {};
    // Both depths come as 32 bits a pixel, blue first: what the screen shows
    // is the colour, whatever the alpha byte holds without a compositor.
    const QImage view(xcb_get_image_data(image.get()), g->width, g->height, int(g->width) * 4, QImage::Format_RGB32);
    // `view` only borrows the reply's memory, which is freed on return; the copy owns its pixels.
    return view.copy();
}

void X11Eyes::maximise(quint32 client) const
{
    // Add, both directions, from a normal application.
    askWindowManager(client, "_NET_WM_STATE",
                     {1, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1});
}

void X11Eyes::askWindowManager(quint32 client, const char *message, const QList<quint32> &data) const
{
    // Zeroed first, so slots that `data` does not fill are sent as 0. A message has five 32-bit
    // slots, and values past the fifth are dropped.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = client;
    event.type = atom(message);
    for (qsizetype i = 0; i < data.size() && i < 5; ++i)
        event.data.data32[i] = data.at(i);
    // Window managers select these two masks on the root, so the event goes there, while its
    // window field names the client concerned.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // No reply is waited for, so the flush is what gets the message out. The window manager acts
    // on it later, or not at all.
    xcb_flush(m_connection);
}

QRect X11Eyes::workArea() const
{
    // The property holds four numbers for each desktop; only the first desktop's are used.
    const QList<quint32> area = values(m_root, "_NET_WORKAREA");
    if (area.size() < 4)
        return QRect(QPoint(0, 0), screenSize());
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

quint32 X11Eyes::addBottomPanel(int height) const
{
    if (!m_connection)
        return 0;
    const QSize screen = screenSize();
    const xcb_window_t panel = xcb_generate_id(m_connection);
    // With a 1280×800 screen and a height of 40, the panel lies at y 760, and its strut reserves
    // 40 pixels at the bottom from x 0 to 1279.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, panel, m_root, 0, int16_t(screen.height() - height),
                      uint16_t(screen.width()), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then each edge's start and end.
    const quint32 strut[12] = {0, 0, 0, quint32(height), 0, 0, 0, 0, 0, 0, 0, quint32(screen.width() - 1)};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    // The older form of the strut is the first four numbers of the same array, without the start
    // and end values.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    // Placed where it asks (WM_NORMAL_HINTS: flags, then x, y, width, height,
    // as the program's position and size), not where the window manager would.
    quint32 hints[18] = {1 | 2 | 4 | 8, 0, quint32(screen.height() - height), quint32(screen.width()), quint32(height)};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    // Mapped last, so that its type, strut and position are already there when the window manager
    // handles the map request.
    mapWindow(panel);
    return panel;
}

void X11Eyes::mapWindow(quint32 window) const
{
    if (!m_connection || !window)
        return;
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
}

void X11Eyes::removeWindow(quint32 window) const
{
    // A zero id is ignored, so the 0 that the add methods return without a connection can be
    // passed here.
    if (!m_connection || !window)
        return;
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
}

quint32 X11Eyes::addOtherProgram(const QString &title) const
{
    if (!m_connection)
        return 0;
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 120, 120, 480, 320, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const QByteArray name = title.toUtf8();
    // Both name properties are set because title() and window managers may read either. The length
    // is in bytes of UTF-8, not characters.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        quint32(name.size()), name.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        quint32(name.size()), name.constData());
    // WM_HINTS: it takes the keyboard when given it (input), as a terminal does.
    const quint32 hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    mapWindow(window);
    return window;
}

void X11Eyes::markUsedNow(quint32 client) const
{
    if (!m_connection)
        return;
    // A real timestamp is needed: XCB_CURRENT_TIME is just 0, and in a stored property no server
    // replaces it with the actual time.
    const quint32 now = serverTime();
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, client, atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1,
                        &now);
    xcb_flush(m_connection);
}

bool X11Eyes::hasKeyboard(quint32 client) const
{
    if (!m_connection)
        return false;
    auto focus = reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    quint32 window = focus ? focus->focus : XCB_WINDOW_NONE;
    // The focus may sit on a window inside the client, so this climbs from the focused window
    // towards the root. When the focus follows the pointer, its value is no real window, the tree
    // query fails and the answer is false.
    for (int depth = 0; window != XCB_WINDOW_NONE && window != m_root && depth < 16; ++depth) {
        if (window == client)
            return true;
        auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        window = tree ? tree->parent : XCB_WINDOW_NONE;
    }
    return false;
}

bool X11Eyes::demandsAttention(quint32 client) const
{
    return values(client, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
}

QList<quint32> X11Eyes::values(quint32 window, const char *name) const
{
    QList<quint32> result;
    if (!m_connection)
        return result;
    auto r = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    // Only format 32 may be read as 32-bit numbers. The value length is in bytes, so 16 bytes give
    // four values; at most 64 values are fetched.
    if (!r || r->type == XCB_ATOM_NONE || r->format != 32)
        return result;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(r.get()));
    for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
        result.append(data[i]);
    return result;
}

QSize X11Eyes::minimumSize(quint32 client) const
{
    // flags, x, y, width, height, minimum width, minimum height, ...
    constexpr quint32 programMinimumSize = 1 << 4;
    const QList<quint32> hints = values(client, "WM_NORMAL_HINTS");
    // Without the flag the two size slots carry no meaning, even when they hold numbers. The
    // length test guards the reads of slots 5 and 6.
    if (hints.size() < 7 || !(hints[0] & programMinimumSize))
        return {};
    return {int(hints[5]), int(hints[6])};
}

bool X11Eyes::isManaged(quint32 client) const
{
    if (!m_connection || values(client, "WM_STATE").isEmpty())
        return false;
    auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, client), nullptr));
    // A window manager that does not reparent leaves the client directly below the root, which
    // counts as not managed here.
    return tree && tree->parent != m_root;
}

bool X11Eyes::isIconic(quint32 client) const
{
    constexpr quint32 iconicState = 3;
    const QList<quint32> wmState = values(client, "WM_STATE");
    // Either sign is enough, as the two properties are set separately.
    return (!wmState.isEmpty() && wmState.first() == iconicState)
        || values(client, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_HIDDEN"));
}

bool X11Eyes::isMaximised(quint32 client) const
{
    // Read once, so both directions are judged from the same state; a window maximised one way
    // only does not count.
    const QList<quint32> state = values(client, "_NET_WM_STATE");
    return state.contains(atom("_NET_WM_STATE_MAXIMIZED_VERT")) && state.contains(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

quint32 X11Eyes::activeWindow() const
{
    const QList<quint32> active = values(m_root, "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

QRect X11Eyes::frameGeometry(quint32 client) const
{
    // The frame the window manager says it drew (_NET_FRAME_EXTENTS: left,
    // right, top, bottom). Mutter's frame window is larger than that by its
    // invisible resize borders, which may lie past the screen's edge as they
    // do for its own windows.
    const QList<quint32> extents = values(client, "_NET_FRAME_EXTENTS");
    // The property's order differs from that of QMargins, hence the swapped indexes. Extents 1, 1,
    // 20, 4 around a client at 101,70 of 800×600 give a frame at 100,50 of 802×624.
    if (extents.size() == 4)
        return geometry(client).marginsAdded(
            QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])));
    quint32 window = client;
    // Climbs until the parent is the root. A client that was never reparented stops at once and
    // yields its own geometry.
    for (int depth = 0; m_connection && depth < 8; ++depth) {
        auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            break;
        window = tree->parent;
    }
    return geometry(window);
}

void X11Eyes::activate(quint32 client) const
{
    // From a pager or taskbar, at the current time.
    askWindowManager(client, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME});
}

quint32 X11Eyes::serverTime() const
{
    if (!m_connection)
        return 0;
    const xcb_window_t window = xcb_generate_id(m_connection);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t stamp = atom("PELK_TEST_SERVER_TIME");
    // Appending nothing leaves the property's value alone but still makes the server send a
    // PropertyNotify, which carries its current time. The window is never mapped; it exists to
    // receive this event.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    quint32 time = 0;
    while (time == 0) {
        auto event = reply(xcb_wait_for_event(m_connection));
        // Null means the connection broke, so no event can come any more and the result stays 0.
        if (!event)
            break;
        // The top bit only marks events sent by another client; it is masked off to compare the
        // plain type.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (notify->window == window && notify->atom == stamp)
                time = notify->time;
        }
    }
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
    return time;
}

void X11Eyes::listenToLaunchers()
{
    if (!m_connection)
        return;
    // Programs send these to the root window with the property-change mask.
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Event masks are kept per client, so this does not disturb what the window manager selected
    // on the root.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);
}

QStringList X11Eyes::launcherMessages()
{
    if (!m_connection)
        return {};
    const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom("_NET_STARTUP_INFO");
    // Takes what has already arrived and never waits. The returned list holds all the whole
    // messages since listening began, not just the new ones.
    while (auto event = reply(xcb_poll_for_event(m_connection))) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
        if (message->format != 8 || (message->type != begin && message->type != more))
            continue;
        // Pieces are kept by sender window, so messages from several programs may arrive
        // interleaved. A begin piece discards whatever that sender left unfinished.
        QByteArray &text = m_launcherPieces[message->window];
        if (message->type == begin)
            text.clear();
        const QByteArray piece(reinterpret_cast<const char *>(message->data.data8), 20);
        // Each piece carries 20 bytes and a zero byte ends the text. A message of 45 bytes comes
        // as 20, 20 and 5 plus the zero; one of 40 needs a third piece that adds no text and only
        // ends it.
        const qsizetype end = piece.indexOf('\0');
        text += piece.left(end < 0 ? 20 : end);
        // take() also removes the entry `text` refers to, so `text` must not be used after this.
        if (end >= 0)
            m_launcherMessages << QString::fromUtf8(m_launcherPieces.take(message->window));
    }
    return m_launcherMessages;
}

double meanChannelDifference(const QImage &a, const QImage &b, const QList<QRect> &masked)
{
    // Two null images have equal sizes, so they need the second test; callers get -1 for a failed
    // grab as well.
    if (a.size() != b.size() || a.isNull())
        return -1;
    // One 32-bit format for both, so that the scan lines can be read as QRgb.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    qint64 pixels = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            bool skip = false;
            for (const QRect &r : masked)
                skip = skip || r.contains(column, row);
            if (skip)
                continue;
            sum += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column]))
                + std::abs(qBlue(p[column]) - qBlue(q[column]));
            ++pixels;
        }
    }
    // For a 1000×800 scene, 32 pixels turning from black to white add 24480 over 2400000 channels,
    // about 0.01, which is below caretBlink. With everything masked there is nothing to compare
    // and the result is 0.
    return pixels ? double(sum) / double(pixels * 3) : 0.0;
}

quint32 sceneWindow(const X11Eyes &eyes, quint32 client)
{
    // The children come largest first, so this is the biggest one.
    const QList<quint32> children = eyes.viewableChildren(client);
    return children.isEmpty() ? client : children.first();
}

QImage stillScene(const X11Eyes &eyes, quint32 client)
{
    QImage look;
    // The scene window is looked up again for each grab, so one replaced in the meantime is still
    // found. A failed grab or a size change gives -1, which `change >= 0` keeps from passing as
    // rest. If the wait runs out, the last grab is returned, still or not, and may be null.
    waitFor([&] {
        look = eyes.grab(sceneWindow(eyes, client));
        QTest::qWait(200);
        const double change = meanChannelDifference(eyes.grab(sceneWindow(eyes, client)), look);
        return !look.isNull() && change >= 0 && change < caretBlink;
    });
    return look;
}

bool settledAfter(const X11Eyes &eyes, quint32 client, const std::function<bool()> &act)
{
    // Grabbed before acting, since the change is measured against it. A blinking caret stays under
    // the threshold and is not taken for an effect; neither is the -1 of a failed grab.
    const QImage before = stillScene(eyes, client);
    if (!act())
        return false;
    if (!waitFor([&] { return meanChannelDifference(eyes.grab(sceneWindow(eyes, client)), before) > caretBlink; }))
        return false;
    // Only the waiting matters here; the image is not needed.
    stillScene(eyes, client);
    return true;
}

} // namespace PelkTest
