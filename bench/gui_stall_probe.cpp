// Preloaded into the real app (LD_PRELOAD) by bench/app_beside_writer.sh:
// the GUI-thread stall probe of GuiStallProbe.h, started on the main thread
// as the application object is made. Each gap of 20 ms or more goes to the
// file named by PELK_GUI_STALL_LOG as a line
//   ended-at-ms gap-ms running-ms waiting-to-run-ms syscall
// (the monotonic clock; the thread's time on a CPU and in the run queue
// during the gap, from the kernel's schedstat; the system call a watching
// thread last found it in once it had not ticked for 40 ms, or -1 when it
// was running), so that a driver outside can take the longest stall within
// the window it measured and tell work on the thread from a machine too
// busy to run it and from a thread blocked on something. Without that
// variable it does nothing.

#include "GuiStallProbe.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct SchedStat {
    qint64 runningNs = 0;
    qint64 waitingNs = 0;
};

// This thread's schedstat, read again through one descriptor.
SchedStat readSchedStat(int fd)
{
    char text[128];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    SchedStat stat;
    if (n > 0) {
        text[n] = '\0';
        long long running = 0, waiting = 0;
        if (std::sscanf(text, "%lld %lld", &running, &waiting) == 2)
            stat = {running, waiting};
    }
    return stat;
}

// Watches the thread's ticks from a thread of its own: once none has come
// for 40 ms, the system call the thread is in (the first number of
// /proc/self/task/<tid>/syscall; "running" reads as -1).
struct StallWatch {
    std::atomic<qint64> lastTickMs{0};
    std::atomic<int> syscallSeen{-2};
    void watch(pid_t tid)
    {
        std::thread([this, tid] {
            const QByteArray path = "/proc/self/task/" + QByteArray::number(tid) + "/syscall";
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch()).count();
                if (now - lastTickMs.load() < 40)
                    continue;
                char text[256];
                const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
                if (n <= 0)
                    continue;
                text[n] = '\0';
                int number = -1;
                if (std::sscanf(text, "%d", &number) != 1)
                    number = -1; // "running"
                syscallSeen = number;
            }
        }).detach();
    }
};

void startGuiStallProbe()
{
    const QString path = qEnvironmentVariable("PELK_GUI_STALL_LOG");
    if (path.isEmpty())
        return;
    // Programs the app starts are not probed.
    qunsetenv("PELK_GUI_STALL_LOG");
    qunsetenv("LD_PRELOAD");
    auto *log = new QFile(path, QCoreApplication::instance());
    if (!log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "gui stall probe: cannot write %s\n", qPrintable(path));
        return;
    }
    const int sched = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    auto *watch = new StallWatch;
    watch->lastTickMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    watch->watch(pid_t(::syscall(SYS_gettid)));
    auto *stalls = new GuiStalls;
    stalls->report = [log, sched, watch, last = readSchedStat(sched)](qint64 endedAt, qint64 gap) mutable {
        const SchedStat now = readSchedStat(sched);
        watch->lastTickMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch()).count();
        const int seen = watch->syscallSeen.exchange(-2);
        if (gap >= 20)
            log->write(QByteArray::number(endedAt) + ' ' + QByteArray::number(gap) + ' '
                       + QByteArray::number((now.runningNs - last.runningNs) / 1000000) + ' '
                       + QByteArray::number((now.waitingNs - last.waitingNs) / 1000000) + ' '
                       + QByteArray::number(seen) + '\n');
        last = now;
    };
    stalls->start(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startGuiStallProbe)
