// Preloaded into a program under test: opens of a path ending in
// "/workspace.json" (or in PELK_FAIL_OPEN_NAME, e.g.
// "/completed-sessions.json") fail with the errno in PELK_FAIL_OPEN_ERRNO once
// PELK_FAIL_OPEN_AFTER (default 0) of them have succeeded; with
// PELK_FAIL_OPEN_WHILE, only while the file it names exists, so a test can
// make the error pass as a real one would. The errors it
// stands for (EMFILE, ESTALE, ETIMEDOUT...) come from a whole process's
// limits or a network mount, which a test cannot arrange for one file.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::atomic<int> g_opened{0};

int failure(const char *path)
{
    const char *named = std::getenv("PELK_FAIL_OPEN_NAME");
    const std::string_view kName = named && *named ? named : "/workspace.json";
    const std::string_view p(path);
    const char *error = std::getenv("PELK_FAIL_OPEN_ERRNO");
    if (!error || p.size() < kName.size() || p.substr(p.size() - kName.size()) != kName)
        return 0;
    if (const char *flag = std::getenv("PELK_FAIL_OPEN_WHILE"); flag && ::access(flag, F_OK) != 0)
        return 0;
    const char *after = std::getenv("PELK_FAIL_OPEN_AFTER");
    if (g_opened.fetch_add(1) < (after ? std::atoi(after) : 0))
        return 0;
    return std::atoi(error);
}

template <typename Open>
int forward(const char *name, const char *path, int flags, va_list args)
{
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, name));
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    if (const int error = failure(path)) {
        errno = error;
        return -1;
    }
    return real(path, flags, mode);
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = forward<int (*)(const char *, int, ...)>("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = forward<int (*)(const char *, int, ...)>("open64", path, flags, args);
    va_end(args);
    return fd;
}
