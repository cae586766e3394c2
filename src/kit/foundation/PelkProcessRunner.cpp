/*
 * Runs one child process to its end on the calling thread and returns its status and output. run()
 * prepares arguments, environment, pipes and signal state, spawns the child, and then sits in a
 * poll loop that drains both pipes, notices a termination request and tries to reap the child. The
 * loop ends with the child's status, not with the end of its output, so what remains in the pipes
 * is read once more afterwards. A cancellation token reaches the loop through the child's wake
 * descriptor, and a child that outlives the grace period is killed.
 */
#include "PelkProcessRunner.h"

#include "PelkChildProcess.h"
#include "PelkProcessCancellation.h"
#include "PelkProcessError.h"

#include <simdjson.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Sole owner of a descriptor, with -1 for none; it closes the pipes on every early exit by
// exception.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Gives up ownership without closing, so that another Fd can take the descriptor over.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Shared by the two output streams; the trim runs after every append so the
// bounded buffers never hold more than the limit plus one chunk.
class BoundedBuffer {
public:
    explicit BoundedBuffer(bool keepFullStdout) : m_keepFullStdout(keepFullStdout) {}

    void appendStdout(const char *data, qsizetype size)
    {
        std::lock_guard guard(m_lock);
        m_out.append(data, size);
        if (!m_keepFullStdout)
            trim(m_out);
    }
    void appendStderr(const char *data, qsizetype size)
    {
        std::lock_guard guard(m_lock);
        m_err.append(data, size);
        trim(m_err);
    }
    std::pair<QByteArray, QByteArray> copy() const
    {
        std::lock_guard guard(m_lock);
        return {m_out, m_err};
    }

private:
    // Drops bytes from the front, so the latest output survives: with a limit of 100, a buffer of
    // 130 loses its first 30.
    static void trim(QByteArray &bytes)
    {
        if (bytes.size() > PelkProcessRunner::tailLimit)
            bytes.remove(0, bytes.size() - PelkProcessRunner::tailLimit);
    }

    mutable std::mutex m_lock;
    const bool m_keepFullStdout;
    QByteArray m_out;
    QByteArray m_err;
};

struct Stream {
    Fd fd;
    bool isStdout;
};

// Pairs each init with its destroy, also when a failed spawn throws.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

// Takes the error as an argument because posix_spawn returns its error code, while pipe2 leaves it
// in errno.
[[noreturn]] void throwErrno(int error, const char *what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// Copies this process's environment with the overrides put in place, then appends those that
// matched nothing. With LANG=tr inherited and the overrides LANG=C and X=1, the child gets LANG=C
// where LANG stood and X=1 at the end.
std::vector<std::string> buildEnvironment(const QMap<QString, QString> &overrides)
{
    std::vector<std::string> env;
    QMap<QString, QString> pending = overrides;
    for (char **e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        const QString name = QString::fromUtf8(entry.substr(0, eq));
        if (auto it = pending.find(name); it != pending.end()) {
            env.push_back(QString(name + u'=' + it.value()).toStdString());
            pending.erase(it);
        } else {
            env.push_back(entry);
        }
    }
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        env.push_back(QString(it.key() + u'=' + it.value()).toStdString());
    return env;
}

} // namespace

namespace PelkProcessRunner {

PelkProcessResult run(const QString &executable, const QStringList &arguments,
                      const std::optional<QString> &workingDirectory,
                      const std::optional<QMap<QString, QString>> &environment, bool captureFullStdout,
                      PelkProcessCancellation *cancellation, const std::function<void(const QString &)> &onOutput)
{
    if (cancellation && cancellation->isCancelled())
        throw PelkProcessError::makeCancelled();

    const std::string program = executable.toStdString();
    // All strings are stored before a pointer is taken: growing the vector later would move them
    // and leave argv pointing at freed memory. The first entry is the program itself, as argv[0]
    // requires.
    std::vector<std::string> argStorage;
    argStorage.reserve(size_t(arguments.size()) + 1);
    argStorage.push_back(program);
    for (const QString &a : arguments)
        argStorage.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &a : argStorage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Without overrides the child inherits `environ` as it is. envStorage owns the text behind
    // envp and must live until the spawn.
    std::vector<std::string> envStorage;
    std::vector<char *> envp;
    char **childEnv = environ;
    if (environment) {
        envStorage = buildEnvironment(*environment);
        for (std::string &e : envStorage)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        childEnv = envp.data();
    }

    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps these descriptors out of children started elsewhere at the same time;
    // the dup2 actions below give this child its own copies without that flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        throwErrno(errno, "pipe");
    Fd outRead(outPipe[0]), outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        throwErrno(errno, "pipe");
    Fd errRead(errPipe[0]), errWrite(errPipe[1]);

    SpawnSetup setup;
    // A child that reads its input gets the end of file at once and cannot wait on this process's
    // terminal.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errWrite.get(), STDERR_FILENO);
    const std::string cwd = workingDirectory ? workingDirectory->toStdString() : std::string();
    if (workingDirectory)
        posix_spawn_file_actions_addchdir_np(&setup.actions, cwd.c_str());
    // The child starts with default dispositions and nothing blocked, whatever
    // this process ignores (SIGPIPE in particular).
    sigset_t defaults, empty;
    sigfillset(&defaults);
    // The dispositions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the set.
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    posix_spawnattr_setsigmask(&setup.attr, &empty);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // posix_spawn does not search PATH: `executable` must be a path, and a relative one is
    // resolved after the change of directory.
    const int spawnError = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), childEnv);
    if (spawnError != 0)
        throwErrno(spawnError, "posix_spawn");
    // The parent's write ends must go, or the read ends would never report the end of the stream.
    outWrite.reset();
    errWrite.reset();

    auto child = std::make_shared<PelkChildProcess>(pid);
    BoundedBuffer buffer(captureFullStdout);
    // A cancel() that came after the check at the top is not lost: attach() sees the flag and
    // requests termination right away.
    if (cancellation)
        cancellation->attach(child);

    Stream streams[2] = {{Fd(outRead.release()), true}, {Fd(errRead.release()), false}};
    // Non-blocking reads let readAvailable() drain a pipe until EAGAIN without getting stuck on an
    // empty one.
    for (Stream &s : streams)
        ::fcntl(s.fd.get(), F_SETFL, ::fcntl(s.fd.get(), F_GETFL) | O_NONBLOCK);

    // A chunk that is not valid UTF-8 on its own is not passed to onOutput; the buffer has its
    // bytes all the same.
    auto report = [&onOutput](const char *data, size_t size) {
        if (onOutput && simdjson::validate_utf8(data, size))
            onOutput(QString::fromUtf8(data, qsizetype(size)));
    };
    std::vector<char> chunk(65536);
    // Reads what is available now; false once the stream reached its end.
    auto readAvailable = [&](Stream &s, bool reportChunks) {
        for (;;) {
            const ssize_t n = ::read(s.fd.get(), chunk.data(), chunk.size());
            if (n > 0) {
                if (s.isStdout)
                    buffer.appendStdout(chunk.data(), n);
                else
                    buffer.appendStderr(chunk.data(), n);
                if (reportChunks)
                    report(chunk.data(), size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            // End of stream or a real read error: closing sets the descriptor to -1, which takes
            // the stream out of the next poll.
            s.fd.reset();
            return false;
        }
    };

    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> terminationRequestedAt;
    bool killed = false;
    std::optional<int> status;
    while (!status) {
        // Rebuilt each round, because a pipe at its end would wake poll at once, again and again.
        std::vector<pollfd> fds;
        for (Stream &s : streams)
            if (s.fd.get() >= 0)
                fds.push_back({s.fd.get(), POLLIN, 0});
        if (child->pidFd() >= 0)
            fds.push_back({child->pidFd(), POLLIN, 0});
        if (child->wakeFd() >= 0)
            fds.push_back({child->wakeFd(), POLLIN, 0});

        // With a pid descriptor poll can sleep until something happens; without one the loop wakes
        // every 50 ms to try reaping. Once termination is requested, the wait is also cut to the
        // grace left: of 2000 ms with 1500 gone, at most 500.
        int timeout = child->pidFd() >= 0 ? -1 : 50;
        if (terminationRequestedAt && !killed) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *terminationRequestedAt);
            const int left = int(std::max<qint64>(0, terminationGraceMilliseconds - elapsed.count()));
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        // An interrupted poll just goes round again, with no revents set; any other failure leaves
        // the loop for the blocking reap() below.
        if (ready < 0 && errno != EINTR)
            break;

        for (const pollfd &p : fds) {
            if (!p.revents)
                continue;
            if (p.fd == child->wakeFd()) {
                // The count is read to clear the descriptor, which would otherwise stay ready.
                // Only the first wake starts the grace period, so repeated requests do not extend
                // it.
                uint64_t count;
                [[maybe_unused]] ssize_t n = ::read(p.fd, &count, sizeof count);
                if (!terminationRequestedAt)
                    terminationRequestedAt = Clock::now();
                continue;
            }
            // The pid descriptor matches no stream; its part is to end the wait so that tryReap()
            // below finds the child.
            for (Stream &s : streams)
                if (p.fd == s.fd.get())
                    readAvailable(s, true);
        }
        if (terminationRequestedAt && !killed
            && Clock::now() - *terminationRequestedAt >= std::chrono::milliseconds(terminationGraceMilliseconds)) {
            // Done once; `killed` also stops the grace from shortening the timeout, which would be
            // 0 from here on.
            child->kill();
            killed = true;
        }
        status = child->tryReap();
    }
    if (!status)
        status = child->reap();

    // Whatever the child wrote before it ended is already in the pipes. Only
    // what is there now is read: a grandchild that inherited a pipe must not
    // keep this run waiting.
    for (Stream &s : streams)
        if (s.fd.get() >= 0)
            readAvailable(s, s.isStdout);

    // A cancelled run throws even when the child ended normally, and its output is discarded.
    if (cancellation && cancellation->isCancelled())
        throw PelkProcessError::makeCancelled();

    PelkProcessResult result;
    auto [out, err] = buffer.copy();
    result.stdout = std::move(out);
    result.stderr = std::move(err);
    // exit(3) gives 3 and an end by SIGKILL gives 9. Neither throws: judging the status is left to
    // the caller.
    if (WIFEXITED(*status))
        result.exitCode = WEXITSTATUS(*status);
    else if (WIFSIGNALED(*status))
        result.exitCode = WTERMSIG(*status);
    return result;
}

} // namespace PelkProcessRunner
