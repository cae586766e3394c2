#pragma once
// A menu bar as text, one line per item, the way a reviewer reads it:
// "[Edit]" for a top-level menu, then its items indented with their portable
// shortcut ("Undo  <Ctrl+Z>"), "----" for a separator, "> " before a
// submenu's title, and " (disabled)" / " (hidden)" when they apply.

#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;

namespace PelkTest {

// Opens every menu first (its aboutToShow, nested submenus included), so
// titles and states are what a user would see now.
QStringList menuDump(QMenuBar *bar);
QStringList menuDump(QMenu *menu, int depth = 0);
// Emits aboutToShow, as opening the menu does.
void openMenu(QMenu *menu);
// The top-level menu with this title (menu texts unescaped), or null.
QMenu *topLevelMenu(QMenuBar *bar, const QString &title);
// The item with this title in the menu, or null.
QAction *menuItem(QMenu *menu, const QString &title);
// An action's text without the mnemonic escaping.
QString plainText(const QString &menuText);

} // namespace PelkTest
