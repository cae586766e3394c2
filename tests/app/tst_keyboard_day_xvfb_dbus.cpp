// A day in PelkTask by keys alone, as a real process on a 1366 x 768 screen
// under a window manager (openbox), every key a real press through XTEST:
// the palette keeps Tab inside and, closed by Escape, opens again for the
// next task typed; the shutdown sheet takes the keyboard, rolls the day
// over from its own buttons and Ctrl+Shift+D closes it again; a maximised
// studio stays maximised through Ctrl+M and through Mini; the mini
// companion takes the keyboard and Ctrl+Shift+M in it brings the studio
// back. Then, each on a fresh start, the keys of the studio's lists and
// buttons: Enter presses a button or row as Space does; a list is one Tab
// stop worked by the arrows, Page Down, Home and End, F6 goes round the
// sidebar, the content and the inspector, Ctrl+1…6 from a row take the
// keyboard into the new tab; Enter on a row opens the inspector in its title; a row completed by Space, a card
// moved and the inspector closed leave the focus where the user was; the
// Move menu and the hour list open on their current value; a second start
// brings a minimised, maximised studio back maximised. The popup lists
// opened by keys under a mouse pointer resting where they open: each opens
// on its current value, one entry selected, and Enter changes nothing; End
// and Home in the language list land in view and the arrows go on from
// there. A closed picker takes no letter, nor Alt and a letter: the
// language stays. Text typed in the inspector while another program changes that
// same field keeps its text and caret, and the file ends with the user's. What each step did
// is read from the workspace file, the X server and the accessibility bus
// (what a screen reader is told has the focus).
// PELK_TEST_WINDOW_MANAGER runs it under another window manager than
// openbox, e.g. "mutter --x11 --replace", "xfwm4 --compositor=off",
// "metacity" or "kwin_x11 --replace" (see WindowedAppRun.h).

#include "AccessibilityBus.h"
#include "AppProcessProbe.h"
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "WindowedAppRun.h"
#include "real_windows_xvfb_dbus_x11.h"

#include <QtTest>

namespace {

const QString studioTitle = QStringLiteral("PelkTask — by QuespoOn");
const QString panelTitle = QStringLiteral("PelkTask");
// A sheet's dimmed backdrop over the whole scene changes it by far more than
// a toast or the focus ring moving do.
constexpr double sheetShown = 2.5;

using PelkTest::pressKeys;
using PelkTest::typeText;
using PelkTest::waitFor;
using PelkTest::focusedControl;

// A task's status in the workspace file, by its title.
QString statusExpression(const QString &title)
{
    return QStringLiteral("[t['status'] for t in d['tasks'] if t['title']=='%1']").arg(title);
}

// The entries of a popup list open now: the nodes not there before it
// opened (`before`) of its highlighted entry's role and width, and which of
// them is highlighted (focused) and how many say they are selected.
struct OpenList {
    QList<PelkTest::ShownNode> entries;
    QRect view; // the list's own extents around its highlighted entry
    int highlighted = -1;
    int selected = 0;
    QString highlightedName() const { return highlighted >= 0 ? entries.at(highlighted).name : QString(); }
};

OpenList openListOf(const QList<PelkTest::ShownNode> &before, const QList<PelkTest::ShownNode> &now)
{
    const auto wasThere = [&](const PelkTest::ShownNode &node) {
        return std::any_of(before.cbegin(), before.cend(), [&](const PelkTest::ShownNode &old) {
            return old.role == node.role && old.name == node.name && old.extents == node.extents;
        });
    };
    QList<PelkTest::ShownNode> fresh;
    for (const PelkTest::ShownNode &node : now)
        if (!wasThere(node))
            fresh << node;
    OpenList list;
    // The popup and its list hold the keyboard too: the entry is the least
    // of the focused nodes.
    const auto area = [](const PelkTest::ShownNode &n) { return qint64(n.extents.width()) * n.extents.height(); };
    auto focused = fresh.cend();
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        if (it->has(QLatin1String("focused")) && !it->name.isEmpty() && area(*it) > 0 && (focused == fresh.cend() || area(*it) < area(*focused)))
            focused = it;
    if (focused == fresh.cend())
        return list;
    const PelkTest::ShownNode key = *focused;
    for (const PelkTest::ShownNode &node : fresh) {
        // The list's view: the least of the list's own nodes around the entry.
        const bool around = node.role != key.role && node.extents.contains(key.extents.center());
        if (around && (list.view.isEmpty() || node.extents.width() * node.extents.height() < list.view.width() * list.view.height()))
            list.view = node.extents;
        if (node.role != key.role || node.extents.width() != key.extents.width() || node.name.isEmpty())
            continue;
        if (node.name == key.name && node.extents == key.extents)
            list.highlighted = int(list.entries.size());
        list.selected += node.has(QLatin1String("selected")) ? 1 : 0;
        list.entries << node;
    }
    return list;
}

bool pointerTo(const QPoint &where)
{
    return PelkTest::runProcess(PelkTest::xdotool(), {QStringLiteral("mousemove"), QString::number(where.x()), QString::number(where.y())})
               .exitCode
        == 0;
}

bool isStudio(const QString &title)
{
    return title == studioTitle;
}

bool isPanel(const QString &title)
{
    return title == panelTitle;
}

} // namespace

class TestKeyboardDay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELK_START_WINDOWED_DESKTOP(m_windowManager, m_eyes);
        m_noReader = PelkTest::missingForAccessibility();
        if (m_noReader.isEmpty())
            QVERIFY2(m_bus.start(), "the accessibility bus did not come up");
    }

    void cleanup() { m_app.stop(); }

    void cleanupTestCase()
    {
        m_app.stop();
        m_bus.stop();
        m_windowManager.stop();
    }

    void aDayByKeysAlone()
    {
        QVERIFY(m_app.start({.channels = QProcess::ForwardedErrorChannel}));
        quint32 client = 0;
        QVERIFY2(waitFor([&] {
            client = m_eyes.findWindow(isStudio);
            return client && m_eyes.isManaged(client) && m_eyes.activeWindow() == client;
        }),
                 "the studio did not come up active");
        const QString workspace = m_app.home().workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };

        // Ctrl+K, Tab, Escape: the palette kept the focus, so Escape closes
        // it; the next Ctrl+K opens one that takes what is typed.
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+k")); }));
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+k")); }));
        QVERIFY(typeText(QStringLiteral("Zebra quartz ledger")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        const QString created = QStringLiteral("any(t['title']=='Zebra quartz ledger' for t in d['tasks'])");
        QVERIFY2(waitFor([&] { return fileSays(created) == QStringLiteral("True"); }),
                 "Ctrl+K, Tab, Escape, Ctrl+K and a title made no task");

        // Ctrl+Shift+D: the sheet has the keyboard, its second stop is the
        // rollover, Enter runs it.
        const QString dueDates = QStringLiteral("sorted((t['id'], t.get('dueDate')) for t in d['tasks'])");
        const QString before = fileSays(dueDates);
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+shift+d")); }));
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return fileSays(dueDates) != before; }),
                 "Ctrl+Shift+D, Tab, Tab, Enter did not roll the day over from the sheet");
        // Escape closes it; Ctrl+Shift+D opens it and closes it again.
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        const QImage closed = stillScene(client);
        QVERIFY(settledAfter(client, [] { return pressKeys(QStringLiteral("ctrl+shift+d")); }));
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+d")));
        QVERIFY2(waitFor([&] {
            const double change = PelkTest::meanChannelDifference(m_eyes.grab(scene(client)), closed);
            return change >= 0 && change < sheetShown;
        }),
                 "Ctrl+Shift+D did not close the sheet it opened");

        // Maximised, minimised with Ctrl+M, restored by the window manager:
        // still maximised.
        m_eyes.maximise(client);
        QVERIFY2(waitFor([&] { return m_eyes.isMaximised(client); }), "the window manager did not maximise the studio");
        QVERIFY(pressKeys(QStringLiteral("ctrl+m")));
        QVERIFY2(waitFor([&] { return m_eyes.isIconic(client); }), "Ctrl+M left the studio as it was");
        m_eyes.activate(client);
        QVERIFY2(waitFor([&] { return !m_eyes.isIconic(client) && m_eyes.activeWindow() == client; }),
                 qPrintable(QStringLiteral("a pager's activation did not bring the studio back: iconic %1, active window %2 "
                                           "(the studio is %3)")
                                .arg(m_eyes.isIconic(client))
                                .arg(m_eyes.activeWindow(), 0, 16)
                                .arg(client, 0, 16)));
        QVERIFY2(m_eyes.isMaximised(client), "Ctrl+M and back: the studio is no longer maximised");

        // Mini from the keyboard: the companion has the keyboard, and
        // Ctrl+Shift+M there brings the studio back, maximised still.
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        quint32 mini = 0;
        QVERIFY2(waitFor([&] { return (mini = m_eyes.findWindow(isPanel)) != 0 && !m_eyes.findWindow(isStudio); }),
                 "Ctrl+Shift+M showed no companion in the studio's place");
        QVERIFY2(waitFor([&] { return m_eyes.activeWindow() == mini; }), "the mini companion did not take the keyboard");
        QVERIFY(pressKeys(QStringLiteral("ctrl+shift+m")));
        QVERIFY2(waitFor([&] {
            client = m_eyes.findWindow(isStudio);
            return client && m_eyes.activeWindow() == client;
        }),
                 "Ctrl+Shift+M in the companion did not bring the studio back");
        QVERIFY2(waitFor([&] { return m_eyes.isMaximised(client); }), "Mini and back: the studio is no longer maximised");
    }

    // Enter on a focused button or row does what Space does: the version
    // badge opens its window, a row opens the inspector, a row's Focus
    // starts a session and keeps the focus, the timebox's "+" schedules.
    void enterPressesButtonsAndRows()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString workspace = m_app.home().workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };

        QVERIFY(focusOn(QStringLiteral("Focus on “Fix checkout crash on iOS”")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return fileSays(statusExpression(QStringLiteral("Fix checkout crash on iOS"))) == QStringLiteral("['inProgress']"); }),
                 "Enter on the row's Focus started no session");
        QVERIFY2(waitFor([&] { return focusedControl(pid) == QStringLiteral("Focus on “Fix checkout crash on iOS”"); }),
                 qPrintable(QStringLiteral("Enter on Focus moved the focus to “%1”").arg(focusedControl(pid))));

        // The row itself: the inspector opens for it with the keyboard in
        // its title; Escape gives it back to the row.
        const QString row = focusTodayRow(QStringLiteral("Finalize landing page copy"));
        QVERIFY(!row.isEmpty());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return PelkTest::showingNames(pid).contains(QStringLiteral("Close the inspector")); }),
                 "Enter on a Today row opened no inspector");
        QVERIFY2(waitFor([&] { return focusedControl(pid) == QStringLiteral("Task Title"); }),
                 qPrintable(QStringLiteral("Enter on a row left the focus on “%1”, not in the inspector's title").arg(focusedControl(pid))));
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == row; }),
                 qPrintable(QStringLiteral("Escape from the inspector's title went to “%1”").arg(focusedControl(pid))));

        // The version badge: its window.
        const auto versionWindow = [&] {
            return m_eyes.findWindow([](const QString &title) { return title.contains(QStringLiteral("Version & Logs")); });
        };
        QVERIFY(focusOn(QStringLiteral("Version "), true));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return versionWindow() != 0; }), "Enter on the version badge opened nothing");
        QVERIFY(pressKeys(QStringLiteral("Escape")));
        QVERIFY(waitFor([&] { return versionWindow() == 0; }));

        // The timebox's "+": a block for the task.
        QVERIFY(chooseTab(QStringLiteral("Timeboxing"), QStringLiteral("Schedule “")));
        const QString blocks = QStringLiteral("len(d['timeBlocks'])");
        const QString before = fileSays(blocks);
        QVERIFY(focusOn(QStringLiteral("Schedule “*"), true));
        QVERIFY(pressKeys(QStringLiteral("KP_Enter")));
        QVERIFY2(waitFor([&] { return fileSays(blocks) != before; }), "Enter on the timebox's + scheduled nothing");
    }

    // Today's queue is one Tab stop: Down, Page Down, End and Home move
    // along it with each row brought into view, Tab leaves it from the row's
    // own buttons, Shift+Tab comes back to the row; F6 goes from the content
    // to the inspector and the sidebar and back, and Down moves in the sidebar.
    void listsAreOneTabStopWorkedByKeys()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString row = focusTodayRow(QStringLiteral("Finalize landing page copy"));
        QVERIFY(!row.isEmpty());
        // Down goes to another row; End to the last, Home back to the first.
        const auto movedTo = [&](const QString &keys, const std::function<bool(const QString &)> &expected) {
            if (!pressKeys(keys))
                return QString();
            QString now;
            return waitFor([&] { return expected(now = focusedControl(pid)); }) ? now : QString();
        };
        const auto isRow = [&](const QString &name) { return name.contains(QStringLiteral(", ")) && !name.startsWith(QStringLiteral("Complete")); };
        const QString second = movedTo(QStringLiteral("Down"), [&](const QString &name) { return isRow(name) && name != row; });
        QVERIFY2(!second.isEmpty(), qPrintable(QStringLiteral("Down left the focus on “%1”").arg(focusedControl(pid))));
        const QString last = movedTo(QStringLiteral("End"), [&](const QString &name) { return isRow(name) && name != second; });
        QVERIFY2(!last.isEmpty(), "End did not move along the queue");
        QVERIFY2(!movedTo(QStringLiteral("Next"), [&](const QString &name) { return name == last; }).isEmpty(),
                 "Page Down at the end left the last row");
        const QString first = movedTo(QStringLiteral("Home"), [&](const QString &name) { return isRow(name) && name != last; });
        QVERIFY2(!first.isEmpty(), "Home did not move along the queue");
        // Tab: the row's own buttons (named for its task), then out of the
        // list, never to another row; Shift+Tab comes back to the row.
        const QString title = first.section(QStringLiteral(", "), 0, 0);
        QString now = first;
        for (int step = 0; step < 6 && now.contains(title); ++step) {
            const QString was = now;
            QVERIFY(pressKeys(QStringLiteral("Tab")));
            QVERIFY(waitFor([&] { return !(now = focusedControl(pid)).isEmpty() && now != was; }));
        }
        QVERIFY2(!now.contains(title) && !isRow(now), qPrintable(QStringLiteral("Tab from the row went to “%1”").arg(now)));
        QVERIFY(pressKeys(QStringLiteral("shift+Tab")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == first; }),
                 qPrintable(QStringLiteral("Shift+Tab back into the list went to “%1”").arg(focusedControl(pid))));

        // F6: the inspector is not open, so the sidebar; Down moves in it.
        QVERIFY(pressKeys(QStringLiteral("F6")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == QStringLiteral("Today Command"); }),
                 qPrintable(QStringLiteral("F6 went to “%1”").arg(focusedControl(pid))));
        QVERIFY(pressKeys(QStringLiteral("Down")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == QStringLiteral("Kanban Board"); }), "Down did not move in the sidebar");
        // F6 again: back into the content, on the row left there.
        QVERIFY(pressKeys(QStringLiteral("F6")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == first; }),
                 qPrintable(QStringLiteral("F6 back to the content went to “%1”").arg(focusedControl(pid))));

        // Ctrl+2 from the row: the keyboard goes into the board, on a card
        // of its first column; Ctrl+1 from the card brings it back into
        // Today's lists. Never to the header.
        QVERIFY(pressKeys(QStringLiteral("ctrl+2")));
        QString card;
        QVERIFY2(waitFor([&] { return isRow(card = focusedControl(pid)) && card != first; }),
                 qPrintable(QStringLiteral("Ctrl+2 from a Today row left the focus on “%1”").arg(focusedControl(pid))));
        QVERIFY(pressKeys(QStringLiteral("ctrl+1")));
        QVERIFY2(waitFor([&] { const QString now = focusedControl(pid); return isRow(now) && now != card; }),
                 qPrintable(QStringLiteral("Ctrl+1 from a board card left the focus on “%1”").arg(focusedControl(pid))));
    }

    // Space on the completion toggle of a middle row and of the last row:
    // the task is done, and the focus is on the row now in its place, or on
    // the one before the last.
    void completingFromARowKeepsTheFocusInTheList()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString workspace = m_app.home().workspacePath();
        const auto titleOf = [](const QString &row) { return row.section(QStringLiteral(", "), 0, 0); };
        const auto after = [&](const QString &keys, const QString &was) {
            QString now;
            return pressKeys(keys) && waitFor([&] { return !(now = focusedControl(pid)).isEmpty() && now != was; }) ? now : QString();
        };
        for (const bool lastRow : {false, true}) {
            // The row to complete and the one the focus is to go to, found by
            // the arrows: the second row and the third, or the last and the one before.
            QString row = focusTodayRow(QStringLiteral("Finalize landing page copy"));
            QVERIFY(!row.isEmpty());
            QString expected;
            if (lastRow) {
                QVERIFY(!(row = after(QStringLiteral("End"), row)).isEmpty());
                QVERIFY(!(expected = after(QStringLiteral("Up"), row)).isEmpty());
                QCOMPARE(after(QStringLiteral("Down"), expected), row);
            } else {
                QVERIFY(!(row = after(QStringLiteral("Down"), row)).isEmpty());
                QVERIFY(!(expected = after(QStringLiteral("Down"), row)).isEmpty());
                QCOMPARE(after(QStringLiteral("Up"), expected), row);
            }
            const QString title = titleOf(row);
            QCOMPARE(after(QStringLiteral("Tab"), row), QStringLiteral("Complete “%1”").arg(title));
            // Done, or a repeating task's next time due.
            const QString task = QStringLiteral("[(t['status'], t.get('dueDate')) for t in d['tasks'] if t['title']=='%1']").arg(title);
            const QString before = PelkTest::pythonJson(workspace, task);
            QVERIFY(pressKeys(QStringLiteral("space")));
            QVERIFY2(waitFor([&] { return PelkTest::pythonJson(workspace, task) != before; }), "Space on the toggle completed nothing");
            QVERIFY2(waitFor([&] { return focusedControl(pid).startsWith(titleOf(expected) + QStringLiteral(", ")); }),
                     qPrintable(QStringLiteral("completing “%1” left the focus on “%2”, not on “%3”")
                                    .arg(title, focusedControl(pid), expected)));
        }
    }

    // The inspector opened from a row by Enter, reached by F6 and Tab and
    // closed by its ✕: the focus is back on the row.
    void closingTheInspectorReturnsToItsRow()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString row = focusTodayRow(QStringLiteral("Finalize landing page copy"));
        QVERIFY(!row.isEmpty());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(waitFor([&] { return PelkTest::showingNames(pid).contains(QStringLiteral("Close the inspector")); }));
        // F6 into the inspector, then Tab to its ✕.
        QVERIFY(pressKeys(QStringLiteral("F6")));
        QString now;
        QVERIFY2(waitFor([&] { return !(now = focusedControl(pid)).isEmpty() && now != row; }), "F6 did not leave the row");
        for (int step = 0; step < 30 && now != QStringLiteral("Close the inspector"); ++step) {
            const QString was = now;
            QVERIFY(pressKeys(QStringLiteral("Tab")));
            QVERIFY(waitFor([&] { return (now = focusedControl(pid)) != was; }));
        }
        QVERIFY2(now == QStringLiteral("Close the inspector"), "Tab from F6 never reached the inspector's close button");
        QVERIFY(pressKeys(QStringLiteral("space")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == row; }),
                 qPrintable(QStringLiteral("closing the inspector left the focus on “%1”").arg(focusedControl(pid))));
    }

    // A card moved out of the Inbox column from its Move menu keeps the
    // focus, and Tab goes on to the card's own Focus button. The Move menu
    // and the timebox's hour list open on the current value: Down and Enter
    // move a card one column on and pick the hour after the one shown.
    void movesKeepTheFocusAndMenusOpenOnTheCurrentValue()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString workspace = m_app.home().workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };
        QVERIFY(chooseTab(QStringLiteral("Kanban Board"), QStringLiteral("Move “")));

        // In progress, Down, Enter: the column after it (Blocked).
        QVERIFY(focusOn(QStringLiteral("Move “Update hero illustrations”")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(pressKeys(QStringLiteral("Down")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return fileSays(statusExpression(QStringLiteral("Update hero illustrations"))) != QStringLiteral("['inProgress']"); }),
                 "the Move menu chose nothing");
        QCOMPARE(fileSays(statusExpression(QStringLiteral("Update hero illustrations"))), QStringLiteral("['blocked']"));

        // Out of the Inbox: the card keeps the focus, in the Tab order.
        QVERIFY(focusOn(QStringLiteral("Move “Call the dentist”")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(pressKeys(QStringLiteral("Down")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return fileSays(statusExpression(QStringLiteral("Call the dentist"))) == QStringLiteral("['todo']"); }),
                 "the card did not move out of the Inbox");
        // On the card's Move as before, in its new column; Shift+Tab goes to
        // the card's other button.
        QVERIFY2(waitFor([&] { return focusedControl(pid) == QStringLiteral("Move “Call the dentist”"); }),
                 qPrintable(QStringLiteral("the moved card lost the focus to “%1”").arg(focusedControl(pid))));
        QVERIFY(pressKeys(QStringLiteral("shift+Tab")));
        QVERIFY2(waitFor([&] { return focusedControl(pid) == QStringLiteral("Focus on “Call the dentist”"); }),
                 qPrintable(QStringLiteral("Shift+Tab from the moved card went to “%1”").arg(focusedControl(pid))));

        // The hour list: Down and Enter pick the hour after the one shown,
        // and "+" schedules there.
        QVERIFY(chooseTab(QStringLiteral("Timeboxing"), QStringLiteral("Schedule “")));
        const QRegularExpression hourLabel(QStringLiteral("(\\d\\d):00$"));
        QString picker;
        QVERIFY(waitFor([&] {
            for (const QString &name : PelkTest::showingNames(pid))
                if (hourLabel.match(name).hasMatch())
                    return !(picker = name).isEmpty();
            return false;
        }));
        const int shown = hourLabel.match(picker).captured(1).toInt();
        QVERIFY(focusOn(picker));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(pressKeys(QStringLiteral("Down")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        const QString blocks = QStringLiteral("sorted(b['id'] for b in d['timeBlocks'])");
        const QString before = fileSays(blocks);
        QVERIFY(focusOn(QStringLiteral("Schedule “*"), true));
        QVERIFY(pressKeys(QStringLiteral("space")));
        QVERIFY(waitFor([&] { return fileSays(blocks) != before; }));
        const QString newest
            = fileSays(QStringLiteral("[b['startMinuteOfDay'] for b in d['timeBlocks'] if b['id'] not in %1]").arg(before));
        QVERIFY2(newest == QStringLiteral("[%1]").arg((shown + 1) * 60),
                 qPrintable(QStringLiteral("shown %1:00, Down and Enter scheduled at minute %2").arg(shown).arg(newest)));
    }

    // Each popup list opened by keys with the mouse pointer resting where it
    // opens, on an entry other than the current one: the list opens on the
    // current value with that one entry selected, and Enter (Escape for
    // "+ Link", which has no value) closes it having changed nothing. In
    // the language list End and Home then land on one entry in view, and Up
    // goes on from there.
    void listsOpenOnTheirValueUnderARestingPointer()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString workspace = m_app.home().workspacePath();
        // What the lists choose: each task's status, column and links.
        const QString chosen = QStringLiteral("[(t['id'], t['status'], t.get('quadrant'), t.get('blockedByTaskIDs')) for t in d['tasks'] if t['title']!='Marker after the lists']");
        const QString original = PelkTest::pythonJson(workspace, chosen);
        const auto openList = [&](const QList<PelkTest::ShownNode> &before) {
            OpenList list;
            waitFor([&] { return (list = openListOf(before, PelkTest::shownNodes(pid))).highlighted >= 0; });
            return list;
        };
        // The list the control `opener` (a name, or its start and "*")
        // opens by Enter, under the pointer parked on another entry.
        // The control whose name begins with `start`, by Tab, which brings
        // one further down than the window shows into view.
        const auto tabTo = [&](const QString &start) {
            QString now = focusedControl(pid);
            for (int tab = 0; tab < 60 && !now.startsWith(start); ++tab) {
                const QString was = now;
                if (!pressKeys(QStringLiteral("Tab")) || !waitFor([&] { return (now = focusedControl(pid)) != was; }))
                    return QString();
            }
            return now.startsWith(start) ? now : QString();
        };
        const auto underARestingPointer = [&](const QString &opener, const QString &closeKey) -> QString {
            if (tabTo(opener).isEmpty())
                return QStringLiteral("%1 not reached by Tab").arg(opener);
            const QList<PelkTest::ShownNode> before = PelkTest::shownNodes(pid);
            if (!pressKeys(QStringLiteral("Return")))
                return QStringLiteral("Enter not pressed");
            const OpenList first = openList(before);
            if (first.highlighted < 0)
                return QStringLiteral("Enter on %1 opened no list with a highlighted entry").arg(opener);
            const int other = first.highlighted + 1 < first.entries.size() ? first.highlighted + 1 : first.highlighted - 1;
            if (other < 0)
                return QStringLiteral("the list of %1 has one entry").arg(opener);
            const QPoint where = first.entries.at(other).extents.center();
            if (!pressKeys(QStringLiteral("Escape")) || !waitFor([&] { return openListOf(before, PelkTest::shownNodes(pid)).entries.isEmpty(); }))
                return QStringLiteral("Escape left the list of %1 open").arg(opener);
            if (!pointerTo(where))
                return QStringLiteral("the pointer did not move");
            if (!pressKeys(QStringLiteral("Return")))
                return QStringLiteral("Enter not pressed");
            const OpenList again = openList(before);
            if (again.highlightedName() != first.highlightedName())
                return QStringLiteral("%1 opened on “%2” under the pointer, not on “%3”")
                    .arg(opener, again.highlightedName(), first.highlightedName());
            if (again.selected != 1)
                return QStringLiteral("%1: %2 entries say they are selected").arg(opener).arg(again.selected);
            if (!pressKeys(closeKey) || !waitFor([&] { return openListOf(before, PelkTest::shownNodes(pid)).entries.isEmpty(); }))
                return QStringLiteral("%1 left the list of %2 open").arg(closeKey, opener);
            return {};
        };
        QStringList faults;
        const auto check = [&](const QString &opener, const QString &closeKey = QStringLiteral("Return")) {
            if (const QString fault = underARestingPointer(opener, closeKey); !fault.isEmpty())
                faults << fault;
        };

        // The inspector of a task in progress: its Status, "+ Link".
        QVERIFY(!focusTodayRow(QStringLiteral("Finalize landing page copy")).isEmpty());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(waitFor([&] { return PelkTest::showingNames(pid).contains(QStringLiteral("Close the inspector")); }));
        check(QStringLiteral("Status: "));
        check(QStringLiteral("+ Link"), QStringLiteral("Escape"));
        // A card's Move menu on the board, the timebox's hour list.
        QVERIFY(chooseTab(QStringLiteral("Kanban Board"), QStringLiteral("Move “")));
        QVERIFY(focusOn(QStringLiteral("Move “Update hero illustrations”")));
        check(QStringLiteral("Move “Update hero illustrations”"));
        QVERIFY(chooseTab(QStringLiteral("Timeboxing"), QStringLiteral("Schedule “")));
        QVERIFY(focusOn(QStringLiteral("Start hour: *")));
        check(QStringLiteral("Start hour: "));
        // The language list, then End and Home there with the pointer still
        // resting on it.
        // Further down the settings than the window shows: reached by Tab,
        // which brings it into view.
        QVERIFY(chooseTab(QStringLiteral("Settings & Bridge"), QStringLiteral("PelkFocus")));
        const QString language = tabTo(QStringLiteral("Language"));
        QVERIFY2(!language.isEmpty(), "Tab never reached the language list");
        check(language);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(focusOn(language));
        const QList<PelkTest::ShownNode> before = PelkTest::shownNodes(pid);
        QVERIFY(pressKeys(QStringLiteral("Return")));
        const OpenList opened = openList(before);
        QVERIFY2(opened.highlighted >= 0, "Enter opened no language list");
        const auto landsInView = [&](const QString &key, const std::function<bool(const OpenList &)> &where) -> OpenList {
            OpenList now;
            if (pressKeys(key))
                waitFor([&] {
                    now = openListOf(before, PelkTest::shownNodes(pid));
                    return now.highlighted >= 0 && where(now);
                });
            return now;
        };
        const OpenList end = landsInView(QStringLiteral("End"), [&](const OpenList &l) { return l.highlightedName() != opened.highlightedName(); });
        QVERIFY2(end.highlighted >= 0, "End moved the highlight nowhere a reader is told of");
        QVERIFY2(end.view.contains(end.entries.at(end.highlighted).extents),
                 qPrintable(QStringLiteral("End: “%1” (%2,%3 %4x%5) is out of the list's view (%6,%7 %8x%9)")
                                .arg(end.highlightedName())
                                .arg(end.entries.at(end.highlighted).extents.x()).arg(end.entries.at(end.highlighted).extents.y())
                                .arg(end.entries.at(end.highlighted).extents.width()).arg(end.entries.at(end.highlighted).extents.height())
                                .arg(end.view.x()).arg(end.view.y()).arg(end.view.width()).arg(end.view.height())));
        QCOMPARE(end.selected, 1);
        const OpenList up = landsInView(QStringLiteral("Up"), [&](const OpenList &l) { return l.highlightedName() != end.highlightedName(); });
        QVERIFY2(up.highlighted >= 0 && up.entries.at(up.highlighted).extents.top() < end.entries.at(end.highlighted).extents.top(),
                 qPrintable(QStringLiteral("Up after End: “%1”").arg(up.highlightedName())));
        QVERIFY(up.view.contains(up.entries.at(up.highlighted).extents));
        const OpenList home = landsInView(QStringLiteral("Home"), [&](const OpenList &l) { return l.highlightedName() != up.highlightedName(); });
        QVERIFY2(home.highlighted >= 0 && home.view.contains(home.entries.at(home.highlighted).extents),
                 qPrintable(QStringLiteral("Home: “%1”").arg(home.highlightedName())));
        QVERIFY(pressKeys(QStringLiteral("Escape")));

        // A last write that carries everything the window holds: the lists
        // chose nothing.
        QVERIFY(chooseTab(QStringLiteral("Today Command"), QStringLiteral("Complete “")));
        QVERIFY(settledAfter(m_eyes.findWindow(isStudio), [] { return pressKeys(QStringLiteral("ctrl+k")); }));
        QVERIFY(typeText(QStringLiteral("Marker after the lists")));
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(waitFor([&] { return PelkTest::pythonJson(workspace, QStringLiteral("any(t['title']=='Marker after the lists' for t in d['tasks'])")) == QStringLiteral("True"); }));
        QCOMPARE(PelkTest::pythonJson(workspace, chosen), original);
    }

    // The inspector's title, then its notes: typed into with the caret moved
    // back, another program changes that same field in the file, and the
    // next key lands where the caret was, in the user's text, which is what
    // the file ends with.
    void typingKeepsItsTextWhileAnotherProgramChangesTheField()
    {
        QVERIFY(startStudio());
        const qint64 pid = m_app.process().processId();
        const QString workspace = m_app.home().workspacePath();
        const auto fileSays = [&](const QString &expression) { return PelkTest::pythonJson(workspace, expression); };
        const QString title = QStringLiteral("Finalize landing page copy");
        const QString id = fileSays(QStringLiteral("[t['id'] for t in d['tasks'] if t['title']=='%1'][0]").arg(title));
        const QString notes = fileSays(QStringLiteral("[t.get('notes', '') for t in d['tasks'] if t['id']=='%1'][0]").arg(id));
        const QString other = fileSays(QStringLiteral("[t['id'] for t in d['tasks'] if t['title']=='Fix checkout crash on iOS'][0]"));
        const auto field = [&](const QString &which) {
            return fileSays(QStringLiteral("[t.get('%1', '') for t in d['tasks'] if t['id']=='%2'][0]").arg(which, id));
        };
        QVERIFY(!focusTodayRow(title).isEmpty());
        QVERIFY(pressKeys(QStringLiteral("Return")));
        QVERIFY(waitFor([&] { return PelkTest::showingNames(pid).contains(QStringLiteral("Close the inspector")); }));

        struct Step {
            QString control;   // the field's name as a reader reads it
            QString key;       // the file's key
            QString was;       // its text before
            QString outside;   // what the other program writes there
        };
        const QList<Step> steps{
            {QStringLiteral("Task Title"), QStringLiteral("title"), title, QStringLiteral("Outside title")},
            {QStringLiteral("Notes (Markdown)"), QStringLiteral("notes"), notes, QStringLiteral("Outside notes")},
        };
        int round = 0;
        for (const Step &step : steps) {
            // The title by a reader's focus; the notes, further down, by Tab
            // from there, which brings them into view.
            if (step.key == QStringLiteral("title")) {
                QVERIFY(focusOn(step.control));
            } else {
                QString now;
                for (int tab = 0; tab < 40 && now != step.control; ++tab) {
                    const QString was = now;
                    QVERIFY(pressKeys(QStringLiteral("Tab")));
                    QVERIFY(waitFor([&] { return (now = focusedControl(pid)) != was; }));
                }
                QVERIFY2(now == step.control, qPrintable(QStringLiteral("Tab never reached %1").arg(step.control)));
            }
            QVERIFY(pressKeys(QStringLiteral("ctrl+End")));
            QVERIFY(typeText(QStringLiteral("ABC")));
            QVERIFY2(waitFor([&] { return field(step.key) == step.was + QStringLiteral("ABC"); }),
                     qPrintable(QStringLiteral("typed into %1, the file holds “%2”").arg(step.control, field(step.key))));
            QVERIFY(pressKeys(QStringLiteral("Left")));
            QVERIFY(pressKeys(QStringLiteral("Left")));
            // The other program's change, and another task's title beside
            // it, which the window shows once it has read the change.
            const QString marker = QStringLiteral("Marker %1").arg(++round);
            const QString option = step.key == QStringLiteral("title") ? QStringLiteral("--rename") : QStringLiteral("--notes");
            QCOMPARE(PelkTest::runProcess(PelkTest::systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/edit_workspace.py"),
                                                                        workspace, QStringLiteral("in-place"), option, id + u'=' + step.outside,
                                                                        QStringLiteral("--rename"), other + u'=' + marker})
                         .exitCode,
                     0);
            QVERIFY2(waitFor([&] {
                const QStringList names = PelkTest::showingNames(pid);
                return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return name.contains(marker); });
            }),
                     qPrintable(QStringLiteral("the window did not follow the other program's change; shown: ") + PelkTest::showingNames(pid).join(u'|')));
            QVERIFY(typeText(QStringLiteral("Z")));
            const QString expected = step.was + QStringLiteral("AZBC");
            QVERIFY2(waitFor([&] { return field(step.key) == expected; }),
                     qPrintable(QStringLiteral("%1: the file holds “%2”, not the user's “%3”").arg(step.control, field(step.key), expected)));
        }
    }

    // The closed language picker of a Turkish studio, given letters: a
    // plain one, a capital, and Alt with one that no Turkish menu title
    // underlines (Alt+F, reaching for an English File menu). None changes
    // the language: the picker still holds its value, the studio is still
    // Turkish. The keys after them still move the focus on, so every key
    // was handled before the picker is read.
    void aClosedPickerTakesNoLetters()
    {
        if (!m_noReader.isEmpty())
            QSKIP(qPrintable(m_noReader));
        QVERIFY(m_app.start({.language = QStringLiteral("tr"),
                             .environment = {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")},
                             .channels = QProcess::ForwardedErrorChannel}));
        const qint64 pid = m_app.process().processId();
        QVERIFY2(waitFor([&] {
            const quint32 client = m_eyes.findWindow([](const QString &title) { return title.startsWith(QStringLiteral("PelkTask")); });
            return client && m_eyes.activeWindow() == client && PelkTest::showingNames(pid).contains(QStringLiteral("Bugün Komuta"));
        }),
                 "the Turkish studio did not come up active");
        QVERIFY(chooseTab(QStringLiteral("Ayarlar & Köprü"), QStringLiteral("PelkFocus")));
        // Further down than the window shows: reached by Tab.
        QString picker = focusedControl(pid);
        for (int tab = 0; tab < 60 && !picker.startsWith(QStringLiteral("Dil: ")); ++tab) {
            const QString was = picker;
            QVERIFY(pressKeys(QStringLiteral("Tab")));
            QVERIFY(waitFor([&] { return (picker = focusedControl(pid)) != was; }));
        }
        QVERIFY2(picker.startsWith(QStringLiteral("Dil: ")), "Tab never reached the language picker");
        for (const QString &keys : {QStringLiteral("e"), QStringLiteral("shift+e"), QStringLiteral("alt+f"), QStringLiteral("t")}) {
            QVERIFY(pressKeys(keys));
            // A menu Alt opened goes again; on the picker, Escape does nothing.
            QVERIFY(pressKeys(QStringLiteral("Escape")));
            QVERIFY2(focusOn(picker), qPrintable(QStringLiteral("after %1 no control is named “%2”; the focus is on “%3”")
                                                      .arg(keys, picker, focusedControl(pid))));
        }
        QVERIFY(pressKeys(QStringLiteral("Tab")));
        QVERIFY2(waitFor([&] { return !focusedControl(pid).isEmpty() && focusedControl(pid) != picker; }),
                 qPrintable(QStringLiteral("the picker now says “%1”").arg(focusedControl(pid))));
        const QStringList names = PelkTest::showingNames(pid);
        QVERIFY2(names.contains(picker) && names.contains(QStringLiteral("Bugün Komuta")),
                 qPrintable(QStringLiteral("letters on the closed picker changed the language: %1").arg(names.mid(0, 12).join(u'|'))));
    }

    // Maximised, minimised with Ctrl+M, then started again as a launcher
    // does, with a startup id stamped with the press: the studio comes back
    // maximised and active (Mutter keeps a minimised window down for a
    // request as of an older input than its own idea of the user's last).
    void aSecondStartKeepsTheStudioMaximised()
    {
        QVERIFY(startStudio(false));
        quint32 client = m_eyes.findWindow(isStudio);
        m_eyes.maximise(client);
        QVERIFY2(waitFor([&] { return m_eyes.isMaximised(client); }), "the window manager did not maximise the studio");
        QVERIFY(pressKeys(QStringLiteral("ctrl+m")));
        QVERIFY2(waitFor([&] { return m_eyes.isIconic(client); }), "Ctrl+M left the studio as it was");
        QProcess second;
        QProcessEnvironment launched = m_app.process().processEnvironment();
        const quint32 pressed = m_eyes.serverTime();
        QVERIFY(pressed != 0);
        const QString startupId = QStringLiteral("launcher-1 \"PelkTask\"_TIME%1").arg(pressed);
        launched.insert(QStringLiteral("DESKTOP_STARTUP_ID"), startupId);
        m_eyes.listenToLaunchers();
        second.setProcessEnvironment(launched);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(PelkTest::appPath(), {});
        QVERIFY(second.waitForFinished(PelkTest::stateWaitMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(waitFor([&] { return !m_eyes.isIconic(client) && m_eyes.activeWindow() == client; }),
                 qPrintable(QStringLiteral("the second start did not bring the studio back (%1, the active window %2)")
                                .arg(m_eyes.isIconic(client) ? u"still minimised" : u"shown")
                                .arg(m_eyes.activeWindow() == client ? u"is the studio" : u"is another")));
        QVERIFY2(waitFor([&] { return m_eyes.isMaximised(client); }), "the second start brought the studio back unmaximised");
        // The launcher hears the start it announced is done, its id quoted
        // as the protocol asks.
        const QString done = QStringLiteral("remove: ID=\"launcher-1 \\\"PelkTask\\\"_TIME%1\"").arg(pressed);
        QVERIFY2(waitFor([&] { return m_eyes.launcherMessages().contains(done); }),
                 qPrintable(m_eyes.launcherMessages().join(u'|')));
    }

private:
    // A fresh app with the studio up and active; with `reader`, once it is
    // on the accessibility bus (the test skips where nothing reads it).
    bool startStudio(bool reader = true)
    {
        if (reader && !m_noReader.isEmpty())
            QTest::qSkip(qPrintable(m_noReader), __FILE__, __LINE__);
        if (!m_app.start({.environment = {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")},
                          .channels = QProcess::ForwardedErrorChannel}))
            return false;
        if (!waitFor([&] {
                const quint32 client = m_eyes.findWindow(isStudio);
                return client && m_eyes.isManaged(client) && m_eyes.activeWindow() == client;
            }))
            return false;
        const qint64 pid = m_app.process().processId();
        return !reader || waitFor([&] { return PelkTest::showingNames(pid).contains(QStringLiteral("Today Command")); });
    }

    // The focus given to the control named `name` (a name ending in "*":
    // the first whose name begins so), as a reader can, and seen there.
    bool focusOn(const QString &name, bool prefix = false)
    {
        const qint64 pid = m_app.process().processId();
        return waitFor([&] {
            QString target = name;
            if (prefix || name.endsWith(u'*')) {
                const QString start = name.endsWith(u'*') ? name.chopped(1) : name;
                target.clear();
                for (const QString &shown : PelkTest::showingNames(pid))
                    if (shown.startsWith(start)) {
                        target = shown;
                        break;
                    }
                if (target.isEmpty())
                    return false;
            }
            return PelkTest::focusControl(pid, target) && waitFor([&] { return focusedControl(pid) == target; }, 2000);
        });
    }

    // The focus on the Today row of the task `title`, from its completion
    // toggle by Shift+Tab; the row's name as a reader reads it, or empty.
    QString focusTodayRow(const QString &title)
    {
        const qint64 pid = m_app.process().processId();
        QString row;
        if (!focusOn(QStringLiteral("Complete “%1”").arg(title)) || !pressKeys(QStringLiteral("shift+Tab"))
            || !waitFor([&] { return (row = focusedControl(pid)).startsWith(title); }))
            return {};
        return row;
    }

    // A sidebar tab chosen from the keyboard (Space, which presses it on
    // any build), once a control named beginning with `shows` is shown.
    bool chooseTab(const QString &title, const QString &shows)
    {
        const qint64 pid = m_app.process().processId();
        return focusOn(title) && pressKeys(QStringLiteral("space")) && waitFor([&] {
                   const QStringList names = PelkTest::showingNames(pid);
                   return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return name.startsWith(shows); });
               });
    }

    quint32 scene(quint32 client) const { return PelkTest::sceneWindow(m_eyes, client); }
    QImage stillScene(quint32 client) { return PelkTest::stillScene(m_eyes, client); }
    bool settledAfter(quint32 client, const std::function<bool()> &act) { return PelkTest::settledAfter(m_eyes, client, act); }

    PelkTest::AccessibilityBus m_bus;
    QString m_noReader;
    PelkTest::X11Eyes m_eyes;
    PelkTest::WindowManager m_windowManager;
    PelkTest::WindowedApp m_app;
};

QTEST_MAIN(TestKeyboardDay)
#include "tst_keyboard_day_xvfb_dbus.moc"
