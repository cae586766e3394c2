/*
 * Brings menu shortcuts and real key presses into one form, so that the two can be compared. For a
 * menu item, key() turns the character into a Qt key and keySequence() adds the modifiers from
 * qtModifiers(). For a press, pressed() folds the variants of a key into the one that key()
 * yields.
 */
#include "PelkMenuShortcut.h"

namespace PelkMenuShortcut {

namespace {

// The function-key characters of the menus' key equivalents (the private-use
// block the suite's applications share with their original platform).
constexpr char16_t upArrow = 0xF700;
constexpr char16_t downArrow = 0xF701;
constexpr char16_t leftArrow = 0xF702;
constexpr char16_t rightArrow = 0xF703;
constexpr char16_t f1 = 0xF704;
constexpr char16_t f35 = 0xF726;
constexpr char16_t forwardDelete = 0xF728;
constexpr char16_t home = 0xF729;
constexpr char16_t end = 0xF72B;
constexpr char16_t pageUp = 0xF72C;
constexpr char16_t pageDown = 0xF72D;

std::optional<Qt::Key> specialKey(char16_t c)
{
    switch (c) {
    case u'\r':
    case u'\n':
    case 0x03: // enter
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case u'\t':
        return Qt::Key_Tab;
    case 0x08: // backspace
    case 0x7F: // the delete key, which deletes backwards
        return Qt::Key_Backspace;
    case forwardDelete:
        return Qt::Key_Delete;
    case upArrow:
        return Qt::Key_Up;
    case downArrow:
        return Qt::Key_Down;
    case leftArrow:
        return Qt::Key_Left;
    case rightArrow:
        return Qt::Key_Right;
    case home:
        return Qt::Key_Home;
    case end:
        return Qt::Key_End;
    case pageUp:
        return Qt::Key_PageUp;
    case pageDown:
        return Qt::Key_PageDown;
    case u' ':
        return Qt::Key_Space;
    default:
        break;
    }
    // Both ranges run without gaps: 0xF70F is 11 past f1 and becomes F12.
    if (c >= f1 && c <= f35)
        return Qt::Key(Qt::Key_F1 + (c - f1));
    return std::nullopt;
}

} // namespace

std::optional<QKeyCombination> key(const QString &keyEquivalent)
{
    // Counts UTF-16 units, so a character outside the basic plane, stored as two, gives nothing
    // either.
    if (keyEquivalent.size() != 1)
        return std::nullopt;
    const char16_t c = keyEquivalent.at(0).unicode();
    // Letters must be caught before the punctuation cast below: Qt's letter codes are the upper
    // case ones, so 'n' (0x6E) has to become Key_N (0x4E).
    if (c >= u'a' && c <= u'z')
        return QKeyCombination(Qt::Key(Qt::Key_A + (c - u'a')));
    if (c >= u'A' && c <= u'Z')
        return QKeyCombination(Qt::ShiftModifier, Qt::Key(Qt::Key_A + (c - u'A')));
    if (c >= u'0' && c <= u'9')
        return QKeyCombination(Qt::Key(Qt::Key_0 + (c - u'0')));
    // Also takes the space and 0x7F, which the range below leaves out.
    if (auto special = specialKey(c))
        return QKeyCombination(*special);
    // Printable ASCII punctuation: Qt's key codes are the characters themselves.
    if (c > 0x20 && c < 0x7F)
        return QKeyCombination(Qt::Key(c));
    return std::nullopt;
}

Qt::KeyboardModifiers qtModifiers(PelkMenuModifiers modifiers)
{
    Qt::KeyboardModifiers out;
    if (modifiers.testFlag(PelkMenuModifier::command))
        out |= Qt::ControlModifier;
    if (modifiers.testFlag(PelkMenuModifier::option))
        out |= Qt::AltModifier;
    if (modifiers.testFlag(PelkMenuModifier::shift))
        out |= Qt::ShiftModifier;
    // Meta, since command already holds Ctrl: mapped alike, the two would make the same shortcut.
    if (modifiers.testFlag(PelkMenuModifier::control))
        out |= Qt::MetaModifier;
    return out;
}

QKeySequence keySequence(const QString &keyEquivalent, PelkMenuModifiers modifiers)
{
    const auto k = key(keyEquivalent);
    if (!k)
        return {};
    // The modifiers are merged, so "N" with command and "n" with command and shift both give
    // Ctrl+Shift+N.
    return QKeySequence(QKeyCombination(k->keyboardModifiers() | qtModifiers(modifiers), k->key()));
}

QKeyCombination pressed(int key, Qt::KeyboardModifiers modifiers)
{
    // Without this a 5 on the keypad would differ from the 5 of the top row by its keypad flag.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Qt reports Shift+Tab as a key of its own, while the equivalent "\t" with shift is Tab plus
    // Shift.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // The keypad's Enter has a separate code, and specialKey() only yields Return.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    return QKeyCombination(modifiers, Qt::Key(key));
}

} // namespace PelkMenuShortcut
