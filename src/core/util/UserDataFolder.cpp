/*
 * Reads the environment at each call; an empty value fails the leading-slash test like a relative
 * one.
 */
#include "UserDataFolder.h"

#include <QDir>

namespace UserDataFolder {

QString path()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (configured.startsWith(u'/'))
        return configured;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace UserDataFolder
