#pragma once
// Whether an X server answers. Wayland-native sessions and headless runs have
// none, and everything that needs X11 (hot keys, window titles) then stays off.

#include <QByteArray>

namespace PelkX11Display {
// `displayName` empty = $DISPLAY.
bool isReachable(const QByteArray &displayName = {});
}
