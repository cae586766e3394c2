// The application's menu bar: titles in both languages, shortcuts, the
// actions behind them, and keys reaching the first enabled item from any of
// the app's windows. Ctrl+Z goes to a text field being edited and to the
// workspace otherwise.

#include "PelkMenuDump.h"
#include "ShellFixture.h"

#include "controllers/FloatingMiniTaskPanelController.h"
#include "controllers/QuickCapturePanelController.h"
#include "controllers/TaskStudioWindowController.h"
#include "shell/PelkTaskMainMenu.h"

#include "appshell/PelkAppMenuController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

using PelkTest::ShellFixture;

namespace {

// A studio root with a text field and one other item that takes the focus.
const char *const testRoot = R"(import QtQuick
import PelkKit.UI
Item {
    required property var viewModel
    property alias field: field
    property alias other: other
    PelkGlassTextField { id: field; width: 300 }
    Rectangle { id: other; y: 60; width: 40; height: 40; activeFocusOnTab: true }
}
)";

// Launches `shell` with the test root, written into `dir`, as the studio's
// scene.
bool launchOverTestRoot(ShellFixture &shell, const QTemporaryDir &dir)
{
    // The file has to exist before the shell is given its URL. A failed open or an empty write
    // returns false before any delegate is created, so the caller's QVERIFY stops the test there.
    QFile root(dir.filePath(QStringLiteral("Root.qml")));
    if (!root.open(QIODevice::WriteOnly) || root.write(testRoot) <= 0)
        return false;
    // Closing flushes the buffered text to disk; without it the scene could be loaded from an
    // empty or partial file.
    root.close();
    // The root is named before the delegate is created and launched, so the studio is built over
    // this scene from the start.
    shell.studioRoot = QUrl::fromLocalFile(root.fileName());
    shell.createDelegate();
    shell.launch();
    return true;
}

// One menu entry, either expected or as shown. A row of three empty strings stands for a
// separator, and empty keys mean the entry has no shortcut. Rows read from a live menu carry the
// title in `en` whatever the language is, and leave `tr` empty.
struct Row {
    QString en;
    QString tr;
    QString keys;
};

// The entries in the order the menu must show them, since they are compared index by index. The
// separator counts as an entry, so adding, dropping or moving one here shifts the rows after it.
// An entry without keys also fails if it gains a shortcut.
QList<Row> fileMenu()
{
    return {
        {"Command Palette…", "Komut Paleti…", "Ctrl+K"},
        {"Quick Capture Task…", "Hızlı Görev Yakala…", "Ctrl+N"},
        {"Daily Shutdown & Review…", "Gün Sonu Kapanışı…", "Ctrl+Shift+D"},
        {"Undo Workspace Change", "Çalışma Alanı İşlemini Geri Al", "Ctrl+Z"},
        {"Redo Workspace Change", "Çalışma Alanı İşlemini Yinele", "Ctrl+Shift+Z"},
        {"Switch to Mini Companion Mode", "Mini Eşlikçi Moduna Geç", "Ctrl+Shift+M"},
        {"Auto-Timebox Today", "Bugünü Akıllı Planla (Timebox)", "Ctrl+Shift+B"},
        {QString(), QString(), QString()},
        {"Export Markdown Report…", "Markdown Raporu Dışa Aktar…", "Ctrl+Shift+E"},
        {"Export Tasks CSV…", "Görevleri CSV Dışa Aktar…", QString()},
        {"Import Workspace JSON…", "Çalışma Alanını İçe Aktar (.json)…", QString()},
    };
}

// Compared by position like the File menu. The six views after the separator take Ctrl+1 to Ctrl+6
// in this order, which the key tests rely on: Ctrl+2 is the board and Ctrl+3 the timebox.
QList<Row> workspaceMenu()
{
    return {
        {"Start Focus on Next Best Task", "En Öncelikli Görevde Odaklan", "Ctrl+Shift+F"},
        {"Sync Projects to PelkFocus Rules", "Projeleri PelkFocus Kurallarına Senkronize Et", QString()},
        {QString(), QString(), QString()},
        {"Today Command Center", "Bugün Komuta Merkezi", "Ctrl+1"},
        {"Kanban & Sprint Board", "Kanban & Sprint Panosu", "Ctrl+2"},
        {"Timeboxing Schedule", "Zaman Blokları", "Ctrl+3"},
        {"Eisenhower Matrix", "Öncelik Matrisi", "Ctrl+4"},
        {"Projects & Dependencies", "Projeler & Bağımlılıklar", "Ctrl+5"},
        {"Analytics & Heatmap", "Analitik & Isı Haritası", "Ctrl+6"},
    };
}

// Reads a live menu into rows that can be compared with the expected ones. Separators are kept, as
// rows with no text and no keys. The portable form spells shortcuts as "Ctrl+Shift+Z" whatever the
// platform or language, so one expected spelling serves both languages.
QList<Row> shown(QMenu *menu)
{
    QList<Row> rows;
    for (QAction *action : menu->actions())
        rows.append({PelkTest::plainText(action->text()), QString(),
                     action->shortcut().toString(QKeySequence::PortableText)});
    return rows;
}

// Any item of the bar with this title as shown now.
QAction *findAction(QMenuBar *bar, const QString &title)
{
    // Looks one level deep and returns the first match. The whole title must match, so "Undo" does
    // not find "Undo Workspace Change". The title has to be in the language shown at the moment;
    // otherwise the result is null.
    for (QAction *top : bar->actions()) {
        if (!top->menu())
            continue;
        for (QAction *action : top->menu()->actions()) {
            if (PelkTest::plainText(action->text()) == title)
                return action;
        }
    }
    return nullptr;
}

// Valid only after launch: a widget has no window handle until its native window has been created.
QWindow *studioWindow(ShellFixture &shell)
{
    return shell.delegate().studioWindowController()->window()->windowHandle();
}

// The key goes to the window and not to a chosen widget, so Qt's own shortcut and focus handling
// decides who gets it.
void press(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window, key, modifiers);
}

// Opens the menu holding the item and clicks the item, as a user does.
void chooseWithTheMouse(QMenuBar *bar, QAction *item)
{
    // The checks in this helper return from the helper alone, not from the test that called it.
    // Callers therefore look at QTest::currentTestFailed() afterwards.
    QMenu *menu = nullptr;
    for (QAction *top : bar->actions()) {
        if (top->menu() && top->menu()->actions().contains(item))
            menu = top->menu();
    }
    QVERIFY(menu);
    // popup() returns at once, where exec() would block until the menu closed and the click below
    // would never be sent.
    menu->popup(bar->mapToGlobal(QPoint(10, bar->height())));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Looked at while the menu is open. A click on a disabled item would trigger nothing, and the
    // test would then fail later, on a wait that says less about the cause.
    QVERIFY(item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // Waiting for the menu to go lets the caller check results, or move the focus, without an open
    // popup in the way.
    QTRY_VERIFY(!menu->isVisible());
}

} // namespace

// Each test launches its own ShellFixture, so the order of the tests does not matter. Tests that
// look entries up by their English titles without setting a language count on the fixture starting
// in English.
class TestShellMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titlesAndShortcuts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Turkish") << "tr";
    }
    void titlesAndShortcuts()
    {
        QFETCH(QString, language);
        const bool tr = language == QStringLiteral("tr");
        ShellFixture shell;
        shell.launch();
        // Set after the launch, so the titles have to change in an application that is already
        // running.
        shell.viewModel().setLanguageCode(language);
        PelkTaskMainMenu *menu = shell.delegate().menuController();
        const QStringList titles = tr ? QStringList{"PelkTask", "Dosya", "Düzen", "Çalışma Alanı", "Pencere"}
                                      : QStringList{"PelkTask", "File", "Edit", "Workspace", "Window"};
        QCOMPARE(menu->menuTitles(), titles);
        // Kept in bar order, which gives the indexes used below: 0 is the application's menu, 1
        // File, 2 Edit, 3 Workspace and 4 Window.
        QList<QMenu *> menus;
        for (QAction *top : menu->mainMenu()->actions())
            menus << top->menu();
        // Must hold before the fixed indexes below are used, or a shorter bar would be read past
        // its end.
        QCOMPARE(menus.size(), 5);
        // A failing comparison leaves the lambda only, but the test is still marked as failed. In
        // Turkish, for example, index 1 of the File menu compares the shown title with "Hızlı
        // Görev Yakala…" and the keys with "Ctrl+N".
        const auto check = [tr](QMenu *widget, const QList<Row> &expected) {
            const QList<Row> actual = shown(widget);
            // Compared first because the loop indexes both lists by the expected length.
            QCOMPARE(actual.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QCOMPARE(actual[i].en, tr ? expected[i].tr : expected[i].en);
                QCOMPARE(actual[i].keys, expected[i].keys);
            }
        };
        check(menus[1], fileMenu());
        check(menus[3], workspaceMenu());
        // The application and Window menus are only spot-checked: the first entry and the last
        // shortcut of one, the second shortcut of the other.
        QCOMPARE(shown(menus[0]).first().en, tr ? QStringLiteral("Ayarlar…") : QStringLiteral("Settings…"));
        QCOMPARE(shown(menus[0]).last().keys, QStringLiteral("Ctrl+Q"));
        QCOMPARE(shown(menus[4])[1].keys, QStringLiteral("Ctrl+W"));
        // The studio carries the bar.
        QCOMPARE(shell.delegate().studioWindowController()->window()->menuBar(), menu->mainMenu());
    }

    void actions()
    {
        ShellFixture shell;
        // Changed before the launch, so the studio starts hidden. That gives the later check that
        // it is visible its meaning: one of the performed actions must have opened it.
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        shell.launch();
        PelkTaskMainMenu *menu = shell.delegate().menuController();
        TaskStudioViewModel &vm = shell.viewModel();
        QVERIFY(!shell.delegate().studioWindowController()->isVisible());

        const QList<QPair<QString, QString>> tabs{{"Today Command Center", "today"},
                                                  {"Kanban & Sprint Board", "board"},
                                                  {"Timeboxing Schedule", "timebox"},
                                                  {"Eisenhower Matrix", "matrix"},
                                                  {"Projects & Dependencies", "projects"},
                                                  {"Analytics & Heatmap", "analytics"},
                                                  {"Settings…", "settings"}};
        for (const auto &[title, tab] : tabs) {
            // Some entries are not found through action(), so a null there falls back to a search
            // of the bar by shown title.
            QAction *action = menu->action(title) ? menu->action(title) : findAction(menu->mainMenu(), title);
            QVERIFY2(action, qPrintable(title));
            // perform() is called directly, without keys or mouse, so a failure here points at the
            // action itself and not at how a key reached it.
            menu->controller()->perform(action);
            QCOMPARE(vm.activeTabText(), tab);
        }
        QVERIFY(shell.delegate().studioWindowController()->isVisible());

        menu->controller()->perform(menu->action(QStringLiteral("Daily Shutdown & Review…")));
        QVERIFY(vm.isPresentingDailyShutdown());
        // The same entry opens the panel and, performed again, closes it.
        menu->controller()->perform(menu->action(QStringLiteral("Quick Capture Task…")));
        QVERIFY(shell.delegate().quickCaptureController()->isVisible());
        menu->controller()->perform(menu->action(QStringLiteral("Quick Capture Task…")));
        QVERIFY(!shell.delegate().quickCaptureController()->isVisible());

        // Sync leaves the studio where it is.
        shell.delegate().studioWindowController()->hide();
        menu->controller()->perform(menu->action(QStringLiteral("Sync Projects to PelkFocus Rules")));
        QVERIFY(!shell.delegate().studioWindowController()->isVisible());

        // The studio is already hidden at this point, so this shows that the companion opens and
        // that no live studio frame is reported beside it.
        menu->controller()->perform(menu->action(QStringLiteral("Switch to Mini Companion Mode")));
        QVERIFY(shell.delegate().miniCompanionController()->isVisible());
        QVERIFY(!vm.liveStudioWindowFrame());

        // The fixture counts the quit and the test process goes on, which is why the count can be
        // compared on the next line.
        menu->controller()->perform(findAction(menu->mainMenu(), QStringLiteral("Quit PelkTask")));
        QCOMPARE(shell.exits, 1);
    }

    void ctrlKTwiceFlipsThePalette()
    {
        ShellFixture shell;
        shell.launch();
        QWindow *window = studioWindow(shell);
        // Qt matches shortcuts against the active window, so a key sent before activation could go
        // unanswered.
        QVERIFY(QTest::qWaitForWindowActive(window));
        press(window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(shell.viewModel().isPresentingCommandPalette());
        press(window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!shell.viewModel().isPresentingCommandPalette());
        // After the palette has closed, other shortcuts must still work in the same window.
        press(window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(shell.viewModel().activeTabText(), QStringLiteral("timebox"));
    }

    void keysReachThePanelsWhileTheStudioIsHidden()
    {
        ShellFixture shell;
        shell.viewModel().updateSettings([](TaskWorkspaceSettings &s) { s.startInMenuBarOnly = true; });
        shell.launch();
        QuickCapturePanelController *capture = shell.delegate().quickCaptureController();
        // The panel is the only window this test opens itself. The key pressed in it has to change
        // the tab and also bring up the hidden studio.
        capture->show();
        QVERIFY(QTest::qWaitForWindowActive(capture->panel()));
        press(capture->panel(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(shell.viewModel().activeTabText(), QStringLiteral("board"));
        QVERIFY(shell.delegate().studioWindowController()->isVisible());
    }

    void ctrlZGoesToTheTextBeingEdited()
    {
        // Declared before the shell, so it is destroyed after it: the QML file stays on disk for
        // as long as the application may use it.
        QTemporaryDir dir;
        ShellFixture shell;
        QVERIFY(launchOverTestRoot(shell, dir));
        TaskStudioViewModel &vm = shell.viewModel();
        TaskStudioWindowController *studio = shell.delegate().studioWindowController();
        QVERIFY(studio->root());
        QVERIFY(QTest::qWaitForWindowActive(studioWindow(shell)));
        // The host view takes the widget focus first; the scene's own window is then activated
        // separately below.
        studio->view()->setFocus();
        // Keys typed into the studio reach its scene, the window hosted
        // inside, which the X server focuses on the desktop (here, by hand).
        QWindow *window = studio->scene();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // The count before the deletion is the reference for the whole test. With 30 tasks, say,
        // 29 are left after the deletion, 30 after each workspace undo and 29 again after each
        // redo.
        const qsizetype tasks = vm.workspace().tasks.size();
        vm.deleteTask(PelkTest::demoTaskID(3));
        QVERIFY(vm.canUndo());
        QCOMPARE(vm.workspace().tasks.size(), tasks - 1);
        // The file's bytes after the deletion are kept so that the text undo can be shown to leave
        // the file alone, not only the tasks in memory.
        QFile file(shell.studio().workspacePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        auto *field = studio->root()->property("field").value<QQuickItem *>();
        field->forceActiveFocus();
        // The item's focus depends on its window having the focus, so both are waited for before
        // the key owners are asked for.
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(PelkTaskMainMenu::isTextInputFocused());
        PelkTaskMainMenu *menu = shell.delegate().menuController();
        // Exactly one item owns each key, judged when the key comes.
        const QKeyCombination ctrlZ(Qt::ControlModifier, Qt::Key_Z);
        const QKeyCombination ctrlShiftZ(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        QAction *editUndo = findAction(menu->mainMenu(), QStringLiteral("Undo"));
        QAction *editRedo = findAction(menu->mainMenu(), QStringLiteral("Redo"));
        // The workspace items give way; the field (or the Edit item acting on
        // it) takes the keys.
        for (const QKeyCombination keys : {ctrlZ, ctrlShiftZ}) {
            // No owner is allowed too: the key then stays with the field, which undoes its own
            // text. What may not happen is a workspace entry claiming it.
            QAction *owner = menu->controller()->actionForKeys(keys);
            QVERIFY(!owner || owner == editUndo || owner == editRedo);
        }
        for (char c : QByteArrayLiteral("abc"))
            QTest::keyClick(window, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("abc"));
        // Only a change from "abc" is asked for, since how many letters one undo takes back is the
        // field's business.
        press(window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(field->property("text").toString() != QStringLiteral("abc"));
        // Chosen from the menu, the edit commands reach the field inside the
        // widget-hosted scene, not the host widget.
        field->setProperty("text", QString());
        for (char c : QByteArrayLiteral("xyz"))
            QTest::keyClick(window, c);
        QAction *editSelectAll = findAction(menu->mainMenu(), QStringLiteral("Select All"));
        QVERIFY(editSelectAll);
        // trigger() runs the entry without opening its menu, so the focus stays in the scene. The
        // route through an open menu is tested further down.
        editSelectAll->trigger();
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("xyz"));
        editUndo->trigger();
        QVERIFY(field->property("text").toString() != QStringLiteral("xyz"));
        // The text undo took no workspace step: the deleted task is still gone, and the file still
        // has the same bytes.
        QCOMPARE(vm.workspace().tasks.size(), tasks - 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();

        // Moving the focus to an item that takes no text is the only change here, and it alone
        // must hand both keys to the workspace entries.
        studio->root()->property("other").value<QQuickItem *>()->forceActiveFocus();
        QVERIFY(!PelkTaskMainMenu::isTextInputFocused());
        QCOMPARE(menu->controller()->actionForKeys(ctrlZ), menu->action(QStringLiteral("Undo Workspace Change")));
        QCOMPARE(menu->controller()->actionForKeys(ctrlShiftZ), menu->action(QStringLiteral("Redo Workspace Change")));
        press(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(vm.workspace().tasks.size(), tasks);
        // The deletion was the only step recorded, so one undo empties the history.
        QVERIFY(!vm.canUndo());
        // Loaded again through the store, to show that the undo reached the file as well as the
        // model.
        QCOMPARE(shell.studio().store().loadWorkspace(false).tasks.size(), tasks);
        press(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(vm.workspace().tasks.size(), tasks - 1);

        // Chosen with the mouse from the open Edit menu, which takes the focus
        // out of the scene while it is open: Undo reaches the field being
        // edited, and the workspace once nothing editable has the focus.
        field->forceActiveFocus();
        field->setProperty("text", QString());
        for (char c : QByteArrayLiteral("pq"))
            QTest::keyClick(window, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("pq"));
        chooseWithTheMouse(menu->mainMenu(), editUndo);
        // Stops here if the helper failed, because its own checks could not end this test.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(field->property("text").toString() != QStringLiteral("pq"));
        QCOMPARE(vm.workspace().tasks.size(), tasks - 1);
        // The same Edit entry now acts on the workspace: undo brings the task back, and the redo
        // below removes it again.
        studio->root()->property("other").value<QQuickItem *>()->forceActiveFocus();
        chooseWithTheMouse(menu->mainMenu(), editUndo);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(vm.workspace().tasks.size(), tasks);
        chooseWithTheMouse(menu->mainMenu(), editRedo);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(vm.workspace().tasks.size(), tasks - 1);
    }

    // Every entry of one menu, and every title of the bar, has an accelerator
    // no other entry there has, in each language.
    void acceleratorsNeverClashInsideAMenu_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Turkish") << "tr";
    }
    void acceleratorsNeverClashInsideAMenu()
    {
        QFETCH(QString, language);
        ShellFixture shell;
        shell.launch();
        shell.viewModel().setLanguageCode(language);
        QMenuBar *bar = shell.delegate().menuController()->mainMenu();
        // The new language may take a moment to reach the bar. Without this wait the Turkish row
        // could check the English titles and pass for the wrong reason.
        QTRY_COMPARE(shell.delegate().menuController()->menuTitles().at(1),
                     language == QStringLiteral("tr") ? QStringLiteral("Dosya") : QStringLiteral("File"));
        // Maps each accelerator to the entry that used it first, so a clash can name both.
        // Separators and hidden entries are skipped, as no key can choose them. Each call starts
        // with an empty map, so an entry may share its letter with a title of the bar.
        const auto checkUnique = [](const QString &where, const QList<QAction *> &actions) {
            QHash<QKeySequence, QString> seen;
            for (QAction *action : actions) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                // Needs the raw text with its ampersand marker: "&File" gives Alt+F, a doubled
                // ampersand is a plain character, and a text with no marker gives an empty
                // sequence.
                const QKeySequence key = QKeySequence::mnemonic(action->text());
                QVERIFY2(!key.isEmpty(), qPrintable(where + QStringLiteral(": no accelerator in ") + action->text()));
                QVERIFY2(!seen.contains(key), qPrintable(where + QStringLiteral(": ") + action->text()
                                                         + QStringLiteral(" and ") + seen.value(key)));
                seen.insert(key, action->text());
            }
        };
        checkUnique(QStringLiteral("the bar"), bar->actions());
        for (QAction *top : bar->actions()) {
            // Opened first, so that the entries are judged in the state a user would see them in.
            PelkTest::openMenu(top->menu());
            checkUnique(top->menu()->title(), top->menu()->actions());
            // A failure inside the lambda does not end the test, so it is looked for after each
            // menu to stop at the first clash.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The studio's scene keeps the window system's keyboard while a menu of
    // the bar is open, opened by the mouse or from the keyboard: the keys
    // still reach the menu. Alt and a title's letter opens that menu, F10 the
    // first one.
    void menusTakeTheKeysTheSceneReceives()
    {
        QTemporaryDir dir;
        ShellFixture shell;
        QVERIFY(launchOverTestRoot(shell, dir));
        TaskStudioWindowController *studio = shell.delegate().studioWindowController();
        QVERIFY(QTest::qWaitForWindowActive(studioWindow(shell)));
        QWindow *scene = studio->scene();
        scene->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(scene));
        auto *field = studio->root()->property("field").value<QQuickItem *>();
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(scene, Qt::Key_Shift); // the first key takes the keyboard from the container

        QMenuBar *bar = shell.delegate().menuController()->mainMenu();
        QMenu *file = PelkTest::topLevelMenu(bar, QStringLiteral("File"));
        QVERIFY(file);
        // Opened by a click on its title, as the mouse opens it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        // Sent to the scene and not to the menu, which is the point of the test. The first Down
        // selects the Command Palette entry and the second moves to Quick Capture.
        QTest::keyClick(scene, Qt::Key_Down);
        QTest::keyClick(scene, Qt::Key_Down);
        // With nothing selected this compares an empty string and fails with a readable message,
        // where using the null action would crash.
        QCOMPARE(PelkTest::plainText(file->activeAction() ? file->activeAction()->text() : QString()),
                 QStringLiteral("Quick Capture Task…"));
        QTest::keyClick(scene, Qt::Key_Return);
        QTRY_VERIFY(!file->isVisible());
        QTRY_VERIFY(shell.delegate().quickCaptureController()->isVisible());
        // The panel may have taken the activation, so it is put away and the scene made active
        // again before the next round begins from the same state.
        shell.delegate().quickCaptureController()->hide();
        scene->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(scene));

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(scene, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
        // Shows that Escape only closed the menu and did not run an entry.
        QVERIFY(!shell.delegate().quickCaptureController()->isVisible());

        // From the keyboard; no letter reaches the field being edited.
        QTest::keyClick(scene, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(scene, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
        // Taken by position and not by title, since F10 must open whichever menu stands first in
        // the bar.
        QMenu *first = bar->actions().first()->menu();
        QTest::keyClick(scene, Qt::Key_F10);
        QTRY_VERIFY(first->isVisible());
        QTest::keyClick(scene, Qt::Key_Escape);
        QTRY_VERIFY(!first->isVisible());
        // The field keeps its place in the scene throughout, so an empty text shows that neither
        // the F of Alt+F nor any earlier key meant for a menu was typed into it.
        QCOMPARE(field->property("text").toString(), QString());
    }

    // Ctrl+Shift+D opens the shutdown sheet and, pressed again, closes it.
    void ctrlShiftDTogglesTheShutdownSheet()
    {
        ShellFixture shell;
        shell.launch();
        QWindow *window = studioWindow(shell);
        QVERIFY(QTest::qWaitForWindowActive(window));
        press(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(shell.viewModel().isPresentingDailyShutdown());
        // Sent to the same window while the sheet is open, so the sheet must not swallow the
        // shortcut that closes it.
        press(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!shell.viewModel().isPresentingDailyShutdown());
    }

    // Mini from the keyboard leaves the companion with the keyboard, and the
    // same keys there bring the studio back.
    void miniTakesTheKeysAndGivesTheStudioBack()
    {
        ShellFixture shell;
        shell.launch();
        QWindow *window = studioWindow(shell);
        QVERIFY(QTest::qWaitForWindowActive(window));
        press(window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        FloatingMiniTaskPanelController *mini = shell.delegate().miniCompanionController();
        QVERIFY(mini->isVisible());
        QVERIFY(!shell.delegate().studioWindowController()->isVisible());
        // The test never asks for the companion to be activated, so it has to take the keyboard by
        // itself. The next key is sent to its panel.
        QVERIFY2(QTest::qWaitForWindowActive(mini->panel()), "the companion has no keyboard");
        press(mini->panel(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        // Both conditions are waited for together, because a studio that is back while the
        // companion is still up would be only half of the switch.
        QVERIFY2(QTest::qWaitFor([&] { return shell.delegate().studioWindowController()->isVisible() && !mini->isVisible(); }),
                 "Ctrl+Shift+M in the companion left the studio hidden");
    }
};

// The tests open real windows and wait for them to become active, so they need a platform where a
// window can be given the focus.
QTEST_MAIN(TestShellMenu)
#include "tst_shell_menu.moc"
