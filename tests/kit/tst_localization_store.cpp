// Text resolution and language catalogues: resolution order and fallbacks,
// custom overrides, per-key merge across folders, compressed-then-plain
// files, the pack and flat forms, templates and the catalogue cache.

#include "TestSupport.h"
#include "localization/CompiledTemplate.h"
#include "localization/LoadedLanguageCatalog.h"
#include "localization/PelkLocalizationPack.h"
#include "localization/PelkLocalizationStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Writes the bytes as the whole content of the file, creating parent folders first and replacing
// what was there, so a test can change a catalogue by calling this again. The QFile closes when
// the function returns, so the data is on disk before the next lookup.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY2 returns only from this helper: a failed open is recorded as a test failure, but the
    // calling test goes on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

// An LZFSE stream holding the bytes in one uncompressed block.
QByteArray storedLZFSE(const QByteArray &bytes)
{
    // Layout: the magic "bvx-", the raw size as four little-endian bytes, the bytes themselves,
    // then the end marker "bvx$". For "{}" the size bytes are 02 00 00 00 and the stream is 4 + 4
    // + 2 + 4 = 14 bytes long.
    QByteArray out("bvx-");
    const uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xff));
    return out + bytes + "bvx$";
}

QByteArray lzfseFixture(const char *name)
{
    return PelkTest::readFile(PelkTest::sharedFixture(QStringLiteral("lzfse/") + QLatin1String(name)));
}

// One English and Turkish pair for many tests. The English text is both the lookup key in a
// catalogue and the result when nothing matches.
const QString save = QStringLiteral("Save");
const QString kaydet = QStringLiteral("Kaydet");

} // namespace

// Each private slot is one test; a slot named with _data fills the table for the slot of the same
// name, which then runs once per row. Most tests build their own PelkLocalizationStore over
// temporary folders, while pelkText goes through the shared store, whose state outlives a test and
// is reset in cleanup().
class LocalizationStoreTest : public QObject {
    Q_OBJECT
private:
    // Must be in place before any test touches the suite folder, since cleanup() deletes that
    // folder recursively. As a member it is constructed with the test object and lasts for the
    // whole run.
    PelkTest::TempHome m_home;

private Q_SLOTS:
    void cleanup();
    void resolutionOrder_data();
    void resolutionOrder();
    void englishAndTurkishShareTheCallersText();
    void overrides();
    void loadJSONPackForms_data();
    void loadJSONPackForms();
    void foldersMergePerKey();
    void compressedThenPlain_data();
    void compressedThenPlain();
    void emptyObjectStopsTheFolder();
    void templates_data();
    void templates();
    void templateCompilationAndBuckets();
    void registeringAFolderReloads();
    void packRoundTrip();
    void concurrentLookups();
};

// Qt Test calls this after every test function and every data row, also after a failed one, so
// nothing written to the suite folder reaches the next run.
void LocalizationStoreTest::cleanup()
{
    // The Custom folder lies inside this one and goes with it. Removing the files is not enough
    // for the shared store, which may still hold catalogues read from them; the reload below drops
    // those.
    QDir(PelkLocalizationStore::sharedSuiteLocalizationsDirectory()).removeRecursively();
    PelkLocalizationStore::shared().clearCustomPack();
    PelkLocalizationStore::shared().reloadCatalogs();
}

void LocalizationStoreTest::resolutionOrder_data()
{
    // Columns have to be declared before the first row, and the values of a row follow in the same
    // order. The names and types must match the QFETCH calls in resolutionOrder().
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key"); // empty: no key
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English is the call's") << "en" << "" << "Save" << "Kaydet" << "Save";
    QTest::newRow("Turkish is the call's") << "tr" << "" << "Save" << "Kaydet" << "Kaydet";
    QTest::newRow("empty Turkish shows English") << "tr" << "" << "Save" << "" << "Save";
    QTest::newRow("catalogue by English text") << "de" << "" << "Save" << "Kaydet" << "Speichern";
    // de.json holds both "menu.save" and "Save", so the result shows which lookup came first:
    // "Sichern" by key, "Speichern" by English text.
    QTest::newRow("key beats English text") << "de" << "menu.save" << "Save" << "Kaydet" << "Sichern";
    QTest::newRow("unknown key, English text") << "de" << "menu.none" << "Save" << "Kaydet" << "Speichern";
    QTest::newRow("not in the catalogue") << "de" << "" << "Quit" << "Çık" << "Quit";
    QTest::newRow("pt-PT falls back to pt-BR") << "pt-PT" << "" << "Save" << "Kaydet" << "Salvar";
    // pt-PT.json has only "Cancel" and pt-BR.json only "Save". Together with the row above, this
    // shows that the fallback works entry by entry: having a catalogue of its own does not cut
    // pt-PT off from pt-BR.
    QTest::newRow("pt-PT's own entry first") << "pt-PT" << "" << "Cancel" << "İptal" << "Cancelar (PT)";
    QTest::newRow("pt-BR never uses pt-PT") << "pt-BR" << "" << "Cancel" << "İptal" << "Cancel";
    QTest::newRow("zh-Hant falls back to zh-Hans") << "zh-Hant" << "" << "Save" << "Kaydet" << "保存";
    QTest::newRow("no catalogue at all") << "fr" << "" << "Save" << "Kaydet" << "Save";
}

void LocalizationStoreTest::resolutionOrder()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, en);
    QFETCH(QString, tr);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    writeFile(dir.filePath("de.json"), R"({"Save": "Speichern", "menu.save": "Sichern"})");
    writeFile(dir.filePath("pt-BR.json"), R"({"Save": "Salvar"})");
    writeFile(dir.filePath("pt-PT.json"), R"j({"Cancel": "Cancelar (PT)"})j");
    writeFile(dir.filePath("zh-Hans.json"), R"({"Save": "保存"})");
    // Never read: English and Turkish come from the call site.
    writeFile(dir.filePath("en.json"), R"({"Save": "wrong"})");
    // Both the English and the Turkish text are keys here, so a lookup by either one would show up
    // as "wrong".
    writeFile(dir.filePath("tr.json"), R"({"Save": "wrong", "Kaydet": "wrong"})");
    PelkLocalizationStore store({dir.path()});
    // The result is dereferenced unchecked, so every code in the table must be one that fromRaw
    // accepts.
    const PelkLanguage l = *PelkLanguage::fromRaw(language);
    // An empty key column selects resolve() with a null key; otherwise string() is called with the
    // key, so both entry points share one table.
    const QString result = key.isEmpty() ? store.resolve(nullptr, en, tr, l) : store.string(key, en, tr, l);
    QCOMPARE(result, expected);
}

void LocalizationStoreTest::englishAndTurkishShareTheCallersText()
{
    // The common case hands back the caller's own string: no copy, no catalogue.
    const QString en = QStringLiteral("Board");
    // The buffer addresses are compared, not the characters: a result with equal text in a buffer
    // of its own would fail. The last check passes a null Turkish string and expects the English
    // buffer back.
    const QString tr = QString::fromUtf8("Pano");
    QCOMPARE(pelkText(en, tr, PelkLanguage::en).constData(), en.constData());
    QCOMPARE(pelkText(en, tr, PelkLanguage::tr).constData(), tr.constData());
    QCOMPARE(pelkText(en, QString(), PelkLanguage::tr).constData(), en.constData());
}

// Loads a custom pack over a German catalogue, then checks in turn that overrides win, that three
// kinds of failed load leave them alone, and that clearing them brings the normal resolution back.
void LocalizationStoreTest::overrides()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("de.json"), R"({"Save": "Speichern"})");
    writeFile(dir.filePath("custom.json"), R"({"Save": "Keep", "Open": "", "menu.quit": "Leave"})");
    PelkLocalizationStore store({dir.path()});
    // loadJSONPack returns an error or nothing, so std::nullopt means success.
    QCOMPARE(store.loadJSONPack(dir.filePath("custom.json")), std::nullopt);
    // English and Turkish skip the catalogues but not the overrides, and Japanese has no catalogue
    // here at all; all four languages give "Keep".
    for (PelkLanguage l : {PelkLanguage::en, PelkLanguage::tr, PelkLanguage::de, PelkLanguage::ja})
        QCOMPARE(store.resolve(nullptr, save, kaydet, l), QStringLiteral("Keep"));
    // An empty override counts as absent.
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Open"), QStringLiteral("Aç"), PelkLanguage::tr), QStringLiteral("Aç"));
    // By key first, then by English text.
    QCOMPARE(store.string(QStringLiteral("menu.quit"), QStringLiteral("Quit"), QStringLiteral("Çık"), PelkLanguage::en),
             QStringLiteral("Leave"));
    // "menu.other" is not in the pack, so the English text "Save" is tried next and its override
    // beats the Turkish text of the call.
    QCOMPARE(store.string(QStringLiteral("menu.other"), save, kaydet, PelkLanguage::tr), QStringLiteral("Keep"));

    // A failed load leaves the old overrides in place.
    const auto missing = store.loadJSONPack(dir.filePath("missing.json"));
    // QVERIFY leaves the test when there is no error, so the dereference on the next line is
    // reached only with a value. The same holds for the two checks below.
    QVERIFY(missing);
    QCOMPARE(missing->kind, PelkLocalizationStore::PackError::read);
    writeFile(dir.filePath("broken.json"), "{not json");
    const auto broken = store.loadJSONPack(dir.filePath("broken.json"));
    QVERIFY(broken);
    QCOMPARE(broken->kind, PelkLocalizationStore::PackError::parse);
    // The .lzfse extension sends the bytes through decompression first, so a stream cut short is
    // reported as a decompression error and not as a parse error.
    writeFile(dir.filePath("cut.json.lzfse"), lzfseFixture("truncated.json.lzfse"));
    const auto cut = store.loadJSONPack(dir.filePath("cut.json.lzfse"));
    QVERIFY(cut);
    QCOMPARE(cut->kind, PelkLocalizationStore::PackError::decompression);
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::en), QStringLiteral("Keep"));

    store.clearCustomPack();
    // Clearing removes only the overrides: English is the call's text again, and German comes from
    // de.json in the search folder.
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::en), save);
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("Speichern"));
}

void LocalizationStoreTest::loadJSONPackForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("today"); // what "Today" resolves to in English afterwards
    QTest::newRow("flat") << "pack.json" << QByteArray(R"({"Today": "Heute"})") << "Heute";
    QTest::newRow("pack: strings only, templates unused")
        << "pack.json"
        << QByteArray(R"({"code": "de", "isRTL": false, "strings": {"Today": "Heute"}, "templates": {"{0} Today": "x"}})")
        << "Heute";
    // The fixture is a compressed flat catalogue; the extension is matched in any case.
    QTest::newRow("compressed, upper-case extension") << "pack.json.LZFSE" << lzfseFixture("small.json.lzfse")
                                                      << QString::fromUtf8("Bugün");
}

// Loads each form as a custom pack and looks up the same text in English, where only an override
// can change the result.
void LocalizationStoreTest::loadJSONPackForms()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, today);
    QTemporaryDir dir;
    writeFile(dir.filePath(name), content);
    PelkLocalizationStore store;
    QCOMPARE(store.loadJSONPack(dir.filePath(name)), std::nullopt);
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Today"), QStringLiteral("Bugün"), PelkLanguage::en), today);
    // The second row carries the template "{0} Today", which would turn "5 Today" into "x" if
    // packs loaded as overrides used their templates. Only their exact strings count, so the text
    // comes back unchanged.
    QCOMPARE(store.resolve(nullptr, QStringLiteral("5 Today"), QString(), PelkLanguage::de), QStringLiteral("5 Today"));
}

// The same German catalogue is spread over three folders and merged entry by entry, the earlier
// folder winning. "Save" is missing in the extra folder and comes from Custom, "Open" exists only
// in the suite folder, and "Close" is in all three and comes from the extra one.
void LocalizationStoreTest::foldersMergePerKey()
{
    QTemporaryDir extra;
    const QString suite = PelkLocalizationStore::sharedSuiteLocalizationsDirectory();
    // Checked before anything is written: on failure the test stops here, so no file lands in a
    // suite folder outside the temporary home.
    QVERIFY(suite.startsWith(m_home.dataHome()));
    QCOMPARE(PelkLocalizationStore::customLanguagePacksDirectory(), suite + QStringLiteral("/Custom"));
    writeFile(suite + QStringLiteral("/de.json"), R"({"Save": "Suite", "Open": "Öffnen", "Close": "Schließen"})");
    writeFile(PelkLocalizationStore::customLanguagePacksDirectory() + QStringLiteral("/de.json"),
              R"({"Save": "Custom", "Close": "Zu"})");
    writeFile(extra.filePath("de.json"), R"({"Close": "Extra", "Delete": ""})");
    PelkLocalizationStore store({extra.path()});
    // Folders given to the store come first, then Custom, and the suite folder is last, which
    // leaves the built-in resource folder somewhere between the last two.
    const QStringList dirs = store.candidateDirectories();
    QCOMPARE(dirs.first(), extra.path());
    QCOMPARE(dirs.at(1), PelkLocalizationStore::customLanguagePacksDirectory());
    QCOMPARE(dirs.last(), suite);
    QVERIFY(dirs.contains(QStringLiteral(":/Localizations")));

    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("Custom"));
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Open"), QString(), PelkLanguage::de), QString::fromUtf8("Öffnen"));
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Close"), QString(), PelkLanguage::de), QStringLiteral("Extra"));
    // An empty value in an earlier folder does not hide nothing behind it, and is no translation.
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Delete"), QString(), PelkLanguage::de), QStringLiteral("Delete"));
    // The shared store reads the same folders.
    QCOMPARE(pelkText(save, kaydet, PelkLanguage::de), QStringLiteral("Custom"));
}

void LocalizationStoreTest::compressedThenPlain_data()
{
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("extra");
    const QString bugun = QString::fromUtf8("Bugün");
    // The plain file has "Extra" and the compressed one does not. The expected "Extra" is
    // therefore the untranslated English text; "Mehr" would mean that the plain file had been
    // merged in.
    QTest::newRow("compressed decodes: plain ignored") << lzfseFixture("small.json.lzfse") << bugun << "Extra";
    QTest::newRow("compressed corrupt: plain used") << lzfseFixture("no-end-marker.json.lzfse") << "Plain" << "Mehr";
    // This stream decompresses without error, but an array is no catalogue. Falling back depends
    // on the decoded content too, not just on the decompression.
    QTest::newRow("compressed array: plain used") << storedLZFSE("[1, 2]") << "Plain" << "Mehr";
}

// Both files lie in the same folder, where the compressed one is tried first. The plain one is
// read only if the compressed one gives no usable catalogue.
void LocalizationStoreTest::compressedThenPlain()
{
    QFETCH(QByteArray, compressed);
    QFETCH(QString, today);
    QFETCH(QString, extra);
    QTemporaryDir dir;
    writeFile(dir.filePath("de.json.lzfse"), compressed);
    writeFile(dir.filePath("de.json"), R"({"Today": "Plain", "Extra": "Mehr"})");
    PelkLocalizationStore store({dir.path()});
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Today"), QString(), PelkLanguage::de), today);
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Extra"), QString(), PelkLanguage::de), extra);
}

// Tells an empty catalogue from an unusable one. The first folder yields no entries, the second no
// catalogue, and the search reaches "Third"; a result of "First" would mean that "{}" had been
// taken for a failure.
void LocalizationStoreTest::emptyObjectStopsTheFolder()
{
    QTemporaryDir first, second, third;
    // An empty object is a valid (empty) catalogue: the plain file beside it is not read.
    writeFile(first.filePath("de.json.lzfse"), storedLZFSE("{}"));
    writeFile(first.filePath("de.json"), R"({"Save": "First"})");
    // An array fits neither form and is skipped.
    writeFile(second.filePath("de.json"), "[\"Save\", \"Second\"]");
    writeFile(third.filePath("de.json"), R"({"Save": "Third"})");
    PelkLocalizationStore store({first.path(), second.path(), third.path()});
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("Third"));

    // A pack whose maps are both empty is read again as a flat file (where
    // "code" is one more entry).
    QTemporaryDir fourth;
    // "code" is a valid pack key, so the pack form decodes but finds neither strings nor
    // templates. Without the second reading "Save" would be lost.
    writeFile(fourth.filePath("de.json"), R"({"code": "de", "Save": "Flat"})");
    PelkLocalizationStore flat({fourth.path()});
    QCOMPARE(flat.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("Flat"));
    // A pack key of the wrong type fails the pack form; the flat form still reads it.
    writeFile(fourth.filePath("it.json"), R"({"isRTL": "no", "Save": "Salva"})");
    // The store has already loaded German, but this is its first Italian lookup, so the file
    // written just above is seen without a reload.
    QCOMPARE(flat.resolve(nullptr, save, kaydet, PelkLanguage::it), QStringLiteral("Salva"));
}

void LocalizationStoreTest::templates_data()
{
    QTest::addColumn<QByteArray>("templates");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("expected");
    const QByteArray deleted = R"({"Deleted {0} of {1} files": "{0} von {1} Dateien gelöscht"})";
    // The literals "Deleted ", " of " and " files" cut the text, leaving {0} = "3" and {1} = "12".
    QTest::newRow("two placeholders") << deleted << "Deleted 3 of 12 files" << QString::fromUtf8("3 von 12 Dateien gelöscht");
    // The text between "Deleted " and " of " is empty, and a placeholder needs at least one
    // character, so the English text stays.
    QTest::newRow("empty first value") << deleted << "Deleted  of 3 files" << "Deleted  of 3 files";
    // " of " is cut at its first occurrence after the prefix: {0} is "3" and {1} takes the rest,
    // "5 of 7".
    QTest::newRow("first occurrence cuts, no backtracking")
        << deleted << "Deleted 3 of 5 of 7 files" << QString::fromUtf8("3 von 5 of 7 Dateien gelöscht");
    QTest::newRow("suffix bucket") << QByteArray(R"({"{0} tasks left": "{0} Aufgaben übrig"})") << "3 tasks left"
                                   << QString::fromUtf8("3 Aufgaben übrig");
    QTest::newRow("empty value") << QByteArray(R"({"{0} tasks left": "{0} Aufgaben übrig"})") << " tasks left"
                                 << " tasks left";
    // Placeholders are looked for from {0} upwards, so "{1} of " before {0} is plain literal text.
    // The input has to contain it as written, and {0} becomes "5".
    QTest::newRow("placeholders only in increasing order")
        << QByteArray(R"({"{1} of {0}": "[{0}]"})") << "{1} of 5" << "[5]";
    // Both templates fit. "Open " weighs 5 and "Open " with " now" weighs 9, so the second is
    // tried first; the lighter one would give "A file now".
    QTest::newRow("heavier template first")
        << QByteArray(R"({"Open {0}": "A {0}", "Open {0} now": "B {0}"})") << "Open file now" << "B file";
    // "Sync " and " done" both weigh 5, so weight cannot decide here; the order of the buckets
    // does.
    QTest::newRow("prefix bucket before suffix bucket")
        << QByteArray(R"({"Sync {0}": "P {0}", "{0} done": "S {0}"})") << "Sync all done" << "P all done";
    // "Res{0}" leaves "et" as the value. Had the shorter prefix been tried first, the result would
    // be "two set".
    QTest::newRow("3-character bucket before 2-character bucket")
        << QByteArray(R"({"Re{0}": "two {0}", "Res{0}": "three {0}"})") << "Reset" << "three et";
    QTest::newRow("two-character text: exact strings only") << QByteArray(R"({"Go{0}": "Geh{0}"})") << "Go" << "Go";
    QTest::newRow("target reuses and reorders") << QByteArray(R"j({"Move {0} to {1}": "{1} ← {0} ({1})"})j")
                                                << "Move A to B" << QString::fromUtf8("B ← A (B)");
    // A value that looks like a placeholder stays as it is.
    QTest::newRow("value with braces") << QByteArray(R"({"Move {0} to {1}": "{1} ← {0}"})") << "Move {1} to B"
                                       << QString::fromUtf8("B ← {1}");
    // Characters, not UTF-16 units: "é" written as e + combining accent.
    QTest::newRow("combining marks") << QByteArray("{\"e\xcc\x81t{0}\": \"summer {0}\"}") << QString::fromUtf8("e\xcc\x81t\xc3\xa9")
                                     << QString::fromUtf8("summer \xc3\xa9");
    // The accented letter is two UTF-16 units but one character, so the literal weighs 1 and the
    // template is rejected as too light. Counting units would give 2 and translate the text.
    QTest::newRow("an accented letter weighs one character")
        << QByteArray("{\"e\xcc\x81{0}\": \"summer {0}\"}") << QString::fromUtf8("e\xcc\x81x") << QString::fromUtf8("e\xcc\x81x");
    // The template would also fit, with {0} = "No", and give "No übrig". The exact entry comes
    // from the strings map that templates() writes for every row.
    QTest::newRow("exact string beats template")
        << QByteArray(R"({"{0} tasks left": "{0} übrig"})") << "No tasks left" << "Keine Aufgaben";
}

void LocalizationStoreTest::templates()
{
    QFETCH(QByteArray, templates);
    QFETCH(QString, english);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The row's bytes are pasted in as the value of "templates" and the last brace closes the
    // pack, so each row must supply a complete JSON object.
    writeFile(dir.filePath("de.json"),
              R"({"code": "de", "strings": {"No tasks left": "Keine Aufgaben"}, "templates": )" + templates + "}");
    PelkLocalizationStore store({dir.path()});
    QCOMPARE(store.resolve(nullptr, english, QString(), PelkLanguage::de), expected);
}

// Checks the two steps behind the table above directly: which templates compile and with what
// weight, then how a catalogue files them into buckets by their first or last literal characters.
void LocalizationStoreTest::templateCompilationAndBuckets()
{
    QVERIFY(!CompiledTemplate::compile(QStringLiteral("{0}{1}"), QStringLiteral("x")));    // weight 0
    QVERIFY(!CompiledTemplate::compile(QStringLiteral("No placeholder"), QStringLiteral("x")));
    QVERIFY(!CompiledTemplate::compile(QStringLiteral("a{0}"), QStringLiteral("x")));       // weight 1
    const auto xy = CompiledTemplate::compile(QStringLiteral("x{0}y"), QStringLiteral("z"));
    QVERIFY(xy);
    // The weight is the number of literal characters without the placeholders: "x" and "y" make 2,
    // the lowest weight accepted here.
    QCOMPARE(xy->literalWeight, 2);
    QCOMPARE(xy->sourceLiterals, (QStringList{"x", "y"}));
    const auto deleted = CompiledTemplate::compile(QStringLiteral("Deleted {0} of {1} files"), QStringLiteral("t"));
    QVERIFY(deleted);
    QCOMPARE(deleted->placeholderCount, 2);
    // Two placeholders split the source into three literals. Their spaces count towards the
    // weight: 8 + 4 + 6 = 18.
    QCOMPARE(deleted->sourceLiterals, (QStringList{"Deleted ", " of ", " files"}));
    QCOMPARE(deleted->literalWeight, 18);

    QMap<QString, QString> templates;
    // It weighs enough in total, but its first and last literals have one character each, too
    // short for a bucket. That is why the lookup of "xay" at the end finds nothing.
    templates.insert(QStringLiteral("x{0}y"), QStringLiteral("z"));                   // compiles, never indexed
    templates.insert(QStringLiteral("{0} tasks left"), QStringLiteral("t"));          // suffix "eft"
    templates.insert(QStringLiteral("Re{0}"), QStringLiteral("r"));                   // prefix "Re"
    templates.insert(QStringLiteral("Deleted {0} of {1} files"), QStringLiteral("d")); // prefix "Del"
    templates.insert(QStringLiteral("Delete {0}"), QStringLiteral("e"));              // prefix "Del", lighter
    const LoadedLanguageCatalog catalog({}, templates);
    QCOMPARE(catalog.bySuffix().keys(), QStringList{"eft"});
    // Sorted so that the comparison does not depend on the order in which the keys are returned.
    QStringList prefixes = catalog.byPrefix().keys();
    prefixes.sort();
    QCOMPARE(prefixes, (QStringList{"Del", "Re"}));
    const QList<CompiledTemplate> del = catalog.byPrefix().value(QStringLiteral("Del"));
    QCOMPARE(del.size(), 2);
    // The weights are 18 for "d" and 7 for "e". The QMap orders "Delete {0}" before "Deleted ...",
    // because a space sorts before "d", so the order expected here is by weight and not by key.
    QCOMPARE(del.at(0).targetTemplate, QStringLiteral("d"));
    QCOMPARE(del.at(1).targetTemplate, QStringLiteral("e"));
    QCOMPARE(catalog.lookup(nullptr, QStringLiteral("xay")), std::nullopt);
}

// Follows the cache through a series of file changes. A catalogue, even an empty one, stays as
// first read until a folder is registered or reloadCatalogs() is called; writing a file alone
// changes nothing.
void LocalizationStoreTest::registeringAFolderReloads()
{
    QTemporaryDir a, b;
    writeFile(a.filePath("de.json"), R"({"Save": "A1"})");
    PelkLocalizationStore store;
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), save); // cached as empty
    writeFile(b.filePath("de.json"), R"({"Save": "B"})");
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), save); // still the cached empty catalogue
    store.registerSearchDirectory(a.path());
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("A1"));
    store.registerSearchDirectory(b.path());
    // A newly registered folder goes to the front, so b now beats a.
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("B"));

    writeFile(a.filePath("de.json"), R"({"Save": "A2", "Open": "Auf"})");
    store.registerSearchDirectory(a.path()); // already there: order kept, cache emptied
    QCOMPARE(store.candidateDirectories().mid(0, 2), (QStringList{b.path(), a.path()}));
    // Folder a now says "A2", but b still comes first. "Open", which only the new a/de.json has,
    // proves that the files were read again.
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("B"));
    QCOMPARE(store.resolve(nullptr, QStringLiteral("Open"), QString(), PelkLanguage::de), QStringLiteral("Auf"));

    writeFile(b.filePath("de.json"), R"({"Save": "B2"})");
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("B"));
    store.reloadCatalogs();
    QCOMPARE(store.resolve(nullptr, save, kaydet, PelkLanguage::de), QStringLiteral("B2"));
}

// Encodes a pack and decodes it to an equal one, then checks which malformed input each decoder
// refuses.
void LocalizationStoreTest::packRoundTrip()
{
    PelkLocalizationPack pack;
    pack.code = QStringLiteral("de");
    pack.strings.insert(save, QStringLiteral("Speichern"));
    pack.templates.insert(QStringLiteral("Deleted {0} of {1} files"), QString::fromUtf8("{0} von {1} Dateien gelöscht"));
    const QByteArray json = Json::writeBytes(pack.toJson());
    // nativeName, englishName and isRTL were never set above, yet their keys must be written too.
    // The quotes make sure that a whole name is matched.
    for (const char *key : {"code", "nativeName", "englishName", "isRTL", "strings", "templates"})
        QVERIFY2(json.contains(QByteArray(QByteArray("\"") + key + "\"")), key);
    QCOMPARE(PelkLocalizationPack::decode(json), std::optional<PelkLocalizationPack>(pack));
    // One value that is not a string fails the whole pack instead of being skipped; decodeFlat is
    // as strict about the true below.
    QCOMPARE(PelkLocalizationPack::decode(R"({"strings": {"a": 1}})"), std::nullopt);
    QCOMPARE(PelkLocalizationPack::decode(R"({"isRTL": "yes"})"), std::nullopt);
    // A null map counts as absent, so the result equals a default pack.
    QCOMPARE(PelkLocalizationPack::decode(R"({"strings": null})"), std::optional<PelkLocalizationPack>(PelkLocalizationPack{}));
    QCOMPARE(PelkLocalizationPack::decodeFlat(R"({"a": "b", "c": true})"), std::nullopt);
}

// Four threads look up texts while this thread keeps emptying the cache and swapping overrides.
// Every lookup must give the full result, never one from a half-loaded state.
void LocalizationStoreTest::concurrentLookups()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("de.json"), R"({"Save": "Speichern"})");
    writeFile(dir.filePath("pt-BR.json"), R"({"Save": "Salvar"})");
    // Its only entry is "Other", which no reader asks for, so loading and clearing the pack must
    // not alter any result.
    writeFile(dir.filePath("pack.json"), R"({"Other": "x"})");
    PelkLocalizationStore store({dir.path()});
    // The readers only count mismatches, atomically as they share the counter; the one comparison
    // is made on the test thread.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                if (store.resolve(nullptr, save, kaydet, PelkLanguage::de) != QLatin1String("Speichern"))
                    ++wrong;
                // This text takes the longer way through the pt-BR fallback, so a reload can fall
                // between its steps.
                if (store.resolve(nullptr, save, kaydet, PelkLanguage::ptPT) != QLatin1String("Salvar"))
                    ++wrong;
                if (store.resolve(nullptr, save, kaydet, PelkLanguage::tr) != kaydet)
                    ++wrong;
            }
        });
    for (int i = 0; i < 200; ++i) {
        store.reloadCatalogs();
        // The folder is registered already, so the search order stays the same and only the cache
        // is emptied again.
        store.registerSearchDirectory(dir.path());
        QCOMPARE(store.loadJSONPack(dir.filePath("pack.json")), std::nullopt);
        store.clearCustomPack();
    }
    // The readers use the store, the folder's files and the counter by reference, so they must end
    // before the count is read and before these locals are destroyed.
    for (std::thread &t : readers)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

// Runs the tests with a core application and no GUI. The class is declared in a .cpp file, so its
// generated moc code has to be included at the end.
QTEST_GUILESS_MAIN(LocalizationStoreTest)
#include "tst_localization_store.moc"
