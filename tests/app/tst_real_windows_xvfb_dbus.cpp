// What a user sees: PelkTask as a real process on a private X server with a
// window manager (openbox), the demo workspace and the demo's moment
// (libfaketime), driven through XTEST. Each surface is read back from the X
// server and compared with the view harness drawing the same state at the
// same size: a window whose scene draws somewhere the screen never shows, or
// does not follow the window's size, differs from its design by far more
// than the renderers' antialiasing does. Every grab is saved as
// <screenshots>/real-<surface>-<language>.png for people to look at.
// The palette is driven by keys alone, right after start, as a new user
// would; a board card is dragged and the image under the pointer is read
// from its own window. One app start per language and renderer, and one
// more in which popup lists are picked from by mouse in the managed window
// (pickers, a prerequisite, the interface language) and the minimised
// studio is shown again from the tray's glance and the mini companion.

#include "AppProcessProbe.h"
#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include "controllers/TaskStudioWindowController.h"
#include "presenters/MainTaskStudioPresenter.h"
#include "localization/PelkLanguage.h"
#include "services/SharedProductivityStore.h"
#include "viewmodels/TaskStudioTab.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");

// Mean difference per channel a grab may show against the harness. Fonts,
// data and size are the same; what remains is antialiasing between the
// renderers and a clock that moved on by a few seconds. A white ground under
// the dark design gives about 150, a scene that kept its first size 40 and
// more.
constexpr double tolerance = 6.0;

using PelkTest::findItem;
using PelkTest::waitFor;
using PelkTest::xdotool;

bool press(const QString &keys)
{
    return PelkTest::runProcess(xdotool(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}).exitCode == 0;
}

bool type(const QString &text)
{
    return PelkTest::runProcess(xdotool(), {QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                                            QStringLiteral("20"), text})
               .exitCode
        == 0;
}

bool mouse(const QStringList &arguments)
{
    return PelkTest::runProcess(xdotool(), arguments).exitCode == 0;
}

bool clickAt(QPoint global)
{
    return PelkTest::runProcess(xdotool(), {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                            QStringLiteral("click"), QStringLiteral("1")})
               .exitCode
        == 0;
}

// The session's tray host, as a desktop with a system tray has one: the
// app's tray item registers with it, and a click on the item reaches the
// app as the host's Activate call.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
    // The bus name an item registered under, once one has.
    QString item() const { return m_items.isEmpty() ? QString() : m_items.last(); }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { m_items.append(service); }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList m_items;
};

struct Surface {
    QString name;        // screenshot name: real-<name>-<language>.png
    QUrl url;            // the view the harness draws
    std::function<void(TaskStudioViewModel &)> state; // the same state on the harness's view model
    QVariantMap properties = {};                      // a view of the kit's: its own properties, no view model
};

} // namespace

class TestRealWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = PelkTest::missingForWindowedApp(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(QFile::exists(PelkTest::appPath()));
        QVERIFY(m_eyes.isConnected());
        // ... and a system tray, there before the app asks for one.
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_tray,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        // A desktop as users have it: a window manager that frames, places
        // and maximises windows.
        QVERIFY2(m_windowManager.start([this] { return m_eyes.hasWindowManager(); }),
                 qPrintable(PelkTest::windowManagerCommand().first() + QStringLiteral(" did not take the screen")));
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_windowManager.stop();
    }

    void surfacesMatchTheirDesign_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("renderer");
        // The default is what a user gets (software drawing without a GPU);
        // OpenGL through Mesa is the path of a machine with one.
        for (const char *language : {"en", "tr"})
            for (const char *renderer : {"default", "opengl"})
                QTest::addRow("%s-%s", language, renderer) << QString::fromLatin1(language) << QString::fromLatin1(renderer);
    }

    void surfacesMatchTheirDesign()
    {
        QFETCH(QString, language);
        QFETCH(QString, renderer);
        const QString suffix = renderer == QStringLiteral("default") ? language : language + QLatin1Char('-') + renderer;
        QVERIFY(startApp(language, renderer));

        const quint32 client = waitForWindow([](const QString &title) { return title == studioTitle; });
        QVERIFY2(client, qPrintable(m_app.standardError()));
        // The window manager may place the window more than once at first.
        QVERIFY(waitForSettledGeometry(client));

        PelkTest::StudioFixture fixture(
            {.language = language == QStringLiteral("tr") ? PelkLanguage::tr : PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        const QUrl studio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));

        // The studio, tab by tab, through the menu's keys.
        const QList<std::pair<QString, TaskStudioTab>> tabs{
            {QStringLiteral("ctrl+2"), TaskStudioTab::board},     {QStringLiteral("ctrl+3"), TaskStudioTab::timebox},
            {QStringLiteral("ctrl+4"), TaskStudioTab::matrix},    {QStringLiteral("ctrl+5"), TaskStudioTab::projects},
            {QStringLiteral("ctrl+6"), TaskStudioTab::analytics}, {QStringLiteral("ctrl+comma"), TaskStudioTab::settings},
            {QStringLiteral("ctrl+1"), TaskStudioTab::today}};
        compareStudio(client, {QStringLiteral("studio-today"), studio, [](TaskStudioViewModel &) {}}, suffix, language);
        for (const auto &[keys, tab] : tabs) {
            QVERIFY(press(keys));
            const QString name = QStringLiteral("studio-") + tab.rawValue();
            compareStudio(client, {name, studio, [shown = tab](TaskStudioViewModel &m) { m.setActiveTab(shown); }}, suffix,
                          language);
        }

        // The palette sits on the window and has the keyboard, with no click
        // before: a text no row matches, Enter, and the task is stored.
        QVERIFY(press(QStringLiteral("ctrl+k")));
        compareStudio(client, {QStringLiteral("studio-palette"), studio,
                               [](TaskStudioViewModel &m) { m.setPresentingCommandPalette(true); }},
                      suffix, language);
        // Texts no row matches, the first task's row included once it is there.
        const QString first = QStringLiteral("Zqxjw one"), second = QStringLiteral("Wjxqz two");
        QVERIFY(type(first));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(waitForPaletteTask(first), "Enter in the palette stored nothing");
        // Escape closes it; opened again it has the keyboard again.
        QVERIFY(press(QStringLiteral("ctrl+k")));
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(press(QStringLiteral("ctrl+k")));
        QVERIFY(type(second));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(waitForPaletteTask(second),
                 qPrintable(QStringLiteral("the reopened palette stored nothing: ") + workspaceTitles().join(u',')));
        // One task each, Escape created none.
        QCOMPARE(workspaceTitles().count(first) + workspaceTitles().count(second), 2);
        // Back to the demo's workspace for the surfaces below, as another
        // process of the suite would write it.
        restoreWorkspace();

        // A board card dragged: under the pointer, the card as the board
        // draws it. The drag ends over the header, which takes no drop, and
        // Escape cancels it.
        QVERIFY(press(QStringLiteral("ctrl+2")));
        // The board is up, over the demo's workspace again.
        compareStudio(client, {QStringLiteral("studio-board"), studio,
                               [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::board); }},
                      suffix, language);
        // A board unlike its design has no card where the drag expects one.
        if (QTest::currentTestFailed())
            return;
        dragBoardCard(client, studio, suffix, language);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(press(QStringLiteral("ctrl+1")));

        // The shutdown sheet sits on the window and has the keyboard.
        QVERIFY(press(QStringLiteral("ctrl+shift+d")));
        compareStudio(client, {QStringLiteral("studio-shutdown"), studio,
                               [](TaskStudioViewModel &m) { m.setPresentingDailyShutdown(true); }},
                      suffix, language);
        QVERIFY(press(QStringLiteral("Escape")));
        // The sheet gone, so the badge's click lands on the badge.
        compareStudio(client, {QStringLiteral("studio-today"), studio, [](TaskStudioViewModel &) {}}, suffix, language);

        // The version sheet, from the badge beside the app's name, over the
        // app's own log.
        const auto plain = [](TaskStudioViewModel &) {};
        QVERIFY(clickItem(studioScene(client), studio, plain, language, {}, "PelkVersionBadgeButton"));
        const QString sheetTitle = language == QStringLiteral("tr") ? QStringLiteral("PelkTask · Sürüm & Loglar")
                                                                    : QStringLiteral("PelkTask · Version & Logs");
        const quint32 sheet = waitForWindow([&](const QString &title) { return title == sheetTitle; });
        QVERIFY(sheet);
        compareWindow(sheet,
                      {QStringLiteral("version-sheet"), QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVersionSheet.qml")), plain,
                       QVariantMap{{QStringLiteral("appName"), QVariant(QStringLiteral("PelkTask"))},
                                   {QStringLiteral("shortVersion"), QVariant(MainTaskStudioPresenter::shortVersion())},
                                   {QStringLiteral("buildNumber"), QVariant(MainTaskStudioPresenter::buildNumber())},
                                   {QStringLiteral("language"), QVariant(language)},
                                   {QStringLiteral("productPalette"), QVariant(QStringLiteral("deepCobalt"))},
                                   {QStringLiteral("logDirectory"),
                                    QVariant(QFileInfo(m_app.home().logPath()).path())}}},
                      suffix, language);
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(waitFor([&] { return !m_eyes.findWindow([&](const QString &t) { return t == sheetTitle; }); }));

        // The inspector opens on the task clicked in the Today queue.
        const QUuid clicked = clickFirstTodayTask(client, vm, studio);
        QVERIFY(!clicked.isNull());
        compareStudio(client, {QStringLiteral("studio-inspector"), studio,
                               [clicked](TaskStudioViewModel &m) { m.setSelectedTaskID(clicked); }},
                      suffix, language);

        // The content follows a resize and a maximise (the inspector stays open).
        const auto inspecting = [clicked](TaskStudioViewModel &m) { m.setSelectedTaskID(clicked); };
        QVERIFY(PelkTest::runProcess(xdotool(), {QStringLiteral("windowsize"), QString::number(client), QStringLiteral("1440"),
                                                 QStringLiteral("900")})
                    .exitCode
                == 0);
        QVERIFY(waitFor([&] { return m_eyes.geometry(client).width() == 1440; }));
        compareStudio(client, {QStringLiteral("studio-resized"), studio, inspecting}, suffix, language);
        compareSmallestStudio(client, studio, inspecting, suffix, language);
        if (QTest::currentTestFailed())
            return;
        m_eyes.maximise(client);
        QVERIFY2(waitFor([&] { return m_eyes.geometry(client).width() > 1440; }),
                 qPrintable(QStringLiteral("still %1x%2").arg(m_eyes.geometry(client).width()).arg(m_eyes.geometry(client).height())));
        compareStudio(client, {QStringLiteral("studio-maximised"), studio, inspecting}, suffix, language);

        // Quick capture, its own panel.
        QVERIFY(press(QStringLiteral("ctrl+n")));
        const quint32 capture = waitForWindow([](const QString &title) { return title == QStringLiteral("PelkTask"); });
        QVERIFY(capture);
        compareWindow(capture, {QStringLiteral("quick-capture"), QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskQuickCaptureView.qml")),
                                inspecting},
                      suffix, language);
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(waitFor([&] { return !panel(); }));

        // The mini companion in place of the studio, expanded, then collapsed
        // to its pill and back, then the studio again from its button.
        const QUrl mini(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml"));
        const auto expanded = [](TaskStudioViewModel &) {};
        const auto compact = [](TaskStudioViewModel &m) {
            m.mutateWorkspace(std::nullopt, std::nullopt, [](TaskWorkspaceSnapshot &w) { w.settings.miniPanelCompact = true; });
        };
        QVERIFY(press(QStringLiteral("ctrl+shift+m")));
        quint32 companion = 0;
        QVERIFY(waitFor([&] { return (companion = panel()) != 0; }));
        QVERIFY(waitFor([&] { return !m_eyes.findWindow([](const QString &t) { return t == studioTitle; }); }));
        compareWindow(companion, {QStringLiteral("mini-expanded"), mini, expanded}, suffix, language);
        const QSize expandedSize = m_eyes.geometry(companion).size();
        QVERIFY(clickItem(companion, mini, expanded, language, QStringLiteral("miniCollapseButton")));
        QVERIFY(waitFor([&] { return (companion = panel()) && m_eyes.geometry(companion).size() != expandedSize; }));
        compareWindow(companion, {QStringLiteral("mini-compact"), mini, compact}, suffix, language);
        QVERIFY(clickItem(companion, mini, compact, language, QStringLiteral("miniExpandButton")));
        QVERIFY(waitFor([&] { return (companion = panel()) && m_eyes.geometry(companion).size() == expandedSize; }));
        QVERIFY(clickItem(companion, mini, expanded, language, QStringLiteral("miniStudioButton")));
        quint32 shown = 0;
        QVERIFY(waitFor([&] { return (shown = m_eyes.findWindow([](const QString &t) { return t == studioTitle; })) != 0; }));
        // The window manager gives the studio the focus in its own time, late
        // on a busy machine: a popover opened before that loses the
        // activation to it and closes, as it should, before it is read back.
        QVERIFY2(waitFor([&] { return m_eyes.activeWindow() == shown; }), "the studio shown from the companion never became active");

        // The tray item's popover, opened as the tray host opens it.
        const quint32 popover = openGlance();
        QVERIFY2(popover, qPrintable(m_glanceProblem));
        quint32 glanceWindow = popover;
        compareWindow(glanceWindow,
                      {QStringLiteral("tray-popover"), QUrl(QStringLiteral("qrc:/PelkTask/Views/MenuBarTaskPopoverView.qml")), expanded},
                      suffix, language, [this] { return openGlance(); });

        m_app.stop();
    }

    // Popup lists in the managed window, by mouse as a user picks: a press
    // on an entry must choose it, not close the list under it. Then the
    // studio minimised and shown again from the tray's glance.
    void popupsTakeAClick()
    {
        const QString language = QStringLiteral("en");
        const QString suffix = QStringLiteral("en-popups");
        QVERIFY(startApp(language, QStringLiteral("default")));
        const quint32 client = waitForWindow([](const QString &title) { return title == studioTitle; });
        QVERIFY2(client, qPrintable(m_app.standardError()));
        QVERIFY2(waitFor([&] { return m_eyes.isManaged(client); }), "openbox does not manage the studio window");
        // Maximised: the controls below sit within the page without scrolling
        // it, and the lists still meet the window's bottom edge.
        m_eyes.maximise(client);
        QVERIFY(waitFor([&] {
            const QRect window = m_eyes.geometry(client), scene = m_eyes.geometry(studioScene(client));
            return window.width() > TaskStudioWindowController::defaultWidth && scene.width() == window.width()
                && scene.bottom() == window.bottom();
        }));
        const QUrl studio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
        // Settled where the window manager put it: the scene as designed.
        compareStudio(client, {QStringLiteral("studio-today"), studio, [](TaskStudioViewModel &) {}}, suffix, language);

        PelkTest::StudioFixture fixture({.language = PelkLanguage::en});
        const QUuid selected = clickFirstTodayTask(client, fixture.viewModel(), studio);
        QVERIFY(!selected.isNull());
        const auto inspecting = [selected](TaskStudioViewModel &m) { m.setSelectedTaskID(selected); };
        compareStudio(client, {QStringLiteral("studio-inspector"), studio, inspecting}, suffix, language);
        QVERIFY(taskField(selected, QStringLiteral("priority")) != QStringLiteral("medium"));
        QVERIFY(taskField(selected, QStringLiteral("status")) != QStringLiteral("review"));

        // The inspector's pickers.
        const auto entryTitled = [](const QString &title) {
            return [title](QQuickItem *item) { return item->inherits("QQuickText") && item->property("text").toString() == title; };
        };
        pickByMouse(client, studio, inspecting, language, QStringLiteral("priorityPicker"), entryTitled(QStringLiteral("P3 · Medium")));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitFor([&] { return taskField(selected, QStringLiteral("priority")) == QStringLiteral("medium"); }),
                 qPrintable(QStringLiteral("\"P3 · Medium\" clicked; the task's priority is still ")
                            + taskField(selected, QStringLiteral("priority"))));
        const auto medium = [selected](TaskStudioViewModel &m) {
            m.setSelectedTaskID(selected);
            m.mutateWorkspace(std::nullopt, std::nullopt, [selected](TaskWorkspaceSnapshot &w) {
                for (PelkTaskItem &task : w.tasks)
                    if (task.id == selected)
                        task.priority = TaskPriority::medium;
            });
        };
        pickByMouse(client, studio, medium, language, QStringLiteral("statusPicker"), entryTitled(QStringLiteral("Review")));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitFor([&] { return taskField(selected, QStringLiteral("status")) == QStringLiteral("review"); }),
                 qPrintable(QStringLiteral("\"Review\" clicked; the task's status is still ")
                            + taskField(selected, QStringLiteral("status"))));

        // A prerequisite linked from "+ Link": the first candidate.
        const auto reviewed = [selected, medium](TaskStudioViewModel &m) {
            medium(m);
            m.mutateWorkspace(std::nullopt, std::nullopt, [selected](TaskWorkspaceSnapshot &w) {
                for (PelkTaskItem &task : w.tasks)
                    if (task.id == selected)
                        task.status = TaskStatus::review;
            });
        };
        QString candidate;
        pickByMouse(client, studio, reviewed, language, QStringLiteral("linkButton"), [&](QQuickItem *item) {
            if (!item->objectName().startsWith(QStringLiteral("linkCandidate:")))
                return false;
            candidate = item->objectName().section(u':', 1);
            return true;
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!candidate.isEmpty());
        QVERIFY2(waitFor([&] { return taskField(selected, QStringLiteral("blockedByTaskIDs")).contains(candidate, Qt::CaseInsensitive); }),
                 qPrintable(QStringLiteral("a candidate clicked; the task's prerequisites are still ")
                            + taskField(selected, QStringLiteral("blockedByTaskIDs"))));

        // The new-project form's category, then the project made with it.
        const QUuid prerequisite = QUuid::fromString(candidate);
        const auto onProjects = [selected, reviewed, prerequisite](TaskStudioViewModel &m) {
            reviewed(m);
            m.mutateWorkspace(std::nullopt, std::nullopt, [selected, prerequisite](TaskWorkspaceSnapshot &w) {
                for (PelkTaskItem &task : w.tasks)
                    if (task.id == selected)
                        task.blockedByTaskIDs.append(prerequisite);
            });
            m.setActiveTab(TaskStudioTab::projects);
        };
        QVERIFY(press(QStringLiteral("ctrl+5")));
        pickByMouse(client, studio, onProjects, language, QStringLiteral("projectCategoryPicker"),
                    entryTitled(QStringLiteral("Research & Docs")));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(clickItem(studioScene(client), studio, onProjects, language, QStringLiteral("projectNameField")));
        QVERIFY(type(QStringLiteral("Field notes")));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return projectCategory(QStringLiteral("Field notes")) == QStringLiteral("research"); }),
                 qPrintable(QStringLiteral("\"Research & Docs\" clicked; the project was made with \"%1\"")
                                .arg(projectCategory(QStringLiteral("Field notes")))));

        // The interface language, from the end of its list in Settings.
        QVERIFY(press(QStringLiteral("ctrl+comma")));
        const auto settings = [onProjects](TaskStudioViewModel &m) {
            onProjects(m);
            m.createProject(QStringLiteral("Field notes"), QString(), 0x5CC4FF, QStringLiteral("folder.fill"), false, 0,
                            FocusCategory::research, QString(), QString());
            m.setActiveTab(TaskStudioTab::settings);
        };
        compareStudio(client, {QStringLiteral("studio-settings"), studio, settings}, suffix, language);
        pickByMouse(
            client, studio, settings, language, QStringLiteral("languagePicker"),
            [](QQuickItem *item) {
                return item->inherits("QQuickText") && item->property("text").toString().startsWith(QStringLiteral("Türkçe"));
            },
            true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitFor([&] { return storedLanguage() == QStringLiteral("tr"); }),
                 qPrintable(QStringLiteral("\"Türkçe\" clicked; the stored language is \"%1\"").arg(storedLanguage())));

        // Minimised from the Window menu, then shown from the glance's
        // Studio button, and again from the mini companion's: each time in
        // front again, not minimised.
        const QUrl glance(QStringLiteral("qrc:/PelkTask/Views/MenuBarTaskPopoverView.qml"));
        const QUrl mini(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml"));
        const auto plain = [](TaskStudioViewModel &) {};
        const QString turkish = QStringLiteral("tr");
        const auto studioInFront = [&] { return !m_eyes.isIconic(client) && m_eyes.activeWindow() == client; };
        const auto where = [&] {
            return QStringLiteral("the studio came back %1, active window %2 (the studio is %3)")
                .arg(m_eyes.isIconic(client) ? QStringLiteral("minimised") : QStringLiteral("shown"))
                .arg(m_eyes.activeWindow())
                .arg(client);
        };
        for (const bool throughCompanion : {false, true}) {
            QVERIFY(press(QStringLiteral("ctrl+m")));
            QVERIFY2(waitFor([&] { return m_eyes.isIconic(client); }), "Window ▸ Minimize left the studio as it was");
            // The window manager moves the focus away from a minimised window
            // after it has drawn it so: a popover opened before that would
            // lose the activation to it and close, as it should.
            QVERIFY2(waitFor([&] { return m_eyes.activeWindow() != client; }), "the minimised studio kept the focus");
            quint32 popover = openGlance();
            QVERIFY2(popover, qPrintable(m_glanceProblem));
            // Drawn before it is clicked.
            compareWindow(popover, {QStringLiteral("tray-popover"), glance, plain}, suffix, turkish, [this] { return openGlance(); });
            if (QTest::currentTestFailed())
                return;
            if (!throughCompanion) {
                QVERIFY(clickItem(popover, glance, plain, turkish, QStringLiteral("popoverStudioButton")));
            } else {
                QVERIFY(clickItem(popover, glance, plain, turkish, QStringLiteral("popoverMiniButton")));
                // The companion: the app's panel that is not the glance.
                quint32 companion = 0;
                QVERIFY(waitFor([&] {
                    for (quint32 window : m_eyes.findWindows([](const QString &t) { return t == QStringLiteral("PelkTask"); }))
                        if (window != popover)
                            companion = window;
                    return companion != 0;
                }));
                // Drawn before it is clicked.
                compareWindow(companion, {QStringLiteral("mini-expanded"), mini, plain}, suffix, turkish);
                QVERIFY(clickItem(companion, mini, plain, turkish, QStringLiteral("miniStudioButton")));
            }
            QVERIFY2(waitFor(studioInFront), qPrintable(where()));
        }
        m_app.stop();
    }

    // A task slotted at 22:00 on the timebox, by mouse as a user does: the
    // block is stored, drawn in the grid's 22:00 row (past the workday's
    // hours) and removed again by its own control.
    void lateTimeboxBlockIsDrawnAndRemoved()
    {
        const QString language = QStringLiteral("en");
        QVERIFY(startApp(language, QStringLiteral("default")));
        const quint32 client = waitForWindow([](const QString &title) { return title == studioTitle; });
        QVERIFY2(client, qPrintable(m_app.standardError()));
        QVERIFY2(waitFor([&] { return m_eyes.isManaged(client); }), "openbox does not manage the studio window");
        QVERIFY(waitForSettledGeometry(client));
        const QUrl studio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
        const auto onTimebox = [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::timebox); };
        QVERIFY(press(QStringLiteral("ctrl+3")));
        compareStudio(client, {QStringLiteral("studio-timebox"), studio, onTimebox}, QStringLiteral("en-late-block"), language);

        chooseFromMenuByMouse(client, studio, onTimebox, language, QStringLiteral("hourPicker"), QStringLiteral("moveTarget-22"));
        if (QTest::currentTestFailed())
            return;

        // The "+" of the first task waiting to be scheduled.
        const quint32 sceneWindow = studioScene(client);
        QUuid task;
        std::optional<QPoint> plus;
        drawAsTheApp(studio, onTimebox, language, m_eyes.geometry(sceneWindow).size(), [&](QQuickItem *root) {
            QQuickItem *row = findItem(root, [](QQuickItem *i) { return i->objectName().startsWith(QStringLiteral("sidebarRow-")); });
            QQuickItem *button = findItem(row, [](QQuickItem *i) { return i->objectName() == QStringLiteral("scheduleButton"); });
            if (!button)
                return;
            task = QUuid::fromString(row->objectName().section(u'-', 1));
            plus = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        });
        QVERIFY2(plus && !task.isNull(), "no task waits to be scheduled");
        QVERIFY(blockStarts(task).isEmpty());
        QVERIFY(clickAt(m_eyes.geometry(sceneWindow).topLeft() + *plus));
        QVERIFY2(waitFor([&] { return blockStarts(task) == QList<int>{22 * 60}; }),
                 qPrintable(QStringLiteral("\"22:00\" chosen and \"+\" clicked; the task's blocks start at minutes %1")
                                .arg(minutesText(blockStarts(task)))));

        // Drawn in the 22:00 row where the window shows it: the harness
        // draws the same block there, and the real window's pixels at that
        // place are the block's, with the grid scrolled to its end in both.
        QUuid drawnBlock;
        const auto scheduled = [&](TaskStudioViewModel &m) {
            onTimebox(m);
            std::optional<PelkTaskItem> slotted;
            for (const PelkTaskItem &item : m.workspace().tasks)
                if (item.id == task)
                    slotted = item;
            if (slotted)
                m.addManualTimeBlock(*slotted, 22, 0);
            for (const TimeBlockSlot &block : m.workspace().timeBlocks)
                if (block.taskID == task)
                    drawnBlock = block.id;
        };
        QRect grid, blockRect;
        std::optional<QPoint> remove;
        QImage designed;
        const QList<PelkTest::ViewShot> shots = drawAsTheApp(
            studio, scheduled, language, m_eyes.geometry(sceneWindow).size(), [&](QQuickItem *root) {
                QQuickItem *hours = findItem(root, [](QQuickItem *i) { return i->objectName() == QStringLiteral("hourList"); });
                if (!hours)
                    return;
                grid = hours->mapRectToScene(QRectF(0, 0, hours->width(), hours->height())).toAlignedRect();
                QMetaObject::invokeMethod(hours, "positionViewAtEnd");
                // The list makes its last rows as it is scrolled to them.
                QQuickItem *row = nullptr, *block = nullptr;
                (void)QTest::qWaitFor([&] {
                    row = findItem(hours, [](QQuickItem *i) { return i->objectName() == QStringLiteral("hour-22"); });
                    block = findItem(row, [&](QQuickItem *i) {
                        return i->objectName().startsWith(QStringLiteral("block-"))
                            && QUuid::fromString(i->objectName().section(u'-', 1)) == drawnBlock;
                    });
                    return block != nullptr;
                }, PelkTest::stateWaitMs);
                QQuickItem *button = findItem(block, [](QQuickItem *i) { return i->objectName() == QStringLiteral("removeBlockButton"); });
                if (!button)
                    return;
                blockRect = block->mapRectToScene(QRectF(0, 0, block->width(), block->height())).toAlignedRect();
                remove = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            });
        QVERIFY(shots.size() == 1 && shots.first().ok());
        QVERIFY2(remove, "the grid has no 22:00 row holding the block");
        QVERIFY2(grid.contains(blockRect),
                 qPrintable(QStringLiteral("the block lies outside the grid at its end (%1,%2 %3x%4)")
                                .arg(blockRect.x()).arg(blockRect.y()).arg(blockRect.width()).arg(blockRect.height())));
        designed = shots.first().image.copy(blockRect);
        QVERIFY2(wheelToTheEnd(sceneWindow, grid), "the grid did not scroll");
        double difference = -1;
        QImage place;
        waitFor([&] {
            place = m_eyes.grab(sceneWindow);
            difference = PelkTest::meanChannelDifference(place.copy(blockRect), designed);
            return difference >= 0 && difference <= tolerance;
        });
        if (difference < 0 || difference > tolerance) {
            const QString dir = PelkTest::screenshotDirectory();
            QDir().mkpath(dir);
            place.save(QStringLiteral("%1/real-late-block-%2.png").arg(dir, language));
            shots.first().image.save(QStringLiteral("%1/real-late-block-%2-expected.png").arg(dir, language));
        }
        QVERIFY2(difference >= 0 && difference <= tolerance,
                 qPrintable(QStringLiteral("the 22:00 block's place (%1,%2 %3x%4) differs from the block by %5; see real-late-block-%6.png")
                                .arg(blockRect.x()).arg(blockRect.y()).arg(blockRect.width()).arg(blockRect.height())
                                .arg(difference, 0, 'f', 1)
                                .arg(language)));

        QVERIFY(clickAt(m_eyes.geometry(sceneWindow).topLeft() + *remove));
        QVERIFY2(waitFor([&] { return blockStarts(task).isEmpty(); }),
                 qPrintable(QStringLiteral("the block's remove control clicked; the task's blocks still start at minutes %1")
                                .arg(minutesText(blockStarts(task)))));
        m_app.stop();
    }

private:
    // The tray item's popover, opened as the tray host opens it; 0 when the
    // item never registered or no popover came up.
    quint32 openGlance()
    {
        m_glanceProblem.clear();
        if (!waitFor([&] { return !m_tray.item().isEmpty(); })) {
            m_glanceProblem = QStringLiteral("the tray item never registered");
            return 0;
        }
        QDBusMessage activate = QDBusMessage::createMethodCall(m_tray.item(), QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << 1500 << 10;
        // A popover that lost the activation to a window the window manager
        // focused late has closed, as it should: the hand clicks again.
        quint32 popover = 0;
        for (int click = 0; click < 3 && !popover; ++click) {
            // A busy app answers late, not never.
            const QDBusMessage reply = QDBusConnection::sessionBus().call(activate, QDBus::Block, PelkTest::stateWaitMs);
            if (reply.type() != QDBusMessage::ReplyMessage) {
                m_glanceProblem = QStringLiteral("Activate on the tray item: ") + reply.errorMessage();
                return 0;
            }
            if (!waitFor([&] { return (popover = panel()) != 0; }, PelkTest::stateWaitMs / 3))
                m_glanceProblem = QStringLiteral("Activate answered %1 times, and no popover came up").arg(click + 1);
        }
        if (popover)
            m_glanceProblem.clear();
        return popover;
    }
    QString m_glanceProblem;

    // Scrolls the list under the middle of `area` (scene coordinates) down
    // by the mouse wheel until it goes no further.
    bool wheelToTheEnd(quint32 sceneWindow, const QRect &area)
    {
        const QPoint middle = m_eyes.geometry(sceneWindow).topLeft() + area.center();
        if (!mouse({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y())}))
            return false;
        // At its end once two turns of the wheel in a row, each looked at
        // when the list has come to rest, moved nothing: a busy app may not
        // have taken one turn yet when the list looks still.
        QImage last;
        int stillTurns = 0;
        return waitFor([&] {
            if (!mouse({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("6"), QStringLiteral("--delay"),
                        QStringLiteral("15"), QStringLiteral("5")}))
                return false;
            const QImage look = waitForRest(sceneWindow, area);
            stillTurns = !last.isNull() && PelkTest::meanChannelDifference(look, last) == 0 ? stillTurns + 1 : 0;
            last = look;
            return stillTurns >= 2;
        });
    }

    // Looks at `area` of `window` (all of it when empty) until two looks a
    // moment apart agree, but for a caret's blink: an animation, a scroll or
    // a placement has come to its end. Answers the last look.
    QImage waitForRest(quint32 window, const QRect &area = {})
    {
        QImage previous, look;
        waitFor([&] {
            const QImage whole = m_eyes.grab(window);
            if (whole.isNull())
                return false;
            look = area.isEmpty() ? whole : whole.copy(area);
            const bool still = !previous.isNull() && previous.size() == look.size()
                && PelkTest::meanChannelDifference(look, previous) < 0.2;
            previous = look;
            return still;
        });
        return look;
    }

    // Waits until the window manager has placed `client` and leaves it there.
    bool waitForSettledGeometry(quint32 client)
    {
        QRect last;
        int unchanged = 0;
        return waitFor([&] {
            const QRect now = m_eyes.geometry(client);
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 5;
        });
    }

    // One stored field of a task in the workspace file, as JSON text for
    // a list.
    QString taskField(const QUuid &id, const QString &field) const
    {
        QFile file(workspacePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray tasks = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("tasks")).toArray();
        for (const QJsonValue &task : tasks) {
            const QJsonObject object = task.toObject();
            if (QUuid::fromString(object.value(QStringLiteral("id")).toString()) != id)
                continue;
            const QJsonValue value = object.value(field);
            return value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                                   : value.toString();
        }
        return {};
    }

    // The focus category of the project named `name` in the workspace file;
    // empty while there is no such project.
    QString projectCategory(const QString &name) const
    {
        QFile file(workspacePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray projects = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("projects")).toArray();
        for (const QJsonValue &project : projects)
            if (project.toObject().value(QStringLiteral("name")).toString() == name)
                return project.toObject().value(QStringLiteral("focusCategory")).toString();
        return {};
    }

    // The interface language the app stored in its settings.
    QString storedLanguage() const
    {
        QSettings settings(m_app.home().settingsPath(), QSettings::IniFormat);
        return settings.value(QLatin1String(PelkLanguage::defaultsKey)).toString();
    }

    // Opens, by a click in the real window, the popup of the control named
    // `control` and clicks the entry `entry` matches, both where the harness
    // draws them in the same state and size. With `toTheEnd` the list is
    // first scrolled to its end by the mouse wheel, as far as it goes.
    void pickByMouse(quint32 client, const QUrl &url, const std::function<void(TaskStudioViewModel &)> &state,
                     const QString &language, const QString &control, const std::function<bool(QQuickItem *)> &entry,
                     bool toTheEnd = false)
    {
        const quint32 sceneWindow = studioScene(client);
        const QRect scene = m_eyes.geometry(sceneWindow);
        std::optional<QPoint> controlPoint, entryPoint;
        QRect popupRect;
        QStringList notes;
        drawAsTheApp(url, state, language, scene.size(), [&](QQuickItem *root) {
            QQuickItem *named = findItem(root, [&](QQuickItem *i) { return i->objectName() == control; });
            if (!named) {
                notes << control + QStringLiteral(" is not shown");
                return;
            }
            controlPoint = named->mapToScene(QPointF(named->width() / 2, named->height() / 2)).toPoint();
            // A picker's own list, or a popup the control holds.
            QObject *popup = nullptr;
            if (QQuickItem *picker = findItem(named, [](QQuickItem *i) { return i->inherits("QQuickComboBox"); }))
                popup = picker->property("popup").value<QObject *>();
            if (!popup)
                for (QObject *child : named->findChildren<QObject *>())
                    if (child->inherits("QQuickPopup"))
                        popup = child;
            if (!popup) {
                notes << control + QStringLiteral(" holds no popup");
                return;
            }
            QMetaObject::invokeMethod(popup, "open");
            if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, PelkTest::stateWaitMs)) {
                notes << control + QStringLiteral("'s popup never opened");
                return;
            }
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            QQuickItem *frame = content ? content->parentItem() : nullptr;
            if (!frame)
                return;
            popupRect = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height())).toAlignedRect();
            if (toTheEnd)
                QMetaObject::invokeMethod(content, "positionViewAtEnd");
            // The list makes its rows as it is laid out.
            QQuickItem *found = nullptr;
            if (QTest::qWaitFor([&] { return (found = findItem(frame, entry)) != nullptr; }, PelkTest::stateWaitMs)) {
                const QPointF centre = found->mapToScene(QPointF(found->width() / 2, found->height() / 2));
                if (popupRect.contains(centre.toPoint()))
                    entryPoint = centre.toPoint();
                else
                    notes << QStringLiteral("the entry lies outside its list");
            } else {
                QStringList texts;
                findItem(frame, [&](QQuickItem *i) {
                    if (i->inherits("QQuickText"))
                        texts << i->property("text").toString();
                    return false;
                });
                notes << QStringLiteral("no such entry in the list of %1: %2").arg(control, texts.join(QStringLiteral(" | ")));
            }
        });
        QVERIFY2(controlPoint && entryPoint, qPrintable(notes.join(u'\n')));
        QVERIFY2(QRect(QPoint(), scene.size()).contains(popupRect),
                 qPrintable(QStringLiteral("%1's list runs past the window").arg(control)));

        // The list is up once where it opens shows something else.
        const QImage before = m_eyes.grab(sceneWindow).copy(popupRect);
        QVERIFY(clickAt(scene.topLeft() + *controlPoint));
        QVERIFY2(waitFor([&] {
            return PelkTest::meanChannelDifference(m_eyes.grab(sceneWindow).copy(popupRect), before) > 8;
        }),
                 qPrintable(control + QStringLiteral(": no list opened on a click at %1,%2 (list at %3,%4 %5x%6)")
                                          .arg(controlPoint->x()).arg(controlPoint->y())
                                          .arg(popupRect.x()).arg(popupRect.y()).arg(popupRect.width()).arg(popupRect.height())));
        // Its entries in place: a list still opening moves them under the click.
        waitForRest(sceneWindow, popupRect);
        if (toTheEnd)
            QVERIFY2(wheelToTheEnd(sceneWindow, popupRect), qPrintable(control + QStringLiteral("'s list did not scroll")));
        QVERIFY(clickAt(scene.topLeft() + *entryPoint));
    }

    // The studio at the smallest size its window allows, the inspector open,
    // tab by tab: grabs saved as real-studio-smallest-<tab>-<language>.png.
    void compareSmallestStudio(quint32 client, const QUrl &studio, const std::function<void(TaskStudioViewModel &)> &inspecting,
                               const QString &suffix, const QString &language)
    {
        QVERIFY(PelkTest::runProcess(xdotool(), {QStringLiteral("windowsize"), QString::number(client),
                                                 QString::number(TaskStudioWindowController::minimumWidth),
                                                 QString::number(TaskStudioWindowController::minimumHeight)})
                    .exitCode
                == 0);
        QVERIFY(waitFor([&] { return m_eyes.geometry(client).width() == TaskStudioWindowController::minimumWidth; }));
        const QList<std::pair<QString, TaskStudioTab>> tabs{
            {QStringLiteral("ctrl+1"), TaskStudioTab::today},     {QStringLiteral("ctrl+2"), TaskStudioTab::board},
            {QStringLiteral("ctrl+3"), TaskStudioTab::timebox},   {QStringLiteral("ctrl+4"), TaskStudioTab::matrix},
            {QStringLiteral("ctrl+5"), TaskStudioTab::projects},  {QStringLiteral("ctrl+6"), TaskStudioTab::analytics},
            {QStringLiteral("ctrl+comma"), TaskStudioTab::settings}};
        for (const auto &[keys, tab] : tabs) {
            QVERIFY(press(keys));
            compareStudio(client, {QStringLiteral("studio-smallest-") + tab.rawValue(), studio,
                                   [shown = tab, inspecting](TaskStudioViewModel &m) {
                                       inspecting(m);
                                       m.setActiveTab(shown);
                                   }},
                          suffix, language);
        }
        QVERIFY(press(QStringLiteral("ctrl+1")));
    }

    QString workspacePath() const { return m_app.home().workspacePath(); }

    // The titles of the tasks the workspace file holds now; only the pinned
    // ones when `pinnedOnly`.
    QStringList workspaceTitles(bool pinnedOnly = false) const
    {
        QFile file(workspacePath());
        QStringList titles;
        if (!file.open(QIODevice::ReadOnly))
            return titles;
        const QJsonArray tasks = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("tasks")).toArray();
        for (const QJsonValue &task : tasks)
            if (!pinnedOnly || task.toObject().value(QStringLiteral("isPinnedToday")).toBool())
                titles << task.toObject().value(QStringLiteral("title")).toString();
        return titles;
    }

    // The palette stores a task in two writes, the capture and then its pin
    // to Today: the task is all there once the second has landed. Seen
    // after the first only, a restore could take the lock the pin waits
    // for, and the pin, tried again on top of the restored file, rightly
    // keeps the task it changed.
    bool waitForPaletteTask(const QString &title)
    {
        return waitFor([&] { return workspaceTitles(true).contains(title); });
    }

    // Writes the demo's workspace back and tells the app, through the store
    // and under its lock as the suite's other processes write. Called once
    // the app's own writes have landed: one still waiting for the lock is
    // merged on top of this, as any edit of the user's is.
    void restoreWorkspace()
    {
        QTemporaryDir demoHome;
        QVERIFY(demoHome.isValid());
        QVERIFY(QFile::copy(PelkTest::testFixture(QStringLiteral("app/SharedProductivity/workspace.json")),
                            demoHome.filePath(QStringLiteral("workspace.json"))));
        const TaskWorkspaceSnapshot demo = SharedProductivityStore(demoHome.path()).loadWorkspace(false);
        QStringList demoTitles;
        for (const PelkTaskItem &task : demo.tasks)
            demoTitles << task.title;
        QVERIFY(!demoTitles.isEmpty());
        SharedProductivityStore store(QFileInfo(workspacePath()).absolutePath());
        store.mutateWorkspace(false, true, [&](TaskWorkspaceSnapshot &w) { w = demo; });
        QVERIFY(waitFor([&] { return workspaceTitles() == demoTitles; }));
    }

    // Presses a board card, drags it over the header, grabs the drag image's
    // own window and compares it with the card where the harness draws it;
    // then cancels the drag.
    void dragBoardCard(quint32 client, const QUrl &studio, const QString &suffix, const QString &language)
    {
        const QRect scene = m_eyes.geometry(studioScene(client));
        QRect card;
        const QList<PelkTest::ViewShot> shots = drawAsTheApp(
            studio, [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::board); }, language, scene.size(),
            [&](QQuickItem *root) {
                if (QQuickItem *item = findItem(root, [](QQuickItem *i) {
                        return QByteArray(i->metaObject()->className()).startsWith("TaskKanbanCardView");
                    }))
                    card = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
            });
        QCOMPARE(shots.size(), 1);
        QVERIFY2(shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY(!card.isEmpty());
        const QImage expected = shots.first().image.copy(card);

        const QList<quint32> before = m_eyes.overrideRedirectWindows();
        const QPoint start = scene.topLeft() + card.topLeft() + QPoint(card.width() / 2, 14);
        QVERIFY(mouse({QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y())}));
        QVERIFY(mouse({QStringLiteral("mousedown"), QStringLiteral("1")}));
        // A hand's pace, not a wait for the app: the press, a moment, then the
        // moves, which reach the app in this order however late it reads
        // them; the drag image is read from the card as the drag starts.
        QTest::qWait(300);
        const QPoint end = scene.topLeft() + QPoint(scene.width() / 2, 20);
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = start + (end - start) * step / 8;
            QVERIFY(mouse({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
            QTest::qWait(60);
        }
        // The hand keeps moving until the drag image is up: an app that read
        // every move before its drag began has a move within the drag too.
        quint32 dragWindow = 0;
        int nudge = 0;
        waitFor([&] {
            for (quint32 window : m_eyes.overrideRedirectWindows())
                if (!before.contains(window) && std::abs(m_eyes.geometry(window).width() - card.width()) <= 1
                    && std::abs(m_eyes.geometry(window).height() - card.height()) <= 1)
                    dragWindow = window;
            if (!dragWindow) {
                const QPoint at = end + QPoint(++nudge % 2, 0);
                (void)mouse({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            }
            return dragWindow != 0;
        });

        double difference = -1;
        QImage real;
        if (dragWindow) {
            // The rounded corners lie outside the window's shape: what the
            // server returns there is not the image.
            const int r = 12;
            const QList<QRect> corners{QRect(0, 0, r, r), QRect(card.width() - r, 0, r, r), QRect(0, card.height() - r, r, r),
                                       QRect(card.width() - r, card.height() - r, r, r)};
            QElapsedTimer clock;
            clock.start();
            do {
                const QImage look = m_eyes.grab(dragWindow);
                if (!look.isNull())
                    real = look;
                // The harness's card may start on a fraction of a pixel.
                const QSize common = real.size().boundedTo(expected.size());
                difference = PelkTest::meanChannelDifference(real.copy(QRect({}, common)), expected.copy(QRect({}, common)),
                                                             corners);
                if (difference >= 0 && difference <= tolerance)
                    break;
                QTest::qWait(200);
            } while (clock.elapsed() < PelkTest::stateWaitMs);
        }
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(mouse({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QVERIFY2(dragWindow, "no drag image of the card's size came up");

        const QString dir = PelkTest::screenshotDirectory();
        QDir().mkpath(dir);
        const QString realPath = QStringLiteral("%1/real-board-drag-%2.png").arg(dir, suffix);
        QVERIFY(!real.isNull());
        QVERIFY(real.save(realPath));
        if (difference > tolerance || difference < 0)
            expected.save(QStringLiteral("%1/real-board-drag-%2-expected.png").arg(dir, suffix));
        qInfo("board drag image (%s): mean difference %.1f from the card", qPrintable(suffix), difference);
        QVERIFY2(difference >= 0 && difference <= tolerance,
                 qPrintable(QStringLiteral("board drag image (%1): mean difference %2 from the card; see %3")
                                .arg(suffix)
                                .arg(difference, 0, 'f', 1)
                                .arg(realPath)));
        // Nothing dropped: the card is where it was.
        QVERIFY(waitFor([&] { return m_eyes.overrideRedirectWindows().size() <= before.size(); }));
    }

    // The scene of the studio window: its largest child window.
    quint32 studioScene(quint32 client) const
    {
        const QList<quint32> children = m_eyes.viewableChildren(client);
        return children.isEmpty() ? client : children.first();
    }

    void compareStudio(quint32 client, const Surface &surface, const QString &suffix, const QString &language)
    {
        compareWindow(studioScene(client), surface, suffix, language);
    }

    void compareWindow(quint32 window, const Surface &surface, const QString &suffix, const QString &language)
    {
        compareWindow(window, surface, suffix, language, {});
    }
    // A popup that closes on losing the activation (the glance) may lose it
    // to a window the window manager focuses late on a busy machine, as it
    // should: `reopen` opens it again, as a user clicks again, and `window`
    // is then the one opened last.
    void compareWindow(quint32 &window, const Surface &surface, const QString &suffix, const QString &language,
                       const std::function<quint32()> &reopen)
    {
        // The design at the size the window has now: a window the window
        // manager or a resize has not finished placing is drawn again at its
        // new size once it has it.
        QImage expected;
        QStringList problems;
        const auto design = [&](const QSize &size) {
            PelkTest::StudioFixture fixture(
                {.language = language == QStringLiteral("tr") ? PelkLanguage::tr : PelkLanguage::en});
            surface.state(fixture.viewModel());
            PelkTest::ViewRequest request;
            request.url = surface.url;
            request.initialProperties = surface.properties.isEmpty()
                ? QVariantMap{{QStringLiteral("viewModel"), QVariant::fromValue(&fixture.viewModel())}}
                : surface.properties;
            request.size = size;
            request.languages = {language};
            const QList<PelkTest::ViewShot> shots = PelkTest::showView(request);
            expected = shots.size() == 1 ? shots.first().image : QImage();
            problems = shots.size() == 1 ? shots.first().problems : QStringList{QStringLiteral("no single drawing")};
            return shots.size() == 1 && shots.first().ok();
        };

        // The app reaches the state in its own time (a key on its way, a
        // drawer or sheet animating in): look again until it matches and has
        // come to rest, or the time is up. A drawer half way out can already
        // be within the tolerance; the grab kept must be the settled window.
        QImage real;
        double difference = -1, closest = -1;
        int looks = 0, unread = 0, reopened = 0;
        QImage previous;
        QElapsedTimer clock;
        clock.start();
        do {
            // A look that reads nothing back (the window between two frames
            // of a busy server) keeps the last good one for the record.
            const QImage look = m_eyes.grab(window);
            ++looks;
            if (!look.isNull())
                real = look;
            else
                ++unread;
            if (look.isNull() && reopen && reopened < 3 && m_eyes.geometry(window).isEmpty()) {
                ++reopened;
                if (const quint32 again = reopen())
                    window = again;
                continue;
            }
            if (!look.isNull() && look.size() != expected.size()) {
                QVERIFY2(design(look.size()), qPrintable(surface.name + u'\n' + problems.join(u'\n')));
                previous = QImage();
            }
            difference = PelkTest::meanChannelDifference(look, expected);
            if (difference >= 0 && (closest < 0 || difference < closest))
                closest = difference;
            // At rest: as the look before, but for a caret's blink.
            const double moved = previous.isNull() ? -1 : PelkTest::meanChannelDifference(look, previous);
            if (!look.isNull())
                previous = look;
            if (difference >= 0 && difference <= tolerance && moved >= 0 && moved < 0.2)
                break;
            QTest::qWait(200);
        } while (clock.elapsed() < PelkTest::stateWaitMs);

        const QString dir = PelkTest::screenshotDirectory();
        QDir().mkpath(dir);
        const QString realPath = QStringLiteral("%1/real-%2-%3.png").arg(dir, surface.name, suffix);
        QVERIFY2(!real.isNull(), qPrintable(surface.name + QStringLiteral(": never read back")));
        QVERIFY(real.save(realPath));
        if (difference > tolerance || difference < 0)
            expected.save(QStringLiteral("%1/real-%2-%3-expected.png").arg(dir, surface.name, suffix));
        // What the window system showed meanwhile, for a failure under load.
        const QString seen = QStringLiteral("; closest %1, %2 of %3 looks read nothing, the window %4, active \"%5\"")
                                 .arg(closest, 0, 'f', 1)
                                 .arg(unread)
                                 .arg(looks)
                                 .arg(m_eyes.geometry(window).isEmpty() ? QStringLiteral("gone") : QStringLiteral("there"),
                                      m_eyes.title(m_eyes.activeWindow()));
        QVERIFY2(difference >= 0 && difference <= tolerance,
                 qPrintable(QStringLiteral("%1 (%2): mean difference %3 from its design; see %4")
                                .arg(surface.name, suffix)
                                .arg(difference, 0, 'f', 1)
                                .arg(realPath)
                            + seen));
    }

    // The app's one visible panel (capture, mini companion or popover).
    quint32 panel() const
    {
        return m_eyes.findWindow([](const QString &t) { return t == QStringLiteral("PelkTask"); });
    }

    // Draws `url` in the harness as the app shows it (the demo in `state`,
    // the language, the window's size) and hands `look` its scene.
    QList<PelkTest::ViewShot> drawAsTheApp(const QUrl &url, const std::function<void(TaskStudioViewModel &)> &state,
                                           const QString &language, const QSize &size,
                                           const std::function<void(QQuickItem *)> &look)
    {
        PelkTest::StudioFixture fixture(
            {.language = language == QStringLiteral("tr") ? PelkLanguage::tr : PelkLanguage::en});
        state(fixture.viewModel());
        PelkTest::ViewRequest request;
        request.url = url;
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&fixture.viewModel())}};
        request.size = size;
        request.languages = {language};
        request.prepare = [&](QQuickItem *root, QQuickWindow *) { look(root); };
        return PelkTest::showView(request);
    }

    // Clicks, in the real window, the middle of the item named `objectName`
    // where the harness draws it in the same state and size.
    bool clickItem(quint32 window, const QUrl &url, const std::function<void(TaskStudioViewModel &)> &state,
                   const QString &language, const QString &objectName, const char *className = nullptr)
    {
        const QRect geometry = m_eyes.geometry(window);
        std::optional<QPoint> point;
        drawAsTheApp(url, state, language, geometry.size(), [&](QQuickItem *root) {
            QQuickItem *item = findItem(root, [&](QQuickItem *i) {
                return className ? QByteArray(i->metaObject()->className()).startsWith(className) : i->objectName() == objectName;
            });
            if (item)
                point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        });
        return point && clickAt(geometry.topLeft() + *point);
    }

    // Clicks the first row of the Today queue where the harness draws it,
    // and answers which task that is.
    QUuid clickFirstTodayTask(quint32 client, TaskStudioViewModel &vm, const QUrl &studio)
    {
        const QRect scene = m_eyes.geometry(studioScene(client));
        QPoint point;
        QUuid id;
        PelkTest::ViewRequest request;
        request.url = studio;
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
        request.size = scene.size();
        request.languages = {vm.languageCode()};
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            QQuickItem *row = findItem(root, [](QQuickItem *item) {
                return QByteArray(item->metaObject()->className()).startsWith("TaskRowCardView");
            });
            QQuickItem *title = findItem(row, [&](QQuickItem *item) {
                const QString text = item->property("text").toString();
                if (text.isEmpty() || !item->inherits("QQuickText"))
                    return false;
                for (const PelkTaskItem &task : vm.workspace().tasks)
                    if (task.title == text) {
                        id = task.id;
                        return true;
                    }
                return false;
            });
            if (title)
                point = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        };
        PelkTest::showView(request);
        if (id.isNull() || !clickAt(scene.topLeft() + point))
            return {};
        return id;
    }

    // On two busy cores the studio has been seen to map more than 20 s
    // after the start: the same minute as every other state's wait.
    quint32 waitForWindow(const std::function<bool(const QString &)> &matches)
    {
        quint32 found = 0;
        waitFor([&] { return (found = m_eyes.findWindow(matches)) != 0; });
        return found;
    }

    // With the focus app's history beside the workspace, so that its
    // surfaces draw what the demo shows.
    bool startApp(const QString &language, const QString &renderer)
    {
        return m_app.start({.language = language, .openGL = renderer == QStringLiteral("opengl"), .focusHistory = true});
    }

    // Where the blocks of the task `id` in the workspace file start, in
    // minutes of their day.
    QList<int> blockStarts(const QUuid &id) const
    {
        QFile file(workspacePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<int> starts;
        const QJsonArray blocks = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("timeBlocks")).toArray();
        for (const QJsonValue &block : blocks)
            if (QUuid::fromString(block.toObject().value(QStringLiteral("taskID")).toString()) == id)
                starts << block.toObject().value(QStringLiteral("startMinuteOfDay")).toInt(-1);
        return starts;
    }

    static QString minutesText(const QList<int> &minutes)
    {
        QStringList texts;
        for (int minute : minutes)
            texts << QString::number(minute);
        return texts.isEmpty() ? QStringLiteral("(none)") : texts.join(QStringLiteral(", "));
    }

    // Opens, by a click in the real window, the menu the control named
    // `control` makes on its first click, and clicks its entry named
    // `entry`, both where the harness draws them in the same state and size.
    void chooseFromMenuByMouse(quint32 client, const QUrl &url, const std::function<void(TaskStudioViewModel &)> &state,
                               const QString &language, const QString &control, const QString &entry)
    {
        const quint32 sceneWindow = studioScene(client);
        const QRect scene = m_eyes.geometry(sceneWindow);
        std::optional<QPoint> controlPoint, entryPoint;
        QRect menuRect;
        drawAsTheApp(url, state, language, scene.size(), [&](QQuickItem *root) {
            QQuickItem *named = findItem(root, [&](QQuickItem *i) { return i->objectName() == control; });
            if (!named)
                return;
            controlPoint = named->mapToScene(QPointF(named->width() / 2, named->height() / 2)).toPoint();
            QMetaObject::invokeMethod(named, "clicked");
            QObject *menu = named->property("movesMenu").value<QObject *>();
            if (!menu || !QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, PelkTest::stateWaitMs))
                return;
            QQuickItem *frame = menu->property("contentItem").value<QQuickItem *>()->parentItem();
            menuRect = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height())).toAlignedRect();
            QQuickItem *found = nullptr;
            if (QTest::qWaitFor([&] { return (found = findItem(frame, [&](QQuickItem *i) { return i->objectName() == entry; })); },
                                PelkTest::stateWaitMs)) {
                const QPoint centre = found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
                if (menuRect.contains(centre))
                    entryPoint = centre;
            }
        });
        QVERIFY2(controlPoint && entryPoint,
                 qPrintable(QStringLiteral("%1 or its menu's %2 is not shown in the harness").arg(control, entry)));

        // The menu is up once where it opens shows something else, and its
        // entries are in place once it has come to rest.
        const QImage before = m_eyes.grab(sceneWindow).copy(menuRect);
        QVERIFY(clickAt(scene.topLeft() + *controlPoint));
        QVERIFY2(waitFor([&] { return PelkTest::meanChannelDifference(m_eyes.grab(sceneWindow).copy(menuRect), before) > 8; }),
                 qPrintable(control + QStringLiteral(": no menu opened on a click")));
        waitForRest(sceneWindow, menuRect);
        QVERIFY(clickAt(scene.topLeft() + *entryPoint));
    }

    FakeStatusNotifierWatcher m_tray;
    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
};

QTEST_MAIN(TestRealWindows)
#include "tst_real_windows_xvfb_dbus.moc"
