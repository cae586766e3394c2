// The studio window, the panels and the tray item, offscreen on the demo
// fixture and one made-up 1440 x 900 screen.

#include "ShellFixture.h"

#include "controllers/FloatingMiniTaskPanelController.h"
#include "controllers/MenuBarTaskController.h"
#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"
#include "presenters/TaskDockedFocusCardPresenter.h"
#include "presenters/TaskMiniCompanionPresenter.h"

#include "PelkViewHarness.h"
#include "SavedWindowFrame.h"
#include "TestSupport.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QMainWindow>
#include <QPainter>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

#include <cmath>

using PelkTest::ShellFixture;
using namespace std::chrono_literals;

// Drives the desktop shell's windows, panels and tray item through their controllers and checks
// what they show, store and send. A test of a window builds its own ShellFixture, puts screens,
// settings or saved frames in place, and only then calls launch(), because placement reads them
// there. Controllers are then reached through the fixture's delegate, and results are read back
// from the view model, the workspace store, the settings file or the recorded sibling commands.
// Time that matters to debouncing and countdowns is advanced by hand through the fixture's timers,
// while focus and visibility changes are waited for. Slots ending in _data supply the rows of the
// slot they are named after.
class TestShellWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tray's icon composed over a panel of each colour, at the sizes
    // trays ask: at least a sixth of it stands apart from the panel by the
    // 3:1 contrast asked of graphics, so its shape reads on Xfce's light
    // panel as on a dark one. Grabs (eight times enlarged):
    // tray-icon-<panel>.png.
    void trayIconReadsOnLightAndDarkPanels_data()
    {
        QTest::addColumn<QColor>("panel");
        QTest::newRow("light") << QColor(0xF2, 0xF2, 0xF2);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("grey") << QColor(0x88, 0x88, 0x88);
        QTest::newRow("dark") << QColor(0x2B, 0x2B, 0x2B);
        QTest::newRow("black") << QColor(Qt::black);
    }
    // Counts the pixels of the composed picture whose contrast with the bare panel colour reaches
    // 3:1. Transparent parts of the icon show the panel itself, give a ratio of 1 and so count
    // against it.
    void trayIconReadsOnLightAndDarkPanels()
    {
        QFETCH(QColor, panel);
        // Relative luminance as WCAG defines it: each sRGB channel is made linear first, then
        // weighted, with green counting most. Comparing raw channel values would misjudge mid
        // greys, which are much darker in linear light than their numbers suggest.
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double panelLuminance = luminance(panel);
        for (const int pixels : {16, 22, 24, 32}) {
            const QIcon icon = MenuBarTaskController::badgedIcon(MenuBarTaskController::applicationIcon(), QString(), pixels);
            // An opaque format filled with the panel colour, so that the icon's alpha is blended
            // here just as it would be on a real panel.
            QImage shown(pixels, pixels, QImage::Format_RGB32);
            shown.fill(panel);
            QPainter painter(&shown);
            // A QIcon may hand out a pixmap smaller than the size asked for, so it is scaled to
            // the exact size. Otherwise part of the square would stay bare panel and the count
            // would be too low.
            painter.drawImage(0, 0, icon.pixmap(pixels).toImage().scaled(pixels, pixels));
            painter.end();
            int apart = 0;
            for (int y = 0; y < pixels; ++y)
                for (int x = 0; x < pixels; ++x) {
                    const double l = luminance(shown.pixelColor(x, y));
                    // The lighter of the two goes on top, so the ratio is at least 1 whichever
                    // side the pixel lies on. Grey is the hardest row: 0x88 has a luminance of
                    // about 0.246, so a pixel must be above about 0.84 or below about 0.05 to
                    // count.
                    const double ratio = (std::max(l, panelLuminance) + 0.05) / (std::min(l, panelLuminance) + 0.05);
                    apart += ratio >= 3.0 ? 1 : 0;
                }
            // One sixth in whole numbers, without division: at 16 px, 43 of 256 pixels are enough
            // (258 >= 256) and 42 are not (252).
            QVERIFY2(apart * 6 >= pixels * pixels,
                     qPrintable(QStringLiteral("at %1 px only %2 of %3 pixels stand apart from the panel")
                                    .arg(pixels).arg(apart).arg(pixels * pixels)));
            // One picture per panel is enough for people to look at, so only the 22 px size is
            // saved, under the row's name.
            if (pixels == 22) {
                const QString dir = PelkTest::screenshotDirectory();
                QDir().mkpath(dir);
                shown.scaled(pixels * 8, pixels * 8).save(QStringLiteral("%1/tray-icon-%2.png").arg(dir, QString::fromLatin1(QTest::currentDataTag())));
            }
        }
    }

    // Checks that a burst of moves or resizes is recorded once, after 140 ms without a further
    // change. The fixture's timers are advanced by hand, so the limit can be tested to the
    // millisecond.
    void studioMovesSettleIntoOneFrame()
    {
        ShellFixture shell;
        shell.launch();
        TaskStudioWindowController *studio = shell.delegate().studioWindowController();
        QVERIFY(studio->isVisible());
        QCOMPARE(studio->window()->windowTitle(), QStringLiteral("PelkTask — by QuespoOn"));
        QCOMPARE(studio->window()->size(), QSize(1320, 820));
        QCOMPARE(studio->window()->minimumSize(),
                 QSize(TaskStudioWindowController::minimumWidth, TaskStudioWindowController::minimumHeight));
        // The frame is already published at launch, before anything has moved.
        QCOMPARE(shell.viewModel().liveStudioWindowFrame(), std::optional<QRectF>(studio->currentFrame()));

        // The spy is created after launch so that only the moves below are counted.
        QSignalSpy recorded(studio, &TaskStudioWindowController::frameRecorded);
        studio->window()->move(100, 80);
        shell.studio().timers().advance(30ms);
        studio->window()->move(120, 90);
        shell.studio().timers().advance(30ms);
        studio->window()->move(140, 100);
        // The moves come at 0, 30 and 60 ms, and this step ends at 100 ms. Only 40 ms have passed
        // since the last move, so nothing may be recorded yet.
        shell.studio().timers().advance(40ms);
        QCOMPARE(recorded.size(), 0);
        // Now 180 ms have passed since the last move. One record for three moves shows that each
        // move restarts the wait instead of queueing a record of its own.
        shell.studio().timers().advance(140ms);
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(shell.viewModel().liveStudioWindowFrame()->topLeft(), QPointF(140, 100));

        // A resize settles the same way: X11 has no end of a live resize.
        studio->window()->resize(1200, 700);
        // One millisecond short of the delay: the count must still be the one from the moves. The
        // next single millisecond completes 140 and brings the second record.
        shell.studio().timers().advance(139ms);
        QCOMPARE(recorded.size(), 1);
        shell.studio().timers().advance(1ms);
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(studio->window()->size(), QSize(1200, 700));
        QCOMPARE(shell.viewModel().liveStudioWindowFrame(), std::optional(studio->currentFrame()));

        // The live status carries the frame the sibling drops its timer on.
        QFile status(shell.studio().liveStatusPath());
        // Only the presence of the key is checked here; the value of the frame was compared
        // through the view model above.
        QVERIFY(status.open(QIODevice::ReadOnly));
        QVERIFY(status.readAll().contains("\"studioWindowFrame\""));
    }

    // Keys with Super held are the desktop's: where the app holds no
    // quick-capture key (a Wayland session, a refused grab) Alt+Super+T
    // reaches whichever window of the app has the keyboard, and its letter
    // must land in none of their fields.
    void superChordsTypeNothing_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        // Four surfaces by four chords. The row with T alone is the control: it proves that keys
        // do reach that field, so an empty text in the other rows means the chord was ignored and
        // not that the key went astray.
        for (const char *surface : {"studio", "quick capture", "mini", "glance"}) {
            const QString name = QString::fromLatin1(surface);
            QTest::addRow("%s: Alt+Super+T", surface) << name << int(Qt::AltModifier | Qt::MetaModifier) << QString();
            QTest::addRow("%s: Super+T", surface) << name << int(Qt::MetaModifier) << QString();
            QTest::addRow("%s: Shift+Super+T", surface) << name << int(Qt::ShiftModifier | Qt::MetaModifier) << QString();
            QTest::addRow("%s: T alone", surface) << name << int(Qt::NoModifier) << QStringLiteral("t");
        }
    }

    // Opens the named surface, puts the focus in its text field, sends one key to the window and
    // compares the field's text with the row.
    void superChordsTypeNothing()
    {
        QFETCH(QString, surface);
        QFETCH(int, modifiers);
        ShellFixture shell;
        shell.launch();
        QWindow *window = nullptr;
        QQuickItem *field = nullptr;
        if (surface == u"studio") {
            TaskStudioWindowController *studio = shell.delegate().studioWindowController();
            window = studio->scene();
            field = studio->root()->findChild<QQuickItem *>(QStringLiteral("searchField"));
        } else if (surface == u"quick capture") {
            QuickCapturePanelController *capture = shell.delegate().quickCaptureController();
            capture->show();
            window = capture->panel();
            field = capture->root()->findChild<QQuickItem *>(QStringLiteral("captureField"));
        } else if (surface == u"mini") {
            FloatingMiniTaskPanelController *mini = shell.delegate().miniCompanionController();
            mini->show();
            window = mini->panel();
            field = mini->root()->findChild<QQuickItem *>(QStringLiteral("miniQuickAddField"));
        } else {
            // The remaining surface, "glance", is the tray's popover. Its root may be null, in
            // which case the field stays null and the check below fails with a message instead of
            // a crash.
            MenuBarTaskController *tray = shell.delegate().menuBarController();
            tray->togglePopover();
            window = tray->popover();
            field = tray->popoverRoot() ? tray->popoverRoot()->findChild<QQuickItem *>(QStringLiteral("popoverQuickAddField"))
                                        : nullptr;
        }
        QVERIFY(window);
        QVERIFY(field);
        // The panels are windows of their own and must be active before their field can take the
        // keyboard. The studio's scene gets its key event directly.
        if (surface != u"studio") {
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        field->forceActiveFocus();
        // Without this check a field that never got the focus would stay empty and pass the Super
        // rows for the wrong reason.
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_T, Qt::KeyboardModifiers(modifiers));
        // QTEST compares with the current row's "typed" column itself, which is why that column is
        // not fetched above.
        QTEST(field->property("text").toString(), "typed");
    }

    // Closing hides the window and withdraws its live frame, but the controller stays alive. The
    // frame must outlast the delegate too, so a second one is created and launched on the same
    // fixture.
    void studioComesBackWhereItWasLeft()
    {
        ShellFixture shell;
        shell.launch();
        TaskStudioWindowController *studio = shell.delegate().studioWindowController();
        studio->window()->setGeometry(200, 150, 1100, 700);
        studio->window()->close();
        QVERIFY(!studio->isVisible());
        // An empty optional tells readers of the live frame that no studio window is on screen.
        QVERIFY(!shell.viewModel().liveStudioWindowFrame());
        QVERIFY(shell.delegate().studioWindowController());

        // A later run restores the frame from the settings file.
        shell.createDelegate();
        shell.launch();
        // The controller is asked for again because the pointer above came from the earlier
        // delegate. geometry() leaves out the window decoration, as setGeometry() did, so the two
        // can be compared exactly.
        QCOMPARE(shell.delegate().studioWindowController()->window()->geometry(), QRect(200, 150, 1100, 700));
    }

    // A laptop's screen with a bottom panel, smaller than the studio's
    // default size: it opens inside the available area, frame included,
    // shrunk to it.
    void studioOpensInsideALaptopScreen()
    {
        // The second rectangle is the available area: 24 pixels at the bottom belong to the panel.
        // The screens are set before launch() because the studio is placed during it.
        ShellFixture shell;
        shell.screens = {{{QRectF(0, 0, 1366, 768), QRectF(0, 0, 1366, 744)}}, 0};
        shell.launch();
        const QMainWindow *window = shell.delegate().studioWindowController()->window();
        // Placed again once the frame is known (2 pixels a side here).
        QVERIFY(QRect(0, 0, 1366, 744).contains(window->frameGeometry()));
        // Only the height has to give way: the default 820 is more than 744, while the default
        // width of 1320 fits into 1366 with its frame.
        QCOMPARE(window->frameGeometry().height(), 744);
        QCOMPARE(window->width(), TaskStudioWindowController::defaultWidth);
    }

    // A frame saved on a screen far wider than the laptop's, which Qt's own
    // restore refuses (also when its monitor is gone): it is still the frame
    // the studio comes back to, fitted inside the available area (so it
    // spans the screen's width, where a first start opens at the default
    // size); maximised, it comes back maximised. A settings value that is no
    // frame gives the default.
    void studioFitsAFrameSavedOnALargerScreen_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("spansTheWidth");
        QTest::addColumn<bool>("maximized");
        // The decorations are 1 pixel at each side, 20 at the top and 5 at the bottom: 1800 + 2 =
        // 1802 wide and 950 + 25 = 975 high.
        const QRect frame(60, 40, 1802, 975);
        const QRect client(61, 60, 1800, 950);
        QTest::newRow("saved on a wider screen") << PelkTest::savedWindowFrame(frame, client, 0, 4000) << true << false;
        QTest::newRow("on a monitor since unplugged")
            << PelkTest::savedWindowFrame(frame.translated(3000, 0), client.translated(3000, 0), 1, 4000) << true << false;
        // A maximised window is not measured, so the width flag of this row is never looked at.
        QTest::newRow("maximised there") << PelkTest::savedWindowFrame(frame, client, 0, 4000, true) << false << true;
        QTest::newRow("no frame") << QByteArray("not a frame") << false << false;
    }
    // Writes the saved bytes into the settings file, launches on the laptop screen and checks the
    // frame the studio ends up with.
    void studioFitsAFrameSavedOnALargerScreen()
    {
        QFETCH(QByteArray, saved);
        QFETCH(bool, spansTheWidth);
        QFETCH(bool, maximized);
        ShellFixture shell;
        shell.screens = {{{QRectF(0, 0, 1366, 768), QRectF(0, 0, 1366, 744)}}, 0};
        // The temporary QSettings writes its value to disk when it is destroyed at the end of this
        // statement, so the file is complete before launch() reads it.
        QSettings(shell.studio().home() + QStringLiteral("/config/studio.ini"), QSettings::IniFormat)
            .setValue(TaskStudioWindowController::frameSettingsKey(), saved);
        shell.launch();
        const QMainWindow *window = shell.delegate().studioWindowController()->window();
        QCOMPARE(window->isMaximized(), maximized);
        if (maximized)
            return; // the offscreen platform maximises to a screen of its own
        const QRect frame = window->frameGeometry();
        QVERIFY2(QRect(0, 0, 1366, 744).contains(frame),
                 qPrintable(QStringLiteral("the studio's frame lies at %1,%2 %3 x %4")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // A saved frame 1802 wide is cut to the screen's 1366, decoration included. Bytes that are
        // no frame lead to the default client width, which is narrower, so the two outcomes cannot
        // be confused.
        if (spansTheWidth)
            QCOMPARE(frame.width(), 1366);
        else
            QCOMPARE(window->width(), TaskStudioWindowController::defaultWidth);
    }

    // A timer docked inside the app needs a window to live in. The rows differ in whether the mini
    // panel is still there to hold it when the studio closes.
    void closingTheStudio_data()
    {
        QTest::addColumn<bool>("miniShown");
        QTest::addColumn<bool>("undocked");
        QTest::newRow("mini panel hidden: the timer is sent out") << false << true;
        QTest::newRow("mini panel shown: it stays") << true << false;
    }
    // Docks the sibling's timer in the studio, closes the studio and checks both the command sent
    // to the sibling and the docked state kept here, which must agree.
    void closingTheStudio()
    {
        QFETCH(bool, miniShown);
        QFETCH(bool, undocked);
        ShellFixture shell;
        shell.launch();
        shell.delegate().handleSuiteCommand(shell.command(PelkSuiteCommandKind::taskDockFocusHUD, QStringLiteral("studio")));
        if (miniShown)
            shell.delegate().miniCompanionController()->show();
        // Shown through its controller and not through the delegate's showStudio(), which hides
        // the mini panel that the second row needs on screen.
        shell.delegate().studioWindowController()->show();
        shell.delegate().studioWindowController()->window()->close();

        const QList<PelkSuiteCommandKind> sent = shell.studio().commandSender->kinds();
        // Counted rather than merely looked for, so that a second undock command for one close
        // would fail as well.
        QCOMPARE(sent.count(PelkSuiteCommandKind::focusUndockFromTask), undocked ? 1 : 0);
        // No payload means no drop position is sent. Closing the mini panel does send one, as
        // miniPanelSizesAndUndocking shows.
        if (undocked)
            QCOMPARE(shell.studio().commandSender->calls.last().payload, std::nullopt);
        QCOMPARE(shell.viewModel().focusBridge()->isFocusDockedInside(), !undocked);
    }

    // Here the countdown is the app's own and not the sibling's, so closing the studio must
    // neither stop it nor end the program; the user is told by a toast.
    void closingWithTheTimerRunningTellsWhereItWent()
    {
        ShellFixture shell;
        shell.launch();
        shell.viewModel().focusBridge()->startStandaloneTimer(std::nullopt, QStringLiteral("Deep work"), 25,
                                                               shell.viewModel().workspace().settings);
        shell.delegate().studioWindowController()->window()->close();
        QCOMPARE(shell.viewModel().toastMessageText(), QStringLiteral("Focus timer continues safely in the system tray."));
        QVERIFY(shell.viewModel().focusBridge()->isStandaloneTimerRunning());
        // The fixture counts requests to quit, so zero means the app stays in the tray.
        QCOMPARE(shell.exits, 0);
    }

    // The panel is 318 x 356. Below the timer it keeps 12 pixels: 178 + 122 + 12 = 312. Above it
    // keeps 14: 600 - 356 - 14 = 230, and likewise 578 gives 208.
    void miniPanelPlacement_data()
    {
        // The sibling stores its timer's top-left corner in Qt global
        // coordinates (y down), used as stored: on the 900-high screen a
        // 122-high timer at 178 leaves room below it, one at 600 does not.
        QTest::addColumn<std::optional<QPointF>>("saved");
        QTest::addColumn<std::optional<QPointF>>("timer");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("nothing saved, timer high") << std::optional<QPointF>() << std::optional(QPointF(1000, 178))
                                                   << QPointF(1000, 312);
        QTest::newRow("nothing saved, timer low") << std::optional<QPointF>() << std::optional(QPointF(1000, 578))
                                                  << QPointF(1000, 208);
        QTest::newRow("stored 600 is low on the screen") << std::optional<QPointF>()
                                                         << std::optional(QPointF(1000, 600)) << QPointF(1000, 230);
        // With neither a position nor a timer the panel goes to the right side: 1096 + 318 = 1414,
        // which leaves 26 pixels to the edge of the 1440 wide screen.
        QTest::newRow("nothing saved, no timer") << std::optional<QPointF>() << std::optional<QPointF>()
                                                 << QPointF(1096, 191);
        QTest::newRow("saved far away: snaps") << std::optional(QPointF(5000, 5000)) << std::optional<QPointF>()
                                               << QPointF(1096, 191);
        // A panel at y 200 would cover the timer, which spans 178 to 300, so the saved position is
        // dropped and the panel goes below the timer, taking its x as well.
        QTest::newRow("saved on the timer: snaps") << std::optional(QPointF(1010, 200)) << std::optional(QPointF(1000, 178))
                                                   << QPointF(1000, 312);
        // Partly off the screen is corrected and not discarded: 1440 - 318 = 1122 and 900 - 356 =
        // 544 put the panel flush into the corner. Compare the row with 5000, which is wholly off
        // the screen and snaps.
        QTest::newRow("saved past the bottom-right corner: moved inside")
            << std::optional(QPointF(1300, 700)) << std::optional<QPointF>() << QPointF(1122, 544);
        QTest::newRow("saved elsewhere: kept") << std::optional(QPointF(300, 400)) << std::optional(QPointF(1000, 178))
                                               << QPointF(300, 400);
    }
    // Stores the timer's corner in the sibling's settings and the panel's in the workspace, both
    // before launch, then shows the panel and compares its position on screen, in the live frame
    // and in the stored file.
    void miniPanelPlacement()
    {
        QFETCH(std::optional<QPointF>, saved);
        QFETCH(std::optional<QPointF>, timer);
        QFETCH(QPointF, expected);
        ShellFixture shell;
        FocusSettings focus = shell.studio().focusStorage().loadSettings();
        // Both coordinates are set or both are cleared, so a row without a timer leaves no half
        // position behind from the demo fixture.
        focus.hudOriginX = timer ? std::optional(timer->x()) : std::nullopt;
        focus.hudOriginY = timer ? std::optional(timer->y()) : std::nullopt;
        shell.studio().focusStorage().saveSettings(focus);
        shell.viewModel().updateSettings([&](TaskWorkspaceSettings &s) {
            s.miniPanelOriginX = saved ? std::optional(saved->x()) : std::nullopt;
            s.miniPanelOriginY = saved ? std::optional(saved->y()) : std::nullopt;
        });
        shell.launch();
        FloatingMiniTaskPanelController *mini = shell.delegate().miniCompanionController();
        mini->show();
        QCOMPARE(QPointF(mini->panel()->position()), expected);
        QCOMPARE(mini->panel()->size(), QSize(318, 356));
        QCOMPARE(shell.viewModel().liveMiniPanelFrame(), std::optional(QRectF(expected, QSizeF(318, 356))));
        // A snap is saved as the panel's position, in the workspace file.
        const TaskWorkspaceSettings stored = shell.studio().store().loadWorkspace(false).settings;
        QCOMPARE(QPointF(*stored.miniPanelOriginX, *stored.miniPanelOriginY), expected);
        QVERIFY(mini->panel()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // A dynamic property that Qt's platform code reads when it shows a window: the panel
        // appears without taking the keyboard from the window in use.
        QVERIFY(mini->panel()->property("_q_showWithoutActivating").toBool());
    }

    // The height follows the mode (64 compact, 356 normal, 438 with a docked timer) while the
    // top-left corner stays put, so the panel grows and shrinks downwards. After that it checks
    // when hiding the panel sends the timer out.
    void miniPanelSizesAndUndocking()
    {
        ShellFixture shell;
        shell.launch();
        FloatingMiniTaskPanelController *mini = shell.delegate().miniCompanionController();
        mini->show();
        const QPoint origin = mini->panel()->position();
        mini->toggleCompactMode();
        QCOMPARE(mini->panel()->geometry(), QRect(origin, QSize(318, 64)));
        mini->toggleCompactMode();
        QCOMPARE(mini->panel()->geometry(), QRect(origin, QSize(318, 356)));

        shell.viewModel().focusBridge()->dockPelkFocusInside(QStringLiteral("mini"));
        // Docking adds 82 pixels to the normal height for the timer's card: 356 + 82 = 438.
        QCOMPARE(mini->panel()->geometry(), QRect(origin, QSize(318, 438)));
        // The studio hides the panel with the docked timer kept.
        shell.delegate().showStudio();
        QVERIFY(!mini->isVisible());
        // The studio is there to hold the timer, so nothing may be sent to the sibling.
        QVERIFY(shell.studio().commandSender->kinds().isEmpty());

        // Closing the panel itself, with the studio gone, sends the timer out
        // 73 above the panel's top centre.
        mini->show();
        // With the studio still visible the timer would have a place to stay, so it is hidden
        // before the panel is closed.
        shell.delegate().studioWindowController()->hide();
        // Taken before the close request, since the expected drop point is worked out from where
        // the panel stood.
        const QRect frame = mini->panel()->geometry();
        QVERIFY(mini->presenter());
        Q_EMIT mini->presenter()->closeRequested();
        QVERIFY(!mini->isVisible());
        QCOMPARE(shell.studio().commandSender->calls.size(), 1);
        // 159 is half the panel's width of 318. The payload holds decimal numbers as text: a panel
        // at 1096,191 would send "1255.0,118.0".
        QCOMPARE(shell.studio().commandSender->calls.first().payload,
                 std::optional(QStringLiteral("%1.0,%2.0").arg(frame.x() + 159).arg(frame.y() - 73)));
        QVERIFY(!shell.viewModel().liveMiniPanelFrame());
    }

    // The open checklist and the tearing-off state belong to one docking. They are changed on the
    // first card, which must be gone after undocking, and the second card must start without them.
    void eachDockingStartsAFreshCard()
    {
        ShellFixture shell;
        shell.launch();
        FloatingMiniTaskPanelController *mini = shell.delegate().miniCompanionController();
        mini->show();
        // Looks the card up anew at each call, because undocking removes it and a kept pointer
        // would dangle. It returns null while no card exists, which the waits below rely on.
        const auto card = [mini] { return mini->root()->findChild<TaskDockedFocusCardPresenter *>(QStringLiteral("dockedCardPresenter")); };
        TaskFocusBridgeCoordinator *bridge = shell.viewModel().focusBridge();
        bridge->dockPelkFocusInside(QStringLiteral("mini"));
        QTRY_VERIFY(card());
        card()->toggleChecklist();
        card()->ui()->setTearingOff(true);
        QVERIFY(card()->ui()->showSubtasks());

        bridge->undockPelkFocus(std::nullopt);
        QVERIFY(mini->isVisible());
        // The old card has to be gone before docking again; otherwise the next wait could find it
        // and the test would inspect the wrong one.
        QTRY_VERIFY(!card());
        bridge->dockPelkFocusInside(QStringLiteral("mini"));
        QTRY_VERIFY(card());
        QVERIFY(!card()->ui()->showSubtasks());
        QVERIFY(!card()->ui()->isTearingOff());
    }

    void miniPanelExpandsToTheStudio()
    {
        ShellFixture shell;
        // Set before launch, so that a studio visible at the end comes from the panel's request
        // and not from the start of the app.
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        shell.launch();
        shell.delegate().miniCompanionController()->show();
        QVERIFY(shell.delegate().miniCompanionController()->presenter());
        // Emitting the presenter's signal takes the same route as the panel's own control, without
        // depending on where that is drawn.
        Q_EMIT shell.delegate().miniCompanionController()->presenter()->expandFullStudioRequested();
        QVERIFY(!shell.delegate().miniCompanionController()->isVisible());
        QVERIFY(shell.delegate().studioWindowController()->isVisible());
    }

    // Follows the panel through toggle, hide, a second show and Escape, checking its place and
    // that no text is carried from one show to the next.
    void quickCapturePanel()
    {
        ShellFixture shell;
        shell.launch();
        QuickCapturePanelController *capture = shell.delegate().quickCaptureController();
        capture->toggle();
        QVERIFY(capture->isVisible());
        // Centred across the screen: (1440 - 620) / 2 = 410.
        QCOMPARE(capture->panel()->geometry(), QRect(410, 145, 620, 216));
        QVERIFY(capture->panel()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // A QPointer turns null when the item is destroyed. With a plain pointer the comparison
        // below could fail by chance if the new view were given the same address.
        QPointer<QQuickItem> first = capture->root();
        QVERIFY(first);

        // Typed text does not survive a hide: every show builds a fresh view.
        first->property("field").value<QObject *>()->setProperty("text", QStringLiteral("half typed"));
        capture->toggle();
        QVERIFY(!capture->isVisible());
        capture->show();
        QVERIFY(capture->root() != first.data());
        QCOMPARE(capture->root()->property("field").value<QObject *>()->property("text").toString(), QString());

        // Escape hides it.
        QVERIFY(QTest::qWaitForWindowExposed(capture->panel()));
        QTest::keyClick(capture->panel(), Qt::Key_Escape);
        QVERIFY(!capture->isVisible());
    }

    // The panel loses the keyboard to the studio with no press of the user's
    // since it showed, as when the window manager finishes an activation of
    // the studio asked just before the hot key: it asks for the keyboard back
    // and stays, with its text. Only once: lost again, it closes as it does
    // for a click elsewhere.
    void quickCaptureAsksForTheKeyboardBackOnce()
    {
        ShellFixture shell;
        shell.launch();
        // The native window handle exists only once the window has been created, so it is taken
        // after launch() and checked.
        QWindow *studio = shell.delegate().studioWindowController()->window()->windowHandle();
        QVERIFY(studio);
        QuickCapturePanelController *capture = shell.delegate().quickCaptureController();
        capture->show();
        // The panel must really have the keyboard first, or there would be nothing for it to lose.
        QVERIFY(QTest::qWaitForWindowActive(capture->panel()));
        capture->root()->property("field").value<QObject *>()->setProperty("text", QStringLiteral("half typed"));
        QSignalSpy hidden(capture, &QuickCapturePanelController::hidden);

        // Reports failure through its result, because a QVERIFY in here would leave only the
        // lambda and let the test run on.
        const auto studioTakesTheKeyboard = [&] {
            studio->requestActivate();
            if (!QTest::qWaitForWindowActive(studio))
                return false;
            // The panel looks once the events queued with the change are handled.
            QCoreApplication::sendPostedEvents();
            return true;
        };
        QVERIFY(studioTakesTheKeyboard());
        QVERIFY2(capture->isVisible(), "the panel closed instead of asking for the keyboard back");
        // Visible alone would not be enough: a panel that hid and came back would also be visible,
        // but it would have announced it.
        QCOMPARE(hidden.count(), 0);
        QCOMPARE(capture->root()->property("field").value<QObject *>()->property("text").toString(),
                 QStringLiteral("half typed"));

        // Given back (offscreen, no window manager answers the ask).
        capture->panel()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(capture->panel()));
        QVERIFY(studioTakesTheKeyboard());
        // Closing may take a few turns of the event loop, so it is waited for. The spy then shows
        // a single announcement over both losses.
        QVERIFY(QTest::qWaitFor([&] { return !capture->isVisible(); }, PelkTest::stateWaitMs));
        QCOMPARE(hidden.count(), 1);

        // A fresh show asks again.
        capture->show();
        QVERIFY(QTest::qWaitForWindowActive(capture->panel()));
        QVERIFY(studioTakesTheKeyboard());
        // The allowance of one ask belongs to a show and not to the controller, so it is available
        // again.
        QVERIFY(capture->isVisible());
        capture->hide();
    }

    // Types a whole line key by key, as a user would, and reads the result from the stored
    // workspace rather than from the view model, so that parsing and saving are both covered.
    void quickCaptureAddsATaskForToday()
    {
        ShellFixture shell;
        shell.launch();
        QuickCapturePanelController *capture = shell.delegate().quickCaptureController();
        capture->show();
        QVERIFY(QTest::qWaitForWindowActive(capture->panel()));
        for (char c : QByteArrayLiteral("Call the bank tomorrow 10:00 #Admin !2"))
            QTest::keyClick(capture->panel(), c);
        // Checked before Return, so that a lost key shows up here and not as a puzzling parse
        // result. The field still holds the raw line; the date, tag and priority marks are taken
        // out on submission.
        QCOMPARE(capture->root()->property("field").value<QObject *>()->property("text").toString(),
                 QStringLiteral("Call the bank tomorrow 10:00 #Admin !2"));
        QTest::keyClick(capture->panel(), Qt::Key_Return);
        QVERIFY(!capture->isVisible());
        const TaskWorkspaceSnapshot stored = shell.studio().store().loadWorkspace(false);
        const auto added = std::find_if(stored.tasks.begin(), stored.tasks.end(),
                                        [](const PelkTaskItem &t) { return t.title == QStringLiteral("Call the bank"); });
        // Finding the bare title proves that "tomorrow 10:00", "#Admin" and "!2" were removed from
        // it. It also guards the iterator used in the next check.
        QVERIFY(added != stored.tasks.end());
        QCOMPARE(added->status, TaskStatus::todo);
    }

    // Uses the controller's count of writes, since an unneeded write of the same text could not be
    // seen in the tool tip.
    void trayBadgeIsWrittenOnlyWhenItChanges()
    {
        ShellFixture shell;
        shell.launch();
        MenuBarTaskController *tray = shell.delegate().menuBarController();
        // The starting count: launch writes the badge exactly once, and later checks are relative
        // to it.
        const int writes = tray->titleWrites();
        QCOMPARE(writes, 1);
        QCOMPARE(tray->statusItem()->toolTip(), QStringLiteral("PelkTask ") + shell.viewModel().menuBarBadgeTitle());

        // Announcements that leave the text as it was write nothing.
        Q_EMIT shell.viewModel().menuBarBadgeTitleChanged();
        shell.viewModel().setActiveTab(TaskStudioTab::board);
        QCOMPARE(tray->titleWrites(), writes);

        // A task planned for today changes the text, so exactly one more write is due.
        shell.viewModel().quickAddTask(QStringLiteral("One more for today"), TaskStatus::todo, true);
        QCOMPARE(tray->titleWrites(), writes + 1);
        QCOMPARE(tray->statusItem()->toolTip(), QStringLiteral("PelkTask ") + shell.viewModel().menuBarBadgeTitle());

        // The built-in countdown rewrites it once a second, and only then.
        shell.viewModel().focusBridge()->startStandaloneTimer(std::nullopt, QStringLiteral("Deep work"), 25,
                                                               shell.viewModel().workspace().settings);
        // Taken after the timer has started, so that the write for the start itself is left out of
        // the three counted below.
        const int running = tray->titleWrites();
        QCOMPARE(tray->lastTitle(), QStringLiteral("\u23F1 25:00"));
        // Three seconds give three writes and 25:00 becomes 24:57.
        shell.studio().timers().advanceSeconds(3);
        QCOMPARE(tray->titleWrites(), running + 3);
        QCOMPARE(tray->lastTitle(), QStringLiteral("\u23F1 24:57"));
    }

    // The icon has room for a short number only. A plain count is drawn as it is, while a
    // countdown is drawn in minutes, rounded up: 12:04 gives 13, 1:05:00 gives 60 + 5 = 65, and
    // 0:09 still gives 1 instead of 0.
    void trayBadgeText_data()
    {
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("count") << "7" << "7";
        QTest::newRow("sibling countdown") << "🔥 12:04" << "13";
        QTest::newRow("built-in countdown") << "\u23F1 25:00" << "25";
        QTest::newRow("over an hour") << "\u23F1 1:05:00" << "65";
        QTest::newRow("last seconds") << "🔥 0:09" << "1";
    }
    void trayBadgeText()
    {
        QFETCH(QString, badge);
        QFETCH(QString, drawn);
        QCOMPARE(MenuBarTaskController::iconBadgeText(badge), drawn);
    }

    // Walks through the tray's menu and popover in one session, starting in Turkish. The order
    // matters: the popover must not exist before the first click, and Quit comes last because it
    // ends the delegate.
    void trayMenuAndPopover()
    {
        ShellFixture shell({.language = PelkLanguage::tr});
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        shell.launch();
        MenuBarTaskController *tray = shell.delegate().menuBarController();
        QStringList titles;
        for (QAction *action : tray->contextMenu()->actions())
            titles << action->text();
        // The empty string is the separator. It takes up an index, so quick capture is action 1
        // and Quit is action 3 below.
        QCOMPARE(titles, (QStringList{"Stüdyo", "Hızlı Görev Yakala…", QString(), "Çıkış"}));
        shell.viewModel().setLanguageCode(QStringLiteral("en"));
        titles.clear();
        // The actions are fetched again after the language change, so the check holds whether the
        // menu was relabelled or rebuilt.
        for (QAction *action : tray->contextMenu()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"Studio", "Quick Capture Task…", QString(), "Quit"}));

        tray->contextMenu()->actions().at(1)->trigger();
        QVERIFY(shell.delegate().quickCaptureController()->isVisible());

        // A click opens the popover, a second click closes it.
        QVERIFY(!tray->popover());
        Q_EMIT tray->statusItem()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(tray->popover() && tray->popover()->isVisible());
        QCOMPARE(tray->popover()->size(), QSize(340, 430));
        Q_EMIT tray->statusItem()->activated(QSystemTrayIcon::Trigger);
        // Hiding the popover and destroying it are both accepted as closed, here and in the checks
        // that follow.
        QVERIFY(!tray->popover() || !tray->popover()->isVisible());

        // Escape closes it, wherever its focus is.
        Q_EMIT tray->statusItem()->activated(QSystemTrayIcon::Trigger);
        // Waits until the popover is active, as the key below is meant for a window that has the
        // keyboard.
        QVERIFY(tray->popover() && QTest::qWaitForWindowActive(tray->popover()));
        QTest::keyClick(tray->popover(), Qt::Key_Escape);
        QVERIFY2(QTest::qWaitFor([&] { return !tray->popover() || !tray->popover()->isVisible(); }),
                 "Escape left the popover open");

        // Its Studio button closes it first.
        Q_EMIT tray->statusItem()->activated(QSystemTrayIcon::Trigger);
        // Calls the QML root's signal by name, which Qt allows for signals as for slots, so no
        // button has to be found and clicked.
        QMetaObject::invokeMethod(tray->popoverRoot(), "openStudioRequested");
        QVERIFY(!tray->popover() || !tray->popover()->isVisible());
        QVERIFY(shell.delegate().studioWindowController()->isVisible());

        // Quit from the tray takes the one way out.
        tray->contextMenu()->actions().at(3)->trigger();
        // The fixture counts the exit instead of ending the process, so the delegate can still be
        // asked whether it has terminated.
        QCOMPARE(shell.exits, 1);
        QVERIFY(shell.delegate().hasTerminated());
    }
};

// Provides main() with the application object and runs the slots in the order they are declared.
// The moc output is included after it because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestShellWindows)
#include "tst_shell_windows.moc"
