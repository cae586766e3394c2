#pragma once
// The rule that decides whether a running application is locked, the choice
// of a safe application to bring forward instead, and the flip of window
// frames between top-left and bottom-left screen origins. Pure.

#include "models/LockedAppEntry.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

struct FallbackCandidate {
    QString bundleID;
    QString name;
};

namespace AppLockMatcherEngine {

QString selfBundleIdentifier();          // the focus application: never locked
QString companionTaskBundleIdentifier(); // the task application: never locked

// Lower case and canonical composition, so that equal-looking texts compare equal.
QString foldedKey(const QString &text);
// True for the suite's two applications and the never-locked system ones.
bool isNeverLocked(const std::optional<QString> &bundleIdentifier);

// The first entry that names the application by bundle identifier or by name.
std::optional<LockedAppEntry> isLocked(const std::optional<QString> &bundleIdentifier,
                                       const std::optional<QString> &appName, const QList<LockedAppEntry> &lockedApps);
// The preferred fallback when it is safe, else the first safe candidate.
std::optional<QString> chooseSafeFallbackBundle(const QList<FallbackCandidate> &runningRegularApps,
                                                const QList<LockedAppEntry> &lockedApps);
// x, width and height kept; y becomes primaryScreenHeight − y − height.
QRectF quartzToAppKitRect(const QRectF &rect, double primaryScreenHeight);

} // namespace AppLockMatcherEngine
