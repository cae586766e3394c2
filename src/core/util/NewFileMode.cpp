#include "NewFileMode.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace NewFileMode {

namespace {

// The umask as the kernel reports it, read without changing it: setting it
// to learn it (the only other way) would race with any thread making a file
// meanwhile.
bool umaskFromProc(mode_t &out)
{
    FILE *status = std::fopen("/proc/self/status", "re");
    if (!status)
        return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1) {
            out = mode_t(value & 0777);
            found = true;
            break;
        }
    }
    std::fclose(status);
    return found;
}

} // namespace

mode_t forUserFile()
{
    mode_t mask = 0;
    if (!umaskFromProc(mask)) {
        mask = ::umask(022);
        ::umask(mask);
    }
    return mode_t(0666) & ~mask;
}

} // namespace NewFileMode
