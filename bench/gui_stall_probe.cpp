// Preloaded into the real app (LD_PRELOAD) by bench/app_beside_writer.sh:
// the GUI-thread stall probe of GuiStallProbe.h, started on the main thread
// as the application object is made. Each gap of 20 ms or more goes to the
// file named by PELK_GUI_STALL_LOG as a line "ended-at-ms gap-ms" (the
// monotonic clock), so that a driver outside can take the longest stall
// within the window it measured. Without that variable it does nothing.

#include "GuiStallProbe.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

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
    auto *stalls = new GuiStalls;
    stalls->reportFrom = 20;
    stalls->report = [log](qint64 endedAt, qint64 gap) { log->write(QByteArray::number(endedAt) + ' ' + QByteArray::number(gap) + '\n'); };
    stalls->start(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startGuiStallProbe)
