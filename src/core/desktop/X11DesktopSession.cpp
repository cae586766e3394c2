/*
 * Answers questions about running applications and their windows over an X11 connection, and asks
 * the window manager to hide, minimize or raise them. Connection wraps the protocol: it reads
 * window properties, derives pids, types and titles from them, and sends client messages to the
 * root window. The session methods mostly go from an application to its windows by pid and then
 * act on those. If connecting fails, m_x is null and the methods that need it return empty or
 * neutral results. Requests without a reply are only queued by xcb, so a path that sends them ends
 * with a flush.
 */
#include "X11DesktopSession.h"

#include "services/DesktopEntry.h"

#include <QFile>
#include <QSet>

#include <csignal>
#include <unistd.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

// Serves in both directions: isIconic() compares it with a window's WM_STATE, and iconify() sends
// it in WM_CHANGE_STATE.
constexpr quint32 kIconicState = 3;
constexpr quint32 kStateRemove = 0;
constexpr quint32 kSourcePager = 2;

// Indexes both kAtomNames and Connection::atoms. A new entry goes before AtomCount, with its
// string at the same position in the table; otherwise the names after it shift to the wrong atoms.
enum AtomName {
    NetActiveWindow,
    NetClientList,
    NetClientListStacking,
    NetWmPid,
    NetWmName,
    Utf8String,
    GtkApplicationId,
    NetWmWindowType,
    TypeDesktop,
    TypeDock,
    TypeNormal,
    TypeDialog,
    TypeUtility,
    TypeSplash,
    NetWmState,
    StateHidden,
    StateFullscreen,
    StateSkipTaskbar,
    WmChangeState,
    WmState,
    NetSupportingWmCheck,
    AtomCount
};

const char *const kAtomNames[AtomCount] = {
    "_NET_ACTIVE_WINDOW",         "_NET_CLIENT_LIST",           "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",                "_NET_WM_NAME",               "UTF8_STRING",
    "_GTK_APPLICATION_ID",        "_NET_WM_WINDOW_TYPE",        "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",   "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",       "_NET_WM_STATE_FULLSCREEN",   "_NET_WM_STATE_SKIP_TASKBAR",
    "WM_CHANGE_STATE",            "WM_STATE",                   "_NET_SUPPORTING_WM_CHECK",
};

QString localHostName()
{
    // Zero-filled and offered one byte short, so the name stays terminated even when it is cut
    // off.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

// An unreadable file and an empty one look the same to the caller, for instance when the process
// has just ended.
QByteArray procFile(qint32 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Owns the xcb connection and keeps what open() looked up once. The query helpers wait for the
// server's reply, and a window can vanish between two calls; they then report an empty value,
// nullopt or false.
struct X11DesktopSession::Connection {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    double rootHeight = 0;
    xcb_atom_t atoms[AtomCount] = {};
    QString hostName = localHostName();

    ~Connection()
    {
        // xcb_connect hands back an object even on failure, and that one has to be released as
        // well. Null only means open() never ran.
        if (c)
            xcb_disconnect(c);
    }

    bool open(const QString &displayName)
    {
        const QByteArray name = displayName.toLocal8Bit();
        int screenNumber = 0;
        // With a null name xcb takes the display from the DISPLAY variable. It also fills in the
        // screen number that the name asks for.
        c = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
        if (xcb_connection_has_error(c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // Steps to the requested screen: ":0.1" gives screenNumber 1, so one step. Running out of
        // screens makes open() fail.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return false;
        root = it.data->root;
        rootHeight = it.data->height_in_pixels;
        xcb_intern_atom_cookie_t cookies[AtomCount];
        // The requests all go out before the first reply is read, so the lookups share a round
        // trip instead of each waiting for its own.
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(kAtomNames[i])), kAtomNames[i]);
        for (int i = 0; i < AtomCount; ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
        }
        return true;
    }

    xcb_atom_t atom(AtomName n) const { return atoms[n]; }

    // A property's raw value and type; empty when missing.
    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type = XCB_ATOM_ANY, xcb_atom_t *actualType = nullptr)
    {
        // The length limit counts 4-byte units, so 1 << 20 allows up to 4 MiB. If the property has
        // another type than the one asked for, the server sends its type but no data.
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1 << 20), nullptr);
        // No reply means the request failed, for example because the window is gone. actualType is
        // then left untouched, so a caller sets it beforehand.
        if (!reply)
            return {};
        QByteArray out;
        if (reply->format != 0)
            out = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                             xcb_get_property_value_length(reply) * (reply->format / 8));
        if (actualType)
            *actualType = reply->type;
        free(reply);
        return out;
    }

    QList<quint32> cardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
    {
        const QByteArray raw = property(w, prop, type);
        QList<quint32> out;
        // The bytes carry no alignment promise, hence memcpy. A tail shorter than four bytes is
        // dropped: 10 bytes give two values.
        for (qsizetype i = 0; i + 4 <= raw.size(); i += 4) {
            quint32 v;
            memcpy(&v, raw.constData() + i, 4);
            out.append(v);
        }
        return out;
    }

    std::optional<quint32> cardinal(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
    {
        const QList<quint32> values = cardinals(w, prop, type);
        return values.isEmpty() ? std::nullopt : std::optional(values.first());
    }

    // The owner's pid, unless the window says it runs on another machine.
    std::optional<qint32> pidOf(xcb_window_t w)
    {
        const auto pid = cardinal(w, atom(NetWmPid), XCB_ATOM_CARDINAL);
        // Zero names no client process, and a value above the qint32 maximum would turn negative
        // in the cast below.
        if (!pid || *pid == 0 || *pid > quint32(std::numeric_limits<qint32>::max()))
            return std::nullopt;
        const QByteArray machine = property(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
        // constData() makes the comparison end at the first NUL, should the property include one.
        // A window that names no machine is taken as local.
        if (!machine.isEmpty() && QString::fromLocal8Bit(machine.constData()) != hostName)
            return std::nullopt;
        return qint32(*pid);
    }

    QList<quint32> clients() { return cardinals(root, atom(NetClientList), XCB_ATOM_WINDOW); }
    QList<quint32> stacking() { return cardinals(root, atom(NetClientListStacking), XCB_ATOM_WINDOW); }

    bool isIconic(xcb_window_t w)
    {
        // Two conventions are asked in turn: the hidden flag in _NET_WM_STATE, then the older
        // WM_STATE, whose type is the atom of the same name. A missing WM_STATE is nullopt and
        // compares unequal, so the window counts as not iconic.
        if (cardinals(w, atom(NetWmState), XCB_ATOM_ATOM).contains(atom(StateHidden)))
            return true;
        return cardinal(w, atom(WmState), atom(WmState)) == kIconicState;
    }

    QList<quint32> types(xcb_window_t w) { return cardinals(w, atom(NetWmWindowType), XCB_ATOM_ATOM); }

    bool isOrdinary(xcb_window_t w)
    {
        const QList<quint32> t = types(w);
        if (t.isEmpty())
            return true;
        // A window may list several types in order of preference; only the first one decides. One
        // without a type has already passed as ordinary.
        for (AtomName n : {TypeNormal, TypeDialog, TypeUtility, TypeSplash})
            if (t.first() == atom(n))
                return true;
        return false;
    }

    // Windows of one process, bottom to top.
    QList<quint32> windowsOf(qint32 pid)
    {
        QList<quint32> order = stacking();
        // Without a stacking list the client list stands in. That one follows mapping order, so
        // its last window is then the newest rather than the topmost.
        if (order.isEmpty())
            order = clients();
        QList<quint32> out;
        for (quint32 w : order)
            if (pidOf(w) == pid)
                out.append(w);
        return out;
    }

    // The message holds five 32-bit values, so data may have at most five; those not given stay
    // zero. It goes to the root window with the substructure masks, which is where a window
    // manager listens, while w merely names the window concerned. Nothing is flushed here.
    void clientMessage(xcb_window_t w, xcb_atom_t type, std::initializer_list<quint32> data)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = type;
        int i = 0;
        for (quint32 d : data)
            event.data.data32[i++] = d;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }

    void iconify(xcb_window_t w) { clientMessage(w, atom(WmChangeState), {kIconicState}); }

    // The pager source marks the request as a direct user action, which window managers tend to
    // honour more readily than an application raising itself. The window active until now goes
    // along, or 0 if there is none.
    void activate(xcb_window_t w)
    {
        const auto active = cardinal(root, atom(NetActiveWindow), XCB_ATOM_WINDOW);
        clientMessage(w, atom(NetActiveWindow), {kSourcePager, XCB_CURRENT_TIME, active.value_or(0)});
        xcb_flush(c);
    }

    std::optional<QRectF> frame(xcb_window_t w)
    {
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (!geometry)
            return std::nullopt;
        const QSizeF size(geometry->width, geometry->height);
        free(geometry);
        // The geometry's own x and y are relative to the parent, often a decoration frame.
        // Translating the window's corner (0, 0) to the root gives the position on screen; the
        // size stays that of the window without the frame.
        xcb_translate_coordinates_reply_t *origin =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        if (!origin)
            return std::nullopt;
        const QRectF rect(QPointF(origin->dst_x, origin->dst_y), size);
        free(origin);
        return rect;
    }

    bool isViewable(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t *attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        // Viewable means that the window and its ancestors are all mapped. A window that no longer
        // exists counts as not viewable.
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        return viewable;
    }

    std::optional<QString> title(xcb_window_t w)
    {
        const QByteArray utf8 = property(w, atom(NetWmName), atom(Utf8String));
        if (!utf8.isEmpty())
            return QString::fromUtf8(utf8);
        // Starting from NONE makes a failed request and a missing property look alike: both give
        // nullopt, whereas a title that exists but is empty gives an empty string.
        xcb_atom_t type = XCB_ATOM_NONE;
        const QByteArray legacy = property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, &type);
        if (type == XCB_ATOM_NONE)
            return std::nullopt;
        // Latin-1 is the encoding of the STRING type; other types except UTF8_STRING are read that
        // way too.
        return type == atom(Utf8String) ? QString::fromUtf8(legacy) : QString::fromLatin1(legacy);
    }

    // Processes of the desktop shell: the window manager and the owners of
    // panels and desktop backgrounds.
    QSet<qint32> shellPids(const QList<quint32> &windows)
    {
        QSet<qint32> out;
        // The root property names a window that the window manager keeps for this purpose, so its
        // pid is the window manager's.
        if (const auto check = cardinal(root, atom(NetSupportingWmCheck), XCB_ATOM_WINDOW))
            if (const auto pid = pidOf(*check))
                out.insert(*pid);
        for (quint32 w : windows) {
            const QList<quint32> t = types(w);
            if (!t.isEmpty() && (t.first() == atom(TypeDesktop) || t.first() == atom(TypeDock)))
                if (const auto pid = pidOf(w))
                    out.insert(*pid);
        }
        return out;
    }
};

X11DesktopSession::X11DesktopSession(const QString &displayName)
    : X11DesktopSession(displayName, DesktopEntries::applicationFolders(),
                        DesktopEntries::localeKeys(DesktopEntries::messagesLocale()))
{
}

X11DesktopSession::X11DesktopSession(const QString &displayName, QStringList folders, QStringList localeKeys)
    : m_x(std::make_unique<Connection>())
    , m_folders(std::move(folders))
    , m_localeKeys(std::move(localeKeys))
{
    // The reset also disconnects. From here on a null m_x is the one sign of an unavailable
    // session.
    if (!m_x->open(displayName))
        m_x.reset();
}

X11DesktopSession::~X11DesktopSession() = default;

bool X11DesktopSession::isAvailable() const
{
    return m_x != nullptr;
}

QList<RunningApplication> X11DesktopSession::runningApplications()
{
    if (!m_x)
        return {};
    QList<quint32> clients = m_x->clients();
    const QList<quint32> stacking = m_x->stacking();
    const QSet<qint32> shell = m_x->shellPids(clients);
    const QList<DesktopEntry> entries = DesktopEntries::scan(m_folders, m_localeKeys);

    QList<RunningApplication> apps;
    // Maps a pid to a position in apps, not to a pointer, since appending may move the elements.
    QHash<qint32, qsizetype> index;
    QHash<qint32, std::pair<int, int>> windowCounts; // pid → (windows, iconic ones)
    for (quint32 w : clients) {
        const auto pid = m_x->pidOf(w);
        if (!pid)
            continue;
        // The first listed window of a process supplies its name and desktop entry; later ones add
        // only to the counts and to isRegular.
        if (!index.contains(*pid)) {
            const auto identity = ProcessIdentity::of(*pid);
            // The window is skipped without an index entry, so the next window of the same pid
            // tries again.
            if (!identity)
                continue;
            RunningApplication app;
            app.process = *identity;
            app.isShell = shell.contains(*pid);
            const QByteArray wmClass = m_x->property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            // WM_CLASS holds two NUL-terminated strings. Instance "term" and class "Term" split
            // into "term", "Term" and an empty tail; value() yields an empty array where a part is
            // missing.
            const QList<QByteArray> parts = wmClass.split('\0');
            WindowClassHints hints;
            hints.applicationId = QString::fromUtf8(m_x->property(w, m_x->atom(GtkApplicationId)));
            hints.instanceName = QString::fromLocal8Bit(parts.value(0));
            hints.className = QString::fromLocal8Bit(parts.value(1));
            hints.executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(*pid));
            if (const auto entry = DesktopEntries::identify(hints, entries)) {
                app.bundleIdentifier = entry->id;
                app.bundlePath = entry->path;
                app.localizedName = entry->name;
            }
            // The name comes from the desktop entry if it has one, then from the window class, and
            // last from the process's comm, whose line end is trimmed off.
            if (!app.localizedName && !hints.className.isEmpty())
                app.localizedName = hints.className;
            if (!app.localizedName) {
                const QString comm = QString::fromLocal8Bit(procFile(*pid, "comm")).trimmed();
                if (!comm.isEmpty())
                    app.localizedName = comm;
            }
            index.insert(*pid, apps.size());
            apps.append(app);
        }
        RunningApplication &app = apps[index.value(*pid)];
        const bool skipTaskbar = m_x->cardinals(w, m_x->atom(NetWmState), XCB_ATOM_ATOM).contains(m_x->atom(StateSkipTaskbar));
        // One ordinary window that is shown in the taskbar is enough; other windows of the process
        // never clear the flag again.
        if (m_x->isOrdinary(w) && !skipTaskbar)
            app.isRegular = true;
        auto &counts = windowCounts[*pid];
        ++counts.first;
        if (m_x->isIconic(w))
            ++counts.second;
    }
    for (RunningApplication &app : apps) {
        const auto counts = windowCounts.value(app.pid());
        // Hidden takes every counted window being iconic: 2 of 3 is not hidden, 3 of 3 is.
        app.isHidden = counts.first > 0 && counts.first == counts.second;
        // Bottom to top when the stacking list exists, so the last entry is the topmost window.
        for (quint32 w : stacking.isEmpty() ? clients : stacking)
            if (m_x->pidOf(w) == app.pid())
                app.windows.append(w);
    }
    return apps;
}

std::optional<RunningApplication> X11DesktopSession::frontmostApplication()
{
    if (!m_x)
        return std::nullopt;
    const auto active = m_x->cardinal(m_x->root, m_x->atom(NetActiveWindow), XCB_ATOM_WINDOW);
    if (!active || *active == 0)
        return std::nullopt;
    const auto pid = m_x->pidOf(*active);
    if (!pid)
        return std::nullopt;
    // Goes through the full list so that the result carries the same fields as there. A process
    // that has ended meanwhile is not found and gives nullopt.
    for (const RunningApplication &app : runningApplications())
        if (app.pid() == *pid)
            return app;
    return std::nullopt;
}

std::optional<QString> X11DesktopSession::focusedWindowTitle(qint32 pid)
{
    if (!m_x)
        return std::nullopt;
    const auto active = m_x->cardinal(m_x->root, m_x->atom(NetActiveWindow), XCB_ATOM_WINDOW);
    // The active window wins when it belongs to this process; otherwise the last of its windows,
    // normally the topmost, supplies the title.
    if (active && *active != 0 && m_x->pidOf(*active) == pid)
        return m_x->title(*active);
    const QList<quint32> windows = m_x->windowsOf(pid);
    if (windows.isEmpty())
        return std::nullopt;
    return m_x->title(windows.last());
}

// The server counts milliseconds since the last input, so 2500 becomes 2.5. Without a connection
// or a reply the result is 0, which reads the same as input just now.
double X11DesktopSession::idleSeconds()
{
    if (!m_x)
        return 0;
    xcb_screensaver_query_info_reply_t *info =
        xcb_screensaver_query_info_reply(m_x->c, xcb_screensaver_query_info(m_x->c, m_x->root), nullptr);
    if (!info)
        return 0;
    const double seconds = info->ms_since_user_input / 1000.0;
    free(info);
    return seconds;
}

bool X11DesktopSession::isTerminated(const RunningApplication &app)
{
    return !app.process.isAlive();
}

bool X11DesktopSession::isHidden(const RunningApplication &app)
{
    if (!m_x)
        return false;
    const QList<quint32> windows = m_x->windowsOf(app.pid());
    // Asks the server afresh rather than using app.isHidden, which dates from when the list was
    // made. With no windows found the result is true.
    return std::all_of(windows.cbegin(), windows.cend(), [&](quint32 w) { return m_x->isIconic(w); });
}

bool X11DesktopSession::hide(const RunningApplication &app)
{
    // The windows are found by pid: make sure it still names the same process.
    if (!m_x || !app.process.isAlive())
        return false;
    const QList<quint32> windows = m_x->windowsOf(app.pid());
    for (quint32 w : windows)
        m_x->iconify(w);
    xcb_flush(m_x->c);
    // True says that at least one window was asked to iconify, not that the window manager has
    // done it; isHidden() tells that later.
    return !windows.isEmpty();
}

void X11DesktopSession::minimizeWindows(const RunningApplication &app)
{
    if (!m_x || !app.process.isAlive())
        return;
    for (quint32 w : m_x->windowsOf(app.pid())) {
        // Leaving fullscreen is requested before iconifying, so the window manager handles the two
        // in that order. In the message 0 means no second state to change, and 1 names a normal
        // application as the source.
        if (m_x->cardinals(w, m_x->atom(NetWmState), XCB_ATOM_ATOM).contains(m_x->atom(StateFullscreen)))
            m_x->clientMessage(w, m_x->atom(NetWmState), {kStateRemove, m_x->atom(StateFullscreen), 0, 1});
        m_x->iconify(w);
    }
    xcb_flush(m_x->c);
}

// SIGTERM can be handled or ignored by the process, so a successful send does not mean it has
// ended; isTerminated() answers that. SIGKILL in forceTerminate() leaves it no choice.
bool X11DesktopSession::terminate(const RunningApplication &app)
{
    return m_x && app.process.sendSignal(SIGTERM);
}

void X11DesktopSession::forceTerminate(const RunningApplication &app)
{
    if (m_x)
        app.process.sendSignal(SIGKILL);
}

void X11DesktopSession::activate(const RunningApplication &app)
{
    if (!m_x || !app.process.isAlive())
        return;
    // Raises a single window, the topmost one of the process; the rest stay where they are.
    // Nothing happens if it has none.
    const QList<quint32> windows = m_x->windowsOf(app.pid());
    if (!windows.isEmpty())
        m_x->activate(windows.last());
}

void X11DesktopSession::activateSelf()
{
    if (!m_x)
        return;
    const QList<quint32> windows = m_x->windowsOf(qint32(getpid()));
    if (!windows.isEmpty())
        m_x->activate(windows.last());
}

QList<DesktopWindow> X11DesktopSession::windowList()
{
    if (!m_x)
        return {};
    QList<quint32> order = m_x->stacking();
    if (order.isEmpty())
        order = m_x->clients();
    QList<DesktopWindow> out;
    // The order is bottom to top, so walking it backwards lists the front window first.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const quint32 w = *it;
        if (!m_x->isViewable(w) || m_x->isIconic(w))
            continue;
        const QList<quint32> t = m_x->types(w);
        // Desktop backgrounds are left out, whereas panels stay in and get layer 1 below because
        // they are not ordinary windows.
        if (!t.isEmpty() && t.first() == m_x->atom(TypeDesktop))
            continue;
        DesktopWindow window;
        window.windowNumber = w;
        // Stays nullopt for a window without a usable pid; such a window is still listed.
        window.pid = m_x->pidOf(w);
        window.layer = m_x->isOrdinary(w) ? 0 : 1;
        window.frame = m_x->frame(w);
        out.append(window);
    }
    return out;
}

double X11DesktopSession::primaryScreenHeight()
{
    // The height of the whole X screen as reported when the connection was opened; a later change
    // of resolution does not show here.
    return m_x ? m_x->rootHeight : 0;
}
