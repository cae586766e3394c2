// The module pelktask loads when a command first reaches the session bus:
// the Qt D-Bus implementation of the suite's bus calls, and one entry point.
#include "sessionbus/PelkSessionBusDBus.h"

extern "C" __attribute__((visibility("default"))) const PelkSessionBus::Calls *pelk_session_bus_calls()
{
    return &PelkSessionBus::overDBus();
}
