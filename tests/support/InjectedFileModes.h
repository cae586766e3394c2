#pragma once
// A file system that keeps no modes, inside the test program itself: while
// `PelkTest::fchmodError` holds an errno, every mode change of the program
// fails with it, as FUSE's FAT (ENOSYS, no call to set one) or the kernel's
// (EPERM, one it cannot keep) do. Defines the program's fchmod: include it
// in one file of a test program only.

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>

namespace PelkTest {
inline std::atomic<int> fchmodError{0};
} // namespace PelkTest

extern "C" int fchmod(int fd, mode_t mode)
{
    using Fchmod = int (*)(int, mode_t);
    static const Fchmod real = reinterpret_cast<Fchmod>(::dlsym(RTLD_NEXT, "fchmod"));
    if (const int error = PelkTest::fchmodError) {
        errno = error;
        return -1;
    }
    return real(fd, mode);
}
