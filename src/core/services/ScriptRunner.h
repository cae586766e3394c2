#pragma once
// Runs a short script through an external script runner ("<runner> -e <text>")
// with a time limit. The runner's path is injectable; the default one does not
// exist on Linux, so there every run ends in the launch failure.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Standard output of a run, or why there is none.
struct ScriptOutcome {
    std::optional<QString> output;
    QString failure; // meaningful only without output

    static ScriptOutcome succeeded(QString text) { return {std::move(text), {}}; }
    static ScriptOutcome failed(QString message) { return {std::nullopt, std::move(message)}; }
    bool operator==(const ScriptOutcome &) const = default;
};

class ScriptRunner {
public:
    static QString defaultExecutable() { return QStringLiteral("/usr/bin/osascript"); }

    explicit ScriptRunner(QString executable = defaultExecutable());
    const QString &executable() const { return m_executable; }

    // Blocks the calling thread until the child exits or the limit (at least
    // 0.3 s) passes. Output is drained while the child runs; a child that runs
    // past the limit is asked to terminate, then killed, and always reaped.
    ScriptOutcome run(const QString &script, double timeoutSeconds) const;

    // Runs the script with its output discarded, waiting at most `timeoutSeconds`;
    // a launch failure is ignored.
    void runDiscardingOutput(const QString &script, double timeoutSeconds) const;

    // The wait that `run` applies: the larger of the limit and 0.3 s, in ms.
    static int effectiveTimeoutMs(double timeoutSeconds);

private:
    QString m_executable;
};
