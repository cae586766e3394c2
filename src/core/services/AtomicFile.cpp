/*
 * Replaces, reads and sets aside whole files with POSIX calls. A write fills a temporary file
 * beside the target and renames it only once its data is flushed, so each earlier failure removes
 * the temporary file and leaves the target alone. Failures come back as text or as an empty
 * optional.
 */
#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// Reads errno, so it must run before any other call that could change it.
QString errnoText(const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(std::strerror(errno));
}

} // namespace

std::optional<QString> write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    // The same folder means the same file system, which rename needs. mkostemp fills in the X's in
    // place, so tmpl then holds the real name.
    QByteArray tmpl = QFile::encodeName(info.absoluteFilePath()) + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return errnoText("create temporary file");
    auto fail = [&](const char *what) {
        // Taken first because close and unlink may overwrite errno.
        const QString text = errnoText(what);
        ::close(fd);
        ::unlink(tmpl.constData());
        return text;
    };
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("write");
        }
        // A write may accept fewer bytes than offered: if 4096 of 10000 go out, the loop continues
        // with 5904.
        p += n;
        left -= n;
    }
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    if (::fsync(fd) != 0)
        return fail("fsync");
    // Keep the permissions of the file being replaced; new files stay private.
    struct stat st;
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    // fail() is not used from here on, since it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const QString text = errnoText("close");
        ::unlink(tmpl.constData());
        return text;
    }
    if (::rename(tmpl.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const QString text = errnoText("rename");
        ::unlink(tmpl.constData());
        return text;
    }
    // The rename itself must survive a power cut too.
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return std::nullopt;
}

std::optional<QByteArray> read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error, so a partial result has to be dropped here.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> keepUnreadable(const QString &path, const QDateTime &now)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString base = path + QStringLiteral(".unreadable-") + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    // A second file set aside within the same second gets "-2", the next one "-3".
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = base + u'-' + QString::number(i);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

} // namespace AtomicFile
