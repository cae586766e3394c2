#pragma once
// Global hot keys on X11: passive key grabs on the root window over a
// connection of our own, so they work whatever Qt platform plugin runs.
// Each combination is also grabbed with Caps Lock and Num Lock on, since X
// treats the lock states as modifiers.
//
// A press holds the keyboard: the server keeps every key typed after it
// until the keyboard has gone to another window (what the press opens, once
// the window manager gives it the keyboard) or holdLimit has passed, then
// hands them on in order. A fast typist's first letters reach the panel the
// key opens, not the window they were typing in a moment before.

#include "desktop/PelkHotkeySystem.h"

#include <QByteArray>
#include <QObject>

#include <chrono>

#include <map>

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;
class QTimer;

class PelkX11HotkeySystem final : public QObject, public PelkHotkeySystem {
    Q_OBJECT
public:
    // `displayName` empty = $DISPLAY.
    explicit PelkX11HotkeySystem(const QByteArray &displayName = {});
    ~PelkX11HotkeySystem() override;

    // The longest the keyboard is held after a press when the keyboard never
    // moves: the keys then go where the focus is.
    static constexpr std::chrono::milliseconds holdLimit{2000};
    // How often the holder looks where the keyboard is.
    static constexpr std::chrono::milliseconds holdLook{10};

    bool isConnected() const { return m_connection != nullptr; }
    // Whether keys typed since a press are being held.
    bool isHoldingKeys() const { return m_holdTimer != nullptr; }

    int installHandler(Handler handler) override;
    std::optional<Reference> registerHotKey(quint32 keyCode, quint32 carbonModifiers, PelkHotkeyIdentity identity) override;
    void unregisterHotKey(Reference reference) override;

private:
    struct Grab {
        quint8 keycode = 0;
        quint16 modifiers = 0;
        PelkHotkeyIdentity identity;
    };
    void readModifierMasks();
    quint16 maskOfKeysym(quint32 keysym) const;
    QList<quint16> lockVariants() const;
    void ungrab(const Grab &grab);
    void readEvents();
    void holdKeys();
    void lookWhereTheKeyboardIs();
    void releaseKeys();
    void stepHeldKeys();
    void handOn(const void *keyEvent);

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_keySymbols = nullptr;
    quint32 m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    quint16 m_superMask = 0;
    quint16 m_altMask = 0;
    quint16 m_numLockMask = 0;
    std::map<Reference, Grab> m_grabs;
    Reference m_nextReference = 1;
    Handler m_handler;
    // While keys are held: the window that had the keyboard at the press, and
    // when the press came (a steady clock).
    QTimer *m_holdTimer = nullptr;
    quint32 m_focusAtPress = 0;
    std::chrono::steady_clock::time_point m_heldSince;
};
