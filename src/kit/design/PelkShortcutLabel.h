#pragma once
// Shortcut hints as Linux users read them. Texts carry the hints in the
// symbol notation the whole suite shares (⌃ ⌥ ⇧ ⌘ before a key); a menu
// shortcut's ⌘ is the Control key here, while a global hot key's ⌘ is the
// Super key (the key grab maps Command to Super and Option to Alt).
//
//   PelkShortcutLabel::render(u"⇧⌘Z")                      → "Ctrl+Shift+Z"
//   PelkShortcutLabel::render(u"⌥⌘T", GlobalHotKey)         → "Alt+Super+T"
//   PelkShortcutLabel::rewrite("Undo (⌘Z)")                 → "Undo (Ctrl+Z)"

#include <QString>
#include <QStringView>

namespace PelkShortcutLabel {

enum Kind { MenuShortcut, GlobalHotKey };

// One hint: modifier symbols in any order, then the key. Modifiers are
// written Ctrl, Alt, Shift, Super in that order, joined by "+". A text
// without modifier symbols, or without a key after them, comes back
// unchanged.
QString render(QStringView symbols, Kind kind = MenuShortcut);

// Every hint inside a longer text rewritten with render(); the rest of the
// text stays as it is.
QString rewrite(const QString &text, Kind kind = MenuShortcut);

} // namespace PelkShortcutLabel
