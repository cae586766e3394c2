// PelkTask as a real process on the desktops people have: a 1366 x 768
// laptop screen under a window manager (openbox), no system tray (GNOME's
// default), driven by real keys and clicks through XTEST. The studio and its
// frame lie inside the screen at first start and with a frame saved on a
// larger monitor; the menu bar opens and answers the keyboard after a click
// in the studio's scene, by Alt and a title's letter and by F10; the studio
// comes back from every minimise and restore; quitting during a focus
// session without a tray keeps a window on screen.

#include "AppProcessProbe.h"
#include "PelkViewHarness.h"
#include "StudioFixture.h"
#include "TestSupport.h"
#include "real_windows_xvfb_dbus_x11.h"

#include "controllers/TaskStudioWindowController.h"
#include "design/PelkTypography.h"
#include "localization/PelkLanguage.h"
#include "viewmodels/TaskStudioTab.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString appPath = QStringLiteral(PELK_BINARY_DIR "/src/app/PelkTask");
const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
const QString panelTitle = QStringLiteral("PelkTask");
const QString fakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
const QRect laptop(0, 0, 1366, 768);
// Generous: the machine may be busy with other tests.
constexpr int settles = 20000;

using PelkTest::waitFor;

bool xdotool(const QStringList &arguments)
{
    return PelkTest::runProcess(PelkTest::xdotool(), arguments).exitCode == 0;
}

bool press(const QString &keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool clickAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// A frame as QWidget::saveGeometry writes it (format 3.0): saved on a
// monitor `screenWidth` wide.
QByteArray savedFrame(const QRect &frame, const QRect &client, int screenNumber, int screenWidth)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << client << qint32(screenNumber) << quint8(0)
           << quint8(0) << qint32(screenWidth) << client;
    return bytes;
}

// The first item below `item` that `matches`.
QQuickItem *findItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, matches))
            return found;
    return nullptr;
}

} // namespace

class TestLaptopDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = PelkTest::missingForRealApp(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() || !QFile::exists(fakeTimeLibrary))
            QSKIP("needs openbox and libfaketime");
        QVERIFY(QFile::exists(appPath));
        QVERIFY(m_eyes.isConnected());
        m_windowManager.setProgram(QStringLiteral("openbox"));
        QProcessEnvironment wmEnvironment = QProcessEnvironment::systemEnvironment();
        wmEnvironment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        wmEnvironment.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
        m_windowManager.setProcessEnvironment(wmEnvironment);
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start();
        QVERIFY(m_windowManager.waitForStarted());
        QVERIFY2(waitFor([this] { return m_eyes.hasWindowManager(); }, settles), "openbox did not take the screen");
    }

    void cleanupTestCase()
    {
        stopApp();
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            m_windowManager.waitForFinished(2000);
        }
    }

    void cleanup() { stopApp(); }

    // At first start, and with a frame saved on a 1920 x 1080 monitor (on
    // it, and on a second one since unplugged): the whole frame, title bar
    // included, on the laptop's screen, never smaller than the minimum.
    void studioFitsTheLaptopScreen_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("first start") << QByteArray();
        QTest::newRow("saved on a larger monitor")
            << savedFrame(QRect(40, 20, 1840, 1040), QRect(41, 50, 1838, 1009), 0, 1920);
        QTest::newRow("saved on a monitor since unplugged")
            << savedFrame(QRect(1500, 60, 1800, 1000), QRect(1501, 90, 1798, 969), 1, 1920);
    }
    void studioFitsTheLaptopScreen()
    {
        QFETCH(QByteArray, saved);
        startApp(saved);
        const quint32 client = studio();
        QVERIFY(client);
        const auto inside = [&] {
            const QRect frame = m_eyes.frameGeometry(client);
            return frame != m_eyes.geometry(client) && laptop.contains(frame);
        };
        // Settled: inside, and still so a moment later.
        QVERIFY2(waitFor([&] { return inside() && (QTest::qWait(600), inside()); }, settles),
                 qPrintable(QStringLiteral("the studio's frame is %1 on a %2 screen")
                                .arg(rectText(m_eyes.frameGeometry(client)), rectText(laptop))));
        const QRect window = m_eyes.geometry(client);
        QVERIFY2(window.width() >= TaskStudioWindowController::minimumWidth
                     && window.height() >= TaskStudioWindowController::minimumHeight,
                 qPrintable(rectText(window)));
    }

    // A click in the studio's scene leaves the keyboard there; File opened
    // by the mouse still takes Down, Down, Enter (its second item, Quick
    // Capture, runs) and Escape. Alt+F opens File, F10 the first menu.
    void menusAnswerTheKeyboard()
    {
        startApp({});
        const quint32 client = studio();
        QVERIFY(client);
        QVERIFY2(waitFor([&] { return m_eyes.isManaged(client) && m_eyes.activeWindow() == client; }, settles),
                 "openbox does not manage and focus the studio");
        const quint32 scene = studioScene(client);
        QVERIFY(scene != client);
        const QRect sceneRect = m_eyes.geometry(scene);
        const QRect window = m_eyes.geometry(client);
        // A spot of the scene's ground: its right edge, half way down.
        QVERIFY(clickAt(QPoint(sceneRect.right() - 4, sceneRect.center().y())));
        QVERIFY(waitFor([&] { return m_eyes.overrideRedirectWindows().isEmpty(); }, settles));

        const QPoint file = window.topLeft() + fileTitleCentre(sceneRect.top() - window.top());
        QVERIFY(clickAt(file));
        QVERIFY2(waitFor([&] { return menuOpen(); }, settles), "a click on File opened no menu");
        QVERIFY(press(QStringLiteral("Down")));
        QVERIFY(press(QStringLiteral("Down")));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return !menuOpen() && m_eyes.findWindow(isPanel) != 0; }, settles),
                 menuOpen() ? "File stayed open under Down, Down, Enter" : "Enter did not run Quick Capture Task…");
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(waitFor([&] { return m_eyes.findWindow(isPanel) == 0; }, settles));
        QVERIFY(clickAt(QPoint(sceneRect.right() - 4, sceneRect.center().y())));

        QVERIFY(clickAt(file));
        QVERIFY2(waitFor([&] { return menuOpen(); }, settles), "a click on File opened no menu");
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY2(waitFor([&] { return !menuOpen(); }, settles), "Escape left File open");

        for (const QString &keys : {QStringLiteral("alt+f"), QStringLiteral("F10")}) {
            QVERIFY(press(keys));
            QVERIFY2(waitFor([&] { return menuOpen(); }, settles), qPrintable(keys + QStringLiteral(" opened no menu")));
            QVERIFY(press(QStringLiteral("Escape")));
            QVERIFY2(waitFor([&] { return !menuOpen(); }, settles), qPrintable(keys + QStringLiteral(": Escape left it open")));
        }
    }

    // Minimised from the Window menu, restored by the window manager (as a
    // taskbar does), then Mini, then the mini companion's studio button: the
    // studio is back, shown and active.
    void studioComesBackAfterMinimiseRestoreAndMini()
    {
        startApp({});
        const quint32 client = studio();
        QVERIFY(client);
        QVERIFY(waitFor([&] { return m_eyes.isManaged(client) && m_eyes.activeWindow() == client; }, settles));
        QVERIFY(press(QStringLiteral("ctrl+m")));
        QVERIFY2(waitFor([&] { return m_eyes.isIconic(client); }, settles), "Window ▸ Minimize left the studio as it was");
        m_eyes.activate(client);
        QVERIFY2(waitFor([&] { return !m_eyes.isIconic(client) && m_eyes.activeWindow() == client; }, settles),
                 "the window manager did not restore the studio");
        QVERIFY(press(QStringLiteral("ctrl+shift+m")));
        quint32 mini = 0;
        QVERIFY2(waitFor([&] { return (mini = m_eyes.findWindow(isPanel)) != 0 && !m_eyes.findWindow(isStudio); }, settles),
                 "Mini showed no companion in the studio's place");
        QVERIFY(clickMiniStudioButton(mini));
        QVERIFY2(waitFor([&] {
            const quint32 shown = m_eyes.findWindow(isStudio);
            return shown && !m_eyes.isIconic(shown) && m_eyes.activeWindow() == shown;
        }, settles),
                 qPrintable(QStringLiteral("the studio came back %1")
                                .arg(m_eyes.findWindow(isStudio) == 0 ? QStringLiteral("hidden")
                                     : m_eyes.isIconic(m_eyes.findWindow(isStudio)) ? QStringLiteral("minimised")
                                                                                    : QStringLiteral("inactive"))));
    }

    // No tray host: Ctrl+Q during a focus session, Enter on the first
    // choice; the app runs on in a window on screen.
    void quitWithoutATrayKeepsAWindow()
    {
        startApp({});
        const quint32 client = studio();
        QVERIFY(client);
        QVERIFY(waitFor([&] { return m_eyes.isManaged(client) && m_eyes.activeWindow() == client; }, settles));
        // Workspace ▸ Start Focus on Next Best Task: the built-in timer, the
        // sibling app not being installed. Quitting then asks.
        QVERIFY(press(QStringLiteral("ctrl+shift+f")));
        const auto isAlert = [](const QString &title) { return title == QStringLiteral("Focus Session in Progress"); };
        // The app takes the keys in the order they were typed.
        QVERIFY(press(QStringLiteral("ctrl+q")));
        QVERIFY2(waitFor([&] { return m_eyes.findWindow(isAlert) != 0; }, settles), "Ctrl+Q asked nothing");
        QVERIFY(waitFor([&] { return m_eyes.activeWindow() == m_eyes.findWindow(isAlert); }, settles));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return m_eyes.findWindow(isAlert) == 0; }, settles), "Enter left the question open");
        QVERIFY2(m_app.state() == QProcess::Running, "the first choice quit the app");
        const auto shown = [&] { return m_eyes.findWindow(isPanel) != 0 || m_eyes.findWindow(isStudio) != 0; };
        QVERIFY2(waitFor(shown, settles), "the session runs on with no window on screen");
        QTest::qWait(1000); // and stays so
        QVERIFY2(shown(), "the window went away");
    }

    // A keyboard user's Tab walk through the inspector and the new-project
    // form in the real window: each step's grab is kept as
    // real-focus-<form>-<step>-en.png for people to look at (the ring on the
    // control Tab reached, none after the click that began the walk).
    void tabWalkGrabs()
    {
        startApp({});
        const quint32 client = studio();
        QVERIFY(client);
        QVERIFY(waitFor([&] { return m_eyes.isManaged(client) && m_eyes.activeWindow() == client; }, settles));
        quint32 scene = studioScene(client);
        QVERIFY(waitFor([&] { return m_eyes.geometry(scene).size() == m_eyes.geometry(studioScene(client)).size()
                                     && laptop.contains(m_eyes.frameGeometry(client)); }, settles));
        scene = studioScene(client);
        const QString dir = PelkTest::screenshotDirectory();
        QDir().mkpath(dir);
        const auto walk = [&](const QString &form, int steps) {
            QImage last = m_eyes.grab(scene);
            last.save(QStringLiteral("%1/real-focus-%2-0-en.png").arg(dir, form));
            for (int step = 1; step <= steps; ++step) {
                QVERIFY(press(QStringLiteral("Tab")));
                QImage look;
                // The ring moved: the scene looks different, and is still.
                QVERIFY(waitFor([&] {
                    look = m_eyes.grab(scene);
                    if (PelkTest::meanChannelDifference(look, last) == 0)
                        return false;
                    QTest::qWait(200);
                    return PelkTest::meanChannelDifference(m_eyes.grab(scene), look) == 0;
                }, settles));
                look.save(QStringLiteral("%1/real-focus-%2-%3-en.png").arg(dir, form).arg(step));
                last = look;
            }
        };

        // The inspector of the first task of Today, from its priority picker
        // (clicked, its list closed again by Escape).
        const QSize size = m_eyes.geometry(scene).size();
        QString title;
        const std::optional<QPoint> row = itemCentre(size, {}, [&](QQuickItem *item) {
            if (!QByteArray(item->metaObject()->className()).startsWith("TaskRowCardView"))
                return false;
            if (QQuickItem *text = findItem(item, [](QQuickItem *t) {
                    return t->inherits("QQuickText") && t->property("font").value<QFont>().bold();
                }))
                title = text->property("text").toString();
            return true;
        });
        QVERIFY(row);
        QVERIFY(clickAt(m_eyes.geometry(scene).topLeft() + *row));
        const auto inspecting = [&](TaskStudioViewModel &m) {
            for (const PelkTaskItem &task : m.workspace().tasks)
                if (task.title == title)
                    m.setSelectedTaskID(task.id);
            if (!m.selectedTaskID())
                m.setSelectedTaskID(m.workspace().tasks.first().id);
        };
        const std::optional<QPoint> picker
            = itemCentre(size, inspecting, [](QQuickItem *item) { return item->objectName() == QStringLiteral("priorityPicker"); });
        QVERIFY(picker);
        const auto still = [&] {
            return waitFor([&] {
                const QImage look = m_eyes.grab(scene);
                QTest::qWait(300);
                return PelkTest::meanChannelDifference(m_eyes.grab(scene), look) == 0;
            }, settles);
        };
        QVERIFY(still());
        const QImage inspector = m_eyes.grab(scene);
        QVERIFY(clickAt(m_eyes.geometry(scene).topLeft() + *picker));
        QVERIFY2(waitFor([&] { return PelkTest::meanChannelDifference(m_eyes.grab(scene), inspector) != 0; }, settles),
                 "the priority picker's list did not open");
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(still());
        walk(QStringLiteral("inspector"), 6);
        if (QTest::currentTestFailed())
            return;

        // The new-project form from its name field.
        QVERIFY(press(QStringLiteral("ctrl+5")));
        const std::optional<QPoint> field = itemCentre(size, [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::projects); },
                                                       [](QQuickItem *item) { return item->objectName() == QStringLiteral("projectNameField"); });
        QVERIFY(field);
        QVERIFY(clickAt(m_eyes.geometry(scene).topLeft() + *field));
        walk(QStringLiteral("project-form"), 8);
    }

private:
    static bool isStudio(const QString &title) { return title == studioTitle; }
    static bool isPanel(const QString &title) { return title == panelTitle; }
    static QString rectText(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    bool menuOpen() const { return !m_eyes.overrideRedirectWindows().isEmpty(); }

    quint32 studio()
    {
        quint32 found = 0;
        waitFor([&] { return (found = m_eyes.findWindow(isStudio)) != 0; }, settles);
        return found;
    }

    quint32 studioScene(quint32 client) const
    {
        const QList<quint32> children = m_eyes.viewableChildren(client);
        return children.isEmpty() ? client : children.first();
    }

    // Where the bar draws the File title, in the studio window: the bar as
    // the app builds it (the suite's text face at the body size), `barHeight`
    // high.
    QPoint fileTitleCentre(int barHeight) const
    {
        QMenuBar bar;
        bar.setFont(PelkTypography::styleFont(PelkTypography::Body));
        for (const char *title : {"&PelkTask", "&File", "&Edit", "W&orkspace", "&Window"})
            bar.addMenu(QString::fromLatin1(title))->setFont(bar.font());
        bar.resize(laptop.width(), barHeight);
        return bar.actionGeometry(bar.actions().at(1)).center();
    }

    // Where the harness draws the first item `matches` picks in the studio
    // at `size`, in the demo's state changed by `state`.
    std::optional<QPoint> itemCentre(const QSize &size, const std::function<void(TaskStudioViewModel &)> &state,
                                     const std::function<bool(QQuickItem *)> &matches)
    {
        PelkTest::StudioFixture fixture({.language = PelkLanguage::en});
        if (state)
            state(fixture.viewModel());
        std::optional<QPoint> point;
        PelkTest::ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&fixture.viewModel())}};
        request.size = size;
        request.languages = {QStringLiteral("en")};
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            if (QQuickItem *item = findItem(root, matches))
                point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        PelkTest::showView(request);
        return point;
    }

    // The mini companion's studio button, where the harness draws it.
    bool clickMiniStudioButton(quint32 mini)
    {
        const QRect geometry = m_eyes.geometry(mini);
        PelkTest::StudioFixture fixture({.language = PelkLanguage::en});
        std::optional<QPoint> point;
        PelkTest::ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml"));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&fixture.viewModel())}};
        request.size = geometry.size();
        request.languages = {QStringLiteral("en")};
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            if (QQuickItem *item = findItem(root, [](QQuickItem *i) { return i->objectName() == QStringLiteral("miniStudioButton"); }))
                point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        PelkTest::showView(request);
        return point && clickAt(geometry.topLeft() + *point);
    }

    void startApp(const QByteArray &savedFrame)
    {
        stopApp();
        m_home = std::make_unique<QTemporaryDir>();
        const QString data = m_home->path() + QStringLiteral("/data");
        PelkTest::copyTree(PelkTest::testFixture(QStringLiteral("app/SharedProductivity")),
                           data + QStringLiteral("/QuespoOn/SharedProductivity"));
        if (!savedFrame.isEmpty()) {
            QSettings settings(m_home->path() + QStringLiteral("/config/QuespoOn/PelkTask.conf"), QSettings::IniFormat);
            settings.setValue(TaskStudioWindowController::frameSettingsKey(), savedFrame);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home->path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_home->path() + QStringLiteral("/sysdata"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Istanbul"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
        env.insert(QStringLiteral("LD_PRELOAD"), fakeTimeLibrary);
        env.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2025-03-12 10:30:00"));
        env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        env.insert(QStringLiteral("FAKETIME_DONT_RESET"), QStringLiteral("1"));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(appPath, {});
        QVERIFY(m_app.waitForStarted());
    }

    void stopApp()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_app.processId()), SIGTERM);
        if (!m_app.waitForFinished(10000)) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    PelkTest::X11Eyes m_eyes;
    QProcess m_windowManager;
    QProcess m_app;
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TestLaptopDesktop)
#include "tst_laptop_desktop_xvfb_dbus.moc"
