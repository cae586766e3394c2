#pragma once
// Makes one folder refuse writes for as long as the guard lives, also where
// the test runs as root (CI does), whom a folder's mode alone does not stop.
// As root, the tree under `home` is handed to an ordinary user and the
// calling thread's file-system user becomes that user until the guard ends,
// so the kernel really applies the mode bits: the folder still reads, every
// other folder under `home` still takes writes, and a write into the folder
// fails with "Permission denied" as it does for a user.
//
//   PelkTest::ReadOnlyFolder guard(f.home(), f.focusDirectory());
//   QVERIFY(guard.refusesWrites());

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelkTest {

class ReadOnlyFolder {
public:
    ReadOnlyFolder(const QString &home, const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        struct stat st {};
        if (::stat(m_folder.constData(), &st) != 0)
            return;
        m_mode = st.st_mode & 07777;
        if (::geteuid() == 0) {
            // "nobody": owns nothing outside this tree.
            constexpr uid_t user = 65534;
            chownTree(home, user);
            if (::chmod(m_folder.constData(), 0555) != 0)
                return;
            ::setfsuid(user);
            m_switched = ::setfsuid(uid_t(-1)) == int(user);
        } else if (::chmod(m_folder.constData(), 0555) != 0) {
            return;
        }
        m_active = true;
    }
    ~ReadOnlyFolder()
    {
        if (m_switched)
            ::setfsuid(0);
        if (m_active)
            ::chmod(m_folder.constData(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether the folder still opens for reading while a file created in it
    // fails; the probe leaves nothing behind either way.
    bool refusesWrites() const
    {
        if (!m_active || (::geteuid() == 0 && !m_switched))
            return false;
        const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return false;
        ::close(dir);
        const QByteArray probe = m_folder + "/.write-probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    static void chownTree(const QString &home, uid_t user)
    {
        ::lchown(QFile::encodeName(home).constData(), user, gid_t(-1));
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            ::lchown(QFile::encodeName(it.next()).constData(), user, gid_t(-1));
    }

    QByteArray m_folder;
    mode_t m_mode = 0755;
    bool m_active = false;
    bool m_switched = false;
};

} // namespace PelkTest
