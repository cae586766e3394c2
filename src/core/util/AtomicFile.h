#pragma once
// Files other processes read are replaced whole: a temporary file in the same
// folder, flushed to disk, renamed over the old one. A reader sees the old or
// the new complete file, never a mix.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <sys/types.h>

namespace AtomicFile {

// Replaces `path`. A symbolic link at `path` is replaced, never followed.
// On failure the previous file stays in place, `error` (when given) says
// what failed and errno is the failure's (for every write below too).
// A file system that keeps no modes still gets the file, with the mode it
// gives every file.
bool write(const QString &path, const QByteArray &data, mode_t mode = 0644, QString *error = nullptr);

// An extended attribute that describes the contents: it is set on the new
// file before the rename, so the contents and the attribute arrive together.
struct Attribute {
    const char *name;
    QByteArray value;
};

// The same replacement from contents given in pieces, written one after the
// other, with an optional attribute. A folder whose file system keeps no
// attributes still gets the file, without the attribute.
bool write(const QString &path, std::span<const std::string_view> pieces, mode_t mode, QString *error,
           const Attribute *attribute = nullptr);

// How the new file takes its place.
enum class Placing {
    replacing,      // over whatever is there
    // Only where no file is: a writer that found no file must not put what
    // it made over one another process made meanwhile. Fails with
    // `appeared` set when a file (or anything else) is there.
    whereNothingIs,
};

// The same replacement from contents made while they are written: `produce`
// hands each piece in order to the sink it is given, and `attribute` (when
// given) is asked for once all of them are written. When `produce` throws,
// the previous file stays in place and the exception goes on to the caller.
using Sink = std::function<void(std::string_view)>;
// What failed, in parts: the step ("write", "place") and its errno.
struct Failure {
    const char *step = nullptr;
    int error = 0;
    // Set whether or not the write then failed: the file system keeps no
    // modes (FAT refuses one it cannot keep), so the file was written
    // without the mode asked for; the errno of that refusal.
    int modeNotKept = 0;
};
// `unchanged` (when given) is asked last, just before the new file takes its
// place: false fails the write as a file found there (`appeared` set), for a
// writer that replaces only the file it read.
bool writeProduced(const QString &path, const std::function<void(const Sink &)> &produce, mode_t mode, Failure *failure,
                   const std::function<Attribute()> &attribute = {}, Placing placing = Placing::replacing,
                   bool *appeared = nullptr, const std::function<bool()> &unchanged = {});

// The same replacement without waiting for the disk: for files that only
// describe live state, whose loss in a power cut loses nothing.
bool writeLive(const QString &path, const QByteArray &data);

// Reads a regular file; a symbolic link (or anything but a regular file) at
// `path` reads as nothing. `spare` zero bytes stay allocated past the end of
// the result, for a parser that reads beyond the text it parses. When
// nothing is read, `failure` (when given) holds the errno of the open or read
// that failed, or 0 when `path` is missing or is not a regular file.
std::optional<QByteArray> read(const QString &path, qsizetype spare = 0, int *failure = nullptr);
// As read(), for a reader that must be done by `deadline` (a steady clock):
// once it has passed, a file that changed since it was opened (another
// program writing it, appending to it) is given up, with `changing` set and
// nothing read. A file that holds still is read to its end, however long
// that takes.
std::optional<QByteArray> readBefore(const QString &path, std::chrono::steady_clock::time_point deadline,
                                     qsizetype spare, int *failure, bool *changing);

// The descriptor read() reads from (close it), or -1 for anything but a
// regular file; `size` (when given) is the file's size at opening, `failure`
// as for read().
int openForReading(const QString &path, qint64 *size = nullptr, int *failure = nullptr);

// A failure of open or read that says nothing about the file's content: the
// file is there, but this process may not (or cannot, right now) read it.
// Every errno read() and openForReading() report is one: permission denied
// as much as a full descriptor table (EMFILE, ENFILE), no memory, an
// interrupted call or a network file system that went away (ESTALE,
// ETIMEDOUT, ENOTCONN, EIO). Only bytes read whole tell what a file holds.
bool isAccessFailure(int failure);

// Takes the file away and returns what it held: it is first renamed to a
// private name, so a newer file written at `path` meanwhile stays untouched,
// then read as read() does and deleted. Nothing when there was no file.
// `taken` reports whether a file was removed from `path`, readable or not.
std::optional<QByteArray> take(const QString &path, bool *taken = nullptr);

// Moves a file that could not be read as its format aside, so the next write
// does not destroy it: "<path>.unreadable-<UTC yyyyMMddTHHmmssZ>" (with a
// counter when that name exists). Returns the new path, or nothing.
std::optional<QString> keepUnreadable(const QString &path, const QDateTime &now);

// Writes `bytes` beside `path` as "<path><tag><UTC yyyyMMddTHHmmssZ>" (with
// a counter when that name exists), owner-only. Returns the new path, or
// nothing.
std::optional<QString> keepCopy(const QString &path, const QByteArray &bytes, const QString &tag, const QDateTime &now);

} // namespace AtomicFile
