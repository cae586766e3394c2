// PelkTask in its windows as a real process, under a window manager on a
// private X server, session bus and home, over the demo workspace at the
// demo's moment, while another program (tests/support/tools/
// edit_workspace.py) completes one task and renames the next best one in
// workspace.json and says nothing on the bus: a copy renamed over the file
// (a sync tool), the file written in place (a script, an editor), and in
// place under the workspace lock. The window follows by itself: its live
// status (what the suite and the tray read from it) shows the completion
// and the new title. How long after the write settled is printed: the app
// aims at well under a second; the wait here is the shared state wait, so
// a busy machine does not fail it. The same with workspace.json a link into
// a synced folder, the other program writing the file the link leads to
// there: followed as a plain file is, and the link stays one. With no file watch (the user's watch
// limit used up, made so by a preload) the app says so once in its log and
// shows the change when one of its windows is activated.

#include "AppProcessProbe.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <ctime>

using PelkTest::waitFor;

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
// Within the demo's day: counted as completed today.
const QString completedAt = QStringLiteral("2025-03-12T07:00:00Z");

QString editScript()
{
    return QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/edit_workspace.py");
}

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The app's live status as it last published it; empty while there is none
// (or it is being replaced).
QJsonObject liveStatus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestShellFollowsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELK_START_WINDOWED_DESKTOP(m_windowManager, m_eyes);
    }

    void cleanup() { m_app.stop(); }
    void cleanupTestCase() { m_windowManager.stop(); }

    void anotherProgramsWriteIsShown_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("locking");
        QTest::addColumn<bool>("linked");
        QTest::newRow("a copy renamed over it") << QStringLiteral("rename") << false << false;
        QTest::newRow("written in place") << QStringLiteral("in-place") << false << false;
        QTest::newRow("in place under the lock") << QStringLiteral("in-place") << true << false;
        QTest::newRow("linked: a copy renamed over the target") << QStringLiteral("rename") << false << true;
        QTest::newRow("linked: the target written in place") << QStringLiteral("in-place") << false << true;
    }
    void anotherProgramsWriteIsShown()
    {
        QFETCH(QString, way);
        QFETCH(bool, locking);
        QFETCH(bool, linked);
        startStudio({}, linked);
        const QJsonObject before = liveStatus(statusPath());
        const QString renamed = QStringLiteral("Renamed by another program (%1)").arg(QString::fromLatin1(QTest::currentDataTag()));
        const qint64 settled =
            edit(way, locking, before, renamed, linked ? m_app.linkedWorkspacePath() : m_app.home().workspacePath());
        QVERIFY(settled > 0);

        // Polled finely: the time it took is part of what is said.
        qint64 shownAt = 0;
        QJsonObject now;
        QElapsedTimer waited;
        waited.start();
        while (!shows(now = liveStatus(statusPath()), before, renamed) && waited.elapsed() < PelkTest::stateWaitMs)
            QTest::qWait(10);
        shownAt = monotonicNs();
        QVERIFY2(shows(now, before, renamed), qPrintable(QString::fromUtf8(QJsonDocument(now).toJson(QJsonDocument::Compact))));
        // The target is a second; said, not asserted: a timed assertion
        // fails on a busy machine for reasons of its own.
        qInfo("%s: shown %.0f ms after the write settled", QTest::currentDataTag(), double(shownAt - settled) / 1e6);
        // Read once, and the app wrote nothing of its own for it.
        QVERIFY(!readLog().contains("Could not save"));
        if (linked) {
            // The app's own change goes through the link, which stays one.
            QVERIFY(PelkTest::pressKeys(QStringLiteral("ctrl+n")));
            QVERIFY2(waitFor(&PelkTest::capturePanelHasKeyboard), "Ctrl+N gave quick capture no keyboard");
            QVERIFY(PelkTest::typeText(QStringLiteral("Captured through the link")));
            QVERIFY(PelkTest::pressKeys(QStringLiteral("Return")));
            QVERIFY2(waitFor([this] { return PelkTest::readFile(m_app.linkedWorkspacePath()).contains("Captured through the link"); }),
                     "the capture never reached the file the link leads to");
            QVERIFY(QFileInfo(m_app.home().workspacePath()).isSymLink());
            QVERIFY(PelkTest::readFile(m_app.linkedWorkspacePath()).contains(renamed.toUtf8()));
        }
    }

    // No file watch: said once in the log; the change is shown once the
    // studio is activated again (minimised by Ctrl+M, raised by the window
    // manager).
    void withoutAFileWatchActivationShowsIt()
    {
        const QString refused = m_scratch.path() + QStringLiteral("/watch-refused");
        QFile::remove(refused);
        startStudio({QStringLiteral("LD_PRELOAD=") + PelkTest::fakeTimeLibrary + u' ' + QStringLiteral(PELK_NO_FILE_WATCH_PATH),
                     QStringLiteral("PELK_NO_FILE_WATCH_SEEN=") + refused});
        QVERIFY2(QFile::exists(refused), "the app never asked for a watch");
        QVERIFY(waitFor([this] { return readLog().contains("cannot be watched"); }));
        const QJsonObject before = liveStatus(statusPath());
        const QString renamed = QStringLiteral("Renamed while unwatched");
        QVERIFY(edit(QStringLiteral("rename"), false, before, renamed) > 0);

        QVERIFY(PelkTest::pressKeys(QStringLiteral("ctrl+m")));
        QVERIFY2(waitFor([this] { return m_eyes.isIconic(m_studio); }), "Ctrl+M left the studio as it was");
        m_eyes.activate(m_studio);
        QVERIFY(waitFor([this] { return !m_eyes.isIconic(m_studio) && m_eyes.activeWindow() == m_studio; }));
        QJsonObject now;
        QVERIFY2(waitFor([&] { return shows(now = liveStatus(statusPath()), before, renamed); }),
                 qPrintable(QString::fromUtf8(QJsonDocument(now).toJson(QJsonDocument::Compact))));
        QCOMPARE(readLog().count("cannot be watched"), 1);
    }

private:
    void startStudio(const QStringList &environment = {}, bool linked = false)
    {
        QVERIFY(m_app.start(
            {.environment = environment, .workspaceLinked = linked, .channels = QProcess::ForwardedErrorChannel}));
        QVERIFY2(waitFor([&] {
            m_studio = m_eyes.findWindow([](const QString &title) { return title == studioTitle; });
            return m_studio && m_eyes.isManaged(m_studio) && m_eyes.activeWindow() == m_studio;
        }),
                 "the studio did not come up active");
        QVERIFY2(waitFor([this] { return liveStatus(statusPath()).contains(QStringLiteral("nextBestTaskID")); }),
                 "the app published no next task");
    }

    QString statusPath() const
    {
        return *PelkSuiteTelemetryBus(m_app.home().data() + QStringLiteral("/QuespoOn/SuiteTelemetry"))
                    .statusFilePath(PelkSuiteApp::pelkTask);
    }

    QByteArray readLog() const { return PelkTest::readFile(m_app.home().logPath()); }

    // Another program renames the next best task to `renamed` and completes
    // an open task other than it; when its write settled, on the monotonic
    // clock (0 when it failed).
    qint64 edit(const QString &way, bool locking, const QJsonObject &before, const QString &renamed)
    {
        return edit(way, locking, before, renamed, m_app.home().workspacePath());
    }
    // The same on the file at `workspace` (where a link leads).
    qint64 edit(const QString &way, bool locking, const QJsonObject &before, const QString &renamed,
                const QString &workspace)
    {
        const QString next = before.value(QStringLiteral("nextBestTaskID")).toString();
        const QString other = PelkTest::pythonJson(
            workspace, QStringLiteral("[t['id'] for t in d['tasks'] if t['status'] in ('todo', 'inbox') and t['id'] != '%1'][0]").arg(next));
        QStringList arguments{editScript(), workspace, way, QStringLiteral("--complete"), other,
                              QStringLiteral("--at"), completedAt, QStringLiteral("--rename"), next + u'=' + renamed};
        if (locking)
            arguments << QStringLiteral("--lock") << m_app.home().workspacePath() + QStringLiteral(".lock");
        const PelkTest::ProcessResult run = PelkTest::runProcess(PelkTest::systemPython(), arguments);
        if (run.exitCode != 0)
            qWarning("%s", run.err.constData());
        return run.exitCode == 0 ? run.out.trimmed().toLongLong() : 0;
    }

    // Whether `now` shows the edit made on `before`: one more completed
    // today, and the next best task under its new title.
    static bool shows(const QJsonObject &now, const QJsonObject &before, const QString &renamed)
    {
        const auto count = [](const QJsonObject &o) { return o.value(QStringLiteral("completedTodayCount")).toInt(); };
        return count(now) == count(before) + 1
            && now.value(QStringLiteral("nextBestTaskID")) == before.value(QStringLiteral("nextBestTaskID"))
            && now.value(QStringLiteral("nextBestTaskTitle")).toString() == renamed;
    }

    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
    QTemporaryDir m_scratch;
    quint32 m_studio = 0;
};

QTEST_MAIN(TestShellFollowsFile)
#include "tst_shell_follows_file_xvfb_dbus.moc"
