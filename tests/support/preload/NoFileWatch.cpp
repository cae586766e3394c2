// Preloaded into a program under test: every inotify_add_watch fails with
// ENOSPC, as it does once the user's watch limit is used up (common beside
// IDEs and sync clients); a test cannot use up a limit the whole user
// shares. When PELK_NO_FILE_WATCH_SEEN names a file, it is created at the
// first refusal, so the test knows the program asked.
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int inotify_add_watch(int, const char *, uint32_t)
{
    if (const char *seen = std::getenv("PELK_NO_FILE_WATCH_SEEN"); seen && *seen) {
        const int fd = ::open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    errno = ENOSPC;
    return -1;
}
