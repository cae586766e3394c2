// The menu bar a suite application gets from its declarative description:
// what each configuration shows in English and Turkish, titles and states
// that follow their closures at each opening, dynamic submenus that free
// what they replace, and the feedback item's hand-over.
#include "appshell/PelkAppMenuController.h"
#include "design/PelkEngineSetup.h"
#include "appshell/PelkMenuShortcut.h"
#include "localization/PelkLanguageNotifier.h"

#include "PelkMenuDump.h"
#include "PelkMenuFixture.h"
#include "PelkViewHarness.h"

#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using PelkTest::bilingual;
using PelkTest::menuAction;
using PelkTest::MenuConfig;
using PelkTest::menuDump;

namespace {

// Appears as Ctrl in the expected shortcuts below. Typed as the flags class rather than the bare
// enumerator so it can be combined with | and converted with int().
const PelkMenuModifiers cmd = PelkMenuModifier::command;

// Turns a raw string literal into the list a dump is compared with. The literals start and end
// with a line break, so the split leaves an empty string at both ends: "\n[File]\n  Archive\n"
// gives "", "[File]", "  Archive", "", and the trimming leaves two lines. Empty lines in the
// middle would stay. Decoding as UTF-8 keeps the Turkish letters and the ellipsis intact.
QStringList lines(const char *text)
{
    QStringList out = QString::fromUtf8(text).split(u'\n');
    // The isEmpty() test comes first because first() and last() must not be called on an empty
    // list, which is what a text of nothing but line breaks shrinks to.
    while (!out.isEmpty() && out.first().isEmpty())
        out.removeFirst();
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

// The closures given to the menus read this object's members, so the tests steer a finished bar by
// changing a member and opening a menu again. Controllers are locals of the test functions and
// therefore go before the members their closures read.
class MainMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Read when titles are rendered and when the feedback item is clicked. Separate from
    // PelkLanguage's own current value, so a test of a language change has to set both.
    PelkLanguage m_language = PelkLanguage::en;
    // Returned by the hidden closure of the Archive items; true hides the item at the next
    // reading.
    bool m_archiveHidden = false;
    // The same for the conditional divider in the hidden-states test, kept separate so that item
    // and divider can be switched independently.
    bool m_dividerHidden = false;

    PelkLanguage &language() { return m_language; }

    // Every kind of element, all nine overrides, a menu with a live title and
    // one with a plain-text title.
    MenuConfig fullConfig()
    {
        // Bound to the member and not to a local copy, which would end with this function while
        // the closures built from it live on in the configuration.
        const PelkLanguage &l = m_language;
        MenuConfig c;
        // Does nothing, yet has to be set: the Settings item is present only when there is an
        // action for it, as the configurations test shows.
        c.onOpenSettings = [] {};
        // The closures after the modifiers are "enabled" and then "hidden"; an empty one leaves
        // the item enabled or visible. Archive has no key, so its command modifier comes to
        // nothing. Publish is disabled by its closure, and its upper-case key adds Shift, which
        // makes it Ctrl+Shift+P in the dump.
        c.fileItems = {
            menuAction(bilingual(l, "New Note…", "Yeni Not…"), "n", PelkMenuModifier::shift | cmd, [] {}),
            PelkMenuElement::item(bilingual(l, "Archive", "Arşivle"), QString(), cmd, {},
                                  [this] { return m_archiveHidden; }, false, [] {}),
            PelkMenuElement::item(bilingual(l, "Publish", "Yayınla"), "P", cmd, [] { return false; }, {}, false, [] {}),
            PelkMenuElement::divider(),
            PelkMenuElement::submenu(bilingual(l, "Recent", "Son Kullanılanlar"), [] {
                return QList<PelkMenuElement>{menuAction([] { return QStringLiteral("alpha.txt"); }, {}, cmd, [] {}),
                                              menuAction([] { return QStringLiteral("beta.txt"); }, {}, cmd, [] {})};
            }),
        };
        // The entries are positional: undo, whether it can undo, redo, whether it can redo, and so
        // on, with Duplicate in eighth place. Undo's state closure returns false and disables it,
        // while the empty one for Redo leaves that enabled. Duplicate is in the menu because its
        // entry is set; the bars without overrides lack it.
        c.editOverrides = PelkEditMenuOverrides{[] {}, [] { return false; }, [] {}, {}, [] {}, [] {}, [] {}, [] {}, [] {}};
        // Custom menus come between Edit and Window in the order given. The plain title "Tools"
        // stays the same in the Turkish dump, while its item is translated.
        c.customMenus = {
            PelkCustomMenu(bilingual(l, "View", "Görünüm"), {menuAction(bilingual(l, "Zoom In", "Yakınlaştır"), "=", cmd, [] {})}),
            PelkCustomMenu("Tools", {menuAction(bilingual(l, "Run", "Çalıştır"), "r",
                                                PelkMenuModifier::control | PelkMenuModifier::option, [] {})}),
        };
        return c;
    }

private Q_SLOTS:
    // Runs once before the other tests. The language code gets a file path in the temporary
    // directory and a fixed list of preferred languages, so the results don't depend on the
    // settings of the machine. If the directory can't be created, the check fails here and Qt Test
    // runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("lang.ini")), [] { return QStringList{"en"}; }});
    }

    // Runs before each test function and each data row. The reset belongs here and not at the end
    // of a test because a failed check returns from the test at once and would leave its changes
    // to the next one.
    void init()
    {
        m_language = PelkLanguage::en;
        m_archiveHidden = false;
        m_dividerHidden = false;
    }

    // Pairs a key string and modifiers with the shortcut Qt should show for them. Special keys are
    // given as single characters, the arrows and function keys by code points from 0xF700 on. An
    // empty expected text means that the input gives no shortcut.
    void keyEquivalents_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shortcut");
        // The modifiers travel through the table as plain integers and are turned back with
        // fromInt() in the test, so combinations are formed with | on int.
        const int c = int(cmd);
        const int shift = int(PelkMenuModifiers(PelkMenuModifier::shift));
        const int option = int(PelkMenuModifiers(PelkMenuModifier::option));
        const int control = int(PelkMenuModifiers(PelkMenuModifier::control));
        QTest::newRow("letter") << "n" << c << "Ctrl+N";
        // The case of the letter carries Shift: "N" with command alone has to equal "n" with
        // command and Shift.
        QTest::newRow("upper case adds shift") << "N" << c << "Ctrl+Shift+N";
        QTest::newRow("shift given") << "n" << (c | shift) << "Ctrl+Shift+N";
        // Shift comes from the letter and from the modifiers here, and must still appear once.
        QTest::newRow("upper case with shift given") << "Z" << (c | shift) << "Ctrl+Shift+Z";
        QTest::newRow("option") << "h" << (c | option) << "Ctrl+Alt+H";
        // Command already takes Ctrl, so the control modifier needs another name and becomes Meta.
        QTest::newRow("control is meta") << "k" << control << "Meta+K";
        QTest::newRow("digit") << "1" << c << "Ctrl+1";
        QTest::newRow("comma") << "," << c << "Ctrl+,";
        QTest::newRow("equals") << "=" << c << "Ctrl+=";
        QTest::newRow("slash") << "/" << c << "Ctrl+/";
        // Shift stays a modifier of the bracket; the key is not replaced by the character that
        // Shift would type on some keyboard.
        QTest::newRow("bracket") << "[" << (c | shift) << "Ctrl+Shift+[";
        QTest::newRow("return") << "\r" << c << "Ctrl+Return";
        QTest::newRow("escape") << "\x1b" << 0 << "Esc";
        // The character 0x7f is the backspace key, not forward delete, which has its own code
        // point in the next row.
        QTest::newRow("delete is backspace") << "\x7f" << c << "Ctrl+Backspace";
        QTest::newRow("forward delete") << QString(QChar(0xF728)) << c << "Ctrl+Del";
        QTest::newRow("up arrow") << QString(QChar(0xF700)) << (c | option) << "Ctrl+Alt+Up";
        QTest::newRow("right arrow") << QString(QChar(0xF703)) << c << "Ctrl+Right";
        QTest::newRow("F1") << QString(QChar(0xF704)) << 0 << "F1";
        // The function keys are numbered in sequence: F1 is 0xF704, so F12 is eleven further,
        // 0xF70F. This row and the one for F1 pin both ends of the range.
        QTest::newRow("F12") << QString(QChar(0xF70F)) << c << "Ctrl+F12";
        // Without a key there is no shortcut at all, not one made of modifiers alone.
        QTest::newRow("empty ignores modifiers") << "" << (c | shift) << "";
        QTest::newRow("two characters") << "ab" << c << "";
        QTest::newRow("not a key") << "é" << c << "";
    }

    // Compares the portable text because the native form differs between platforms. An empty
    // sequence converts to an empty string, so the rows without a shortcut need no case of their
    // own.
    void keyEquivalents()
    {
        QFETCH(QString, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shortcut);
        const QKeySequence sequence = PelkMenuShortcut::keySequence(key, PelkMenuModifiers::fromInt(modifiers));
        QCOMPARE(sequence.toString(QKeySequence::PortableText), shortcut);
    }

    // The menu finds an item by comparing what was pressed with what the item declared, so both
    // ways of building a combination must meet. Shift+Tab arrives as Key_Backtab and has to become
    // Tab with Shift kept.
    void pressedKeysMatchTheirShortcuts()
    {
        // What a keyboard reports for Ctrl+Shift+Tab and keypad Enter.
        QCOMPARE(QKeySequence(PelkMenuShortcut::pressed(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)),
                 PelkMenuShortcut::keySequence("\t", cmd | PelkMenuModifier::shift));
        // Enter and Return are different keys to Qt, and the keypad flag is part of a combination.
        // Both have to be normalised, or a shortcut on Return would ignore the keypad.
        QCOMPARE(QKeySequence(PelkMenuShortcut::pressed(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier)),
                 PelkMenuShortcut::keySequence("\r", cmd));
    }

    // In the dump a title in brackets starts a menu, its items are indented by two spaces, "> "
    // marks a submenu whose items are indented further, and "----" is a divider. The shortcut
    // follows in angle brackets, and the states in round ones.
    void fullDump_data()
    {
        QTest::addColumn<PelkLanguage>("lang");
        QTest::addColumn<QStringList>("expected");
        // The explicit PelkLanguage(...) gives the streamed value the type of the column, which Qt
        // Test checks.
        QTest::newRow("en") << PelkLanguage(PelkLanguage::en) << lines(R"(
[PelkDemo]
  Settings…  <Ctrl+,>
  ----
  Send Feedback & Ideas…
  ----
  Hide PelkDemo  <Ctrl+H>
  Hide Others  <Ctrl+Alt+H> (disabled)
  Show All
  ----
  Quit PelkDemo  <Ctrl+Q>
[File]
  New Note…  <Ctrl+Shift+N>
  Archive
  Publish  <Ctrl+Shift+P> (disabled)
  ----
  > Recent
    alpha.txt
    beta.txt
[Edit]
  Undo  <Ctrl+Z> (disabled)
  Redo  <Ctrl+Shift+Z>
  ----
  Cut  <Ctrl+X>
  Copy  <Ctrl+C>
  Paste  <Ctrl+V>
  Duplicate  <Ctrl+D>
  Select All  <Ctrl+A>
[View]
  Zoom In  <Ctrl+=>
[Tools]
  Run  <Meta+Alt+R>
[Window]
  Minimize  <Ctrl+M> (disabled)
  Close Window  <Ctrl+W> (disabled)
  ----
  Bring All to Front (disabled)
)");
        // Shortcuts, states and order equal those of the English row. The application's name,
        // "Tools" and the two file names come from plain texts and stay untranslated.
        QTest::newRow("tr") << PelkLanguage(PelkLanguage::tr) << lines(R"(
[PelkDemo]
  Ayarlar…  <Ctrl+,>
  ----
  Geri Bildirim & Fikir Gönder…
  ----
  PelkDemo Uygulamasını Gizle  <Ctrl+H>
  Diğerlerini Gizle  <Ctrl+Alt+H> (disabled)
  Tümünü Göster
  ----
  PelkDemo Uygulamasından Çık  <Ctrl+Q>
[Dosya]
  Yeni Not…  <Ctrl+Shift+N>
  Arşivle
  Yayınla  <Ctrl+Shift+P> (disabled)
  ----
  > Son Kullanılanlar
    alpha.txt
    beta.txt
[Düzen]
  Geri Al  <Ctrl+Z> (disabled)
  Yinele  <Ctrl+Shift+Z>
  ----
  Kes  <Ctrl+X>
  Kopyala  <Ctrl+C>
  Yapıştır  <Ctrl+V>
  Çoğalt  <Ctrl+D>
  Tümünü Seç  <Ctrl+A>
[Görünüm]
  Yakınlaştır  <Ctrl+=>
[Tools]
  Çalıştır  <Meta+Alt+R>
[Pencere]
  Küçült  <Ctrl+M> (disabled)
  Pencereyi Kapat  <Ctrl+W> (disabled)
  ----
  Tümünü Öne Getir (disabled)
)");
    }

    // Built in the language, nothing focused: standard window and edit
    // actions have nothing to act on, Hide Others has no X11 desktop here.
    void fullDump()
    {
        QFETCH(PelkLanguage, lang);
        QFETCH(QStringList, expected);
        // Set before the configuration is made and built, so the bar is in the row's language from
        // its first rendering.
        m_language = lang;
        auto controller = fullConfig().build(m_language);
        // The dump opens the menus it reads, so the states and the contents of Recent are those a
        // user would see at that moment.
        QCOMPARE(menuDump(controller->mainMenu()), expected);
    }

    // The first column is a key that configurations() turns into a MenuConfig. "noSettings" has no
    // branch there and so stands for the default configuration.
    void configurations_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<PelkLanguage>("lang");
        QTest::addColumn<QStringList>("expected");
        const PelkLanguage en = PelkLanguage::en, tr = PelkLanguage::tr;
        // The bar of a default configuration: no Settings item and no divider left behind by it,
        // no File menu without file items, and no Duplicate without its override. Two rows share
        // this list because a settings title alone must change nothing.
        const QStringList appMenuWithoutSettings = lines(R"(
[PelkDemo]
  Send Feedback & Ideas…
  ----
  Hide PelkDemo  <Ctrl+H>
  Hide Others  <Ctrl+Alt+H> (disabled)
  Show All
  ----
  Quit PelkDemo  <Ctrl+Q>
[Edit]
  Undo  <Ctrl+Z> (disabled)
  Redo  <Ctrl+Shift+Z> (disabled)
  ----
  Cut  <Ctrl+X> (disabled)
  Copy  <Ctrl+C> (disabled)
  Paste  <Ctrl+V> (disabled)
  Select All  <Ctrl+A> (disabled)
[Window]
  Minimize  <Ctrl+M> (disabled)
  Close Window  <Ctrl+W> (disabled)
  ----
  Bring All to Front (disabled)
)");
        QTest::newRow("no settings en") << "noSettings" << en << appMenuWithoutSettings;
        QTest::newRow("settings title without action en") << "settingsTitleOnly" << en << appMenuWithoutSettings;
        QTest::newRow("settings title without action tr") << "settingsTitleOnly" << tr << lines(R"(
[PelkDemo]
  Geri Bildirim & Fikir Gönder…
  ----
  PelkDemo Uygulamasını Gizle  <Ctrl+H>
  Diğerlerini Gizle  <Ctrl+Alt+H> (disabled)
  Tümünü Göster
  ----
  PelkDemo Uygulamasından Çık  <Ctrl+Q>
[Düzen]
  Geri Al  <Ctrl+Z> (disabled)
  Yinele  <Ctrl+Shift+Z> (disabled)
  ----
  Kes  <Ctrl+X> (disabled)
  Kopyala  <Ctrl+C> (disabled)
  Yapıştır  <Ctrl+V> (disabled)
  Tümünü Seç  <Ctrl+A> (disabled)
[Pencere]
  Küçült  <Ctrl+M> (disabled)
  Pencereyi Kapat  <Ctrl+W> (disabled)
  ----
  Tümünü Öne Getir (disabled)
)");
        // The title closure and the action are both set here, so the item appears under the
        // application's own title instead of "Ayarlar…".
        QTest::newRow("own settings title tr") << "ownSettingsTitle" << tr << lines(R"(
[PelkDemo]
  Tercihler…  <Ctrl+,>
  ----
  Geri Bildirim & Fikir Gönder…
)");
        // Without file items the File menu is left out entirely rather than shown empty; the
        // neighbours keep their order.
        QTest::newRow("no file items, custom menus en") << "noFile" << en << lines(R"(
[PelkDemo]
[Edit]
[View]
[Tools]
[Window]
)");
        QTest::newRow("no file items, custom menus tr") << "noFile" << tr << lines(R"(
[PelkDemo]
[Düzen]
[Görünüm]
[Tools]
[Pencere]
)");
        // The configuration sets command and Shift for this item, but without a key no shortcut is
        // shown and the item itself remains.
        QTest::newRow("empty close key en") << "emptyCloseKey" << en << lines(R"(
[Window]
  Minimize  <Ctrl+M> (disabled)
  Close Window (disabled)
  ----
  Bring All to Front (disabled)
)");
        QTest::newRow("shifted close key tr") << "shiftedCloseKey" << tr << lines(R"(
[Pencere]
  Küçült  <Ctrl+M> (disabled)
  Pencereyi Kapat  <Ctrl+Shift+W> (disabled)
  ----
  Tümünü Öne Getir (disabled)
)");
    }

    // Each row checks the part of the dump its configuration changes: the
    // whole bar, the top-level titles only, or one menu.
    void configurations()
    {
        QFETCH(QString, config);
        QFETCH(PelkLanguage, lang);
        QFETCH(QStringList, expected);
        m_language = lang;
        MenuConfig c;
        // Names the part of the dump to compare; a branch that sets nothing keeps the whole bar.
        QString part = QStringLiteral("all");
        if (config == "settingsTitleOnly") {
            c.settingsTitle = [] { return QStringLiteral("Preferences…"); };
        } else if (config == "ownSettingsTitle") {
            c.settingsTitle = bilingual(m_language, "Preferences…", "Tercihler…");
            c.onOpenSettings = [] {};
            part = QStringLiteral("first4");
        } else if (config == "noFile") {
            // Replaces the whole configuration, so the file items can be cleared only after it.
            c = fullConfig();
            c.fileItems.clear();
            part = QStringLiteral("titles");
        } else if (config == "emptyCloseKey") {
            c.closeKey.clear();
            // Set although the key is empty, to show that modifiers without a key have no effect.
            c.closeModifiers = cmd | PelkMenuModifier::shift;
            part = QStringLiteral("window");
        } else if (config == "shiftedCloseKey") {
            c.closeModifiers = cmd | PelkMenuModifier::shift;
            part = QStringLiteral("window");
        }
        auto controller = c.build(m_language);
        QStringList dump = menuDump(controller->mainMenu());
        // Menu titles start with a bracket in the first column and items with spaces, so this
        // filter keeps the titles alone. The Window part runs from its title to the end because
        // that menu is the last. If the title is missing, indexOf() gives -1, mid() returns the
        // whole dump and the comparison fails.
        if (part == "titles")
            dump.removeIf([](const QString &line) { return !line.startsWith(u'['); });
        else if (part == "first4")
            dump = dump.mid(0, 4);
        else if (part == "window")
            dump = dump.mid(dump.indexOf(expected.first()));
        QCOMPARE(dump, expected);
    }

    void titlesKeepTheirAmpersands()
    {
        auto controller = MenuConfig().build(m_language);
        // This configuration has no settings action, so the feedback item is the first one in the
        // menu.
        QMenu *app = PelkTest::topLevelMenu(controller->mainMenu(), "PelkDemo");
        // Doubled, so the menu shows "&" and makes no mnemonic of the space.
        QCOMPARE(app->actions().first()->text(), QStringLiteral("Send Feedback && Ideas…"));
    }

    // Switches the item and the divider from hidden to shown and back, so that a state read once
    // and kept would fail in one direction or the other. The first divider has no closure and
    // stays visible throughout.
    void hiddenStatesFollowTheirClosuresAtEachOpening()
    {
        MenuConfig c;
        c.fileItems = {
            menuAction(bilingual(m_language, "First", "Birinci"), "1", cmd, [] {}),
            PelkMenuElement::divider(),
            PelkMenuElement::item(bilingual(m_language, "Archive", "Arşivle"), "e", cmd, {},
                                  [this] { return m_archiveHidden; }, false, [] {}),
            PelkMenuElement::divider([this] { return m_dividerHidden; }),
            menuAction(bilingual(m_language, "Last", "Sonuncu"), {}, cmd, [] {}),
        };
        // Set before the build, so the checks that follow see the first rendering without any menu
        // having been opened.
        m_archiveHidden = true;
        auto controller = c.build(m_language);
        QMenu *file = PelkTest::topLevelMenu(controller->mainMenu(), "File");
        QAction *archive = PelkTest::menuItem(file, "Archive");
        // Hidden from the start, and hidden means disabled: its key never fires.
        QVERIFY(!archive->isVisible());
        QVERIFY(!controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_E)));

        // Written out as a pair because hiding must change neither the order nor the shortcut
        // text, just the states.
        const QStringList shown = lines(R"(
  First  <Ctrl+1>
  ----
  Archive  <Ctrl+E>
  ----
  Last
)");
        const QStringList hidden = lines(R"(
  First  <Ctrl+1>
  ----
  Archive  <Ctrl+E> (disabled) (hidden)
  ---- (hidden)
  Last
)");
        m_dividerHidden = true;
        // The dump opens the menu, and that is when the closures are asked again; changing the
        // members alone changes nothing on screen.
        QCOMPARE(menuDump(file), hidden);
        m_archiveHidden = false;
        m_dividerHidden = false;
        QCOMPARE(menuDump(file), shown);
        // Compared with the pointer fetched at the start: the same action is shown again, not a
        // new one made in its place.
        QCOMPARE(controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_E)), archive);
        m_archiveHidden = true;
        m_dividerHidden = true;
        QCOMPARE(menuDump(file), hidden);
    }

    // Follows a change through two stages: the titles in the bar are renewed by a queued
    // notification, the items of a menu when it is next opened.
    void languageChangeShowsAtTheNextOpening()
    {
        auto controller = MenuConfig().build(m_language);
        QMenuBar *bar = controller->mainMenu();
        QMenu *window = controller->windowsMenu();
        // Opened once in English so that there are old texts for the change to replace.
        PelkTest::openMenu(window);
        QCOMPARE(PelkTest::plainText(window->title()), QStringLiteral("Window"));

        // The spy has to be connected before the change, or it would miss the signal.
        QSignalSpy changed(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange);
        // Both are needed: the closures of this bar read m_language, while setCurrent() sends the
        // signal that makes the bar renew its titles.
        m_language = PelkLanguage::tr;
        PelkLanguage::setCurrent(PelkLanguage::tr);
        QCOMPARE(changed.count(), 1);
        // The bar's own titles follow once the notification has been handled...
        QTRY_COMPARE(PelkTest::plainText(window->title()), QStringLiteral("Pencere"));
        // The lookup goes by the displayed title, so finding the menu under its Turkish name
        // proves that it was renamed.
        QVERIFY(PelkTest::topLevelMenu(bar, "Düzen"));
        QCOMPARE(PelkTest::plainText(PelkTest::topLevelMenu(bar, "PelkDemo")->title()), QStringLiteral("PelkDemo"));
        // ...the items inside at the next opening.
        QVERIFY(PelkTest::menuItem(window, "Minimize"));
        QCOMPARE(menuDump(window), lines(R"(
  Küçült  <Ctrl+M> (disabled)
  Pencereyi Kapat  <Ctrl+W> (disabled)
  ----
  Tümünü Öne Getir (disabled)
)"));
        QMenu *app = PelkTest::topLevelMenu(bar, "PelkDemo");
        // Each menu is refreshed on its own, so the application menu needs an opening too,
        // although Window has already been refreshed.
        PelkTest::openMenu(app);
        QVERIFY(PelkTest::menuItem(app, "Diğerlerini Gizle"));
        QVERIFY(PelkTest::menuItem(app, "PelkDemo Uygulamasından Çık"));
        // The current language belongs to the whole process and init() resets just m_language, so
        // English is put back here for the tests that follow.
        PelkLanguage::setCurrent(PelkLanguage::en);
    }

    void dynamicSubmenuShowsItsCurrentContents()
    {
        // Counts the runs of the submenu closure. It and the list below are captured by reference
        // and declared before the controller, so they outlive the menus that use them.
        int generation = 0;
        QStringList ran;
        MenuConfig c;
        c.fileItems = {PelkMenuElement::submenu(bilingual(m_language, "Recent", "Son"), [&generation, &ran] {
            ++generation;
            QList<PelkMenuElement> items;
            // The length varies with the generation: 2 documents in the first, 3 in the second, 1
            // in the third, 2 in the fourth. Items left over from a longer list would therefore
            // show up.
            for (int i = 0; i < generation % 3 + 1; ++i) {
                // The name is copied into the closures, since this variable ends with the loop
                // pass and the item is triggered much later.
                const QString name = QStringLiteral("doc %1.%2").arg(generation).arg(i);
                items.append(menuAction([name] { return name; }, {}, cmd, [&ran, name] { ran.append(name); }));
            }
            // A nested submenu and a conditional divider in every generation.
            items.append(PelkMenuElement::divider([] { return false; }));
            items.append(PelkMenuElement::submenu([] { return QStringLiteral("More"); }, [] {
                return QList<PelkMenuElement>{menuAction([] { return QStringLiteral("deep"); }, "9", cmd, [] {})};
            }));
            return items;
        })};
        auto controller = c.build(m_language);
        QMenu *file = PelkTest::topLevelMenu(controller->mainMenu(), "File");
        QMenu *recent = file->actions().first()->menu();
        QVERIFY(recent);
        QCOMPARE(generation, 1); // rendered once with the bar

        // Opening makes generation 2, the dump generation 3 with its single document, and the next
        // opening generation 4.
        PelkTest::openMenu(recent);
        QCOMPARE(menuDump(recent).first(), QStringLiteral("  doc 3.0")); // the dump opens it once more
        PelkTest::openMenu(recent);
        QCOMPARE(generation, 4);
        // Generation 4 has 4 % 3 + 1 = 2 documents, plus the divider and the nested submenu.
        QCOMPARE(recent->actions().size(), 4);
        // Must run the closure of the newest generation: the second document is "doc 4.1", and a
        // stale binding would record another name.
        recent->actions().at(1)->trigger();
        QCOMPARE(ran, QStringList{"doc 4.1"});

        // The baseline for the loop below: the controller's own records, and the objects that live
        // under the bar.
        const auto sizes = controller->registrySizes();
        const qsizetype objects = controller->mainMenu()->findChildren<QObject *>().size();
        // Over a thousand openings, ending on the same length as before.
        for (int i = 0; i < 1002; ++i) {
            // The nested menu is fetched anew in each pass, because opening the outer one replaces
            // it. Its closure doesn't count generations, so a pass adds exactly one.
            PelkTest::openMenu(recent);
            PelkTest::openMenu(recent->actions().last()->menu());
        }
        // 1002 is a multiple of 3: the loop ends at generation 1006, and 1006 % 3 is 1 as for
        // generation 4. Equal lengths make the two counts below comparable, so any difference
        // would be something not freed.
        QCOMPARE(generation % 3, 4 % 3);
        QCOMPARE(controller->registrySizes(), sizes);
        QCOMPARE(controller->mainMenu()->findChildren<QObject *>().size(), objects);
        // The deep item is found by its keys through the current nested menu.
        QVERIFY(controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_9)));
    }

    // The version texts are trimmed, and a value that is missing, blank or not a text falls back
    // to "1.0.0" for the version and "100" for the build. The two fall back separately, as the
    // second row shows.
    void feedbackItemHandsOverAppVersionAndLanguage_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::newRow("both keys") << QVariantMap{{PelkBundle::shortVersionKey, " 2.3.4 "}, {PelkBundle::versionKey, "57"}}
                                   << "2.3.4" << "57";
        QTest::newRow("build missing") << QVariantMap{{PelkBundle::shortVersionKey, "2.3.4"}} << "2.3.4" << "100";
        QTest::newRow("blank and not text") << QVariantMap{{PelkBundle::shortVersionKey, "  "}, {PelkBundle::versionKey, QVariantList{1}}}
                                            << "1.0.0" << "100";
        QTest::newRow("empty bundle") << QVariantMap() << "1.0.0" << "100";
    }

    void feedbackItemHandsOverAppVersionAndLanguage()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, version);
        QFETCH(QString, build);
        // Records the arguments of one hand-over, so that the test can check both their values and
        // the number of calls.
        struct Call {
            QString appName;
            PelkAppVersion version;
            PelkFeedbackKind kind;
            PelkLanguage language;
        };
        QList<Call> calls;
        MenuConfig c;
        c.appName = QStringLiteral("PelkNotes");
        // Replaces the bundle of the running program with the row's data, and the next seam
        // records the call instead of opening anything.
        c.seams.bundle = [info] { return PelkBundle(info); };
        c.seams.openFeedback = [&calls](const QString &app, const PelkAppVersion &v, PelkFeedbackKind k, PelkLanguage l) {
            calls.append({app, v, k, l});
        };
        auto controller = c.build(m_language);
        // The menu is found under "PelkNotes", so the configured name reaches the title as well as
        // the hand-over.
        QAction *feedback = PelkTest::menuItem(PelkTest::topLevelMenu(controller->mainMenu(), "PelkNotes"),
                                               "Send Feedback & Ideas…");
        QVERIFY(feedback);
        m_language = PelkLanguage::tr; // the language at the click counts
        feedback->trigger();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().appName, QStringLiteral("PelkNotes"));
        QCOMPARE(calls.first().version, PelkAppVersion(version, build));
        // The menu item asks for a feature request. The explicit type is there because QCOMPARE
        // wants both sides to have the same one.
        QCOMPARE(calls.first().kind, PelkFeedbackKind(PelkFeedbackKind::feature));
        QCOMPARE(calls.first().language, PelkLanguage(PelkLanguage::tr));
    }

    void itemsRunTheirCurrentActionAndSettingsItsOwn()
    {
        int settings = 0;
        int quits = 0;
        MenuConfig c;
        c.onOpenSettings = [&settings] { ++settings; };
        // Counts instead of quitting, which would end the test run.
        c.seams.quit = [&quits] { ++quits; };
        auto controller = c.build(m_language);
        QMenu *app = PelkTest::topLevelMenu(controller->mainMenu(), "PelkDemo");
        PelkTest::menuItem(app, "Settings…")->trigger();
        PelkTest::menuItem(app, "Quit PelkDemo")->trigger();
        QCOMPARE(settings, 1);
        QCOMPARE(quits, 1);
        // The shortcut leads to the same action that the menu shows, so key and click can't drift
        // apart.
        QCOMPARE(controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma)),
                 PelkTest::menuItem(app, "Settings…"));
    }

    // The bar with every menu open below it, for people to look at.
    void screenshots_data()
    {
        QTest::addColumn<PelkLanguage>("lang");
        QTest::newRow("en") << PelkLanguage(PelkLanguage::en);
        QTest::newRow("tr") << PelkLanguage(PelkLanguage::tr);
    }

    void screenshots()
    {
        QFETCH(PelkLanguage, lang);
        m_language = lang;
        // Without these fonts the pictures would use whatever the machine has installed.
        PelkEngineSetup::registerPackagedFonts(); // as the program does at start
        auto controller = fullConfig().build(m_language);
        QMenuBar *bar = controller->mainMenu();
        bar->adjustSize();
        QList<QPixmap> menus;
        int width = 0, height = 0;
        const QList<QAction *> top = bar->actions();
        for (QAction *action : top) {
            // Opening fills in the current contents and states; the size is adjusted after that
            // because it depends on them.
            PelkTest::openMenu(action->menu());
            action->menu()->adjustSize();
            menus.append(action->menu()->grab());
            // Adds a gap of 12 after each menu, and the image gets another 12 for the left margin.
            // Menus 100 and 150 wide give 274, so the image is 286 wide; they are drawn at 12 and
            // 124 and end at 274, which leaves 12 on the right.
            width += menus.last().width() + 12;
            height = std::max(height, menus.last().height());
        }
        const QPixmap barShot = bar->grab();
        // The bar can be wider than the menus side by side, hence the maximum. The 24 in the
        // height are 12 between bar and menus and 12 below them.
        QImage image(std::max(width + 12, barShot.width()), barShot.height() + height + 24, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the background must be filled before anything is
        // drawn.
        image.fill(QColor(0xEC, 0xEE, 0xF2));
        QPainter painter(&image);
        painter.drawPixmap(0, 0, barShot);
        int x = 12;
        for (const QPixmap &menu : std::as_const(menus)) {
            painter.drawPixmap(x, barShot.height() + 12, menu);
            x += menu.width() + 12;
        }
        // Finishes the drawing before the image is read for saving.
        painter.end();
        const QString dir = PelkTest::screenshotDirectory();
        QVERIFY(QDir().mkpath(dir));
        // The language is part of the name so that the second row doesn't overwrite the first.
        QVERIFY(image.save(dir + QStringLiteral("/main-menu-") + lang.rawValue() + QStringLiteral(".png")));
    }

    // The application's own Window items stay put while the list of open
    // windows below them is rebuilt at each opening, and run by key as well.
    void windowItemsSitAboveTheWindowList()
    {
        auto controller = MenuConfig().build(m_language);
        int overviews = 0;
        QMainWindow shown;
        shown.setWindowTitle(QStringLiteral("Studio"));
        shown.show();
        // Waits until the window is really on screen, so that it is there when the list of open
        // windows is built.
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QMenu *window = controller->windowsMenu();
        // Added after the list was first built: the old list goes with it.
        PelkTest::openMenu(window);
        // Closed so that the next openMenu() is a new opening, which is what rebuilds the list.
        window->close();
        controller->addWindowMenuItems({menuAction(bilingual(m_language, "Overview", "Özet"), "o",
                                                   PelkMenuModifier::shift | cmd, [&overviews] { ++overviews; })});
        // Below the standard items (whose states follow the active window).
        const QStringList expected = lines(R"(
  Bring All to Front
  ----
  Overview  <Ctrl+Shift+O>
  ----
  Studio
)");
        // The second opening would show "Studio" twice if the list from the first one were still
        // there.
        for (int opening = 0; opening < 2; ++opening) {
            PelkTest::openMenu(window);
            // Leaves out Minimize, Close Window and the divider, three lines, and starts at "Bring
            // All to Front".
            QCOMPARE(menuDump(window).mid(3), expected);
            window->close();
        }
        QAction *overview = PelkTest::menuItem(window, "Overview");
        QVERIFY(overview);
        QCOMPARE(controller->actionForKeys(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_O)), overview);
        // Runs the action that the key lookup found, without sending a real key event.
        controller->perform(overview);
        QCOMPARE(overviews, 1);
    }

    // A main window owns the menu bar set on it, so the bar can go before its controller. The
    // controller must then forget its actions rather than keep pointers to deleted ones.
    void barDeletedByItsWindowLeavesTheControllerSafe()
    {
        auto controller = fullConfig().build(m_language);
        {
            // The inner block ends the window's life here, and the bar with it, while the
            // controller goes on.
            QMainWindow window;
            window.setMenuBar(controller->mainMenu());
        }
        QVERIFY(!controller->mainMenu());
        // A default RegistrySizes stands for empty records: nothing may remain for a bar that no
        // longer exists.
        QCOMPARE(controller->registrySizes(), PelkAppMenuController::RegistrySizes());
        QVERIFY(!controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
        PelkLanguage::setCurrent(PelkLanguage::en);
        QCoreApplication::processEvents(); // the queued retitling finds no bar
    }
};

// Creates the application object that the menus and windows need and runs the slots above. The
// include after it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(MainMenuTest)
#include "tst_main_menu.moc"
