// Preloaded into the real app (LD_PRELOAD) by bench/app_beside_writer.sh:
// the GUI-thread stall probe of GuiStallProbe.h, started on the main thread
// as the application object is made. Each gap of 20 ms or more goes to the
// file named by PELK_GUI_STALL_LOG as a line
//   ended-at-ms gap-ms running-ms waiting-to-run-ms
// (the monotonic clock; the thread's time on a CPU and in the run queue
// during the gap, from the kernel's schedstat), so that a driver outside
// can take the longest stall within the window it measured and tell work
// on the thread from a machine too busy to run it and from a thread
// blocked on something. Without that variable it does nothing.

#include "GuiStallProbe.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <fcntl.h>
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
    auto *stalls = new GuiStalls;
    stalls->report = [log, sched, last = readSchedStat(sched)](qint64 endedAt, qint64 gap) mutable {
        const SchedStat now = readSchedStat(sched);
        if (gap >= 20)
            log->write(QByteArray::number(endedAt) + ' ' + QByteArray::number(gap) + ' '
                       + QByteArray::number((now.runningNs - last.runningNs) / 1000000) + ' '
                       + QByteArray::number((now.waitingNs - last.waitingNs) / 1000000) + '\n');
        last = now;
    };
    stalls->start(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startGuiStallProbe)
