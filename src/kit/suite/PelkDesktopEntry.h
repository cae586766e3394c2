#pragma once
// Starting an application from its desktop entry: the Exec line is split into
// an argument vector by the desktop-entry quoting rules and started detached,
// never through a shell. Field codes are dropped: the suite hands its
// applications their work through command files, not arguments.

#include <QString>
#include <QStringList>

#include <optional>

namespace PelkDesktopEntry {

// The Exec value of the [Desktop Entry] group, unescaped; none without one.
std::optional<QString> execValue(const QString &desktopFilePath);
// Splits an (unescaped) Exec value; none for an unterminated quote, an
// invalid escape or an empty command.
std::optional<QStringList> splitExec(const QString &exec);
// The program (absolute, or found on the absolute elements of PATH) and its
// arguments; none when the entry cannot be started.
std::optional<QStringList> commandLine(const QString &desktopFilePath);
bool launch(const QString &desktopFilePath);

} // namespace PelkDesktopEntry
