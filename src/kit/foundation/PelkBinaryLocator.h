#pragma once
// Finds a program by name: the application's own resources, the caller's
// folders, the usual system folders, then the absolute elements of PATH.

#include <QString>
#include <QStringList>

#include <optional>

class PelkBundle;

namespace PelkBinaryLocator {

// Returns the first candidate that is a regular file the user may execute.
// A bundle whose resources are compiled in (no folder on disk) contributes
// nothing: the search then starts with the extra folders.
std::optional<QString> locate(const QString &name, const PelkBundle &bundle, const QStringList &extraSearchDirectories);
std::optional<QString> locate(const QString &name, const std::optional<QString> &bundleResourcesDirectory,
                              const QStringList &extraSearchDirectories);

// Only regular files count: an executable folder of the right name is no program.
bool isExecutableFile(const QString &path);

} // namespace PelkBinaryLocator
