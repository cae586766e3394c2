/*
 * Answers questions about a workspace path with direct POSIX calls and keeps no state between
 * calls except a per-thread read buffer. Stamps look at the path itself, while link resolution
 * yields the path of the real file, beside which leftover temporary files are looked for. Failures
 * come back as plain values: an empty stamp, false, or a filled-in failure next to the unchanged
 * path.
 */
#include "WorkspaceFileAccess.h"

#include "util/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WorkspaceFileAccess {

FileStamp stampOf(const QString &path)
{
    struct stat st;
    // Any lstat failure, not just a missing file, gives the default stamp, so two such stamps
    // compare equal.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::chrono::nanoseconds contentAge(const FileStamp &stamp)
{
    timespec real{};
    ::clock_gettime(CLOCK_REALTIME, &real);
    // A modification time ahead of the clock would give a negative age; it is clamped to 0.
    return std::chrono::nanoseconds(std::max<qint64>(0, qint64(real.tv_sec) * 1000000000 + real.tv_nsec - stamp.modifiedNs));
}

bool fileHolds(const QString &path, qsizetype size, const ContentDigest::Value &digest)
{
    qint64 fileSize = 0;
    const int fd = AtomicFile::openForReading(path, &fileSize);
    if (fd < 0)
        return false;
    // A different size settles the answer without reading any content.
    bool same = fileSize == size;
    if (same) {
        thread_local std::vector<char> buffer(256 * 1024);
        ContentDigest read;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                same = n == 0;
                break;
            }
            read.add({buffer.data(), size_t(n)});
        }
        // The size is checked again on the bytes actually read, since the file may have grown or
        // shrunk after it was opened.
        same = same && read.size() == size && read.value() == digest;
    }
    ::close(fd);
    return same;
}

LinkTarget followLink(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A missing path also returns here without a failure: only links are judged.
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {path, {}};
    // Named as the link names it: that is what the user wrote.
    char link[4096];
    // readlink adds no terminating null, so the returned length bounds the name.
    const ssize_t length = ::readlink(name.constData(), link, sizeof link);
    const QString said = length > 0 ? QFile::decodeName(QByteArray(link, qsizetype(length))) : path;
    char *real = ::realpath(name.constData(), nullptr);
    WorkspaceFailure failure;
    failure.path = path;
    if (!real) {
        failure.error = errno;
        failure.kind = failure.error == ENOENT ? WorkspaceFailure::Kind::linkLeadsNowhere
                                               : WorkspaceFailure::Kind::linkCannotBeFollowed;
        failure.target = said;
        return {path, failure};
    }
    const QString target = QFile::decodeName(real);
    std::free(real);
    // A target that can no longer be examined counts as not regular too, with `error` left at 0.
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        failure.kind = WorkspaceFailure::Kind::linkNotRegularFile;
        failure.target = target;
        return {path, failure};
    }
    return {target, {}};
}

void removeStaleTemporaryFiles(const QString &file)
{
    const QFileInfo info(file);
    const QByteArray folder = QFile::encodeName(info.path());
    // For "/d/w.json" this matches names in "/d" that start with ".w.json.tmp-".
    const QByteArray prefix = QByteArrayLiteral(".") + QFile::encodeName(info.fileName()) + QByteArrayLiteral(".tmp-");
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
            ::unlinkat(dfd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace WorkspaceFileAccess
