/*
 * Works out the folders a memory reading uses on the running machine. The kernel trees are fixed,
 * the mount folders depend on the user's name, and the cache and data folders come from
 * QStandardPaths.
 */
#include "PelkMemorySources.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

QString userName()
{
    // The password database names the user even when $USER was changed or unset.
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

PelkMemorySources PelkMemorySources::system()
{
    PelkMemorySources sources;
    sources.procRoot = QStringLiteral("/proc");
    sources.sysRoot = QStringLiteral("/sys");
    const QString user = userName();
    // An empty name would leave the bare parent folder and a slash would change the depth of the
    // path, so in both cases no mount root is set.
    if (!user.isEmpty() && !user.contains(u'/'))
        sources.mountRoots = {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
    sources.cachesDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (sources.cachesDirectory.isEmpty())
        sources.cachesDirectory = QDir::tempPath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        sources.applicationSupportDirectory = data;
    return sources;
}
