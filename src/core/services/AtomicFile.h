#pragma once
// Whole-file replacement that readers in other processes can never see half
// done: write a temporary file in the same folder, flush, fsync, rename over
// the target, fsync the folder.

#include <QByteArray>
#include <QString>

#include <optional>

namespace AtomicFile {

// Nothing on success, otherwise a description of what failed. The previous
// file stays in place on any failure.
std::optional<QString> write(const QString &path, const QByteArray &bytes);

// Reads a whole file; nothing when it is missing or unreadable.
std::optional<QByteArray> read(const QString &path);

// Moves a file that could not be read as its format aside, so the next write
// does not destroy it: "<path>.unreadable-<UTC yyyyMMddTHHmmssZ>" (with a
// counter when that name exists). Returns the new path, or nothing.
std::optional<QString> keepUnreadable(const QString &path, const class QDateTime &now);

} // namespace AtomicFile
