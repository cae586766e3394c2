#pragma once
// What every preload that stands in for the C library's file calls needs:
// the real call behind the stand-in, the mode an open was given, and the
// C library's own entry points that a build with fortified sources calls
// instead of the plain ones (a preload is built without them, so its
// stand-ins are the plain ones). For a preload that watches one folder,
// the descriptors opened under it. Header only, for one preload at a time.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdarg>

extern "C" {
int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);
int __openat_2(int dirfd, const char *path, int flags);
int __openat64_2(int dirfd, const char *path, int flags);
char *__realpath_chk(const char *path, char *resolved, size_t resolvedLength);
// The stat family as libraries built against glibc before 2.33 still call it.
int __xstat(int version, const char *path, struct stat *buffer);
int __xstat64(int version, const char *path, struct stat64 *buffer);
int __lxstat(int version, const char *path, struct stat *buffer);
int __lxstat64(int version, const char *path, struct stat64 *buffer);
}

namespace PelkPreload {

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// open's mode is there only when the flags create a file.
inline mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, unsigned int)) : 0;
}

// Descriptors opened on a path under the folder a preload watches, by
// number, so that a call on one, or on a path relative to one, counts as
// under it too. The close stand-in (PELK_FORGETTING_CLOSE) forgets one; a
// descriptor closed where no stand-in sees it (closedir, fclose) stays
// marked until its number is opened again.
namespace Descriptors {

inline constexpr int tracked = 65536;
inline std::atomic<bool> under[tracked];

// Any thread opens and closes: `fd` is returned, for the opening call's result.
inline int remember(int fd, bool isUnder)
{
    if (fd >= 0 && fd < tracked)
        under[fd].store(isUnder, std::memory_order_relaxed);
    return fd;
}

inline void forget(int fd)
{
    remember(fd, false);
}

inline bool marked(int fd)
{
    return fd >= 0 && fd < tracked && under[fd].load(std::memory_order_relaxed);
}

} // namespace Descriptors

} // namespace PelkPreload

// The real call behind the stand-in being defined, looked up once.
#define PELK_NEXT(name) static const auto real = PelkPreload::next<decltype(&::name)>(#name)

// close(2) in a preload that keeps PelkPreload::Descriptors.
#define PELK_FORGETTING_CLOSE                                                                               \
    extern "C" int close(int fd)                                                                            \
    {                                                                                                       \
        PELK_NEXT(close);                                                                                   \
        PelkPreload::Descriptors::forget(fd);                                                               \
        return real(fd);                                                                                    \
    }
