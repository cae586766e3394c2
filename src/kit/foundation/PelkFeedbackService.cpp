/*
 * Picks a display name by trying two bundle keys, then the process name, then the caller's
 * fallback. The shorter overload only supplies the running process's name to the longer one.
 */
#include "PelkFeedbackService.h"

#include <QVariant>

#include <cerrno>
#include <optional>

namespace PelkFeedbackService {

namespace {

std::optional<QString> nonBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString currentProcessName()
{
    return QString::fromLocal8Bit(program_invocation_short_name);
}

QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback)
{
    return resolvedCurrentAppName(bundle, fallback, currentProcessName());
}

QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback, const QString &processName)
{
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant value = bundle.object(QLatin1String(key));
        // A value of another type, such as a number, is passed over rather than converted, so the
        // next key gets its turn.
        if (value.typeId() != QMetaType::QString)
            continue;
        if (auto name = nonBlank(value.toString()))
            return *name;
    }
    if (auto name = nonBlank(processName))
        return *name;
    return fallback;
}

} // namespace PelkFeedbackService
