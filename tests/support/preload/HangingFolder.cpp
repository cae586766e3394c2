// Preloaded into a program under test: a folder that stops answering, as a
// network home or a synced folder on a bad day does. While the file that
// PELK_HANGING_FOLDER_WHILE names exists, every file call on a path under
// the folder PELK_HANGING_FOLDER names (opens, looks-ups, renames, removals,
// links, attributes, watches, listings) and every read, write, sync, lock
// or stat on a descriptor opened there waits: until that file is gone, or,
// with PELK_HANGING_FOLDER_SECONDS set, at most that many seconds a call
// (a disk that answers, slowly). Then the call goes on as usual. Paths are
// matched as given (absolute, or relative to a descriptor opened under the
// folder); the program's other files are untouched, whichever thread asks.
#undef _FORTIFY_SOURCE

#include "Interposing.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Gives the folder's path without a trailing change, or null when the variable is unset or empty;
// isUnder then matches nothing and no call waits.
const char *folder()
{
    // Read once, at the first call from whichever thread comes first, and kept: changing the
    // variable later in the same process has no effect.
    static const char *const set = std::getenv("PELK_HANGING_FOLDER");
    return set && *set ? set : nullptr;
}

// Compares text only: no symbolic link, "..", or doubled slash is resolved. The folder must be
// named without a trailing slash, since with "/net/" the path "/net/a" fails the test on the
// character after the prefix.
bool isUnder(const char *path)
{
    const char *root = folder();
    if (!root || !path)
        return false;
    const size_t length = std::strlen(root);
    // The second test keeps siblings out: with "/mnt/net", both "/mnt/net" and "/mnt/net/a" match,
    // but "/mnt/network" has 'w' after the prefix and does not. Reading path[length] stays in
    // bounds because an equal prefix proves the path is at least that long.
    return std::strncmp(path, root, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

// Two steps: the mark left by the opening call, then the kernel's own answer. The kernel reports a
// resolved path, so descriptors match only if PELK_HANGING_FOLDER names the folder by its resolved
// path too.
bool descriptorUnder(int fd)
{
    // The cheap test comes first, so calls on unmarked descriptors cost one atomic load and no
    // system call. Negative numbers and those from 65536 up count as unmarked.
    if (!PelkPreload::Descriptors::marked(fd))
        return false;
    // A descriptor closed where no stand-in sees it (closedir, fclose) may
    // have been given again to a pipe or a socket: the kernel says where
    // it leads now.
    static const auto realReadlink = PelkPreload::next<ssize_t (*)(const char *, char *, size_t)>("readlink");
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = realReadlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    // A number now given to a socket reads like "socket:[123]", which does not start with the
    // folder's path, so a stale mark makes no call wait.
    return isUnder(target);
}

// Follows the rule of the *at calls: an absolute path ignores the descriptor, and anything else is
// taken from it. A null or empty path is judged by the descriptor alone, which suits calls that
// act on the descriptor itself.
bool atUnder(int dirfd, const char *path)
{
    if (path && path[0] == '/')
        return isUnder(path);
    // AT_FDCWD is negative and so never marked: a path relative to the current directory does not
    // wait, even when that directory is the folder.
    return descriptorUnder(dirfd);
}

// Any failure of stat counts as the file being gone. With the variable unset or empty nothing
// waits, even if PELK_HANGING_FOLDER_SECONDS is set.
bool flagThere()
{
    static const char *const flag = std::getenv("PELK_HANGING_FOLDER_WHILE");
    if (!flag || !*flag)
        return false;
    struct stat st;
    static const auto realStat = PelkPreload::next<int (*)(const char *, struct stat *)>("stat");
    return realStat(flag, &st) == 0;
}

// The wait itself: in steps, so that the flag's removal lets it go.
void hang()
{
    if (!flagThere())
        return;
    // The loop usually ends on a stat that fails and sets errno, so the value is put back before
    // the real call runs.
    const int saved = errno;
    // Read anew for each wait, unlike the folder and the flag's name, which are kept from their
    // first use.
    const char *seconds = std::getenv("PELK_HANGING_FOLDER_SECONDS");
    // A negative value means no limit. "0", or text that atof cannot read, gives 0, and the loop
    // is then not entered.
    double left = seconds && *seconds ? std::atof(seconds) : -1;
    while (flagThere() && (left < 0 || left > 0)) {
        timespec step{0, 20 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
        // Counts steps of 20 ms rather than reading a clock: 0.05 goes to 0.03, 0.01 and 0, three
        // steps or about 60 ms. The last step must land on exactly 0, because a value below it
        // would read as no limit.
        if (left > 0)
            left = left > 0.02 ? left - 0.02 : 0;
    }
    errno = saved;
}

// Records the outcome of an opening call and passes its result through; a failed open's -1 is
// recorded nowhere.
int opened(int fd, bool under)
{
    // Stored for false as well as true: an open outside the folder thereby clears a mark left on a
    // reused number.
    return PelkPreload::Descriptors::remember(fd, under);
}

} // namespace

// Stands outside the extern "C" block because the macro brings its own. It forgets the number
// before closing it: once closed, the number may go to another thread's open, and forgetting it
// afterwards would wipe that new mark. Closing itself does not wait.
PELK_FORGETTING_CLOSE

extern "C" {

#define PELK_OPEN(name, parameters, dirfd, arguments)                                                       \
    int name parameters                                                                                     \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        const bool under = atUnder(dirfd, path);                                                            \
        if (under)                                                                                          \
            hang();                                                                                         \
        return opened(real arguments, under);                                                               \
    }
// The same for the variadic opens, whose last named parameter must be called "flags" for va_start.
// The mode is fetched only when the flags call for one, as reading an argument the caller did not
// pass is undefined; otherwise 0 is handed on, which the real call ignores.
#define PELK_OPEN_WITH_MODE(name, parameters, dirfd, arguments)                                             \
    int name parameters                                                                                     \
    {                                                                                                       \
        va_list rest;                                                                                       \
        va_start(rest, flags);                                                                              \
        const mode_t mode = PelkPreload::modeOf(flags, rest);                                               \
        va_end(rest);                                                                                       \
        PELK_NEXT(name);                                                                                    \
        const bool under = atUnder(dirfd, path);                                                            \
        if (under)                                                                                          \
            hang();                                                                                         \
        return opened(real arguments, under);                                                               \
    }
PELK_OPEN_WITH_MODE(open, (const char *path, int flags, ...), AT_FDCWD, (path, flags, mode))
PELK_OPEN_WITH_MODE(open64, (const char *path, int flags, ...), AT_FDCWD, (path, flags, mode))
PELK_OPEN_WITH_MODE(openat, (int dirfd, const char *path, int flags, ...), dirfd, (dirfd, path, flags, mode))
PELK_OPEN_WITH_MODE(openat64, (int dirfd, const char *path, int flags, ...), dirfd, (dirfd, path, flags, mode))
PELK_OPEN(__open_2, (const char *path, int flags), AT_FDCWD, (path, flags))
PELK_OPEN(__open64_2, (const char *path, int flags), AT_FDCWD, (path, flags))
PELK_OPEN(__openat_2, (int dirfd, const char *path, int flags), dirfd, (dirfd, path, flags))
PELK_OPEN(__openat64_2, (int dirfd, const char *path, int flags), dirfd, (dirfd, path, flags))
PELK_OPEN(creat, (const char *path, mode_t mode), AT_FDCWD, (path, mode))

DIR *opendir(const char *path)
{
    PELK_NEXT(opendir);
    const bool under = isUnder(path);
    // The wait comes before the real call, so a listing is held up before its stream exists.
    if (under)
        hang();
    DIR *directory = real(path);
    // Marks the stream's own descriptor, so that calls relative to it, such as fstatat with a bare
    // file name, wait too. A null stream has no descriptor to ask for.
    if (directory)
        opened(::dirfd(directory), under);
    return directory;
}

// A call on a path (relative to a descriptor): waits when it lies under the folder.
#define PELK_AT(result, name, parameters, dirfd, arguments)                                                 \
    result name parameters                                                                                  \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        if (atUnder(dirfd, path))                                                                           \
            hang();                                                                                         \
        return real arguments;                                                                              \
    }
// Passing AT_FDCWD leaves absolute paths as the only ones that can match.
#define PELK_PATH(result, name, parameters, arguments) PELK_AT(result, name, parameters, AT_FDCWD, arguments)
// The path's own text decides, not where it leads: a symbolic link outside the folder that points
// into it does not wait here. New entries must name their parameter "path", and "dirfd" where they
// take one.
PELK_PATH(int, stat, (const char *path, struct stat *buffer), (path, buffer))
PELK_PATH(int, stat64, (const char *path, struct stat64 *buffer), (path, buffer))
PELK_PATH(int, lstat, (const char *path, struct stat *buffer), (path, buffer))
PELK_PATH(int, lstat64, (const char *path, struct stat64 *buffer), (path, buffer))
PELK_PATH(int, access, (const char *path, int mode), (path, mode))
PELK_PATH(int, mkdir, (const char *path, mode_t mode), (path, mode))
PELK_PATH(int, unlink, (const char *path), (path))
PELK_PATH(int, rmdir, (const char *path), (path))
PELK_PATH(ssize_t, readlink, (const char *path, char *buffer, size_t size), (path, buffer, size))
PELK_PATH(int, chmod, (const char *path, mode_t mode), (path, mode))
PELK_PATH(int, truncate, (const char *path, off_t length), (path, length))
PELK_PATH(char *, realpath, (const char *path, char *resolved), (path, resolved))
PELK_PATH(ssize_t, getxattr, (const char *path, const char *name, void *value, size_t size), (path, name, value, size))
PELK_PATH(ssize_t, lgetxattr, (const char *path, const char *name, void *value, size_t size), (path, name, value, size))
PELK_PATH(int, setxattr, (const char *path, const char *name, const void *value, size_t size, int flags),
          (path, name, value, size, flags))
PELK_PATH(int, lsetxattr, (const char *path, const char *name, const void *value, size_t size, int flags),
          (path, name, value, size, flags))
PELK_PATH(int, removexattr, (const char *path, const char *name), (path, name))
PELK_PATH(ssize_t, listxattr, (const char *path, char *list, size_t size), (path, list, size))
PELK_AT(int, fstatat, (int dirfd, const char *path, struct stat *buffer, int flags), dirfd, (dirfd, path, buffer, flags))
PELK_AT(int, fstatat64, (int dirfd, const char *path, struct stat64 *buffer, int flags), dirfd,
        (dirfd, path, buffer, flags))
PELK_AT(int, statx, (int dirfd, const char *path, int flags, unsigned int mask, struct statx *buffer), dirfd,
        (dirfd, path, flags, mask, buffer))
PELK_AT(int, faccessat, (int dirfd, const char *path, int mode, int flags), dirfd, (dirfd, path, mode, flags))
PELK_AT(int, mkdirat, (int dirfd, const char *path, mode_t mode), dirfd, (dirfd, path, mode))
PELK_AT(int, unlinkat, (int dirfd, const char *path, int flags), dirfd, (dirfd, path, flags))
PELK_AT(ssize_t, readlinkat, (int dirfd, const char *path, char *buffer, size_t size), dirfd, (dirfd, path, buffer, size))
PELK_AT(int, fchmodat, (int dirfd, const char *path, mode_t mode, int flags), dirfd, (dirfd, path, mode, flags))
PELK_AT(int, utimensat, (int dirfd, const char *path, const struct timespec times[2], int flags), dirfd,
        (dirfd, path, times, flags))

// Two paths: either under the folder makes it wait.
int rename(const char *from, const char *to)
{
    PELK_NEXT(rename);
    // One wait serves both paths: with a limit of 2 seconds, a rename inside the folder is held
    // for about 2 seconds, not 4.
    if (isUnder(from) || isUnder(to))
        hang();
    return real(from, to);
}

int renameat(int fromDirfd, const char *from, int toDirfd, const char *to)
{
    PELK_NEXT(renameat);
    // Each path is judged with its own descriptor, so a move into or out of the folder waits as
    // well as one within it.
    if (atUnder(fromDirfd, from) || atUnder(toDirfd, to))
        hang();
    return real(fromDirfd, from, toDirfd, to);
}

int renameat2(int fromDirfd, const char *from, int toDirfd, const char *to, unsigned int flags)
{
    PELK_NEXT(renameat2);
    if (atUnder(fromDirfd, from) || atUnder(toDirfd, to))
        hang();
    return real(fromDirfd, from, toDirfd, to, flags);
}

int link(const char *from, const char *to)
{
    PELK_NEXT(link);
    // A hard link touches both names, so unlike symlink below, the existing file's path counts
    // too.
    if (isUnder(from) || isUnder(to))
        hang();
    return real(from, to);
}

int linkat(int fromDirfd, const char *from, int toDirfd, const char *to, int flags)
{
    PELK_NEXT(linkat);
    if (atUnder(fromDirfd, from) || atUnder(toDirfd, to))
        hang();
    return real(fromDirfd, from, toDirfd, to, flags);
}

// Only the place where the link is created counts. The target is text stored in the link and is
// not looked up, so a link outside the folder that points into it is made at once.
int symlink(const char *target, const char *path)
{
    PELK_NEXT(symlink);
    if (isUnder(path))
        hang();
    return real(target, path);
}

int inotify_add_watch(int fd, const char *path, uint32_t mask)
{
    PELK_NEXT(inotify_add_watch);
    // The descriptor here is the inotify instance, not a file in the folder, so the path alone is
    // tested.
    if (isUnder(path))
        hang();
    return real(fd, path, mask);
}

// A call on a descriptor opened under the folder.
#define PELK_FD(result, name, parameters, arguments)                                                        \
    result name parameters                                                                                  \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        if (descriptorUnder(fd))                                                                            \
            hang();                                                                                         \
        return real arguments;                                                                              \
    }
// The parameter must be called "fd", the name the macro tests. The limit applies to each call
// afresh: with 0.5 seconds set, an open, two reads and an fstat under the folder can take about 2
// seconds together.
PELK_FD(ssize_t, read, (int fd, void *buffer, size_t size), (fd, buffer, size))
PELK_FD(ssize_t, write, (int fd, const void *buffer, size_t size), (fd, buffer, size))
PELK_FD(ssize_t, pread, (int fd, void *buffer, size_t size, off_t at), (fd, buffer, size, at))
PELK_FD(ssize_t, pread64, (int fd, void *buffer, size_t size, off64_t at), (fd, buffer, size, at))
PELK_FD(ssize_t, pwrite, (int fd, const void *buffer, size_t size, off_t at), (fd, buffer, size, at))
PELK_FD(ssize_t, pwrite64, (int fd, const void *buffer, size_t size, off64_t at), (fd, buffer, size, at))
PELK_FD(ssize_t, readv, (int fd, const struct iovec *pieces, int count), (fd, pieces, count))
PELK_FD(ssize_t, writev, (int fd, const struct iovec *pieces, int count), (fd, pieces, count))
PELK_FD(int, fsync, (int fd), (fd))
PELK_FD(int, fdatasync, (int fd), (fd))
PELK_FD(int, flock, (int fd, int operation), (fd, operation))
PELK_FD(int, fstat, (int fd, struct stat *buffer), (fd, buffer))
PELK_FD(int, fstat64, (int fd, struct stat64 *buffer), (fd, buffer))
PELK_FD(int, ftruncate, (int fd, off_t length), (fd, length))
PELK_FD(int, ftruncate64, (int fd, off64_t length), (fd, length))
PELK_FD(int, fchmod, (int fd, mode_t mode), (fd, mode))
PELK_FD(ssize_t, fgetxattr, (int fd, const char *name, void *value, size_t size), (fd, name, value, size))
PELK_FD(int, fsetxattr, (int fd, const char *name, const void *value, size_t size, int flags),
        (fd, name, value, size, flags))

} // extern "C"
