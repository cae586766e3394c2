/*
 * Arranges the denial when the object is made and takes it back when it is destroyed, choosing by
 * effective uid at each step. As root the folder changes owner and readers must change identity,
 * by thread or by child process; otherwise the file's mode alone denies the read.
 */
#include "DeniedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelkTest {

namespace {

constexpr uid_t nobody = 65534;

} // namespace

bool DeniedRead::runsAsRoot()
{
    return ::geteuid() == 0;
}

DeniedRead::DeniedRead(const QString &file) : m_file(file)
{
    // Others may pass through every folder down to the file's.
    for (QDir dir = QFileInfo(file).absoluteDir(); !dir.isRoot(); dir.cdUp()) {
        struct stat st;
        const QByteArray path = QFile::encodeName(dir.absolutePath());
        // Only folders this user owns are changed, and the destructor leaves the added search bits
        // in place.
        if (::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid())
            ::chmod(path.constData(), st.st_mode | S_IXOTH | S_IXGRP);
    }
    const QByteArray native = QFile::encodeName(file);
    if (runsAsRoot()) {
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        if (::chown(folder.constData(), nobody, nobody) != 0 || ::chmod(native.constData(), 0600) != 0)
            qFatal("cannot hand %s to nobody", folder.constData());
    } else if (::chmod(native.constData(), 0) != 0) {
        qFatal("cannot take read permission from %s", native.constData());
    }
}

DeniedRead::~DeniedRead()
{
    // The file ends at mode 0600 whatever mode it had before, and as root the folder ends as
    // root's.
    const QByteArray native = QFile::encodeName(m_file);
    if (!runsAsRoot())
        ::chmod(native.constData(), 0600);
    else if (::chown(QFile::encodeName(QFileInfo(m_file).absolutePath()).constData(), 0, 0) != 0)
        qWarning("cannot give %s back", qPrintable(m_file));
}

DeniedRead::OnThisThread::OnThisThread()
{
    // Leaving uid 0 for the file system drops root's file capabilities too.
    if (runsAsRoot())
        ::setfsuid(nobody);
}

DeniedRead::OnThisThread::~OnThisThread()
{
    // setfsuid leaves the effective uid alone, so this test still answers as it did in the
    // constructor.
    if (runsAsRoot())
        ::setfsuid(0);
}

QStringList DeniedRead::command(const QString &program, const QStringList &arguments)
{
    if (!runsAsRoot())
        return QStringList{program} + arguments;
    // The "--" keeps setpriv from taking the program's own options as its own.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
           + arguments;
}

} // namespace PelkTest
