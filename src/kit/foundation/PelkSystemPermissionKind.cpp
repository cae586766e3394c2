/*
 * Maps each permission to its name and its settings page through two tables indexed by the enum
 * value.
 */
#include "foundation/PelkSystemPermissionKind.h"

#include "models/EnumText.h"

namespace {
// Both tables follow the order of Case. A new case needs an entry at the same position in each, or
// the lookups return the wrong text or read past the end.
const char *const kNames[] = {"accessibility", "screenRecording", "systemAudio"};
const char *const kPages[] = {
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture",
    "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture",
};
} // namespace

QString PelkSystemPermissionKind::rawValue() const
{
    return QLatin1String(kNames[int(value)]);
}

std::optional<PelkSystemPermissionKind> PelkSystemPermissionKind::fromRaw(QStringView text)
{
    // The position in kNames is cast straight back to the enum.
    if (auto i = EnumText::indexOf(text, kNames))
        return PelkSystemPermissionKind(Case(*i));
    return std::nullopt;
}

QList<PelkSystemPermissionKind> PelkSystemPermissionKind::allCases()
{
    return {accessibility, screenRecording, systemAudio};
}

QString PelkSystemPermissionKind::settingsURLText() const
{
    return QLatin1String(kPages[int(value)]);
}

std::optional<QUrl> PelkSystemPermissionKind::settingsURL() const
{
    // StrictMode makes malformed text an invalid URL instead of having Qt correct it.
    const QUrl url(settingsURLText(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
