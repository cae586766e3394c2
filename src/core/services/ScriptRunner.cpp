/*
 * Runs the script in a child process and turns the way it ended into a ScriptOutcome, or into
 * nothing when output is discarded. The script travels as one argument after "-e", so no shell
 * splits or expands it. Each call owns its QProcess and shares only the executable path; both
 * kinds of run take their limit from effectiveTimeoutMs() and hand a late child to endChild(). The
 * limit starts counting once the child has started.
 */
#include "ScriptRunner.h"

#include <QProcess>
#include <QStringDecoder>

#include <climits>
#include <cmath>

namespace {

constexpr int kGraceMs = 200; // between the terminate request and the kill

// Ends a child that outlived its limit without leaving a zombie behind.
void endChild(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(kGraceMs)) {
        // A child can ignore the terminate request but not the kill, so the wait without limit
        // that follows is only for reaping it.
        process.kill();
        process.waitForFinished(-1);
    }
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The decoding happens on conversion to QString, so hasError() must be asked after
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

ScriptRunner::ScriptRunner(QString executable)
    : m_executable(std::move(executable))
{
}

int ScriptRunner::effectiveTimeoutMs(double timeoutSeconds)
{
    const double seconds = timeoutSeconds > 0.3 ? timeoutSeconds : 0.3; // NaN too
    // Rounds up so the wait is never shorter than asked: 1.2345 s becomes 1235 ms.
    const double ms = std::ceil(seconds * 1000.0);
    // Converting a double beyond the int range is undefined, so huge and infinite limits stop at
    // INT_MAX.
    return ms >= double(INT_MAX) ? INT_MAX : int(ms);
}

ScriptOutcome ScriptRunner::run(const QString &script, double timeoutSeconds) const
{
    QProcess process;
    process.setProgram(m_executable);
    process.setArguments({QStringLiteral("-e"), script});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return ScriptOutcome::failed(QStringLiteral("launch failed: ") + process.errorString());

    // waitForFinished keeps reading both pipes while it waits, so a chatty
    // child cannot block on a full pipe.
    if (!process.waitForFinished(effectiveTimeoutMs(timeoutSeconds))) {
        endChild(process);
        return ScriptOutcome::failed(QStringLiteral("osascript timed out"));
    }

    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    // A child ended by a signal reports the signal number, never 0.
    const int status = process.exitCode();
    // Output that is not valid UTF-8 still counts as success, with empty text.
    if (process.exitStatus() == QProcess::NormalExit && status == 0)
        return ScriptOutcome::succeeded(utf8OrEmpty(out));
    const QString message = utf8OrEmpty(err).trimmed();
    if (!message.isEmpty())
        return ScriptOutcome::failed(message);
    return ScriptOutcome::failed(QStringLiteral("exit ") + QString::number(status));
}

void ScriptRunner::runDiscardingOutput(const QString &script, double timeoutSeconds) const
{
    QProcess process;
    process.setProgram(m_executable);
    process.setArguments({QStringLiteral("-e"), script});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return;
    if (!process.waitForFinished(effectiveTimeoutMs(timeoutSeconds)))
        endChild(process);
}
