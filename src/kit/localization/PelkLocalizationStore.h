#pragma once
// Resolves bilingual texts: English and Turkish come from the call site, the
// other languages from catalogue files found in a list of folders, merged per
// key, compiled and cached per language. A table of custom overrides can
// replace any text in every language.
//
// Thread-safe. One lock guards the three tables; it is never held while a
// file is read, decompressed or parsed, nor while templates are matched.
// English and Turkish resolve without taking it (and without allocating)
// unless custom overrides are loaded.

#include "localization/LoadedLanguageCatalog.h"
#include "localization/PelkLanguage.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class PelkLocalizationStore {
public:
    // The process-wide store behind pelkText(); it has no extra folders.
    static PelkLocalizationStore &shared();
    // A separate store with its own caches; `searchDirectories` come first,
    // in their order.
    explicit PelkLocalizationStore(QStringList searchDirectories = {});

    PelkLocalizationStore(const PelkLocalizationStore &) = delete;
    PelkLocalizationStore &operator=(const PelkLocalizationStore &) = delete;

    // Never fails; the worst case is the English text.
    QString resolve(const QString *key, const QString &en, const QString &tr, PelkLanguage language) const;
    QString resolve(const std::optional<QString> &key, const QString &en, const QString &tr, PelkLanguage language) const
    {
        return resolve(key ? &*key : nullptr, en, tr, language);
    }
    QString string(const QString &key, const QString &en, const QString &tr, PelkLanguage language) const
    {
        return resolve(&key, en, tr, language);
    }

    // Loads and caches the language's catalogue; nothing for English and Turkish.
    void preloadIfNeeded(PelkLanguage language) const;
    // Puts the folder first (unless already registered) and empties the cache.
    void registerSearchDirectory(const QString &directory);

    struct PackError {
        enum Kind { read, decompression, parse };
        Kind kind;
        QString message;
    };
    // Replaces the custom overrides with a flat or pack file (".lzfse" in any
    // case: compressed). On an error the old overrides stay.
    std::optional<PackError> loadJSONPack(const QString &file);
    void clearCustomPack();
    // Catalogues are read again on next use.
    void reloadCatalogs();

    // <data home>/QuespoOn/Localizations
    static QString sharedSuiteLocalizationsDirectory();
    // <data home>/QuespoOn/Localizations/Custom
    static QString customLanguagePacksDirectory();
    // The program's shipped catalogues: the installed share folder next to
    // the executable, then the ones compiled into its resources.
    static QStringList bundledLocalizationsDirectories();
    // Every folder searched, earlier ones winning per key.
    QStringList candidateDirectories() const;

    // The cached (or freshly loaded) catalogue of a language.
    std::shared_ptr<const LoadedLanguageCatalog> catalog(PelkLanguage language) const;
    std::shared_ptr<const LoadedLanguageCatalog> loadCatalogFromDisk(const QString &code) const;

private:
    std::optional<QString> overrideFor(const QString *key, const QString &en) const;

    mutable QMutex m_lock;
    QHash<QString, QString> m_customOverrides;
    mutable QHash<QString, std::shared_ptr<const LoadedLanguageCatalog>> m_loadedCatalogs;
    QStringList m_extraSearchDirectories;
    // Mirrors !m_customOverrides.isEmpty(), so the common case skips the lock.
    std::atomic<bool> m_hasOverrides{false};
};

// The one way every text of the interface is obtained.
QString pelkText(const QString &en, const QString &tr, PelkLanguage language);
QString pelkText(const QString &en, const QString &tr, const QString &key, PelkLanguage language);
