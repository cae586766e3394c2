// Where copies of an unsaved workspace go and where earlier ones are looked
// for: folders under a shared parent are taken and trusted only when they
// are real, owner-only folders of the user's own.
#include "InjectedUid.h"
#include "TestSupport.h"

#include "services/RecoveryCopyFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test; unset when `value` is null.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class RecoveryCopyFoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fallbacksFollowTheEnvironment_data();
    void fallbacksFollowTheEnvironment();
    void sharedFolderIsTakenOnlyWhenItIsOurOwn_data();
    void sharedFolderIsTakenOnlyWhenItIsOurOwn();
    void foldersOfOurOwnAreMadeAndTrusted();
    void freePathNeverTakesANameInUse();
};

void RecoveryCopyFoldersTest::fallbacksFollowTheEnvironment_data()
{
    const QString uid = QString::number(::getuid());
    QTest::addColumn<QString>("persistent");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("neither set") << QString() << QString() << QStringList{QStringLiteral("/var/tmp/PelkTask-") + uid};
    QTest::newRow("both set") << QStringLiteral("/srv/keep/") << QStringLiteral("/run/user/7")
                              << QStringList{QStringLiteral("/srv/keep/PelkTask-") + uid, QStringLiteral("/run/user/7/PelkTask")};
    // A relative path would land wherever the app was started from.
    QTest::newRow("relative ones ignored") << QStringLiteral("keep") << QStringLiteral("run")
                                           << QStringList{QStringLiteral("/var/tmp/PelkTask-") + uid};
}

void RecoveryCopyFoldersTest::fallbacksFollowTheEnvironment()
{
    QFETCH(QString, persistent);
    QFETCH(QString, runtime);
    QFETCH(QStringList, expected);
    ScopedEnv p("PELKTASK_PERSISTENT_TMPDIR", persistent);
    ScopedEnv r("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(RecoveryCopyFolders::fallbacks(), expected);
    const QString workspace = QStringLiteral("/home/u/data/QuespoOn/SharedProductivity/workspace.json");
    const QStringList forNew = RecoveryCopyFolders::forNewCopy(workspace);
    QCOMPARE(forNew.first(), QStringLiteral("/home/u/data/QuespoOn/SharedProductivity"));
    QCOMPARE(forNew.mid(2), expected);
    // Earlier versions' copies in the temporary folder are still looked for.
    const QString temporary = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/PelkTask-") + QString::number(::getuid());
    QVERIFY(RecoveryCopyFolders::holdingCopies(workspace).contains(temporary));
}

void RecoveryCopyFoldersTest::sharedFolderIsTakenOnlyWhenItIsOurOwn_data()
{
    QTest::addColumn<QString>("found"); // what is at the fallback's name already
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing: made owner-only") << QString() << true;
    QTest::newRow("our owner-only folder") << QStringLiteral("folder 0700") << true;
    // Any access for the group or others refuses it, each bit on its own.
    QTest::newRow("a folder others may read") << QStringLiteral("folder 0755") << false;
    QTest::newRow("a folder the group may read") << QStringLiteral("folder 0750") << false;
    QTest::newRow("a folder the group may write") << QStringLiteral("folder 0770") << false;
    QTest::newRow("a folder others may enter") << QStringLiteral("folder 0701") << false;
    QTest::newRow("a sticky owner-only folder") << QStringLiteral("folder 1700") << false;
    // Each of the checks alone refuses one of these: the link is to a folder
    // that passes the others, and the other user's folder is owner-only.
    QTest::newRow("a link to our owner-only folder") << QStringLiteral("link") << false;
    QTest::newRow("another user's owner-only folder") << QStringLiteral("theirs") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

void RecoveryCopyFoldersTest::sharedFolderIsTakenOnlyWhenItIsOurOwn()
{
    QFETCH(QString, found);
    QFETCH(bool, taken);
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    ScopedEnv p("PELKTASK_PERSISTENT_TMPDIR", shared.path());
    ScopedEnv r("XDG_RUNTIME_DIR", QString());
    const QString folder = RecoveryCopyFolders::fallbacks().first();
    const QString elsewhere = shared.path() + QStringLiteral("/elsewhere");
    if (found.startsWith(QStringLiteral("folder"))) {
        QVERIFY(QDir().mkdir(folder));
        const mode_t mode = mode_t(found.section(u' ', 1).toUInt(nullptr, 8));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        QCOMPARE(modeOf(folder), mode);
    } else if (found == QStringLiteral("link")) {
        QVERIFY(QDir().mkdir(elsewhere));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (found == QStringLiteral("file")) {
        PelkTest::writeFile(folder, "not a folder");
    }
    // Another user's owner-only folder: the one the test made, looked at
    // by a program that runs as another uid. Whoever runs the test, root
    // or not, sees it refused.
    std::optional<QString> theirs;
    if (found == QStringLiteral("theirs")) {
        PelkTest::uidSeen = qint64(::geteuid()) + 1;
        theirs = RecoveryCopyFolders::fallbacks().first();
        QVERIFY(QDir().mkdir(*theirs));
        QCOMPARE(::chmod(QFile::encodeName(*theirs).constData(), 0700), 0);
    }
    const auto seenAsOurs = qScopeGuard([] { PelkTest::uidSeen = -1; });
    if (theirs) {
        QCOMPARE(RecoveryCopyFolders::prepare(*theirs), taken);
        QCOMPARE(RecoveryCopyFolders::mayNameCopiesIn(*theirs, shared.path() + QStringLiteral("/w/workspace.json")), taken);
        // Seen by the uid that made it, the very folder is taken.
        PelkTest::uidSeen = -1;
        QVERIFY(RecoveryCopyFolders::isOwnPrivateFolder(*theirs));
        return;
    }
    const QString workspace = shared.path() + QStringLiteral("/w/workspace.json");
    QCOMPARE(RecoveryCopyFolders::prepare(folder), taken);
    QCOMPARE(RecoveryCopyFolders::mayNameCopiesIn(folder, workspace), taken);
    if (found.isNull())
        QCOMPARE(modeOf(folder), mode_t(0700));
}

void RecoveryCopyFoldersTest::foldersOfOurOwnAreMadeAndTrusted()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString beside = home.path() + QStringLiteral("/deep/er/SharedProductivity");
    const QString workspace = beside + QStringLiteral("/workspace.json");
    QVERIFY(RecoveryCopyFolders::prepare(beside));
    QVERIFY(QFileInfo(beside).isDir());
    // The workspace's own folder keeps whatever mode the user gave it.
    QCOMPARE(::chmod(QFile::encodeName(beside).constData(), 0755), 0);
    QVERIFY(RecoveryCopyFolders::mayNameCopiesIn(beside, workspace));
}

void RecoveryCopyFoldersTest::freePathNeverTakesANameInUse()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("workspace.json.recovered-20250312T073000Z");
    QCOMPARE(RecoveryCopyFolders::freePath(folder.path(), name), folder.path() + u'/' + name);
    PelkTest::writeFile(folder.path() + u'/' + name, "first");
    // A link leading nowhere still holds its name.
    QVERIFY(QFile::link(folder.path() + QStringLiteral("/nowhere"), folder.path() + u'/' + name + QStringLiteral("-2")));
    QCOMPARE(RecoveryCopyFolders::freePath(folder.path(), name), folder.path() + u'/' + name + QStringLiteral("-3"));
}

QTEST_GUILESS_MAIN(RecoveryCopyFoldersTest)
#include "tst_recovery_copy_folders.moc"
