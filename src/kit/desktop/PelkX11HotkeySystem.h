#pragma once
// Global hot keys on X11: passive key grabs on the root window over a
// connection of our own, so they work whatever Qt platform plugin runs.
// Each combination is also grabbed with Caps Lock and Num Lock on, since X
// treats the lock states as modifiers.

#include "desktop/PelkHotkeySystem.h"

#include <QByteArray>
#include <QObject>

#include <map>

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;

class PelkX11HotkeySystem final : public QObject, public PelkHotkeySystem {
    Q_OBJECT
public:
    // `displayName` empty = $DISPLAY.
    explicit PelkX11HotkeySystem(const QByteArray &displayName = {});
    ~PelkX11HotkeySystem() override;

    bool isConnected() const { return m_connection != nullptr; }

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
};
