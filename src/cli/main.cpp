#include "PelkTaskCLIMain.h"

int main(int argc, char **argv)
{
    return PelkTaskCLIMain::main(argc, argv);
}
