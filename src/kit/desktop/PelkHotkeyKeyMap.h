#pragma once
// Translates the portable key codes and modifier masks of PelkHotkeyDescriptor
// into X11 terms: keysyms (resolved to the server's key codes at grab time)
// and the logical modifiers Command → Super, Option → Alt, Control, Shift.

#include <QtGlobal>

#include <optional>

namespace PelkHotkeyKeyMap {

// The keysym of the key at that position on an ANSI keyboard; nothing for
// codes without a counterpart.
std::optional<quint32> keysymForKeyCode(quint32 keyCode);

struct LogicalModifiers {
    bool super = false;
    bool alt = false;
    bool control = false;
    bool shift = false;
    friend bool operator==(const LogicalModifiers &, const LogicalModifiers &) = default;
};
// Nothing when the mask has bits other than Command, Shift, Option and Control.
std::optional<LogicalModifiers> modifiersForCarbonMask(quint32 carbonModifiers);

// Keysyms of the modifier keys, used to find which X modifier bit each one is on.
constexpr quint32 keysymShiftL = 0xffe1, keysymControlL = 0xffe3, keysymAltL = 0xffe9, keysymAltR = 0xffea,
                  keysymMetaL = 0xffe7, keysymSuperL = 0xffeb, keysymSuperR = 0xffec, keysymNumLock = 0xff7f;

} // namespace PelkHotkeyKeyMap
