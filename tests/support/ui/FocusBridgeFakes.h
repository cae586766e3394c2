#pragma once
// Stand-ins for the focus bridge's collaborators: timers driven by hand with
// a clock that moves with them, a command sender that records what it is
// asked, sibling probes with set answers (one of them can hold a look) and a
// chime that counts. Header
// only: only tests that link the application include it.

#include "focusbridge/TaskFocusChimePlayer.h"
#include "focusbridge/TaskFocusCommandSender.h"
#include "focusbridge/TaskFocusSiblingProbe.h"
#include "support/TaskTimer.h"

#include "ThreadGate.h"

#include <QDateTime>
#include <QList>
#include <QFuture>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PelkTest {

// Timers that fire only when a test advances time. The clock starts at the
// given instant and moves with `advance`.
class ManualTimers {
public:
    explicit ManualTimers(QDateTime start) : m_state(std::make_shared<State>()) { m_state->start = std::move(start); }

    TaskTimerFactory factory() const
    {
        return [state = m_state] {
            ++state->created;
            return std::unique_ptr<TaskTimer>(new Timer(state));
        };
    }
    std::function<QDateTime()> clock() const
    {
        return [state = m_state] { return state->start.addMSecs(state->elapsed); };
    }
    QDateTime now() const { return m_state->start.addMSecs(m_state->elapsed); }

    // Moves time forward, firing every timer that falls due on the way in
    // time order (a repeating timer as often as its interval fits).
    void advance(std::chrono::milliseconds span)
    {
        const qint64 target = m_state->elapsed + span.count();
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_state->timers)
                if (t->active && t->due <= target && (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            m_state->elapsed = next->due;
            if (next->repeating)
                next->due += std::max<qint64>(1, next->interval);
            else
                next->active = false;
            ++m_state->fired;
            // The callback may destroy the timer that is firing.
            if (auto callback = next->onTimeout)
                callback();
        }
        m_state->elapsed = target;
    }
    // `count` steps of one second each.
    void advanceSeconds(int count)
    {
        for (int i = 0; i < count; ++i)
            advance(std::chrono::seconds(1));
    }

    int activeCount() const
    {
        return int(std::count_if(m_state->timers.begin(), m_state->timers.end(), [](Timer *t) { return t->active; }));
    }
    int createdCount() const { return m_state->created; }
    int firedCount() const { return m_state->fired; }

private:
    struct Timer;
    struct State {
        QDateTime start;
        qint64 elapsed = 0;
        int created = 0;
        int fired = 0;
        std::vector<Timer *> timers;
    };
    struct Timer final : TaskTimer {
        explicit Timer(std::shared_ptr<State> state) : state(std::move(state)) { this->state->timers.push_back(this); }
        ~Timer() override { std::erase(state->timers, this); }
        void start(std::chrono::milliseconds i, bool r, std::function<void()> callback) override
        {
            interval = i.count();
            repeating = r;
            onTimeout = std::move(callback);
            due = state->elapsed + std::max<qint64>(1, interval);
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }

        std::shared_ptr<State> state;
        qint64 interval = 0;
        qint64 due = 0;
        bool repeating = false;
        bool active = false;
        std::function<void()> onTimeout;
    };
    std::shared_ptr<State> m_state;
};

// Records every command; `send` answers `sendSucceeds`, `execute` answers
// `executeResult` at once (or a future the test finishes itself). `send`
// may come from the bridge's worker: it passes `sendGate` first (closed, it
// holds the send there) and records the thread it ran on; read `calls`
// once the send's outcome has arrived.
class RecordingCommandSender final : public TaskFocusCommandSender {
public:
    struct Call {
        PelkSuiteCommandKind kind;
        PelkSuiteApp from;
        PelkSuiteApp to;
        std::optional<qint32> targetPID;
        std::optional<QString> targetName;
        std::optional<QString> payload;
        bool launchIfNeeded;
        bool bringToFront;
        bool viaExecute;
        double timeoutSeconds;
    };

    bool send(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to, std::optional<qint32> targetPID,
              std::optional<QString> targetName, std::optional<QString> payload, bool launchIfNeeded,
              bool bringToFront) override
    {
        sendGate.pass();
        std::lock_guard lock(m_mutex);
        m_sendThreads.push_back(QThread::currentThread());
        calls.append({kind, from, to, targetPID, std::move(targetName), std::move(payload), launchIfNeeded, bringToFront,
                      false, 0});
        return sendSucceeds;
    }
    bool everSentOn(const QThread *thread) const
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_sendThreads.begin(), m_sendThreads.end(), thread) != m_sendThreads.end();
    }
    QFuture<PelkSuiteCommandResult> execute(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                            std::optional<qint32> targetPID, std::optional<QString> targetName,
                                            std::optional<QString> payload, bool launchIfNeeded, bool bringToFront,
                                            const QStringList &, double timeoutSeconds) override
    {
        calls.append({kind, from, to, targetPID, std::move(targetName), std::move(payload), launchIfNeeded, bringToFront,
                      true, timeoutSeconds});
        return QtFuture::makeReadyFuture(executeResult);
    }

    QList<PelkSuiteCommandKind> kinds() const
    {
        QList<PelkSuiteCommandKind> out;
        for (const Call &c : calls)
            out << c.kind;
        return out;
    }

    std::atomic<bool> sendSucceeds{true};
    PelkSuiteCommandResult executeResult{true, 0, {}, {}, PelkSuiteCommandTransport::none(), {}};
    QList<Call> calls;
    // A send held on the test's own thread fails the test in ten seconds.
    ThreadGate sendGate{std::chrono::seconds(10)};

private:
    mutable std::mutex m_mutex;
    std::vector<const QThread *> m_sendThreads;
};

class FixedSiblingProbe final : public TaskFocusSiblingProbe {
public:
    bool isInstalled() const override { return installed; }
    bool isRunning() const override { return running; }
    std::optional<qint32> busOwnerPID() const override { return running ? ownerPID : std::nullopt; }

    bool installed = false;
    bool running = false;
    std::optional<qint32> ownerPID;
};

// Set answers that may change between looks, and a gate each look passes
// in isInstalled (the bridge asks it last): closed, it holds the look there.
class HeldSiblingProbe final : public TaskFocusSiblingProbe {
public:
    bool isInstalled() const override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_looks;
            m_lookThreads.push_back(QThread::currentThread());
        }
        m_gate.pass();
        return installed;
    }
    bool isRunning() const override { return running; }
    std::optional<qint32> busOwnerPID() const override
    {
        const qint32 pid = ownerPID;
        return running && pid > 0 ? std::optional<qint32>(pid) : std::nullopt;
    }

    void hold() { m_gate.close(); }
    void release() { m_gate.open(); }
    // Looks begun so far, each reaching isInstalled.
    int looks() const
    {
        std::lock_guard lock(m_mutex);
        return m_looks;
    }
    bool everLookedOn(const QThread *thread) const
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_lookThreads.begin(), m_lookThreads.end(), thread) != m_lookThreads.end();
    }

    std::atomic<bool> installed{false};
    std::atomic<bool> running{false};
    std::atomic<qint32> ownerPID{0};

private:
    // A look held on the test's own thread fails the test in ten seconds.
    mutable ThreadGate m_gate{std::chrono::seconds(10)};
    mutable std::mutex m_mutex;
    mutable int m_looks = 0;
    mutable std::vector<const QThread *> m_lookThreads;
};

class CountingChime final : public TaskFocusChimePlayer {
public:
    void play() override { ++plays; }
    int plays = 0;
};

} // namespace PelkTest
