/*
 * Gives a test its own home and folders, runs programs against them, and writes and reads the
 * files involved. The state it all shares is the process environment: a temporary home points
 * variables at its folders, and each program started here begins from a copy of that environment,
 * with the caller's entries laid over it. So the home has to exist before the program is started.
 * Setup that cannot be done, such as a file that will not open for writing, ends the test program
 * through qFatal, while a program that fails or hangs is reported in the returned result.
 */
#include "TestSupport.h"

#include "localization/PelkSettingsWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <sys/stat.h>

namespace PelkTest {

// Not a plain getter: the three folders are created on each call, so the entries can be handed to
// a child process as they are.
QStringList CopyFoldersInHome::environment(const QString &home)
{
    // Made as the session makes them: the runtime folder owner-only (Qt
    // refuses another), the temporary one there for the app's own files.
    QDir().mkpath(persistentTmp(home));
    QDir().mkpath(temporary(home));
    QDir().mkpath(runtime(home));
    QFile::setPermissions(runtime(home), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {QStringLiteral("PELKTASK_PERSISTENT_TMPDIR=") + persistentTmp(home),
            QStringLiteral("XDG_RUNTIME_DIR=") + runtime(home), QStringLiteral("TMPDIR=") + temporary(home)};
}

CopyFoldersInHome::CopyFoldersInHome(const QString &home)
{
    for (const QString &entry : environment(home)) {
        const qsizetype eq = entry.indexOf(u'=');
        const QByteArray name = entry.left(eq).toUtf8();
        // The old value is read before it is overwritten below. An unset variable is kept as
        // nullopt, apart from one set to an empty string, so the destructor can unset the first
        // and put back the second.
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                          : std::nullopt});
        qputenv(name.constData(), QFile::encodeName(entry.mid(eq + 1)));
    }
}

CopyFoldersInHome::~CopyFoldersInHome()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

TempHome::TempHome()
{
    for (const QString &sub : {QStringLiteral("data"), QStringLiteral("config"), QStringLiteral("cache")})
        QDir().mkpath(m_dir.path() + u'/' + sub);
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
    m_folders.emplace(m_dir.path());
}

TempHome::~TempHome()
{
    // Runs while the home's folder and its variables are still in place; the members go only after
    // this body.
    PelkSettingsWriter::shared().flush();
    // Back where they were before the folder goes: a temporary folder made
    // after this home is gone is made where the test began.
    m_folders.reset();
}

// The time limit applies to the start and to the run separately, so a call can take about twice
// `timeoutMs`. A program that does not start or has to be killed yields an untouched result,
// without the output it had written.
ProcessResult runProcess(const QString &program, const QStringList &arguments, const QStringList &environment,
                         const QByteArray &input, int timeoutMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment) {
        // Split at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c".
        const qsizetype eq = entry.indexOf(u'=');
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    ProcessResult r;
    if (!p.waitForStarted(timeoutMs))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Closed even without input, so that a program reading its standard input to the end sees the
    // end instead of waiting for the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crashed program has no meaningful exit code, so it counts as -1; its output is still
    // collected.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult runCli(const QStringList &arguments, const QStringList &environment)
{
    return runProcess(QStringLiteral(PELKTASK_CLI_PATH), arguments, environment);
}

QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : PelkTest::systemPython();
}

QString sharedFixture(const QString &relative)
{
    return QStringLiteral(PELK_SHARED_FIXTURES_DIR) + u'/' + relative;
}

QString testFixture(const QString &relative)
{
    return QStringLiteral(PELK_TEST_FIXTURES_DIR) + u'/' + relative;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeOldFile(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    // Access time is left alone; modification time becomes 946684800 s, which is 10957 days of
    // 86400 s after the epoch, the start of 2000 in UTC.
    const timespec times[2] = {{0, UTIME_OMIT}, {946684800, 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot date %s", qPrintable(path));
}

// Starts this same test executable again for one test function, since the dynamic loader reads
// LD_PRELOAD only when a process starts.
ProcessResult rerunWithFailingOpens(const QString &functionAndRow, const QString &name, int error,
                                    const QString &whileFile)
{
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PELK_FAILING_OPEN_PATH));
    env.insert(QStringLiteral("PELK_FAIL_OPEN_NAME"), name);
    env.insert(QStringLiteral("PELK_FAIL_OPEN_ERRNO"), QString::number(error));
    env.insert(QStringLiteral("PELK_FAIL_OPEN_WHILE"), whileFile);
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Istanbul"));
    self.setProcessEnvironment(env);
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(QCoreApplication::applicationFilePath(), {functionAndRow});
    ProcessResult result;
    // After a timeout or a crash the exit code keeps its default, but the output so far is still
    // returned, both channels in one.
    if (self.waitForFinished(stateWaitMs) && self.exitStatus() == QProcess::NormalExit)
        result.exitCode = self.exitCode();
    result.out = self.readAll();
    return result;
}

// An empty result means an empty file or one that could not be opened; a caller that must tell
// them apart has to check for the file itself.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QTimeZone zone(const char *ianaId)
{
    return QTimeZone(QByteArray(ianaId));
}

QString writeShellScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\n" + body);
    // Closed before anyone runs it: the buffered text reaches the file, and Linux refuses to
    // execute a file still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace PelkTest
