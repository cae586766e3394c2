/*
 * Lists the applications a user can lock, acts on the locked ones that are running, and finds
 * where their windows are on screen. The functions keep no state: each asks the DesktopSession
 * anew and works on that snapshot, checking single applications again before acting.
 * enforceLockOnRunningApps picks quitting, switching away or hiding by mode, and hiding switches
 * away first. Both window queries reduce to a map from process id to owner, which
 * queryVisibleWindows matches against the window list. Application ids are compared in the form
 * foldedKey gives them.
 */
#include "InstalledAppDiscoveryService.h"

#include "services/AppLockMatcherEngine.h"
#include "services/DesktopEntry.h"

#include <QCollator>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace InstalledAppDiscoveryService {

namespace {

using AppLockMatcherEngine::foldedKey;

// The script runner's hide fallback must not hold a worker forever.
constexpr double kHideFallbackTimeoutSeconds = 10.0;

std::optional<LockedAppEntry> lockedEntry(const RunningApplication &app, const QList<LockedAppEntry> &lockedApps)
{
    // Comes before the matching, so a panel or window manager is left alone even when its id or
    // name is on the lock list.
    if (app.isShell)
        return std::nullopt;
    return AppLockMatcherEngine::isLocked(app.bundleIdentifier, app.localizedName, lockedApps);
}

bool hasBundle(const RunningApplication &app, const QString &foldedBundle)
{
    // Only the application's side is folded here: the caller must pass an already folded id. An
    // application without an id never matches.
    return app.bundleIdentifier && foldedKey(*app.bundleIdentifier) == foldedBundle;
}

std::optional<RunningApplication> withPid(const QList<RunningApplication> &apps, qint32 pid)
{
    for (const RunningApplication &app : apps)
        if (app.pid() == pid)
            return app;
    return std::nullopt;
}

} // namespace

QList<InstalledAppDescriptor> discoverInstalledAndRunningApps(DesktopSession &desktop, const QStringList &folders,
                                                              const QStringList &localeKeys)
{
    const QString self = AppLockMatcherEngine::selfBundleIdentifier();
    QList<InstalledAppDescriptor> table; // insertion order, replaced in place
    QHash<QString, qsizetype> index;     // folded bundle id → row
    QSet<QString> running;
    // A known key keeps its row and gets new contents, so of two processes with the same id one
    // row remains, filled from the later one.
    auto put = [&](const QString &key, InstalledAppDescriptor d) {
        if (auto it = index.constFind(key); it != index.cend())
            table[*it] = std::move(d);
        else {
            index.insert(key, table.size());
            table.append(std::move(d));
        }
    };

    const QList<RunningApplication> apps = desktop.runningApplications();
    // The pointers refer into `apps`, which is const and lives to the end of the function, so they
    // stay valid.
    QList<const RunningApplication *> regular;
    for (const RunningApplication &app : apps) {
        if (!app.isRegular)
            continue;
        regular.append(&app);
        if (app.bundleIdentifier)
            running.insert(foldedKey(*app.bundleIdentifier));
    }
    for (const RunningApplication *app : regular) {
        // The id is what a lock entry would be keyed by here, so an application without one is
        // left out, as is this program itself.
        if (!app->bundleIdentifier || foldedKey(*app->bundleIdentifier) == self)
            continue;
        put(foldedKey(*app->bundleIdentifier),
            InstalledAppDescriptor(*app->bundleIdentifier, app->localizedName.value_or(*app->bundleIdentifier),
                                   app->bundlePath, true));
    }

    // Deleted and hidden entries are not offered, and still shadow the same
    // id in later folders, as the desktop's own menus do.
    QSet<QString> masked;
    for (const DesktopEntry &entry : DesktopEntries::scan(folders, localeKeys)) {
        const QString key = foldedKey(entry.id);
        // The index is asked before the hidden flags: a running application keeps its row even if
        // its desktop entry is hidden, and its name and path stay those the session reported.
        if (key == self || index.contains(key) || masked.contains(key))
            continue;
        if (entry.hidden || entry.noDisplay || entry.type != QLatin1String("Application")) {
            masked.insert(key);
            continue;
        }
        put(key, InstalledAppDescriptor(entry.id, entry.name.value_or(entry.id), entry.path, running.contains(key)));
    }

    // Collating lower-cased names keeps the order case-insensitive even in the
    // C locale, whose collation ranks every capital before every small letter.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort key is computed once for each row, not again in every comparison.
    struct Keyed {
        bool notRunning;
        QCollatorSortKey key;
        InstalledAppDescriptor descriptor;
    };
    QList<Keyed> keyed;
    keyed.reserve(table.size());
    // Braced initialisers are evaluated left to right, so the flag and the name are read before
    // `d` is moved from.
    for (InstalledAppDescriptor &d : table)
        keyed.append({!d.isCurrentlyRunning, collator.sortKey(d.displayName.toLower()), std::move(d)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // Running applications come first: with a running and b not, b.notRunning is true and a
        // goes ahead, whatever the names. Rows with equal names keep their table order, as the
        // sort is stable.
        if (a.notRunning != b.notRunning)
            return b.notRunning;
        return a.key.compare(b.key) < 0;
    });
    QList<InstalledAppDescriptor> out;
    out.reserve(keyed.size());
    for (Keyed &k : keyed)
        out.append(std::move(k.descriptor));
    return out;
}

QList<InstalledAppDescriptor> discoverInstalledAndRunningApps(DesktopSession &desktop)
{
    return discoverInstalledAndRunningApps(desktop, DesktopEntries::applicationFolders(),
                                           DesktopEntries::localeKeys(DesktopEntries::messagesLocale()));
}

QStringList enforceLockOnRunningApps(DesktopSession &desktop, const QList<LockedAppEntry> &lockedApps,
                                     AppLockEnforcementMode mode, const ScriptRunner &runner)
{
    if (lockedApps.isEmpty())
        return {};
    // Read once for the whole pass. Acting on one application can change which is in front, but
    // the others are still judged by the state at the start.
    const auto front = desktop.frontmostApplication();
    const bool hasFront = front.has_value();
    // The 0 is only a filler; hasFront keeps it from being compared with a real process id.
    const qint32 frontPid = hasFront ? front->pid() : 0;
    QStringList acted;
    for (const RunningApplication &app : desktop.runningApplications()) {
        // The list is a snapshot, and quitting one application also quits others with its id, so
        // later items may be gone by the time they are reached.
        if (desktop.isTerminated(app))
            continue;
        const auto entry = lockedEntry(app, lockedApps);
        if (!entry)
            continue;
        const bool inFront = hasFront && frontPid == app.pid();
        switch (mode.value) {
        case AppLockEnforcementMode::terminateLockedApps:
            quitLockedApp(desktop, app.pid(), entry->bundleIdentifier);
            acted.append(entry->displayName);
            break;
        case AppLockEnforcementMode::shieldOverlayOnly:
            // In this mode a locked application in the background is left running and is not
            // reported; only the one in front loses its place.
            if (inFront) {
                activateSafeNonLockedApp(desktop, lockedApps);
                acted.append(entry->displayName);
            }
            break;
        case AppLockEnforcementMode::shieldAndHide:
            // One that is already hidden and not in front needs nothing, so repeated passes do not
            // act on it or report it again.
            if (inFront || !desktop.isHidden(app)) {
                hideOrMinimizeLockedApp(desktop, app.pid(), entry->bundleIdentifier, lockedApps, runner);
                acted.append(entry->displayName);
            }
            break;
        }
    }
    return acted;
}

bool hideOrMinimizeLockedApp(DesktopSession &desktop, qint32 pid, const std::optional<QString> &bundleIdentifier,
                             const QList<LockedAppEntry> &lockedApps, const ScriptRunner &runner)
{
    // The front place is given away before anything is hidden, so the next application is chosen
    // here by the lock list and not left to the desktop. It does nothing when the front
    // application is not locked.
    activateSafeNonLockedApp(desktop, lockedApps);

    const QList<RunningApplication> apps = desktop.runningApplications();
    QList<RunningApplication> targets;
    // The process asked for comes first, then others with the same id. The set keeps it from being
    // added twice, since it usually matches by id as well.
    QSet<qint32> targetPids;
    if (auto app = withPid(apps, pid); app && !app->isShell) {
        targets.append(*app);
        targetPids.insert(pid);
    }
    const QString bundle = bundleIdentifier ? foldedKey(*bundleIdentifier) : QString();
    if (!bundle.isEmpty()) {
        for (const RunningApplication &app : apps) {
            if (!app.isShell && hasBundle(app, bundle) && !targetPids.contains(app.pid())) {
                targets.append(app);
                targetPids.insert(app.pid());
            }
        }
    }
    // Nothing to hide counts as success: the process has ended, or it belongs to the shell.
    if (targets.isEmpty())
        return true;

    bool anyHidden = false;
    for (const RunningApplication &target : targets) {
        // The request is made in its own statement because `||` would skip the call once anyHidden
        // is true, leaving later targets without it. The windows are then minimised whatever the
        // answer.
        const bool requested = desktop.hide(target);
        anyHidden = anyHidden || requested || desktop.isHidden(target);
        desktop.minimizeWindows(target);
    }
    // The state is asked for again after the requests; a process that ended meanwhile no longer
    // counts as shown.
    const bool someStillShown = std::any_of(targets.cbegin(), targets.cend(), [&](const RunningApplication &t) {
        return !desktop.isHidden(t) && !desktop.isTerminated(t);
    });
    if (someStillShown) {
        runAppleScriptHideFallback(pid, runner);
        // The fallback runs later on another thread, so its effect cannot be part of the answer.
        // With two targets, one that accepted the request and one still shown, the result is true.
        return anyHidden;
    }
    return true;
}

void quitLockedApp(DesktopSession &desktop, qint32 pid, const std::optional<QString> &bundleIdentifier)
{
    auto quit = [&](const RunningApplication &app) {
        if (app.isShell || desktop.isTerminated(app))
            return;
        // Force is used only when the polite request could not be delivered. An application that
        // received it and is still closing is not forced here.
        if (!desktop.terminate(app))
            desktop.forceTerminate(app);
    };
    const QList<RunningApplication> apps = desktop.runningApplications();
    if (auto app = withPid(apps, pid))
        quit(*app);
    const QString bundle = bundleIdentifier ? foldedKey(*bundleIdentifier) : QString();
    // Without an id, only the process named by `pid` is asked to quit.
    if (bundle.isEmpty())
        return;
    for (const RunningApplication &app : apps)
        if (hasBundle(app, bundle))
            quit(app);
}

void activateSafeNonLockedApp(DesktopSession &desktop, const QList<LockedAppEntry> &lockedApps)
{
    const auto front = desktop.frontmostApplication();
    if (!AppLockMatcherEngine::isLocked(front ? front->bundleIdentifier : std::nullopt,
                                        front ? front->localizedName : std::nullopt, lockedApps))
        return;
    const QList<RunningApplication> apps = desktop.runningApplications();
    QList<FallbackCandidate> candidates;
    // A candidate needs an id because the choice below comes back as an id and is looked up by it.
    // Hidden applications and those without a task bar window are no use as a new front.
    for (const RunningApplication &app : apps)
        if (app.isRegular && !app.isHidden && !desktop.isTerminated(app) && app.bundleIdentifier)
            candidates.append({*app.bundleIdentifier, app.localizedName.value_or(*app.bundleIdentifier)});
    if (const auto choice = AppLockMatcherEngine::chooseSafeFallbackBundle(candidates, lockedApps)) {
        const QString wanted = foldedKey(*choice);
        for (const RunningApplication &app : apps) {
            if (hasBundle(app, wanted)) {
                desktop.activate(app);
                return;
            }
        }
    }
    // Reached when no candidate is acceptable or the chosen id finds no process: this program then
    // takes the front itself, so the locked application is not simply left there.
    desktop.activateSelf();
}

QList<LockedWindowRect> visibleWindowsForLockedApps(DesktopSession &desktop, const QList<LockedAppEntry> &lockedApps)
{
    if (lockedApps.isEmpty())
        return {};
    QHash<qint32, WindowOwner> owners;
    for (const RunningApplication &app : desktop.runningApplications()) {
        if (desktop.isHidden(app) || desktop.isTerminated(app))
            continue;
        // The id and name come from the lock entry, not from the running application, so the
        // rectangles carry the labels used in the lock list.
        if (const auto entry = lockedEntry(app, lockedApps))
            owners.insert(app.pid(), {entry->bundleIdentifier, entry->displayName, std::nullopt});
    }
    return queryVisibleWindows(desktop, owners);
}

QList<LockedWindowRect> visibleWindows(DesktopSession &desktop, qint32 pid, const QString &bundleIdentifier,
                                       const QString &appName, const std::optional<QString> &blockedDomain)
{
    const auto app = withPid(desktop.runningApplications(), pid);
    // The lock list is not consulted: the caller has decided that this process matters and
    // supplies its labels. A vanished, hidden or shell process gives no rectangles.
    if (!app || app->isShell || desktop.isHidden(*app) || desktop.isTerminated(*app))
        return {};
    return queryVisibleWindows(desktop, {{pid, {bundleIdentifier, appName, blockedDomain}}});
}

QList<LockedWindowRect> queryVisibleWindows(DesktopSession &desktop, const QHash<qint32, WindowOwner> &owners)
{
    if (owners.isEmpty())
        return {};
    const QList<DesktopWindow> windows = desktop.windowList();
    const double height = desktop.primaryScreenHeight();
    QList<LockedWindowRect> out;
    for (const DesktopWindow &w : windows) {
        if (!w.pid || !owners.contains(*w.pid))
            continue;
        // A window that reports no layer counts as an ordinary one, while one without a frame
        // cannot be placed and is dropped.
        if (w.layer.value_or(0) != 0 || !w.frame)
            continue;
        // Both sides must reach 60: an 800 by 59 strip is dropped, a 60 by 60 window is kept.
        if (w.frame->width() < 60 || w.frame->height() < 60)
            continue;
        // Indexing a const QHash returns a copy; binding it to a const reference keeps that copy
        // alive for the rest of the loop body.
        const WindowOwner &owner = owners[*w.pid];
        // Frames have a top-left origin, and their conversion needs the screen height, read once
        // above so that all rectangles rest on the same value. The result keeps the front-to-back
        // order of the window list.
        out.append(LockedWindowRect(w.windowNumber, *w.pid, owner.bundle, owner.name,
                                    AppLockMatcherEngine::quartzToAppKitRect(*w.frame, height), owner.blockedDomain));
    }
    return out;
}

QString hideFallbackScript(qint32 pid)
{
    return QStringLiteral("tell application \"System Events\" to set visible of (every process whose unix id is ")
        + QString::number(pid) + QStringLiteral(") to false");
}

void runAppleScriptHideFallback(qint32 pid, const ScriptRunner &runner)
{
    // The runner and the script are captured by value because the job may start after this
    // function has returned, when references to them could be dangling. The caller does not wait
    // and learns nothing of the outcome.
    QThreadPool::globalInstance()->start([runner, script = hideFallbackScript(pid)] {
        runner.runDiscardingOutput(script, kHideFallbackTimeoutSeconds);
    });
}

} // namespace InstalledAppDiscoveryService
