/*
 * Builds a version value from a bundle's dictionary. Both overloads of current() end in
 * infoText(), which settles the fallback for each key separately, so a declared version can stand
 * beside a fallback build.
 */
#include "PelkAppVersion.h"

namespace {

QString infoText(const PelkBundle &bundle, const char *key, const QString &fallback)
{
    const QVariant value = bundle.object(QLatin1String(key));
    // Numbers are not converted: an int 7 gives the fallback, while the text " 7 " gives "7".
    if (value.typeId() != QMetaType::QString)
        return fallback;
    const QString trimmed = value.toString().trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

PelkAppVersion PelkAppVersion::current(const PelkBundle &bundle, const QString &fallbackVersion,
                                       const QString &fallbackBuild)
{
    return PelkAppVersion(infoText(bundle, PelkBundle::shortVersionKey, fallbackVersion),
                          infoText(bundle, PelkBundle::versionKey, fallbackBuild));
}

PelkAppVersion PelkAppVersion::current(const PelkBundle &bundle)
{
    return current(bundle, QLatin1String(defaultFallbackVersion), QLatin1String(defaultFallbackBuild));
}
