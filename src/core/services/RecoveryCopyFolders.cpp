/*
 * Turns the workspace path, the environment and the user id into ordered folder lists, and keeps
 * or finds recovery copies in those folders. Nothing is cached: fallbacks() reads the environment
 * again at each call, and prepare() looks its argument up there as plain text, so a fallback must
 * be passed exactly as listed. keepInFallback() runs prepare(), freePath() and an atomic write on
 * one folder after another, and keptInFallbacks() later finds the results by the same prefix.
 */
#include "services/RecoveryCopyFolders.h"

#include "util/AtomicFile.h"
#include "util/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList ownFolders(const QString &workspacePath)
{
    return QStringList{QFileInfo(workspacePath).absolutePath(), UserDataFolder::path() + QStringLiteral("/QuespoOn/PelkTask")};
}

} // namespace

QStringList RecoveryCopyFolders::fallbacks()
{
    QString persistent = qEnvironmentVariable("PELKTASK_PERSISTENT_TMPDIR");
    if (persistent.isEmpty() || !QDir::isAbsolutePath(persistent))
        persistent = QStringLiteral("/var/tmp");
    // The uid keeps users apart under a shared parent: "/scratch/" and uid 1000 give
    // "/scratch/PelkTask-1000".
    QStringList folders{QDir::cleanPath(persistent) + QStringLiteral("/PelkTask-") + QString::number(::getuid())};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        folders.append(QDir::cleanPath(runtime) + QStringLiteral("/PelkTask"));
    return folders;
}

QStringList RecoveryCopyFolders::forNewCopy(const QString &workspacePath)
{
    return ownFolders(workspacePath) + fallbacks();
}

QStringList RecoveryCopyFolders::holdingCopies(const QString &workspacePath)
{
    QStringList folders = forNewCopy(workspacePath);
    const QString temporary = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/PelkTask-") + QString::number(::getuid());
    // The temporary folder can equal the persistent fallback, for instance when both parents are
    // /var/tmp; listing it twice would show its copies twice.
    if (!folders.contains(temporary))
        folders.append(temporary);
    return folders;
}

bool RecoveryCopyFolders::isOwnPrivateFolder(const QString &folder)
{
    // The shared parent's sticky bit keeps others from swapping it once checked.
    struct stat st;
    // lstat describes a link itself, so a link to a good folder fails S_ISDIR. The mask 07777
    // takes in the setuid, setgid and sticky bits: 02700 is refused just as 0750 is.
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 07777) == 0700;
}

bool RecoveryCopyFolders::prepare(const QString &folder)
{
    if (!fallbacks().contains(folder))
        return QDir().mkpath(folder);
    // mkdir makes the last level only, so a missing parent fails here. An existing name goes on to
    // the ownership check, since it may be a file, a link or another user's folder.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnPrivateFolder(folder);
}

bool RecoveryCopyFolders::mayNameCopiesIn(const QString &folder, const QString &workspacePath)
{
    return ownFolders(workspacePath).contains(folder) || isOwnPrivateFolder(folder);
}

QString RecoveryCopyFolders::freePath(const QString &folder, const QString &fileName)
{
    QString path = folder + u'/' + fileName;
    // exists() follows links and reports a dangling one as absent, hence the second test. With "a"
    // and "a-2" taken, the result is "a-3".
    for (int i = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++i)
        path = folder + u'/' + fileName + u'-' + QString::number(i);
    return path;
}

QString RecoveryCopyFolders::keepInFallback(const QString &prefix, const QDateTime &at, const QByteArray &bytes,
                                            QString *error)
{
    const QString name = prefix + at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const QString &folder : fallbacks()) {
        if (!prepare(folder))
            continue;
        const QString path = freePath(folder, name);
        if (AtomicFile::write(path, bytes, 0600, error))
            return path;
    }
    return {};
}

QList<std::pair<QString, QByteArray>> RecoveryCopyFolders::keptInFallbacks(const QString &prefix)
{
    QList<std::pair<QString, QByteArray>> kept;
    for (const QString &folder : fallbacks()) {
        // Anyone may have made the name first under a shared parent.
        if (!isOwnPrivateFolder(folder))
            continue;
        const QDir dir(folder);
        // Hidden lets a prefix that starts with a dot match. The fixed-width UTC time in the names
        // makes name order run from older to newer seconds.
        for (const QString &name : dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                kept.append({file.fileName(), file.readAll()});
        }
    }
    return kept;
}
