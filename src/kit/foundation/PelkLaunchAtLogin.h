#pragma once
// Starting the application at login through an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/com.quespoon.<application name, lower case>.desktop.

#include <QByteArray>
#include <QString>

namespace PelkLaunchAtLogin {

// The running application (QCoreApplication's name and executable).
bool isEnabled();
// Writes or removes the entry; false when the file system refused.
bool setEnabled(bool enabled);

bool isEnabled(const QString &entryPath);
bool setEnabled(bool enabled, const QString &entryPath, const QString &applicationName, const QString &executablePath);

QString entryPath(const QString &applicationName);
QByteArray entryText(const QString &applicationName, const QString &executablePath);
// An entry counts unless it is hidden or switched off the way desktop
// sessions honour (Hidden=true, X-GNOME-Autostart-enabled=false).
bool entryTextIsEnabled(const QByteArray &text);

} // namespace PelkLaunchAtLogin
