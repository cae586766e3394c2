/*
 * Turns menus into lines of text and finds menu entries by the title a user sees. Dumping sends
 * aboutToShow to each menu before reading it, whereas the lookups read what the menus hold at that
 * moment, so a menu that fills itself on opening has to be opened or dumped before it is searched.
 */
#include "PelkMenuDump.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace PelkTest {

QString plainText(const QString &menuText)
{
    QString out;
    // A doubled "&" is drawn as one; a single one marks the accelerator.
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        // "&Save && E&xit" becomes "Save & Exit": the inner step consumes the second half of a
        // pair, and a lone marker, even at the end, is dropped.
        if (menuText.at(i) == u'&') {
            if (i + 1 < menuText.size() && menuText.at(i + 1) == u'&')
                out.append(menuText.at(++i));
            continue;
        }
        out.append(menuText.at(i));
    }
    return out;
}

void openMenu(QMenu *menu)
{
    Q_EMIT menu->aboutToShow();
}

QStringList menuDump(QMenu *menu, int depth)
{
    // Handlers of aboutToShow may add or retitle actions, so this has to come before actions() is
    // read.
    openMenu(menu);
    QStringList lines;
    const QString indent(2 * (depth + 1), u' ');
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        QString line;
        if (action->isSeparator()) {
            line = indent + QStringLiteral("----");
        } else {
            line = indent + (action->menu() ? QStringLiteral("> ") : QString()) + plainText(action->text());
            const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
            if (!shortcut.isEmpty())
                line += QStringLiteral("  <") + shortcut + u'>';
            if (!action->isEnabled())
                line += QStringLiteral(" (disabled)");
        }
        // Outside the branch above so that hidden separators are marked too. Submenus of hidden or
        // disabled items are still dumped.
        if (!action->isVisible())
            line += QStringLiteral(" (hidden)");
        lines.append(line);
        if (QMenu *submenu = action->menu())
            lines += menuDump(submenu, depth + 1);
    }
    return lines;
}

QStringList menuDump(QMenuBar *bar)
{
    QStringList lines;
    const QList<QAction *> top = bar->actions();
    for (QAction *action : top) {
        QMenu *menu = action->menu();
        if (!menu)
            continue;
        const QStringList items = menuDump(menu, 0); // opening may change the title
        lines.append(u'[' + plainText(menu->title()) + u']');
        lines += items;
    }
    return lines;
}

QMenu *topLevelMenu(QMenuBar *bar, const QString &title)
{
    const QList<QAction *> top = bar->actions();
    for (QAction *action : top) {
        if (action->menu() && plainText(action->menu()->title()) == title)
            return action->menu();
    }
    return nullptr;
}

QAction *menuItem(QMenu *menu, const QString &title)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator() && plainText(action->text()) == title)
            return action;
    }
    return nullptr;
}

} // namespace PelkTest
