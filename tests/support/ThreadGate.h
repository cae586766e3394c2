#pragma once
// A gate a seam of the code under test passes through (a clock it reads, a
// callback it calls): open, it lets every thread by; closed, it holds the
// thread that reaches it until the test opens it again. The test sees which
// thread it holds, so it can tell work sent away from work done on its own
// thread. A thread is held at most `limit`: code that reaches the gate on
// the test's own thread makes the test fail, not hang.
//
//   auto gate = std::make_shared<PelkTest::ThreadGate>();
//   gate->close();
//   ...                                   // the code under test reaches pass()
//   QTRY_VERIFY(gate->holding());
//   gate->open();

#include "TestSupport.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace PelkTest {

class ThreadGate {
public:
    explicit ThreadGate(std::chrono::milliseconds limit = std::chrono::milliseconds(stateWaitMs)) : m_limit(limit) {}

    void close()
    {
        std::lock_guard guard(m_mutex);
        m_closed = true;
    }

    void open()
    {
        std::lock_guard guard(m_mutex);
        m_closed = false;
        m_changed.notify_all();
    }

    // Called by the code under test, on whatever thread reaches the gate.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        if (!m_closed)
            return;
        m_heldThread = QThread::currentThread();
        m_holding = true;
        m_changed.wait_for(lock, m_limit, [this] { return !m_closed; });
        m_holding = false;
    }

    bool holding() const
    {
        std::lock_guard guard(m_mutex);
        return m_holding;
    }

    // The last thread the gate held; none until one was held.
    QThread *heldThread() const
    {
        std::lock_guard guard(m_mutex);
        return m_heldThread;
    }

private:
    const std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    bool m_holding = false;
    QThread *m_heldThread = nullptr;
};

} // namespace PelkTest
