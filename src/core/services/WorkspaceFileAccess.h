#pragma once
// How the workspace store meets the file system, apart from what a turn
// decides: a file's stamp, the file a link leads to, whether a file holds
// given bytes, and the temporary files a writer that died left behind.

#include "services/WorkspaceFailure.h"
#include "util/ContentDigest.h"

#include <QString>

#include <chrono>
#include <optional>

namespace WorkspaceFileAccess {

// What a path named when it was looked at (which file, its size and
// times): whether the file a turn read is still the one at its place,
// unchanged, when the turn writes. A link is looked at, not followed.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &other) const = default;
};
FileStamp stampOf(const QString &path);

// How long ago the stamped file's content last changed by its own
// modification time, which is the file system's clock, not the store's
// (tests pin that); none when that time lies ahead.
std::chrono::nanoseconds contentAge(const FileStamp &stamp);

// Whether the file at `path` holds `size` bytes with `digest`, read through
// a small buffer: a workspace read whole only to be found unchanged would
// cost its size in fresh memory on every turn.
bool fileHolds(const QString &path, qsizetype size, const ContentDigest::Value &digest);

// The workspace path may be a symbolic link (a dotfile set-up, a folder a
// sync tool keeps): the file it leads to is the workspace, read and replaced
// in its own folder, and the link stays a link. A link that leads nowhere,
// or to anything but a regular file, is no workspace to read or replace; it
// is reported, never moved aside or written over.
struct LinkTarget {
    QString path; // the file itself, or where its link leads
    std::optional<WorkspaceFailure> failure; // why the link cannot be followed
};
LinkTarget followLink(const QString &path);

// Only called under the lock: every temporary file of the workspace `file`
// is then left over from a writer that died mid-write. They lie beside the
// file a link leads to, named after it.
void removeStaleTemporaryFiles(const QString &file);

} // namespace WorkspaceFileAccess
