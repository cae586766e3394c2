// Text resolution on the render path: an English/Turkish pair (no lock, no
// allocation), and a cached catalogue's exact string and template matches.
#include "localization/PelkLocalizationStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Also the input of BM_CatalogueTemplate, so its wording must keep fitting the "Deleted {0} of {1}
// files" template below.
const QString en = QStringLiteral("Deleted 3 of 12 files");
const QString tr = QStringLiteral("12 dosyadan 3 tanesi silindi");

void BM_PelkTextTurkish(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pelkText(en, tr, PelkLanguage::tr).constData());
}

// Members are destroyed in reverse order: the store goes first, then the temporary folder with the
// catalogue file.
struct CatalogueStore {
    QTemporaryDir dir;
    std::unique_ptr<PelkLocalizationStore> store;
    CatalogueStore()
    {
        QFile f(dir.filePath(QStringLiteral("de.json")));
        f.open(QIODevice::WriteOnly);
        // Leaves both the outer object and "strings" open; each later entry brings its own leading
        // comma, so the JSON stays valid.
        QByteArray json = R"({"strings": {"Save": "Speichern")";
        for (int i = 0; i < 2000; ++i)
            json += ", \"Label " + QByteArray::number(i) + "\": \"Etikett " + QByteArray::number(i) + '"';
        json += R"(}, "templates": {"Deleted {0} of {1} files": "{0} von {1} Dateien gelöscht")";
        // These 200 templates share the letters "Del" with the measured text but cannot match it.
        for (int i = 0; i < 200; ++i)
            json += ", \"Del" + QByteArray::number(i) + " {0} now\": \"x {0}\"";
        json += "}}";
        f.write(json);
        // Closing flushes the buffered text to disk before the store is given the folder.
        f.close();
        store = std::make_unique<PelkLocalizationStore>(QStringList{dir.path()});
        // Asks for the catalogue here, ahead of the timed loops.
        store->preloadIfNeeded(PelkLanguage::de);
    }
};

void BM_CatalogueExact(benchmark::State &state)
{
    CatalogueStore c;
    const QString save = QStringLiteral("Save");
    for (auto _ : state)
        benchmark::DoNotOptimize(c.store->resolve(nullptr, save, QString(), PelkLanguage::de).constData());
}

// The text is no key in "strings", so it takes a template: {0} is 3 and {1} is 12, which gives "3
// von 12 Dateien gelöscht".
void BM_CatalogueTemplate(benchmark::State &state)
{
    CatalogueStore c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.store->resolve(nullptr, en, tr, PelkLanguage::de).constData());
}

} // namespace

BENCHMARK(BM_PelkTextTurkish);
BENCHMARK(BM_CatalogueExact);
BENCHMARK(BM_CatalogueTemplate);
BENCHMARK_MAIN();
