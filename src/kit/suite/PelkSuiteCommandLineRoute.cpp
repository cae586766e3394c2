#include "PelkSuiteCommandLineRoute.h"

PelkSuiteCommandLineRoute PelkSuiteCommandLineRoute::standard()
{
    // No sibling tools are known yet: headless commands go by command file.
    return {};
}
