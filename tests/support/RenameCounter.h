#pragma once
// Counts the files renamed onto one name in a folder, as atomic writes land
// there, through inotify: a test can tell "written once" from "written
// twice" or "not written" without trusting the writer's own account.
//
//   PelkTest::RenameCounter writes(folder, "workspace.json");
//   … writes.count() …

#include "InotifyEvents.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace PelkTest {

class RenameCounter {
public:
    RenameCounter(const QString &folder, const QString &name) : m_name(QFile::encodeName(name))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Creations are watched only to sit between the renames: the kernel
        // folds an event into an identical one still queued before it.
        if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE) < 0)
            qFatal("cannot watch %s", qPrintable(folder));
    }
    ~RenameCounter() { ::close(m_fd); }
    RenameCounter(const RenameCounter &) = delete;
    RenameCounter &operator=(const RenameCounter &) = delete;

    // Renames onto the name since construction or the last reset.
    int count()
    {
        drain();
        return m_count;
    }
    void reset()
    {
        drain();
        m_count = 0;
    }

private:
    void drain()
    {
        drainInotify(m_fd, [this](const inotify_event &event) {
            if ((event.mask & IN_MOVED_TO) && event.len > 0 && QByteArray(event.name) == m_name)
                ++m_count;
        });
    }

    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

} // namespace PelkTest
