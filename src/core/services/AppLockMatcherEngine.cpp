/*
 * Decides by folded identifier or name whether an application counts as locked, and picks an
 * unlocked one to bring forward. The fallback choice runs each candidate through isLocked, which
 * first consults the exemptions, so both answers follow one rule. Nothing is stored between calls.
 */
#include "AppLockMatcherEngine.h"

namespace AppLockMatcherEngine {

namespace {
// These are compared with folded text, so they must be written in lower case or they would never
// match.
const QLatin1String kSelf("com.quespoon.pelkfocus");
const QLatin1String kCompanion("com.quespoon.pelktask");
const QLatin1String kLoginWindow("com.apple.loginwindow");
const QLatin1String kSystemServer("com.apple.systemuiserver");
const QLatin1String kPreferredFallback("com.apple.finder");
} // namespace

QString selfBundleIdentifier()
{
    return kSelf;
}

QString companionTaskBundleIdentifier()
{
    return kCompanion;
}

QString foldedKey(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

bool isNeverLocked(const std::optional<QString> &bundleIdentifier)
{
    if (!bundleIdentifier)
        return false;
    const QString b = foldedKey(*bundleIdentifier);
    return b == kSelf || b == kCompanion || b == kLoginWindow || b == kSystemServer;
}

std::optional<LockedAppEntry> isLocked(const std::optional<QString> &bundleIdentifier,
                                       const std::optional<QString> &appName, const QList<LockedAppEntry> &lockedApps)
{
    // Exemptions come before the list, so an entry naming an exempt application has no effect.
    if (isNeverLocked(bundleIdentifier))
        return std::nullopt;
    const QString b = bundleIdentifier ? foldedKey(*bundleIdentifier) : QString();
    const QString n = appName ? foldedKey(*appName) : QString();
    for (const LockedAppEntry &entry : lockedApps) {
        // The empty checks keep a blank entry from matching an application without an identifier.
        // Each entry is tried by identifier and then by name, so an earlier name match wins over a
        // later identifier match.
        if (!b.isEmpty() && !entry.bundleIdentifier.isEmpty() && foldedKey(entry.bundleIdentifier) == b)
            return entry;
        if (!n.isEmpty() && !entry.displayName.isEmpty() && foldedKey(entry.displayName) == n)
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> chooseSafeFallbackBundle(const QList<FallbackCandidate> &runningRegularApps,
                                                const QList<LockedAppEntry> &lockedApps)
{
    // The preferred application wins wherever it stands in the list, unless it is locked; the
    // second pass then follows list order.
    for (const FallbackCandidate &c : runningRegularApps)
        if (foldedKey(c.bundleID) == kPreferredFallback && !isLocked(c.bundleID, c.name, lockedApps))
            return c.bundleID;
    for (const FallbackCandidate &c : runningRegularApps)
        if (!isLocked(c.bundleID, c.name, lockedApps))
            return c.bundleID;
    return std::nullopt;
}

QRectF quartzToAppKitRect(const QRectF &rect, double primaryScreenHeight)
{
    // On a screen 1000 high, a frame at y 100 with height 200 moves to 700. Applying the flip
    // again gives 100 back.
    return QRectF(rect.x(), primaryScreenHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace AppLockMatcherEngine
