#pragma once
// Window-manager hints for the kit's floating panels and windows on X11. Every
// function does nothing on other platforms (offscreen tests, native Wayland).

#include <QColor>
#include <QtGlobal>

#include <functional>

class QObject;
class QString;
class QWindow;

namespace PelkX11WindowHints {

// True when Qt runs on X11 (xcb).
bool isAvailable();

// A floating panel: frameless tool window kept above the others, shown
// without taking the focus (it still takes the keyboard when clicked), out of
// the taskbar and the pager, on every desktop. The window manager drops these
// states when a window is withdrawn, so they are written again before every
// show. It stands alone, never as a transient of the app's other windows: a
// window manager that gives the keyboard back to a closed transient's group
// (KWin) would hand it to the studio, not the program the user was in.
// Call before the first show.
void configurePanel(QWindow *window);

// Whether the X server has put the keyboard in `window` since it was last
// shown (a FocusIn for it). Qt takes a window for active as soon as it asks
// the window manager to activate it, before any answer: an app-wide loss of
// the keyboard from before the show (the studio minimised a moment before
// the press) then reaches a panel that never had the keyboard. Kept for the
// windows configurePanel was called on; true for any other, and off X11.
bool hadKeyboardSinceShown(QWindow *window);

// Puts the window into the taskbar or takes it out, whether it is on screen
// or not; the choice holds for later shows too.
void setSkipTaskbar(QWindow *window, bool skip);

// Has the window manager map `window` as a normal window at its next show.
// Qt marks a window it minimises as one that starts minimised (WM_HINTS) and
// leaves the mark when the window manager restores it (a taskbar, Alt+Tab):
// withdrawn and shown again, such a window would come back minimised. Call
// before showing a hidden window that is not meant to be minimised.
void startNormal(QWindow *window);

// Gives the keyboard to a window embedded in another (a scene inside a main
// window) once the window manager has focused its top level. Qt asks with the
// last timestamp it saw, which the server refuses when the window manager
// focused the frame later; this asks for "now". Only while the window
// manager shows the top level and calls it active (see isShownAndActive) and
// the server has the keyboard in the top level: keys never go to a window
// the user cannot see, nor are taken back from where the user went since.
// Answers false off X11 only, where Qt's own request is the way.
bool focusEmbeddedWindow(QWindow *embedded);

// Whether the window manager shows the top-level `window` and calls it the
// active one (_NET_ACTIVE_WINDOW, not hidden, mapped); without a window
// manager, whether it is on screen. True off X11.
bool isShownAndActive(QWindow *window);

// Calls `changed` on the window's thread whenever the window manager names
// another active window, until `context` goes. Nothing off X11.
void watchActiveWindow(QObject *context, std::function<void()> changed);

// Hands the running window a start's startup id or activation token
// (_NET_STARTUP_ID): a window manager that tracks startups (Mutter) then
// activates it as of the launcher's press. Nothing off X11 or for an empty id.
void setStartupId(QWindow *window, const QString &startupId);

// The server time of the user's last key press that Qt never saw: a global
// hot key is read on a connection of its own, so Qt's idea of "the user's
// last input" stays older than the press that asked for a window.
void noteUserInputTime(quint32 time);

// Keeps the time of each key or button press the app's windows are handed,
// for activateForUserInput to activate a panel an in-app shortcut or button
// opened. Once a run; nothing off X11.
void watchInputTimes();

// How long after the app was handed a press a panel shown is taken as
// opened by it: the press, its release and the panel's first frame.
inline constexpr qint64 pressAnswersForMs = 2000;
// Whether a press handed to the app `pressAgeMs` ago asked for a panel
// shown now. An older one did not: the window manager decides.
bool pressAnswersShow(qint64 pressAgeMs);
// A request from another program (a suite command, a second start) is
// not the app's last press: the next panel shown is not activated for it.
void forgetInAppInput();

// Gives the keyboard to a window shown for the user's last key press, once it
// is mapped. Qt asks with the last timestamp it saw, which the server refuses
// when the focus moved after it (another window of ours withdrawn, a client
// that set it); this asks as of the key press through the window manager, or
// for "now" when no window manager runs, as the press was the user's request.
void activateForUserInput(QWindow *window);

// The server time of the newest press the app knows of: one its windows
// were handed (see watchInputTimes) or a hot key's or launcher's noted by
// noteUserInputTime. 0 (none) off X11.
quint32 latestPressTime();

// Whether the app's windows were handed a press later than server time
// `time` (see watchInputTimes): a panel tells the user's own move elsewhere
// from the window manager's by it. By the presses' own times, not by when
// the app read them: the modifiers of the hot key that opened the panel,
// pressed before its key, may reach the focused window after the hot key
// itself. False off X11.
bool pressedInAppAfter(quint32 time);

// Asks the window manager once more, as a pager asks, to activate `window`
// (mapped): for a panel the user's press opened that lost the keyboard to
// another window of the app with no input of the user's since.
void reclaimActivation(QWindow *window);

// Marks the window as one asking for the user's attention
// (_NET_WM_STATE_DEMANDS_ATTENTION), until the window manager activates it.
// Asked of the window manager directly: Qt's own alert is dropped again by
// Qt as soon as it takes the window for the focused one, which it can do a
// moment after a refused activation while Mutter keeps the window minimised
// and another program active. False where no window manager runs, or off
// X11: QWindow::alert is the way there.
bool demandAttention(QWindow *window);

// activateForUserInput for a press made at `time` outside the app: a
// launcher's, whose startup id a later start of the app passed on.
void activateForPress(QWindow *window, quint32 time);

// Tells the launcher that the start it announced under `startupId` is done,
// so its busy feedback ends (the startup-notification "remove" message);
// `window` is any window of ours. Nothing off X11 or for an empty id.
void completeStartup(QWindow *window, const QString &startupId);

// Whether the window manager holds the window hidden (_NET_WM_STATE_HIDDEN:
// minimised, or on the way there); false off X11.
bool isHiddenByWindowManager(QWindow *window);

// Whether a compositing manager runs on the window's screen, so translucent
// pixels show what lies below. Without one a panel paints an opaque ground.
bool hasCompositor();

// What a translucent panel paints below its content: nothing where a
// compositor shows what lies below (and off X11), else an opaque dark ground,
// as translucent pixels would show black.
QColor panelGround();

} // namespace PelkX11WindowHints
