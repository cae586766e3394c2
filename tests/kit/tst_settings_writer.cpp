// Settings given to the writer are written on its thread, in order, while
// the thread that gave them goes on and reads them back at once.

#include "localization/PelkSettingsWriter.h"

#include <QDataStream>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "StderrCapture.h"
#include "TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace {

// Holds the writer's thread inside a write until opened.
class Gate {
public:
    void open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void pass()
    {
        m_reached = true;
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }
    bool reached() const { return m_reached; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    std::atomic<bool> m_reached = false;
};

// A setting's value whose copying a test may hold on the thread that gives
// it: the writer copies a value into its pending list, then into the write
// it queues, so holding the second copy holds a write after it took its
// place in line and before its job is queued.
struct HeldCopy {
    int value = 0;
    bool holds = false;
    static inline std::atomic<int> copiesOfHolding{0};
    static inline Gate *gate = nullptr;

    HeldCopy() = default;
    HeldCopy(int v, bool h) : value(v), holds(h) {}
    HeldCopy(const HeldCopy &other) : value(other.value), holds(other.holds)
    {
        if (holds && ++copiesOfHolding == 2 && gate)
            gate->pass();
    }
    HeldCopy &operator=(const HeldCopy &) = default;
    bool operator==(const HeldCopy &other) const { return value == other.value; }
};

QDataStream &operator<<(QDataStream &out, const HeldCopy &v)
{
    return out << qint32(v.value);
}

QDataStream &operator>>(QDataStream &in, HeldCopy &v)
{
    qint32 value = 0;
    in >> value;
    v = HeldCopy(value, false);
    return in;
}

// The system call a thread of this process is in ("202" is futex: waiting
// for a lock), or empty once it is gone.
QByteArray callOf(pid_t thread)
{
    QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split(' ').value(0).trimmed();
}

} // namespace

Q_DECLARE_TYPEINFO(HeldCopy, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(HeldCopy)

class SettingsWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<HeldCopy>("HeldCopy"); }

    void writesOffTheCallersThreadInOrder()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("app.conf"));
        const QString store = file;
        const auto open = [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        PelkSettingsWriter writer{std::chrono::milliseconds(PelkTest::stateWaitMs)};
        Gate gate;
        Gate second;
        // A failed check lets the writer go, so that it can end.
        const auto letGo = qScopeGuard([&] {
            gate.open();
            second.open();
        });
        // The first write is held on the writer's thread as a slow disk
        // would hold it; the caller is not.
        writer.write(store, [open, &gate] { gate.pass(); return open(); }, QStringLiteral("frame"), QByteArray("first"));
        writer.write(store, [open, &second] { second.pass(); return open(); }, QStringLiteral("frame"), QByteArray("second"));
        writer.write(store, open, QStringLiteral("language"), QStringLiteral("tr"));
        QTRY_VERIFY(gate.reached());
        // Read back before anything reached the file: the newest value given.
        QCOMPARE(writer.pending(store, QStringLiteral("frame"))->toByteArray(), QByteArray("second"));
        QCOMPARE(writer.pending(store, QStringLiteral("language"))->toString(), QStringLiteral("tr"));
        QVERIFY(!writer.pending(store, QStringLiteral("other")));
        QVERIFY(!writer.pending(dir.filePath(QStringLiteral("elsewhere.conf")), QStringLiteral("frame")));
        QVERIFY(!QFileInfo::exists(file));

        // The first write made, the second held: the file holds the older
        // value, so the newer one given must still answer.
        gate.open();
        QTRY_VERIFY(second.reached());
        const std::optional<QVariant> newer = writer.pending(store, QStringLiteral("frame"));
        QVERIFY(newer);
        QCOMPARE(newer->toByteArray(), QByteArray("second"));
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("frame")).toByteArray(), QByteArray("first"));

        second.open();
        writer.flush();
        // Written in the order given, so the last value stands; nothing is
        // pending once it is on disk, so the file answers from then on.
        QSettings written(file, QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("frame")).toByteArray(), QByteArray("second"));
        QCOMPARE(written.value(QStringLiteral("language")).toString(), QStringLiteral("tr"));
        QVERIFY(!writer.pending(store, QStringLiteral("frame")));
        QVERIFY(!writer.pending(store, QStringLiteral("language")));
    }

    // Two threads write one setting at once: the one that gave its value
    // last is the one the file keeps, also when the first is held after it
    // took its turn and before its write was queued (a thread the scheduler
    // put aside). The second waits for the first's write to be queued.
    void theNewerValueWinsBetweenTwoThreads()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("app.conf"));
        const auto open = [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        PelkSettingsWriter writer{std::chrono::milliseconds(PelkTest::stateWaitMs)};
        Gate gate;
        HeldCopy::gate = &gate;
        const QVariant older = QVariant::fromValue(HeldCopy(1, true));
        const QVariant newer = QVariant::fromValue(HeldCopy(2, false));
        // Counted from the write on.
        HeldCopy::copiesOfHolding = 0;
        std::thread first([&] { writer.write(file, open, QStringLiteral("frame"), older); });
        const auto letGo = qScopeGuard([&] {
            gate.open();
            if (first.joinable())
                first.join();
            HeldCopy::gate = nullptr;
        });
        QTRY_VERIFY(gate.reached());
        std::atomic<pid_t> secondThread = 0;
        std::atomic<bool> secondGiven = false;
        std::thread second([&] {
            secondThread = pid_t(::gettid());
            writer.write(file, open, QStringLiteral("frame"), newer);
            secondGiven = true;
        });
        // The second either waits for the first (on a lock) or, when nothing
        // makes it wait, queues its write ahead of the first's.
        QTRY_VERIFY_WITH_TIMEOUT(secondGiven || (secondThread && callOf(secondThread) == "202"), PelkTest::stateWaitMs);
        gate.open();
        first.join();
        second.join();
        QVERIFY(writer.flush());
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("frame")).value<HeldCopy>().value, 2);
        QVERIFY(!writer.pending(file, QStringLiteral("frame")));
    }

    void everyWriteGivenIsMadeBeforeTheWriterGoes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("app.conf"));
        {
            // The tests' own wait: a busy machine never gives up a write.
            PelkSettingsWriter writer{std::chrono::milliseconds(PelkTest::stateWaitMs)};
            for (int i = 0; i < 50; ++i)
                writer.write(file, [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); },
                             QStringLiteral("count"), i);
        }
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("count")).toInt(), 49);
    }

    // The settings folder stops answering for good (a network home gone) as
    // the app quits: the writer still goes and says which keys it could not
    // save; the write under way ends later without it.
    void writerGoesThoughTheDiskNeverAnswers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("app.conf"));
        // Shared with the write left under way, which outlives this test.
        const auto held = std::make_shared<Gate>();
        auto writer = std::make_unique<PelkSettingsWriter>(std::chrono::milliseconds(50));
        writer->write(file, [held]() -> std::unique_ptr<QSettings> { held->pass(); return nullptr; },
                      QStringLiteral("frame"), QByteArray("held"));
        writer->write(file, [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); },
                      QStringLiteral("language"), QStringLiteral("tr"));
        QTRY_VERIFY(held->reached());
        QByteArray reported;
        std::atomic<bool> gone = false;
        bool wentWhileHeld = false;
        {
            PelkTest::StderrCapture capture;
            std::thread quitting([&] {
                writer.reset();
                gone = true;
            });
            wentWhileHeld = QTest::qWaitFor([&gone] { return gone.load(); }, PelkTest::stateWaitMs);
            reported = capture.text();
            // A writer that waited for the write ends now, so that the check
            // below fails instead of hanging.
            held->open();
            quitting.join();
        }
        QVERIFY2(wentWhileHeld, "the writer waited for a disk that never answered");
        QVERIFY2(reported.contains("not saved: frame, language\n"), reported.constData());
        // The write queued behind the held one is never made.
        QVERIFY(!QFileInfo::exists(file));
    }
};

QTEST_GUILESS_MAIN(SettingsWriterTest)
#include "tst_settings_writer.moc"
