#pragma once
// How the views name the quick-capture hot key: the key itself only where
// the app holds it. Elsewhere (a Wayland session, a grab the desktop or
// another program refused) no key is named, as none would answer, and the
// command a desktop's own shortcut settings can bind is named instead.

#include "viewmodels/TaskDesktopSupport.h"

#include <QString>

namespace TaskQuickCaptureHotKey {

// "Alt+Super+T" where the app holds the key; empty where it does not.
QString inForce(const TaskDesktopSupport &desktop);

// What a desktop's shortcut settings run to open the panel.
inline QString command()
{
    return QStringLiteral("PelkTask --quick-capture");
}

} // namespace TaskQuickCaptureHotKey
