#pragma once
// The command line for one suite command: whose tool runs it and the
// arguments it gets, handed over as a vector (never through a shell).

#include "PelkSuiteApp.h"

#include <QStringList>

struct PelkSuiteCLIInvocation {
    PelkSuiteApp targetApp;
    QStringList arguments;

    bool operator==(const PelkSuiteCLIInvocation &other) const = default;
};
