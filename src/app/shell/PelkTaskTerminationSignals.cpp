/*
 * Carries termination signals out of the handler through a process-wide pipe that has one reader
 * at a time. The constructor starts a watcher thread, which ends the process on the first signal
 * it reads; startUpFinished() joins that thread and only then gives the read end to a socket
 * notifier, which emits received(). An eventfd wakes the watcher when it has to stop.
 */
#include "PelkTaskTerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number)
{
    // The handler may interrupt code between a failed call and its look at errno, so the value is
    // put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a pending signal: dropping this one is fine.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

PelkTaskTerminationSignals::PelkTaskTerminationSignals(std::function<void()> beforeStartUpExit, QObject *parent)
    : QObject(parent), m_beforeStartUpExit(std::move(beforeStartUpExit))
{
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the notifier's read
    // loop ends once the pipe is empty.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    m_stopWatching = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopWatching >= 0)
        m_startUpWatcher = std::thread([this] { watchStartUp(); });
    else
        startUpFinished();
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handledSignals)
        ::sigaction(number, &action, nullptr);
    m_installed = true;
}

PelkTaskTerminationSignals::~PelkTaskTerminationSignals()
{
    // The default actions come back first, so a signal during the teardown ends the process
    // instead of waiting in a pipe nobody reads.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : handledSignals)
        ::sigaction(number, &action, nullptr);
    stopWatching();
    if (m_stopWatching >= 0)
        ::close(m_stopWatching);
}

void PelkTaskTerminationSignals::watchStartUp()
{
    pollfd fds[2] = {{pipeFds[0], POLLIN, 0}, {m_stopWatching, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stopping wins over a byte that came in the same wake-up; the byte stays for the
        // notifier.
        if (fds[1].revents)
            return;
        unsigned char byte = 0;
        if (fds[0].revents && ::read(pipeFds[0], &byte, 1) == 1) {
            // Runs on the watcher thread while the main thread may still be starting up; _exit()
            // then skips destructors and atexit handlers.
            if (m_beforeStartUpExit)
                m_beforeStartUpExit();
            ::_exit(0);
        }
    }
}

void PelkTaskTerminationSignals::stopWatching()
{
    if (!m_startUpWatcher.joinable())
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stopWatching, &one, sizeof one);
    m_startUpWatcher.join();
}

void PelkTaskTerminationSignals::startUpFinished()
{
    stopWatching();
    if (m_notifier || pipeFds[0] < 0)
        return;
    // A signal that came while the watcher stopped is still in the pipe.
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(pipeFds[0], &byte, 1) == 1)
            Q_EMIT received(int(byte));
    });
}
