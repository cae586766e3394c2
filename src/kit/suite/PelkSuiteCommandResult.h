#pragma once
// The outcome of one delivery. Texts are empty, never absent, when there is
// nothing to say.

#include "PelkSuiteCommandTransport.h"

#include <QString>

struct PelkSuiteCommandResult {
    PelkSuiteCommandResult(bool succeeded, qint32 exitCode, QString stdout, QString stderr,
                           PelkSuiteCommandTransport transport, QString summary)
        : succeeded(succeeded), exitCode(exitCode), stdout(std::move(stdout)), stderr(std::move(stderr)),
          transport(std::move(transport)), summary(std::move(summary))
    {
    }

    bool succeeded;
    qint32 exitCode;
    QString stdout;
    QString stderr;
    PelkSuiteCommandTransport transport;
    QString summary; // one line for a toast or a log

    bool operator==(const PelkSuiteCommandResult &other) const = default;
};
