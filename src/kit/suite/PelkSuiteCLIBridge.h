#pragma once
// Carries out headless suite commands through the target application's own
// command-line tool: finds the tool, turns the command into an argument
// vector (no shell ever sees it), runs it under a time limit and condenses
// its output into one line.
//
// The runs block their thread until the tool ends: call them away from the
// UI thread (the command bus runs them on its pool).

#include "PelkSuiteApp.h"
#include "PelkSuiteCLIInvocation.h"
#include "PelkSuiteCommandEnvelope.h"
#include "PelkSuiteCommandLineRoute.h"
#include "PelkSuiteCommandResult.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace PelkSuiteCLIBridge {

// The time limit the command bus gives tools it starts on its own.
inline constexpr double defaultTimeoutSeconds = 45;

// The command line of a command that has one; nothing for every window and
// overlay command, for headless commands without a tool form, and when an
// input the form needs is missing (payload and target name count as missing
// when blank).
std::optional<PelkSuiteCLIInvocation> invocation(const PelkSuiteCommandEnvelope &envelope);

// Nothing when the command has no command line or its tool is not found;
// otherwise the tool's outcome.
std::optional<PelkSuiteCommandResult> runCLI(const PelkSuiteCommandEnvelope &envelope,
                                             const QStringList &extraSearchDirectories, double timeoutSeconds);
// A caller's own arguments for an application's tool; a missing tool is a
// failed result (exit code 127).
PelkSuiteCommandResult runRawCLI(PelkSuiteApp app, const QStringList &arguments,
                                 const QStringList &extraSearchDirectories, double timeoutSeconds);
// Runs one tool. After the larger of the limit and one second the tool is
// asked to terminate and the result is the cancellation failure.
PelkSuiteCommandResult runExecutable(const QString &executable, const QStringList &arguments, double timeoutSeconds);

// One line for a toast: the JSON "summary", "message" or "error" text, the
// item count of a JSON array, else the first non-blank line (of the error
// output when the tool failed and wrote some), else a fixed sentence.
QString extractSummary(const QString &stdout, const QString &stderr, const QString &binaryName, qint32 exitCode);

// "on", "off" or "toggle" for an on-or-off payload.
QString normalizeToggleAction(const std::optional<QString> &payload);
// A database path and a statement from a JSON object ({"path"|"file",
// "sql"|"query"}), "path::statement", or the statement with the path as
// target name.
std::optional<std::pair<QString, QString>> parsePathAndSQL(const std::optional<QString> &payload,
                                                           const std::optional<QString> &targetName);

// "com.quespoon.suite.datachanged." and the lower-cased name.
QString dataChangedNotificationName(PelkSuiteApp app);
void postDataChanged(PelkSuiteApp app);

// The command bus's command-line route over this bridge.
PelkSuiteCommandLineRoute commandLineRoute();

} // namespace PelkSuiteCLIBridge
