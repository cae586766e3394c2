/*
 * Reads the front application through the desktop session, either to describe it in a snapshot or
 * to hide it when its name is on a list. Both functions ask the session afresh and keep no state
 * between calls.
 */
#include "ActivitySamplerService.h"

#include "services/AppLockMatcherEngine.h"

namespace ActivitySamplerService {

std::optional<ForegroundSnapshot> sampleForeground(DesktopSession &desktop)
{
    const auto front = desktop.frontmostApplication();
    if (!front)
        return std::nullopt;
    ForegroundSnapshot snapshot;
    snapshot.appName = front->localizedName.value_or(QStringLiteral("Unknown"));
    snapshot.bundleIdentifier = front->bundleIdentifier.value_or(QStringLiteral("unknown.bundle"));
    snapshot.idleSeconds = desktop.idleSeconds();
    // An unreadable title leaves the text empty and does not discard the sample.
    snapshot.windowTitle = desktop.focusedWindowTitle(front->pid()).value_or(QString());
    return snapshot;
}

std::optional<QString> hideDistractingAppIfMatched(DesktopSession &desktop, const QStringList &blockedNames)
{
    const auto front = desktop.frontmostApplication();
    // Without a name there is nothing to match, and an application flagged as the shell is not
    // hidden even if listed.
    if (!front || !front->localizedName || front->isShell)
        return std::nullopt;
    const QString name = AppLockMatcherEngine::foldedKey(*front->localizedName);
    for (const QString &blocked : blockedNames) {
        if (AppLockMatcherEngine::foldedKey(blocked) == name) {
            desktop.hide(*front);
            return *front->localizedName;
        }
    }
    return std::nullopt;
}

} // namespace ActivitySamplerService
