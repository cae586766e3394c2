// Interface languages: the language table, tag matching, the current language
// from the stored choice and the system's preferences, storing the choice
// (with the follow-system suppression), the change signal and JSON decoding.

#include "TestSupport.h"
#include "localization/PelkLanguage.h"
#include "localization/PelkLanguageNotifier.h"
#include "localization/PelkSettingsWriter.h"
#include "localization/PelkUserDefaults.h"
#include "localization/PelkLanguageSelection.h"
#include "localization/PelkLocalizationStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An absent result becomes an empty string, so a data row can say "no match" with "" and the test
// still compares plain strings.
QString codeOf(const std::optional<PelkLanguage> &l)
{
    return l ? l->rawValue() : QString();
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so a test may
// change the stored choice, the preferred list or the environment without putting them back.
// Members are built in declaration order, which is why m_home has to stay first.
class LanguageTest : public QObject {
    Q_OBJECT
private:
    // Before any settings object or data folder is used.
    PelkTest::TempHome m_home;
    // One folder serves the whole run. init() deletes the settings file inside it instead of
    // making a new folder.
    QTemporaryDir m_dir;
    // Stands in for the system's language list. The callback given to setEnvironment() reads this
    // member when it is called, so assigning to it is enough to change the preferences in the
    // middle of a test.
    QStringList m_preferred;
    QString defaultsFile() const { return m_dir.filePath(QStringLiteral("defaults.conf")); }
    // Puts a raw value in the settings file without going through setCurrent(), so a test can
    // plant blanks, odd case or unknown codes. An invalid QVariant removes the key, which is how
    // the "nothing stored" rows are set up.
    void store(const QVariant &value)
    {
        // What the app gave its settings writer lands first, not after this.
        PelkSettingsWriter::shared().flush();
        QSettings s(defaultsFile(), QSettings::IniFormat);
        if (value.isValid())
            s.setValue(QLatin1String(PelkLanguage::defaultsKey), value);
        else
            s.remove(QLatin1String(PelkLanguage::defaultsKey));
        // The write above went past PelkUserDefaults, so what it had read earlier must be dropped
        // before the next query.
        PelkUserDefaults::forgetReadValues();
    }
    // Reads the file with its own QSettings object, so a test sees what was really stored and not
    // what PelkLanguage reports. Without the flush a choice still waiting in the writer would be
    // missed.
    QVariant stored() const
    {
        PelkSettingsWriter::shared().flush();
        return QSettings(defaultsFile(), QSettings::IniFormat).value(QLatin1String(PelkLanguage::defaultsKey));
    }

private Q_SLOTS:
    void init();
    void languageTable();
    void displayAndShortCodes_data();
    void displayAndShortCodes();
    void matchTags_data();
    void matchTags();
    void currentLanguage_data();
    void currentLanguage();
    void choosingStoresAndAnnounces();
    void followSystemHostKeepsSystemStored();
    void choosingWarmsTheCatalogue();
    void standardDefaultsFile();
    void decodeFromJson_data();
    void decodeFromJson();
};

// Gives each test and row the same start: nothing stored and en-US preferred. A _data function
// runs before init(), so a preference list set there is gone again by the time its rows run.
void LanguageTest::init()
{
    QVERIFY(m_dir.isValid());
    // The result is ignored because there may be no file yet, and remove() then returns false.
    QFile::remove(defaultsFile());
    m_preferred = {QStringLiteral("en-US")};
    // Set again each time because standardDefaultsFile() replaces the environment with one that
    // has no file path. The callback captures this, so it must not be called once the test object
    // is gone.
    PelkLanguage::setEnvironment({defaultsFile(), [this] { return m_preferred; }});
}

void LanguageTest::languageTable()
{
    const QList<PelkLanguage> all = PelkLanguage::allCases();
    // The number of languages is checked three times in this test: the list, the distinct codes
    // and the sorted list. Adding a language means changing each of them, and perhaps the first
    // and last entries too.
    QCOMPARE(all.size(), 37);
    QCOMPARE(all.first(), PelkLanguage::ar);
    QCOMPARE(all.last(), PelkLanguage::zhHant);
    // A set swallows duplicates, so a final size of 37 proves that no two languages share a code.
    QSet<QString> codes;
    for (PelkLanguage l : all) {
        codes.insert(l.rawValue());
        QCOMPARE(PelkLanguage::fromRaw(l.rawValue()), std::optional<PelkLanguage>(l));
        // Compares both ways: the three named languages must be right to left, and a language
        // outside them must not be.
        QCOMPARE(l.isRTL(), l == PelkLanguage::ar || l == PelkLanguage::fa || l == PelkLanguage::he);
        QCOMPARE(l.locale().name().isEmpty(), false);
    }
    QCOMPARE(codes.size(), 37);
    // Exact and case-sensitive.
    QVERIFY(!PelkLanguage::fromRaw(u"pt-br"));
    QVERIFY(!PelkLanguage::fromRaw(u"DE"));
    // A regional variant falls back to its sibling, pt-PT to pt-BR and zh-Hant to zh-Hans. The
    // sibling itself has no parent, so these chains end after one step.
    QCOMPARE(PelkLanguage(PelkLanguage::ptPT).fallbackParent(), std::optional<PelkLanguage>(PelkLanguage::ptBR));
    QCOMPARE(PelkLanguage(PelkLanguage::zhHant).fallbackParent(), std::optional<PelkLanguage>(PelkLanguage::zhHans));
    QVERIFY(!PelkLanguage(PelkLanguage::ptBR).fallbackParent());
    QVERIFY(!PelkLanguage(PelkLanguage::de).fallbackParent());
    QCOMPARE(PelkLanguage(PelkLanguage::nb).nativeName(), QStringLiteral("Norsk Bokmål"));

    QStringList sorted;
    for (PelkLanguage l : PelkLanguage::sortedCases())
        sorted.append(l.englishName());
    QCOMPARE(sorted.size(), 37);
    // The order follows the English names, not the codes, so Simplified Chinese comes before
    // Traditional and both come before Croatian. With 37 entries, mid(34) further down is the last
    // three.
    QCOMPARE(sorted.mid(0, 8), (QStringList{"Arabic", "Azerbaijani", "Bulgarian", "Catalan", "Chinese (Simplified)",
                                             "Chinese (Traditional)", "Croatian", "Czech"}));
    QCOMPARE(sorted.mid(34), (QStringList{"Turkish", "Ukrainian", "Vietnamese"}));
}

// The display name is the native name with the English name in brackets, except for English, where
// both are the same and the name appears once. The short code is the language part in capitals.
// One variant of each pair keeps the bare form (PT, ZH) and the other needs a longer one (PT-PT,
// ZH-TW) to stay distinct.
void LanguageTest::displayAndShortCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("shortCode");
    QTest::newRow("en") << "en" << "English" << "EN";
    QTest::newRow("tr") << "tr" << "Türkçe (Turkish)" << "TR";
    QTest::newRow("de") << "de" << "Deutsch (German)" << "DE";
    QTest::newRow("pt-BR") << "pt-BR" << "Português (Brasil) (Portuguese (Brazil))" << "PT";
    QTest::newRow("pt-PT") << "pt-PT" << "Português (Portugal) (Portuguese (Portugal))" << "PT-PT";
    QTest::newRow("zh-Hans") << "zh-Hans" << "简体中文 (Chinese (Simplified))" << "ZH";
    QTest::newRow("zh-Hant") << "zh-Hant" << "繁體中文 (Chinese (Traditional))" << "ZH-TW";
    QTest::newRow("nb") << "nb" << "Norsk Bokmål (Norwegian Bokmål)" << "NB";
}

void LanguageTest::displayAndShortCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, displayName);
    QFETCH(QString, shortCode);
    // The optional is dereferenced directly, so the rows must use exact codes from the table.
    const PelkLanguage l = *PelkLanguage::fromRaw(code);
    QCOMPARE(l.displayName(), displayName);
    QCOMPARE(l.shortCode(), shortCode);
}

// Matching ignores case and surrounding blanks and takes an underscore for a hyphen, so "en_US",
// "EN" and " en-GB\n" all give en. A region the table does not have is dropped, as in de-AT to de.
void LanguageTest::matchTags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected"); // empty: no match
    QTest::newRow("en_US") << "en_US" << "en";
    QTest::newRow("EN") << "EN" << "en";
    QTest::newRow("padded en-GB") << " en-GB\n" << "en";
    QTest::newRow("pt_PT") << "pt_PT" << "pt-PT";
    QTest::newRow("PT-pt") << "PT-pt" << "pt-PT";
    // Portuguese goes to pt-BR unless the region is PT, so the bare tag and pt-AO both land there.
    QTest::newRow("pt") << "pt" << "pt-BR";
    QTest::newRow("pt-AO") << "pt-AO" << "pt-BR";
    QTest::newRow("pt-br") << "pt-br" << "pt-BR";
    QTest::newRow("zh") << "zh" << "zh-Hans";
    QTest::newRow("zh-CN") << "zh-CN" << "zh-Hans";
    QTest::newRow("zh-SG") << "zh-SG" << "zh-Hans";
    QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << "zh-Hans";
    // Without a script the region decides: TW, HK and MO mean Traditional, while CN, SG and the
    // bare zh above mean Simplified.
    QTest::newRow("zh-TW") << "zh-TW" << "zh-Hant";
    QTest::newRow("zh-HK") << "zh-HK" << "zh-Hant";
    QTest::newRow("zh-MO") << "zh-MO" << "zh-Hant";
    QTest::newRow("zh-hant") << "zh-hant" << "zh-Hant";
    // A script in the tag beats the region: CN alone would give zh-Hans.
    QTest::newRow("zh-Hant-CN") << "zh-Hant-CN" << "zh-Hant";
    // Both no and nn are served by nb, the Norwegian entry in the table.
    QTest::newRow("no") << "no" << "nb";
    QTest::newRow("nn-NO") << "nn-NO" << "nb";
    QTest::newRow("nb-NO") << "nb-NO" << "nb";
    // iw and in are the old ISO codes for Hebrew and Indonesian, and some systems still report
    // them.
    QTest::newRow("iw-IL") << "iw-IL" << "he";
    QTest::newRow("in-ID") << "in-ID" << "id";
    QTest::newRow("de-AT") << "de-AT" << "de";
    // The empty piece before the dash is skipped and does not count as the language.
    QTest::newRow("leading dash") << "-fr-CA" << "fr";
    // The script alone is not enough. The language part is yue, not zh, so Hant does not lead to
    // zh-Hant.
    QTest::newRow("yue-Hant-HK") << "yue-Hant-HK" << "";
    QTest::newRow("sr-Latn") << "sr-Latn" << "";
    // The whole language part has to match: fil must not be taken for fi, which is a language of
    // the table.
    QTest::newRow("fil") << "fil" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << " \t\n" << "";
    QTest::newRow("zhx is not Chinese") << "zhx" << "";
}

void LanguageTest::matchTags()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QCOMPARE(codeOf(PelkLanguage::match(tag)), expected);
}

void LanguageTest::currentLanguage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("following");
    QTest::addColumn<QString>("storedCode");
    // Serbian is not in the table, so the search has to move on to de-AT, and fr-FR must not be
    // reached.
    const QStringList serbianFirst{"sr-RS", "de-AT", "fr-FR"};
    QTest::newRow("nothing stored, first match wins") << QVariant() << serbianFirst << "de" << true << "system";
    // When no preferred language is known, and also when the list is empty, the result is English.
    QTest::newRow("nothing matches") << QVariant() << QStringList{"sr-RS", "fil"} << "en" << true << "system";
    QTest::newRow("no preferences") << QVariant() << QStringList{} << "en" << true << "system";
    // The word is recognised without regard to case or blanks. The stored code comes back trimmed
    // but otherwise as written, "System", while a missing or blank value is reported as "system".
    QTest::newRow("System with blanks") << QVariant(" System \n") << serbianFirst << "de" << true << "System";
    QTest::newRow("blank") << QVariant("   ") << serbianFirst << "de" << true << "system";
    QTest::newRow("explicit") << QVariant("fr") << serbianFirst << "fr" << false << "fr";
    // The value resolves by tag matching, but the stored code is still reported as it was written.
    QTest::newRow("explicit as a tag") << QVariant("pt_PT") << serbianFirst << "pt-PT" << false << "pt_PT";
    // An unknown code resolves through the system list, yet it does not count as following the
    // system. isFollowingSystem() goes by the stored text, not by how the language was found.
    QTest::newRow("unknown code") << QVariant("xx") << serbianFirst << "de" << false << "xx";
}

void LanguageTest::currentLanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, preferred);
    QFETCH(QString, current);
    QFETCH(bool, following);
    QFETCH(QString, storedCode);
    store(stored);
    m_preferred = preferred;
    QCOMPARE(PelkLanguage::current().rawValue(), current);
    QCOMPARE(PelkLanguage::isFollowingSystem(), following);
    QCOMPARE(PelkLanguage::storedPreferenceCode(), storedCode);
    const PelkLanguageSelection selection = PelkLanguageSelection::current();
    QCOMPARE(selection.isSystem(), following);
    QCOMPARE(selection.resolvedLanguage().rawValue(), current);
    // Nothing is cached: a new preference list shows at once.
    m_preferred = QStringList{"ja-JP"};
    // Rows that do not follow the system are left out, since an explicit fr must not change with
    // the list.
    if (following)
        QCOMPARE(PelkLanguage::current(), PelkLanguage::ja);
}

void LanguageTest::choosingStoresAndAnnounces()
{
    QSignalSpy spy(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange);
    PelkLanguage::setCurrent(PelkLanguage::tr);
    QCOMPARE(stored().toString(), QStringLiteral("tr"));
    QCOMPARE(PelkLanguage::current(), PelkLanguage::tr);
    PelkLanguage::setCurrent(PelkLanguage::tr); // announced again, unchanged
    // Changed before following the system, so the third signal must carry de. With the list from
    // init() it would be en.
    m_preferred = {QStringLiteral("de-CH")};
    PelkLanguage::setFollowSystem();
    // Following the system is stored as a word of its own, and the key is not removed.
    QCOMPARE(stored().toString(), QStringLiteral("system"));
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).value<PelkLanguage>(), PelkLanguage::tr);
    QCOMPARE(spy.at(1).at(0).value<PelkLanguage>(), PelkLanguage::tr);
    QCOMPARE(spy.at(2).at(0).value<PelkLanguage>(), PelkLanguage::de);
    QCOMPARE(PelkLanguageSelection::current(), PelkLanguageSelection::system());
    // An explicit de and the system choice differ even while the system resolves to de. Equal
    // selections must hash alike to work as keys in Qt's hash containers.
    QVERIFY(PelkLanguageSelection::explicitly(PelkLanguage::de) != PelkLanguageSelection::system());
    QCOMPARE(qHash(PelkLanguageSelection::explicitly(PelkLanguage::de)),
             qHash(PelkLanguageSelection::explicitly(PelkLanguage::de)));
}

void LanguageTest::followSystemHostKeepsSystemStored()
{
    // Starting from an explicit fr makes the check for "system" below meaningful: the value must
    // have been written during the call.
    store(QStringLiteral("fr"));
    m_preferred = {QStringLiteral("it-IT")};
    QSignalSpy spy(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange);
    PelkLanguage::applyFollowSystem([] {
        PelkLanguage::setCurrent(PelkLanguage::systemResolved());
        // Nesting: storing resumes only when the outermost call ends.
        PelkLanguage::applyFollowSystem([] { PelkLanguage::setCurrent(PelkLanguage::it); });
        // Runs after the inner call has returned but still inside the outer one. Had the inner
        // call switched storing back on, the file would now say es.
        PelkLanguage::setCurrent(PelkLanguage::es);
    });
    QCOMPARE(stored().toString(), QStringLiteral("system"));
    // Suppression stops the storing, not the signal. The three setCurrent() calls account for
    // three signals, which leaves two for the two applyFollowSystem() calls. The es signal is the
    // last, so nothing is announced when the outer call ends.
    QCOMPARE(spy.size(), 5);
    QCOMPARE(spy.at(4).at(0).value<PelkLanguage>(), PelkLanguage::es);
    QVERIFY(PelkLanguage::isFollowingSystem());
    // Outside, choosing stores again.
    PelkLanguage::setCurrent(PelkLanguage::es);
    QCOMPARE(stored().toString(), QStringLiteral("es"));
}

void LanguageTest::choosingWarmsTheCatalogue()
{
    const QString folder = PelkLocalizationStore::sharedSuiteLocalizationsDirectory();
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/da.json");
    {
        // The inner scope closes the file, so its content is on disk before setCurrent() reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"Save": "Gem"})");
    }
    PelkLanguage::setCurrent(PelkLanguage::da);
    QVERIFY(QFile::remove(file));
    // Read at the change, so the removal is not seen until a reload.
    QCOMPARE(pelkText(QStringLiteral("Save"), QStringLiteral("Kaydet"), PelkLanguage::da), QStringLiteral("Gem"));
    PelkLocalizationStore::shared().reloadCatalogs();
    // With the catalogue gone the text falls back to the English key, not to the Turkish argument.
    QCOMPARE(pelkText(QStringLiteral("Save"), QStringLiteral("Kaydet"), PelkLanguage::da), QStringLiteral("Save"));
}

void LanguageTest::standardDefaultsFile()
{
    // Without an installed file the choice goes to the program's own settings
    // file in the suite's configuration folder.
    PelkLanguage::setEnvironment({QString(), [this] { return m_preferred; }});
    PelkLanguage::setCurrent(PelkLanguage::ko);
    // Read back at once, before the settings writer has been to the disk.
    QCOMPARE(PelkLanguage::current(), PelkLanguage::ko);
    PelkSettingsWriter::shared().flush();
    // The file is named after the application name, which Qt takes from the executable when none
    // is set.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/QuespoOn/") + QCoreApplication::applicationName() + QStringLiteral(".conf");
    QVERIFY2(QFile::exists(expected), qPrintable(expected));
    QCOMPARE(QSettings(expected, QSettings::IniFormat).value(QLatin1String(PelkLanguage::defaultsKey)).toString(),
             QStringLiteral("ko"));
    QCOMPARE(PelkLanguage::current(), PelkLanguage::ko);
}

void LanguageTest::decodeFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    m_preferred = {QStringLiteral("fi-FI")};
    QTest::newRow("code") << QByteArray(R"("pt-BR")") << "pt-BR";
    // The tag is matched and then written back in table form, so "zh_TW" goes out as "zh-Hant".
    QTest::newRow("tag") << QByteArray(R"("zh_TW")") << "zh-Hant";
    QTest::newRow("blanks") << QByteArray(R"("   ")") << "fi";
    QTest::newRow("system") << QByteArray(R"("System")") << "fi";
    QTest::newRow("unknown") << QByteArray(R"("xx-YY")") << "fi";
    // A value that is not a string does not fail the decoding. Like null or an unknown code, it
    // gives the system's language.
    QTest::newRow("number") << QByteArray("42") << "fi";
    QTest::newRow("null") << QByteArray("null") << "fi";
}

void LanguageTest::decodeFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // init() has put en-US back since the data function ran, so the list is set here for the row.
    // A result of fi then proves that the system list was used, as the last resort would be en.
    m_preferred = {QStringLiteral("fi-FI")};
    Json::Document doc;
    QVERIFY(doc.parse(json));
    const PelkLanguage l = PelkLanguage::fromJson(doc.root());
    QCOMPARE(l.rawValue(), expected);
    // Writing gives the resolved code, never the word that was read: "System" comes back out as
    // "fi".
    QCOMPARE(QByteArray::fromStdString(Json::write(l.toJson(), Json::compact())), '"' + expected.toUtf8() + '"');
}

QTEST_GUILESS_MAIN(LanguageTest)
#include "tst_language.moc"
