#pragma once
// Shared helpers for the test executables.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace PelkTest {

// How long a test waits for a state that must come from another process,
// an X server or a session bus. A loaded two-core machine, with builds and
// other tests beside it, takes seconds to start a process, map a window,
// draw a frame or answer on the bus; every wait ends as soon as its state is
// there, so only a failure costs the whole.
inline constexpr int stateWaitMs = 60000;

// Every folder the app keeps copies in, or takes an earlier session's copies
// from (the stand-in for /var/tmp, the runtime folder, the temporary folder),
// in this process pointed into `home` for as long as this lives, and back
// where they were after: a start merges and removes the copies it finds, and
// the machine's own folders hold a real session's.
class CopyFoldersInHome {
public:
    explicit CopyFoldersInHome(const QString &home);
    ~CopyFoldersInHome();
    CopyFoldersInHome(const CopyFoldersInHome &) = delete;
    CopyFoldersInHome &operator=(const CopyFoldersInHome &) = delete;
    static QString persistentTmp(const QString &home) { return home + QStringLiteral("/var-tmp"); }
    static QString runtime(const QString &home) { return home + QStringLiteral("/runtime"); }
    static QString temporary(const QString &home) { return home + QStringLiteral("/tmp"); }
    // The same for a process started with the environment these entries add.
    static QStringList environment(const QString &home);

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// A temporary HOME with XDG folders inside; restores nothing on purpose: each
// test executable already runs with its own home (see tests/CMakeLists.txt).
// The folders copies are kept in point into it while it lives.
class TempHome {
public:
    TempHome();
    // Goes once the settings given for it are written (the language, a
    // window's frame: PelkSettingsWriter), so that no late write makes the
    // removed folder again.
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;
    QString path() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString cacheHome() const { return m_dir.path() + QStringLiteral("/cache"); }

private:
    QTemporaryDir m_dir;
    std::optional<CopyFoldersInHome> m_folders;
};

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The python3 every test's snippets and tools run in: the system's (the
// test packages install it with python3-pyatspi), not the first python3 on
// the PATH. That may be a version manager's shim, which starts a shell and the
// manager on every call: two seconds and a CPU second a call on a loaded
// two-core machine, ten times the interpreter's own start, and the real-process
// tests read their files back through python3 in a loop.
QString systemPython();

// Runs a program with extra environment entries ("NAME=value") and optional stdin.
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QStringList &environment = {}, const QByteArray &input = {}, int timeoutMs = 30000);
// Runs this test program again, for one test function and data row, with
// opens of a path ending in `name` failing with `error` while the file
// `whileFile` exists (tests/support/preload): the errors a whole process's
// limits or a network mount give, which a test cannot arrange for one file.
// The run sees PELK_FAIL_OPEN_WHILE set; the time zone is Istanbul's.
// Output and error come together in `out`.
ProcessResult rerunWithFailingOpens(const QString &functionAndRow, const QString &name, int error,
                                    const QString &whileFile);
// Runs the built `pelktask` binary.
ProcessResult runCli(const QStringList &arguments, const QStringList &environment = {});

// Writes an executable "#!/bin/sh" script (a fake program for tests) and returns its path.
QString writeShellScript(const QString &path, const QByteArray &body);

QString sharedFixture(const QString &relative);   // the team's shared fixtures, copied into tests/fixtures/shared
QString testFixture(const QString &relative);     // tests/fixtures/<relative>
QByteArray readFile(const QString &path);
// Writes the whole file; stops the test program when that fails.
void writeFile(const QString &path, const QByteArray &bytes);
// The same, for a file that has lain so since long ago (its modification
// time set back to 2000): a reader that waits for a file another program
// may still be writing takes it as it is at once.
void writeOldFile(const QString &path, const QByteArray &bytes);
QTimeZone zone(const char *ianaId);

} // namespace PelkTest
