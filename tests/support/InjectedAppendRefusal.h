#pragma once
// A file system that cannot add to a file, inside the test program itself:
// while `PelkTest::appendRefused` is set, every write through a descriptor
// opened for appending fails with EPERM, as FUSE's FAT refuses to grow a
// file it did not just make. Defines the program's write: include it in one
// file of a test program only.

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace PelkTest {
inline std::atomic<bool> appendRefused{false};
} // namespace PelkTest

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (PelkTest::appendRefused && fd > STDERR_FILENO) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_APPEND)) {
            errno = EPERM;
            return -1;
        }
    }
    return real(fd, data, size);
}
