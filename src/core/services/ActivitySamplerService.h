#pragma once
// One look at the front application: who it is, its focused window's title and
// how long the user has been idle; and hiding it when its name is blocked.

#include "services/DesktopSession.h"

#include <QStringList>

struct ForegroundSnapshot {
    QString appName;          // "Unknown" when the application has no name
    QString bundleIdentifier; // "unknown.bundle" when it has none
    QString windowTitle;      // empty when unreadable
    double idleSeconds = 0;

    bool operator==(const ForegroundSnapshot &) const = default;
};

namespace ActivitySamplerService {

// Nothing when no application is in front.
std::optional<ForegroundSnapshot> sampleForeground(DesktopSession &desktop);
// Hides the front application when a blocked name equals its name (letter case
// and Unicode composition aside); returns the name as read.
std::optional<QString> hideDistractingAppIfMatched(DesktopSession &desktop, const QStringList &blockedNames);

} // namespace ActivitySamplerService
