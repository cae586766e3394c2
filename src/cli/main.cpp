#include "PelkTaskCLIMain.h"

#include <csignal>

int main(int argc, char **argv)
{
    // Past a file-size limit a write fails with EFBIG and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    return PelkTaskCLIMain::main(argc, argv);
}
