/*
 * Puts a suite command into an envelope and gets it to its target, and on the other side takes
 * waiting commands out of their files. Interface commands go into the target's command file,
 * followed by a wake-up or a launch; headless ones try the command-line route first and use the
 * file when the target is running. The notification carries no command, so the file has to be
 * written before it is posted. A listener answers a wake-up by queueing a take on the command
 * worker, and an accepted command comes back to the bus's thread. Tool runs work on a copy of the
 * route, so they depend neither on the bus's lifetime nor on a later route change.
 */
#include "PelkSuiteCommandBus.h"

#include "PelkDesktopEntry.h"
#include "foundation/PelkKitText.h"
#include "foundation/PelkOrderedWorker.h"
#include "services/PelkDistributedNotification.h"
#include "util/AtomicFile.h"
#include "util/CoreFormat.h"
#include "util/UserDataFolder.h"

#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cerrno>

#include <sys/stat.h>

namespace {

using Result = PelkSuiteCommandResult;
using Transport = PelkSuiteCommandTransport;

// The tool's limit for commands `send` hands to the command-line route.
constexpr double kSendToolTimeoutSeconds = 45;

// Built before there is an envelope, so it names neither the target nor the command.
Result invalidProcessID()
{
    return Result(false, 2, {}, QStringLiteral("Invalid target PID."), Transport::none(),
                  pelkKitText(QStringLiteral("Invalid target process ID."), QString::fromUtf8("Geçersiz hedef süreç kimliği.")));
}

// Success here means that the file was written and the wake-up posted; whether the target acted is
// not known.
Result headlessWritten(const PelkSuiteCommandEnvelope &e)
{
    const QString app = e.targetApp.rawValue();
    return Result(true, 0, {}, {}, Transport::viaCommandFile(),
                  pelkKitText(u"Sent " + e.kind.rawValue() + u" silently to running " + app + u'.',
                              app + QString::fromUtf8(" arka plan işlemine sessizce iletildi.")));
}

Result headlessWriteFailed(const PelkSuiteCommandEnvelope &e)
{
    const QString app = e.targetApp.rawValue();
    return Result(false, 1, {}, QStringLiteral("Failed to enqueue silent IPC command."), Transport::viaCommandFile(),
                  pelkKitText(u"Failed to send command to " + app + u'.',
                              app + QString::fromUtf8(" uygulamasına komut gönderilemedi.")));
}

// Exit code 127 is the shell's "command not found", the code the bridge also gives for a missing
// tool.
Result headlessUnreachable(const PelkSuiteCommandEnvelope &e)
{
    const QString app = e.targetApp.rawValue();
    return Result(false, 127, {}, app + u" CLI is unavailable and " + app + u" is not running.", Transport::none(),
                  pelkKitText(app + u" CLI not found and app is not running in background.",
                              app + QString::fromUtf8(" CLI bulunamadı ve arka planda çalışmıyor.")));
}

Result dispatched(const PelkSuiteCommandEnvelope &e, Transport transport)
{
    const QString app = e.targetApp.rawValue();
    return Result(true, 0, {}, {}, transport,
                  pelkKitText(u"Dispatched " + e.kind.rawValue() + u" to " + app + u'.',
                              app + QString::fromUtf8(" uygulamasına iletildi.")));
}

// The failure result for interface commands past the PID check: also used when the file could not
// be written, when launching was not allowed or failed, and when the bus is gone.
Result notInstalled(const PelkSuiteCommandEnvelope &e)
{
    const QString app = e.targetApp.rawValue();
    return Result(false, 1, {}, app + u" is not installed or unavailable.", Transport::none(),
                  pelkKitText(app + u" is not installed.", app + QString::fromUtf8(" kurulu değil.")));
}

// Runs `work` on `context`'s thread: at once when already there.
template <typename F>
QFuture<Result> onThreadOf(QObject *context, F work)
{
    // The work is done before the return here, so a caller on the context's thread gets a finished
    // future and needs no event loop.
    if (QThread::currentThread() == context->thread())
        return QtFuture::makeReadyFuture(work());
    // QPromise can only be moved; the shared pointer keeps the lambda copyable. If the context
    // dies before the queued call runs, Qt drops the call, and the last reference to the promise
    // ends the future as cancelled, without a result.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(context, [promise, work]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

PelkSuiteCommandBus &PelkSuiteCommandBus::shared()
{
    // Built by the first call, whose thread becomes the bus's thread: call it first from the
    // thread that is to run the handlers.
    static PelkSuiteCommandBus bus;
    return bus;
}

PelkSuiteCommandBus::PelkSuiteCommandBus(const std::optional<QString> &baseDirectory, QObject *parent)
    : QObject(parent), m_route(PelkSuiteCommandLineRoute::standard())
{
    if (baseDirectory) {
        m_commandsDirectory = *baseDirectory + QStringLiteral("/Commands");
    } else {
        const QString data = UserDataFolder::path();
        m_commandsDirectory = data + QStringLiteral("/QuespoOn/SuiteTelemetry/Commands");
    }
}

PelkSuiteCommandBus::~PelkSuiteCommandBus()
{
    // Takes asked for go on a moment, no longer: a command not taken stays
    // in its file for the next start.
    if (m_commandWorker)
        m_commandWorker->stop(PelkOrderedWorker::Clock::now() + PelkOrderedWorker::defaultStopLimit);
}

QString PelkSuiteCommandBus::commandFilePath(PelkSuiteApp app) const
{
    // Sender and receiver both find the file through this name, so a change here has to reach all
    // applications together.
    return m_commandsDirectory + u'/' + app.lowercasedName() + QStringLiteral("-cmd.json");
}

QString PelkSuiteCommandBus::notificationName(PelkSuiteApp app)
{
    return QStringLiteral("com.quespoon.suite.command.") + app.lowercasedName();
}

QString PelkSuiteCommandBus::dataChangedNotificationName(PelkSuiteApp app)
{
    // Has to stay equal to the name PelkSuiteCLIBridge posts under, or observers miss its changes.
    return QStringLiteral("com.quespoon.suite.datachanged.") + app.lowercasedName();
}

bool PelkSuiteCommandBus::ensureCommandsDirectory() const
{
    // Parents are made with the usual permissions; the last directory gets its own mkdir so that
    // it has mode 0700 from the start. Something already there gives EEXIST and passes only if it
    // is a directory.
    const QFileInfo info(m_commandsDirectory);
    if (!QDir().mkpath(info.path()))
        return false;
    // Commands make other applications act: only this user may plant them.
    if (::mkdir(QFile::encodeName(m_commandsDirectory).constData(), 0700) == 0 || errno == EEXIST)
        return QFileInfo(m_commandsDirectory).isDir();
    return false;
}

// Writes the file and tells nobody: the caller posts the wake-up or launches the target
// afterwards.
bool PelkSuiteCommandBus::enqueue(const PelkSuiteCommandEnvelope &envelope)
{
    if (!ensureCommandsDirectory())
        return false;
    return AtomicFile::write(commandFilePath(envelope.targetApp), envelope.toJson(), 0600);
}

void PelkSuiteCommandBus::postWakeUp(PelkSuiteApp app) const
{
    PelkDistributedNotification::post(notificationName(app));
}

// Does not check the PID; send and execute do that before they call it.
PelkSuiteCommandEnvelope PelkSuiteCommandBus::makeEnvelope(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                                           std::optional<qint32> targetPID, std::optional<QString> targetName,
                                                           std::optional<QString> payload) const
{
    // The file carries whole seconds; the envelope in hand says the same.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    return PelkSuiteCommandEnvelope(CoreFormat::newUuid(), now, from, to, kind, targetPID, std::move(targetName), std::move(payload));
}

bool PelkSuiteCommandBus::send(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to, std::optional<qint32> targetPID,
                               std::optional<QString> targetName, std::optional<QString> payload, bool launchIfNeeded,
                               bool bringToFront)
{
    // Refuses 1, the init process, as well as zero and negative numbers; 2 and a missing PID pass.
    if (targetPID && *targetPID < 2)
        return false;
    const PelkSuiteCommandEnvelope envelope = makeEnvelope(kind, from, to, targetPID, std::move(targetName), std::move(payload));

    // Runs on the caller's thread, where execute moves the same work to the bus's thread.
    if (!kind.isHeadlessFeature())
        return dispatchInterface(envelope, launchIfNeeded, bringToFront).succeeded;

    // Both functions are tested for being set before either is called, so a bus without a route
    // goes on to the file.
    if (m_route.isAvailable && m_route.run && m_route.isAvailable(envelope)) {
        // The tool's outcome is seen only through execute.
        QThreadPool::globalInstance()->start([route = m_route, envelope] {
            route.run(envelope, {}, kSendToolTimeoutSeconds);
        });
        // The tool may not have started yet; a later failure of it does not change this answer.
        return true;
    }
    // A headless command never launches its target.
    if (to.isRunning() && enqueue(envelope)) {
        // The file is written only for a running target, so nothing is left behind for a stopped
        // one to find later.
        postWakeUp(to);
        return true;
    }
    return false;
}

// A running target gets the file and a wake-up, whatever launchIfNeeded says; a stopped one gets
// the file and a launch.
PelkSuiteCommandResult PelkSuiteCommandBus::dispatchInterface(const PelkSuiteCommandEnvelope &envelope, bool launchIfNeeded,
                                                              bool bringToFront)
{
    const PelkSuiteApp to = envelope.targetApp;
    // An overlay never brings its target to the front.
    const bool front = bringToFront && envelope.kind.executionStyle() == PelkSuiteCommandExecutionStyle::openUI;
    if (to.isRunning()) {
        if (!enqueue(envelope))
            return notInstalled(envelope);
        // Posted after the write, since the receiver goes for the file as soon as it hears this.
        postWakeUp(to);
        if (front)
            to.launch();
        return dispatched(envelope, Transport::viaCommandFile());
    }
    // The write comes last in the condition, so no file is left for a target that may not be
    // launched or is not installed. No wake-up follows, as nobody listens yet: a target that
    // starts listening 10 s later takes the file at about 10.35 s, within the 25 s window.
    if (launchIfNeeded && to.isInstalled() && enqueue(envelope)) {
        // The launched target finds the file when it starts listening. The
        // desktop entry has no way to start an application in the
        // background: whether it presents itself is decided by the receiver
        // from the command it finds. An entry that cannot be started is a
        // failure, not a delivery (the written file stays and goes stale).
        const auto entry = to.installedURL();
        if (entry && PelkDesktopEntry::launch(*entry))
            return dispatched(envelope, Transport::viaLaunch());
    }
    return notInstalled(envelope);
}

// Reached from execute when the route gave no outcome. The running check precedes the write, so
// each of the three results stands for one distinct ending.
PelkSuiteCommandResult PelkSuiteCommandBus::dispatchHeadlessFallback(const PelkSuiteCommandEnvelope &envelope)
{
    if (!envelope.targetApp.isRunning())
        return headlessUnreachable(envelope);
    if (!enqueue(envelope))
        return headlessWriteFailed(envelope);
    postWakeUp(envelope.targetApp);
    return headlessWritten(envelope);
}

QFuture<PelkSuiteCommandResult> PelkSuiteCommandBus::execute(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                                             std::optional<qint32> targetPID, std::optional<QString> targetName,
                                                             std::optional<QString> payload, bool launchIfNeeded,
                                                             bool bringToFront, const QStringList &extraCLISearchDirectories,
                                                             double timeoutSeconds)
{
    if (targetPID && *targetPID < 2)
        return QtFuture::makeReadyFuture(invalidProcessID());
    const PelkSuiteCommandEnvelope envelope = makeEnvelope(kind, from, to, targetPID, std::move(targetName), std::move(payload));

    // The future is already finished when the caller is on the bus's thread; from another thread
    // it needs that thread's event loop.
    if (!kind.isHeadlessFeature())
        return onThreadOf(this, [self = QPointer(this), envelope, launchIfNeeded, bringToFront] {
            return self ? self->dispatchInterface(envelope, launchIfNeeded, bringToFront) : notInstalled(envelope);
        });

    // The tool blocks its thread until it ends: never the bus's thread.
    auto tool = std::make_shared<QPromise<std::optional<Result>>>();
    QFuture<std::optional<Result>> toolFuture = tool->future();
    tool->start();
    QThreadPool::globalInstance()->start([tool, route = m_route, envelope, extraCLISearchDirectories, timeoutSeconds] {
        // An unset run function counts as "no outcome", which leads to the file fallback below
        // instead of a failure.
        tool->addResult(route.run ? route.run(envelope, extraCLISearchDirectories, timeoutSeconds) : std::nullopt);
        tool->finish();
    });
    // The continuation is queued to the bus's thread. Blocking that thread on the returned future
    // would keep it from ever finishing.
    return toolFuture.then(this, [self = QPointer(this), envelope](const std::optional<Result> &ran) {
        if (ran)
            return *ran; // the tool's own outcome, failed or not
        return self ? self->dispatchHeadlessFallback(envelope) : headlessUnreachable(envelope);
    });
}

// When consuming, a command that is unreadable, meant for another application or stale is gone
// from its file too, although nothing is returned.
std::optional<PelkSuiteCommandEnvelope> PelkSuiteCommandBus::pending(const QString &path, PelkSuiteApp app,
                                                                     const QDateTime &now, double maxAgeSeconds, bool consume)
{
    // Consuming renames the file away before reading it, so a newer command
    // written meanwhile stays for the next consumption.
    const auto bytes = consume ? AtomicFile::take(path) : AtomicFile::read(path);
    if (!bytes)
        return std::nullopt;
    auto envelope = PelkSuiteCommandEnvelope::fromJson(*bytes);
    if (!envelope || envelope->targetApp != app)
        return std::nullopt;
    // The age counts in both directions, so a clock set back does not keep a command alive. With a
    // limit of 25, an age of 25000 ms still passes and 25001 ms does not. Timestamps have lost
    // their fraction: a command sent at 10.9 s is stamped 10 and goes stale after 35.0, 24.1 s
    // later.
    if (std::abs(double(envelope->timestamp.msecsTo(now))) > maxAgeSeconds * 1000.0)
        return std::nullopt;
    return envelope;
}

// Leaves the file in place, so a second call can return the same command.
std::optional<PelkSuiteCommandEnvelope> PelkSuiteCommandBus::peekPendingCommand(PelkSuiteApp app, const QDateTime &now,
                                                                                double maxAgeSeconds) const
{
    return pending(commandFilePath(app), app, now, maxAgeSeconds, false);
}

// Reads the disk on the caller's thread; takePendingCommand does the same on the command thread.
std::optional<PelkSuiteCommandEnvelope> PelkSuiteCommandBus::consumePendingCommand(PelkSuiteApp app, const QDateTime &now,
                                                                                   double maxAgeSeconds)
{
    return pending(commandFilePath(app), app, now, maxAgeSeconds, true);
}

// Creation is not locked, so first uses must not come from two threads at once.
PelkOrderedWorker &PelkSuiteCommandBus::commandWorker()
{
    if (!m_commandWorker)
        m_commandWorker = std::make_unique<PelkOrderedWorker>(PelkOrderedWorker::Mode::ownThread,
                                                              QStringLiteral("suite commands"));
    return *m_commandWorker;
}

void PelkSuiteCommandBus::runOnCommandThread(std::function<void()> job)
{
    // No context and an empty completion: nothing is reported back when the job ends.
    commandWorker().post(nullptr, std::move(job), {});
}

void PelkSuiteCommandBus::takePendingCommand(PelkSuiteApp app, QObject *context,
                                             std::function<void(const PelkSuiteCommandEnvelope &)> handler)
{
    // One thread takes every command of this bus, one at a time: two takes
    // never both find one file.
    auto taken = std::make_shared<std::optional<PelkSuiteCommandEnvelope>>();
    // Handed back on this object's thread, and not at all once it is gone.
    commandWorker().post(
        this,
        [app, path = commandFilePath(app), listener = QPointer(context), taken] {
            // A dead listener leaves the file for the next one. The clock is read when the take
            // runs, so time spent waiting in the queue counts towards the command's age.
            if (!listener)
                return;
            *taken = pending(path, app, QDateTime::currentDateTimeUtc(), acceptanceWindowSeconds, true);
        },
        [listener = QPointer(context), handler, taken] {
            // Empty when there was no file or the command was rejected. A context that died after
            // the take gets no call, though the file is already gone.
            if (listener && *taken)
                handler(**taken);
        });
}

std::unique_ptr<PelkDistributedNotification>
PelkSuiteCommandBus::startListening(PelkSuiteApp app, std::function<void(const PelkSuiteCommandEnvelope &)> handler)
{
    // The observation is the takes' context: once it is gone they take and
    // deliver nothing.
    auto observation = std::make_shared<QPointer<QObject>>();
    // The callback is needed to build the observer, yet has to know it; the shared holder breaks
    // that circle and is filled right after construction.
    auto deliver = [self = QPointer(this), app, handler, observation] {
        if (self && *observation)
            self->takePendingCommand(app, *observation, handler);
    };
    // The notification's own text is ignored. Two wake-ups for one file are harmless: the first
    // take removes it and the second finds nothing.
    auto observer = std::make_unique<PelkDistributedNotification>(notificationName(app),
                                                                  [deliver](const std::optional<QString> &) { deliver(); });
    *observation = observer.get();
    // Takes the command left for an application that was launched to receive it.
    QTimer::singleShot(firstConsumptionDelayMilliseconds, observer.get(), deliver);
    // The caller has to keep this object: dropping it also cancels the delayed first take, whose
    // timer has it as context.
    return observer;
}

std::unique_ptr<PelkDistributedNotification> PelkSuiteCommandBus::observeDataChanged(PelkSuiteApp app, std::function<void()> handler)
{
    // No file is involved: the handler runs for each notification received and has to find out
    // itself what changed.
    return std::make_unique<PelkDistributedNotification>(dataChangedNotificationName(app),
                                                         [handler](const std::optional<QString> &) { handler(); });
}
