#include "AtomicFile.h"

#include "FolderCallBound.h"

#include "SystemErrorText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Whether a call failed only because the file system does not offer it.
bool unsupported(int failure)
{
    return failure == EINVAL || failure == ENOSYS || failure == ENOTSUP || failure == EOPNOTSUPP || failure == EPERM;
}

// Whether a refused mode change on a file this process just made says only
// that its file system keeps no modes: FUSE's FAT has no call for it, the
// kernel's refuses a mode it cannot keep.
bool keepsNoModes(int failure)
{
    return failure == ENOSYS || failure == EPERM || failure == ENOTSUP || failure == EOPNOTSUPP;
}

// Renames `from` to `to` unless something is at `to` (EEXIST then). A file
// system without the no-replace rename gets a hard link, which refuses an
// existing name just as well; only one that offers neither gets the plain
// rename after a look, as every write had before. Any other failure of
// either is the write's failure: a check-then-rename that would cover it
// could replace a file made meanwhile.
bool placeWhereNothingIs(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EPERM || !unsupported(errno))
        return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (!unsupported(errno))
        return false;
    if (::access(to.constData(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

QByteArray privateName(const QString &path, const char *tag)
{
    const QFileInfo info(path);
    return QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName()) + tag + "XXXXXX";
}

} // namespace

namespace {

// Writes the contents to `fd`; the name of what failed, or nothing.
using Body = std::function<const char *(int fd)>;

bool replace(const QString &path, const Body &body, mode_t mode, Failure *failure, bool flushToDisk,
             const std::function<Attribute()> &attribute = {}, Placing placing = Placing::replacing,
             bool *appeared = nullptr, const std::function<bool()> &unchanged = {})
{
    if (appeared)
        *appeared = false;
    if (failure)
        *failure = {};
    // errno stays the failure's for the caller.
    const auto fail = [&](const char *what) {
        const int code = errno;
        if (failure)
            *failure = {what, code, failure->modeNotKept};
        errno = code;
        return false;
    };
    // Past a quit's bound no call on the folder is begun: the temporary file
    // is closed and left for the next writer to remove (a removal is a call
    // too), and nothing takes the file's place.
    const auto givenUp = [&] {
        if (!FolderCallBound::passed())
            return false;
        errno = ETIMEDOUT;
        return true;
    };
    if (givenUp())
        return fail("give up at the quit's bound");
    QByteArray temp = privateName(path, ".tmp-");
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("create temporary file");
    const char *failed = nullptr;
    bool abandoned = false;
    const auto abandon = [&] {
        if (failed || !givenUp())
            return false;
        failed = "give up at the quit's bound";
        abandoned = true;
        return true;
    };
    if (abandon()) {
    } else if (::fchmod(fd, mode) != 0) {
        if (keepsNoModes(errno)) {
            if (failure)
                failure->modeNotKept = errno;
        } else {
            failed = "set permissions";
        }
    }
    if (!abandon() && !failed) {
        try {
            failed = body(fd);
        } catch (...) {
            ::close(fd);
            ::unlink(temp.constData());
            throw;
        }
    }
    // Without the attribute the file only loses what the attribute offered.
    if (!abandon() && !failed && attribute) {
        const Attribute a = attribute();
        ::fsetxattr(fd, a.name, a.value.constData(), size_t(a.value.size()), 0);
    }
    if (!abandon() && !failed && flushToDisk && ::fsync(fd) != 0)
        failed = "flush to disk";
    if (::close(fd) != 0 && !failed)
        failed = "close";
    if (abandon()) {
    } else if (!failed && unchanged && !unchanged()) {
        failed = "place";
        errno = EEXIST;
        if (appeared)
            *appeared = true;
    } else if (!failed) {
        const QByteArray target = QFile::encodeName(path);
        if (placing == Placing::whereNothingIs) {
            if (!placeWhereNothingIs(temp, target)) {
                failed = "place";
                if (appeared && errno == EEXIST)
                    *appeared = true;
            }
        } else if (::rename(temp.constData(), target.constData()) != 0) {
            failed = "replace";
        }
    }
    if (failed) {
        const int saved = abandoned ? ETIMEDOUT : errno;
        if (!abandoned)
            ::unlink(temp.constData());
        errno = saved;
        return fail(failed);
    }
    if (!flushToDisk || FolderCallBound::passed())
        return true;
    // The rename itself must survive a power cut too.
    const int dfd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace

Body writingPieces(std::span<const std::string_view> pieces)
{
    return [pieces](int fd) -> const char * {
        for (const std::string_view piece : pieces)
            if (!writeAll(fd, piece.data(), piece.size()))
                return "write";
        return nullptr;
    };
}

namespace {

// "write: No space left on device", for callers that log what failed as it is.
bool said(bool written, const Failure &failure, QString *error)
{
    if (!written && error)
        *error = QString::fromUtf8(failure.step) + QStringLiteral(": ") + SystemErrorText::english(failure.error);
    return written;
}

} // namespace

bool write(const QString &path, const QByteArray &data, mode_t mode, QString *error)
{
    const std::string_view piece(data.constData(), size_t(data.size()));
    Failure failure;
    return said(replace(path, writingPieces({&piece, 1}), mode, &failure, true), failure, error);
}

bool writeProduced(const QString &path, const std::function<void(const Sink &)> &produce, mode_t mode, Failure *failure,
                   const std::function<Attribute()> &attribute, Placing placing, bool *appeared,
                   const std::function<bool()> &unchanged)
{
    const Body body = [&produce](int fd) -> const char * {
        bool ok = true;
        // A failed write leaves the rest unwritten; the producer runs on.
        produce([&](std::string_view piece) { ok = ok && writeAll(fd, piece.data(), piece.size()); });
        return ok ? nullptr : "write";
    };
    return replace(path, body, mode, failure, true, attribute, placing, appeared, unchanged);
}

bool write(const QString &path, std::span<const std::string_view> pieces, mode_t mode, QString *error,
           const Attribute *attribute)
{
    Failure failure;
    if (!attribute)
        return said(replace(path, writingPieces(pieces), mode, &failure, true), failure, error);
    const Attribute copy = *attribute;
    return said(replace(path, writingPieces(pieces), mode, &failure, true, [&copy] { return copy; }), failure, error);
}

bool writeLive(const QString &path, const QByteArray &data)
{
    const std::string_view piece(data.constData(), size_t(data.size()));
    return replace(path, writingPieces({&piece, 1}), 0644, nullptr, false);
}

bool isAccessFailure(int failure)
{
    return failure != 0;
}

int openForReading(const QString &path, qint64 *size, int *failure)
{
    if (failure)
        *failure = 0;
    // O_NONBLOCK keeps a FIFO planted at the path from hanging the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A symbolic link (ELOOP) or a missing file says nothing about access.
        if (failure && errno != ENOENT && errno != ELOOP)
            *failure = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        if (failure)
            *failure = saved;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

namespace {

// read(), and readBefore() when a deadline is given.
std::optional<QByteArray> readUntil(const QString &path, qsizetype spare, int *failure,
                                    std::optional<std::chrono::steady_clock::time_point> deadline, bool *changing)
{
    if (changing)
        *changing = false;
    // Past a quit's bound no call on the folder is begun (FolderCallBound).
    const auto givenUp = [failure] {
        if (!FolderCallBound::passed())
            return false;
        if (failure)
            *failure = ETIMEDOUT;
        return true;
    };
    if (givenUp())
        return std::nullopt;
    qint64 fileSize = 0;
    const int fd = openForReading(path, &fileSize, failure);
    if (fd < 0)
        return std::nullopt;
    struct stat opened;
    if (deadline && ::fstat(fd, &opened) != 0)
        deadline.reset();
    // Read straight into the result, one byte more than the file holds so the
    // end shows without growing; a file that grows meanwhile is read whole,
    // unless it is still changing when the deadline has passed. Read in
    // pieces so that the deadline is looked at while a large file is read.
    constexpr qsizetype piece = qsizetype(1) << 20;
    QByteArray bytes(qsizetype(fileSize) + 1 + spare, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (givenUp()) {
            ::close(fd);
            return std::nullopt;
        }
        if (size == bytes.size() - spare)
            bytes.resize(bytes.size() * 2 + spare);
        const ssize_t n = ::read(fd, bytes.data() + size, size_t(std::min(bytes.size() - spare - size, piece)));
        if (n > 0) {
            size += n;
            struct stat now;
            if (deadline && std::chrono::steady_clock::now() >= *deadline && ::fstat(fd, &now) == 0
                && (now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec
                    || now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec)) {
                ::close(fd);
                if (changing)
                    *changing = true;
                return std::nullopt;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int saved = errno;
        ::close(fd);
        if (n < 0) {
            if (failure)
                *failure = saved;
            return std::nullopt;
        }
        // Shortening keeps the allocation, and with it the spare bytes.
        std::memset(bytes.data() + size, 0, size_t(spare));
        bytes.truncate(size);
        return bytes;
    }
}

} // namespace

std::optional<QByteArray> read(const QString &path, qsizetype spare, int *failure)
{
    return readUntil(path, spare, failure, std::nullopt, nullptr);
}

std::optional<QByteArray> readBefore(const QString &path, std::chrono::steady_clock::time_point deadline,
                                     qsizetype spare, int *failure, bool *changing)
{
    return readUntil(path, spare, failure, deadline, changing);
}

std::optional<QByteArray> take(const QString &path, bool *taken)
{
    if (taken)
        *taken = false;
    // mkostemp reserves a private name; rename then replaces that placeholder.
    QByteArray claimed = privateName(path, ".taken-");
    const int fd = ::mkostemp(claimed.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    if (::rename(QFile::encodeName(path).constData(), claimed.constData()) != 0) {
        ::unlink(claimed.constData());
        return std::nullopt;
    }
    if (taken)
        *taken = true;
    std::optional<QByteArray> bytes = read(QFile::decodeName(claimed));
    ::unlink(claimed.constData());
    return bytes;
}

namespace {

// "<path><tag><UTC time>", with a counter when that name is taken.
QString freeSibling(const QString &path, const QString &tag, const QDateTime &now)
{
    const QString base = path + tag + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    for (int i = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++i)
        target = base + u'-' + QString::number(i);
    return target;
}

} // namespace

std::optional<QString> keepUnreadable(const QString &path, const QDateTime &now)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString target = freeSibling(path, QStringLiteral(".unreadable-"), now);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

std::optional<QString> keepCopy(const QString &path, const QByteArray &bytes, const QString &tag, const QDateTime &now)
{
    const QString target = freeSibling(path, tag, now);
    if (!write(target, bytes, 0600))
        return std::nullopt;
    return target;
}

} // namespace AtomicFile
