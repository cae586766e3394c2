/*
 * Answers both permission probes with one test, whether an X server can be used, and passes
 * settings pages to a URL opener. The test runs anew on each call; no answer is cached.
 */
#include "desktop/PelkPermissionCenter.h"

#include "desktop/PelkX11Display.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace {

bool talksToX11()
{
    // Asked first, because a Wayland session often runs an X server for older clients too, and
    // that server would answer the probe below.
    if (qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    return PelkX11Display::isReachable();
}

} // namespace

namespace PelkPermissionCenter {

bool isAccessibilityGranted(bool prompt)
{
    Q_UNUSED(prompt);
    return talksToX11();
}

bool isScreenRecordingGranted()
{
    return talksToX11();
}

void openSystemSettings(PelkSystemPermissionKind kind, const std::function<bool(const QUrl &)> &openURL)
{
    const std::optional<QUrl> url = kind.settingsURL();
    if (!url || !openURL)
        return;
    openURL(*url);
}

void openSystemSettings(PelkSystemPermissionKind kind)
{
    openSystemSettings(kind, [](const QUrl &url) {
        // Without a GUI application there is no desktop to hand the page to.
        return qGuiApp && QDesktopServices::openUrl(url);
    });
}

} // namespace PelkPermissionCenter
