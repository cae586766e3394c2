#pragma once
// The app lock on a live desktop: which applications can be locked, and the
// enforcement that hides, minimises or quits locked ones, finds their windows
// for shield overlays, and brings a safe application forward instead.

#include "models/FocusEnums.h"
#include "models/InstalledAppDescriptor.h"
#include "models/LockedAppEntry.h"
#include "models/LockedWindowRect.h"
#include "services/DesktopSession.h"
#include "services/ScriptRunner.h"

#include <QHash>

namespace InstalledAppDiscoveryService {

// Running applications first, then the installed ones of the folders (earlier
// folders win); each group by display name, case-insensitively.
QList<InstalledAppDescriptor> discoverInstalledAndRunningApps(DesktopSession &desktop, const QStringList &folders,
                                                              const QStringList &localeKeys);
// The same over this user's application folders and messages locale.
QList<InstalledAppDescriptor> discoverInstalledAndRunningApps(DesktopSession &desktop);

// Applies `mode` once to every running locked application; returns the
// matching entries' display names in desktop order.
QStringList enforceLockOnRunningApps(DesktopSession &desktop, const QList<LockedAppEntry> &lockedApps,
                                     AppLockEnforcementMode mode, const ScriptRunner &runner = ScriptRunner());
QList<LockedWindowRect> visibleWindowsForLockedApps(DesktopSession &desktop, const QList<LockedAppEntry> &lockedApps);
QList<LockedWindowRect> visibleWindows(DesktopSession &desktop, qint32 pid, const QString &bundleIdentifier,
                                       const QString &appName, const std::optional<QString> &blockedDomain);
bool hideOrMinimizeLockedApp(DesktopSession &desktop, qint32 pid, const std::optional<QString> &bundleIdentifier,
                             const QList<LockedAppEntry> &lockedApps, const ScriptRunner &runner = ScriptRunner());
void quitLockedApp(DesktopSession &desktop, qint32 pid, const std::optional<QString> &bundleIdentifier);

// Owner of a window that the overlays may cover.
struct WindowOwner {
    QString bundle;
    QString name;
    std::optional<QString> blockedDomain;
};
// Keeps ordinary windows (layer 0, at least 60 × 60) of the mapped owners and
// flips their frames to a bottom-left origin.
QList<LockedWindowRect> queryVisibleWindows(DesktopSession &desktop, const QHash<qint32, WindowOwner> &owners);
void activateSafeNonLockedApp(DesktopSession &desktop, const QList<LockedAppEntry> &lockedApps);

// The script asking the system to hide a process, for runners that have one.
QString hideFallbackScript(qint32 pid);
// Runs the hide script on a worker thread, with a time limit; returns at once.
void runAppleScriptHideFallback(qint32 pid, const ScriptRunner &runner);

} // namespace InstalledAppDiscoveryService
