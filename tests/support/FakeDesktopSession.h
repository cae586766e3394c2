/*
 * Answers the DesktopSession calls from memory, so a test sets the fields, runs the code under
 * test and then reads the log and the changed state. Queries read the fields, while actions log
 * first and then update the hidden and terminated sets or the front pid. Applications are matched
 * by pid throughout, so a copy handed out earlier still reaches the current state.
 */
#pragma once
// A scripted desktop for the focus engines' rules: applications, windows and
// idle time are plain fields; every action is logged ("hide 12", "kill 12"…)
// and may change the state the way a real desktop would.

#include "services/DesktopSession.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace PelkTest {

class FakeDesktopSession : public DesktopSession {
public:
    QList<RunningApplication> apps;
    std::optional<qint32> frontPid;
    QHash<qint32, QString> titles;
    double idle = 0;
    QList<DesktopWindow> windows;
    double screenHeight = 1000;
    QSet<qint32> terminated;
    QSet<qint32> hidden;          // in addition to each app's own isHidden
    QSet<qint32> refusesHide;     // hide request returns false and nothing happens
    QSet<qint32> refusesTerminate;
    QSet<qint32> ignoresTerminate; // accepts the request but keeps running
    QStringList log;

    static RunningApplication app(qint32 pid, std::optional<QString> bundle, std::optional<QString> name,
                                  bool regular = true, bool isHidden = false)
    {
        RunningApplication a;
        // The identity's second value follows from the pid (12 gives 1200), so two calls with the
        // same pid make equal identities.
        a.process = ProcessIdentity{pid, quint64(pid) * 100};
        a.bundleIdentifier = std::move(bundle);
        a.localizedName = std::move(name);
        a.isRegular = regular;
        a.isHidden = isHidden;
        return a;
    }

    bool isAvailable() const override { return true; }
    QList<RunningApplication> runningApplications() override
    {
        // Returns copies with the hidden state merged in and leaves apps as the test set it. A
        // terminated application stays listed until the test removes it.
        QList<RunningApplication> out;
        for (RunningApplication a : apps) {
            a.isHidden = isHidden(a);
            out.append(a);
        }
        return out;
    }
    std::optional<RunningApplication> frontmostApplication() override
    {
        // A front pid that matches no entry in apps gives nullopt, as an unset one does.
        if (frontPid)
            for (const RunningApplication &a : runningApplications())
                if (a.pid() == *frontPid)
                    return a;
        return std::nullopt;
    }
    std::optional<QString> focusedWindowTitle(qint32 pid) override
    {
        // A title stored as an empty string is returned as such; only a pid without an entry gives
        // nullopt.
        if (titles.contains(pid))
            return titles.value(pid);
        return std::nullopt;
    }
    double idleSeconds() override { return idle; }
    bool isTerminated(const RunningApplication &a) override { return terminated.contains(a.pid()); }
    bool isHidden(const RunningApplication &a) override
    {
        if (hidden.contains(a.pid()))
            return true;
        // Looks the application up in apps instead of trusting the argument's own flag, which may
        // be an old copy's. An unknown pid counts as not hidden.
        for (const RunningApplication &b : apps)
            if (b.pid() == a.pid())
                return b.isHidden;
        return false;
    }
    bool hide(const RunningApplication &a) override
    {
        // Logged before the refusal check, so a refused request shows in the log too.
        log << QStringLiteral("hide %1").arg(a.pid());
        if (refusesHide.contains(a.pid()))
            return false;
        hidden.insert(a.pid());
        // Hiding the front application leaves none in front; no other moves up.
        if (frontPid == a.pid())
            frontPid.reset();
        return true;
    }
    void minimizeWindows(const RunningApplication &a) override { log << QStringLiteral("minimize %1").arg(a.pid()); }
    bool terminate(const RunningApplication &a) override
    {
        log << QStringLiteral("terminate %1").arg(a.pid());
        if (refusesTerminate.contains(a.pid()))
            return false;
        // With pid 12 in ignoresTerminate the call returns true but isTerminated stays false,
        // until forceTerminate adds it.
        if (!ignoresTerminate.contains(a.pid()))
            terminated.insert(a.pid());
        return true;
    }
    void forceTerminate(const RunningApplication &a) override
    {
        // Consults neither refusesTerminate nor ignoresTerminate, so it ends the application in
        // either case.
        log << QStringLiteral("kill %1").arg(a.pid());
        terminated.insert(a.pid());
    }
    void activate(const RunningApplication &a) override
    {
        // Changes only the front pid: an application hidden earlier still reports as hidden.
        log << QStringLiteral("activate %1").arg(a.pid());
        frontPid = a.pid();
    }
    void activateSelf() override { log << QStringLiteral("activateSelf"); }
    QList<DesktopWindow> windowList() override { return windows; }
    double primaryScreenHeight() override { return screenHeight; }
};

} // namespace PelkTest
