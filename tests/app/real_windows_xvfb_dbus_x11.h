#pragma once
// The X server as the user's eyes: finds the app's windows by title, reads
// their pixels back (what the server shows, not what the app meant to draw)
// and asks the window manager to maximise one. Plain xcb, so the test process
// itself needs no display platform.

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

struct xcb_connection_t;

namespace PelkTest {

class X11Eyes {
public:
    X11Eyes();
    ~X11Eyes();
    X11Eyes(const X11Eyes &) = delete;
    X11Eyes &operator=(const X11Eyes &) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    // A window manager announces itself on the root window.
    bool hasWindowManager() const;

    // The first viewable window below the root whose title matches; 0 if none.
    quint32 findWindow(const std::function<bool(const QString &title)> &matches) const;
    // Every such window, in the same order.
    QList<quint32> findWindows(const std::function<bool(const QString &title)> &matches) const;
    // Viewable children of `window`, largest first.
    QList<quint32> viewableChildren(quint32 window) const;
    // Viewable top-level windows the window manager does not frame (drag
    // images, tooltips, menus), in stacking order.
    QList<quint32> overrideRedirectWindows() const;
    QString title(quint32 window) const;
    // In root coordinates.
    QRect geometry(quint32 window) const;
    // The window's pixels as the server holds them (opaque RGB).
    QImage grab(quint32 window) const;
    // _NET_WM_STATE maximised, both ways, through the window manager.
    void maximise(quint32 client) const;
    // Whether a window manager manages `client`: it reparented it into a
    // frame of its own and keeps its WM_STATE.
    bool isManaged(quint32 client) const;
    // Minimised: WM_STATE iconic, or _NET_WM_STATE_HIDDEN.
    bool isIconic(quint32 client) const;
    // Maximised both ways, as the window manager says (_NET_WM_STATE).
    bool isMaximised(quint32 client) const;
    // The window the window manager calls active (_NET_ACTIVE_WINDOW).
    quint32 activeWindow() const;
    // The outer frame of `client` in root coordinates: the frame the window
    // manager says it drew around it (_NET_FRAME_EXTENTS), else its ancestor
    // just below the root.
    QRect frameGeometry(quint32 client) const;
    // Asks the window manager to activate `client` as a taskbar does (a
    // minimised one is restored).
    void activate(quint32 client) const;
    // The server's clock now, as a launcher stamps a start it makes
    // (a property changed on a window of our own); 0 if it cannot be read.
    quint32 serverTime() const;
    // From now on, keeps the startup-notification messages programs send
    // their launcher (_NET_STARTUP_INFO); each whole one so far, in order.
    void listenToLaunchers();
    QStringList launcherMessages();
    // The smallest size `client` asks the window manager to keep it at
    // (WM_NORMAL_HINTS), in the server's pixels; empty when it asks none.
    QSize minimumSize(quint32 client) const;
    // The screen's size in the server's pixels.
    QSize screenSize() const { return geometry(m_root).size(); }
    // What the window manager leaves windows (_NET_WORKAREA of the first
    // desktop); the whole screen when it says nothing.
    QRect workArea() const;
    // A panel along the screen's bottom edge, `height` pixels tall, that
    // reserves its strip as a desktop's panel does (a dock window with
    // _NET_WM_STRUT_PARTIAL). Lives until removed or this connection ends.
    quint32 addBottomPanel(int height) const;
    // Asks for `window` to be shown (the window manager's to grant).
    void mapWindow(quint32 window) const;
    void removeWindow(quint32 window) const;
    // Another program's normal window titled `title`, framed by the window
    // manager; shown, not yet activated (see activate and markUsedNow).
    quint32 addOtherProgram(const QString &title) const;
    // The user's last input in `client` is now (_NET_WM_USER_TIME), as a
    // terminal says with every key typed into it: a window manager that
    // prevents focus stealing keeps the focus there against older requests.
    void markUsedNow(quint32 client) const;
    // Whether the X server sends key presses to `client` or a window inside it.
    bool hasKeyboard(quint32 client) const;
    // Whether `client` asks for the user's attention (_NET_WM_STATE).
    bool demandsAttention(quint32 client) const;

private:
    // Viewable children of `window` in stacking order; only those the window
    // manager does not frame when `unframedOnly`.
    QList<quint32> mappedChildren(quint32 window, bool unframedOnly) const;
    quint32 atom(const char *name) const;
    // A client message about `client` to the window manager.
    void askWindowManager(quint32 client, const char *message, const QList<quint32> &data) const;
    QString property(quint32 window, const char *name, quint32 type) const;
    // A property's 32-bit values; empty when the window has none.
    QList<quint32> values(quint32 window, const char *name) const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    // Launcher messages: the whole ones, and each sender's unfinished one.
    QStringList m_launcherMessages;
    QHash<quint32, QByteArray> m_launcherPieces;
};

// Mean absolute difference per channel (0…255) between two images of one
// size, leaving out the given rectangles; -1 when the sizes differ.
double meanChannelDifference(const QImage &a, const QImage &b, const QList<QRect> &masked = {});

// A caret blinking in a focused field changes this much of a still scene.
inline constexpr double caretBlink = 0.02;
// The window a framed client draws its scene in: its first viewable child,
// or the client itself.
quint32 sceneWindow(const X11Eyes &eyes, quint32 client);
// The client's scene once two grabs a moment apart agree.
QImage stillScene(const X11Eyes &eyes, quint32 client);
// Runs `act` and waits for the client's scene to change and come to rest:
// the keys typed next go to what it opened.
bool settledAfter(const X11Eyes &eyes, quint32 client, const std::function<bool()> &act);

} // namespace PelkTest
