#include "PelkTaskCLIMain.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>

int main(int argc, char **argv)
{
    // Started with a standard stream closed, the first file the run opens
    // would take its number, and output meant for the terminal would land
    // in it (the lock file, say). Each closed one gets /dev/null, read-only:
    // writing to it fails, and the run says its output was lost.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDONLY) != fd)
            return 1;
    // Past a file-size limit a write fails with EFBIG and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that went away (a closed pipe) is an output error the run
    // reports, not a signal that ends it without a word.
    std::signal(SIGPIPE, SIG_IGN);
    return PelkTaskCLIMain::main(argc, argv);
}
