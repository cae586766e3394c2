#pragma once
// The suite kit: localization, logging, suite buses and shared services.
namespace PelkKit {
const char *name();
}
