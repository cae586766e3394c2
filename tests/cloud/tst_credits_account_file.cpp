// The account file every suite application shares, where it lives, the
// gateway address its entries are keyed by, and the texts and addresses the
// account derives without any network.
#include "CreditsTestSupport.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "TestSupport.h"
#include "foundation/PelkBundle.h"
#include "cloud/PelkFeedbackService.h"
#include "util/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

using PelkTest::CreditsSandbox;

namespace {

// Passed as the override unless a test says otherwise, so the entry name is known in advance and
// does not depend on the built-in address, the environment or a stored setting.
const QString gateway = QStringLiteral("http://127.0.0.1:8787");
// An entry is named "account-token ", then the resolved gateway address without a trailing slash.
// The match is exact: an entry for port 8788 is not found by a manager on port 8787.
const QString key = QStringLiteral("account-token http://127.0.0.1:8787");

// An absent directory makes the manager work out its own location from the environment, and an
// absent override does the same for the gateway. The null last argument stands where the store
// tests pass a network manager, so managers made here suit file and text checks, not requests.
std::unique_ptr<PelkCreditsAccountManager> managerIn(const std::optional<QString> &directory,
                                                     const std::optional<QString> &legacy = std::nullopt,
                                                     const std::optional<QString> &override = gateway)
{
    return std::make_unique<PelkCreditsAccountManager>(directory, legacy, override, nullptr);
}

// The bytes go to disk unchanged, so rows can also plant broken JSON. The parent folder has to be
// created first because the sandbox folders named by the tests do not exist yet.
void writeJson(const QString &path, const QByteArray &json)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    PelkTest::writeFile(path, json);
}

// Gives 0 when the path cannot be read, which then fails a comparison with a real mode such as
// 0600. The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The file as Qt's own JSON reader (not the project's) sees it.
QJsonObject qtRead(const QString &path)
{
    // A missing or unparseable file also ends up as an empty object here, so a test that expects
    // an empty map must check separately that the file exists.
    return QJsonDocument::fromJson(PelkTest::readFile(path)).object();
}

// The file as an independent reader sees it: python3's json module.
// Each file's map, re-serialised with sorted keys, one line per file.
QStringList pythonRead(const QStringList &paths)
{
    // The script's assertion makes python exit with an error if any value is not a string. That
    // error text becomes the returned list, so it shows up in the caller's failed comparison.
    const PelkTest::ProcessResult r = PelkTest::runProcess(
        PelkTest::systemPython(),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("import json,sys\n"
                                   "for p in sys.argv[1:]:\n"
                                   "    d=json.load(open(p))\n"
                                   "    assert all(isinstance(v,str) for v in d.values())\n"
                                   "    print(json.dumps(d, sort_keys=True))")}
            + paths);
    if (r.exitCode != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(r.err)};
    return QString::fromUtf8(r.out).trimmed().split(u'\n');
}

} // namespace

// Each test runs against its own temporary folder, and several read the files back with a reader
// other than the manager, so a mistake shared by the manager's writing and reading would still
// show.
class TestCreditsAccountFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<CreditsSandbox>();
        // The default locations are derived from this variable, so they land under "data" in the
        // sandbox and not in the home folder of whoever runs the suite.
        m_sandbox->setEnvironment("XDG_DATA_HOME", m_sandbox->filePath(QStringLiteral("data")).toUtf8());
    }
    void cleanup()
    {
        m_sandbox.reset();
        // The main bundle is shared by the whole process. Without this reset, the name and version
        // set by one test would still be there for the next.
        PelkBundle::setMain(PelkBundle());
    }

    // An environment variable that names a folder also switches the mirror off. Two files are
    // expected only when the default locations are used.
    void locations_data()
    {
        QTest::addColumn<QVariant>("primaryVariable");   // invalid: unset
        QTest::addColumn<QVariant>("seoVariable");
        QTest::addColumn<QString>("primary");            // relative to the sandbox
        QTest::addColumn<QString>("mirror");             // empty: none
        QTest::newRow("QUESPOON_ACCOUNT_DIR") << QVariant("custom") << QVariant("seo") << "custom/account.json" << "";
        // Blank differs from unset here. QUESPOSEO_ACCOUNT_DIR is set to "seo" in this row too,
        // yet the defaults are expected, while the next row leaves the first variable unset and
        // expects seo/account.json.
        QTest::newRow("blank first variable uses defaults")
            << QVariant("  \t") << QVariant("seo") << "data/QuespoOn/account.json"
            << "data/com.quespoSEO.quespoSEO/account.json";
        QTest::newRow("QUESPOSEO_ACCOUNT_DIR alone") << QVariant() << QVariant("seo") << "seo/account.json" << "";
        QTest::newRow("neither") << QVariant() << QVariant() << "data/QuespoOn/account.json"
                                 << "data/com.quespoSEO.quespoSEO/account.json";
    }
    void locations()
    {
        QFETCH(QVariant, primaryVariable);
        QFETCH(QVariant, seoVariable);
        QFETCH(QString, primary);
        QFETCH(QString, mirror);
        // Turns a column into an environment value: invalid becomes an absent value, "custom"
        // becomes a path inside the sandbox, and "  \t" is passed on untouched so that the manager
        // has to judge it blank.
        const auto variable = [this](const QVariant &v) -> std::optional<QByteArray> {
            if (!v.isValid())
                return std::nullopt;
            // Blank values stay blank; others name a folder in the sandbox.
            const QString text = v.toString();
            return text.trimmed().isEmpty() ? text.toUtf8() : m_sandbox->filePath(text).toUtf8();
        };
        m_sandbox->setEnvironment("QUESPOON_ACCOUNT_DIR", variable(primaryVariable));
        m_sandbox->setEnvironment("QUESPOSEO_ACCOUNT_DIR", variable(seoVariable));
        auto manager = managerIn(std::nullopt);
        QCOMPARE(manager->primaryAccountFile(), m_sandbox->filePath(primary));
        QCOMPARE(manager->legacySeoAccountFile(),
                 mirror.isEmpty() ? std::nullopt : std::optional(m_sandbox->filePath(mirror)));

        manager->saveToken(QStringLiteral("tok"));
        QCOMPARE(qtRead(m_sandbox->filePath(primary)).value(key).toString(), QStringLiteral("tok"));
        // Looks in each of the four possible places, not just the expected ones, so a stray write
        // to a location the row does not use fails the test as well.
        QStringList written;
        for (const QString &candidate : {QStringLiteral("custom/account.json"), QStringLiteral("seo/account.json"),
                                         QStringLiteral("data/QuespoOn/account.json"),
                                         QStringLiteral("data/com.quespoSEO.quespoSEO/account.json")}) {
            if (QFileInfo::exists(m_sandbox->filePath(candidate)))
                written.append(candidate);
        }
        QStringList expected{primary};
        if (!mirror.isEmpty())
            expected.append(mirror);
        // The candidates are listed in a fixed order, while the expected list starts with the
        // primary file. Both are sorted because the list comparison depends on order.
        std::sort(written.begin(), written.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(written, expected);
    }

    void sharedManagerUsesTheDefaultsFromAnyThread()
    {
        PelkCreditsAccountManager *fromThread = nullptr;
        // The join ends the second thread before this one asks for the shared manager, so the
        // pointer is complete and both calls can be compared.
        std::thread([&fromThread] { fromThread = &PelkCreditsAccountManager::shared(); }).join();
        PelkCreditsAccountManager &shared = PelkCreditsAccountManager::shared();
        QCOMPARE(&shared, fromThread);
        // A QObject belongs by default to the thread that creates it. Had the manager stayed with
        // the finished thread, queued calls and events meant for it would not be delivered, so it
        // has to belong to the application's thread.
        QCOMPARE(shared.thread(), QCoreApplication::instance()->thread());
        QCOMPARE(shared.primaryAccountFile(), m_sandbox->filePath(QStringLiteral("data/QuespoOn/account.json")));
        QCOMPARE(shared.gatewayURLOverride(), std::nullopt);
        QCOMPARE(shared.tokenKey(), u"account-token " + PelkCreditsAccountManager::defaultGatewayURL());
    }

    void explicitDirectoriesWinOverTheEnvironment()
    {
        // The variable points to a third folder, "env", so that a manager which preferred the
        // environment would report a visibly different path.
        m_sandbox->setEnvironment("QUESPOON_ACCOUNT_DIR", m_sandbox->filePath(QStringLiteral("env")).toUtf8());
        auto manager = managerIn(m_sandbox->filePath(QStringLiteral("a")), m_sandbox->filePath(QStringLiteral("b")));
        QCOMPARE(manager->primaryAccountFile(), m_sandbox->filePath(QStringLiteral("a/account.json")));
        QCOMPARE(manager->legacySeoAccountFile(), m_sandbox->filePath(QStringLiteral("b/account.json")));
        // Naming a primary folder without a mirror means that there is no mirror. The default one
        // is not filled in.
        QCOMPARE(managerIn(m_sandbox->filePath(QStringLiteral("a")))->legacySeoAccountFile(), std::nullopt);
    }

    // The primary file counts only if the whole file is a map of strings and its value for this
    // gateway is not blank after trimming. In the other cases the mirror is asked.
    void readingFallsThroughToTheMirror_data()
    {
        QTest::addColumn<QByteArray>("primary");   // empty: no file
        QTest::addColumn<QByteArray>("mirror");
        QTest::addColumn<QString>("token");        // empty: none
        // JSON allows a slash to be written as "\/", and a parser must give back a plain "/". The
        // escaped name therefore has to match the unescaped entry name the manager looks up.
        const QByteArray mirrored = R"({"account-token http:\/\/127.0.0.1:8787":"from-mirror"})";
        QTest::newRow("primary lacks the key") << QByteArray(R"({"account-token https:\/\/other.example":"x"})") << mirrored << "from-mirror";
        QTest::newRow("primary value blank") << QByteArray(R"({"account-token http:\/\/127.0.0.1:8787":" \n "})") << mirrored << "from-mirror";
        QTest::newRow("primary not JSON") << QByteArray("{oops") << mirrored << "from-mirror";
        // The primary has a usable token, "p", for this gateway, but the number under "n"
        // disqualifies the whole file. The result is "from-mirror", not "p".
        QTest::newRow("primary holds a number") << QByteArray(R"({"account-token http:\/\/127.0.0.1:8787":"p","n":1})") << mirrored << "from-mirror";
        QTest::newRow("primary is a list") << QByteArray(R"(["account-token http:\/\/127.0.0.1:8787"])") << mirrored << "from-mirror";
        QTest::newRow("no primary file") << QByteArray() << mirrored << "from-mirror";
        QTest::newRow("primary first, trimmed") << QByteArray(R"({"account-token http:\/\/127.0.0.1:8787":"\t primary \n"})") << mirrored << "primary";
        // The mirror's entry differs from the wanted one by a single digit of the port, so nothing
        // is found and no token is returned.
        QTest::newRow("neither") << QByteArray("{}") << QByteArray(R"({"account-token http:\/\/127.0.0.1:8788":"x"})") << "";
        QTest::newRow("escaped slashes") << QByteArray(R"({"account-token http:\/\/127.0.0.1:8787":"esc"})") << QByteArray() << "esc";
    }
    void readingFallsThroughToTheMirror()
    {
        QFETCH(QByteArray, primary);
        QFETCH(QByteArray, mirror);
        QFETCH(QString, token);
        const QString a = m_sandbox->filePath(QStringLiteral("a"));
        const QString b = m_sandbox->filePath(QStringLiteral("b"));
        if (!primary.isEmpty())
            writeJson(a + QStringLiteral("/account.json"), primary);
        if (!mirror.isEmpty())
            writeJson(b + QStringLiteral("/account.json"), mirror);
        QCOMPARE(managerIn(a, b)->savedToken(), token.isEmpty() ? std::nullopt : std::optional(token));
    }

    // A save changes one entry in each of the two files. The files are not merged: "other-a" stays
    // in the first and "other-b" in the second.
    void savingTrimsAndKeepsOtherEntries()
    {
        const QString a = m_sandbox->filePath(QStringLiteral("a/account.json"));
        const QString b = m_sandbox->filePath(QStringLiteral("b/account.json"));
        writeJson(a, R"({"account-token https:\/\/other.example":"other-a","zz":"keep"})");
        writeJson(b, R"({"account-token https:\/\/seo.example":"other-b"})");
        auto manager = managerIn(QFileInfo(a).path(), QFileInfo(b).path());
        manager->saveToken(QStringLiteral("  padded-token\n"));

        // Written the way python's json.dumps prints by default, with a space after commas and
        // colons. The http entry comes before the https one because ":" sorts before "s".
        const QString expectedA = QStringLiteral("{\"account-token http://127.0.0.1:8787\": \"padded-token\", "
                                                 "\"account-token https://other.example\": \"other-a\", \"zz\": \"keep\"}");
        const QString expectedB = QStringLiteral("{\"account-token http://127.0.0.1:8787\": \"padded-token\", "
                                                 "\"account-token https://seo.example\": \"other-b\"}");
        QCOMPARE(pythonRead({a, b}), QStringList({expectedA, expectedB}));
        // Pretty-printed with sorted keys, so diffs and other readers stay calm.
        const QByteArray bytes = PelkTest::readFile(a);
        QVERIFY(bytes.contains('\n'));
        // The first text is also the beginning of every https entry. If such an entry came first,
        // both searches would return the same position and the strict comparison would fail, so
        // the check does prove the order.
        QVERIFY(bytes.indexOf("account-token http") < bytes.indexOf("account-token https") );
        QVERIFY(bytes.indexOf("account-token https") < bytes.indexOf("\"zz\""));
        QCOMPARE(manager->savedToken(), QStringLiteral("padded-token"));

        // A file that is not a map of strings is replaced by the new entry alone.
        writeJson(a, R"({"n":1})");
        manager->saveToken(QStringLiteral("again"));
        // Here "zz" and the other gateway are gone on purpose: the file had been overwritten with
        // one holding a number, which cannot be read as a map of strings, so there was nothing to
        // carry over.
        QCOMPARE(qtRead(a), QJsonObject({{key, "again"}}));
    }

    void blankTokenWritesNothing()
    {
        auto manager = managerIn(m_sandbox->filePath(QStringLiteral("a")));
        manager->saveToken(QStringLiteral(" \n\t "));
        QVERIFY(!QFileInfo::exists(manager->primaryAccountFile()));
        // Not even the folder may appear, so the token has to be judged blank before anything is
        // prepared on disk.
        QVERIFY(!QFileInfo::exists(m_sandbox->filePath(QStringLiteral("a"))));
    }

    void clearingRemovesOnlyThisGateway()
    {
        const QString a = m_sandbox->filePath(QStringLiteral("a/account.json"));
        const QString b = m_sandbox->filePath(QStringLiteral("b/account.json"));
        writeJson(a, R"({"account-token http:\/\/127.0.0.1:8787":"t","account-token https:\/\/other.example":"o"})");
        writeJson(b, R"({"account-token http:\/\/127.0.0.1:8787":"t"})");
        auto manager = managerIn(QFileInfo(a).path(), QFileInfo(b).path());
        manager->clearLocalToken();
        QCOMPARE(qtRead(a), QJsonObject({{"account-token https://other.example", "o"}}));
        // The mirror held nothing but this gateway's entry, so an empty map remains. The next
        // check is needed because a deleted file would read as empty too.
        QCOMPARE(qtRead(b), QJsonObject());
        QVERIFY(QFileInfo::exists(b));
        QCOMPARE(manager->savedToken(), std::nullopt);
    }

    void clearingWithoutAnEntryLeavesTheFileAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The space before the colon is deliberate. A writer that read and saved the file again
        // would normalise it, and the byte comparison would fail.
        QTest::newRow("other gateway only") << QByteArray("{\"account-token https://other.example\" : \"o\"}");
        QTest::newRow("unparseable") << QByteArray("not json at all");
        // There is an entry for this gateway, but its value is a number, so the file does not
        // count as a map of strings and clearing leaves it untouched.
        QTest::newRow("not all strings") << QByteArray(R"({"account-token http:\/\/127.0.0.1:8787":1})");
    }
    void clearingWithoutAnEntryLeavesTheFileAlone()
    {
        QFETCH(QByteArray, content);
        const QString a = m_sandbox->filePath(QStringLiteral("a/account.json"));
        writeJson(a, content);
        // Setting the modification time far in the past exposes a rewrite with identical bytes.
        // With a fresh file, the old and new times could be too close to tell apart.
        struct utimbuf past {1000000000, 1000000000};
        QCOMPARE(::utime(QFile::encodeName(a).constData(), &past), 0);
        const QDateTime before = QFileInfo(a).lastModified();
        managerIn(QFileInfo(a).path())->clearLocalToken();
        QCOMPARE(PelkTest::readFile(a), content);
        QCOMPARE(QFileInfo(a).lastModified(), before);
    }

    void twoGatewaysShareOneFile()
    {
        const QString dir = m_sandbox->filePath(QStringLiteral("shared"));
        auto first = managerIn(dir, std::nullopt, QStringLiteral("http://127.0.0.1:8787"));
        auto second = managerIn(dir, std::nullopt, QStringLiteral(" https://gw.example/ "));
        first->saveToken(QStringLiteral("one"));
        second->saveToken(QStringLiteral("two"));
        QCOMPARE(first->savedToken(), QStringLiteral("one"));
        QCOMPARE(second->savedToken(), QStringLiteral("two"));
        QCOMPARE(qtRead(first->primaryAccountFile()), QJsonObject({{key, "one"}, {"account-token https://gw.example", "two"}}));
        first->clearLocalToken();
        QCOMPARE(first->savedToken(), std::nullopt);
        QCOMPARE(second->savedToken(), QStringLiteral("two"));
    }

    void concurrentSavesFromManyThreadsLoseNoEntry()
    {
        // Each save reads, changes and replaces the whole file: without one
        // lock for the process, threads would overwrite each other's entries.
        const QString dir = m_sandbox->filePath(QStringLiteral("threads"));
        // Four separate managers work on one file, so a lock held by each instance would not be
        // enough. Ports 9000 to 9003 give each its own entry.
        std::vector<std::unique_ptr<PelkCreditsAccountManager>> managers;
        for (int i = 0; i < 4; ++i)
            managers.push_back(managerIn(dir, std::nullopt, QStringLiteral("http://127.0.0.1:%1").arg(9000 + i)));
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // The vector can be shared by reference because it is complete before the first thread
            // starts.
            threads.emplace_back([&managers, i] {
                for (int round = 0; round < 15; ++round) {
                    managers[size_t(i)]->saveToken(QStringLiteral("t%1-%2").arg(i).arg(round));
                    (void)managers[size_t(i)]->savedToken();
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        // Rounds run from 0 to 14, so the last value of manager 2 is "t2-14". An earlier round or
        // a missing entry means that another thread's save overwrote it.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(managers[size_t(i)]->savedToken(), QStringLiteral("t%1-14").arg(i));
    }

    void permissions()
    {
        // A folder created here is private to the user.
        auto created = managerIn(m_sandbox->filePath(QStringLiteral("new/deeper")));
        created->saveToken(QStringLiteral("t"));
        QCOMPARE(modeOf(created->primaryAccountFile()), mode_t(0600));
        QCOMPARE(modeOf(m_sandbox->filePath(QStringLiteral("new/deeper"))), mode_t(0700));

        // An existing folder keeps the mode its owner gave it.
        const QString existing = m_sandbox->filePath(QStringLiteral("existing"));
        QVERIFY(QDir().mkpath(existing));
        // The mode is set explicitly because the one that mkpath gives depends on the umask of the
        // process running the suite.
        QCOMPARE(::chmod(QFile::encodeName(existing).constData(), 0755), 0);
        auto kept = managerIn(existing);
        kept->saveToken(QStringLiteral("t"));
        QCOMPARE(modeOf(existing), mode_t(0755));
        QCOMPARE(modeOf(kept->primaryAccountFile()), mode_t(0600));

        // Replacing a looser file tightens it.
        QCOMPARE(::chmod(QFile::encodeName(kept->primaryAccountFile()).constData(), 0644), 0);
        kept->saveToken(QStringLiteral("u"));
        QCOMPARE(modeOf(kept->primaryAccountFile()), mode_t(0600));
    }

    // Replacing a file by renaming over it fails when the target is a folder, and the new content
    // must not be left lying beside it.
    void failedReplaceLeavesNoTemporaryFile()
    {
        const QString dir = m_sandbox->filePath(QStringLiteral("blocked"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/account.json")));   // a folder where the file belongs
        auto manager = managerIn(dir);
        manager->saveToken(QStringLiteral("t"));
        // Hidden entries are listed too, since a leftover temporary file could have a name that
        // starts with a dot.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"account.json"});
        QVERIFY(QFileInfo(dir + QStringLiteral("/account.json")).isDir());
        QCOMPARE(manager->savedToken(), std::nullopt);
        manager->clearLocalToken();   // nothing to read, nothing to break
    }

    // The order is override, environment, stored setting, built-in address. A blank or non-text
    // value passes the choice on to the next source.
    void gatewayResolution_data()
    {
        QTest::addColumn<QVariant>("override");   // invalid: none
        QTest::addColumn<QVariant>("environment");
        QTest::addColumn<QVariant>("defaults");
        QTest::addColumn<QString>("expected");     // empty string "<default>": the built-in address
        const QVariant none;
        QTest::newRow("override trimmed, slashes stripped") << QVariant(" http://127.0.0.1:8787/ \n") << QVariant("https://env.example")
                                                            << none << "http://127.0.0.1:8787";
        QTest::newRow("blank override falls to environment") << QVariant("   ") << QVariant(" https://env.example/ ")
                                                             << QVariant("https://d.example") << "https://env.example";
        // Blankness is judged before the slashes are stripped. "/" is not blank, so it is chosen,
        // and stripping then leaves an empty address without going back to the environment.
        QTest::newRow("override of a slash is empty") << QVariant("/") << QVariant("https://env.example") << none << "";
        QTest::newRow("slashes at both ends") << QVariant("//https://x.example//") << none << none << "https://x.example";
        QTest::newRow("environment blank, defaults") << none << QVariant(" ") << QVariant("https://d.example//")
                                                     << "https://d.example";
        QTest::newRow("defaults not text") << none << none << QVariant(42) << "<default>";
        QTest::newRow("nothing set") << none << none << none << "<default>";
        QTest::newRow("everything blank") << QVariant("") << QVariant("\t") << QVariant(" ") << "<default>";
    }
    void gatewayResolution()
    {
        QFETCH(QVariant, override);
        QFETCH(QVariant, environment);
        QFETCH(QVariant, defaults);
        QFETCH(QString, expected);
        // An invalid column gives an absent value, so that an address already set in the
        // environment of the run cannot decide the row.
        m_sandbox->setEnvironment("QUESPOON_API_URL", environment.isValid() ? std::optional(environment.toString().toUtf8())
                                                                            : std::nullopt);
        if (defaults.isValid())
            m_sandbox->setDefault(QLatin1String(PelkCreditsAccountManager::gatewayURLDefaultsKey), defaults);
        if (expected == u"<default>")
            expected = PelkCreditsAccountManager::defaultGatewayURL();
        const std::optional<QString> given = override.isValid() ? std::optional(override.toString()) : std::nullopt;
        QCOMPARE(PelkCreditsAccountManager::resolvedGatewayURL(given), expected);
        // The token key follows the same resolution, afresh on every call.
        QCOMPARE(managerIn(m_sandbox->path(), std::nullopt, given)->tokenKey(), u"account-token " + expected);
    }

    void builtInAddressesAreHttpsOrigins()
    {
        // Page paths and entry names are built straight from these addresses, so a path or a
        // closing slash in one of them would carry over into both.
        for (const QString &address : {PelkCreditsAccountManager::defaultGatewayURL(), PelkCreditsAccountManager::defaultPortalURL()}) {
            const QUrl url(address);
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QVERIFY(!url.host().isEmpty());
            QVERIFY(url.path().isEmpty());
            QVERIFY(!address.endsWith(u'/'));
        }
    }

    // Turkish pages sit at the root with Turkish names, and the other languages tried share the
    // pages under /en. Slashes around the base are removed first, so no double slash appears
    // before "kredi".
    void portalPages_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<QString>("topUp");
        QTest::addColumn<QString>("budgets");
        QTest::newRow("Turkish") << "http://127.0.0.1:9000/" << PelkLanguage(PelkLanguage::tr)
                                 << "http://127.0.0.1:9000/kredi" << "http://127.0.0.1:9000/kullanim";
        QTest::newRow("English") << "http://127.0.0.1:9000" << PelkLanguage(PelkLanguage::en)
                                 << "http://127.0.0.1:9000/en/credits" << "http://127.0.0.1:9000/en/usage";
        QTest::newRow("German uses English pages") << "//https://p.example//" << PelkLanguage(PelkLanguage::de)
                                                   << "https://p.example/en/credits" << "https://p.example/en/usage";
        // The bracket of the IPv6 host is not closed, so no valid URL can be built and both
        // functions return nothing, which the helper below shows as empty text.
        QTest::newRow("unparseable") << "http://[::1" << PelkLanguage(PelkLanguage::tr) << "" << "";
    }
    void portalPages()
    {
        QFETCH(QString, base);
        QFETCH(PelkLanguage, language);
        QFETCH(QString, topUp);
        QFETCH(QString, budgets);
        const auto text = [](const std::optional<QUrl> &url) { return url ? url->toString() : QString(); };
        QCOMPARE(text(PelkCreditsAccountManager::topUpURL(base, language)), topUp);
        QCOMPARE(text(PelkCreditsAccountManager::budgetsURL(base, language)), budgets);
    }

    // The display name comes first, then the bundle name, the process name and the fallback.
    // Values that are blank or not text are skipped.
    void appNameAndHeader_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("name");
        QTest::newRow("display name") << QVariantMap{{"CFBundleDisplayName", " PelkTask "}, {"CFBundleName", "Other"}}
                                      << "proc" << "PelkTask";
        QTest::newRow("bundle name") << QVariantMap{{"CFBundleDisplayName", "  "}, {"CFBundleName", "Pelk\n"}} << "proc" << "Pelk";
        QTest::newRow("not text skipped") << QVariantMap{{"CFBundleDisplayName", 7}} << " proc " << "proc";
        // The fallback keeps its spaces, whereas names from the other three sources are trimmed,
        // as " proc " is in the row above.
        QTest::newRow("fallback") << QVariantMap{} << "  " << " Fallback ";
    }
    void appNameAndHeader()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, process);
        QFETCH(QString, name);
        QCOMPARE(PelkFeedbackService::resolvedCurrentAppName(PelkBundle(info), QStringLiteral(" Fallback "), process), name);
    }

    void headerNamesTheAppVersionAndLinux()
    {
        // The header function takes no arguments and reads the main bundle, so the test has to
        // replace that one. The build number 142 must not appear in the result, and the version
        // loses its spaces.
        PelkBundle::setMain(PelkBundle(QVariantMap{{"CFBundleDisplayName", "PelkTask"},
                                                   {"CFBundleShortVersionString", " 1.4.2 "},
                                                   {"CFBundleVersion", "142"}}));
        QCOMPARE(PelkCreditsAccountManager::currentAppHeader(), QStringLiteral("PelkTask/1.4.2 Linux"));
        // No bundle information: the process name and the suite's fallback version.
        PelkBundle::setMain(PelkBundle());
        QCOMPARE(PelkCreditsAccountManager::currentAppHeader(),
                 PelkFeedbackService::currentProcessName() + QStringLiteral("/1.0.0 Linux"));
    }

private:
    // Replaced before each test and destroyed after it. The managers are local to the tests, so
    // they are gone before their folder is.
    std::unique_ptr<CreditsSandbox> m_sandbox;
};

// Starts a QCoreApplication without a display, which is enough here and provides the application
// instance the shared manager test compares threads with.
QTEST_GUILESS_MAIN(TestCreditsAccountFile)
#include "tst_credits_account_file.moc"
