#pragma once
// Remembers files and folders the user picked so they can be reopened on a
// later launch. Linux has no sandbox grants, so a bookmark is simply the
// item's canonical path; resolving checks that the item still exists.

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <mutex>
#include <stdexcept>
#include <utility>

class PelkBookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PelkSecurityBookmarkStore final {
public:
    // `defaults` must outlive the store.
    PelkSecurityBookmarkStore(QString storageKey, QSettings &defaults);

    // Throws PelkBookmarkError when no bookmark can be made (not a local
    // file, or nothing there); the stored bookmarks are then left as they were.
    void saveBookmark(const QUrl &url);
    QList<QUrl> resolveAllBookmarks() const;
    void removeBookmark(const QString &path);

    // Access needs no grant here; the bracket is kept so callers read the
    // same on every platform.
    template <typename Body>
    static auto withScopedAccess(const QUrl &url, Body &&body) -> decltype(body())
    {
        Q_UNUSED(url);
        return std::forward<Body>(body)();
    }

    // The key a URL's bookmark is stored under: its absolute path with "."
    // and ".." removed, symbolic links left alone.
    static QString standardizedPath(const QUrl &url);
    // The bookmark bytes for a local file; empty when the item does not exist.
    static QByteArray bookmarkData(const QUrl &url);

private:
    using Map = QList<std::pair<QString, QByteArray>>;
    Map readMap() const;
    void writeMap(const Map &map);

    QSettings &m_defaults;
    QString m_storageKey;
    mutable std::mutex m_lock;
};
