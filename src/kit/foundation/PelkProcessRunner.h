#pragma once
// Runs one program as a child and blocks until it ends. No shell is involved:
// the arguments reach the child unchanged. Run it away from the UI thread.
//
// Throws PelkProcessError (cancelled) when the token was or becomes
// cancelled, and std::system_error (the platform's error) when the child
// cannot be started. A non-zero exit is part of the result, not an error.

#include "PelkProcessResult.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PelkProcessCancellation;

namespace PelkProcessRunner {

// Bytes kept of a bounded stream: its tail.
inline constexpr qsizetype tailLimit = 32768;
// How long a child may ignore the termination request before SIGKILL.
inline constexpr int terminationGraceMilliseconds = 2000;

PelkProcessResult run(const QString &executable, const QStringList &arguments,
                      const std::optional<QString> &workingDirectory = std::nullopt,
                      const std::optional<QMap<QString, QString>> &environment = std::nullopt,
                      bool captureFullStdout = false,
                      PelkProcessCancellation *cancellation = nullptr,
                      const std::function<void(const QString &)> &onOutput = {});

} // namespace PelkProcessRunner
