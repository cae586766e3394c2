/*
 * Selects the Qt D-Bus table as the one calls() returns.
 */
#include "PelkSessionBusDBus.h"

const PelkSessionBus::Calls &PelkSessionBus::calls()
{
    return overDBus();
}
