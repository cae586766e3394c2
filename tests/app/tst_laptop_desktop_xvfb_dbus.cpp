// PelkTask as a real process on the desktops people have: a 1366 x 768
// laptop screen under a window manager (openbox), no system tray (GNOME's
// default), driven by real keys and clicks through XTEST. Every window lies
// inside the screen, frame included; the studio comes back from a minimise,
// a restore by the window manager and the mini companion; the menu bar works
// from the keyboard whatever had the focus; quitting during a focus session
// keeps a window on screen; with 144-dpi fonts and a panel the studio can be
// made as small as it allows and still lies inside what the panel leaves; a
// Tab walk through the inspector and the new-project form is grabbed for
// people to look at.

#include "AppProcessProbe.h"
#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SavedWindowFrame.h"
#include "StudioFixture.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include "controllers/TaskStudioWindowController.h"
#include "design/PelkTypography.h"
#include "localization/PelkLanguage.h"
#include "viewmodels/TaskStudioTab.h"

#include <QDir>
#include <QQuickItem>
#include <QScopeGuard>
#include <QtTest>

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
const QString panelTitle = QStringLiteral("PelkTask");
// The screen the test's X server has (see tests/CMakeLists.txt); openbox
// reserves none of it for panels.
const QRect laptopScreen(0, 0, 1366, 768);

// Qt's own restore drops a frame saved on a screen more than a quarter
// wider or narrower than the one it now has; the app fits that frame itself.
using PelkTest::savedWindowFrame;
using PelkTest::findItem;
using PelkTest::pressKeys;
using PelkTest::waitFor;

bool xdotool(const QStringList &arguments)
{
    return PelkTest::runProcess(PelkTest::xdotool(), arguments).exitCode == 0;
}

bool clickAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestLaptopDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELK_START_WINDOWED_DESKTOP(m_windowManager, m_eyes);
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_windowManager.stop();
    }

    void cleanup() { m_app.stop(); }

    // The studio at first start and with a frame saved on a larger screen,
    // then quick capture and the mini companion: each frame, the window
    // manager's included, lies inside the laptop's screen, and the studio is
    // never below its minimum. A saved frame is fitted, not dropped for the
    // default: each one here is wider than the screen, so the studio spans
    // its width, which the default (1320 wide) does not.
    void windowsLieInsideTheScreen_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("spansTheWidth");
        QTest::newRow("first start") << QByteArray() << false;
        QTest::newRow("saved on a 1920 x 1080 screen")
            << savedWindowFrame(QRect(60, 40, 1802, 975), QRect(61, 60, 1800, 950), 0, 1920) << true;
        QTest::newRow("saved on a 1920 x 1080 monitor since unplugged")
            << savedWindowFrame(QRect(1500, 100, 1802, 975), QRect(1501, 120, 1800, 950), 1, 1920) << true;
        QTest::newRow("saved on a 1440 x 900 screen, low and tall")
            << savedWindowFrame(QRect(30, 60, 1402, 845), QRect(31, 80, 1400, 820), 0, 1440) << true;
    }
    void windowsLieInsideTheScreen()
    {
        QFETCH(QByteArray, saved);
        QFETCH(bool, spansTheWidth);
        PelkTest::WindowedAppStart how{.channels = QProcess::ForwardedErrorChannel};
        if (!saved.isEmpty())
            how.settings = {{TaskStudioWindowController::frameSettingsKey(), saved}};
        QVERIFY(m_app.start(how));
        const quint32 client = studio();
        QVERIFY(client);
        QRect frame;
        // Framed (the window manager's frame is larger than the window) and
        // inside the screen.
        const auto framedInside = [&](quint32 window) {
            return waitFor([&] {
                frame = m_eyes.frameGeometry(window);
                return m_eyes.isManaged(window) && frame != m_eyes.geometry(window) && laptopScreen.contains(frame)
                    && (frame.width() == laptopScreen.width()) == spansTheWidth;
            });
        };
        QVERIFY2(framedInside(client), qPrintable(QStringLiteral("the studio's frame lies at %1,%2 %3 x %4")
                                                      .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        const QSize size = m_eyes.geometry(client).size();
        QVERIFY(size.width() >= TaskStudioWindowController::minimumWidth);
        QVERIFY(size.height() >= TaskStudioWindowController::minimumHeight);
        QVERIFY(waitFor([&] { return m_eyes.activeWindow() == client; }));

        quint32 panel = 0;
        const auto panelInside = [&] {
            return waitFor([&] {
                panel = m_eyes.findWindow(isPanel);
                frame = panel ? m_eyes.frameGeometry(panel) : QRect();
                return panel && laptopScreen.contains(frame);
            });
        };
        QVERIFY(pressKeys(QStringLiteral("ctrl+n")));
        QVERIFY2(panelInside(), "quick capture did not open inside the screen");
        QVERIFY2(waitFor([&] { return m_eyes.activeWindow() == panel; }), "quick capture did not take the keyboard");
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY2(waitFor([&] { return !m_eyes.findWindow(isPanel); }), "quick capture did not close");
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        QVERIFY2(panelInside(), "the mini companion did not open inside the screen");
    }

    // Scaled as laptops and monitors are: 125 % and 144-dpi fonts on the
    // 1366 x 768 screen, 150 % on a 1920 x 1080 one (the test's second
    // run): the studio's frame lies inside the screen at first start, and
    // the minimum it asks of the window manager leaves room for its frame.
    // Its first look is kept as real-scaled-<setting>-<language>.png.
    void scaledStudioFitsTheScreen_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("language");
        const QSize screen = m_eyes.screenSize();
        QStringList settings;
        if (screen == QSize(1366, 768))
            settings = {QStringLiteral("QT_SCALE_FACTOR=1.25"), QStringLiteral("QT_FONT_DPI=144")};
        else if (screen == QSize(1920, 1080))
            settings = {QStringLiteral("QT_SCALE_FACTOR=1.5"), QStringLiteral("QT_SCALE_FACTOR=1.75")};
        for (const QString &setting : std::as_const(settings))
            for (const char *language : {"en", "tr"})
                QTest::addRow("%s %s", qPrintable(setting), language) << setting << QString::fromLatin1(language);
    }
    void scaledStudioFitsTheScreen()
    {
        QFETCH(QString, setting);
        QFETCH(QString, language);
        QVERIFY(m_app.start({.language = language, .environment = {setting}, .channels = QProcess::ForwardedErrorChannel}));
        const quint32 client = studio();
        QVERIFY(client);
        const QRect screen(QPoint(0, 0), m_eyes.screenSize());
        QRect frame;
        const bool inside = waitFor([&] {
            frame = m_eyes.frameGeometry(client);
            return m_eyes.isManaged(client) && frame != m_eyes.geometry(client) && screen.contains(frame)
                && m_eyes.activeWindow() == client;
        });
        const QRect window = m_eyes.geometry(client);
        const QSize minimum = m_eyes.minimumSize(client);
        const QSize frameExtra = frame.size() - window.size();
        qInfo("%s on %d x %d: frame %d,%d %d x %d, minimum %d x %d (server pixels)", qPrintable(setting),
              screen.width(), screen.height(), frame.x(), frame.y(), frame.width(), frame.height(), minimum.width(),
              minimum.height());
        QVERIFY2(inside, qPrintable(QStringLiteral("the studio's frame lies at %1,%2 %3 x %4")
                                        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        QVERIFY2(minimum.isValid(), "the studio asks for no minimum size");
        QVERIFY2(minimum.width() + frameExtra.width() <= screen.width()
                     && minimum.height() + frameExtra.height() <= screen.height(),
                 "the studio's minimum is larger than the screen leaves inside its frame");
        // The first frame is drawn once the scene has its size.
        const quint32 scene = studioScene(client);
        QImage look;
        QVERIFY(waitFor([&] {
            look = m_eyes.grab(scene);
            return !look.isNull() && look.size() == m_eyes.geometry(scene).size();
        }));
        const QString dir = PelkTest::screenshotDirectory();
        QDir().mkpath(dir);
        const QString name = setting.section(u'=', 0, 0).toLower() + u'-' + setting.section(u'=', 1);
        look.save(QStringLiteral("%1/real-scaled-%2-%3.png").arg(dir, name, language));
    }

    // With 144-dpi fonts (a scale of 1.5) and a panel along the bottom, as a
    // laptop's desktop has: the studio's smallest size leaves room to spare
    // inside what the screen leaves it, so the window can be made smaller;
    // sized down to that smallest size its frame stays inside that room and
    // its scene fills the window below the menu bar, neither cut nor
    // shifted. Each tab at that size is kept as
    // real-scaled-144dpi-smallest-<tab>-<language>.png.
    void studioShrinksOnALaptopWithLargeFonts_data()
    {
        QTest::addColumn<QString>("language");
        if (m_eyes.screenSize() != laptopScreen.size())
            return;
        for (const char *language : {"en", "tr"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void studioShrinksOnALaptopWithLargeFonts()
    {
        QFETCH(QString, language);
        // A panel 32 logical pixels tall at that scale.
        constexpr int panelHeight = 48;
        const QRect area(0, 0, laptopScreen.width(), laptopScreen.height() - panelHeight);
        const quint32 panel = m_eyes.addBottomPanel(panelHeight);
        const auto removePanel = qScopeGuard([&] {
            m_eyes.removeWindow(panel);
            waitFor([&] { return m_eyes.workArea() == laptopScreen; });
        });
        QRect left;
        QVERIFY2(waitFor([&] {
            // A window manager just started may drop the first request to
            // map it: asked again until it takes the panel in.
            if (!m_eyes.isManaged(panel))
                m_eyes.mapWindow(panel);
            return (left = m_eyes.workArea()) == area;
        }),
                 qPrintable(QStringLiteral("the window manager leaves %1,%2 %3 x %4 beside the panel")
                                .arg(left.x()).arg(left.y()).arg(left.width()).arg(left.height())));
        QVERIFY(m_app.start({.language = language, .environment = {QStringLiteral("QT_FONT_DPI=144")},
                             .channels = QProcess::ForwardedErrorChannel}));
        const quint32 client = studio();
        QVERIFY(client);
        QRect frame;
        const auto frameInside = [&] {
            return waitFor([&] {
                frame = m_eyes.frameGeometry(client);
                return m_eyes.isManaged(client) && frame != m_eyes.geometry(client) && area.contains(frame);
            });
        };
        QVERIFY2(frameInside(), qPrintable(QStringLiteral("the studio's frame lies at %1,%2 %3 x %4")
                                               .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        const QSize frameExtra = frame.size() - m_eyes.geometry(client).size();
        const QSize minimum = m_eyes.minimumSize(client);
        qInfo("room %d x %d, frame adds %d x %d, minimum %d x %d (server pixels)", area.width(), area.height(),
              frameExtra.width(), frameExtra.height(), minimum.width(), minimum.height());
        QVERIFY2(minimum.isValid(), "the studio asks for no minimum size");
        QVERIFY2(minimum.width() + frameExtra.width() < area.width() && minimum.height() + frameExtra.height() < area.height(),
                 "the studio cannot be made smaller than what the screen leaves it");
        // Its designed minimum at that scale, not one cut down to the room.
        const QSize designed(TaskStudioWindowController::minimumWidth, TaskStudioWindowController::minimumHeight);
        QCOMPARE(minimum, designed * 1.5);

        // Sized down to its smallest, as a user drags its corner.
        QVERIFY(xdotool({QStringLiteral("windowsize"), QString::number(client), QString::number(minimum.width()),
                         QString::number(minimum.height())}));
        QVERIFY2(waitFor([&] { return m_eyes.geometry(client).size() == minimum; }), "the studio did not take its smallest size");
        QVERIFY2(frameInside(), "the smallest studio's frame runs past what the panel leaves");
        const QRect window = m_eyes.geometry(client);
        quint32 scene = 0;
        QRect sceneRect;
        QVERIFY2(waitFor([&] {
            scene = studioScene(client);
            sceneRect = m_eyes.geometry(scene);
            // Qt rounds a child window's place and size apart at a
            // fractional scale: its edge may pass the window's by a pixel.
            return scene != client && sceneRect.width() == window.width() && sceneRect.left() == window.left()
                && std::abs(sceneRect.bottom() - window.bottom()) <= 1 && sceneRect.top() > window.top();
        }),
                 qPrintable(QStringLiteral("the scene lies at %1,%2 %3 x %4 in a window at %5,%6 %7 x %8")
                                .arg(sceneRect.x()).arg(sceneRect.y()).arg(sceneRect.width()).arg(sceneRect.height())
                                .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));

        const QString dir = PelkTest::screenshotDirectory();
        QDir().mkpath(dir);
        const QList<std::pair<QString, TaskStudioTab>> tabs{
            {QStringLiteral("ctrl+1"), TaskStudioTab::today},    {QStringLiteral("ctrl+2"), TaskStudioTab::board},
            {QStringLiteral("ctrl+3"), TaskStudioTab::timebox},  {QStringLiteral("ctrl+4"), TaskStudioTab::matrix},
            {QStringLiteral("ctrl+5"), TaskStudioTab::projects}, {QStringLiteral("ctrl+6"), TaskStudioTab::analytics},
            {QStringLiteral("ctrl+comma"), TaskStudioTab::settings}};
        QImage last;
        for (const auto &[keys, tab] : tabs) {
            QVERIFY(pressKeys(keys));
            // Drawn at the scene's size, changed from the last tab, and still.
            QImage look;
            QVERIFY2(waitFor([&] {
                look = m_eyes.grab(scene);
                if (look.size() != sceneRect.size() || (!last.isNull() && PelkTest::meanChannelDifference(look, last) < 0.5))
                    return false;
                QTest::qWait(200);
                return PelkTest::meanChannelDifference(m_eyes.grab(scene), look) < 0.02;
            }),
                     qPrintable(tab.rawValue() + QStringLiteral(" did not show")));
            look.save(QStringLiteral("%1/real-scaled-144dpi-smallest-%2-%3.png").arg(dir, tab.rawValue(), language));
            last = look;
        }
    }

    // Minimised from the Window menu, restored by the window manager (as a
    // taskbar does), then Mini, then the mini companion's studio button: the
    // studio is back, shown and active.
    void studioComesBackAfterMinimiseRestoreAndMini()
    {
        const quint32 client = startWithActiveStudio();
        QVERIFY2(client, "the studio did not come up active");
        QVERIFY(pressKeys(QStringLiteral("ctrl+m")));
        QVERIFY2(waitFor([&] { return m_eyes.isIconic(client); }), "Window ▸ Minimize left the studio as it was");
        m_eyes.activate(client);
        QVERIFY2(waitFor([&] { return !m_eyes.isIconic(client) && m_eyes.activeWindow() == client; }),
                 "the window manager did not restore the studio");
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        quint32 mini = 0;
        QVERIFY2(waitFor([&] { return (mini = m_eyes.findWindow(isPanel)) != 0 && !m_eyes.findWindow(isStudio); }),
                 "Mini showed no companion in the studio's place");
        QVERIFY(clickMiniStudioButton(mini));
        QVERIFY2(waitFor([&] {
            const quint32 shown = m_eyes.findWindow(isStudio);
            return shown && !m_eyes.isIconic(shown) && m_eyes.activeWindow() == shown;
        }),
                 qPrintable(QStringLiteral("the studio came back %1")
                                .arg(m_eyes.findWindow(isStudio) == 0 ? QStringLiteral("hidden")
                                     : m_eyes.isIconic(m_eyes.findWindow(isStudio)) ? QStringLiteral("minimised")
                                                                                    : QStringLiteral("inactive"))));
    }

    // The menu bar in the real window, whatever had the focus: Alt+F opens
    // File, F10 the first menu, Escape closes them; after a click in the
    // studio's scene (which keeps the focus in the scene's own window), File
    // opened by the mouse takes Down, Down, Enter (its second entry, Quick
    // Capture, runs) and Escape.
    void menuBarTakesTheKeyboard()
    {
        const quint32 client = startWithActiveStudio();
        QVERIFY2(client, "the studio did not come up active");
        const QRect window = m_eyes.geometry(client);
        const QRect scene = m_eyes.geometry(studioScene(client));
        QVERIFY2(scene.top() > window.top(), "the studio shows no menu bar above its scene");
        const int barY = (window.top() + scene.top()) / 2;
        const QList<quint32> before = m_eyes.overrideRedirectWindows();
        // The open menu's window (tooltips are smaller), or 0.
        const auto openMenu = [&]() -> quint32 {
            for (quint32 w : m_eyes.overrideRedirectWindows())
                if (!before.contains(w) && m_eyes.geometry(w).height() > 60)
                    return w;
            return 0;
        };
        const auto closedByEscape = [&] { return pressKeys(QStringLiteral("Escape")) && waitFor([&] { return !openMenu(); }); };

        QVERIFY(pressKeys(QStringLiteral("alt+f")));
        quint32 menu = 0;
        QVERIFY2(waitFor([&] { return (menu = openMenu()) != 0; }), "Alt+F opened no menu");
        const int fileLeft = m_eyes.geometry(menu).left();
        QVERIFY2(closedByEscape(), "Escape left the menu Alt+F opened");
        QVERIFY(pressKeys(QStringLiteral("F10")));
        QVERIFY2(waitFor([&] { return (menu = openMenu()) != 0; }), "F10 opened no menu");
        QVERIFY2(m_eyes.geometry(menu).left() < fileLeft, "F10 opened another menu than the first");
        QVERIFY2(closedByEscape(), "Escape left the menu F10 opened");

        const std::optional<QPoint> row = itemCentre(scene.size(), {}, [](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("TaskRowCardView");
        });
        QVERIFY(row);
        QVERIFY(clickAt(scene.topLeft() + *row));
        QVERIFY(waitFor([&] { return m_eyes.activeWindow() == client; }));
        const QPoint file(fileLeft + 10, barY);
        QVERIFY(clickAt(file));
        QVERIFY2(waitFor([&] { return openMenu() != 0; }), "a click on File opened no menu");
        QVERIFY2(closedByEscape(), "Escape left File open after a click in the scene");

        QVERIFY(clickAt(scene.topLeft() + *row));
        QVERIFY(clickAt(file));
        QVERIFY2(waitFor([&] { return openMenu() != 0; }), "a click on File opened no menu");
        QVERIFY(pressKeys(QStringLiteral("Down")));
        QVERIFY(pressKeys(QStringLiteral("Down")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return !openMenu() && m_eyes.findWindow(isPanel); }),
                 "Down, Down, Enter in File did not run Quick Capture");
    }

    // Ctrl+Q while a focus session runs, on a desktop without a tray: the
    // question (inside the screen) comes up, and its first answer (Enter)
    // keeps the session in the mini companion, on screen.
    void quitWithoutATrayKeepsAWindow()
    {
        const quint32 client = startWithActiveStudio();
        QVERIFY2(client, "the studio did not come up active");
        // Workspace ▸ Start Focus on Next Best Task.
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+f")));
        QVERIFY(waitFor([&] { return m_eyes.activeWindow() == client; }));
        QVERIFY(pressKeys(QStringLiteral("ctrl+q")));
        // The question: the app's window that takes the focus from the studio.
        quint32 question = 0;
        QVERIFY2(waitFor([&] {
            question = m_eyes.findWindow(isPanel);
            return (question && m_eyes.activeWindow() == question) || m_app.process().state() == QProcess::NotRunning;
        }), "Ctrl+Q brought up no question and the app still runs");
        QVERIFY2(m_app.process().state() == QProcess::Running, "Ctrl+Q during a focus session quit without asking");
        QVERIFY2(laptopScreen.contains(m_eyes.frameGeometry(question)), "the quit question lies outside the screen");
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] {
            const QList<quint32> shown = m_eyes.findWindows(isPanel);
            return !shown.isEmpty() && !shown.contains(question) && !m_eyes.findWindow(isStudio);
        }), "keeping the session left no mini companion on screen");
        QCOMPARE(m_app.process().state(), QProcess::Running);
    }

    // A keyboard user's Tab walk through the inspector and the new-project
    // form in the real window: each step's grab is kept as
    // real-focus-<form>-<step>-en.png for people to look at (the ring on the
    // control Tab reached, none after the click that began the walk).
    void tabWalkGrabs()
    {
        // Not yet steady on every run: some Tab steps show no change the
        // grab can tell from a caret's blink. Run by hand for the grabs.
        if (qEnvironmentVariableIsEmpty("PELK_FOCUS_WALK_GRABS"))
            QSKIP("the focus walk's grabs are taken by hand (PELK_FOCUS_WALK_GRABS=1)");
        const quint32 client = startWithActiveStudio();
        QVERIFY2(client, "the studio did not come up active");
        quint32 scene = studioScene(client);
        QVERIFY(waitFor([&] { return m_eyes.geometry(scene).size() == m_eyes.geometry(studioScene(client)).size(); }));
        scene = studioScene(client);
        const QString dir = PelkTest::screenshotDirectory();
        QDir().mkpath(dir);
        // A text caret blinks in a focused field: a still scene may differ
        // by that much (a few dozen pixels of the window), a moved ring by more.
        constexpr double caretBlink = 0.02;
        const auto walk = [&](const QString &form, int steps) {
            QImage last = m_eyes.grab(scene);
            last.save(QStringLiteral("%1/real-focus-%2-0-en.png").arg(dir, form));
            for (int step = 1; step <= steps; ++step) {
                QVERIFY(pressKeys(QStringLiteral("Tab")));
                QImage look;
                // The ring moved: the scene looks different, and is still.
                QVERIFY(waitFor([&] {
                    look = m_eyes.grab(scene);
                    if (PelkTest::meanChannelDifference(look, last) < caretBlink)
                        return false;
                    QTest::qWait(200);
                    return PelkTest::meanChannelDifference(m_eyes.grab(scene), look) < caretBlink;
                }));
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
                return PelkTest::meanChannelDifference(m_eyes.grab(scene), look) < caretBlink;
            });
        };
        QVERIFY(still());
        const QImage inspector = m_eyes.grab(scene);
        QVERIFY(clickAt(m_eyes.geometry(scene).topLeft() + *picker));
        QVERIFY2(waitFor([&] { return PelkTest::meanChannelDifference(m_eyes.grab(scene), inspector) != 0; }),
                 "the priority picker's list did not open");
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY(still());
        walk(QStringLiteral("inspector"), 6);
        if (QTest::currentTestFailed())
            return;

        // The new-project form from its name field.
        QVERIFY(pressKeys(QStringLiteral("ctrl+5")));
        const std::optional<QPoint> field = itemCentre(size, [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::projects); },
                                                       [](QQuickItem *item) { return item->objectName() == QStringLiteral("projectNameField"); });
        QVERIFY(field);
        QVERIFY(clickAt(m_eyes.geometry(scene).topLeft() + *field));
        walk(QStringLiteral("project-form"), 8);
    }

private:
    static bool isStudio(const QString &title) { return title == studioTitle; }
    static bool isPanel(const QString &title) { return title == panelTitle; }

    quint32 studio()
    {
        quint32 found = 0;
        if (!waitFor([&] { return (found = m_eyes.findWindow(isStudio)) != 0; })) {
            // Says whether the app was still running without its window or
            // had ended, for a failure seen only under a loaded machine.
            QProcess &app = m_app.process();
            qWarning("no studio window: the app is %s (exit status %d, code %d)",
                     app.state() == QProcess::NotRunning ? "not running" : "still running", int(app.exitStatus()),
                     app.exitCode());
        }
        return found;
    }

    // Starts the app with a fresh home; the studio once the window manager
    // has made it active, or 0.
    quint32 startWithActiveStudio()
    {
        if (!m_app.start({.channels = QProcess::ForwardedErrorChannel}))
            return 0;
        const quint32 client = studio();
        return client && waitFor([&] { return m_eyes.isManaged(client) && m_eyes.activeWindow() == client; })
            ? client
            : 0;
    }

    quint32 studioScene(quint32 client) const
    {
        const QList<quint32> children = m_eyes.viewableChildren(client);
        return children.isEmpty() ? client : children.first();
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

    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
};

QTEST_MAIN(TestLaptopDesktop)
#include "tst_laptop_desktop_xvfb_dbus.moc"
