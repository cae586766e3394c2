// The studio by keyboard, as a desktop application is worked: every popup
// list takes Up, Down, Home, End, Enter and Escape and gives the focus back
// to the control that opened it; a list closes when another tab or a sheet
// replaces its view; the palette and the shutdown sheet keep Tab inside
// themselves and hand the focus back when Escape closes them; the focus
// stays where the user was when a completed row or the inspector goes away,
// and where a screen reader's Press in the mini companion was;
// Tab moves on from the notes and brings a field out of sight into view.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SceneControls.h"
#include "StudioFixture.h"

#include "controllers/FloatingMiniTaskPanelController.h"
#include "presenters/TaskMiniCompanionPresenter.h"
#include "viewmodels/TaskStudioTab.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QAccessible>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace PelkTest;

namespace {

// Upper bound in milliseconds for the polls below. QTest::qWaitFor returns as soon as its
// condition holds, so a passing case does not spend this time. Several calls discard the result
// with a void cast and test the condition again afterwards, so that a timeout ends in a message
// saying what was found instead.
constexpr int settleMs = 2000;

// Takes null because a window's active focus item may be null, and the messages below print
// whatever has the focus. An item without an object name still shows its class, which for a QML
// type is often enough to find it.
QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    return QString::fromLatin1(item->metaObject()->className()) + u' ' + item->objectName();
}

// isAncestorOf is strict, an item not being its own ancestor, so equality is tested separately.
// Null on either side gives false, so a window in which nothing has the focus counts as having
// lost it.
bool isWithin(const QQuickItem *item, const QQuickItem *outer)
{
    return item && outer && (item == outer || outer->isAncestorOf(item));
}

// Sends the key to the window and not to an item, so it goes through the window's own focus
// handling as a typed key does. The redraw before returning lets callers read focus and geometry
// on the next line; effects that take longer still need a wait.
void press(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window, key, modifiers);
    drawTwice(window);
}

// The list inside an open popup.
QQuickItem *listIn(QQuickItem *popup)
{
    // The check on found keeps the first list view met, even if the walk visits further items
    // after the callback has returned false. The result is null when the popup holds no list view,
    // and callers report that as a list that did not open.
    QQuickItem *found = nullptr;
    walkItems(popup, [&](QQuickItem *item) {
        if (!found && inheritsClass(item, "QQuickListView"))
            found = item;
        return !found;
    });
    return found;
}

// What a choice in one of the lists changes: a task's status or links, or
// the value the control shows.
QString snapshot(const TaskStudioViewModel &vm, const QQuickItem *opener)
{
    // The texts of the opener cover choices that the task fields do not, such as a repeat or an
    // hour. Both properties are read without asking what kind of control it is: property() on a
    // name the item lacks gives an invalid value, which becomes an empty string. Of the links only
    // their number goes in, so adding a first blocker turns a 0 into a 1.
    QStringList parts;
    for (const PelkTaskItem &task : vm.workspace().tasks)
        parts << task.status.rawValue() + u'/' + task.priority.rawValue() + u'/' + QString::number(task.blockedByTaskIDs.size());
    parts << vm.languageCode();
    if (opener)
        parts << opener->property("displayText").toString() << opener->property("text").toString();
    return parts.join(u';');
}

// The view gets a plain pointer to the view model, so the model must outlive the showView call
// made with this request. English is fixed here because the tests match spoken text such as "2 of
// 7". Callers add their steps by setting prepare on the returned request.
ViewRequest studioRequest(TaskStudioViewModel &vm, QSize size = QSize(1320, 820))
{
    ViewRequest request;
    request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = size;
    request.languages = {QStringLiteral("en")};
    return request;
}

// Gives null for a missing item and for a hidden one alike, so callers need one test. QQuickItem's
// isVisible also takes hidden parents into account, but an item scrolled out of sight still counts
// as visible; a caller that clicks or measures must scroll to it first.
QQuickItem *shownNamed(QQuickItem *root, const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(findNamed(root, name));
    return item && item->isVisible() ? item : nullptr;
}

// Today's rows as drawn, top to bottom, by name.
QStringList todayRowsInOrder(QQuickItem *root)
{
    // The lookup's own order says nothing about the screen, so the rows are sorted by their top
    // edge in the scene. Names are returned and not pointers because rows may be destroyed or
    // replaced when the list changes; a name can be compared, or looked up again, after that.
    QList<QQuickItem *> rows = namedLike(root, QStringLiteral("todayRow-")).values();
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return sceneRect(a).top() < sceneRect(b).top(); });
    QStringList names;
    for (QQuickItem *row : rows)
        names << row->objectName();
    return names;
}

// The Today row `item` lies in, by name; empty outside every row.
QString todayRowOf(const QQuickItem *item)
{
    // The walk starts at the item itself, so a row and a button deep inside it both give the row's
    // name. A null item skips the loop and gives the empty string, which compares unequal to the
    // name of any real row.
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->objectName().startsWith(u"todayRow-"))
            return up->objectName();
    }
    return {};
}

// What the reader was told has the focus, in order.
QList<QPointer<QObject>> toldFocus;
// QAccessible's update handler is a plain function pointer with no room for user data, hence the
// list at file scope, which a test must clear before use. The entries are guarded pointers because
// an object told about may be gone by the time the list is examined.
void recordFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        toldFocus << event->object();
}

} // namespace

// The tests share one course: set up the fixture and view model, fill a request, let showView run
// its prepare step on the live window, then verify. QVERIFY returns only from the function it
// stands in, so inside the prepare lambda it would end the lambda and not the test. The lambdas
// therefore collect text in captured locals, which is checked after showView; the view's own
// problems are checked first, since a view that failed to load explains the rest.
class KeyboardSurfacesViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void popupListsTakeTheKeyboard_data()
    {
        // The tab is a raw tab value, the opener an object name, and inspecting selects a task
        // beforehand so that the inspector's controls exist. The values of each row must follow
        // the order and types of the columns, as QFETCH reads them by column name and type.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("inspecting");
        QTest::addColumn<QString>("opener");
        QTest::newRow("inspector link") << QStringLiteral("today") << true << QStringLiteral("linkButton");
        QTest::newRow("inspector status") << QStringLiteral("today") << true << QStringLiteral("statusPicker");
        QTest::newRow("inspector priority") << QStringLiteral("today") << true << QStringLiteral("priorityPicker");
        QTest::newRow("inspector repeat") << QStringLiteral("today") << true << QStringLiteral("repeatPicker");
        QTest::newRow("board move") << QStringLiteral("board") << false << QStringLiteral("moveMenu");
        QTest::newRow("matrix move") << QStringLiteral("matrix") << false << QStringLiteral("moveMenu");
        QTest::newRow("timebox hour") << QStringLiteral("timebox") << false << QStringLiteral("hourPicker");
        QTest::newRow("project category") << QStringLiteral("projects") << false << QStringLiteral("projectCategoryPicker");
        QTest::newRow("language") << QStringLiteral("settings") << false << QStringLiteral("languagePicker");
    }
    // Works the list in three rounds on one window: the four movement keys, then Escape, then a
    // second opening in which another entry is chosen by Enter. Problems of a movement key are
    // collected and the run goes on, so one failure can show several keys; a list that does not
    // open ends the run, as nothing after it would mean anything.
    void popupListsTakeTheKeyboard()
    {
        QFETCH(QString, tab);
        QFETCH(bool, inspecting);
        QFETCH(QString, opener);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        // The result of fromRaw is dereferenced unchecked, so a tab name in the data table must be
        // a raw value that TaskStudioTab knows. Tab and selection are set before the view is
        // created, so it opens in the state under test.
        vm.setActiveTab(*TaskStudioTab::fromRaw(tab));
        if (inspecting)
            vm.setSelectedTaskID(vm.workspace().tasks.first().id);
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            // A guarded pointer, because choosing an entry can move a card to another column and
            // destroy the control with it. It then reads as null, and the last focus check is
            // skipped instead of touching a dead item.
            QPointer<QQuickItem> control = shownNamed(root, opener);
            if (!control) {
                problems << QStringLiteral("not shown");
                return;
            }
            // A control wrapping its picker: the picker takes the focus.
            if (!control->activeFocusOnTab())
                walkItems(control, [&](QQuickItem *item) {
                    // The lambda tests the captured control, which it also replaces. Once a
                    // descendant that takes Tab has been stored, the condition is false for the
                    // items that follow, so the first such descendant stays. If there is none, the
                    // wrapper itself is kept.
                    if (!control->activeFocusOnTab() && item->activeFocusOnTab())
                        control = item;
                    return !control->activeFocusOnTab();
                });
            scrollIntoView(control);
            drawTwice(window);
            control->forceActiveFocus(Qt::TabFocusReason);
            // Used for both openings. The last of the open popups is searched, and null stands for
            // no popup as well as for a popup without a list. The key goes to whatever has the
            // focus, so the control must have it before each call.
            const auto openByEnter = [&]() -> QQuickItem * {
                press(window, Qt::Key_Return);
                const QList<QQuickItem *> open = openPopups(window);
                return open.isEmpty() ? nullptr : listIn(open.last());
            };
            QQuickItem *list = openByEnter();
            if (!list) {
                problems << QStringLiteral("Enter opened no list");
                return;
            }
            // Two entries are the least the steps below can work with: Down is expected to reach
            // entry 1, and the choice at the end needs an entry other than the current one.
            const int count = list->property("count").toInt();
            if (count < 2) {
                problems << QStringLiteral("fewer than two entries");
                return;
            }
            const auto highlighted = [&] { return list->property("currentIndex").toInt(); };
            // The order matters, as each key starts where the one before left the highlight. The
            // list may open on any entry, so End and Home come first to reach a known place. With
            // five entries the expected indexes are 4, 0, 1 and 0.
            for (const auto &[key, wanted, name] : {std::tuple{Qt::Key_End, count - 1, "End"}, std::tuple{Qt::Key_Home, 0, "Home"},
                                                    std::tuple{Qt::Key_Down, 1, "Down"}, std::tuple{Qt::Key_Up, 0, "Up"}}) {
                // One move, told once: not a pass over every entry on the way.
                QSignalSpy moves(list, SIGNAL(currentIndexChanged()));
                // Read before the key is sent, because a list that opens on its current choice may
                // already stand where the key leads. End pressed on the last entry must not signal
                // a move at all, while a real move must signal exactly once.
                const int from = highlighted();
                press(window, key);
                if (highlighted() != wanted)
                    problems << QStringLiteral("%1 highlights entry %2, not %3").arg(QString::fromLatin1(name)).arg(highlighted()).arg(wanted);
                if (moves.count() != (from == wanted ? 0 : 1))
                    problems << QStringLiteral("%1 moved the highlight %2 times").arg(QString::fromLatin1(name)).arg(moves.count());
                // A screen reader hears the highlighted entry as focused and selected.
                // The list scrolls to the entry in its own time: it is made once in view.
                QQuickItem *entry = nullptr;
                (void)QTest::qWaitFor([&] {
                    // The call goes by name through the meta-object, as the list view's C++ class
                    // is not public. It leaves entry null while the delegate for that index does
                    // not exist, and the poll repeats until it does. If it never appears, the
                    // accessibility check below reports it with "nothing" as the entry.
                    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, highlighted()));
                    return entry != nullptr;
                }, settleMs);
                // A missing entry gives a null interface here, and the conditions that follow test
                // for null first, so an entry that was not made is reported and not dereferenced.
                QAccessibleInterface *told = entry ? QAccessible::queryAccessibleInterface(entry) : nullptr;
                if (!told || !told->state().focused || !told->state().selected)
                    problems << QStringLiteral("after %1 the highlighted entry %2 is not told as focused and selected (%3%4)")
                                    .arg(QString::fromLatin1(name), describe(entry))
                                    .arg(told && told->state().focused ? "focused" : "-", told && told->state().selected ? " selected" : " -");
                // A list's entry, with its place among the entries, as a row is.
                // (The language list's entries are not yet told their place.)
                const QString place = QStringLiteral("%1 of %2").arg(highlighted() + 1).arg(count);
                if (told && opener != QLatin1String("languagePicker")
                    && (told->role() != QAccessible::ListItem || !told->text(QAccessible::Description).endsWith(place)))
                    problems << QStringLiteral("after %1 the highlighted entry is told as role %2 \"%3\", not a list item at \"%4\"")
                                    .arg(QString::fromLatin1(name)).arg(int(told->role())).arg(told->text(QAccessible::Description), place);
                drawTwice(window);
                // The half pixel on each side allows for fractional positions after scrolling, so
                // an entry flush with the list's edge still counts as inside. The redraw just
                // before lets a scroll settle into the geometry that is measured.
                if (entry && !sceneRect(list).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(entry)))
                    problems << QStringLiteral("after %1 the highlighted entry is out of the list's view").arg(QString::fromLatin1(name));
                // The highlighted entry is the one selected entry.
                int selected = 0;
                // Only direct children of the list's content item are counted. Returning true for
                // other items lets the walk go down to that level, and returning false on an entry
                // keeps it out of the entry's own parts, whose states are not the entry's. Hidden
                // items and items without an accessible interface add nothing.
                walkItems(list, [&](QQuickItem *item) {
                    if (item->parentItem() != list->property("contentItem").value<QQuickItem *>())
                        return true;
                    QAccessibleInterface *each = QAccessible::queryAccessibleInterface(item);
                    selected += each && item->isVisible() && each->state().selected ? 1 : 0;
                    return false;
                });
                if (selected != 1)
                    problems << QStringLiteral("after %1 %2 entries say they are selected").arg(QString::fromLatin1(name)).arg(selected);
            }
            press(window, Qt::Key_Escape);
            // The focus is judged only once the list is known to be closed, since an open list
            // rightly holds it. Being inside the control is enough, because the item with the
            // focus may be a part of it.
            if (!openPopups(window).isEmpty())
                problems << QStringLiteral("Escape left the list open");
            else if (!isWithin(window->activeFocusItem(), control))
                problems << QStringLiteral("after Escape the focus is on ") + describe(window->activeFocusItem());

            // Taken with the list closed again and before the second opening, so that the only
            // thing between this and the later comparison is the choice itself.
            const QString before = snapshot(vm, control);
            list = openByEnter();
            if (!list) {
                problems << QStringLiteral("Enter did not open the list again");
                return;
            }
            // An entry other than the one shown now.
            const int shown = list->property("currentIndex").toInt();
            // Picks a neighbour that is sure to differ: from entry 0 Down goes to 1, and from any
            // other Home goes to 0. A list with no current entry reports -1 and also takes the
            // Home branch, ending on entry 0.
            press(window, shown == 0 ? Qt::Key_Down : Qt::Key_Home);
            press(window, Qt::Key_Return);
            (void)QTest::qWaitFor([&] { return openPopups(window).isEmpty(); }, settleMs);
            if (!openPopups(window).isEmpty())
                problems << QStringLiteral("Enter chose nothing: the list stays open");
            if (snapshot(vm, control) == before)
                problems << QStringLiteral("Enter on an entry changed nothing");
            // A move takes the card away: the focus then stays in its column.
            if (control && control->isVisible() && !isWithin(window->activeFocusItem(), control))
                problems << QStringLiteral("after a choice the focus is on ") + describe(window->activeFocusItem());
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(opener + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    // "+ Link" or a picker left open, then another tab, the palette or the
    // shutdown sheet: the list goes with the view it was opened on.
    void listsCloseWithTheirView_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("change");
        // Crosses two openers with three changes, six rows in all. addRow builds each tag from its
        // format string, so the first reads "linkButton, board tab".
        for (const char *opener : {"linkButton", "statusPicker"})
            for (const char *change : {"board tab", "shutdown sheet", "palette"})
                QTest::addRow("%s, %s", opener, change) << QString::fromLatin1(opener) << QString::fromLatin1(change);
    }
    // Opens the list with a mouse click and then changes the view through the view model. An open
    // popup would receive keys or clicks itself, so going through the model makes the closing
    // depend on the change of view alone.
    void listsCloseWithTheirView()
    {
        QFETCH(QString, opener);
        QFETCH(QString, change);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setSelectedTaskID(vm.workspace().tasks.first().id);
        QString problem;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QQuickItem *control = shownNamed(root, opener);
            if (!control) {
                problem = QStringLiteral("not shown");
                return;
            }
            scrollIntoView(control);
            drawTwice(window);
            // The click goes to a point in window coordinates, so the control has to be scrolled
            // into view and redrawn first; the centre of an item outside the window would hit
            // nothing. Opening may take a moment, hence the poll that follows.
            QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(control).center().toPoint());
            if (!QTest::qWaitFor([&] { return !openPopups(window).isEmpty(); }, settleMs)) {
                problem = QStringLiteral("no list opened");
                return;
            }
            if (change == QStringLiteral("board tab"))
                vm.setActiveTab(TaskStudioTab::board);
            else if (change == QStringLiteral("shutdown sheet"))
                vm.setPresentingDailyShutdown(true);
            else
                vm.setPresentingCommandPalette(true);
            drawTwice(window);
            // The popup lives above the page and not inside it, so a page that is replaced does
            // not by itself prove that its list is gone. The open popups of the whole window are
            // polled for that reason.
            if (!QTest::qWaitFor([&] { return openPopups(window).isEmpty(); }, settleMs))
                problem = QStringLiteral("the list stays drawn over the new view");
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The palette and the shutdown sheet take the focus, keep Tab and
    // Backtab among their own controls, close on Escape and give the focus
    // back to the control the user was on.
    void overlaysKeepTheKeyboard_data()
    {
        QTest::addColumn<QString>("overlay");
        QTest::newRow("palette") << QStringLiteral("paletteCard");
        QTest::newRow("shutdown sheet") << QStringLiteral("shutdownCard");
    }
    // Starts from a known control, opens the overlay through the view model, goes round its
    // controls with Tab and Backtab, then closes it with Escape. The focus must end on the exact
    // item it started from, so the search field has to hold it before the overlay opens.
    void overlaysKeepTheKeyboard()
    {
        QFETCH(QString, overlay);
        const bool palette = overlay == QStringLiteral("paletteCard");
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QQuickItem *opener = shownNamed(root, QStringLiteral("searchField"));
            if (!opener) {
                problems << QStringLiteral("no button to start from");
                return;
            }
            opener->forceActiveFocus(Qt::TabFocusReason);
            if (palette)
                vm.setPresentingCommandPalette(true);
            else
                vm.setPresentingDailyShutdown(true);
            drawTwice(window);
            // Looked up after opening and not before, since shownNamed gives null for a card that
            // is not visible yet. The later wait relies on the same rule to tell that the card has
            // gone.
            QQuickItem *card = shownNamed(root, overlay);
            if (!card) {
                problems << QStringLiteral("not shown");
                return;
            }
            if (!isWithin(window->activeFocusItem(), card))
                problems << QStringLiteral("opened, the focus is on ") + describe(window->activeFocusItem());
            for (int step = 0; step < 30; ++step) {
                // Steps 0 to 19 press Tab and steps 20 to 29 press Backtab. Having more presses
                // than an overlay has controls makes the focus wrap round at its end, where it
                // would otherwise escape. The message counts from 1, so "Tab 21" is the first
                // Backtab.
                press(window, step < 20 ? Qt::Key_Tab : Qt::Key_Backtab, step < 20 ? Qt::NoModifier : Qt::ShiftModifier);
                if (!isWithin(window->activeFocusItem(), card)) {
                    problems << QStringLiteral("Tab %1 left it for %2").arg(step + 1).arg(describe(window->activeFocusItem()));
                    break;
                }
            }
            press(window, Qt::Key_Escape);
            // The view model says whether Escape was understood, while the card may stay in the
            // scene a little longer. The focus is read only after the card is no longer shown, so
            // a handover that comes with its closing is not missed.
            const bool closed = palette ? !vm.isPresentingCommandPalette() : !vm.isPresentingDailyShutdown();
            if (!closed) {
                problems << QStringLiteral("Escape left it open");
                return;
            }
            (void)QTest::qWaitFor([&] { return !shownNamed(root, overlay); }, settleMs);
            if (window->activeFocusItem() != opener)
                problems << QStringLiteral("closed, the focus is on ") + describe(window->activeFocusItem());
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // A row completed by Space goes from the list: the focus goes on to the
    // row now in its place, or the one before when it was the last.
    void completingARowKeepsTheFocusNearby_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("first") << QStringLiteral("first");
        QTest::newRow("middle") << QStringLiteral("middle");
        QTest::newRow("last") << QStringLiteral("last");
    }
    // Completes a row through its toggle and waits for the focus to arrive in the neighbour worked
    // out beforehand. The names are noted before the key, because afterwards the completed row is
    // gone from the list and its index belongs to another.
    void completingARowKeepsTheFocusNearby()
    {
        QFETCH(QString, which);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        QStringList problems;
        // The tall window gives the queue room for many more rows than the usual 820 pixels, so
        // that first, middle and last can be picked from rows that are laid out and the focus need
        // not scroll to reach its neighbour.
        ViewRequest request = studioRequest(vm, QSize(1320, 2400));
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            const QStringList rows = todayRowsInOrder(root);
            if (rows.size() < 3) {
                problems << QStringLiteral("fewer than three rows for today");
                return;
            }
            // With five rows the three cases take index 0, 2 and 4. The neighbours expected after
            // completion are then rows 1, 3 and 3, the last row having only the one before it.
            // Three rows are required because with two, the middle index 2 / 2 = 1 would be the
            // last row again.
            const int at = which == u"first" ? 0 : which == u"middle" ? int(rows.size()) / 2 : int(rows.size()) - 1;
            const QString expected = rows.at(at == rows.size() - 1 ? at - 1 : at + 1);
            auto *row = qobject_cast<QQuickItem *>(findNamed(root, rows.at(at)));
            // Searched inside the row and not from the root, as every row may have a toggle of
            // this name and only the one in the chosen row will do.
            auto *toggle = row ? qobject_cast<QQuickItem *>(findNamed(row, QStringLiteral("completionToggle"))) : nullptr;
            if (!toggle) {
                problems << QStringLiteral("the row has no completion toggle");
                return;
            }
            toggle->forceActiveFocus(Qt::TabFocusReason);
            press(window, Qt::Key_Space);
            (void)QTest::qWaitFor([&] { return todayRowOf(window->activeFocusItem()) == expected; }, settleMs);
            if (todayRowOf(window->activeFocusItem()) != expected)
                problems << QStringLiteral("after completing the %1 row the focus is on %2, not %3")
                                .arg(which, describe(window->activeFocusItem()), expected);
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // The inspector opened from a row by Enter and closed, after Tab took the
    // focus elsewhere, by its own button or by Escape from wherever the focus
    // is inside it: the focus goes back to the row that opened it.
    void closingTheInspectorReturnsToItsRow_data()
    {
        // The key travels as an int and is turned back into a Qt::Key when pressed. The first
        // column names the inspector's control that has the focus at that moment, which differs
        // from the row that must get it back.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::newRow("its close button by Space") << QStringLiteral("closeButton") << int(Qt::Key_Space);
        QTest::newRow("Escape on its close button") << QStringLiteral("closeButton") << int(Qt::Key_Escape);
        QTest::newRow("Escape in its title") << QStringLiteral("titleField") << int(Qt::Key_Escape);
        QTest::newRow("Escape in its notes") << QStringLiteral("notesEditor") << int(Qt::Key_Escape);
        QTest::newRow("Escape on its delete button") << QStringLiteral("deleteButton") << int(Qt::Key_Escape);
    }
    // The route is long on purpose: focus a row, open the inspector by Enter, leave by Tab for its
    // close button, perhaps move on to another control, then press the closing key. With the focus
    // that far from the row, only a remembered opener can bring it back.
    void closingTheInspectorReturnsToItsRow()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            const QStringList rows = todayRowsInOrder(root);
            // The second row is used so that a focus which merely falls back to the first row of
            // the list does not pass. With fewer than two rows the pointer stays null and the case
            // is reported.
            auto *row = rows.size() >= 2 ? qobject_cast<QQuickItem *>(findNamed(root, rows.at(1))) : nullptr;
            // The named row is the outer item; the part that takes the keyboard is the one marked
            // by a true listRow property. It may be the named item or something inside it, so it
            // is searched for and not assumed.
            QQuickItem *card = row ? findItem(row, [](QQuickItem *item) { return item->property("listRow").toBool(); }) : nullptr;
            if (!card) {
                problems << QStringLiteral("no second row");
                return;
            }
            card->forceActiveFocus(Qt::TabFocusReason);
            press(window, Qt::Key_Return);
            QQuickItem *close = shownNamed(root, QStringLiteral("closeButton"));
            if (vm.selectedTaskIDText().isEmpty() || !close) {
                problems << QStringLiteral("Enter on the row opened no inspector");
                return;
            }
            // Tab on through the rest of the window into the inspector.
            for (int step = 0; step < 200 && !isWithin(window->activeFocusItem(), close); ++step)
                press(window, Qt::Key_Tab);
            // After 200 presses without success the focus is put there by force, so that the
            // closing step can still be tried. The problem stays recorded, so the case fails all
            // the same.
            if (!isWithin(window->activeFocusItem(), close)) {
                close->forceActiveFocus(Qt::TabFocusReason);
                problems << QStringLiteral("Tab never reached the inspector's close button");
            }
            if (QQuickItem *inside = shownNamed(root, from); inside && from != QLatin1String("closeButton"))
                inside->forceActiveFocus(Qt::TabFocusReason);
            // Looks the control up again and insists that the focus is really in it. Without this,
            // a control that refused the focus would let the key go elsewhere, and the case would
            // report on something it did not test.
            if (!shownNamed(root, from) || !isWithin(window->activeFocusItem(), shownNamed(root, from))) {
                problems << QStringLiteral("no focus on the inspector's ") + from;
                return;
            }
            press(window, Qt::Key(key));
            (void)QTest::qWaitFor([&] { return todayRowOf(window->activeFocusItem()) == rows.at(1); }, settleMs);
            // An empty selected task stands for a closed inspector. It is checked apart from the
            // focus, since the focus could return to the row while the inspector stays open.
            if (!vm.selectedTaskIDText().isEmpty())
                problems << QStringLiteral("the inspector is still open");
            if (todayRowOf(window->activeFocusItem()) != rows.at(1))
                problems << QStringLiteral("after closing the inspector the focus is on ") + describe(window->activeFocusItem());
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Each list's rows are read as list items that tell their place among
    // the list's rows, in the order they are drawn: the second row says
    // it is the second, of as many rows as its list holds.
    void rowsTellTheirPlace_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("Today's queue") << QStringLiteral("today") << QStringLiteral("todayRow-");
        QTest::newRow("sidebar") << QStringLiteral("today") << QStringLiteral("sidebarTab-");
        QTest::newRow("board column") << QStringLiteral("board") << QStringLiteral("card-");
        QTest::newRow("timebox's tasks") << QStringLiteral("timebox") << QStringLiteral("sidebarRow-");
    }
    // Finds one real list among the items of a kind, orders its rows as drawn, and compares the
    // spoken description of the first two with their position. Two are enough to tell a true count
    // from a fixed text, as they must say 1 and 2.
    void rowsTellTheirPlace()
    {
        QFETCH(QString, tab);
        QFETCH(QString, prefix);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setActiveTab(*TaskStudioTab::fromRaw(tab));
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            // The rows of that kind by the list they line up in (a board's
            // columns side by side); the leftmost list of two rows or more.
            QMap<int, QList<QQuickItem *>> lists;
            for (QQuickItem *named : namedLike(root, prefix).values()) {
                // For some kinds the named item is itself the row, for others it wraps it. The
                // accessible role and description are those of the item with listRow set, so that
                // one is kept.
                QQuickItem *row = named->property("listRow").toBool()
                    ? named
                    : findItem(named, [](QQuickItem *item) { return item->property("listRow").toBool(); });
                // Rows of one column share a left edge, so it serves as the key; rounding puts
                // edges that differ by a fraction of a pixel together. QMap keeps its keys sorted,
                // which makes the leftmost column the first to be visited.
                if (row && row->isVisible())
                    lists[qRound(sceneRect(row).left())] << row;
            }
            // Takes lists from left to right until one has at least two rows. With columns of one,
            // three and four rows, the second is taken and the rest pass by. If none qualifies, a
            // short list is left over and the check on its size reports it.
            QList<QQuickItem *> rows;
            for (const QList<QQuickItem *> &list : std::as_const(lists))
                if (rows.size() < 2)
                    rows = list;
            std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return sceneRect(a).top() < sceneRect(b).top(); });
            if (rows.size() < 2) {
                problems << QStringLiteral("fewer than two rows");
                return;
            }
            // The place must end the description and stand at its start or after a comma and
            // space. "High, 2 of 7" gives 2 and 7. The leading part also keeps "12 of 14" from
            // being read as 2 of 14.
            static const QRegularExpression place(QStringLiteral("(?:^|, )(\\d+) of (\\d+)$"));
            for (int i = 0; i < 2; ++i) {
                QAccessibleInterface *told = QAccessible::queryAccessibleInterface(rows.at(i));
                const QString description = told ? told->text(QAccessible::Description) : QString();
                const QRegularExpressionMatch match = place.match(description);
                if (!told || told->role() != QAccessible::ListItem)
                    problems << rows.at(i)->objectName() + QStringLiteral(" is not a list item");
                // The place must match exactly, counted from 1, but the total may be larger than
                // the rows found here, since a list can hold more rows than it has made for the
                // part in view. A total below that number is wrong in any case.
                if (!match.hasMatch() || match.captured(1).toInt() != i + 1 || match.captured(2).toInt() < rows.size())
                    problems << QStringLiteral("row %1 tells “%2”").arg(i + 1).arg(description);
            }
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Enter on a row opens the inspector beside it with the keyboard in its
    // title, with a screen reader running or not; the reader is told of it,
    // so the user hears that it opened. Escape gives the focus back to the
    // row.
    void openingTheInspectorIsTold_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("with a screen reader") << true;
        QTest::newRow("without a screen reader") << false;
    }
    // Runs the same opening with accessibility switched on and off, recording the focus events in
    // between. The selection and the drawer are awaited together, because the model may change
    // before the drawer shows.
    void openingTheInspectorIsTold()
    {
        QFETCH(bool, reader);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        // This goes through Qt's private platform interface, since the active state otherwise
        // depends on whether assistive technology runs on the machine. It is set before the view
        // is created, so the whole life of the view has the state named in the row.
        platform->setActive(reader);
        toldFocus.clear();
        const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordFocus);
        // The guard runs on every way out, including the early returns inside QVERIFY2, so a
        // failed case leaves neither the recording handler nor the active state behind for the
        // tests after it.
        const auto restore = qScopeGuard([&] {
            QAccessible::installUpdateHandler(before);
            platform->setActive(false);
        });
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            const QStringList rows = todayRowsInOrder(root);
            auto *row = rows.size() >= 2 ? qobject_cast<QQuickItem *>(findNamed(root, rows.at(1))) : nullptr;
            QQuickItem *card = row ? findItem(row, [](QQuickItem *item) { return item->property("listRow").toBool(); }) : nullptr;
            auto *drawer = qobject_cast<QQuickItem *>(findNamed(root, QStringLiteral("inspectorDrawer")));
            if (!card || !drawer) {
                problems << QStringLiteral("no second row or no inspector");
                return;
            }
            card->forceActiveFocus(Qt::TabFocusReason);
            // Cleared again after focusing the row, as that focus is told to the reader too. What
            // the list holds later therefore comes from pressing Enter or from what followed it.
            toldFocus.clear();
            press(window, Qt::Key_Return);
            (void)QTest::qWaitFor([&] { return !vm.selectedTaskIDText().isEmpty() && drawer->isVisible(); }, settleMs);
            if (vm.selectedTaskIDText().isEmpty() || !drawer->isVisible()) {
                problems << QStringLiteral("Enter on the row opened no inspector");
                return;
            }
            drawTwice(window);
            QQuickItem *focused = window->activeFocusItem();
            // All three parts are needed: something has the focus, it is called titleField, and it
            // lies in the drawer. The name alone could belong to a field elsewhere in the window.
            if (!focused || focused->objectName() != QStringLiteral("titleField") || !isWithin(focused, drawer))
                problems << QStringLiteral("the focus went to ") + describe(focused) + QStringLiteral(", not the inspector's title");
            if (reader) {
                // Any one event inside the drawer is enough, whatever others came with it. An
                // object destroyed since then reads as null, which the cast passes on and isWithin
                // answers with false.
                const bool told = std::any_of(toldFocus.cbegin(), toldFocus.cend(), [&](const QPointer<QObject> &object) {
                    return isWithin(qobject_cast<QQuickItem *>(object.data()), drawer);
                });
                if (!told)
                    problems << QStringLiteral("the reader was told of no focus inside the inspector");
            }
            press(window, Qt::Key_Escape);
            (void)QTest::qWaitFor([&] { return todayRowOf(window->activeFocusItem()) == rows.at(1); }, settleMs);
            if (todayRowOf(window->activeFocusItem()) != rows.at(1))
                problems << QStringLiteral("Escape from the title went to ") + describe(window->activeFocusItem());
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Enter presses a focused button or row as Space does, whatever kind of
    // button it is; on a row it opens the inspector, and the Focus button
    // keeps the focus. The keypad's Enter comes with the keypad's modifier,
    // as a real keypad sends it.
    void enterPressesEveryButton_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Name, key and modifiers belong together, so they are kept in one record and crossed with
        // the five controls, giving fifteen rows. Return and the keypad's Enter are different Qt
        // keys, so a handler for one does not automatically see the other.
        struct Key {
            const char *name;
            int key;
            int modifiers;
        };
        for (const Key &k : {Key{"Enter", Qt::Key_Return, Qt::NoModifier}, Key{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                             Key{"Space", Qt::Key_Space, Qt::NoModifier}}) {
            QTest::addRow("version badge, %s", k.name) << QStringLiteral("today") << QStringLiteral("versionBadgeButton") << k.key << k.modifiers;
            QTest::addRow("today row, %s", k.name) << QStringLiteral("today") << QStringLiteral("row") << k.key << k.modifiers;
            QTest::addRow("row's Focus, %s", k.name) << QStringLiteral("today") << QStringLiteral("focusButton") << k.key << k.modifiers;
            QTest::addRow("timebox schedule, %s", k.name) << QStringLiteral("timebox") << QStringLiteral("scheduleButton") << k.key << k.modifiers;
            QTest::addRow("board card, %s", k.name) << QStringLiteral("board") << QStringLiteral("card") << k.key << k.modifiers;
        }
    }
    // One test for controls whose effects differ: it takes a text of everything they can change,
    // presses the key and expects another text. Rows and the Focus button have further demands on
    // top, since for them some change alone would not be enough.
    void enterPressesEveryButton()
    {
        QFETCH(QString, tab);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setActiveTab(*TaskStudioTab::fromRaw(tab));
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QQuickItem *target = nullptr;
            if (control == u"row" || control == u"focusButton") {
                const QStringList rows = todayRowsInOrder(root);
                // The first row serves both the row case and its Focus button; the button is
                // searched inside the row because other rows have their own. Each step leaves null
                // when something is missing, which ends in "not shown".
                auto *row = rows.isEmpty() ? nullptr : qobject_cast<QQuickItem *>(findNamed(root, rows.first()));
                target = !row ? nullptr
                    : control == u"row" ? findItem(row, [](QQuickItem *item) { return item->property("listRow").toBool(); })
                                        : qobject_cast<QQuickItem *>(findNamed(row, control));
            } else if (control == u"card") {
                auto *card = findItem(root, [](QQuickItem *item) { return item->objectName().startsWith(u"card-") && item->isVisible(); });
                // A card names the item that takes its keyboard focus in its rowFocus property.
                // Focusing the card itself might not reach that item, so the property is followed.
                target = card ? card->property("rowFocus").value<QQuickItem *>() : nullptr;
            } else {
                target = shownNamed(root, control);
            }
            if (!target) {
                problems << QStringLiteral("not shown");
                return;
            }
            scrollIntoView(target);
            drawTwice(window);
            target->forceActiveFocus(Qt::TabFocusReason);
            QPointer<QQuickItem> focused = target;
            // The badge's popup state lives in a presenter held by the button's parent. For other
            // controls this stays null and is left out of the state text.
            QObject *badge = control == u"versionBadgeButton" ? target->parentItem()->property("presenter").value<QObject *>() : nullptr;
            // Each part answers to one kind of control: the selected task to a row or a card, the
            // number of time blocks to scheduling, the running timer to the Focus button. Starting
            // with nothing selected, two blocks and no timer gives "/2/0", and a new block makes
            // it "/3/0".
            const auto state = [&] {
                QStringList parts{vm.selectedTaskIDText(), QString::number(vm.workspace().timeBlocks.size()),
                                  QString::number(vm.focusBridge()->isStandaloneTimerRunning())};
                if (badge)
                    parts << badge->property("isPresented").toString();
                return parts.join(u'/');
            };
            const QString before = state();
            press(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            (void)QTest::qWaitFor([&] { return state() != before; }, settleMs);
            if (state() == before)
                problems << QStringLiteral("the key did nothing");
            if (control == u"row" && vm.selectedTaskIDText().isEmpty())
                problems << QStringLiteral("the row opened no inspector");
            if (control == u"focusButton") {
                drawTwice(window);
                // The guarded pointer is tested first: if the button was destroyed and nothing has
                // the focus, both sides would be null and would compare equal.
                if (!focused || window->activeFocusItem() != focused)
                    problems << QStringLiteral("the focus went to ") + describe(window->activeFocusItem());
            }
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(control + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    // After an action by Enter the focus stays on the control pressed, or
    // goes to what took its place in the same page: never to nothing, the
    // window or the sidebar.
    void focusStaysWhereTheActionWas_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("control");
        QTest::newRow("Reschedule to Today") << QStringLiteral("today") << QStringLiteral("rescheduleButton");
        QTest::newRow("Auto-Timebox Day") << QStringLiteral("timebox") << QStringLiteral("autoTimeboxButton");
        QTest::newRow("Today's Auto-Timebox Day") << QStringLiteral("today") << QStringLiteral("todayAutoTimeboxButton");
    }
    // These actions may remove the very button pressed, so no particular item is expected
    // afterwards. The test rules out the bad outcomes instead: no focus, the window's bare content
    // item, a hidden item, or anything under the sidebar.
    void focusStaysWhereTheActionWas()
    {
        QFETCH(QString, tab);
        QFETCH(QString, control);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setActiveTab(*TaskStudioTab::fromRaw(tab));
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QQuickItem *target = shownNamed(root, control);
            if (!target) {
                problems << QStringLiteral("not shown");
                return;
            }
            scrollIntoView(target);
            drawTwice(window);
            // The user came from the sidebar's tab, as a keyboard user does.
            if (QQuickItem *sidebarTab = shownNamed(root, QStringLiteral("sidebarTab-") + tab))
                sidebarTab->forceActiveFocus(Qt::TabFocusReason);
            target->forceActiveFocus(Qt::TabFocusReason);
            // The saved workspace file shows that the action has taken effect, whatever it
            // changed. Waiting for its bytes to differ, and then redrawing, lets the page rebuild
            // before the focus is read.
            const QByteArray before = PelkTest::readFile(fixture.workspacePath());
            press(window, Qt::Key_Return);
            (void)QTest::qWaitFor([&] { return PelkTest::readFile(fixture.workspacePath()) != before; }, settleMs);
            drawTwice(window);
            QQuickItem *now = window->activeFocusItem();
            bool inSidebar = false;
            // Walks up from the focused item, as the focus may sit on a part of a sidebar entry
            // and only an ancestor may carry the name. The prefix covers the tabs and the
            // sidebar's other named items.
            for (QQuickItem *up = now; up; up = up->parentItem())
                inSidebar = inSidebar || up->objectName().startsWith(u"sidebar");
            if (!now || now == window->contentItem() || inSidebar || !now->isVisible())
                problems << QStringLiteral("the focus went to ") + describe(now);
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(control + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    // A screen reader's Press in the mini companion acts as a click does:
    // the focus stays on the control pressed, or goes to what took its
    // place (the pill's expand button once the card collapses, the row the
    // pressed one became or the one now in its place), in view: at the
    // panel's own size a Focus press on the last row starts a session whose
    // strip takes room from the list, and the row keeps its place on screen.
    void readerPressInTheMiniKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected"); // a control's name, or a row's when empty
        QTest::newRow("collapse") << QStringLiteral("miniCollapseButton") << QStringLiteral("miniExpandButton");
        QTest::newRow("expand") << QStringLiteral("miniExpandButton") << QStringLiteral("miniCollapseButton");
        QTest::newRow("last row's Focus") << QStringLiteral("lastRowFocus") << QString();
        QTest::newRow("first row's Focus") << QStringLiteral("firstRowFocus") << QString();
    }
    // Presses through the accessibility interface without focusing the target first, so the focus
    // has to come from the press itself. Two kinds of outcome are accepted: a named button for
    // folding and unfolding, and a row for the Focus buttons, where the expected name is left
    // empty.
    void readerPressInTheMiniKeepsTheFocus()
    {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        if (control == u"miniExpandButton")
            vm.updateSettings([](TaskWorkspaceSettings &s) { s.miniPanelCompact = true; });
        QStringList problems;
        ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml"));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
        request.size = QSize(FloatingMiniTaskPanelController::panelWidth, FloatingMiniTaskPanelController::regularHeight);
        request.languages = {QStringLiteral("en")};
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            // The panel's controller, which the view asks to fold or unfold.
            if (auto *presenter = qobject_cast<TaskMiniCompanionPresenter *>(root->property("presenter").value<QObject *>()))
                QObject::connect(presenter, &TaskMiniCompanionPresenter::toggleCompactRequested, &vm, [&vm] {
                    // The view only asks for the change, and this connection answers by flipping
                    // the stored setting that the final check reads. The view model is the context
                    // object, so the connection ends with it.
                    vm.updateSettings([](TaskWorkspaceSettings &s) { s.miniPanelCompact = !s.miniPanelCompact; });
                });
            QQuickItem *target = nullptr;
            QString rowKey;
            if (control.endsWith(u"RowFocus")) {
                QList<QQuickItem *> rows = namedLike(root, QStringLiteral("miniRow:")).values();
                std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return sceneRect(a).top() < sceneRect(b).top(); });
                if (rows.size() < 2) {
                    problems << QStringLiteral("fewer than two rows");
                    return;
                }
                QQuickItem *row = control == u"lastRowFocus" ? rows.last() : rows.first();
                // The name is kept and not the item, because starting a session may rebuild the
                // list and put a new item in the place of the pressed row. The name finds it again
                // either way.
                rowKey = row->objectName();
                // The row's Focus button: its last control.
                for (QQuickItem *child : row->childItems()) {
                    // Later matches overwrite earlier ones, so the last button among the direct
                    // children remains. The class is tested by name because the C++ type of Qt
                    // Quick's buttons is not public.
                    if (child->inherits("QQuickAbstractButton"))
                        target = child;
                }
            } else {
                target = shownNamed(root, control);
            }
            if (!target) {
                problems << QStringLiteral("not shown");
                return;
            }
            scrollIntoView(target);
            drawTwice(window);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
            if (!accessible || !accessible->actionInterface()) {
                problems << QStringLiteral("no press for the reader");
                return;
            }
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // Serves both as the condition polled and as the verdict after a further redraw.
            // Asking again catches a focus that arrives and is then taken away, or a row that
            // scrolls out once the strip has its room.
            const auto landed = [&] {
                QQuickItem *now = window->activeFocusItem();
                if (!now || !now->isVisible())
                    return false;
                // What a reader is told has the focus is on screen: inside
                // the list it is a row of, not scrolled past its edge.
                for (QQuickItem *up = now->parentItem(); up; up = up->parentItem()) {
                    // Only an ancestor that is the task list sets this limit; a button outside the
                    // list, such as the one for folding, has no such ancestor and passes. The
                    // whole item must lie inside, so one cut off at the edge does not count.
                    if (up->objectName() == u"miniTaskList" && !sceneRect(up).contains(sceneRect(now)))
                        return false;
                }
                if (!expected.isEmpty())
                    return now == shownNamed(root, expected);
                // The pressed row while it is shown, else any row.
                const bool kept = shownNamed(root, rowKey) != nullptr;
                // Climbs from the focused item to its row. While the pressed row is still shown
                // the names must match; once it is gone, any row will do. Reaching the top without
                // a row means the focus left the list.
                for (QQuickItem *up = now; up; up = up->parentItem()) {
                    if (up->objectName().startsWith(u"miniRow:"))
                        return !kept || up->objectName() == rowKey;
                }
                return false;
            };
            (void)QTest::qWaitFor(landed, settleMs);
            drawTwice(window);
            if (!landed())
                problems << QStringLiteral("the focus went to ") + describe(window->activeFocusItem());
            // The setting must have turned over. For the expand case it began as true, so finding
            // true means nothing happened; for the collapse case the comparison is with false. In
            // both, equality with the starting value is the failure.
            if (!expected.isEmpty() && vm.workspace().settings.miniPanelCompact == (control == u"miniExpandButton"))
                problems << QStringLiteral("the press did not fold or unfold the panel");
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(control + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    // Tab from Today's quick-add field goes down the page as it reads: the
    // queue's rows before "Completed Today" below them, at the page's height
    // and at one that shows the queue only in part.
    void todayTabsInReadingOrder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1320, 820);
        QTest::newRow("short") << QSize(1060, 560);
    }
    // Records which part of the page each Tab stop lies in, and compares the sequence of parts
    // with the reading order. If something is not shown, that text is put in the list itself, so
    // the final comparison fails and prints it.
    void todayTabsInReadingOrder()
    {
        QFETCH(QSize, size);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setActiveTab(TaskStudioTab::today);
        QStringList order;
        ViewRequest request = studioRequest(vm, size);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QQuickItem *field = shownNamed(root, QStringLiteral("quickAddField"));
            QQuickItem *page = shownNamed(root, QStringLiteral("todayPage"));
            QQuickItem *completed = shownNamed(root, QStringLiteral("completedCard"));
            if (!field || !page || !completed) {
                order << QStringLiteral("not shown");
                return;
            }
            field->forceActiveFocus(Qt::TabFocusReason);
            // Stops when the focus leaves the page or after 40 presses, whichever comes first. The
            // bound keeps a focus that circles inside the page from looping without end.
            for (int step = 0; step < 40 && isWithin(window->activeFocusItem(), page); ++step) {
                const QQuickItem *now = window->activeFocusItem();
                const QString part = isWithin(now, completed) ? QStringLiteral("completed")
                    : !todayRowOf(now).isEmpty()              ? QStringLiteral("queue")
                                                              : QStringLiteral("header");
                // Neighbouring stops in the same part are merged, so header, header, queue, queue,
                // completed becomes three entries. A return to an earlier part adds a fourth and
                // fails, which is how a wrong order shows.
                if (order.isEmpty() || order.last() != part)
                    order << part;
                press(window, Qt::Key_Tab);
            }
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QCOMPARE(order, (QStringList{QStringLiteral("header"), QStringLiteral("queue"), QStringLiteral("completed")}));
    }

    // A list, a board column, the timebox's list and the sidebar are each
    // one Tab stop: Tab goes from the control before to the row, from the
    // row through its own buttons and on out; Down, End and Home move along
    // the rows; on the board Right goes to the next column with cards.
    void aListIsOneTabStop_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("list");
        QTest::newRow("today") << QStringLiteral("today") << QStringLiteral("todayPage");
        QTest::newRow("board column") << QStringLiteral("board") << QStringLiteral("cards-inbox");
        QTest::newRow("timebox") << QStringLiteral("timebox") << QStringLiteral("unscheduledList");
        QTest::newRow("sidebar") << QStringLiteral("today") << QStringLiteral("sidebar");
    }
    // Follows the Tab order into the list, along it and out again on one window. Each step starts
    // from where the last one left the focus, so the second row, reached by the arrows, is what
    // the Tab and Backtab steps then refer to.
    void aListIsOneTabStop()
    {
        QFETCH(QString, tab);
        QFETCH(QString, list);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        vm.setActiveTab(*TaskStudioTab::fromRaw(tab));
        QStringList problems;
        ViewRequest request = studioRequest(vm, QSize(1320, 820));
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            // The sidebar's area is taken two levels above its scrolling item, so that it takes in
            // what surrounds the scrolled part. That item must exist, as the result is used at
            // once; the other lists are found by name.
            QQuickItem *area = list == u"sidebar" ? findItem(root, [](QQuickItem *item) { return item->objectName() == u"sidebarScroll"; })->parentItem()->parentItem()
                                                  : shownNamed(root, list);
            if (!area) {
                problems << QStringLiteral("not shown");
                return;
            }
            // Gives the row an item belongs to, or null for anything outside the area or between
            // its rows. The climb ends at the area, so an outer item that happens to be marked as
            // a row is not mistaken for one of this list.
            const auto rowOf = [&](const QQuickItem *item) -> const QQuickItem * {
                for (const QQuickItem *up = item; up && up != area; up = up->parentItem())
                    if (up->property("listRow").toBool())
                        return up;
                return nullptr;
            };
            QList<QQuickItem *> rows;
            walkItems(area, [&](QQuickItem *item) {
                if (item->property("listRow").toBool() && item->isVisible())
                    rows << item;
                return true;
            });
            if (rows.size() < 3) {
                problems << QStringLiteral("fewer than three rows");
                return;
            }
            // The control before the list in the Tab order.
            const auto focusRow = [](QQuickItem *row) {
                // Rows differ in what takes the focus: some name another item in rowFocus, others
                // take it themselves. The property is empty for the latter, and the row is used.
                QQuickItem *target = row->property("rowFocus").value<QQuickItem *>();
                return target ? target : row;
            };
            // Walks backwards along the focus chain past anything that belongs to a row, until it
            // meets a control outside the list's rows. One Tab from there must enter the list,
            // which is what the next step checks.
            QQuickItem *before = focusRow(rows.first())->nextItemInFocusChain(false);
            while (before && rowOf(before))
                before = before->nextItemInFocusChain(false);
            before->forceActiveFocus(Qt::TabFocusReason);
            press(window, Qt::Key_Tab);
            const QQuickItem *first = rowOf(window->activeFocusItem());
            if (first != rows.first())
                problems << QStringLiteral("Tab into the list went to ") + describe(window->activeFocusItem());
            // Down twice, Up once: the second row.
            press(window, Qt::Key_Down);
            press(window, Qt::Key_Down);
            press(window, Qt::Key_Up);
            // From the first row the three keys go to the second, the third and back to the
            // second. This is why three rows are required: with two, the second Down would have
            // nowhere to go and Up would end on the first.
            if (rowOf(window->activeFocusItem()) != rows.at(1))
                problems << QStringLiteral("Down, Down, Up went to ") + describe(window->activeFocusItem());
            // Tab through the row's own buttons and out: never another row.
            QList<const QQuickItem *> passed;
            // Notes the row before each press until the focus is in no row. Twelve presses leave
            // room for a row's own buttons; if the focus is still in a row after them, the check
            // below reports that Tab never left.
            for (int step = 0; step < 12 && rowOf(window->activeFocusItem()); ++step) {
                passed << rowOf(window->activeFocusItem());
                press(window, Qt::Key_Tab);
            }
            for (const QQuickItem *row : std::as_const(passed))
                if (row != rows.at(1)) {
                    problems << QStringLiteral("Tab went on to another row");
                    break;
                }
            if (rowOf(window->activeFocusItem()))
                problems << QStringLiteral("Tab never left the list");
            // Backtab comes back to the row left, not to its buttons or the last row.
            press(window, Qt::Key_Backtab, Qt::ShiftModifier);
            // Compared with the row's exact focus item and not with the row, since landing on one
            // of its buttons must fail too.
            if (window->activeFocusItem() != focusRow(rows.at(1)))
                problems << QStringLiteral("Backtab into the list went to ") + describe(window->activeFocusItem());
            press(window, Qt::Key_End);
            const QQuickItem *last = rowOf(window->activeFocusItem());
            // Only a move to some other row is asked for. The last row of a long list may not have
            // existed when the rows were collected, so it cannot be named here.
            if (!last || last == rows.at(1))
                problems << QStringLiteral("End did not move");
            press(window, Qt::Key_Home);
            if (rowOf(window->activeFocusItem()) != rows.first())
                problems << QStringLiteral("Home went to ") + describe(window->activeFocusItem());
            if (list == u"cards-inbox") {
                press(window, Qt::Key_Right);
                // The new row must exist and must not be among those collected from this column.
                // The cast is needed only because the list holds non-const pointers; nothing is
                // changed through it.
                const QQuickItem *now = rowOf(window->activeFocusItem());
                if (!now || rows.contains(const_cast<QQuickItem *>(now)))
                    problems << QStringLiteral("Right stayed in the column: ") + describe(window->activeFocusItem());
            }
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(list + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

    // Tab and Backtab from the notes move on and write no tab character.
    void tabMovesOnFromTheNotes()
    {
        // Looks for the tab character in two places: the editor's text while the view is alive,
        // and the task's stored notes after showView has returned, in case the text was saved on
        // the way.
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        const QUuid task = vm.workspace().tasks.first().id;
        vm.setSelectedTaskID(task);
        QStringList problems;
        ViewRequest request = studioRequest(vm);
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QQuickItem *notes = shownNamed(root, QStringLiteral("notesEditor"));
            if (!notes) {
                problems << QStringLiteral("no notes shown");
                return;
            }
            for (const auto &[key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers()},
                                                 std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
                // The focus is put back before each key, because the first one has moved it on.
                // Without this, Backtab would be tried from the next control and would come back
                // to the notes.
                notes->forceActiveFocus(Qt::TabFocusReason);
                press(window, key, modifiers);
                if (window->activeFocusItem() == notes)
                    problems << QKeySequence(key).toString() + QStringLiteral(" stayed in the notes");
            }
            if (notes->property("text").toString().contains(u'\t'))
                problems << QStringLiteral("a tab character went into the notes");
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        for (const PelkTaskItem &item : vm.workspace().tasks)
            if (item.id == task)
                QVERIFY2(!item.notes.contains(u'\t'), "a tab character was saved into the note");
    }

    // A text field reached by Tab while scrolled out of sight is brought
    // into view, as every other control is.
    void tabBringsAFieldIntoView_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("inspecting");
        QTest::newRow("capture line") << QStringLiteral("quickAddField") << false;
        QTest::newRow("notes") << QStringLiteral("notesEditor") << true;
    }
    // Puts the focus on the control before the field, scrolls the page to the far end, then
    // presses Tab once. Both the field's getting the focus and its being wholly in view are
    // required, each with its own message.
    void tabBringsAFieldIntoView()
    {
        QFETCH(QString, field);
        QFETCH(bool, inspecting);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        if (inspecting)
            vm.setSelectedTaskID(vm.workspace().tasks.first().id);
        QString problem;
        ViewRequest request = studioRequest(vm, QSize(1060, 660));
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            auto *target = qobject_cast<QQuickItem *>(findNamed(root, field));
            // Climbs to the nearest scrolling ancestor, whose position is then read and set. A
            // field without one, or no field at all, leaves this null and ends the case, since
            // there would be nothing to scroll.
            QQuickItem *area = target ? target->parentItem() : nullptr;
            while (area && !isScrollArea(area))
                area = area->parentItem();
            if (!target || !area) {
                problem = QStringLiteral("no field in a scrolling page");
                return;
            }
            // The control before the field has the focus, from a click.
            QQuickItem *before = target->nextItemInFocusChain(false);
            // Done before the page is scrolled, so that any scrolling caused by this focus is
            // overridden by the position set further down.
            before->forceActiveFocus(Qt::MouseFocusReason);
            const QRectF page = sceneRect(area);
            // The content of a scrolling item may begin at an origin other than 0, so both ends
            // are worked out from it. With origin 0, content 1500 high and an area of 600, the
            // ends are 0 and 900. Content shorter than the area gives one and the same position
            // for both.
            const qreal top = area->property("originY").toReal();
            const qreal bottom = top + std::max<qreal>(0, area->property("contentHeight").toReal() - area->height());
            // Scrolled away from the field, to the far end.
            auto *content = area->property("contentItem").value<QQuickItem *>();
            // Measured against the content item, so the result does not depend on how far the page
            // is scrolled now. In content 1500 high, a field at 200 lies above the middle at 750
            // and the page goes to the bottom; a field at 1200 sends it to the top.
            const qreal fieldY = target->mapToItem(content, QPointF(0, 0)).y() - top;
            area->setProperty("contentY", fieldY < area->property("contentHeight").toReal() / 2 ? bottom : top);
            drawTwice(window);
            // Even a partly visible field ends the case here. If the field had stayed in sight,
            // the check after Tab would pass without any scrolling having taken place.
            if (page.intersects(sceneRect(target))) {
                problem = QStringLiteral("the page does not scroll the field away");
                return;
            }
            press(window, Qt::Key_Tab);
            if (window->activeFocusItem() != target) {
                problem = QStringLiteral("Tab went to ") + describe(window->activeFocusItem());
                return;
            }
            drawTwice(window);
            // The page's rectangle was taken before scrolling and still holds, as scrolling moves
            // the content and not the area. The field must lie in it completely, which also means
            // that it must fit.
            if (!page.contains(sceneRect(target)))
                problem = QStringLiteral("the field took the focus out of sight");
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

// Supplies main with an application object and runs the private slots, pairing each with the slot
// of the same name ending in _data. The moc include after it is needed because the Q_OBJECT class
// is declared in a source file and not in a header.
QTEST_MAIN(KeyboardSurfacesViewsTest)
#include "tst_keyboard_surfaces_views.moc"
