// Preloaded into a program under test: records every file-system call its
// main thread (the GUI thread: gettid() == getpid()) makes on a path under
// one folder, so a test can prove the window never waits on the disk there.
// PELK_GUI_FILE_CALLS_LOG names the record (nothing is recorded without
// it); PELK_GUI_FILE_CALLS_UNDER names the folder, $HOME when unset. Each
// call appends one line
//   monotonic-ms pid function path[ -> second path]
// before the call is passed on. The record is written with raw system calls
// on a descriptor opened at load, so the recorder never sees itself; other
// threads, and a child between fork and exec, are passed on unrecorded. A
// relative path is joined to the working folder by string alone; a path
// relative to a directory descriptor is recorded as "dirfd:<n>/<path>" when
// that descriptor was opened on a path under the folder. With
// PELK_GUI_FILE_CALLS_STACKS=1 each line is followed by the call's stack
// (glibc's backtrace, one frame a line, each indented), to find who asked.
// The main thread's session-bus calls are recorded in the same record, as
//   monotonic-ms pid dbus-call destination interface.member
// from libdbus building the call's message, which Qt D-Bus does on the
// thread that asks for the call (whether it then waits for the answer or
// not); the bus itself is spoken to on Qt's own thread.
#undef _FORTIFY_SOURCE

#include <dirent.h>
#include <glob.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Interposing.h"

namespace {

int logFd = -1;
char under[4096];
size_t underLength = 0;
long processId = 0;
bool withStacks = false;

__attribute__((constructor)) void setUp()
{
    const char *log = std::getenv("PELK_GUI_FILE_CALLS_LOG");
    const char *folder = std::getenv("PELK_GUI_FILE_CALLS_UNDER");
    if (!folder || !*folder)
        folder = std::getenv("HOME");
    if (!log || !*log || !folder || *folder != '/')
        return;
    underLength = std::strlen(folder);
    if (underLength >= sizeof under)
        return;
    std::memcpy(under, folder, underLength);
    while (underLength > 1 && under[underLength - 1] == '/')
        --underLength;
    under[underLength] = '\0';
    processId = syscall(SYS_getpid);
    const char *stacks = std::getenv("PELK_GUI_FILE_CALLS_STACKS");
    withStacks = stacks && std::strcmp(stacks, "1") == 0;
    logFd = int(syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
}

bool onMainThread()
{
    return logFd >= 0 && syscall(SYS_gettid) == processId && syscall(SYS_getpid) == processId;
}

bool isUnder(const char *path)
{
    return std::strncmp(path, under, underLength) == 0 && (path[underLength] == '/' || path[underLength] == '\0');
}

// `path` as an absolute path into `out` (joined to the working folder by
// string when relative to it); false when it cannot be placed.
bool placed(int dirfd, const char *path, char *out, size_t size)
{
    if (!path || !*path)
        return false;
    if (*path == '/') {
        std::snprintf(out, size, "%s", path);
        return true;
    }
    if (dirfd == AT_FDCWD) {
        char cwd[4096];
        if (syscall(SYS_getcwd, cwd, sizeof cwd) <= 0)
            return false;
        std::snprintf(out, size, "%s/%s", cwd, path);
        return true;
    }
    if (PelkPreload::Descriptors::marked(dirfd)) {
        std::snprintf(out, size, "dirfd:%d/%s", dirfd, path);
        return true;
    }
    return false;
}

bool placedUnder(int dirfd, const char *path, char *out, size_t size)
{
    return placed(dirfd, path, out, size) && (std::strncmp(out, "dirfd:", 6) == 0 || isUnder(out));
}

void appendLine(const char *function, const char *path, const char *second)
{
    timespec now{};
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
    char line[9000];
    const int n = std::snprintf(line, sizeof line, "%lld %ld %s %s%s%s\n",
                                (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000, processId, function, path,
                                second ? " -> " : "", second ? second : "");
    if (n > 0)
        syscall(SYS_write, logFd, line, size_t(n < int(sizeof line) ? n : int(sizeof line) - 1));
    // The first backtrace loads the unwinder: any call it makes is not recorded.
    static thread_local bool unwinding = false;
    if (withStacks && !unwinding) {
        unwinding = true;
        void *frames[48];
        const int depth = ::backtrace(frames, 48);
        for (int i = 2; i < depth; ++i) {
            syscall(SYS_write, logFd, "    ", size_t(4));
            ::backtrace_symbols_fd(frames + i, 1, logFd);
        }
        unwinding = false;
    }
}

// Records a call on one path, relative to `dirfd`.
void record(const char *function, int dirfd, const char *path)
{
    if (!onMainThread())
        return;
    char full[4200];
    if (placedUnder(dirfd, path, full, sizeof full))
        appendLine(function, full, nullptr);
}

// Records a call on two paths when either lies under the folder.
void record(const char *function, int fromDirfd, const char *from, int toDirfd, const char *to)
{
    if (!onMainThread())
        return;
    char first[4200], second[4200];
    const bool firstUnder = placedUnder(fromDirfd, from, first, sizeof first);
    const bool secondUnder = placedUnder(toDirfd, to, second, sizeof second);
    if (!firstUnder && !secondUnder)
        return;
    if (!firstUnder && !placed(fromDirfd, from, first, sizeof first))
        std::snprintf(first, sizeof first, "%s", from ? from : "");
    if (!secondUnder && !placed(toDirfd, to, second, sizeof second))
        std::snprintf(second, sizeof second, "%s", to ? to : "");
    appendLine(function, first, second);
}

// Remembers whether a descriptor just opened on `path` lies under the folder
// (any thread's: a call relative to it counts as under it).
int opened(int fd, int dirfd, const char *path)
{
    if (fd < 0 || logFd < 0)
        return fd;
    char full[4200];
    return PelkPreload::Descriptors::remember(fd, placedUnder(dirfd, path, full, sizeof full));
}

} // namespace

PELK_FORGETTING_CLOSE

extern "C" {

// A call that opens a descriptor on `path` (relative to `dirfd`), passed on
// with the mode the variadic ones were given.
#define PELK_OPENING(name, parameters, dirfd, arguments)                                                    \
    int name parameters                                                                                     \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        record(#name, dirfd, path);                                                                         \
        return opened(real arguments, dirfd, path);                                                         \
    }
#define PELK_OPENING_WITH_MODE(name, parameters, dirfd, arguments)                                          \
    int name parameters                                                                                     \
    {                                                                                                       \
        va_list rest;                                                                                       \
        va_start(rest, flags);                                                                              \
        const mode_t mode = PelkPreload::modeOf(flags, rest);                                               \
        va_end(rest);                                                                                       \
        PELK_NEXT(name);                                                                                    \
        record(#name, dirfd, path);                                                                         \
        return opened(real arguments, dirfd, path);                                                         \
    }
PELK_OPENING_WITH_MODE(open, (const char *path, int flags, ...), AT_FDCWD, (path, flags, mode))
PELK_OPENING_WITH_MODE(open64, (const char *path, int flags, ...), AT_FDCWD, (path, flags, mode))
PELK_OPENING_WITH_MODE(openat, (int dirfd, const char *path, int flags, ...), dirfd, (dirfd, path, flags, mode))
PELK_OPENING_WITH_MODE(openat64, (int dirfd, const char *path, int flags, ...), dirfd, (dirfd, path, flags, mode))
PELK_OPENING(__open_2, (const char *path, int flags), AT_FDCWD, (path, flags))
PELK_OPENING(__open64_2, (const char *path, int flags), AT_FDCWD, (path, flags))
PELK_OPENING(__openat_2, (int dirfd, const char *path, int flags), dirfd, (dirfd, path, flags))
PELK_OPENING(__openat64_2, (int dirfd, const char *path, int flags), dirfd, (dirfd, path, flags))
PELK_OPENING(creat, (const char *path, mode_t mode), AT_FDCWD, (path, mode))
PELK_OPENING(creat64, (const char *path, mode_t mode), AT_FDCWD, (path, mode))

// A call on `path` (relative to `directory`), recorded, then passed on as
// it came.
#define PELK_RECORDED_CALL(result, name, parameters, arguments, directory)                                  \
    result name parameters                                                                                  \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        record(#name, directory, path);                                                                     \
        return real arguments;                                                                              \
    }
// A call whose first argument is the path.
#define PELK_PATH_CALL(result, name, parameters, arguments) PELK_RECORDED_CALL(result, name, parameters, arguments, AT_FDCWD)
PELK_PATH_CALL(int, stat, (const char *path, struct stat *buffer), (path, buffer))
PELK_PATH_CALL(int, stat64, (const char *path, struct stat64 *buffer), (path, buffer))
PELK_PATH_CALL(int, lstat, (const char *path, struct stat *buffer), (path, buffer))
PELK_PATH_CALL(int, lstat64, (const char *path, struct stat64 *buffer), (path, buffer))
PELK_PATH_CALL(int, access, (const char *path, int mode), (path, mode))
PELK_PATH_CALL(int, eaccess, (const char *path, int mode), (path, mode))
PELK_PATH_CALL(int, euidaccess, (const char *path, int mode), (path, mode))
PELK_PATH_CALL(int, mkdir, (const char *path, mode_t mode), (path, mode))
PELK_PATH_CALL(int, unlink, (const char *path), (path))
PELK_PATH_CALL(int, rmdir, (const char *path), (path))
PELK_PATH_CALL(ssize_t, readlink, (const char *path, char *buffer, size_t size), (path, buffer, size))
PELK_PATH_CALL(int, chmod, (const char *path, mode_t mode), (path, mode))
PELK_PATH_CALL(int, truncate, (const char *path, off_t length), (path, length))
PELK_PATH_CALL(int, truncate64, (const char *path, off64_t length), (path, length))
PELK_PATH_CALL(FILE *, fopen, (const char *path, const char *mode), (path, mode))
PELK_PATH_CALL(FILE *, fopen64, (const char *path, const char *mode), (path, mode))
PELK_PATH_CALL(FILE *, freopen, (const char *path, const char *mode, FILE *stream), (path, mode, stream))
PELK_PATH_CALL(FILE *, freopen64, (const char *path, const char *mode, FILE *stream), (path, mode, stream))
PELK_PATH_CALL(char *, realpath, (const char *path, char *resolved), (path, resolved))
PELK_PATH_CALL(char *, __realpath_chk, (const char *path, char *resolved, size_t length), (path, resolved, length))
PELK_PATH_CALL(char *, canonicalize_file_name, (const char *path), (path))
PELK_PATH_CALL(int, utime, (const char *path, const struct utimbuf *times), (path, times))
PELK_PATH_CALL(int, utimes, (const char *path, const struct timeval times[2]), (path, times))
PELK_PATH_CALL(int, statfs, (const char *path, struct statfs *buffer), (path, buffer))
PELK_PATH_CALL(int, statfs64, (const char *path, struct statfs64 *buffer), (path, buffer))
PELK_PATH_CALL(int, statvfs, (const char *path, struct statvfs *buffer), (path, buffer))
PELK_PATH_CALL(int, statvfs64, (const char *path, struct statvfs64 *buffer), (path, buffer))
PELK_PATH_CALL(int, chdir, (const char *path), (path))
PELK_PATH_CALL(ssize_t, getxattr, (const char *path, const char *name, void *value, size_t size), (path, name, value, size))
PELK_PATH_CALL(ssize_t, lgetxattr, (const char *path, const char *name, void *value, size_t size), (path, name, value, size))
PELK_PATH_CALL(int, setxattr, (const char *path, const char *name, const void *value, size_t size, int flags),
               (path, name, value, size, flags))
PELK_PATH_CALL(int, lsetxattr, (const char *path, const char *name, const void *value, size_t size, int flags),
               (path, name, value, size, flags))
PELK_PATH_CALL(ssize_t, listxattr, (const char *path, char *list, size_t size), (path, list, size))
PELK_PATH_CALL(ssize_t, llistxattr, (const char *path, char *list, size_t size), (path, list, size))
PELK_PATH_CALL(int, removexattr, (const char *path, const char *name), (path, name))
PELK_PATH_CALL(int, chown, (const char *path, uid_t owner, gid_t group), (path, owner, group))
PELK_PATH_CALL(int, lchown, (const char *path, uid_t owner, gid_t group), (path, owner, group))
PELK_PATH_CALL(int, lchmod, (const char *path, mode_t mode), (path, mode))
PELK_PATH_CALL(int, lutimes, (const char *path, const struct timeval times[2]), (path, times))
PELK_PATH_CALL(int, mkfifo, (const char *path, mode_t mode), (path, mode))
PELK_PATH_CALL(int, mknod, (const char *path, mode_t mode, dev_t device), (path, mode, device))
PELK_PATH_CALL(int, scandir,
               (const char *path, struct dirent ***list, int (*filter)(const struct dirent *),
                int (*compare)(const struct dirent **, const struct dirent **)),
               (path, list, filter, compare))
PELK_PATH_CALL(int, scandir64,
               (const char *path, struct dirent64 ***list, int (*filter)(const struct dirent64 *),
                int (*compare)(const struct dirent64 **, const struct dirent64 **)),
               (path, list, filter, compare))
// A pattern's folders are read: the pattern stands for them.
PELK_PATH_CALL(int, glob, (const char *path, int flags, int (*onError)(const char *, int), glob_t *found),
               (path, flags, onError, found))
PELK_PATH_CALL(int, glob64, (const char *path, int flags, int (*onError)(const char *, int), glob64_t *found),
               (path, flags, onError, found))
// The template names the file to be made.
PELK_PATH_CALL(int, mkstemp, (char *path), (path))
PELK_PATH_CALL(int, mkostemp, (char *path, int flags), (path, flags))
PELK_PATH_CALL(int, mkostemp64, (char *path, int flags), (path, flags))
PELK_PATH_CALL(int, mkstemp64, (char *path), (path))
PELK_PATH_CALL(char *, mkdtemp, (char *path), (path))

// A call on a path relative to a directory descriptor.
#define PELK_AT_CALL(result, name, parameters, arguments) PELK_RECORDED_CALL(result, name, parameters, arguments, dirfd)
PELK_AT_CALL(int, fstatat, (int dirfd, const char *path, struct stat *buffer, int flags), (dirfd, path, buffer, flags))
PELK_AT_CALL(int, fstatat64, (int dirfd, const char *path, struct stat64 *buffer, int flags), (dirfd, path, buffer, flags))
PELK_AT_CALL(int, statx, (int dirfd, const char *path, int flags, unsigned int mask, struct statx *buffer),
             (dirfd, path, flags, mask, buffer))
PELK_AT_CALL(int, faccessat, (int dirfd, const char *path, int mode, int flags), (dirfd, path, mode, flags))
PELK_AT_CALL(int, mkdirat, (int dirfd, const char *path, mode_t mode), (dirfd, path, mode))
PELK_AT_CALL(int, unlinkat, (int dirfd, const char *path, int flags), (dirfd, path, flags))
PELK_AT_CALL(ssize_t, readlinkat, (int dirfd, const char *path, char *buffer, size_t size), (dirfd, path, buffer, size))
PELK_AT_CALL(int, fchmodat, (int dirfd, const char *path, mode_t mode, int flags), (dirfd, path, mode, flags))
PELK_AT_CALL(int, utimensat, (int dirfd, const char *path, const struct timespec times[2], int flags),
             (dirfd, path, times, flags))
PELK_AT_CALL(int, futimesat, (int dirfd, const char *path, const struct timeval times[2]), (dirfd, path, times))
PELK_AT_CALL(int, scandirat,
             (int dirfd, const char *path, struct dirent ***list, int (*filter)(const struct dirent *),
              int (*compare)(const struct dirent **, const struct dirent **)),
             (dirfd, path, list, filter, compare))
PELK_AT_CALL(int, name_to_handle_at, (int dirfd, const char *path, struct file_handle *handle, int *mountID, int flags),
             (dirfd, path, handle, mountID, flags))
// The version argument comes first; the path second.
#define PELK_VERSIONED_STAT(name, buffer)                                                                    \
    int name(int version, const char *path, buffer *out)                                                    \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        record(#name, AT_FDCWD, path);                                                                      \
        return real(version, path, out);                                                                    \
    }
PELK_VERSIONED_STAT(__xstat, struct stat)
PELK_VERSIONED_STAT(__xstat64, struct stat64)
PELK_VERSIONED_STAT(__lxstat, struct stat)
PELK_VERSIONED_STAT(__lxstat64, struct stat64)

// A call on two paths: the first's and the second's.
#define PELK_TWO_PATH_CALL(result, name, parameters, fromDirfd, from, toDirfd, to, arguments)              \
    result name parameters                                                                                  \
    {                                                                                                       \
        PELK_NEXT(name);                                                                                    \
        record(#name, fromDirfd, from, toDirfd, to);                                                        \
        return real arguments;                                                                              \
    }
PELK_TWO_PATH_CALL(int, rename, (const char *from, const char *to), AT_FDCWD, from, AT_FDCWD, to, (from, to))
PELK_TWO_PATH_CALL(int, renameat, (int fromDirfd, const char *from, int toDirfd, const char *to), fromDirfd, from,
                   toDirfd, to, (fromDirfd, from, toDirfd, to))
PELK_TWO_PATH_CALL(int, renameat2, (int fromDirfd, const char *from, int toDirfd, const char *to, unsigned int flags),
                   fromDirfd, from, toDirfd, to, (fromDirfd, from, toDirfd, to, flags))
PELK_TWO_PATH_CALL(int, link, (const char *from, const char *to), AT_FDCWD, from, AT_FDCWD, to, (from, to))
PELK_TWO_PATH_CALL(int, linkat, (int fromDirfd, const char *from, int toDirfd, const char *to, int flags), fromDirfd,
                   from, toDirfd, to, (fromDirfd, from, toDirfd, to, flags))
// A symbolic link's target is text, not a look-up: only where it is made counts.
PELK_TWO_PATH_CALL(int, symlink, (const char *target, const char *path), AT_FDCWD, nullptr, AT_FDCWD, path,
                   (target, path))
PELK_TWO_PATH_CALL(int, symlinkat, (const char *target, int dirfd, const char *path), AT_FDCWD, nullptr, dirfd, path,
                   (target, dirfd, path))

DIR *opendir(const char *path)
{
    PELK_NEXT(opendir);
    record("opendir", AT_FDCWD, path);
    DIR *directory = real(path);
    if (directory)
        opened(::dirfd(directory), AT_FDCWD, path);
    return directory;
}

int inotify_add_watch(int fd, const char *path, uint32_t mask)
{
    PELK_NEXT(inotify_add_watch);
    record("inotify_add_watch", AT_FDCWD, path);
    return real(fd, path, mask);
}

struct DBusMessage;
DBusMessage *dbus_message_new_method_call(const char *destination, const char *path, const char *iface,
                                          const char *method);

DBusMessage *dbus_message_new_method_call(const char *destination, const char *path, const char *iface,
                                          const char *method)
{
    PELK_NEXT(dbus_message_new_method_call);
    if (onMainThread()) {
        char call[1024];
        std::snprintf(call, sizeof call, "%s %s.%s", destination ? destination : "-", iface ? iface : "-",
                      method ? method : "-");
        appendLine("dbus-call", call, nullptr);
    }
    return real(destination, path, iface, method);
}

} // extern "C"
