// PelkTask as a real process in its windows (openbox, a private X server,
// session bus and home, the demo workspace at the demo's moment, the focus
// app's history beside it) with its GUI thread's file calls recorded by a
// preload (tests/support/preload/GuiThreadFileCalls.cpp): every call the
// main thread makes on a path under the private home. Over a session of a
// quick capture through the hot key, every studio tab by its key, another
// program editing workspace.json in place with no word on the bus (the
// window follows), the projects synced into the focus app's rules from the
// palette, a built-in focus session started by its key, the mini companion
// and back, the session controls beside a running PelkFocus (a stand-in,
// probe_focus_sibling, on the test's bus), the logs panel's folder shown in
// a stand-in file manager, and Turkish chosen from the settings' language
// list, then a quit as the session ends the app (SIGTERM), the GUI thread
// must touch nothing under the home but the toolkit's own look-ups (the
// allow-list below): a slow or hung home (a network folder, a FUSE mount)
// must never freeze the window. From the first session control to the
// folder shown it must not call anything on the bus either: a sibling or
// file manager that is slow to answer must not freeze it. What the start
// (until its studio is on screen) and the quit record is listed apart from
// the session's.

#include "AccessibilityBus.h"
#include "AppProcessProbe.h"
#include "HelperProcess.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include "localization/PelkLanguage.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>

using PelkTest::pressKeys;
using PelkTest::typeText;
using PelkTest::waitFor;

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");

qint64 monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What the toolkit looks up under the home on its own, which no code of the
// app asks for and no move of the app's work can take off the GUI thread:
// paths relative to the home, matched from their start.
const QList<QRegularExpression> &toolkitLookUps()
{
    static const QList<QRegularExpression> patterns{
        // fontconfig: the user's configuration, fonts and caches, old and
        // XDG places.
        QRegularExpression(QStringLiteral("^config/fontconfig(/|$)")),
        QRegularExpression(QStringLiteral("^\\.fonts(\\.conf(\\.d)?)?(/|$)")),
        QRegularExpression(QStringLiteral("^\\.fontconfig(/|$)")),
        QRegularExpression(QStringLiteral("^(data|sysdata)/fonts(/|$)")),
        QRegularExpression(QStringLiteral("^cache/fontconfig(/|$)")),
        // Qt's logging rules, read as the application object is made.
        QRegularExpression(QStringLiteral("^config/QtProject/qtlogging\\.ini$")),
        // The X server's cookie, read by xcb to connect.
        QRegularExpression(QStringLiteral("^\\.Xauthority$")),
        // Icon and cursor themes (Qt's icon loader, libXcursor), in the
        // home and in the data folders the environment names.
        QRegularExpression(QStringLiteral("^\\.icons(/|$)")),
        QRegularExpression(QStringLiteral("^(data|sysdata)/icons(/|$)")),
        QRegularExpression(QStringLiteral("^(data|sysdata)/pixmaps(/|$)")),
        // The compose table (libxkbcommon at the first key) and X resources.
        QRegularExpression(QStringLiteral("^(\\.|config/)XCompose$")),
        QRegularExpression(QStringLiteral("^\\.Xdefaults")),
        QRegularExpression(QStringLiteral("^\\.Xresources$")),
        // The runtime folder, which every test keeps in its home: Qt's
        // paths make and check it, and its portal code asks whether it runs
        // in a sandbox (flatpak-info there).
        QRegularExpression(QStringLiteral("^runtime(/flatpak-info)?$")),
    };
    return patterns;
}

// What the start reads before the app has a window: its own settings (the
// language the first window speaks, the frame it opens at), its autostart
// entry (the switch the settings show) and the command a launcher may have
// left it (whether the studio opens at all). A window cannot be made
// before these are known, so nothing would answer sooner for reading them
// elsewhere; once the app has launched, none of them is read again.
const QList<QRegularExpression> &startReads()
{
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("^config/QuespoOn(/PelkTask)?\\.conf$")),
        QRegularExpression(QStringLiteral("^config/autostart/com\\.quespoon\\.pelktask\\.desktop$")),
        QRegularExpression(QStringLiteral("^data/QuespoOn/SuiteTelemetry/Commands/pelktask-cmd\\.json$")),
    };
    return patterns;
}

struct FileCall {
    qint64 ms = 0;
    QString function;
    QString path; // relative to the home
};

// The calls of one phase, each function and path once with how often it came,
// in the order first seen; a temporary file's random end and a day's file
// of the focus app's activity stand for all their kind.
QStringList summary(const QList<FileCall> &calls)
{
    static const QRegularExpression randomEnd(QStringLiteral("([.-])[A-Za-z0-9]{6}(?= |$)"));
    static const QRegularExpression day(QStringLiteral("activity-\\d{4}-\\d{2}-\\d{2}"));
    QStringList order;
    QHash<QString, int> counts;
    for (const FileCall &call : calls) {
        QString key = call.function + u' ' + call.path;
        key.replace(randomEnd, QStringLiteral("\\1XXXXXX")).replace(day, QStringLiteral("activity-<day>"));
        if (!counts.contains(key))
            order.append(key);
        ++counts[key];
    }
    QStringList out;
    for (const QString &key : order)
        out.append(counts.value(key) > 1 ? QStringLiteral("%1 (x%2)").arg(key).arg(counts.value(key)) : key);
    return out;
}

} // namespace

// The desktop's file manager as the logs panel's folder button reaches it
// over the bus; served on the test's thread.
class StandInFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

class TestGuiThreadFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELK_START_WINDOWED_DESKTOP(m_windowManager, m_eyes);
        m_noReader = PelkTest::missingForAccessibility();
        if (m_noReader.isEmpty())
            QVERIFY2(m_bus.start(), "the accessibility bus did not come up");
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_bus.stop();
        m_windowManager.stop();
    }

    void theGuiThreadLeavesTheHomeAlone()
    {
        QVERIFY(m_scratch.isValid());
        const QString record = m_scratch.path() + QStringLiteral("/gui-thread-file-calls");
        // Asked for the stacks (PELK_GUI_FILE_CALLS_STACKS=1, passed on to the
        // app), the record is kept to read who made each call.
        if (qEnvironmentVariable("PELK_GUI_FILE_CALLS_STACKS") == QStringLiteral("1")) {
            m_scratch.setAutoRemove(false);
            qInfo("the record, with stacks: %s", qPrintable(record));
        }
        const qint64 started = monotonicMs();
        QVERIFY(m_app.start({.focusHistory = true,
                             .environment = {QStringLiteral("LD_PRELOAD=") + PelkTest::fakeTimeLibrary + u' '
                                                 + QStringLiteral(PELK_GUI_THREAD_FILE_CALLS_PATH),
                                             QStringLiteral("PELK_GUI_FILE_CALLS_LOG=") + record,
                                             QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")},
                             .channels = QProcess::ForwardedErrorChannel}));
        const qint64 pid = m_app.process().processId();
        const PelkTest::PrivateHome home = m_app.home();
        QVERIFY2(waitFor([&] { return PelkTest::readFile(home.logPath()).contains("launched"); }), "the app never launched");
        quint32 studio = 0;
        QVERIFY2(waitFor([&] {
            studio = m_eyes.findWindow([](const QString &title) { return title == studioTitle; });
            return studio && m_eyes.isManaged(studio) && m_eyes.activeWindow() == studio;
        }),
                 "the studio did not come up active");
        // The start ends with its first window on screen: the app says it
        // launched just before it makes that window.
        const qint64 launched = monotonicMs();
        const QString workspace = home.workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };

        // A quick capture through the hot key, kept in the file.
        QVERIFY(PelkTest::openCapturePanelWithKeyboard());
        QVERIFY(typeText(QStringLiteral("Captured beside a watched GUI thread")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(waitFor([] { return !PelkTest::capturePanelVisible(); }));
        QVERIFY2(waitFor([&] {
            return fileSays(QStringLiteral("any(t['title']=='Captured beside a watched GUI thread' for t in d['tasks'])"))
                == QStringLiteral("True");
        }),
                 "the capture never reached the file");

        // Every tab by its key, and Today again.
        m_eyes.activate(studio);
        QVERIFY(waitFor([&] { return m_eyes.activeWindow() == studio; }));
        for (const char *key : {"ctrl+2", "ctrl+3", "ctrl+4", "ctrl+5", "ctrl+6", "ctrl+1"})
            QVERIFY2(settledAfter(studio, [key] { return pressKeys(QString::fromLatin1(key)); }),
                     qPrintable(QStringLiteral("%1 changed nothing in the studio").arg(QString::fromLatin1(key))));

        // Another program renames the next best task in place and says
        // nothing: the window follows (its live status shows the title).
        const QString statusPath = *PelkSuiteTelemetryBus(home.data() + QStringLiteral("/QuespoOn/SuiteTelemetry"))
                                        .statusFilePath(PelkSuiteApp::pelkTask);
        QVERIFY2(waitFor([&] { return liveStatus(statusPath).contains(QStringLiteral("nextBestTaskID")); }),
                 "the app published no next task");
        const QString next = liveStatus(statusPath).value(QStringLiteral("nextBestTaskID")).toString();
        const QString renamed = QStringLiteral("Renamed beside a watched GUI thread");
        QCOMPARE(PelkTest::runProcess(PelkTest::systemPython(),
                                      {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/edit_workspace.py"), workspace,
                                       QStringLiteral("in-place"), QStringLiteral("--rename"), next + u'=' + renamed})
                     .exitCode,
                 0);
        QVERIFY2(waitFor([&] { return liveStatus(statusPath).value(QStringLiteral("nextBestTaskTitle")).toString() == renamed; }),
                 "the window did not follow the other program's edit");

        // The projects synced into the focus app's rules, from the palette.
        const QString focusSettings = home.data() + QStringLiteral("/PelkFocus/settings.json");
        QVERIFY(settledAfter(studio, [] { return pressKeys(QStringLiteral("ctrl+k")); }));
        QVERIFY(typeText(QStringLiteral("Sync Projects")));
        QVERIFY(settledAfter(studio, [] { return pressKeys(QStringLiteral("Return")); }));
        QVERIFY2(waitFor([&] {
            return PelkTest::pythonJson(focusSettings, QStringLiteral("{'Website Relaunch', 'Mobil Uygulama', 'Personal'} <= {r.get('projectName') for r in d['rules']}")) == QStringLiteral("True");
        }),
                 qPrintable(PelkTest::pythonJson(focusSettings, QStringLiteral("[r.get('projectName') for r in d['rules']]"))));

        // A built-in focus session on the next best task, by its key.
        m_eyes.activate(studio);
        QVERIFY(waitFor([&] { return m_eyes.activeWindow() == studio; }));
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+f")));
        QVERIFY2(waitFor([&] {
            return fileSays(QStringLiteral("[t['status'] for t in d['tasks'] if t['title']=='%1']").arg(renamed))
                == QStringLiteral("['inProgress']");
        }),
                 "Ctrl+Shift+F started no session");

        // The mini companion (placed beside the focus app's timer) and back.
        const auto isStudio = [](const QString &title) { return title == studioTitle; };
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        quint32 mini = 0;
        QVERIFY2(waitFor([&] {
            mini = m_eyes.findWindow([](const QString &title) { return title == QStringLiteral("PelkTask"); });
            return mini && !m_eyes.findWindow(isStudio) && m_eyes.activeWindow() == mini;
        }),
                 "Ctrl+Shift+M showed no companion in the studio's place");
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        QVERIFY2(waitFor([&] {
            studio = m_eyes.findWindow(isStudio);
            return studio && m_eyes.activeWindow() == studio;
        }),
                 "Ctrl+Shift+M in the companion did not bring the studio back");

        // PelkFocus running beside the app (a stand-in on the test's bus,
        // its clock the app's, its session on the renamed task): the
        // session's controls in the Today banner and the mini companion
        // each reach it, Complete completes the task, and the logs panel's
        // folder button shows the log in the file manager. The controls are
        // given the keyboard by the reader and pressed with Space.
        qint64 controlsBegun = 0;
        qint64 controlsEnded = 0;
        PelkTest::HelperProcess sibling;
        if (m_noReader.isEmpty()) {
            const QString siblingLog = m_scratch.path() + QStringLiteral("/sibling.log");
            const QString appNow = QDateTime(QDate(2025, 3, 12), QTime(10, 30))
                                       .addSecs((monotonicMs() - started) / 1000)
                                       .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY(sibling.start({QStringLiteral(PELK_PROBE_DIR "/probe_focus_sibling"), siblingLog, next, renamed},
                                  home.environment()
                                      + QStringList{QStringLiteral("LD_PRELOAD=") + PelkTest::fakeTimeLibrary,
                                                    QStringLiteral("FAKETIME=@") + appNow,
                                                    QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC=1"),
                                                    QStringLiteral("FAKETIME_DONT_RESET=1")}));
            const QString pause = QStringLiteral("Pause / Resume PelkFocus");
            QVERIFY2(waitFor([&] { return PelkTest::showingNames(pid).contains(pause); }),
                     "the Today banner did not show the running PelkFocus session");
            const auto press = [&](const QString &control) {
                return waitFor([&] {
                    return PelkTest::focusControl(pid, control)
                        && waitFor([&] { return PelkTest::focusedControl(pid) == control; }, 2000);
                }) && pressKeys(QStringLiteral("space"));
            };
            // The stand-in says "<kind> <payload>" for each command taken.
            const auto received = [&](const char *kind) {
                return waitFor([&] { return PelkTest::readFile(siblingLog).contains(QByteArray('\n' + QByteArray(kind) + ' ')); });
            };
            controlsBegun = monotonicMs();
            QVERIFY(press(pause));
            QVERIFY2(received("focusTogglePause"), "the banner's pause never reached PelkFocus");
            QVERIFY(press(QStringLiteral("Add five minutes to the session")));
            QVERIFY2(received("focusAddFiveMinutes"), "the banner's +5 never reached PelkFocus");
            QVERIFY(press(QStringLiteral("Toggle Floating Countdown HUD")));
            QVERIFY2(received("focusToggleHUD"), "the banner's HUD button never reached PelkFocus");
            // The mini companion's ambient sound, and back.
            QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
            QVERIFY(press(QStringLiteral("Toggle PelkFocus Deep Sea Soundscape")));
            QVERIFY2(received("focusToggleAmbient"), "the companion's ambient button never reached PelkFocus");
            QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
            QVERIFY2(waitFor([&] {
                studio = m_eyes.findWindow(isStudio);
                return studio && m_eyes.activeWindow() == studio;
            }),
                     "Ctrl+Shift+M in the companion did not bring the studio back");
            QVERIFY(press(QStringLiteral("Complete")));
            QVERIFY2(waitFor([&] {
                return fileSays(QStringLiteral("[t['status'] for t in d['tasks'] if t['title']=='%1']").arg(renamed))
                    == QStringLiteral("['done']");
            }),
                     "the banner's Complete did not complete the session's task");

            // The logs panel's folder, in the settings, shown by the file
            // manager.
            StandInFileManager fileManager;
            QDBusConnection bus = QDBusConnection::sessionBus();
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                       QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
            QVERIFY2(settledAfter(studio, [] { return pressKeys(QStringLiteral("ctrl+comma")); }), "Ctrl+, changed nothing");
            // The logs panel ends the settings: the wheel brings it into view.
            const QString folder = QStringLiteral("Folder");
            QVERIFY2(wheelUntil(studio, 5, [&] { return PelkTest::showingNames(pid).contains(folder); }),
                     qPrintable(QStringLiteral("the wheel brought no logs' folder button into view: ")
                                + PelkTest::showingNames(pid).join(QStringLiteral(" | "))));
            QVERIFY(press(folder));
            QVERIFY2(waitFor([&] { return fileManager.shown.size() == 1; }), "the logs' folder button showed nothing");
            QCOMPARE(fileManager.shown.constFirst(), QUrl::fromLocalFile(home.logPath()).toString(QUrl::FullyEncoded));
            controlsEnded = monotonicMs();
            bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
            // Back to the settings' top, where the language part begins.
            QVERIFY(wheelUntil(studio, 4, [&] {
                return PelkTest::showingNames(pid).contains(QStringLiteral("Hide Taskbar Icon (System Tray Mode)"));
            }));
        } else {
            qInfo("the focus controls and the logs' folder are not pressed: %s", qPrintable(m_noReader));
        }

        // Turkish from the settings' language list (open since the logs'
        // folder was shown), by keys: a reader puts the focus on the control
        // before the picker (the picker may lie below the fold), Tab reaches
        // it, Enter opens it, Down walks to Turkish.
        if (m_noReader.isEmpty()) {
            const QString before = QStringLiteral("Hide Taskbar Icon (System Tray Mode)");
            QVERIFY2(waitFor([&] {
                return PelkTest::focusControl(pid, before) && waitFor([&] { return PelkTest::focusedControl(pid) == before; }, 2000);
            }),
                     "Ctrl+, showed no settings to focus");
            const auto onPicker = [&] { return PelkTest::focusedControl(pid).startsWith(QStringLiteral("Language:")); };
            // One Tab at a time, each seen to move the focus.
            for (int step = 0; step < 10 && !onPicker(); ++step) {
                const QString was = PelkTest::focusedControl(pid);
                QVERIFY(pressKeys(QStringLiteral("Tab")));
                QVERIFY(waitFor([&] { return PelkTest::focusedControl(pid) != was; }));
            }
            QVERIFY2(onPicker(),
                     qPrintable(QStringLiteral("Tab reached “%1”, not the language picker").arg(PelkTest::focusedControl(pid))));
            QVERIFY2(settledAfter(studio, [] { return pressKeys(QStringLiteral("Return")); }), "Enter opened no language list");
            // The list opens on the system's row, the languages after it in
            // their sorted order.
            const qsizetype turkish = PelkLanguage::sortedCases().indexOf(PelkLanguage::tr) + 1;
            QVERIFY(turkish > 0);
            for (qsizetype step = 0; step < turkish; ++step)
                QVERIFY(pressKeys(QStringLiteral("Down")));
            QVERIFY(pressKeys(QStringLiteral("Return")));
            // The sidebar no longer in English, the picker naming Turkish.
            QVERIFY2(waitFor([&] {
                const QStringList names = PelkTest::showingNames(pid);
                return !names.contains(QStringLiteral("Today Command"))
                    && std::any_of(names.cbegin(), names.cend(), [](const QString &name) { return name.contains(QStringLiteral("Türkçe")); });
            }),
                     "choosing Turkish left the studio in English");
        } else {
            qInfo("the language is not switched: %s", qPrintable(m_noReader));
        }

        // Quit as the session ends the app.
        const qint64 quitting = monotonicMs();
        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(m_app.process().waitForFinished(PelkTest::stateWaitMs));
        QCOMPARE(m_app.process().exitCode(), 0);

        // The toolkit's own look-ups are always there: none would mean the
        // recorder never ran, and an empty list proves nothing.
        const QList<FileCall> recorded = calls(record, pid, home.root);
        QVERIFY2(!recorded.isEmpty(), "nothing recorded: the recorder was not loaded into the app");
        QList<FileCall> start, session, quit;
        QList<FileCall> busCalls;
        for (const FileCall &call : recorded) {
            if (call.function == QLatin1String("dbus-call")) {
                // The toolkit's accessibility bridge asks the registry on the
                // accessibility bus, only because the test's reader looks.
                if (call.ms >= controlsBegun && call.ms <= controlsEnded
                    && !call.path.startsWith(QLatin1String("org.a11y.")))
                    busCalls.append(call);
                continue;
            }
            if (isToolkits(call.path) || (call.ms < launched && isStartRead(call.path)))
                continue;
            (call.ms < launched ? start : call.ms < quitting ? session : quit).append(call);
        }
        qInfo("%lld calls recorded, %lld of them the toolkit's own", qint64(recorded.size()),
              qint64(recorded.size() - start.size() - session.size() - quit.size()));
        // Each phase's calls one to a line: a failure's message would be cut short.
        for (const auto &[phase, calls] : {std::pair{"start", &start}, {"session", &session}, {"quit", &quit}}) {
            for (const QString &call : summary(*calls))
                qInfo("%s: %s", phase, qPrintable(call));
        }
        QVERIFY2(busCalls.isEmpty(),
                 qPrintable(QStringLiteral("the GUI thread called on the bus for the focus controls or the logs' folder: ")
                                + summary(busCalls).join(QStringLiteral("; "))));
        QVERIFY2(start.isEmpty() && session.isEmpty() && quit.isEmpty(),
                 qPrintable(QStringLiteral("the GUI thread touched the home (start %1, session %2, quit %3 calls; listed above)")
                                .arg(start.size()).arg(session.size()).arg(quit.size())));
    }

private:
    static bool isToolkits(const QString &path)
    {
        return std::any_of(toolkitLookUps().cbegin(), toolkitLookUps().cend(),
                           [&](const QRegularExpression &pattern) { return pattern.match(path).hasMatch(); });
    }
    static bool isStartRead(const QString &path)
    {
        return std::any_of(startReads().cbegin(), startReads().cend(),
                           [&](const QRegularExpression &pattern) { return pattern.match(path).hasMatch(); });
    }

    // The calls the app's own process recorded, paths made relative to the
    // home ("dirfd:" ones kept as they are).
    static QList<FileCall> calls(const QString &record, qint64 pid, const QString &home)
    {
        QList<FileCall> out;
        const QList<QByteArray> lines = PelkTest::readFile(record).split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 4 || fields.at(1).toLongLong() != pid)
                continue;
            QString path = QString::fromUtf8(line.mid(fields.at(0).size() + fields.at(1).size() + fields.at(2).size() + 3));
            path.replace(u' ' + home + u'/', QStringLiteral(" "));
            if (path.startsWith(home + u'/'))
                path = path.mid(home.size() + 1);
            out.append({fields.at(0).toLongLong(), QString::fromUtf8(fields.at(2)), path});
        }
        return out;
    }

    // Turns of the mouse wheel (xdotool's button 4 up, 5 down) over the
    // middle of `client`, five clicks a turn, until `reached`; false when ten
    // turns did not reach it.
    static bool wheelUntil(quint32 client, int button, const std::function<bool()> &reached)
    {
        for (int turn = 0; turn < 10 && !reached(); ++turn) {
            if (PelkTest::runProcess(PelkTest::xdotool(),
                                     {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(client),
                                      QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("click"),
                                      QStringLiteral("--repeat"), QStringLiteral("5"), QString::number(button)})
                    .exitCode
                != 0)
                return false;
        }
        return reached();
    }

    static QJsonObject liveStatus(const QString &path)
    {
        return QJsonDocument::fromJson(PelkTest::readFile(path)).object();
    }

    quint32 scene(quint32 client) const { return PelkTest::sceneWindow(m_eyes, client); }
    QImage stillScene(quint32 client) { return PelkTest::stillScene(m_eyes, client); }
    bool settledAfter(quint32 client, const std::function<bool()> &act) { return PelkTest::settledAfter(m_eyes, client, act); }

    PelkTest::AccessibilityBus m_bus;
    QString m_noReader;
    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
    QTemporaryDir m_scratch;
};

QTEST_MAIN(TestGuiThreadFiles)
#include "tst_gui_thread_files_xvfb_dbus.moc"
