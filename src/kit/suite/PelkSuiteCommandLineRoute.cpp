/*
 * Takes the default route from PelkSuiteCLIBridge, which keeps that dependency out of the header.
 */
#include "PelkSuiteCommandLineRoute.h"

#include "PelkSuiteCLIBridge.h"

PelkSuiteCommandLineRoute PelkSuiteCommandLineRoute::standard()
{
    return PelkSuiteCLIBridge::commandLineRoute();
}
