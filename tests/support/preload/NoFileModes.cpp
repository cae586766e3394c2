// Preloaded into a program under test: every mode change fails with ENOSYS,
// as on a FAT file system through FUSE, which keeps no file modes. Where
// /dev/fuse can be opened a test mounts a real FAT image instead.
#include <sys/stat.h>

#include <cerrno>

extern "C" int fchmod(int, mode_t)
{
    errno = ENOSYS;
    return -1;
}
