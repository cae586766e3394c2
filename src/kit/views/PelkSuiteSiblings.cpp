/*
 * Fills the lookups with captureless lambdas that forward to the application value; their order
 * must follow the struct's fields, since the first three share one type.
 */
#include "views/PelkSuiteSiblings.h"

PelkSuiteSiblings PelkSuiteSiblings::system()
{
    return {
        [](PelkSuiteApp app) { return app.isCLIAvailable(); },
        [](PelkSuiteApp app) { return app.isInstalled(); },
        [](PelkSuiteApp app) { return app.isRunning(); },
        [](PelkSuiteApp app) { return app.installedURL(); },
        [](PelkSuiteApp app) { return app.launch(); },
    };
}
