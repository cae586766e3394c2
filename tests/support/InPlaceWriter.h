#pragma once
// Another program that rewrites the workspace in place without the lock, as
// a copy over the file or an editor saving in place does: it cuts the file
// to nothing, then writes the whole text again into the same file. Here
// each step happens only when the test says, so a reader can be put in the
// middle of it without a race.
//   PelkTest::InPlaceWriter writer(path);
//   writer.cut();            // the file is empty, as between the two steps
//   writer.write(text);      // the other program's text, whole

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace PelkTest {

class InPlaceWriter {
public:
    explicit InPlaceWriter(QString path)
        : m_path(std::move(path))
    {
    }
    ~InPlaceWriter() { close(); }
    InPlaceWriter(const InPlaceWriter &) = delete;
    InPlaceWriter &operator=(const InPlaceWriter &) = delete;

    // Opens the file (made when missing) and cuts it to nothing.
    bool cut()
    {
        close();
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        return m_fd >= 0;
    }
    // Appends `bytes` to what the file holds since the cut.
    bool write(const QByteArray &bytes)
    {
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            left -= n;
        }
        return true;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace PelkTest
