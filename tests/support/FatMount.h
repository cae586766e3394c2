#pragma once
// A FAT image mounted through FUSE (fusefat) for as long as it lives: a file
// system that keeps no file modes and cannot add to a file it did not just
// make, as a USB stick is under some desktops.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace PelkTest {

// A FAT image mounted through FUSE (fusefat) at `folder`, where this machine
// allows it; `unavailable` says why not otherwise.
class FatMount {
public:
    FatMount(const QString &folder, const QString &image)
        : m_folder(folder)
    {
        QFile fuse(QStringLiteral("/dev/fuse"));
        const QStringList system{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), system);
        if (!fuse.open(QIODevice::ReadWrite)) {
            unavailable = QStringLiteral("/dev/fuse cannot be opened here");
            return;
        }
        if (fusefat.isEmpty() || mkfs.isEmpty()) {
            unavailable = QStringLiteral("fusefat or mkfs.vfat is not installed");
            return;
        }
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20)
            || PelkTest::runProcess(mkfs, {image}).exitCode != 0 || !QDir().mkpath(folder)
            || PelkTest::runProcess(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, folder}).exitCode != 0) {
            unavailable = QStringLiteral("a FAT image could not be made or mounted here");
            return;
        }
        m_mounted = PelkTest::readFile(QStringLiteral("/proc/self/mounts")).contains(QByteArray(' ' + QFile::encodeName(folder) + ' '));
        if (!m_mounted)
            unavailable = QStringLiteral("fusefat did not mount the image");
    }
    ~FatMount()
    {
        if (m_mounted)
            PelkTest::runProcess(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_folder});
    }
    QString unavailable;

private:
    QString m_folder;
    bool m_mounted = false;
};


} // namespace PelkTest
