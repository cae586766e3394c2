// Preloaded into a program under test: the workspace file reads slowly, at
// 4 MB a second (or PELK_SLOW_READ_BYTES_PER_SECOND), as from a slow disk
// or a network home, so that reading a file of a few megabytes takes
// seconds. Every other file reads as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool isWorkspace(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    constexpr const char name[] = "/workspace.json";
    const size_t length = std::strlen(target);
    return length >= sizeof name - 1 && std::strcmp(target + length - (sizeof name - 1), name) == 0;
}

double bytesPerSecond()
{
    const char *set = std::getenv("PELK_SLOW_READ_BYTES_PER_SECOND");
    const double rate = set ? std::atof(set) : 0;
    return rate > 0 ? rate : 4.0 * 1024 * 1024;
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    const ssize_t n = real(fd, buffer, count);
    if (n > 0 && isWorkspace(fd)) {
        static const double rate = bytesPerSecond();
        const double seconds = double(n) / rate;
        timespec pause{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    return n;
}
