// The language picker and menu button: the follow-system flag, the rows and
// their check mark, both choices with what they store and announce, the
// locale and mirroring helpers, and both controls on screen.
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "localization/PelkLanguage.h"
#include "localization/PelkSettingsWriter.h"
#include "localization/PelkUserDefaults.h"
#include "localization/PelkLanguageNotifier.h"
#include "views/PelkLanguagePickerState.h"
#include "views/PelkLanguageRows.h"
#include "views/PelkLocaleEnvironment.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Each test stores a value in a temporary defaults file, builds a PelkLanguagePickerState on it,
// acts through choose() or syncFromDefaults(), and then checks the stored value and the signals.
// The last test shows the two real controls.
class LanguagePickerTest : public QObject {
    Q_OBJECT
private:
    PelkTest::TempHome m_home;
    QTemporaryDir m_dir;
    // The languages the system is said to prefer. The environment set in init() reads this list on
    // each call, so a test can change it midway.
    QStringList m_preferred;
    QString defaultsFile() const { return m_dir.filePath(QStringLiteral("defaults.conf")); }
    // Changes the stored language from outside the picker; an invalid QVariant removes the key.
    // The order matters: pending writes are flushed first so they can't overwrite the new value,
    // and cached reads are dropped last so the next read sees it.
    void store(const QVariant &value)
    {
        // What the app gave its settings writer lands first, not after this.
        PelkSettingsWriter::shared().flush();
        QSettings s(defaultsFile(), QSettings::IniFormat);
        if (value.isValid())
            s.setValue(QLatin1String(PelkLanguage::defaultsKey), value);
        else
            s.remove(QLatin1String(PelkLanguage::defaultsKey));
        PelkUserDefaults::forgetReadValues();
    }
    // Flushes first, because a choice may still be waiting in the settings writer, then reads the
    // file with a QSettings of its own.
    QString stored() const
    {
        PelkSettingsWriter::shared().flush();
        return QSettings(defaultsFile(), QSettings::IniFormat).value(QLatin1String(PelkLanguage::defaultsKey)).toString();
    }
    // Index of the first row with that language, or -1 if there is none. The search starts at row
    // 0, the system row, so it finds a language's own row only as long as the system row's
    // `language` doesn't match.
    static int rowOf(const PelkLanguagePickerState &state, PelkLanguage language)
    {
        // rows() isn't const on the state, hence the cast; nothing is changed here.
        const auto &rows = const_cast<PelkLanguagePickerState &>(state).rows()->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).language == language)
                return i;
        return -1;
    }

private Q_SLOTS:
    // Runs before each test and starts it with no stored language and a German system.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(defaultsFile());
        m_preferred = {QStringLiteral("de-DE")};
        // The lambda looks at m_preferred when called rather than copying it now.
        PelkLanguage::setEnvironment({defaultsFile(), [this] { return m_preferred; }});
    }

    void followingSystem_data()
    {
        QTest::addColumn<QVariant>("storedValue");
        QTest::addColumn<bool>("following");
        QTest::newRow("missing") << QVariant() << true;
        // A blank value counts like a missing one, and "system" is matched in any letter case.
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << true;
        QTest::newRow("system") << QVariant(QStringLiteral("system")) << true;
        QTest::newRow("SYSTEM") << QVariant(QStringLiteral("SYSTEM")) << true;
        QTest::newRow("a language") << QVariant(QStringLiteral("tr")) << false;
    }
    void followingSystem()
    {
        QFETCH(QVariant, storedValue);
        QFETCH(bool, following);
        // Stored before the state is built, so that the state starts from it; a later change has
        // to come in through syncFromDefaults().
        store(storedValue);
        PelkLanguagePickerState state;
        QCOMPARE(state.isFollowingSystem(), following);
        // Row 0 is the system row, so it is checked exactly when the system is followed.
        QCOMPARE(state.checkedIndex() == 0, following);
    }

    void rowsAndCheckMarks()
    {
        store(QStringLiteral("tr"));
        PelkLanguagePickerState state;
        state.setLanguage(PelkLanguage::tr);
        // Stays attached until the test ends and reports broken model behaviour as a test failure.
        QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto &rows = state.rows()->rows();
        // 37 languages plus the system row.
        QCOMPARE(rows.size(), 38);
        QVERIFY(rows.first().isSystem());
        // The system row names the system's language in its own tongue, labelled in the shown one.
        QCOMPARE(rows.first().text, QStringLiteral("Sistem Dili (Deutsch)"));
        QCOMPARE(rows.at(1).language, PelkLanguage::sortedCases().first());
        QCOMPARE(rows.at(rowOf(state, PelkLanguage::tr)).text, QStringLiteral("Türkçe (Turkish)"));
        QCOMPARE(rows.at(rowOf(state, PelkLanguage::en)).text, QStringLiteral("English"));
        QCOMPARE(state.checkedIndex(), rowOf(state, PelkLanguage::tr));
        // Counts the marks in the rows themselves, since checkedIndex() alone wouldn't show a
        // second one.
        int checked = 0;
        for (const PelkLanguageRow &row : rows)
            checked += row.checked ? 1 : 0;
        QCOMPARE(checked, 1);

        // The same facts read through the model's roles, which is how a view gets them.
        const QModelIndex trIndex = state.rows()->index(rowOf(state, PelkLanguage::tr));
        QCOMPARE(trIndex.data(PelkLanguageRowModel::CodeRole).toString(), QStringLiteral("tr"));
        QCOMPARE(trIndex.data(PelkLanguageRowModel::CheckedRole).toBool(), true);
        QCOMPARE(state.rows()->index(0).data(PelkLanguageRowModel::CodeRole).toString(), QStringLiteral("system"));
        QCOMPARE(state.shortCode(), QStringLiteral("TR"));
        QCOMPARE(state.resolvedTitle(), QStringLiteral("Dil"));
        // A screen reader hears the language chosen, without the marks
        // that keep its direction on screen.
        QCOMPARE(state.accessibleName(), QStringLiteral("Dil: Türkçe (Turkish)"));
        // A title set by the host replaces the translated default "Dil", and the accessible name
        // follows it.
        state.setTitle(QStringLiteral("Interface"));
        QCOMPARE(state.resolvedTitle(), QStringLiteral("Interface"));
        QCOMPARE(state.accessibleName(), QStringLiteral("Interface: Türkçe (Turkish)"));
    }

    void rowTextReadsLeftToRight_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // First strong isolate and pop directional isolate. Text between them doesn't count
        // towards the direction of the whole row, so in the Arabic row the first letter that
        // counts is the "A" of "(Arabic)".
        const QChar fsi(0x2068), pdi(0x2069);
        QTest::newRow("ar") << "ar" << (fsi + QStringLiteral("العربية") + pdi + QStringLiteral(" (Arabic)"));
        QTest::newRow("fa") << "fa" << (fsi + QStringLiteral("فارسی") + pdi + QStringLiteral(" (Persian)"));
        QTest::newRow("he") << "he" << (fsi + QStringLiteral("עברית") + pdi + QStringLiteral(" (Hebrew)"));
        QTest::newRow("tr") << "tr" << QStringLiteral("Türkçe (Turkish)");
        QTest::newRow("en") << "en" << QStringLiteral("English");
    }
    void rowTextReadsLeftToRight()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        // fromRaw() returns an optional; dereferencing it relies on every code in the table being
        // a known language.
        const PelkLanguage language = *PelkLanguage::fromRaw(code);
        QCOMPARE(PelkLanguageRows::rowText(language), text);
        // The row's direction comes from its English part, like every other row's.
        QVERIFY(!PelkLanguageRows::rowText(language).isRightToLeft());
        // The built list must carry the same text as rowText(), marks included.
        const auto rows = PelkLanguageRows::build(PelkLanguage::en, true);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const PelkLanguageRow &r) { return r.language == language; });
        QVERIFY(row != rows.end());
        QCOMPARE(row->text, text);
        // Following an Arabic system, the system row keeps its label first.
        m_preferred = {code};
        // With the system language now right-to-left, its name stands in brackets after the
        // English label and must not turn the row round.
        QVERIFY(!PelkLanguageRows::systemRowText(PelkLanguage::en).isRightToLeft());
        QVERIFY(PelkLanguageRows::systemRowText(PelkLanguage::en).startsWith(QStringLiteral("System Language (")));
    }

    void followingChecksOnlyTheSystemRow()
    {
        // The system resolves to German and the host shows German: still only the system row.
        store(QStringLiteral("system"));
        PelkLanguagePickerState state;
        state.setLanguage(PelkLanguage::de);
        const auto &rows = state.rows()->rows();
        QVERIFY(rows.first().checked);
        // German is both the shown language and what the system resolves to, yet its own row stays
        // unmarked.
        QVERIFY(!rows.at(rowOf(state, PelkLanguage::de)).checked);
        QCOMPARE(state.checkedIndex(), 0);
    }

    void noSupportedSystemLanguageMeansEnglish()
    {
        // Neither code is a supported language, so resolving the system language falls back to
        // English.
        m_preferred = {QStringLiteral("xx-YY"), QStringLiteral("qq")};
        // Starts from an explicit language, so that following the system at the end is the result
        // of choose(0).
        store(QStringLiteral("de"));
        PelkLanguagePickerState state;
        state.setLanguage(PelkLanguage::en);
        QCOMPARE(state.rows()->rows().first().text, QStringLiteral("System Language (English)"));
        QStringList received;
        state.setOnSelect([&](PelkLanguage l) { received << l.rawValue(); });
        state.choose(0);
        // The callback gets the language that the choice resolves to, while the settings keep the
        // word "system".
        QCOMPARE(received, QStringList{QStringLiteral("en")});
        QCOMPARE(stored(), QStringLiteral("system"));
        QVERIFY(state.isFollowingSystem());
    }

    void systemChoiceSurvivesTheHostsSetCurrent()
    {
        store(QStringLiteral("tr"));
        PelkLanguagePickerState state;
        QSignalSpy selected(&state, &PelkLanguagePickerState::selected);
        // The host applies what it receives, as the application does.
        state.setOnSelect([](PelkLanguage l) { PelkLanguage::setCurrent(l); });
        // The callback sets the resolved language, German, as current while the choice is being
        // handled. The stored value must still be "system" afterwards, not "de", or following the
        // system would end at once.
        state.choose(0);
        QCOMPARE(stored(), QStringLiteral("system"));
        QCOMPARE(selected.size(), 1);
        // The signal carries the resolved code, here from the preferred "de-DE".
        QCOMPARE(selected.first().first().toString(), QStringLiteral("de"));

        // A language row stores its own code and ends the following.
        state.choose(rowOf(state, PelkLanguage::fr));
        QCOMPARE(stored(), QStringLiteral("fr"));
        QVERIFY(!state.isFollowingSystem());
    }

    void rechoosingTheShownLanguageStillActs()
    {
        store(QStringLiteral("tr"));
        PelkLanguagePickerState state;
        state.setLanguage(PelkLanguage::tr);
        store(QStringLiteral("es")); // changed behind the control's back
        // The spies are created after the setup, so they count only what choose() causes.
        QSignalSpy announced(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange);
        QSignalSpy selected(&state, &PelkLanguagePickerState::selected);
        int callbacks = 0;
        state.setOnSelect([&](PelkLanguage) { ++callbacks; });
        // The state hasn't been synced, so Turkish is still its checked row. Choosing it again
        // must write "tr" over "es" and announce the choice once through each of the three ways,
        // rather than return early because nothing seems new.
        state.choose(state.checkedIndex());
        QCOMPARE(stored(), QStringLiteral("tr"));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(callbacks, 1);
    }

    void syncFromDefaultsAnnouncesOnlyChanges()
    {
        store(QStringLiteral("tr"));
        PelkLanguagePickerState state;
        QSignalSpy flag(&state, &PelkLanguagePickerState::isFollowingSystemChanged);
        QSignalSpy checked(&state, &PelkLanguagePickerState::checkedIndexChanged);
        // The file still holds what the state was built from, so neither signal may fire.
        state.syncFromDefaults();
        QCOMPARE(flag.size(), 0);
        store(QStringLiteral("System"));
        state.syncFromDefaults();
        QCOMPARE(flag.size(), 1);
        // The mark moves from the Turkish row to row 0, which is one change.
        QCOMPARE(checked.size(), 1);
        QVERIFY(state.isFollowingSystem());
        state.choose(-1); // out of range: nothing
        state.choose(99);
        // The capital S is the proof that both calls wrote nothing: a real choice of the system
        // row stores "system" in lower case.
        QCOMPARE(stored(), QStringLiteral("System"));
    }

    void localeAndDirection_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("localeName");
        // A bare language code gets a territory from the locale, so "ar" comes back as "ar_EG"; a
        // code that already names one, such as "pt-BR", keeps it.
        QTest::newRow("ar") << "ar" << true << "ar_EG";
        QTest::newRow("fa") << "fa" << true << "fa_IR";
        QTest::newRow("he") << "he" << true << "he_IL";
        QTest::newRow("tr") << "tr" << false << "tr_TR";
        QTest::newRow("pt-BR") << "pt-BR" << false << "pt_BR";
        QTest::newRow("unknown code") << "xx" << false << "en_US";
    }
    void localeAndDirection()
    {
        QFETCH(QString, code);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, localeName);
        QCOMPARE(PelkLocaleEnvironment::isRightToLeft(code), rightToLeft);
        QCOMPARE(PelkLocaleEnvironment::localeFor(code).name(), localeName);
        // The unknown code has no PelkLanguage, so this check is skipped for it.
        if (const auto language = PelkLanguage::fromRaw(code))
            QCOMPARE(PelkLanguageRows::layoutDirection(*language) == Qt::RightToLeft, language->isRTL());
    }

    void controlsOnScreen()
    {
        store(QStringLiteral("system"));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkLanguagePicker.qml")),
                                                QStringLiteral("language-picker"), {}, QSize(320, 470), {"en", "tr"},
                                                // Open, so the screenshot shows the rows.
                                                [](QQuickItem *root, QQuickWindow *) {
                                                    root->setPosition(QPointF(12, 12));
                                                    QMetaObject::invokeMethod(root, "openList");
                                                }}));
        store(QStringLiteral("tr"));
        // Arabic is added for this control to show it mirrored as well.
        PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkLanguageMenuButton.qml")),
                                                QStringLiteral("language-menu-button"), {}, QSize(320, 470), {"en", "tr", "ar"},
                                                [](QQuickItem *root, QQuickWindow *) {
                                                    // The button at its own size, its menu below it.
                                                    root->setSize(QSizeF(root->implicitWidth(), root->implicitHeight()));
                                                    // In a right-to-left language the button sits 12 px
                                                    // from the right edge of the 320 px view, otherwise
                                                    // 12 px from the left. A button 60 px wide would be
                                                    // placed at x = 248 when mirrored. The width must be
                                                    // set before this line, which uses it.
                                                    root->setPosition(QPointF(root->property("pickerState").value<QObject *>()->property("rightToLeft").toBool() ? 320 - root->width() - 12 : 12, 12));
                                                    QMetaObject::invokeMethod(root, "openMenu");
                                                }}));
    }
};

QTEST_MAIN(LanguagePickerTest)
#include "tst_language_picker.moc"
