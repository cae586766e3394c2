/*
 * Collects candidate paths for a program name in order of preference and returns the first that
 * passes isExecutableFile(). The bundle overload only decides whether the resource root is a
 * folder on disk, then hands over to the other overload, which does the search. No result is kept,
 * so every call looks at PATH and the disk afresh.
 */
#include "PelkBinaryLocator.h"

#include "PelkBundle.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace PelkBinaryLocator {

bool isExecutableFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // stat() follows symbolic links: a link to a regular file passes, a dangling one fails.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::access(native.constData(), X_OK) == 0;
}

std::optional<QString> locate(const QString &name, const PelkBundle &bundle, const QStringList &extraSearchDirectories)
{
    const QString root = bundle.resourceRoot();
    // A leading colon marks a Qt resource path, which the system cannot run programs from.
    const bool onDisk = !root.isEmpty() && !root.startsWith(u':') && QFileInfo(root).isDir();
    return locate(name, onDisk ? std::optional<QString>(root) : std::nullopt, extraSearchDirectories);
}

std::optional<QString> locate(const QString &name, const std::optional<QString> &bundleResourcesDirectory,
                              const QStringList &extraSearchDirectories)
{
    QStringList candidates;
    if (bundleResourcesDirectory) {
        candidates << *bundleResourcesDirectory + QStringLiteral("/bin/") + name;
        candidates << *bundleResourcesDirectory + u'/' + name;
    }
    for (const QString &dir : extraSearchDirectories)
        candidates << dir + u'/' + name;
    for (const char *dir : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"})
        candidates << QLatin1String(dir) + u'/' + name;
    // A relative PATH element names whatever folder we happen to run in: a
    // program planted there must never run in place of the real one.
    const QString path = qEnvironmentVariable("PATH");
    for (const QString &element : path.split(u':', Qt::SkipEmptyParts))
        if (element.startsWith(u'/'))
            candidates << element + u'/' + name;

    // Order settles duplicates: a name present in both /usr/local/bin and /usr/bin resolves to the
    // former. cleanPath() tidies the text only and leaves links unresolved.
    for (const QString &candidate : candidates)
        if (isExecutableFile(candidate))
            return QDir::cleanPath(candidate);
    return std::nullopt;
}

} // namespace PelkBinaryLocator
