#pragma once
// How a menu item's key equivalent and modifiers become a Qt shortcut.

#include "PelkMenuElement.h"

#include <QKeyCombination>
#include <QKeySequence>

#include <optional>

namespace PelkMenuShortcut {

// The key a key equivalent names, with Shift when the equivalent is an upper
// case letter (as "N" means shift-n). Nothing for an empty or unknown text.
std::optional<QKeyCombination> key(const QString &keyEquivalent);

// Command → Ctrl, option → Alt, shift → Shift, control → Meta.
Qt::KeyboardModifiers qtModifiers(PelkMenuModifiers modifiers);

// The whole shortcut; empty when the key equivalent is empty or unknown (the
// modifiers are then ignored).
QKeySequence keySequence(const QString &keyEquivalent, PelkMenuModifiers modifiers);

// A pressed key as the shortcuts above name it: keypad and group-switch
// modifiers dropped, a shifted Tab read as Shift+Tab.
QKeyCombination pressed(int key, Qt::KeyboardModifiers modifiers);

} // namespace PelkMenuShortcut
