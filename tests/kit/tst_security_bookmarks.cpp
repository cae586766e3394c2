/*
 * Checks a store that keeps bookmarks to files and folders as one map, from path to bytes, under a
 * single settings key. Before each test, init supplies a new temporary folder and an ini file
 * inside it, so no test sees entries of another or touches real settings. Tests save through the
 * store, then look both at the URLs it resolves and at the raw map in the settings, since the two
 * may rightly differ when an item has vanished.
 */
#include "foundation/PelkSecurityBookmarkStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class SecurityBookmarksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sameFolderThroughDotDotKeepsOneEntryUnderCleanPath();
    void removalUsesTheExactKey();
    void illFormedStoredValueReadsAsEmptyAndIsReplaced_data();
    void illFormedStoredValueReadsAsEmptyAndIsReplaced();
    void resolvedUrlsSortByPathAndSkipMissingItems();
    void saveOfMissingItemFailsAndChangesNothing();
    void storesOverOneKeyShareBookmarksAcrossReopen();
    void concurrentSavesLoseNothing();
    void scopedAccessPassesValuesAndFailuresThrough();

private:
    // Creates the folder before asking for its canonical path, which is empty for a path that does
    // not exist. The canonical form matters because tests compare the result with stored keys as
    // plain text.
    QString makeDir(const QString &relative);
    std::unique_ptr<QTemporaryDir> m_root;
    // Also read and written directly by the tests, to plant values and to inspect what the store
    // left behind.
    std::unique_ptr<QSettings> m_defaults;
};

QString SecurityBookmarksTest::makeDir(const QString &relative)
{
    const QString path = m_root->path() + u'/' + relative;
    QDir().mkpath(path);
    return QFileInfo(path).canonicalFilePath();
}

void SecurityBookmarksTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_defaults = std::make_unique<QSettings>(m_root->filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
}

void SecurityBookmarksTest::sameFolderThroughDotDotKeepsOneEntryUnderCleanPath()
{
    const QString folder = makeDir(QStringLiteral("docs"));
    makeDir(QStringLiteral("other"));
    PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
    store.saveBookmark(QUrl::fromLocalFile(folder));
    // The same folder by a detour. The folder `other` was created above so that this path really
    // resolves.
    store.saveBookmark(QUrl::fromLocalFile(m_root->path() + QStringLiteral("/other/../docs")));

    const QVariantMap stored = m_defaults->value(QStringLiteral("bookmarks")).toMap();
    QCOMPARE(stored.keys(), QStringList{folder});
    QCOMPARE(store.resolveAllBookmarks(), QList<QUrl>{QUrl::fromLocalFile(folder)});
}

void SecurityBookmarksTest::removalUsesTheExactKey()
{
    const QString folder = makeDir(QStringLiteral("docs"));
    PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
    store.saveBookmark(QUrl::fromLocalFile(folder));

    // Names the same folder, but removal compares text and does not clean the path as saving does,
    // so the entry stays. A caller has to pass the path as it is stored.
    store.removeBookmark(folder + QStringLiteral("/."));
    QCOMPARE(store.resolveAllBookmarks().size(), 1);
    store.removeBookmark(folder);
    QVERIFY(store.resolveAllBookmarks().isEmpty());
    QVERIFY(m_defaults->value(QStringLiteral("bookmarks")).toMap().isEmpty());
}

void SecurityBookmarksTest::illFormedStoredValueReadsAsEmptyAndIsReplaced_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("a number among the data")
        << QVariant(QVariantMap{{QStringLiteral("/tmp"), QByteArray("/tmp")}, {QStringLiteral("/x"), 7}});
    QTest::newRow("not a dictionary") << QVariant(QStringLiteral("/tmp"));
    QTest::newRow("a list") << QVariant(QVariantList{QByteArray("/tmp")});
}

void SecurityBookmarksTest::illFormedStoredValueReadsAsEmptyAndIsReplaced()
{
    QFETCH(QVariant, stored);
    m_defaults->setValue(QStringLiteral("bookmarks"), stored);
    PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
    QVERIFY(store.resolveAllBookmarks().isEmpty());

    const QString folder = makeDir(QStringLiteral("fresh"));
    store.saveBookmark(QUrl::fromLocalFile(folder));
    const QVariantMap after = m_defaults->value(QStringLiteral("bookmarks")).toMap();
    // The new entry stands alone: saving starts from the empty reading and carries nothing over
    // from the ill-formed value.
    QCOMPARE(after.keys(), QStringList{folder});
    QCOMPARE(after.value(folder).metaType().id(), int(QMetaType::QByteArray));
}

void SecurityBookmarksTest::resolvedUrlsSortByPathAndSkipMissingItems()
{
    const QString b = makeDir(QStringLiteral("b"));
    const QString az = makeDir(QStringLiteral("a/z"));
    const QString a = makeDir(QStringLiteral("a"));
    const QString gone = makeDir(QStringLiteral("gone"));
    PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
    // Saved out of order on purpose; the expected order is a, a/z, b.
    for (const QString &path : {b, az, a, gone})
        store.saveBookmark(QUrl::fromLocalFile(path));
    // Removed after saving, because an item that does not exist cannot be saved in the first
    // place.
    QVERIFY(QDir(gone).removeRecursively());

    const QList<QUrl> expected{QUrl::fromLocalFile(a), QUrl::fromLocalFile(az), QUrl::fromLocalFile(b)};
    QCOMPARE(store.resolveAllBookmarks(), expected);
    // The unresolvable entry stays stored.
    QVERIFY(m_defaults->value(QStringLiteral("bookmarks")).toMap().contains(gone));
}

void SecurityBookmarksTest::saveOfMissingItemFailsAndChangesNothing()
{
    const QString folder = makeDir(QStringLiteral("docs"));
    PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
    store.saveBookmark(QUrl::fromLocalFile(folder));
    // Snapshot of the raw value, to show that neither failed save below altered it.
    const QVariant before = m_defaults->value(QStringLiteral("bookmarks"));

    QVERIFY_THROWS_EXCEPTION(PelkBookmarkError, store.saveBookmark(QUrl::fromLocalFile(m_root->path() + QStringLiteral("/nope"))));
    // A URL that is not a local file fails with the same error type as a missing item.
    QVERIFY_THROWS_EXCEPTION(PelkBookmarkError, store.saveBookmark(QUrl(QStringLiteral("https://example.com/file"))));
    QCOMPARE(m_defaults->value(QStringLiteral("bookmarks")), before);
}

void SecurityBookmarksTest::storesOverOneKeyShareBookmarksAcrossReopen()
{
    const QString folder = makeDir(QStringLiteral("shared"));
    const QString file = m_root->filePath(QStringLiteral("defaults.ini"));
    {
        PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
        store.saveBookmark(QUrl::fromLocalFile(folder));
    }
    // Destroying the settings object writes pending changes to the file, so the second one must
    // get its data from disk. The store using it has already gone out of scope.
    m_defaults.reset();
    QSettings reopened(file, QSettings::IniFormat);
    PelkSecurityBookmarkStore again(QStringLiteral("bookmarks"), reopened);
    QCOMPARE(again.resolveAllBookmarks(), QList<QUrl>{QUrl::fromLocalFile(folder)});
    // Same settings under a different key: the bookmarks must not show up here.
    PelkSecurityBookmarkStore otherKey(QStringLiteral("elsewhere"), reopened);
    QVERIFY(otherKey.resolveAllBookmarks().isEmpty());
}

// All bookmarks live in one map, so a save has to read it, add an entry and write it back. If two
// threads did this at the same time, one could overwrite the other's entry, and the final count
// would fall short of 24.
void SecurityBookmarksTest::concurrentSavesLoseNothing()
{
    QStringList folders;
    for (int i = 0; i < 24; ++i)
        folders << makeDir(QStringLiteral("f%1").arg(i));
    PelkSecurityBookmarkStore store(QStringLiteral("bookmarks"), *m_defaults);
    QList<QThread *> threads;
    // `t` is captured by value because the loop goes on changing it. Each thread takes every
    // fourth folder, so thread 1 saves f1, f5 and so on up to f21, six in all, and no folder is
    // saved twice.
    for (int t = 0; t < 4; ++t)
        threads << QThread::create([&, t] {
            for (int i = t; i < folders.size(); i += 4)
                store.saveBookmark(QUrl::fromLocalFile(folders.at(i)));
        });
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // A QThread must have finished before it is deleted, and the lambdas use `store` and
        // `folders` by reference until then.
        thread->wait();
        delete thread;
    }
    QCOMPARE(store.resolveAllBookmarks().size(), folders.size());
}

void SecurityBookmarksTest::scopedAccessPassesValuesAndFailuresThrough()
{
    const QUrl url = QUrl::fromLocalFile(m_root->path());
    QCOMPARE(PelkSecurityBookmarkStore::withScopedAccess(url, [] { return 42; }), 42);
    bool ran = false;
    // The explicit return type is needed because a body that just throws would be deduced as void.
    // `ran` then shows that the exception came from the body and not from gaining access.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PelkSecurityBookmarkStore::withScopedAccess(url, [&]() -> int {
        ran = true;
        throw std::runtime_error("body failed");
    }));
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(SecurityBookmarksTest)
#include "tst_security_bookmarks.moc"
