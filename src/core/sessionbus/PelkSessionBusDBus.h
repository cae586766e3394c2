#pragma once
// The session-bus calls over Qt D-Bus.

#include "services/PelkSessionBus.h"

namespace PelkSessionBus {

const Calls &overDBus();

} // namespace PelkSessionBus
