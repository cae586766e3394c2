#pragma once
// Another program writing the workspace file without the store
// (tests/support/tools/other_writer.py), held at each of its steps until the
// test lets it go on, and who reads the file meanwhile: a test puts a reader
// exactly where the file is cut short or half written, and lets the writer
// finish only once the reader has seen it so.
//
//   PelkTest::OtherWriter writer(path, {"in-place", "--rounds", "1"});
//   QVERIFY(writer.goOnTo("cut"));          // the file is empty now
//   … start a reader …
//   QVERIFY(waitFor([&] { return writer.readAsLeft(); }));
//   QVERIFY(writer.finish());               // the whole text written

#include "InotifyEvents.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

namespace PelkTest {

// Whether the kernel lists process `pid` as waiting for a flock, i.e.
// queued behind the holder of a lock.
inline bool blockedOnFlock(qint64 pid)
{
    const QByteArray locks = readFile(QStringLiteral("/proc/locks"));
    const QRegularExpression waiter(QStringLiteral("-> FLOCK\\s+ADVISORY\\s+WRITE\\s+%1\\s").arg(pid));
    return waiter.match(QString::fromLatin1(locks)).hasMatch();
}

inline QString otherWriterScript()
{
    return QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/other_writer.py");
}

class OtherWriter {
public:
    // `arguments` follow the workspace path (the way, then options); the
    // writer is started held, before its first round.
    OtherWriter(const QString &workspace, const QStringList &arguments)
        : m_name(QFile::encodeName(QFileInfo(workspace).fileName()))
    {
        // Watched from before the writer's first step: a reader may look at
        // the file the moment it is cut.
        m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch < 0
            || inotify_add_watch(m_watch, QFile::encodeName(QFileInfo(workspace).path()).constData(),
                                 IN_CLOSE_NOWRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE)
                   < 0)
            qFatal("cannot watch the folder of %s", qPrintable(workspace));
        m_process.start(PelkTest::systemPython(), QStringList{otherWriterScript(), workspace} + arguments
                                                         + QStringList{QStringLiteral("--held")});
        m_started = m_process.waitForStarted() && nextLine() == u"round 1";
    }
    ~OtherWriter()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        ::close(m_watch);
    }
    OtherWriter(const OtherWriter &) = delete;
    OtherWriter &operator=(const OtherWriter &) = delete;

    // Held before its first round.
    bool started() const { return m_started; }

    // Lets the writer go on, step after step, until it stops at `step`
    // ("locked", "cut", "half", "piece K", "round N"). False when it ends
    // or stops nowhere within the shared wait.
    bool goOnTo(const QString &step)
    {
        for (;;) {
            if (m_process.write("\n") != 1 || !m_process.waitForBytesWritten(stateWaitMs))
                return false;
            const QString at = nextLine();
            if (at == step)
                break;
            if (!at.startsWith(u"round ") && !at.startsWith(u"piece ") && at != u"cut" && at != u"half" && at != u"locked")
                return false;
        }
        // The writer's steps so far, then whatever a reader did since.
        drain(false);
        return true;
    }

    // Lets the writer go on from its step with its own pauses, never held
    // again.
    bool runFree() { return m_process.write("free\n") == 5 && m_process.waitForBytesWritten(stateWaitMs); }

    // Whether a reader has opened and closed the file as the writer left
    // it at its last step, or moved it away (the writer itself reads only
    // before it starts a round's steps).
    bool readAsLeft()
    {
        drain();
        return m_readAsLeft;
    }

    // Lets the writer finish what it is doing and stop; true when it ended
    // well and said what it did.
    bool finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(stateWaitMs) || m_process.exitStatus() != QProcess::NormalExit
            || m_process.exitCode() != 0)
            return false;
        const QList<QByteArray> counts = m_process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (counts.size() != 3)
            return false;
        m_edits = counts[0].toInt();
        m_reverted = counts[1].toInt();
        return true;
    }
    int edits() const { return m_edits; }
    int reverted() const { return m_reverted; }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QString nextLine()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(stateWaitMs))
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // Once the writer has stopped at a step, only a reader acts on the
    // file: what it does after it has read it (a move aside, a new file in
    // its place) leaves it read as left.
    void drain(bool writerStopped = true)
    {
        drainInotify(m_watch, [this, writerStopped](const inotify_event &event) {
            if (event.len == 0 || QByteArray(event.name) != m_name)
                return;
            const bool read = event.mask & (IN_CLOSE_NOWRITE | IN_MOVED_FROM);
            m_readAsLeft = writerStopped ? m_readAsLeft || read : read;
        });
    }

    QByteArray m_name;
    int m_watch = -1;
    QProcess m_process;
    bool m_started = false;
    bool m_readAsLeft = false;
    int m_edits = 0;
    int m_reverted = 0;
};

} // namespace PelkTest
