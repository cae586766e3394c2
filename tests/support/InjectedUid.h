#pragma once
// Another user, inside the test program itself: while `PelkTest::uidSeen`
// holds a uid, the program's getuid answers it, so what the program makes
// is seen as made by another user, and no root or user namespace is needed
// to have a folder "of someone else's". Defines the program's getuid:
// include it in one file of a test program only.

#include <atomic>

#include <dlfcn.h>
#include <sys/types.h>

namespace PelkTest {
// -1: the real uid.
inline std::atomic<long long> uidSeen{-1};
} // namespace PelkTest

extern "C" uid_t getuid() noexcept
{
    using Getuid = uid_t (*)();
    static const Getuid real = reinterpret_cast<Getuid>(::dlsym(RTLD_NEXT, "getuid"));
    if (const long long uid = PelkTest::uidSeen; uid >= 0)
        return uid_t(uid);
    return real();
}
