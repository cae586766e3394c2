// The ordered worker, on a thread with an event loop of Qt's and on a plain
// one (the log's and the settings'): jobs run off the caller's thread, one
// at a time, in the order posted, each `done` back on its context's thread;
// a worker gone idle wakes for the next job; and the stop rule: a job held at
// the deadline is left to itself (and sees the stop), the jobs not begun give
// their `keep` instead of running, and a job posted after the stop too.
#include "foundation/PelkOrderedWorker.h"

#include "TestSupport.h"
#include "ThreadGate.h"

#include <QtTest>

#include <memory>
#include <mutex>
#include <vector>

Q_DECLARE_METATYPE(PelkOrderedWorker::Mode)

namespace {

// What the jobs saw, shared with them: they may outlive a failed check.
struct Seen {
    std::mutex mutex;
    std::vector<int> order;
    bool offCallersThread = true;
    bool stopSeen = false;
    int kept = 0;
};

} // namespace

class OrderedWorkerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "UTC"); }

    void threads_data()
    {
        QTest::addColumn<PelkOrderedWorker::Mode>("mode");
        QTest::newRow("own thread") << PelkOrderedWorker::Mode::ownThread;
        QTest::newRow("plain thread") << PelkOrderedWorker::Mode::plainThread;
    }

    void jobsRunInOrderAndWakeTheIdleWorker_data() { threads_data(); }
    void jobsRunInOrderAndWakeTheIdleWorker()
    {
        QFETCH(PelkOrderedWorker::Mode, mode);
        PelkOrderedWorker worker(mode, QStringLiteral("PelkTestWorker"));
        auto seen = std::make_shared<Seen>();
        QThread *caller = QThread::currentThread();
        int done = 0;
        const auto post = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                worker.post(
                    this,
                    [seen, caller, i] {
                        std::lock_guard guard(seen->mutex);
                        seen->order.push_back(i);
                        seen->offCallersThread = seen->offCallersThread && QThread::currentThread() != caller;
                    },
                    [&done, caller] {
                        QCOMPARE(QThread::currentThread(), caller);
                        ++done;
                    });
        };
        post(0, 50);
        QVERIFY(worker.waitUntilIdle(std::chrono::milliseconds(PelkTest::stateWaitMs)));
        QVERIFY(!worker.busy());
        // Idle now: the next jobs must wake it.
        post(50, 100);
        QVERIFY(worker.waitUntilIdle(std::chrono::milliseconds(PelkTest::stateWaitMs)));
        {
            std::lock_guard guard(seen->mutex);
            std::vector<int> expected(100);
            for (int i = 0; i < 100; ++i)
                expected[size_t(i)] = i;
            QVERIFY(seen->order == expected);
            QVERIFY(seen->offCallersThread);
        }
        QTRY_COMPARE_WITH_TIMEOUT(done, 100, PelkTest::stateWaitMs);
        const PelkOrderedWorker::Stopped stopped =
            worker.stop(PelkOrderedWorker::Clock::now() + std::chrono::milliseconds(PelkTest::stateWaitMs));
        QCOMPARE(stopped.kept + stopped.dropped, 0);
        QVERIFY(!stopped.underWay);
    }

    void stopLeavesTheHeldJobAndKeepsTheRest_data() { threads_data(); }
    void stopLeavesTheHeldJobAndKeepsTheRest()
    {
        QFETCH(PelkOrderedWorker::Mode, mode);
        auto worker = std::make_unique<PelkOrderedWorker>(mode, QStringLiteral("PelkTestWorker"));
        auto seen = std::make_shared<Seen>();
        auto gate = std::make_shared<PelkTest::ThreadGate>();
        const auto letGo = qScopeGuard([gate] { gate->open(); });
        gate->close();
        const auto job = [seen](int i) {
            return [seen, i] {
                std::lock_guard guard(seen->mutex);
                seen->order.push_back(i);
            };
        };
        const auto keep = [seen] {
            std::lock_guard guard(seen->mutex);
            ++seen->kept;
        };
        worker->post(nullptr, [seen, gate] {
            gate->pass();
            std::lock_guard guard(seen->mutex);
            seen->stopSeen = PelkOrderedWorker::stopRequested();
        }, {});
        worker->post(nullptr, job(1), {}, keep);
        worker->post(nullptr, job(2), {});
        QTRY_VERIFY_WITH_TIMEOUT(gate->holding(), PelkTest::stateWaitMs);

        // The deadline is past already: nothing more is waited for.
        const PelkOrderedWorker::Stopped stopped = worker->stop(PelkOrderedWorker::Clock::now());
        QVERIFY(stopped.underWay);
        QCOMPARE(stopped.kept, 1);
        QCOMPARE(stopped.dropped, 1);
        QVERIFY(worker->stopped() && worker->leftJobUnderWay());
        worker->post(nullptr, job(3), {}, keep);
        {
            std::lock_guard guard(seen->mutex);
            QCOMPARE(seen->kept, 2);
        }

        // Let go, the held job ends on its own and nothing after it runs.
        gate->open();
        QVERIFY(worker->waitUntilIdle(std::chrono::milliseconds(PelkTest::stateWaitMs)));
        std::lock_guard guard(seen->mutex);
        QVERIFY(seen->stopSeen);
        QVERIFY(seen->order.empty());
        QCOMPARE(seen->kept, 2);
    }
};

QTEST_GUILESS_MAIN(OrderedWorkerTest)
#include "tst_ordered_worker.moc"
