#pragma once
// Finds a program by name: the application's own resources, the caller's
// folders, the usual system folders, then the absolute elements of PATH.

#include <QString>
#include <QStringList>

#include <optional>

namespace PelkBinaryLocator {

// The resources folder of the running program (<prefix>/share/<program>),
// when it exists.
std::optional<QString> mainBundleResourcesDirectory();

// `bundleResourcesDirectory` is the application's resources folder (none: the
// search starts with the extra folders). Returns the first candidate that is a
// regular file the user may execute.
std::optional<QString> locate(const QString &name, const std::optional<QString> &bundleResourcesDirectory,
                              const QStringList &extraSearchDirectories);

// Only regular files count: an executable folder of the right name is no program.
bool isExecutableFile(const QString &path);

} // namespace PelkBinaryLocator
