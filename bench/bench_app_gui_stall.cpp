// The longest time the studio's GUI thread goes without turning its event
// loop while the workspace is busy: a generated workspace, shell loops of
// the real `pelktask add` on the same file (each tells the studio over the
// session bus, so it reads the file again after every add), and a capture
// typed into the studio every second. A 5 ms timer ticks on the GUI thread;
// the longest gap between two ticks is the longest stall. Afterwards every
// typed capture and every add the CLI acknowledged must be in the file.
//
// Not a Google Benchmark: one long run, figures printed at the end. Run it
// under its own session bus (bench/app_gui_stall.sh does):
//
//   bench_app_gui_stall [--seconds 60] [--tasks 5000] [--loops 2]
//                       [--pelktask build/src/cli/pelktask] [--caller-thread]
//
// --caller-thread runs the store's work on the GUI thread, as the studio did
// before it had a thread of its own: the figure to compare against.
#include "BenchWorkspace.h"
#include "GuiStallProbe.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "desktop/AmbientAudioSynthesizer.h"
#include "foundation/PelkAppLogger.h"
#include "services/FocusStorageService.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QAudioDevice>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Istanbul");
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("How long the load runs."), QStringLiteral("s"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("tasks"), QStringLiteral("Tasks in the workspace."), QStringLiteral("n"), QStringLiteral("5000")});
    parser.addOption({QStringLiteral("loops"), QStringLiteral("Shell loops of pelktask add."), QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("pelktask"), QStringLiteral("The CLI."), QStringLiteral("path"),
                      QStringLiteral(PELK_BINARY_DIR "/src/cli/pelktask")});
    parser.addOption({QStringLiteral("caller-thread"), QStringLiteral("Store work on the GUI thread.")});
    parser.process(app);
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const int taskCount = parser.value(QStringLiteral("tasks")).toInt();
    const int loops = parser.value(QStringLiteral("loops")).toInt();
    const QString pelktask = parser.value(QStringLiteral("pelktask"));

    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/data");
    const Calendar calendar(QTimeZone("Europe/Istanbul"));
    const auto clock = [] { return QDateTime::currentDateTimeUtc(); };
    SharedProductivityStore store(data + QStringLiteral("/QuespoOn/SharedProductivity"), clock, [calendar] { return calendar; });
    FocusStorageService focus(data + QStringLiteral("/PelkFocus"), clock, [calendar] { return calendar; });
    PelkSuiteTelemetryBus telemetry(data + QStringLiteral("/QuespoOn/SuiteTelemetry"));
    PelkAppLogger logger(QStringLiteral("PelkTask"), home.path() + QStringLiteral("/logs"), 1 << 20, 1,
                         [] { return PelkAppVersion{QStringLiteral("1.0"), QStringLiteral("1")}; },
                         [](int, const QByteArray &) {});
    store.saveWorkspace(BenchWorkspace::makeWorkspace(taskCount, clock()), false);

    TaskStudioEnvironment e;
    e.clock = clock;
    e.calendar = [calendar] { return calendar; };
    e.store = &store;
    e.focusStorage = &focus;
    e.telemetryBus = &telemetry;
    e.bridge.ambient = std::make_shared<AmbientAudioSynthesizer>(QAudioDevice());
    e.timerFactory = qtTaskTimerFactory();
    e.pid = qint32(QCoreApplication::applicationPid());
    e.logger = &logger;
    e.storeOnCallerThread = parser.isSet(QStringLiteral("caller-thread"));
    TaskStudioViewModel vm(e);
    while (vm.storeBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    QList<QProcess *> shells;
    for (int l = 1; l <= loops; ++l) {
        auto *shell = new QProcess(&app);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("P"), pelktask);
        env.insert(QStringLiteral("ACKED"), home.path() + QStringLiteral("/acked.%1").arg(l));
        env.insert(QStringLiteral("L"), QString::number(l));
        shell->setProcessEnvironment(env);
        shell->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("i=0; while :; do i=$((i+1)); "
                                                           "if \"$P\" add \"Loop $L-$i\" >/dev/null; then "
                                                           "echo \"Loop $L-$i\" >> \"$ACKED\"; fi; done")});
        shells.append(shell);
    }

    GuiStalls stalls;
    QObject probe;
    stalls.start(&probe);
    QStringList typed;
    qint64 longestCall = 0;
    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&] {
        const QString line = QStringLiteral("Typed capture %1").arg(typed.size() + 1);
        QElapsedTimer call;
        call.start();
        vm.quickAddTask(line, TaskStatus::todo, false);
        longestCall = std::max(longestCall, call.elapsed());
        typed.append(line);
    });
    typer.start(1000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    stalls.stop();
    typer.stop();

    for (QProcess *shell : shells) {
        shell->kill();
        shell->waitForFinished(5000);
    }
    QElapsedTimer quit;
    quit.start();
    vm.prepareForShutdown();
    const qint64 quitMs = quit.elapsed();

    SharedProductivityStore reader(store.baseDirectory());
    QSet<QString> held;
    for (const PelkTaskItem &t : reader.loadWorkspace(false).tasks)
        held.insert(t.title);
    int typedLost = 0;
    for (const QString &line : typed)
        typedLost += held.contains(line) ? 0 : 1;
    int acked = 0;
    int ackedLost = 0;
    for (int l = 1; l <= loops; ++l)
        for (const QString &line : lines(home.path() + QStringLiteral("/acked.%1").arg(l))) {
            ++acked;
            ackedLost += held.contains(line) ? 0 : 1;
        }
    std::printf("%s, %d tasks, %d add loop(s), %d s\n", e.storeOnCallerThread ? "store on the GUI thread" : "store on its own thread",
                taskCount, loops, seconds);
    std::printf("longest GUI-thread stall: %lld ms (p99 %lld ms, p50 %lld ms, %d stalls over 100 ms)\n",
                qint64(stalls.longest), stalls.percentile(0.99), stalls.percentile(0.5), stalls.over100);
    std::printf("longest capture call: %lld ms; save at quit: %lld ms\n", longestCall, quitMs);
    std::printf("typed captures: %lld, lost %d; acknowledged adds: %d (%.1f/s), lost %d\n", qint64(typed.size()),
                typedLost, acked, double(acked) / seconds, ackedLost);
    std::fflush(stdout);
    return typedLost == 0 && ackedLost == 0 ? 0 : 1;
}
