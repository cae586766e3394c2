// What a screen reader that listens hears of the real PelkTask, as it hears
// it: the app under openbox with its own accessibility bus, and a reader
// (tests/support/tools/atspi_listen.py --every) registered for every
// object:, window: and focus: event, asking each source at once what it
// is, as Orca does. A tab switched tells a few things, none of them about
// an object gone; a tab chosen, a section opened or closed, are told as
// their state's change, the old choice's loss too; a picker tells the entry
// it opens on and itself again as it closes, also after the language
// changed; and every control a surface brings offers its place to a reader
// that was running before it was made. Every wait is on what the reader
// heard or on the tree it reads; none is a fixed sleep.

#include "AccessibilityBus.h"
#include "StudioFixture.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "accessible_desktop_xvfb_dbus.h"

#include "localization/PelkLanguage.h"
#include "presenters/MainTaskStudioSidebarPresenter.h"
#include "presenters/TaskInspectorDrawerPresenter.h"
#include "presenters/TaskTodayCommandPresenter.h"
#include "rows/PresenterRowsModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <functional>

using PelkTest::waitFor;

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
const QString walker = QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_walk.py");
// A tab switched may tell the reader of the tab chosen, the one left, the
// focus and what of the view it asks about: never the view's every item.
constexpr int mostEventsOfASwitch = 150;

bool press(const QString &keys)
{
    return PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}).exitCode == 0;
}

using Heard = std::function<bool(const QJsonObject &)>;

Heard focusOn(const QString &name)
{
    return [name](const QJsonObject &o) {
        return o.value(QStringLiteral("event")).toString().startsWith(u"object:state-changed:focused")
            && o.value(QStringLiteral("detail")).toInt() == 1 && o.value(QStringLiteral("name")).toString() == name;
    };
}
Heard stateOf(const QString &state, const QString &name, bool value)
{
    return [=](const QJsonObject &o) {
        return o.value(QStringLiteral("event")).toString() == QStringLiteral("object:state-changed:") + state
            && o.value(QStringLiteral("detail")).toInt() == int(value) && o.value(QStringLiteral("name")).toString() == name;
    };
}
bool gone(const QJsonObject &o) { return o.contains(QStringLiteral("gone")); }

QString describe(const QJsonObject &o)
{
    return QStringLiteral("%1(%2) %3 \"%4\"%5")
        .arg(o.value(QStringLiteral("event")).toString())
        .arg(o.value(QStringLiteral("detail")).toInt())
        .arg(o.value(QStringLiteral("role")).toString(), o.value(QStringLiteral("name")).toString(),
             gone(o) ? QStringLiteral(" (gone)") : QString());
}

// The reader: one client of the accessibility bus for the whole start, as a
// screen reader is, so what it keeps of the app's objects is kept.
class ListeningReader {
public:
    ~ListeningReader() { stop(); }
    bool start(qint64 pid)
    {
        m_heard.clear();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(PelkTest::systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_listen.py"),
                                                   QString::number(pid), QStringLiteral("--every")});
        return waitFor([&] {
            gather();
            return std::any_of(m_lines.cbegin(), m_lines.cend(), [](const QJsonObject &o) { return o.contains(QStringLiteral("listening")); });
        });
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished();
    }
    // The events heard so far.
    const QList<QJsonObject> &heard()
    {
        gather();
        return m_heard;
    }
    // The index of the first event from `from` on that `which` matches, once
    // heard; -1 when none came in the state wait.
    int waitForEvent(const Heard &which, qsizetype from)
    {
        int found = -1;
        waitFor([&] {
            gather();
            for (qsizetype i = from; i < m_heard.size() && found < 0; ++i)
                if (which(m_heard.at(i)))
                    found = int(i);
            return found >= 0;
        });
        return found;
    }
    // The app's showing, focusable nodes that offer this reader no place on
    // the screen (no Component interface), as "role name".
    QStringList placeless()
    {
        const qsizetype before = m_lines.size();
        m_process.write("components\n");
        QStringList names;
        waitFor([&] {
            gather();
            for (qsizetype i = before; i < m_lines.size(); ++i)
                if (m_lines.at(i).contains(QStringLiteral("placeless"))) {
                    for (const QJsonValue &v : m_lines.at(i).value(QStringLiteral("placeless")).toArray())
                        names << v.toString();
                    return true;
                }
            return false;
        });
        return names;
    }

private:
    void gather()
    {
        m_process.waitForReadyRead(50);
        while (m_process.canReadLine()) {
            const QJsonObject o = QJsonDocument::fromJson(m_process.readLine()).object();
            if (o.isEmpty())
                continue;
            m_lines << o;
            if (o.contains(QStringLiteral("event")))
                m_heard << o;
        }
    }

    QProcess m_process;
    QList<QJsonObject> m_lines;
    QList<QJsonObject> m_heard;
};

const PelkTest::ShownNode *findShown(const QList<PelkTest::ShownNode> &nodes, const std::function<bool(const PelkTest::ShownNode &)> &matches)
{
    for (const PelkTest::ShownNode &node : nodes)
        if (matches(node))
            return &node;
    return nullptr;
}

} // namespace

class TestReaderHears : public QObject {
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
        m_reader.stop();
        m_app.stop();
        m_desktop.stop();
    }

    void cleanup()
    {
        m_reader.stop();
        m_app.stop();
    }

    // Every tab by its key: each switch tells at most a handful of events,
    // none naming an object gone or going, and tells the tab chosen as
    // selected and the one left as no longer selected. "Completed Today"
    // opened and closed by Space tells each change as expanded.
    void aSwitchTellsWhatChangedAndNoMore()
    {
        const qint64 pid = startApp();
        QVERIFY2(pid, "the studio did not come up active with a reader listening");
        PelkTest::StudioFixture fixture({.language = PelkLanguage::en});
        const QStringList titles = tabTitles(fixture);
        const QStringList keys{QStringLiteral("ctrl+2"), QStringLiteral("ctrl+3"), QStringLiteral("ctrl+4"),
                               QStringLiteral("ctrl+5"), QStringLiteral("ctrl+6"), QStringLiteral("ctrl+1")};
        const QList<int> tabs{1, 2, 3, 4, 5, 0};
        QStringList faults;
        int previous = 0;
        for (int n = 0; n < keys.size(); ++n) {
            const int tab = tabs[n];
            const qsizetype from = m_reader.heard().size();
            QVERIFY(press(keys[n]));
            QVERIFY2(waitFor([&] { return tabSelected(pid, titles[tab]); }),
                     qPrintable(keys[n] + QStringLiteral(" did not choose ") + titles[tab]));
            // The end of what the switch told: the reader hears what follows
            // it in order, so the sidebar tab given the focus next marks it.
            QVERIFY(PelkTest::focusControl(pid, titles[tab]));
            const int mark = m_reader.waitForEvent(focusOn(titles[tab]), from);
            QVERIFY2(mark >= 0, qPrintable(QStringLiteral("the reader never heard the focus on ") + titles[tab]));
            const QList<QJsonObject> told = m_reader.heard().mid(from, mark - from);
            const qsizetype lost = std::count_if(told.cbegin(), told.cend(), gone);
            qInfo("%s | %lld events | %lld naming an object gone", qPrintable(keys[n]), qint64(told.size()), qint64(lost));
            if (told.size() > mostEventsOfASwitch)
                faults << QStringLiteral("%1 told %2 events").arg(keys[n]).arg(told.size());
            if (lost)
                faults << QStringLiteral("%1 told %2 events of objects gone, the first %3")
                              .arg(keys[n]).arg(lost)
                              .arg(describe(*std::find_if(told.cbegin(), told.cend(), gone)));
            for (const auto &[title, value] : {std::pair{titles[tab], true}, std::pair{titles[previous], false}})
                if (std::none_of(told.cbegin(), told.cend(), stateOf(QStringLiteral("selected"), title, value)))
                    faults << QStringLiteral("%1: \"%2\" was not told as %3").arg(keys[n], title, value ? "selected" : "no longer selected");
            previous = tab;
        }

        // Today's "Completed Today" section, opened and closed.
        TaskTodayCommandPresenter today;
        today.setViewModel(&fixture.viewModel());
        const QString completed = today.completedTitle();
        QVERIFY(!completed.isEmpty());
        // Given the focus as a reader gives it where it shows, else reached by
        // Tab as the page reads (it may lie below the window's edge).
        if (PelkTest::focusControl(pid, completed)) {
            QVERIFY(m_reader.waitForEvent(focusOn(completed), 0) >= 0);
        } else {
            const auto anyFocus = [](const QJsonObject &o) { return focusOn(o.value(QStringLiteral("name")).toString())(o); };
            QString reached;
            for (int tab = 0; tab < 80 && reached != completed; ++tab) {
                const qsizetype from = m_reader.heard().size();
                QVERIFY(press(QStringLiteral("Tab")));
                const int at = m_reader.waitForEvent(anyFocus, from);
                QVERIFY2(at >= 0, "Tab moved the focus nowhere the reader heard");
                reached = m_reader.heard().at(at).value(QStringLiteral("name")).toString();
            }
            QVERIFY2(reached == completed, qPrintable(QStringLiteral("Tab never reached \"%1\"").arg(completed)));
        }
        const bool wasOpen = findShown(PelkTest::shownNodes(pid), [&](const PelkTest::ShownNode &n) {
            return n.name == completed && n.has(QLatin1String("expanded"));
        });
        for (const bool open : {!wasOpen, wasOpen}) {
            const qsizetype from = m_reader.heard().size();
            QVERIFY(press(QStringLiteral("space")));
            if (m_reader.waitForEvent(stateOf(QStringLiteral("expanded"), completed, open), from) < 0)
                faults << QStringLiteral("Space on \"%1\" was not told as %2").arg(completed, open ? "expanded" : "collapsed");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("what the reader heard wrongly:\n") + faults.join(u'\n')));
    }

    // Each of the inspector's pickers opened by Space tells the entry it
    // opens on, whatever its place in the list, and closed by Escape (or by
    // Enter on the same entry) tells the picker again with its value. The
    // language picker does the same, also after the language was changed
    // from it. Every control the inspector, the palette and the mini
    // companion bring offers its place to the reader, which was running
    // before any of them was made.
    void pickersTellTheirEntryAndThemselves()
    {
        const qint64 pid = startApp();
        QVERIFY2(pid, "the studio did not come up active with a reader listening");
        PelkTest::StudioFixture fixture({.language = PelkLanguage::en});
        const QStringList titles = tabTitles(fixture);
        QStringList faults;

        // The inspector of Today's first task.
        const QString first = fixture.viewModel().todayTasksOfFiltered().first().title;
        QList<PelkTest::ShownNode> tree;
        QVERIFY(waitFor([&] {
            tree = PelkTest::shownNodes(pid);
            return findShown(tree, [&](const PelkTest::ShownNode &n) { return n.name.startsWith(first + u','); });
        }));
        const QString row = findShown(tree, [&](const PelkTest::ShownNode &n) { return n.name.startsWith(first + u','); })->name;
        const auto pickers = [](const QList<PelkTest::ShownNode> &n) {
            QStringList names;
            for (const PelkTest::ShownNode &x : n)
                if (x.role == QLatin1String("combo box") && x.window == studioTitle)
                    names << x.name;
            return names;
        };
        // Opened, closed and opened again: the inspector the reader reads
        // second was made while it listened.
        TaskInspectorDrawerPresenter inspector;
        inspector.setViewModel(&fixture.viewModel());
        const QString close = inspector.labels().value(QStringLiteral("close")).toString();
        for (int time = 0; time < 2; ++time) {
            QVERIFY(PelkTest::focusControl(pid, row));
            QVERIFY(press(QStringLiteral("Return")));
            QVERIFY2(waitFor([&] { return pickers(tree = PelkTest::shownNodes(pid)).size() >= 5; }), "the inspector showed no pickers");
            if (time == 0) {
                QVERIFY(PelkTest::runProcess(PelkTest::systemPython(), {walker, QString::number(pid), QStringLiteral("--do"), close,
                                                                        QStringLiteral("Press")})
                            .exitCode
                        == 0);
                QVERIFY2(waitFor([&] { return pickers(PelkTest::shownNodes(pid)).isEmpty(); }), "the inspector's close left it open");
            }
        }
        if (const QStringList placeless = m_reader.placeless(); !placeless.isEmpty())
            faults << QStringLiteral("the inspector's controls offer no place: ") + placeless.join(QStringLiteral(", "));
        for (const QString &picker : pickers(tree))
            if (const QString wrong = pickerTold(pid, picker, QStringLiteral("Escape")); !wrong.isEmpty())
                faults << wrong;
        if (const QString wrong = pickerTold(pid, pickers(tree).constFirst(), QStringLiteral("Return")); !wrong.isEmpty())
            faults << wrong;

        // The palette and the mini companion, made after the reader started.
        // Each opens with its focus told: what the reader asks of it then.
        const auto anyFocus = [](const QJsonObject &o) { return focusOn(o.value(QStringLiteral("name")).toString())(o); };
        for (const auto &[open, close, surface] : {std::tuple{QStringLiteral("ctrl+k"), QStringLiteral("Escape"), "the palette"},
                                                   std::tuple{QStringLiteral("ctrl+shift+m"), QStringLiteral("ctrl+shift+m"), "the mini companion"}}) {
            QVERIFY(PelkTest::focusControl(pid, titles.first()));
            QVERIFY(m_reader.waitForEvent(focusOn(titles.first()), 0) >= 0);
            const qsizetype from = m_reader.heard().size();
            QVERIFY(press(open));
            QVERIFY2(m_reader.waitForEvent(anyFocus, from) >= 0, qPrintable(open + QStringLiteral(" told no focus")));
            if (const QStringList placeless = m_reader.placeless(); !placeless.isEmpty())
                faults << QStringLiteral("%1's controls offer no place: ").arg(QLatin1String(surface)) + placeless.join(QStringLiteral(", "));
            QVERIFY(press(close));
        }

        // The language picker in the settings, before and after a change of
        // language made in its open list.
        QVERIFY(press(QStringLiteral("ctrl+comma")));
        QVERIFY2(waitFor([&] { return tabSelected(pid, titles.last()); }), "Ctrl+, did not open the settings");
        // Reached by Tab as the page reads (it lies below the window's edge).
        const auto isLanguagePicker = [](const QJsonObject &o) {
            return focusOn(o.value(QStringLiteral("name")).toString())(o) && o.value(QStringLiteral("role")).toString() == QLatin1String("combo box");
        };
        const auto anyFocused = [](const QJsonObject &o) { return focusOn(o.value(QStringLiteral("name")).toString())(o); };
        QString language;
        for (int tab = 0; tab < 80 && language.isEmpty(); ++tab) {
            const qsizetype from = m_reader.heard().size();
            QVERIFY(press(QStringLiteral("Tab")));
            const int at = m_reader.waitForEvent(anyFocused, from);
            QVERIFY2(at >= 0, "Tab moved the focus nowhere the reader heard");
            if (isLanguagePicker(m_reader.heard().at(at)))
                language = m_reader.heard().at(at).value(QStringLiteral("name")).toString();
        }
        QVERIFY2(!language.isEmpty(), "Tab reached no language picker in the settings");
        if (const QString wrong = pickerTold(pid, language, QStringLiteral("Escape"), false); !wrong.isEmpty())
            faults << wrong;
        // Another language, chosen in the open list: the picker is told
        // again with it, and opened again tells its entry.
        const qsizetype from = m_reader.heard().size();
        QVERIFY(press(QStringLiteral("space")));
        QVERIFY(press(QStringLiteral("Down")));
        QVERIFY(press(QStringLiteral("Return")));
        const int changed = m_reader.waitForEvent([&](const QJsonObject &o) {
            return isLanguagePicker(o) && o.value(QStringLiteral("name")).toString() != language;
        }, from);
        if (changed < 0)
            faults << QStringLiteral("choosing another language told no picker with it");
        else if (const QString wrong = pickerTold(pid, m_reader.heard().at(changed).value(QStringLiteral("name")).toString(),
                                                  QStringLiteral("Escape"), false);
                 !wrong.isEmpty())
            faults << QStringLiteral("after the language changed: ") + wrong;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("what the reader heard wrongly:\n") + faults.join(u'\n')));
    }

private:
    // Opens the picker named `picker` by Space and closes it by `close`:
    // what the reader heard wrongly, else nothing.
    // With `focus`, the reader gives it the focus first; else it has it.
    QString pickerTold(qint64 pid, const QString &picker, const QString &close, bool focus = true)
    {
        if (focus && !PelkTest::focusControl(pid, picker))
            return QStringLiteral("no picker \"%1\" to focus").arg(picker);
        if (m_reader.waitForEvent(focusOn(picker), 0) < 0)
            return QStringLiteral("\"%1\" was never told as focused").arg(picker);
        const qsizetype from = m_reader.heard().size();
        press(QStringLiteral("space"));
        // The entry it opens on: the picker's value.
        const int opened = m_reader.waitForEvent(
            [&](const QJsonObject &o) {
                const QString name = o.value(QStringLiteral("name")).toString();
                // The marks that keep a name's direction on screen (an
                // Arabic entry's) are not read out.
                const QString read = QString(name).remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
                return focusOn(name)(o) && name != picker && !read.isEmpty() && picker.endsWith(read);
            },
            from);
        if (opened < 0)
            return QStringLiteral("opening \"%1\" told no entry of its value").arg(picker);
        press(close);
        if (m_reader.waitForEvent(focusOn(picker), opened) < 0)
            return QStringLiteral("closing \"%1\" by %2 did not tell the picker again").arg(picker, close);
        return {};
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
    static bool tabSelected(qint64 pid, const QString &title)
    {
        return findShown(PelkTest::shownNodes(pid), [&](const PelkTest::ShownNode &n) { return n.name == title && n.has(QLatin1String("selected")); });
    }

    // The app in English and the reader listening to it, the reader having
    // heard a first focus; the app's process id, else 0.
    qint64 startApp()
    {
        PelkTest::WindowedAppStart how{.language = QStringLiteral("en"),
                                       .environment = QStringList{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")},
                                       .channels = QProcess::ForwardedErrorChannel};
        if (!m_app.start(how))
            return 0;
        const bool active = waitFor([&] {
            const quint32 client = m_eyes.findWindow([](const QString &title) { return title == studioTitle; });
            return client && m_eyes.isManaged(client) && m_eyes.activeWindow() == client;
        });
        const qint64 pid = m_app.process().processId();
        if (!active || !waitFor([&] { return !PelkTest::showingNames(pid).isEmpty(); }) || !m_reader.start(pid))
            return 0;
        // The app follows the reader's registration on its own time: Tab
        // until the reader hears a focus.
        const auto focused = [&] {
            const QList<QJsonObject> &heard = m_reader.heard();
            return std::any_of(heard.cbegin(), heard.cend(), [](const QJsonObject &o) {
                return o.value(QStringLiteral("event")).toString().startsWith(u"object:state-changed:focused") && !gone(o);
            });
        };
        return waitFor([&] { return focused() || (press(QStringLiteral("Tab")) && focused()); }) ? pid : 0;
    }

    PelkTest::AccessibleDesktop m_desktop;
    PelkTest::X11Eyes &m_eyes = m_desktop.eyes;
    PelkTest::WindowedApp m_app;
    ListeningReader m_reader;
};

QTEST_MAIN(TestReaderHears)
#include "tst_reader_hears_xvfb_dbus.moc"
