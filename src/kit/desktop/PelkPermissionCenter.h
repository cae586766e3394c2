#pragma once
// Permission probes. X11 has no privacy gate for reading other windows or the
// screen: the answer is yes whenever the application talks to an X server,
// and no on a native Wayland session (or with no display at all).

#include "foundation/PelkSystemPermissionKind.h"

#include <QUrl>

#include <functional>

namespace PelkPermissionCenter {

// Nothing is ever shown to the user, whatever `prompt` says.
bool isAccessibilityGranted(bool prompt);
bool isScreenRecordingGranted();

// Hands the kind's page to the desktop's URL handler; the answer is ignored.
void openSystemSettings(PelkSystemPermissionKind kind);
void openSystemSettings(PelkSystemPermissionKind kind, const std::function<bool(const QUrl &)> &openURL);

} // namespace PelkPermissionCenter
