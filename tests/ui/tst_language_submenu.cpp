// The ready-made Language submenu, rendered by the menu controller, against
// a private defaults file and made-up system language lists.
#include "appshell/PelkAppMenuController.h"
#include "localization/PelkLanguageNotifier.h"
#include "localization/PelkSettingsWriter.h"
#include "localization/PelkUserDefaults.h"

#include "PelkMenuDump.h"
#include "PelkMenuFixture.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks a Language submenu from the outside: each test stores a language code and sets the system
// tags, then reads the entries the user would see or triggers one. The defaults file and the tag
// list reach PelkLanguage through its environment, while the menu asks m_current for the app's
// language and reports a choice to the select callback. Notifications and selections go into one
// log, so their relative order can be compared. The defaults file outlives each test, so a test
// begins by storing the code it needs.
class LanguageSubmenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_systemTags;
    PelkLanguage m_current = PelkLanguage::en;
    QStringList m_log; // notifications and selections, in order
    bool m_applyInSelect = false;
    std::unique_ptr<PelkAppMenuController> m_controller;

    QString defaultsFile() const { return m_dir.filePath(QStringLiteral("defaults.ini")); }

    void store(const QString &code)
    {
        // What the app gave its settings writer lands first, not after this.
        PelkSettingsWriter::shared().flush();
        QSettings settings(defaultsFile(), QSettings::IniFormat);
        settings.setValue(QLatin1String(PelkLanguage::defaultsKey), code);
        // The file is changed here without going through PelkUserDefaults, so values it has
        // already read must not answer the next lookup.
        PelkUserDefaults::forgetReadValues();
    }

    QString stored() const
    {
        PelkSettingsWriter::shared().flush();
        return QSettings(defaultsFile(), QSettings::IniFormat).value(QLatin1String(PelkLanguage::defaultsKey)).toString();
    }

    QMenu *submenu()
    {
        QMenu *prefs = PelkTest::topLevelMenu(m_controller->mainMenu(), QStringLiteral("Prefs"));
        QMenu *language = prefs->actions().first()->menu();
        // init() builds the controller before a test stores its code or sets its tags, so the menu
        // is opened on every call and its actions are read only after that.
        PelkTest::openMenu(language);
        return language;
    }

    QStringList entries()
    {
        QStringList out;
        const QList<QAction *> actions = submenu()->actions();
        for (QAction *a : actions)
            out << (a->isSeparator() ? QStringLiteral("----") : PelkTest::plainText(a->text()));
        return out;
    }

    QStringList checked()
    {
        QStringList out = entries();
        // The check mark is part of the entry's text, so checked entries are found by prefix and
        // keep it in the result.
        out.removeIf([](const QString &e) { return !e.startsWith(QStringLiteral("✓ ")); });
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The tags are given as a function, not a list, so a test can change m_systemTags later
        // without setting the environment again.
        PelkLanguage::setEnvironment({defaultsFile(), [this] { return m_systemTags; }});
        connect(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange, this,
                [this](PelkLanguage l) { m_log << QStringLiteral("changed ") + l.rawValue(); });
    }

    void init()
    {
        m_log.clear();
        m_applyInSelect = false;
        m_current = PelkLanguage::en;
        m_systemTags = {QStringLiteral("en-US")};
        PelkTest::MenuConfig c;
        auto select = [this](PelkLanguage l) {
            // Logged before the language is applied, so a notification caused by setCurrent()
            // comes after its "selected" line.
            m_log << QStringLiteral("selected ") + l.rawValue();
            m_current = l;
            if (m_applyInSelect)
                PelkLanguage::setCurrent(l);
        };
        c.customMenus = {PelkCustomMenu("Prefs", {PelkMenuElement::languageSubmenu([this] { return m_current; }, select)})};
        m_controller = c.build(m_current);
    }

    void cleanup() { m_controller.reset(); }

    void followingTheSystemChecksTheSystemEntry_data()
    {
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("systemEntry");
        QTest::newRow("german system") << "system" << QStringList{"de-DE", "en-US"} << "✓ System Language (Deutsch)";
        QTest::newRow("capitalised system") << "SyStEm" << QStringList{"fr_FR"} << "✓ System Language (Français)";
        QTest::newRow("no preference stored") << "" << QStringList{"tr-TR"} << "✓ System Language (Türkçe)";
        // Neither tag matches a language, so the label falls back to English.
        QTest::newRow("nothing maps") << "system" << QStringList{"xx-YY", "qq"} << "✓ System Language (English)";
    }

    void followingTheSystemChecksTheSystemEntry()
    {
        QFETCH(QString, storedCode);
        QFETCH(QStringList, tags);
        QFETCH(QString, systemEntry);
        store(storedCode);
        m_systemTags = tags;
        const QStringList all = entries();
        // The system entry and the separator, then 37 languages.
        QCOMPARE(all.size(), 2 + 37);
        QCOMPARE(all.at(0), systemEntry);
        QCOMPARE(all.at(1), QStringLiteral("----"));
        QCOMPARE(checked(), QStringList{systemEntry});
        // By English name: Arabic first (its name isolated, so the entry reads
        // left to right like the others), Vietnamese last.
        QCOMPARE(all.at(2), QChar(0x2068) + QStringLiteral("العربية") + QChar(0x2069) + QStringLiteral(" (Arabic)"));
        QCOMPARE(all.last(), QStringLiteral("Tiếng Việt (Vietnamese)"));
        // m_current is English in every row, yet this entry has no check mark: following the
        // system checks the system entry alone.
        QVERIFY(all.contains(QStringLiteral("English")));
    }

    void explicitChoiceChecksOnlyThatLanguage()
    {
        store(QStringLiteral("tr"));
        m_current = PelkLanguage::tr;
        m_systemTags = {QStringLiteral("de")};
        // Two languages meet in one label: the title follows m_current (Turkish), the name in
        // brackets follows the system tag "de".
        QCOMPARE(entries().first(), QStringLiteral("Sistem Dili (Deutsch)"));
        QCOMPARE(checked(), QStringList{"✓ Türkçe (Turkish)"});
        QMenu *prefs = PelkTest::topLevelMenu(m_controller->mainMenu(), QStringLiteral("Prefs"));
        QCOMPARE(PelkTest::plainText(prefs->actions().first()->text()), QStringLiteral("Dil"));
        // Entries carry no shortcut.
        const QList<QAction *> actions = submenu()->actions();
        for (QAction *a : actions)
            QVERIFY(a->shortcut().isEmpty());
    }

    void choosingTheSystemEntryKeepsSystemStored()
    {
        store(QStringLiteral("tr"));
        m_current = PelkLanguage::tr;
        m_systemTags = {QStringLiteral("fr-CA")};
        m_applyInSelect = true; // the host applies the language itself
        QAction *system = submenu()->actions().first();
        system->trigger();
        // fr-CA resolves to fr. The first change comes before the callback, the second from
        // setCurrent(fr) inside it.
        QCOMPARE(m_log, (QStringList{"changed fr", "selected fr", "changed fr"}));
        // That inner setCurrent(fr) must not replace "system" with "fr", or the app would stop
        // following the system.
        QCOMPARE(stored(), QStringLiteral("system"));
        QCOMPARE(checked(), QStringList{"✓ System Language (Français)"});
        // The guard is down again: a later choice is stored.
        PelkLanguage::setCurrent(PelkLanguage::de);
        QCOMPARE(stored(), QStringLiteral("de"));
    }

    void choosingALanguageStoresItThenSelects()
    {
        store(QStringLiteral("system"));
        QAction *turkish = PelkTest::menuItem(submenu(), QStringLiteral("Türkçe (Turkish)"));
        QVERIFY(turkish);
        turkish->trigger();
        // Here the callback only records the choice, so there is a single change.
        QCOMPARE(m_log, (QStringList{"changed tr", "selected tr"}));
        QCOMPARE(stored(), QStringLiteral("tr"));
        QCOMPARE(checked(), QStringList{"✓ Türkçe (Turkish)"});
        QCOMPARE(entries().first(), QStringLiteral("Sistem Dili (English)"));
    }
};

QTEST_MAIN(LanguageSubmenuTest)
#include "tst_language_submenu.moc"
