#pragma once
// One language's merged catalogue: exact translations plus templates indexed
// by the first or last two or three characters of their fixed text, so that a
// lookup tries at most four small buckets. Immutable once built.

#include "localization/CompiledTemplate.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class LoadedLanguageCatalog {
public:
    LoadedLanguageCatalog() = default;
    // `templates` maps English templates to their translations; those that do
    // not compile, or have too little fixed text to be indexed, are dropped.
    LoadedLanguageCatalog(QHash<QString, QString> strings, const QMap<QString, QString> &templates);

    static std::shared_ptr<const LoadedLanguageCatalog> empty();

    // The non-empty text of `table` under the key, else under the English text.
    static std::optional<QString> exactLookup(const QHash<QString, QString> &table, const QString *key,
                                              const QString &english);

    // Key, then English text, then templates; nothing when none translates it.
    std::optional<QString> lookup(const QString *key, const QString &english) const;

    const QHash<QString, QString> &strings() const { return m_strings; }
    const QHash<QString, QList<CompiledTemplate>> &byPrefix() const { return m_byPrefix; }
    const QHash<QString, QList<CompiledTemplate>> &bySuffix() const { return m_bySuffix; }
    bool isEmpty() const { return m_strings.isEmpty() && m_byPrefix.isEmpty() && m_bySuffix.isEmpty(); }

private:
    QHash<QString, QString> m_strings;
    QHash<QString, QList<CompiledTemplate>> m_byPrefix;
    QHash<QString, QList<CompiledTemplate>> m_bySuffix;
};
