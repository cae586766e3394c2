#pragma once

#include "foundation/PelkBundle.h"

// The program's own bundle: version keys, identifier and name.
PelkBundle pelkTaskBundle();

// The whole application behind the executable's main(): the executable stays
// a few lines and tests link everything else from the PelkTaskApp library.
int pelkTaskMain(int argc, char **argv);
