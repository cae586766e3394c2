#pragma once
// A file the code under test may not open, for real: the kernel answers
// EACCES. A process running as root reads any file whatever its mode, so as
// root the code under test runs as "nobody" instead (this thread through its
// file-system identity, a child process through setpriv); the file stays
// root's with mode 0600 while its folder goes to nobody, so code that would
// move or replace the file could. Anyone else simply loses read permission
// on the file (mode 000); its folder stays theirs.

#include <QString>
#include <QStringList>

namespace PelkTest {

class DeniedRead {
public:
    // Also opens every folder on the way to `file` for others to pass.
    explicit DeniedRead(const QString &file);
    ~DeniedRead();
    DeniedRead(const DeniedRead &) = delete;
    DeniedRead &operator=(const DeniedRead &) = delete;

    static bool runsAsRoot();

    // While alive, this thread opens files as the code under test would.
    class OnThisThread {
    public:
        OnThisThread();
        ~OnThisThread();
        OnThisThread(const OnThisThread &) = delete;
        OnThisThread &operator=(const OnThisThread &) = delete;
    };

    // `program` and `arguments` as a child process of the code under test
    // runs them: the program to start and its arguments.
    static QStringList command(const QString &program, const QStringList &arguments);

private:
    QString m_file;
};

} // namespace PelkTest
