/*
 * Keeps a map from path to bookmark bytes under one settings key. Saving and removing both sync,
 * read the whole map, change it in memory and write it back, so the lock has to cover that full
 * sequence or one thread could overwrite another's change. Resolving holds the lock only for the
 * read and checks the file system afterwards.
 */
#include "foundation/PelkSecurityBookmarkStore.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>

PelkSecurityBookmarkStore::PelkSecurityBookmarkStore(QString storageKey, QSettings &defaults)
    : m_defaults(defaults), m_storageKey(std::move(storageKey))
{
}

QString PelkSecurityBookmarkStore::standardizedPath(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QByteArray PelkSecurityBookmarkStore::bookmarkData(const QUrl &url)
{
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return {};
    // canonicalFilePath() follows symbolic links and returns an empty string when nothing exists
    // at the path, which is how a missing item ends up as empty data.
    return QFileInfo(url.toLocalFile()).canonicalFilePath().toUtf8();
}

PelkSecurityBookmarkStore::Map PelkSecurityBookmarkStore::readMap() const
{
    const QVariant value = m_defaults.value(m_storageKey);
    // A key that was never written gives an invalid variant, so a first launch also reads as an
    // empty map.
    if (value.metaType().id() != QMetaType::QVariantMap)
        return {};
    const QVariantMap stored = value.toMap();
    Map map;
    map.reserve(stored.size());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // One foreign value spoils the whole map: half-trusting it would keep
        // entries this store never wrote.
        if (it.value().metaType().id() != QMetaType::QByteArray)
            return {};
        map.append({it.key(), it.value().toByteArray()});
    }
    return map;
}

void PelkSecurityBookmarkStore::writeMap(const Map &map)
{
    QVariantMap stored;
    for (const auto &[path, data] : map)
        stored.insert(path, data);
    m_defaults.setValue(m_storageKey, stored);
    m_defaults.sync();
}

void PelkSecurityBookmarkStore::saveBookmark(const QUrl &url)
{
    const QByteArray data = bookmarkData(url);
    if (data.isEmpty())
        throw PelkBookmarkError("Cannot create a bookmark for " + url.toString().toStdString()
                                + ": it is not an existing local file or folder.");
    // Key and data can differ. For a link /a/link to /b/file, the key is /a/link and the data is
    // /b/file; saving the link again after it points elsewhere replaces the data under the same
    // key.
    const QString key = standardizedPath(url);
    std::lock_guard guard(m_lock);
    m_defaults.sync();
    Map map = readMap();
    auto it = std::find_if(map.begin(), map.end(), [&](const auto &entry) { return entry.first == key; });
    if (it != map.end())
        it->second = data;
    else
        map.append({key, data});
    writeMap(map);
}

QList<QUrl> PelkSecurityBookmarkStore::resolveAllBookmarks() const
{
    Map map;
    {
        std::lock_guard guard(m_lock);
        m_defaults.sync();
        map = readMap();
    }
    struct Resolved {
        QByteArray sortKey;
        QUrl url;
    };
    QList<Resolved> resolved;
    for (const auto &[key, data] : map) {
        Q_UNUSED(key);
        const QString path = QString::fromUtf8(data);
        // An item that is gone is left out of the result but stays stored, so one on an unmounted
        // drive shows up again once the drive is back.
        if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
            continue;
        // UTF-8 bytes of the composed form order the paths by code point.
        resolved.append({path.normalized(QString::NormalizationForm_C).toUtf8(), QUrl::fromLocalFile(path)});
    }
    // Two keys can lead to the same canonical path and both are returned; the stable sort keeps
    // such equals in map order.
    std::stable_sort(resolved.begin(), resolved.end(),
                     [](const Resolved &a, const Resolved &b) { return a.sortKey < b.sortKey; });
    QList<QUrl> urls;
    urls.reserve(resolved.size());
    for (const Resolved &r : resolved)
        urls.append(r.url);
    return urls;
}

void PelkSecurityBookmarkStore::removeBookmark(const QString &path)
{
    std::lock_guard guard(m_lock);
    m_defaults.sync();
    Map map = readMap();
    // The path is compared as passed, so it must have the form standardizedPath() produces:
    // "/a/./b" does not match the stored key "/a/b".
    map.removeIf([&](const auto &entry) { return entry.first == path; });
    writeMap(map);
}
