#pragma once
// A file whose read does not end until the test lets it, as on a hung
// network drive: a FIFO at `path` whose content a thread of this object
// writes once the test calls release(). Whatever opens it for reading (the
// app's store thread) waits meanwhile, and every job queued behind that
// read waits too. Let go at the latest after `stateWaitMs`, so that code that
// reads it on the test's own thread fails the test instead of hanging it.
// Header only.
//
//   PelkTest::HeldRead held(home + "/backup.json", bytes);
//   ...                                // the reader is held here
//   held.release();
//
// Released at once, it tells whether anything read it (wasOpened()).

#include "TestSupport.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelkTest {

class HeldRead {
public:
    HeldRead(const QString &path, QByteArray bytes) : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            qFatal("cannot make the FIFO %s", m_path.constData());
        m_writer = std::thread([this, bytes = std::move(bytes)] {
            // A reader that goes before the bytes are all written (one that
            // does not wait for a writer) is no reason to end the test.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            {
                std::unique_lock lock(m_mutex);
                m_released.wait_for(lock, std::chrono::milliseconds(stateWaitMs), [this] { return m_let; });
            }
            // Blocks until a reader is there: the one held, or ours below.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            m_opened = !m_closing;
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
                if (n <= 0)
                    break;
                at += n;
            }
            ::close(fd);
        });
    }
    ~HeldRead()
    {
        m_closing = true;
        release();
        // A reader of our own, so that the writer's open ends even when
        // nobody else came to read.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    HeldRead(const HeldRead &) = delete;
    HeldRead &operator=(const HeldRead &) = delete;

    // Whether a reader other than this object's own opened it.
    bool wasOpened() const { return m_opened; }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_let = true;
        m_released.notify_all();
    }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_let = false;
    std::atomic<bool> m_opened = false;
    std::atomic<bool> m_closing = false;
    std::thread m_writer;
};

} // namespace PelkTest
