// What a screen reader hears of the real PelkTask: the app on the
// accessibility bus (at-spi2-core's bus launcher on the test's own session
// bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON), under openbox, read over AT-SPI
// by python3-pyatspi (tests/support/tools/atspi_walk.py) on every studio
// tab, the inspector, the palette, the shutdown sheet, quick capture and the
// mini companion, in English and Turkish. Every showing control has a name
// that says what it does (never "+", a bare number or a key alone), the
// selected tab says so, a task's title can be read; each surface that opens
// shows the reader which of its controls has the focus; the reader's Press acts on
// every kind of button as a click does, and opens a picker; an inspector
// switch toggled through its accessible action is saved as a click saves it.
// A reader that listens to every focus and state change and asks of each
// event's source keeps the app alive through every tab, surface and the quit.
// Every wait is on the tree the reader reads.

#include "AccessibilityBus.h"
#include "AppProcessProbe.h"
#include "StudioFixture.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "accessible_desktop_xvfb_dbus.h"

#include "presenters/MainTaskStudioPresenter.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/TaskCommandPalettePresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "rows/PresenterRowsModel.h"
#include "localization/PelkLanguage.h"
#include "util/CoreFormat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <numeric>

using PelkTest::waitFor;

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
const QString walker = QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_walk.py");

// What a screen reader is told of one showing node.
struct Node {
    QString window;
    QString role;
    QString name;
    QString description;
    QStringList states;
    int depth = 0;
    QRect extents; // on the screen, when asked for
    bool operator==(const Node &) const = default;
};

// The roles a user acts on, or that a reader can land on: each must say
// what it is.
const QSet<QString> controlRoles{
    QStringLiteral("scroll bar"),   QStringLiteral("menu bar"),
    QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
    QStringLiteral("radio button"), QStringLiteral("combo box"),    QStringLiteral("entry"),
    QStringLiteral("text"),         QStringLiteral("password text"), QStringLiteral("list item"),
    QStringLiteral("page tab"),     QStringLiteral("slider"),        QStringLiteral("spin button"),
    QStringLiteral("menu item"),    QStringLiteral("check menu item"), QStringLiteral("radio menu item"),
    QStringLiteral("link"),         QStringLiteral("switch"),
};
bool isControl(const Node &node) { return controlRoles.contains(node.role); }

// Names that never say what a control does: a sign, a bare number or time,
// a key alone, an example of what to type.
const QRegularExpression neverAName(QStringLiteral(
    R"(^\s*(?:[−+\-–×✕]|\d+(?:[:.,]\d+)*|(?:(?:Ctrl|Shift|Alt|Meta|Super|⌘|⇧|⌥|⌃)\+?)+\S{0,2}|Esc|Escape|Enter|Tab|Space|F\d{1,2})\s*$|^\s*(?:e\.g\.|örn\.)\s)"));

// A screen reader of the app: a walk or an action is a process of
// atspi_walk.py each (libatspi reads an application's tree once a process).
class Reader {
public:
    void start(qint64 pid) { m_pid = pid; }
    // The showing nodes (empty until the app is on the bus).
    QList<Node> walk(bool withExtents = false) const
    {
        QStringList arguments{walker, QString::number(m_pid)};
        if (withExtents)
            arguments << QStringLiteral("--extents");
        const PelkTest::ProcessResult r = PelkTest::runProcess(PelkTest::systemPython(), arguments);
        QList<Node> nodes;
        if (r.exitCode != 0)
            return nodes;
        for (const QByteArray &line : r.out.split('\n'))
            if (const QJsonObject o = QJsonDocument::fromJson(line).object(); !o.isEmpty())
                nodes << node(o);
        return nodes;
    }
    bool act(const QString &name, const QString &action) const
    {
        return PelkTest::runProcess(PelkTest::systemPython(), {walker, QString::number(m_pid), QStringLiteral("--do"), name, action}).exitCode == 0;
    }

private:
    static Node node(const QJsonObject &o)
    {
        QStringList states;
        for (const QJsonValue &s : o.value(QStringLiteral("states")).toArray())
            states << s.toString();
        const QJsonArray box = o.value(QStringLiteral("extents")).toArray();
        const QRect extents = box.size() == 4 ? QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()) : QRect();
        return {o.value(QStringLiteral("window")).toString(), o.value(QStringLiteral("role")).toString(),
                o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("description")).toString(),
                states, o.value(QStringLiteral("depth")).toInt(), extents};
    }
    qint64 m_pid = 0;
};

bool press(const QString &keys)
{
    return PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}).exitCode == 0;
}

// The tree once it has settled on something other than `before` (two walks
// alike), and `ready` holds of it.
QList<Node> settledTree(Reader &reader, const QList<Node> &before, const std::function<bool(const QList<Node> &)> &ready)
{
    QList<Node> last, now;
    waitFor([&] {
        now = reader.walk();
        const bool settled = !now.isEmpty() && now == last && now != before && ready(now);
        last = now;
        return settled;
    });
    return now;
}

const Node *findNode(const QList<Node> &nodes, const std::function<bool(const Node &)> &matches)
{
    for (const Node &node : nodes)
        if (matches(node))
            return &node;
    return nullptr;
}

} // namespace

class TestAccessibilityTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = PelkTest::AccessibleDesktop::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QString failed = m_desktop.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

    void cleanup() { m_app.stop(); }

    // Tab by tab, then the inspector of Today's first task, the palette, the
    // shutdown sheet, quick capture and the mini companion: every showing
    // control has a name. The count of each surface goes to the log.
    void everyShowingControlIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }
    void everyShowingControlIsNamed()
    {
        QFETCH(QString, language);
        const qint64 pid = startApp(language);
        QVERIFY2(pid, "the studio did not come up active on the accessibility bus");

        // The tabs' titles, as the sidebar shows them.
        PelkTest::StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
        const QStringList titles = tabTitles(fixture);
        const QStringList tabKeys{QStringLiteral("ctrl+1"), QStringLiteral("ctrl+2"), QStringLiteral("ctrl+3"),
                                  QStringLiteral("ctrl+4"), QStringLiteral("ctrl+5"), QStringLiteral("ctrl+6"),
                                  QStringLiteral("ctrl+comma")};
        QCOMPARE(titles.size(), tabKeys.size());

        QStringList faults;
        QList<Node> tree;
        const auto check = [&](const QString &surface, const QList<Node> &nodes) {
            int controls = 0, nameless = 0;
            for (const Node &node : nodes) {
                if (!isControl(node))
                    continue;
                ++controls;
                if (node.name.trimmed().isEmpty()) {
                    ++nameless;
                    faults << QStringLiteral("%1 %2: a %3 in \"%4\" has no name").arg(language, surface, node.role, node.window);
                } else if (neverAName.match(node.name).hasMatch()) {
                    faults << QStringLiteral("%1 %2: a %3 named \"%4\"").arg(language, surface, node.role, node.name);
                }
            }
            qInfo("%s | %s | %d | %d", qPrintable(language), qPrintable(surface), controls, nameless);
        };
        // Today first: another tab, then back, so that the tree changes.
        QVERIFY(press(QStringLiteral("ctrl+2")));
        tree = settledTree(m_reader, {}, [&](const QList<Node> &n) { return tabSelected(n, titles[1]); });
        for (int tab = 0; tab < tabKeys.size(); ++tab) {
            QVERIFY(press(tabKeys[tab]));
            tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return tabSelected(n, titles[tab]); });
            QVERIFY2(tabSelected(tree, titles[tab]),
                     qPrintable(QStringLiteral("no selected tab named \"%1\" after %2 in %3").arg(titles[tab], tabKeys[tab], dump(tree))));
            check(titles[tab], tree);
            if (tab == 0) {
                // A task's title can be read.
                const QString title = fixture.viewModel().todayTasksOfFiltered().first().title;
                QVERIFY2(findNode(tree, [&](const Node &n) { return !isControl(n) && n.name == title; }),
                         qPrintable(QStringLiteral("\"%1\" cannot be read on Today").arg(title)));
            }
        }

        // The inspector of Today's first task, opened through its row.
        QVERIFY(press(QStringLiteral("ctrl+1")));
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return tabSelected(n, titles[0]); });
        const QString first = fixture.viewModel().todayTasksOfFiltered().first().title;
        const Node *row = findNode(tree, [&](const Node &n) { return isControl(n) && n.name.startsWith(first + u','); });
        QVERIFY2(row, qPrintable(QStringLiteral("no row reads \"%1\" on Today").arg(first)));
        QVERIFY(m_reader.act(row->name, QStringLiteral("Press")));
        const int before = int(tree.size());
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return n.size() > before; });
        check(QStringLiteral("Today + inspector"), tree);

        // Each surface the keyboard opens: what is new in it is named, and
        // the reader is told which of its controls has the focus.
        const struct {
            QString keys;
            QString surface;
        } surfaces[] = {
            {QStringLiteral("ctrl+k"), QStringLiteral("Palette")},
            {QStringLiteral("ctrl+shift+d"), QStringLiteral("Daily Shutdown")},
            {QStringLiteral("ctrl+n"), QStringLiteral("Quick capture")},
            {QStringLiteral("ctrl+shift+m"), QStringLiteral("Mini companion")},
        };
        for (const auto &[keys, surface] : surfaces) {
            QVERIFY(press(keys));
            const QList<Node> shown = settledTree(m_reader, tree, [&](const QList<Node> &) { return true; });
            QVERIFY2(shown != tree, qPrintable(keys + QStringLiteral(" changed nothing a screen reader hears")));
            const QList<Node> fresh = freshNodes(tree, shown);
            check(surface, fresh);
            if (const QString told = focusToldIn(fresh, shown); !told.isEmpty())
                faults << QStringLiteral("%1 %2: %3").arg(language, surface, told);
            tree = shown;
            if (keys == QLatin1String("ctrl+k"))
                faults << paletteRowsTold(fixture, language, tree);
            if (keys != QLatin1String("ctrl+shift+m")) {
                QVERIFY(press(QStringLiteral("Escape")));
                tree = settledTree(m_reader, tree, [&](const QList<Node> &) { return true; });
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("what a screen reader is told wrongly:\n") + faults.join(u'\n')));
    }

    // A reader that listens, as every screen reader does: it hears each
    // focus, selection and state change and at once asks the event's
    // source for its role, name, states and extents
    // (tests/support/tools/atspi_listen.py). Every tab is switched by its
    // key, from the first focus, a sidebar tab by Space, from a queue row
    // and from the inspector opened on it; the palette, the shutdown sheet,
    // quick capture and the mini companion open and close; then the session
    // ends the app (SIGTERM). The app lives through all of it and quits
    // cleanly, the reader heard the focus move, and never heard the scene's
    // nameless container told as the focus.
    void listeningReaderKeepsTheAppAlive_data() { everyShowingControlIsNamed_data(); }
    void listeningReaderKeepsTheAppAlive()
    {
        QFETCH(QString, language);
        const qint64 pid = startApp(language);
        QVERIFY2(pid, "the studio did not come up active on the accessibility bus");
        PelkTest::StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
        const QStringList titles = tabTitles(fixture);

        QProcess listener;
        listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        listener.start(PelkTest::systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_listen.py"), QString::number(pid),
                                                 QStringLiteral("--every")});
        const auto stopListening = qScopeGuard([&] {
            listener.terminate();
            listener.waitForFinished();
        });
        QList<QJsonObject> heard;
        const auto listen = [&] {
            listener.waitForReadyRead(50);
            while (listener.canReadLine())
                if (const QJsonObject o = QJsonDocument::fromJson(listener.readLine()).object(); !o.isEmpty())
                    heard << o;
        };
        const auto heardFocus = [&] {
            listen();
            return std::any_of(heard.cbegin(), heard.cend(), [](const QJsonObject &o) {
                return o.value(QStringLiteral("event")).toString().startsWith(u"object:state-changed:focused") && !o.contains(QStringLiteral("gone"));
            });
        };
        QVERIFY2(waitFor([&] { return listen(), !heard.isEmpty(); }), "the reader did not start listening");
        const auto alive = [&] { return m_app.process().state() == QProcess::Running; };
        // The app follows the reader's registration on its own time: Tab
        // until the reader hears a focus change.
        QVERIFY2(waitFor([&] { return heardFocus() || (press(QStringLiteral("Tab")) && heardFocus()) || !alive(); }) && alive(),
                 "the listening reader never heard the focus move");

        QList<Node> tree = m_reader.walk();
        // Each step waits for the tree to settle on its effect, or the app to go.
        const auto step = [&](const QString &what, const std::function<bool(const QList<Node> &)> &done) -> QString {
            QList<Node> last, now;
            waitFor([&] {
                if (!alive())
                    return true;
                now = m_reader.walk();
                const bool settled = !now.isEmpty() && now == last && done(now);
                last = now;
                return settled;
            });
            listen();
            if (!alive())
                return QStringLiteral("%1: the app %2 at %3")
                    .arg(language, m_app.process().exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("quit"), what);
            tree = now;
            return {};
        };
        const auto selected = [&](int tab) { return [&, tab](const QList<Node> &n) { return tabSelected(n, titles[tab]); }; };
        const auto changed = [&] { const QList<Node> before = tree; return [before](const QList<Node> &n) { return n != before; }; };
        QString failed;

        // Every tab by its key, from the first focus.
        const QStringList tabKeys{QStringLiteral("ctrl+2"), QStringLiteral("ctrl+3"), QStringLiteral("ctrl+4"),
                                  QStringLiteral("ctrl+5"), QStringLiteral("ctrl+6"), QStringLiteral("ctrl+comma")};
        for (int tab = 1; tab <= tabKeys.size(); ++tab) {
            QVERIFY(press(tabKeys[tab - 1]));
            QVERIFY2((failed = step(tabKeys[tab - 1], selected(tab))).isEmpty(), qPrintable(failed));
        }
        QVERIFY(press(QStringLiteral("ctrl+1")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+1"), selected(0))).isEmpty(), qPrintable(failed));

        // A sidebar tab by Space, and back.
        QVERIFY2(PelkTest::focusControl(pid, titles[1]), qPrintable(QStringLiteral("no sidebar tab \"%1\" to focus").arg(titles[1])));
        QVERIFY(press(QStringLiteral("space")));
        QVERIFY2((failed = step(QStringLiteral("Space on a sidebar tab"), selected(1))).isEmpty(), qPrintable(failed));
        QVERIFY(press(QStringLiteral("ctrl+1")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+1"), selected(0))).isEmpty(), qPrintable(failed));

        // From a queue row, then from the inspector opened on it by Enter.
        const QString first = fixture.viewModel().todayTasksOfFiltered().first().title;
        const Node *row = findNode(tree, [&](const Node &n) { return isControl(n) && n.name.startsWith(first + u','); });
        QVERIFY2(row, qPrintable(QStringLiteral("no row reads \"%1\" on Today").arg(first)));
        QVERIFY(PelkTest::focusControl(pid, row->name));
        QVERIFY(press(QStringLiteral("ctrl+3")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+3 from a queue row"), selected(2))).isEmpty(), qPrintable(failed));
        QVERIFY(press(QStringLiteral("ctrl+1")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+1"), selected(0))).isEmpty(), qPrintable(failed));
        row = findNode(tree, [&](const Node &n) { return isControl(n) && n.name.startsWith(first + u','); });
        QVERIFY(row && PelkTest::focusControl(pid, row->name));
        const int before = int(tree.size());
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2((failed = step(QStringLiteral("Enter on a queue row"), [&](const QList<Node> &n) { return n.size() > before; })).isEmpty(), qPrintable(failed));
        QVERIFY(press(QStringLiteral("ctrl+4")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+4 from the inspector"), selected(3))).isEmpty(), qPrintable(failed));
        QVERIFY(press(QStringLiteral("ctrl+1")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+1"), selected(0))).isEmpty(), qPrintable(failed));

        // Each overlay and window the keyboard opens, opened and closed.
        for (const auto &[open, close] : {std::pair{QStringLiteral("ctrl+k"), QStringLiteral("Escape")},
                                          std::pair{QStringLiteral("ctrl+shift+d"), QStringLiteral("Escape")},
                                          std::pair{QStringLiteral("ctrl+n"), QStringLiteral("Escape")},
                                          std::pair{QStringLiteral("ctrl+shift+m"), QStringLiteral("ctrl+shift+m")}}) {
            QVERIFY(press(open));
            QVERIFY2((failed = step(open, changed())).isEmpty(), qPrintable(failed));
            QVERIFY(press(close));
            QVERIFY2((failed = step(close + QStringLiteral(" after ") + open, changed())).isEmpty(), qPrintable(failed));
        }
        QVERIFY(press(QStringLiteral("ctrl+2")));
        QVERIFY2((failed = step(QStringLiteral("ctrl+2 after the overlays"), selected(1))).isEmpty(), qPrintable(failed));

        // Each time the studio got the keyboard back (the start, the panels
        // closed) the reader was told a control of its scene, never the
        // nameless container that holds the scene ("filler").
        QStringList container;
        for (const QJsonObject &o : std::as_const(heard)) {
            const QString event = o.value(QStringLiteral("event")).toString();
            const bool focus = event.startsWith(u"focus:")
                || (event.startsWith(u"object:state-changed:focused") && o.value(QStringLiteral("detail")).toInt() == 1);
            if (focus && o.value(QStringLiteral("role")).toString() == QStringLiteral("filler") && o.value(QStringLiteral("name")).toString().isEmpty())
                container << event;
        }
        QVERIFY2(container.isEmpty(), qPrintable(QStringLiteral("%1: the reader was told the scene's container as the focus %2 times")
                                                     .arg(language).arg(container.size())));

        // What the reader heard until now, to the sidebar tab focused last.
        QVERIFY(PelkTest::focusControl(pid, titles[1]));
        QVERIFY2(waitFor([&] {
                     listen();
                     return std::any_of(heard.cbegin(), heard.cend(), [&](const QJsonObject &o) {
                         return o.value(QStringLiteral("event")).toString().startsWith(u"object:state-changed:focused")
                             && o.value(QStringLiteral("name")).toString() == titles[1];
                     });
                 }),
                 "the reader never heard the focus given to a sidebar tab");
        const qsizetype beforeQuit = heard.size();

        // The session ends the app: it quits cleanly.
        ::kill(pid_t(pid), SIGTERM);
        QVERIFY2(m_app.process().waitForFinished(PelkTest::stateWaitMs), "still running a minute after SIGTERM");
        QVERIFY2(m_app.process().exitStatus() == QProcess::NormalExit && m_app.process().exitCode() == 0,
                 qPrintable(QStringLiteral("%1: the quit by SIGTERM ended with %2 (%3)")
                                .arg(language).arg(m_app.process().exitCode())
                                .arg(m_app.process().exitStatus() == QProcess::CrashExit ? QStringLiteral("a crash") : QStringLiteral("an exit"))));
        // The registry tells the reader the app left only after all the app
        // sent: what the quit told has been heard by then, and none of it
        // may name an object gone or going.
        QVERIFY2(waitFor([&] {
                     listen();
                     return std::any_of(heard.cbegin() + beforeQuit, heard.cend(), [](const QJsonObject &o) { return o.contains(QStringLiteral("left")); });
                 }),
                 "the reader never heard the app leave the bus");
        QStringList told;
        for (auto it = heard.cbegin() + beforeQuit; it != heard.cend() && !it->contains(QStringLiteral("left")); ++it)
            if (it->contains(QStringLiteral("gone")) || it->value(QStringLiteral("states")).toArray().contains(QStringLiteral("defunct")))
                told << it->value(QStringLiteral("event")).toString();
        // Known and left for now: the focus leaving the scene's last control
        // as the studio goes is still told (one or two focus changes). Any
        // other event of an object gone, or more of them (a teardown that
        // forgets nothing at the quit tells thousands), fails.
        // (A focus change reaches a reader as two events: focus: and
        // object:state-changed:focused.)
        QStringList unexpected = told;
        unexpected.removeAll(QStringLiteral("object:state-changed:focused"));
        unexpected.removeAll(QStringLiteral("focus:"));
        if (!told.isEmpty())
            qInfo("%s | the quit told %lld focus events of objects going", qPrintable(language), qint64(told.size()));
        QVERIFY2(unexpected.isEmpty() && told.size() <= 4,
                 qPrintable(QStringLiteral("%1: the quit told the reader of %2 objects gone or going, the first %3")
                                .arg(language).arg(told.size()).arg(unexpected.value(0, told.value(0)))));
        qInfo("%s | %lld events heard", qPrintable(language), qint64(heard.size()));
    }

    // The reader's Press on every kind of button does what a click does,
    // each checked by its effect, and opens a picker whose highlighted entry
    // is told; each surface it opens tells which control has the focus.
    void pressActsOnEveryKind_data() { everyShowingControlIsNamed_data(); }
    void pressActsOnEveryKind()
    {
        QFETCH(QString, language);
        const qint64 pid = startApp(language);
        QVERIFY2(pid, "the studio did not come up active on the accessibility bus");
        PelkTest::StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
        const QStringList titles = tabTitles(fixture);
        const PelkTaskItem task = fixture.viewModel().todayTasksOfFiltered().first();
        TaskInspectorDrawerPresenter inspector;
        inspector.setViewModel(&fixture.viewModel());
        fixture.viewModel().setSelectedTaskID(task.id);
        TaskTodayCommandPresenter today;
        today.setViewModel(&fixture.viewModel());
        MainTaskStudioPresenter studio;
        studio.setViewModel(&fixture.viewModel());
        QStringList faults;
        QElapsedTimer took;
        took.start();
        const auto pressed = [&](const QString &name) {
            qInfo("%s | %lld ms | Press \"%s\"", qPrintable(language), qint64(took.restart()), qPrintable(name));
            if (!m_reader.act(name, QStringLiteral("Press")))
                faults << QStringLiteral("%1: no Press on \"%2\"").arg(language, name);
        };
        const auto named = [](const QString &name) {
            return [name](const QList<Node> &n) { return findNode(n, [&](const Node &x) { return x.name == name; }) != nullptr; };
        };

        // A sidebar tab.
        QList<Node> tree = settledTree(m_reader, {}, [&](const QList<Node> &n) { return tabSelected(n, titles[0]); });
        pressed(titles[1]);
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return tabSelected(n, titles[1]); });
        QVERIFY2(tabSelected(tree, titles[1]), "Press on a sidebar tab did not choose it");
        pressed(titles[0]);
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return tabSelected(n, titles[0]); });
        QVERIFY2(tabSelected(tree, titles[0]), "Press on a sidebar tab did not choose it");

        // Daily Shutdown: the sheet opens and tells its focus.
        pressed(today.shutdownLabel());
        QList<Node> shown = settledTree(m_reader, tree, [&](const QList<Node> &n) { return n.size() > tree.size(); });
        QVERIFY2(shown.size() > tree.size(), "Press on Daily Shutdown opened nothing");
        if (const QString told = focusToldIn(freshNodes(tree, shown), shown); !told.isEmpty())
            faults << QStringLiteral("%1 Daily Shutdown: %2").arg(language, told);
        QVERIFY(press(QStringLiteral("Escape")));
        tree = settledTree(m_reader, shown, [&](const QList<Node> &n) { return n.size() < shown.size(); });

        // The inspector, its picker and its close button.
        const QString close = inspector.labels().value(QStringLiteral("close")).toString();
        const Node *row = findNode(tree, [&](const Node &n) { return isControl(n) && n.name.startsWith(task.title + u','); });
        QVERIFY2(row, qPrintable(QStringLiteral("no row reads \"%1\"").arg(task.title)));
        pressed(row->name);
        tree = settledTree(m_reader, tree, named(close));
        // Press opens a picker's list, whose highlighted entry says it is
        // focused and selected; pressed as a click presses it, the picker
        // has the keyboard: Escape closes its list. What went wrong, else nothing.
        const auto pickerList = [&](QString name) -> QString {
            pressed(name);
            const auto highlighted = [](const Node &x) {
                return x.states.contains(QLatin1String("focused")) && x.states.contains(QLatin1String("selected"));
            };
            const QList<Node> open = settledTree(m_reader, tree, [&](const QList<Node> &n) { return findNode(freshNodes(tree, n), highlighted); });
            const QList<Node> entries = freshNodes(tree, open);
            if (!findNode(entries, highlighted))
                return QStringLiteral("Press on \"%1\" opened no list with a focused, selected entry").arg(name);
            if (const QString told = focusToldIn(entries, open); !told.isEmpty())
                return QStringLiteral("the list of \"%1\": %2").arg(name, told);
            if (!press(QStringLiteral("Escape")))
                return QStringLiteral("Escape not pressed");
            tree = settledTree(m_reader, open, [&](const QList<Node> &n) { return n.size() < open.size(); });
            return tree.size() < open.size() ? QString() : QStringLiteral("Escape left the list of \"%1\" open").arg(name);
        };
        const auto combo = [](const QList<Node> &n) { return findNode(n, [](const Node &x) { return x.role == QLatin1String("combo box"); }); };
        QVERIFY2(combo(tree), "the inspector shows no picker");
        if (const QString wrong = pickerList(combo(tree)->name); !wrong.isEmpty())
            faults << language + u' ' + wrong;
        pressed(close);
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return !named(close)(n); });
        QVERIFY2(!named(close)(tree), "Press on the inspector's close left it open");

        // A card of the board, a task of the timebox list and a row of the
        // matrix, each drawn as a card that takes its clicks in a mouse area:
        // Press selects the task as a click does, and the inspector opens.
        QSet<QString> taskTitles;
        for (const PelkTaskItem &each : fixture.viewModel().filteredTasks())
            taskTitles << each.title;
        const auto taskRow = [&](const QList<Node> &n) {
            return findNode(n, [&](const Node &x) {
                return x.role == QLatin1String("list item") && x.name.contains(u',') && taskTitles.contains(x.name.section(u',', 0, 0));
            });
        };
        for (int tab = 1; tab <= 3; ++tab) {
            pressed(titles[tab]);
            tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return tabSelected(n, titles[tab]) && taskRow(n); });
            QVERIFY2(taskRow(tree), qPrintable(QStringLiteral("no task reads as a list item on %1").arg(titles[tab])));
            const QString card = taskRow(tree)->name;
            pressed(card);
            tree = settledTree(m_reader, tree, named(close));
            if (!named(close)(tree)) {
                faults << QStringLiteral("%1: Press on \"%2\" on %3 opened no inspector").arg(language, card, titles[tab]);
                continue;
            }
            pressed(close);
            tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return !named(close)(n); });
        }
        pressed(titles[0]);
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return tabSelected(n, titles[0]); });

        // Complete "…" on the row: the file holds it.
        const QString path = m_app.home().workspacePath();
        const QString status = QStringLiteral("[t['status'] for t in d['tasks'] if t['id']=='%1'][0]").arg(CoreFormat::uuidText(task.id));
        const QString wasStatus = PelkTest::pythonJson(path, status);
        pressed(inspector.taskActionName(QStringLiteral("complete"), task.title));
        QVERIFY2(waitFor([&] { return PelkTest::pythonJson(path, status) != wasStatus; }), "Press on Complete saved nothing");

        // The version badge: its window opens and tells its focus.
        tree = settledTree(m_reader, tree, [](const QList<Node> &) { return true; });
        const Node *badge = findNode(tree, [](const Node &n) {
            return n.role == QLatin1String("push button") && (n.name.startsWith(u"Version ") || n.name.startsWith(u"Sürüm "));
        });
        QVERIFY2(badge, "no version badge");
        pressed(badge->name);
        shown = settledTree(m_reader, tree, [&](const QList<Node> &n) { return windows(n) > windows(tree); });
        QVERIFY2(windows(shown) > windows(tree), "Press on the version badge opened no window");
        if (const QString told = focusToldIn(freshNodes(tree, shown), shown); !told.isEmpty())
            faults << QStringLiteral("%1 version window: %2").arg(language, told);
        QVERIFY(press(QStringLiteral("Escape")));
        tree = settledTree(m_reader, shown, [&](const QList<Node> &n) { return windows(n) < windows(shown); });
        QVERIFY2(windows(tree) < windows(shown), qPrintable(QStringLiteral("Escape left the version window open: ") + dump(tree)));

        // The header's Add: quick capture opens and tells its focus; Escape closes it.
        pressed(studio.addTooltip());
        shown = settledTree(m_reader, tree, [&](const QList<Node> &n) { return windows(n) > windows(tree); });
        if (windows(shown) > windows(tree)) {
            if (const QString told = focusToldIn(freshNodes(tree, shown), shown); !told.isEmpty())
                faults << QStringLiteral("%1 quick capture from Add: %2").arg(language, told);
            QVERIFY(press(QStringLiteral("Escape")));
            tree = settledTree(m_reader, shown, [&](const QList<Node> &n) { return windows(n) < windows(shown); });
        } else {
            faults << QStringLiteral("%1: Press on Add opened no quick capture").arg(language);
        }

        // Today at a Glance, from the Window menu as a reader opens it (the
        // menu shown, Down to the entry, Enter): it tells its focus.
        const QString windowMenu = language == QLatin1String("tr") ? QStringLiteral("Pencere") : QStringLiteral("Window");
        const QString glance = language == QLatin1String("tr") ? QStringLiteral("Bir Bakışta Bugün") : QStringLiteral("Today at a Glance");
        QVERIFY2(m_reader.act(windowMenu, QStringLiteral("ShowMenu")), qPrintable(QStringLiteral("no menu \"%1\" to show").arg(windowMenu)));
        const auto entryActive = [&](const QList<Node> &n) {
            return findNode(n, [&](const Node &x) { return x.name == glance && x.states.contains(QLatin1String("focused")); }) != nullptr;
        };
        QList<Node> menu = settledTree(m_reader, tree, named(glance));
        for (int down = 0; down < 12 && named(glance)(menu) && !entryActive(menu); ++down) {
            QVERIFY(press(QStringLiteral("Down")));
            menu = settledTree(m_reader, menu, [](const QList<Node> &) { return true; });
        }
        QVERIFY2(entryActive(menu), qPrintable(QStringLiteral("Down never reached \"%1\": ").arg(glance) + dump(menu)));
        QVERIFY(press(QStringLiteral("Return")));
        const auto glanceShown = [&](const QList<Node> &n) { return windows(n) > windows(tree) && !named(glance)(n); };
        shown = settledTree(m_reader, menu, glanceShown);
        QVERIFY2(glanceShown(shown), qPrintable(QStringLiteral("Enter on \"%1\" opened no window: ").arg(glance) + dump(shown)));
        if (const QString told = focusToldIn(freshNodes(tree, shown), shown); !told.isEmpty())
            faults << QStringLiteral("%1 Today at a Glance: %2").arg(language, told);
        QVERIFY(press(QStringLiteral("Escape")));
        tree = settledTree(m_reader, shown, [&](const QList<Node> &n) { return windows(n) < windows(shown); });
        QVERIFY2(windows(tree) < windows(shown), "Escape left Today at a Glance open");

        // Mini: the companion opens and tells its focus.
        pressed(studio.miniTooltip());
        shown = settledTree(m_reader, tree, [&](const QList<Node> &n) {
            return findNode(n, [&](const Node &x) { return x.depth == 0 && x.window != studioTitle; }) != nullptr;
        });
        QVERIFY2(findNode(shown, [&](const Node &x) { return x.depth == 0 && x.window != studioTitle; }),
                 "Press on Mini opened no companion");
        if (const QString told = focusToldIn(freshNodes(tree, shown), shown); !told.isEmpty())
            faults << QStringLiteral("%1 mini companion: %2").arg(language, told);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("what the reader's Press did wrongly:\n") + faults.join(u'\n')));
    }

    // At 125 % what a magnifier or a focus tracker is told of a control lies
    // where it is drawn: every showing control of the studio lies inside the
    // studio's window as the X server has it, none beside it.
    void extentsAreOnTheScreensPixels()
    {
        const qint64 pid = startApp(QStringLiteral("en"), {QStringLiteral("QT_SCALE_FACTOR=1.25")});
        QVERIFY2(pid, "the studio did not come up active on the accessibility bus");
        const quint32 client = m_eyes.findWindow([](const QString &title) { return title == studioTitle; });
        QVERIFY(client);
        // The client's place on the screen: inside the window manager's frame.
        const QRect frame = m_eyes.frameGeometry(client);
        const QRect inFrame = m_eyes.geometry(client);
        const QRect drawn(frame.topLeft() + inFrame.topLeft(), inFrame.size());
        const QList<Node> tree = m_reader.walk(true);
        int controls = 0;
        QStringList outside;
        // The menu bar is a Widgets bar, whose places Qt 6.4 reports
        // unscaled (docs/app.md): the scene's controls are checked.
        const auto sceneControl = [](const Node &n) { return isControl(n) && n.window == studioTitle && !n.role.startsWith(u"menu"); };
        for (const Node &n : tree) {
            if (!sceneControl(n))
                continue;
            ++controls;
            if (!drawn.adjusted(-2, -2, 2, 2).contains(n.extents))
                outside << QStringLiteral("%1 \"%2\" at %3,%4 %5×%6").arg(n.role, n.name).arg(n.extents.x()).arg(n.extents.y())
                               .arg(n.extents.width()).arg(n.extents.height());
        }
        QVERIFY(controls > 10);
        // The right and bottom edges show it: unscaled, every control lies in
        // the window's top left four fifths.
        const int right = std::accumulate(tree.cbegin(), tree.cend(), 0, [&](int r, const Node &n) {
            return sceneControl(n) ? std::max(r, n.extents.right()) : r;
        });
        QVERIFY2(right > drawn.left() + drawn.width() * 0.85,
                 qPrintable(QStringLiteral("the controls end at x %1 in a window drawn from %2 to %3")
                                .arg(right).arg(drawn.left()).arg(drawn.right())));
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("told outside the studio drawn at %1,%2 %3×%4:\n")
                                                   .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                                               + outside.mid(0, 10).join(u'\n')));
    }

    // The inspector's "Today" switch toggled through the accessibility
    // action, as a screen reader toggles it: the file holds what the switch
    // then says.
    void switchToggledByItsActionIsSaved()
    {
        const qint64 pid = startApp(QStringLiteral("en"));
        QVERIFY2(pid, "the studio did not come up active on the accessibility bus");
        PelkTest::StudioFixture fixture({.language = PelkLanguage::en});
        const PelkTaskItem task = fixture.viewModel().todayTasksOfFiltered().first();
        TaskInspectorDrawerPresenter inspector;
        inspector.setViewModel(&fixture.viewModel());
        fixture.viewModel().setSelectedTaskID(task.id);
        const QString label = inspector.labels().value(QStringLiteral("today")).toString();
        QVERIFY(!label.isEmpty());

        const auto rowOf = [&](const QList<Node> &n) {
            return findNode(n, [&](const Node &r) { return isControl(r) && r.name.startsWith(task.title + u','); });
        };
        QList<Node> tree = settledTree(m_reader, {}, [&](const QList<Node> &n) { return rowOf(n) != nullptr; });
        const Node *row = rowOf(tree);
        QVERIFY2(row, qPrintable(QStringLiteral("no row reads \"%1\"").arg(task.title)));
        QVERIFY(m_reader.act(row->name, QStringLiteral("Press")));
        const auto switchNode = [&](const QList<Node> &n) {
            return findNode(n, [&](const Node &s) { return s.name == label && s.role == QLatin1String("check box"); });
        };
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) { return switchNode(n) != nullptr; });
        const Node *toggle = switchNode(tree);
        QVERIFY2(toggle, "the inspector shows no Today switch");
        const bool wasChecked = toggle->states.contains(QLatin1String("checked"));
        const QString path = m_app.home().workspacePath();
        const QString pinned = QStringLiteral("[t['isPinnedToday'] for t in d['tasks'] if t['id']=='%1'][0]").arg(CoreFormat::uuidText(task.id));
        const QString stored = PelkTest::pythonJson(path, pinned);
        QCOMPARE(stored, wasChecked ? QStringLiteral("True") : QStringLiteral("False"));

        QVERIFY(m_reader.act(label, QStringLiteral("Toggle")));
        const QString flipped = wasChecked ? QStringLiteral("False") : QStringLiteral("True");
        QVERIFY2(waitFor([&] { return PelkTest::pythonJson(path, pinned) == flipped; }), "the toggled switch was not saved");
        tree = settledTree(m_reader, tree, [&](const QList<Node> &n) {
            const Node *s = switchNode(n);
            return s && s->states.contains(QLatin1String("checked")) != wasChecked;
        });
        QVERIFY2(switchNode(tree) && switchNode(tree)->states.contains(QLatin1String("checked")) != wasChecked,
                 "the switch does not say what the file holds");
    }

private:
    // Tab from the palette's search field through its rows: each row the
    // focus reaches is told as focused, with its title as the name and its
    // subtitle as the description. What is wrong, else nothing.
    QStringList paletteRowsTold(PelkTest::StudioFixture &fixture, const QString &language, QList<Node> &tree)
    {
        TaskCommandPalettePresenter palette;
        palette.setViewModel(&fixture.viewModel());
        QSet<QString> rows;
        const auto key = [](const QString &title, const QString &subtitle) -> QString { return title + u'\x1f' + subtitle; };
        for (int i = 0; i < palette.rows()->count(); ++i)
            rows << key(palette.rows()->value(i, TaskCommandPalettePresenter::TitleRole).toString(),
                        palette.rows()->value(i, TaskCommandPalettePresenter::SubtitleRole).toString());
        if (rows.size() < 2)
            return {QStringLiteral("%1 palette: %2 rows to Tab through").arg(language).arg(rows.size())};
        const auto focusedRow = [&](const QList<Node> &n) {
            return findNode(n, [&](const Node &x) {
                return x.states.contains(QLatin1String("focused")) && rows.contains(key(x.name, x.description));
            });
        };
        QStringList faults;
        QString last;
        for (int tab = 1; tab <= 2; ++tab) {
            if (!press(QStringLiteral("Tab")))
                return {QStringLiteral("Tab not pressed")};
            tree = settledTree(m_reader, tree, [&](const QList<Node> &n) {
                const Node *row = focusedRow(n);
                return row && row->name != last;
            });
            const Node *row = focusedRow(tree);
            if (!row || row->name == last) {
                const Node *focused = findNode(tree, [](const Node &x) { return x.states.contains(QLatin1String("focused")); });
                faults << QStringLiteral("%1 palette, Tab %2: no row told as focused with its subtitle (%3)")
                              .arg(language).arg(tab)
                              .arg(focused ? QStringLiteral("%1 \"%2\" / \"%3\"").arg(focused->role, focused->name, focused->description)
                                           : QStringLiteral("nothing focused"));
                break;
            }
            last = row->name;
        }
        return faults;
    }

    static QStringList tabTitles(PelkTest::StudioFixture &fixture)
    {
        MainTaskStudioSidebarPresenter sidebar;
        sidebar.setViewModel(&fixture.viewModel());
        QStringList titles;
        for (PresenterRowsModel *model : {sidebar.tabs(), sidebar.settingsTab()})
            for (int i = 0; i < model->count(); ++i)
                titles << model->value(i, MainTaskStudioSidebarPresenter::TabTitleRole).toString();
        return titles;
    }
    // The tab named `title` says it is the selected one.
    static bool tabSelected(const QList<Node> &nodes, const QString &title)
    {
        return findNode(nodes, [&](const Node &n) {
                   return isControl(n) && n.name == title && n.states.contains(QLatin1String("selected"));
               })
            != nullptr;
    }
    // The nodes of `after` that `before` did not show (a node whose states
    // alone changed is not new).
    static QString dump(const QList<Node> &nodes)
    {
        QStringList out;
        for (const Node &n : nodes)
            if (isControl(n))
                out << QStringLiteral("%1 \"%2\" [%3]").arg(n.role, n.name, n.states.join(u' '));
        return QString::number(nodes.size()) + QStringLiteral(" nodes: ") + out.mid(0, 25).join(u'\n');
    }
    static QList<Node> freshNodes(const QList<Node> &before, const QList<Node> &after)
    {
        QSet<QString> seen;
        const auto key = [](const Node &n) { return QStringList{n.window, n.role, n.name, QString::number(n.depth)}.join(u'\x1f'); };
        for (const Node &node : before)
            seen.insert(key(node));
        QList<Node> fresh;
        for (const Node &node : after)
            if (!seen.contains(key(node)))
                fresh << node;
        return fresh;
    }
    static int windows(const QList<Node> &nodes)
    {
        return int(std::count_if(nodes.cbegin(), nodes.cend(), [](const Node &n) { return n.depth == 0; }));
    }
    // Empty when a named control among `fresh` (what a surface brought)
    // says it has the focus, as a reader asks of a surface that opens; else
    // what does.
    static QString focusToldIn(const QList<Node> &fresh, const QList<Node> &all)
    {
        if (findNode(fresh, [](const Node &n) { return !n.name.isEmpty() && n.states.contains(QLatin1String("focused")); }))
            return {};
        const Node *focused = findNode(all, [](const Node &n) { return n.states.contains(QLatin1String("focused")); });
        return QStringLiteral("no control of it says it has the focus (%1)")
            .arg(focused ? QStringLiteral("%1 \"%2\" in \"%3\" does").arg(focused->role, focused->name, focused->window)
                         : QStringLiteral("none does"));
    }

    // Starts the app in `language` and the reader of it; the app's process
    // id once the studio is active and the app is on the accessibility bus,
    // else 0.
    qint64 startApp(const QString &language, const QStringList &environment = {})
    {
        PelkTest::WindowedAppStart how{.language = language,
                                       .environment = QStringList{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")} + environment,
                                       .channels = QProcess::ForwardedErrorChannel};
        if (!m_app.start(how))
            return 0;
        quint32 client = 0;
        const bool active = waitFor([&] {
            client = m_eyes.findWindow([](const QString &title) { return title == studioTitle; });
            return client && m_eyes.isManaged(client) && m_eyes.activeWindow() == client;
        });
        const qint64 pid = m_app.process().processId();
        m_reader.start(pid);
        return active && waitFor([&] { return !m_reader.walk().isEmpty(); }) ? pid : 0;
    }

    PelkTest::AccessibleDesktop m_desktop;
    PelkTest::X11Eyes &m_eyes = m_desktop.eyes;
    PelkTest::WindowedApp m_app;
    Reader m_reader;
};

QTEST_MAIN(TestAccessibilityTree)
#include "tst_accessibility_tree_xvfb_dbus.moc"
