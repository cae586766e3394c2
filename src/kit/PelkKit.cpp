/*
 * Gives the kit's name as a static string that the caller must not free.
 */
#include "PelkKit.h"

namespace PelkKit {
const char *name()
{
    return "PelkKit";
}
}
