/*
 * Finds the text to show for a language: custom overrides first, then the English or Turkish text
 * supplied by the caller, then the language's catalogue, its parent's, and finally English.
 * Catalogues are merged from several folders on first use and cached by code until a folder is
 * registered or a reload is asked for. The cache, the folder list and the overrides share m_lock,
 * and an atomic flag lets lookups skip that lock while there are no overrides.
 */
#include "localization/PelkLocalizationStore.h"

#include "localization/PelkLZFSE.h"
#include "localization/PelkLocalizationPack.h"
#include "util/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Only the last suffix counts: "de.json.lzfse" is compressed, "de.json" is not.
bool isCompressedName(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("lzfse"), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> readWhole(const QString &path, QString *error = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // readAll() returns whatever it got before a failure, so without this check a partly read file
    // would pass for a whole one.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

// An empty translation counts as missing. If a later folder has "Open" translated and an earlier
// one has it blank, the translated text stays.
template <typename Map, typename Target>
void mergeNonEmpty(const Map &from, Target &into)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        if (!it.value().isEmpty())
            into.insert(it.key(), it.value());
}

} // namespace

PelkLocalizationStore &PelkLocalizationStore::shared()
{
    static PelkLocalizationStore store;
    return store;
}

PelkLocalizationStore::PelkLocalizationStore(QStringList searchDirectories)
    : m_extraSearchDirectories(std::move(searchDirectories))
{
}

std::optional<QString> PelkLocalizationStore::overrideFor(const QString *key, const QString &en) const
{
    QMutexLocker locker(&m_lock);
    return LoadedLanguageCatalog::exactLookup(m_customOverrides, key, en);
}

QString PelkLocalizationStore::resolve(const QString *key, const QString &en, const QString &tr,
                                       PelkLanguage language) const
{
    // Comes before the language checks, so a custom pack can replace English and Turkish texts
    // too. The flag only saves taking the lock; the table itself is read under it.
    if (m_hasOverrides.load(std::memory_order_acquire))
        if (auto text = overrideFor(key, en))
            return *text;
    if (language == PelkLanguage::en)
        return en;
    if (language == PelkLanguage::tr)
        return tr.isEmpty() ? en : tr;
    // The returned pointer shares ownership, so the catalogue survives the lookup even if another
    // thread empties the cache meanwhile.
    if (auto text = catalog(language)->lookup(key, en))
        return *text;
    // A text missing in ptPT is looked up in ptBR, and after that the English text is used.
    if (auto parent = language.fallbackParent())
        if (auto text = catalog(*parent)->lookup(key, en))
            return *text;
    return en;
}

void PelkLocalizationStore::preloadIfNeeded(PelkLanguage language) const
{
    if (language != PelkLanguage::en && language != PelkLanguage::tr)
        catalog(language);
}

// The folder registered last is searched with the highest precedence; one already in the list
// keeps its place. The cache is emptied in both cases, since cached catalogues were merged from
// the files as they were before.
void PelkLocalizationStore::registerSearchDirectory(const QString &directory)
{
    QMutexLocker locker(&m_lock);
    if (!m_extraSearchDirectories.contains(directory))
        m_extraSearchDirectories.prepend(directory);
    m_loadedCatalogs.clear();
}

// Reading, unpacking and parsing are finished before the lock is taken, so lookups are not held
// up. On any error the function returns early and the previous overrides stay in force.
std::optional<PelkLocalizationStore::PackError> PelkLocalizationStore::loadJSONPack(const QString &file)
{
    QString message;
    std::optional<QByteArray> bytes = readWhole(file, &message);
    if (!bytes)
        return PackError{PackError::read, message};
    if (isCompressedName(file)) {
        PelkLZFSE::Result r = PelkLZFSE::decompress(*bytes);
        if (!r.ok())
            return PackError{PackError::decompression, PelkLZFSE::errorText(r.error)};
        bytes = std::move(r.data);
    }
    QMap<QString, QString> overrides;
    // The flat form goes first because every key of a pack is optional, so a flat file could also
    // pass as a pack, with no strings in it. A real pack holds objects and fails as a flat table.
    if (auto flat = PelkLocalizationPack::decodeFlat(*bytes)) {
        overrides = std::move(*flat);
    } else if (auto pack = PelkLocalizationPack::decode(*bytes, &message)) {
        overrides = std::move(pack->strings);
    } else {
        return PackError{PackError::parse, message};
    }
    QHash<QString, QString> table;
    table.reserve(overrides.size());
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        table.insert(it.key(), it.value());
    QMutexLocker locker(&m_lock);
    m_customOverrides = std::move(table);
    // Set after the table is in place. A pack without entries leaves the flag false, just as if no
    // pack were loaded.
    m_hasOverrides.store(!m_customOverrides.isEmpty(), std::memory_order_release);
    return std::nullopt;
}

void PelkLocalizationStore::clearCustomPack()
{
    QMutexLocker locker(&m_lock);
    m_customOverrides.clear();
    m_hasOverrides.store(false, std::memory_order_release);
}

// Catalogues already handed out stay valid through their shared pointers; the next lookup reads
// the files again.
void PelkLocalizationStore::reloadCatalogs()
{
    QMutexLocker locker(&m_lock);
    m_loadedCatalogs.clear();
}

QString PelkLocalizationStore::sharedSuiteLocalizationsDirectory()
{
    return UserDataFolder::path() + QStringLiteral("/QuespoOn/Localizations");
}

QString PelkLocalizationStore::customLanguagePacksDirectory()
{
    return sharedSuiteLocalizationsDirectory() + QStringLiteral("/Custom");
}

// The program's folder is known only once the application object exists; without it only the Qt
// resource folder is offered. A program in "/opt/demo/bin" looks below "/opt/demo/share".
QStringList PelkLocalizationStore::bundledLocalizationsDirectories()
{
    QStringList out;
    if (QCoreApplication::instance())
        out.append(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                   + QStringLiteral("/../share/pelktask/Localizations")));
    out.append(QStringLiteral(":/Localizations"));
    return out;
}

// The order is the precedence: registered folders, custom packs, bundled files, then the shared
// suite folder.
QStringList PelkLocalizationStore::candidateDirectories() const
{
    QStringList dirs;
    {
        QMutexLocker locker(&m_lock);
        dirs = m_extraSearchDirectories;
    }
    dirs.append(customLanguagePacksDirectory());
    dirs.append(bundledLocalizationsDirectories());
    dirs.append(sharedSuiteLocalizationsDirectory());
    return dirs;
}

// The lock is released while loading, since candidateDirectories() takes it again and disk access
// would hold up other lookups. Two threads may load the same language at once; the later insert
// replaces the earlier. An empty result is cached too, so a language without files is searched for
// only once.
std::shared_ptr<const LoadedLanguageCatalog> PelkLocalizationStore::catalog(PelkLanguage language) const
{
    const QString code = language.rawValue();
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_loadedCatalogs.constFind(code);
        if (it != m_loadedCatalogs.cend())
            return *it;
    }
    std::shared_ptr<const LoadedLanguageCatalog> loaded = loadCatalogFromDisk(code);
    QMutexLocker locker(&m_lock);
    m_loadedCatalogs.insert(code, loaded);
    return loaded;
}

// Each folder contributes at most one file, the compressed one if it is usable. If it cannot be
// read, unpacked or decoded, the plain file of the same folder gets its turn.
std::shared_ptr<const LoadedLanguageCatalog> PelkLocalizationStore::loadCatalogFromDisk(const QString &code) const
{
    const QStringList dirs = candidateDirectories();
    QHash<QString, QString> strings;
    QMap<QString, QString> templates;
    const QString names[] = {code + QStringLiteral(".json.lzfse"), code + QStringLiteral(".json")};
    // Last folder first, so that earlier folders overwrite per key.
    for (auto dir = dirs.crbegin(); dir != dirs.crend(); ++dir) {
        for (const QString &name : names) {
            const QString path = *dir + u'/' + name;
            if (!QFileInfo(path).isFile())
                continue;
            std::optional<QByteArray> bytes = readWhole(path);
            if (!bytes)
                continue;
            if (isCompressedName(path)) {
                PelkLZFSE::Result r = PelkLZFSE::decompress(*bytes);
                if (!r.ok())
                    continue;
                bytes = std::move(r.data);
            }
            const std::optional<PelkLocalizationPack> pack = PelkLocalizationPack::decode(*bytes);
            // A flat file usually decodes as a pack too, but with both tables empty, so
            // {"OK":"Tamam"} is passed on to decodeFlat() below. The break leaves only the loop
            // over names; the next folder still follows.
            if (pack && (!pack->strings.isEmpty() || !pack->templates.isEmpty())) {
                mergeNonEmpty(pack->strings, strings);
                mergeNonEmpty(pack->templates, templates);
                break;
            }
            if (const auto flat = PelkLocalizationPack::decodeFlat(*bytes)) {
                mergeNonEmpty(*flat, strings);
                break;
            }
        }
    }
    if (strings.isEmpty() && templates.isEmpty())
        return LoadedLanguageCatalog::empty();
    return std::make_shared<const LoadedLanguageCatalog>(std::move(strings), templates);
}

// Passes no key, so the English text alone has to identify the entry.
QString pelkText(const QString &en, const QString &tr, PelkLanguage language)
{
    return PelkLocalizationStore::shared().resolve(nullptr, en, tr, language);
}

QString pelkText(const QString &en, const QString &tr, const QString &key, PelkLanguage language)
{
    return PelkLocalizationStore::shared().resolve(&key, en, tr, language);
}
