#include "PelkChecksum.h"

#include "PelkFileError.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace PelkChecksum {

namespace {

// Owns a read-only descriptor; closing errors are of no interest to a reader.
class ReadFile {
public:
    explicit ReadFile(const QString &path) : m_path(path)
    {
        const QByteArray native = QFile::encodeName(path);
        do {
            m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            throw PelkFileError(QStringLiteral("Cannot open"), path, errno);
        // Reading a folder fails only at the first read on some file
        // systems; refuse it up front so every caller sees the same error.
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            throw PelkFileError(QStringLiteral("Cannot read"), path, EISDIR);
        }
    }
    ~ReadFile() { ::close(m_fd); }
    ReadFile(const ReadFile &) = delete;
    ReadFile &operator=(const ReadFile &) = delete;

    // Up to `count` bytes; fewer only at the end of the file.
    qint64 read(char *buffer, qint64 count)
    {
        qint64 total = 0;
        while (total < count) {
            const ssize_t n = ::read(m_fd, buffer + total, size_t(count - total));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw PelkFileError(QStringLiteral("Cannot read"), m_path, errno);
            }
            if (n == 0)
                break;
            total += n;
        }
        return total;
    }

    void seek(qint64 offset)
    {
        if (::lseek(m_fd, off_t(offset), SEEK_SET) < 0)
            throw PelkFileError(QStringLiteral("Cannot seek in"), m_path, errno);
    }

private:
    QString m_path;
    int m_fd = -1;
};

QString hex(const QCryptographicHash &hash)
{
    return QString::fromLatin1(hash.result().toHex());
}

// Non-positive sizes have no caller; one byte at a time keeps them well defined.
qint64 usable(qint64 size)
{
    return std::max<qint64>(size, 1);
}

// Hashes up to `count` bytes from the current position, in bounded pieces.
void feed(ReadFile &file, QCryptographicHash &hash, qint64 count)
{
    std::vector<char> buffer(size_t(std::min<qint64>(count, 1024 * 1024)));
    while (count > 0) {
        const qint64 n = file.read(buffer.data(), std::min<qint64>(count, qint64(buffer.size())));
        if (n <= 0)
            break;
        hash.addData(QByteArrayView(buffer.data(), n));
        count -= n;
    }
}

} // namespace

QString sha256(const QString &filePath, qint64 chunkSize)
{
    ReadFile file(filePath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(size_t(std::min<qint64>(usable(chunkSize), 64 * 1024 * 1024)));
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        hash.addData(QByteArrayView(buffer.data(), n));
    }
    return hex(hash);
}

QString partialFingerprint(const QString &filePath, qint64 sampleBytes)
{
    struct stat st;
    if (::stat(QFile::encodeName(filePath).constData(), &st) != 0)
        throw PelkFileError(QStringLiteral("Cannot read the attributes of"), filePath, errno);
    const qint64 size = qint64(st.st_size);
    ReadFile file(filePath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char sizeBytes[8];
    for (int i = 0; i < 8; ++i)
        sizeBytes[i] = char((quint64(size) >> (8 * i)) & 0xFF);
    hash.addData(QByteArrayView(sizeBytes, 8));
    const qint64 sample = usable(sampleBytes);
    feed(file, hash, sample);
    if (sample < size) {
        file.seek(std::max<qint64>(size - sample, 0));
        feed(file, hash, sample);
    }
    return hex(hash);
}

} // namespace PelkChecksum
