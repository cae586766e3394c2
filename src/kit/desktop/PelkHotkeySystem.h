#pragma once
// The system side of global hot keys: registers key combinations under an
// identity and reports presses to one installed handler. The X11 version
// lives in PelkX11HotkeySystem; tests plug in their own.

#include <QtGlobal>

#include <functional>
#include <optional>

struct PelkHotkeyIdentity {
    quint32 signature = 0;
    quint32 id = 0;
};

class PelkHotkeySystem {
public:
    using Reference = quint64;
    // Answers 0 when the press was handled, PelkHotkeySystem::eventNotHandled otherwise.
    using Handler = std::function<int(const PelkHotkeyIdentity *identity)>;
    static constexpr int eventNotHandled = -9874;

    virtual ~PelkHotkeySystem() = default;
    // Returns a status (0 = installed).
    virtual int installHandler(Handler handler) = 0;
    // A reference on success; nothing when the combination is refused.
    virtual std::optional<Reference> registerHotKey(quint32 keyCode, quint32 carbonModifiers, PelkHotkeyIdentity identity) = 0;
    virtual void unregisterHotKey(Reference reference) = 0;
};
