/*
 * Hands the arguments to pelkTaskMain and exits with its result.
 */
#include "shell/PelkTaskEntry.h"

int main(int argc, char **argv)
{
    return pelkTaskMain(argc, argv);
}
