#pragma once
// The warning box the suite asks a question with: a message, an informative
// text and the answers as buttons, the first the default, the last the one
// Escape presses. Button titles are drawn as written ("Save & Quit").

#include <QString>
#include <QStringList>

namespace PelkAlertBox {

// Shows the box modally; the index of the button pressed, -1 for none.
int run(const QString &title, const QString &message, const QString &informative, const QStringList &buttons);

} // namespace PelkAlertBox
