// Shortcuts as a user presses them, in an active widget window and in a Qt
// Quick window while the menu bar's window is hidden: only items that may
// run fire, exactly once, and text fields keep the keys they edit with.
#include "appshell/PelkAppMenuController.h"

#include "PelkMenuDump.h"
#include "PelkMenuFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using PelkTest::bilingual;
using PelkTest::menuAction;
using PelkTest::MenuConfig;

namespace {

// The Ctrl key in the simulated key presses below.
const PelkMenuModifiers cmd = PelkMenuModifier::command;
// The two together, for the Quick Capture items; lower-case "n" with these equals an upper-case
// "N" with command alone.
const PelkMenuModifiers shiftCmd = PelkMenuModifier::shift | PelkMenuModifier::command;

// A main window with a text field and a button, the bar set on it.
struct Studio {
    // Owns the widgets inside it and the menu bar. The tests create the controller first and the
    // Studio after it, so the window and its bar go first and the controller outlives them.
    QMainWindow window;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;

    // Lays out and shows the window but doesn't wait: activation is a request to the window
    // system, and ready() has to succeed before focus or keys can be relied on.
    explicit Studio(PelkAppMenuController &controller)
    {
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        field = new QLineEdit;
        button = new QPushButton(QStringLiteral("Go"));
        // Lets the button take the focus by click and by Tab, so that it can serve as the place
        // where no text is edited.
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(button);
        window.setCentralWidget(central);
        window.setMenuBar(controller.mainMenu());
        window.setWindowTitle(QStringLiteral("Studio"));
        window.show();
        window.activateWindow();
    }
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    // Focus may arrive late, so the check is repeated until it holds or times out. A timeout
    // records a failure and returns from this helper, not from the test that called it.
    void focusField()
    {
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
    }
    void focusButton()
    {
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
    }
};

} // namespace

class MainMenuKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // No test here changes the language, so the titles looked up below are the English ones.
    PelkLanguage m_language = PelkLanguage::en;

private Q_SLOTS:
    // Runs once, before any menu is built, and gives the language code a temporary file path and
    // English as the preferred language, whatever the machine is set to.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("lang.ini")), [] { return QStringList{"en"}; }});
    }

    // The same key press is sent twice with just the closure's answer changed in between. No menu
    // is opened, so the state has to be asked at the press and not taken from the last opening.
    void hiddenItemNeverFires()
    {
        int runs = 0;
        bool hidden = true;
        MenuConfig c;
        c.fileItems = {PelkMenuElement::item(bilingual(m_language, "Secret", "Gizli"), "j", cmd, {},
                                             [&hidden] { return hidden; }, false, [&runs] { ++runs; })};
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        // Focus is on the button so that a press without effect can't be explained by a text field
        // having taken it.
        studio.focusButton();
        QTest::keyClick(studio.button, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(runs, 0);
        hidden = false;
        QTest::keyClick(studio.button, Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(runs, 1);
    }

    // One item and one key with the focus in two places. In the field the key must edit and leave
    // the item alone; on the button it must run the item and leave the text as it was.
    void skipWhileEditingLeavesTheKeyToTheField()
    {
        int runs = 0;
        MenuConfig c;
        // Ctrl+Backspace also deletes the word before the cursor in a text field.
        c.fileItems = {PelkMenuElement::item(bilingual(m_language, "Delete Task", "Görevi Sil"), "\x7f", cmd, {}, {},
                                             true, [&runs] { ++runs; })};
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        studio.focusField();
        QTest::keyClicks(studio.field, QStringLiteral("plan the day"));
        // Deletes the word "day" and keeps the space before it. The counter shows that the item
        // stayed out, the text that the key got through.
        QTest::keyClick(studio.field, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(runs, 0);
        QCOMPARE(studio.field->text(), QStringLiteral("plan the "));
        studio.focusButton();
        QTest::keyClick(studio.button, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(runs, 1);
        QCOMPARE(studio.field->text(), QStringLiteral("plan the "));
    }

    // File comes before Edit in the bar, so its item wins over the Edit menu's Undo although both
    // are enabled and declare Ctrl+Z.
    void firstOfTwoItemsOnOneKeyRunsOnce()
    {
        int workspaceUndos = 0, editUndos = 0;
        MenuConfig c;
        c.fileItems = {menuAction(bilingual(m_language, "Undo Workspace Change", "Çalışma Alanı İşlemini Geri Al"), "z",
                                  cmd, [&workspaceUndos] { ++workspaceUndos; })};
        // Sets the undo action alone; the empty state closure after it leaves Undo enabled, so it
        // is a real competitor for the key.
        c.editOverrides = PelkEditMenuOverrides{[&editUndos] { ++editUndos; }, {}, {}, {}, {}, {}, {}, {}, {}};
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        studio.focusButton();
        // Two Qt shortcuts on one key would warn of an ambiguity and run neither.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTest::keyClick(studio.button, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(workspaceUndos, 1);
        QCOMPARE(editUndos, 0);
    }

    // The last column names the item that must run, or is empty when the press belongs to none.
    // The first two rows differ in Shift alone and must reach different items.
    void shortcutsAsPressed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("fired");
        QTest::newRow("shift-command n") << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier) << "capture";
        QTest::newRow("command n is another item") << int(Qt::Key_N) << int(Qt::ControlModifier) << "new";
        QTest::newRow("command comma") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << "settings";
        QTest::newRow("command q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "quit";
        // The item declares an upper-case "P" with command alone, and the press that matches it
        // includes Shift.
        QTest::newRow("upper-case P is shift") << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::ShiftModifier) << "publish";
        QTest::newRow("plain n types") << int(Qt::Key_N) << 0 << "";
        QTest::newRow("alt n is nobody's") << int(Qt::Key_N) << int(Qt::AltModifier) << "";
    }

    // Each item appends its name to one list, so comparing the whole list catches a wrong item, a
    // second item and a second run alike.
    void shortcutsAsPressed()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, fired);
        QStringList ran;
        MenuConfig c;
        c.onOpenSettings = [&ran] { ran << "settings"; };
        c.seams.quit = [&ran] { ran << "quit"; };
        c.fileItems = {
            menuAction(bilingual(m_language, "Quick Capture…", "Hızlı Yakala…"), "n", shiftCmd, [&ran] { ran << "capture"; }),
            menuAction(bilingual(m_language, "New", "Yeni"), "n", cmd, [&ran] { ran << "new"; }),
            menuAction(bilingual(m_language, "Publish", "Yayınla"), "P", cmd, [&ran] { ran << "publish"; }),
        };
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        studio.focusButton();
        QTest::keyClick(studio.button, Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers));
        QCOMPARE(ran, fired.isEmpty() ? QStringList() : QStringList{fired});
    }

    // A focused text field comes before the override: Undo is then enabled and acts on the field
    // even if the application says it can't undo. Without text focus the override's own state
    // decides, and without an override nothing is left to act on.
    void editMatrix_data()
    {
        QTest::addColumn<bool>("textFocus");
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("runs"); // "override", "field" or ""
        QTest::newRow("text, override, cannot undo") << true << true << false << true << "field";
        QTest::newRow("text, override, can undo") << true << true << true << true << "field";
        QTest::newRow("text, standard") << true << false << false << true << "field";
        QTest::newRow("button, override, cannot undo") << false << true << false << false << "";
        QTest::newRow("button, override, can undo") << false << true << true << true << "override";
        QTest::newRow("button, standard") << false << false << false << false << "";
    }

    // Ctrl+Z with the text field or the button focused, the Edit menu's Undo
    // overridden or standard.
    void editMatrix()
    {
        QFETCH(bool, textFocus);
        QFETCH(bool, override);
        QFETCH(bool, canUndo);
        QFETCH(bool, enabled);
        QFETCH(QString, runs);
        int overrides = 0;
        MenuConfig c;
        // Leaving the overrides unset is different from setting empty ones, so they are assigned
        // only for the rows that need them.
        if (override)
            c.editOverrides = PelkEditMenuOverrides{[&overrides] { ++overrides; }, [canUndo] { return canUndo; }, {}, {},
                                                    {}, {}, {}, {}, {}};
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        // The field is filled in the button rows too. It then has typing that could be undone, and
        // the unchanged "abc" proves that the key didn't reach it.
        studio.focusField();
        QTest::keyClicks(studio.field, QStringLiteral("abc"));
        if (!textFocus)
            studio.focusButton();

        QMenu *edit = PelkTest::topLevelMenu(controller->mainMenu(), "Edit");
        // The enabled state is brought up to date when the menu opens, so it is read after that.
        PelkTest::openMenu(edit);
        QCOMPARE(PelkTest::menuItem(edit, "Undo")->isEnabled(), enabled);

        // The cast gives both branches the type QWidget*; a QLineEdit and a QPushButton pointer
        // have no common type of their own.
        QTest::keyClick(textFocus ? static_cast<QWidget *>(studio.field) : studio.button, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(overrides, runs == "override" ? 1 : 0);
        // The three letters count as a single step of typing, so one undo empties the field.
        QCOMPARE(studio.field->text(), runs == "field" ? QString() : QStringLiteral("abc"));
    }

    // Edit ▸ Undo chosen with the mouse from the open menu, in a window
    // whose content is a Qt Quick scene inside a widget: the open menu takes
    // the focus out of the scene, yet the command reaches the text item that
    // had it, or the application's own undo when no text was focused.
    void menuChoiceReachesTheSceneInsideAWidget_data()
    {
        QTest::addColumn<bool>("textFocus");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("typingUndone");
        QTest::addColumn<int>("overrides"); // the application's undo or redo ran
        QTest::newRow("undo in the field") << true << "Undo" << true << 0;
        // Selecting changes no text, so this row expects the typing to stay; the selection is
        // checked at the end of the test.
        QTest::newRow("select all in the field") << true << "Select All" << false << 0;
        QTest::newRow("undo elsewhere") << false << "Undo" << false << 1;
        // Undo and Redo raise the same counter, so the two last rows check that the chosen command
        // reaches the application once.
        QTest::newRow("redo elsewhere") << false << "Redo" << false << 1;
    }
    void menuChoiceReachesTheSceneInsideAWidget()
    {
        QFETCH(bool, textFocus);
        QFETCH(QString, item);
        QFETCH(bool, typingUndone);
        QFETCH(int, overrides);
        int ran = 0;
        MenuConfig c;
        // Both state closures return true so that Undo and Redo can be clicked in every row;
        // Select All has no override and depends on the text item.
        c.editOverrides = PelkEditMenuOverrides{[&ran] { ++ran; }, [] { return true; }, [&ran] { ++ran; },
                                                [] { return true; }, {}, {}, {}, {}, {}};
        auto controller = c.build(m_language);

        QTemporaryDir dir;
        const QString qml = dir.filePath(QStringLiteral("Scene.qml"));
        QFile file(qml);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The scene needs one item that edits text and one that can take the focus without editing
        // any, for the two kinds of row.
        file.write("import QtQuick\nItem { width: 300; height: 100\n"
                   "  TextInput { objectName: \"input\"; width: 280; height: 30 }\n"
                   "  Item { objectName: \"plain\"; y: 50; width: 40; height: 40; activeFocusOnTab: true } }\n");
        file.close();
        // Hosted as the studio hosts its scene: a native window in a
        // container widget that names the scene to the menu.
        QMainWindow window;
        auto *view = new QQuickView; // the container owns it
        QQuickView &scene = *view;
        scene.setSource(QUrl::fromLocalFile(qml));
        QCOMPARE(scene.status(), QQuickView::Ready);
        QWidget *container = QWidget::createWindowContainer(view);
        // The value is stored as a QObject pointer, so the QQuickView pointer is converted
        // explicitly.
        container->setProperty(PelkAppMenuController::hostedSceneProperty, QVariant::fromValue<QObject *>(view));
        container->setMinimumSize(300, 100);
        window.setCentralWidget(container);
        window.setMenuBar(controller->mainMenu());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&scene));
        // Keys go to the scene's own window, not to the main window around it, so the scene must
        // be the active one.
        scene.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene));
        auto *input = scene.rootObject()->findChild<QQuickItem *>(QStringLiteral("input"));
        auto *plain = scene.rootObject()->findChild<QQuickItem *>(QStringLiteral("plain"));
        QVERIFY(input && plain);
        input->forceActiveFocus();
        // The embedded scene spends the first key it is sent on taking the
        // keyboard from its container; a lone Shift pays for that.
        QTest::keyClick(&scene, Qt::Key_Shift);
        for (const char key : {'a', 'b', 'c'})
            QTest::keyClick(&scene, key);
        // Confirms that the scene received the typing; without it, a text that never arrived would
        // later look like an undone one.
        QCOMPARE(input->property("text").toString(), QStringLiteral("abc"));
        if (!textFocus)
            plain->forceActiveFocus();

        QMenu *edit = PelkTest::topLevelMenu(controller->mainMenu(), "Edit");
        // popup() returns at once, whereas exec() would block here until the menu closed and the
        // click below would never be sent.
        edit->popup(window.mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(edit));
        QAction *action = PelkTest::menuItem(edit, item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        // A real click at the item's place, because trigger() would skip the change of focus that
        // this test is about.
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(action).center());
        QTRY_VERIFY(!edit->isVisible());
        // Both sides are truth values: the text differs from "abc" exactly in the row that expects
        // the typing to be undone.
        QCOMPARE(input->property("text").toString() != QStringLiteral("abc"), typingUndone);
        QCOMPARE(ran, overrides);
        if (item == QStringLiteral("Select All"))
            QCOMPARE(input->property("selectedText").toString(), QStringLiteral("abc"));
    }

    void duplicateAlwaysRunsItsOverride_data()
    {
        QTest::addColumn<bool>("textFocus");
        QTest::newRow("text") << true;
        QTest::newRow("button") << false;
    }

    // Duplicate has no text-field counterpart to give way to, so its override runs with the field
    // focused as well, unlike Undo in the matrix above.
    void duplicateAlwaysRunsItsOverride()
    {
        QFETCH(bool, textFocus);
        int duplicates = 0;
        MenuConfig c;
        // The eighth entry is Duplicate; the others are left empty and keep their standard
        // behaviour.
        c.editOverrides = PelkEditMenuOverrides{{}, {}, {}, {}, {}, {}, {}, [&duplicates] { ++duplicates; }, {}};
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        textFocus ? studio.focusField() : studio.focusButton();
        // Sent to whichever widget has the focus, so one line serves both rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(duplicates, 1);
        // Other items stay standard: Select All acts on the field only.
        QTest::keyClicks(studio.field, QString());
        PelkTest::openMenu(PelkTest::topLevelMenu(controller->mainMenu(), "Edit"));
        // Select All is standard here and enabled exactly when the field has the focus, which
        // shows that one override doesn't take over the rest of the menu.
        QCOMPARE(PelkTest::menuItem(PelkTest::topLevelMenu(controller->mainMenu(), "Edit"), "Select All")->isEnabled(),
                 textFocus);
    }

    // The standard Edit items must not be bound to the controller, and without its override
    // Duplicate is neither in the menu nor reachable by its key.
    void withoutOverridesNothingTargetsTheController()
    {
        auto controller = MenuConfig().build(m_language);
        QMenu *edit = PelkTest::topLevelMenu(controller->mainMenu(), "Edit");
        QVERIFY(!PelkTest::menuItem(edit, "Duplicate"));
        // The feedback item is the only bound item of such a bar.
        QCOMPARE(controller->registrySizes().itemBindings, 1);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        studio.focusButton();
        QVERIFY(!controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_D)));
    }

    // The key presses go to a Qt Quick window that has no menu bar, so the controller has to
    // notice them across the application and not through the window that holds the bar.
    void quickWindowGetsKeysWhileTheBarsWindowIsHidden()
    {
        int captures = 0, deletes = 0;
        MenuConfig c;
        c.fileItems = {
            menuAction(bilingual(m_language, "Quick Capture…", "Hızlı Yakala…"), "n", shiftCmd, [&captures] { ++captures; }),
            PelkMenuElement::item(bilingual(m_language, "Delete Task", "Görevi Sil"), "\x7f", cmd, {}, {}, true,
                                  [&deletes] { ++deletes; }),
        };
        auto controller = c.build(m_language);
        QMainWindow hiddenMain;
        hiddenMain.setMenuBar(controller->mainMenu()); // never shown

        // Declared before the component and the object made from it, so that those are destroyed
        // before the engine they depend on.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nWindow { width: 200; height: 80; title: \"Panel\"\n"
                          "  TextInput { objectName: \"input\"; width: 180; height: 30 } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(panel);
        // A QML Window is not visible unless told to be.
        panel->show();
        panel->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(panel));

        QTest::keyClick(panel, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(captures, 1);
        // The text input exists but hasn't been given the focus yet, so the item may run although
        // it is marked to be skipped while editing.
        QTest::keyClick(panel, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(deletes, 1);

        auto *input = panel->findChild<QQuickItem *>(QStringLiteral("input"));
        input->forceActiveFocus();
        // Waits for the controller's own view of the focus, since that decides whether the next
        // key press is left to the field.
        QTRY_VERIFY(PelkAppMenuController::isTextInputFocused());
        QTest::keyClick(panel, Qt::Key_Backspace, Qt::ControlModifier);
        // Still 1: the same press as before now belongs to the text input.
        QCOMPARE(deletes, 1);
        QTest::keyClick(panel, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        // Quick Capture isn't marked to be skipped while editing, so it runs from within the field
        // too.
        QCOMPARE(captures, 2);
    }

    // While a modal dialog is open, the commands of the window behind it must stay out of reach.
    // The same keys are sent again after it has closed, to show that the dialog was the reason.
    void modalWindowKeepsItsKeys()
    {
        int captures = 0;
        MenuConfig c;
        c.fileItems = {menuAction(bilingual(m_language, "Quick Capture…", "Hızlı Yakala…"), "n", shiftCmd,
                                  [&captures] { ++captures; })};
        auto controller = c.build(m_language);
        Studio studio(*controller);
        QVERIFY(studio.ready());
        // Has the studio window as its parent but lives on the stack, declared after the studio,
        // so it is destroyed before its parent could delete it.
        QDialog dialog(&studio.window);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(captures, 0);
        dialog.close();
        // Activation returns to the main window with a delay after the dialog closes, and a key
        // sent before that could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&studio.window));
        QTest::keyClick(&studio.window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(captures, 1);
    }
};

// Provides the application object and the entry point for the slots above; the generated moc code
// is included below because the class is defined in this .cpp file.
QTEST_MAIN(MainMenuKeysTest)
#include "tst_main_menu_keys.moc"
