// Preloaded into a program under test: writes to regular files under any of
// the folders listed (colon-separated) in PELK_FULL_DISK fail with ENOSPC,
// as on a full file system, while the file PELK_FULL_DISK_WHILE names exists
// (always when it is unset). Creating files still works, as it does on a
// full disk with inodes left; only their contents cannot be written. A test
// cannot fill a real file system without privileges, nor one of its own
// without a mount.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool underFullFolder(int fd)
{
    const char *folders = std::getenv("PELK_FULL_DISK");
    if (!folders || !*folders)
        return false;
    if (const char *flag = std::getenv("PELK_FULL_DISK_WHILE"); flag && *flag && ::access(flag, F_OK) != 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    const std::string_view path(target, size_t(n));
    for (std::string_view rest(folders); !rest.empty();) {
        const size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        while (folder.size() > 1 && folder.back() == '/')
            folder.remove_suffix(1);
        if (!folder.empty() && path.size() > folder.size() && path.substr(0, folder.size()) == folder
            && path[folder.size()] == '/')
            return true;
    }
    return false;
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(::dlsym(RTLD_NEXT, "write"));
    if (size > 0 && underFullFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}
