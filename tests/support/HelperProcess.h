#pragma once
// A program a test runs beside the app for as long as it needs it (a window
// manager, the accessibility bus): started in the machine's environment with
// the system's data folders, which a test's private environment hides, its
// errors passed on to the test's; asked to end when the test is done with it,
// and ended if it will not.

#include <QProcess>
#include <QStringList>

namespace PelkTest {

// `base` with each of `entries` ("NAME=value") set in it.
inline QProcessEnvironment withEntries(QProcessEnvironment base, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(u'=');
        base.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return base;
}

class HelperProcess {
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;
    ~HelperProcess() { stop(); }

    // Starts `command` (program, then arguments) with `entries` ("NAME=value")
    // over that environment; true once it runs.
    bool start(const QStringList &command, const QStringList &entries = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        m_process.setProgram(command.value(0));
        m_process.setArguments(command.mid(1));
        m_process.setProcessEnvironment(withEntries(environment, entries));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
};

} // namespace PelkTest
