// Application logger: file format, redaction, rotation, read-back, export,
// clearing, owner-only files, failure reporting and the system-log mirror.
#include "foundation/PelkAppLogger.h"

#include "FatMount.h"
#include "InjectedAppendRefusal.h"
#include "StderrCapture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives a constant version and build, so tests can spell out the expected text: the JSON members
// in lineFormat and the "[v1.4.0#140]" part of an exported line.
PelkAppLogger::VersionProvider fixedVersion()
{
    return [] { return PelkAppVersion(QStringLiteral("1.4.0"), QStringLiteral("140")); };
}

// Returns 0 when the path cannot be read, so a comparison with 0600 or 0700 fails for a missing
// file. stat follows symbolic links, so the mode of a link is that of the file it leads to.
mode_t modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // The mask drops the file type bits and keeps the permission bits: a regular file's 0100600
    // becomes 0600.
    return st.st_mode & 07777;
}

// Splits a file at its line feeds. "a\nb\n" splits into "a", "b" and an empty piece after the last
// line feed, which is dropped; an empty line in the middle stays, and so does a last line without
// a line feed.
QByteArrayList lines(const QString &path)
{
    QByteArrayList out = PelkTest::readFile(path).split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}


} // namespace

// Most slots use a logger of their own in a fresh folder. Where a test needs a disk that does not
// answer, it puts a named pipe at the log file's path: opening a pipe for writing blocks until
// someone opens it for reading, so the test decides when the writer may go on.
class TestAppLogger : public QObject {
    Q_OBJECT

private:
    // The default location must never be the real user's data folder.
    PelkTest::TempHome m_home;
    // Replaced before each test function and each data row, which also deletes the folder of the
    // one before, so no log files carry over.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Only a path: the folder does not exist until a logger writes or the test creates it. Tests
    // that put something at the log file's path beforehand have to call mkpath first.
    QString logDir() const { return m_dir->filePath(QStringLiteral("logs")); }

    // The stop limit is the tests' own wait, unless a test is about it: a
    // busy machine never drops a line the test waits for.
    std::unique_ptr<PelkAppLogger> makeLogger(quint64 maxBytes = 2 * 1024 * 1024, qint64 rotated = 5,
                                              PelkSystemLog::Sink sink = [](int, const QByteArray &) {},
                                              std::chrono::milliseconds stopLimit
                                              = std::chrono::milliseconds(PelkTest::stateWaitMs))
    {
        // The default sink discards the mirrored lines, so these tests leave the machine's real
        // system log alone.
        return std::make_unique<PelkAppLogger>(QStringLiteral("PelkTask"), logDir(), maxBytes, rotated, fixedVersion(),
                                               std::move(sink), PelkFileViewer(), stopLimit);
    }

    // Whether a thread of this process is inside open(2): the writer, held
    // opening a pipe nobody reads.
    static bool writerHeldOpening()
    {
        // The kernel's per-thread "syscall" file begins with the number of the call the thread is
        // blocked in, or with the word "running". That word converts to 0, which does not match
        // SYS_openat, the call the C library's open makes on Linux.
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(task));
            if (call.open(QIODevice::ReadOnly) && call.readAll().split(' ').value(0).toLong() == SYS_openat)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void clampsNamesAndDefaultLocation()
    {
        PelkAppLogger small(QStringLiteral("Pelk Task Pro"), std::nullopt, 0, 0, fixedVersion());
        // The smallest size is a floor, not a rounding step: 0 and 1000 both become 4096, while
        // 4097 is kept. In the same way 0 and -3 rotated files become 1, and 7 stays 7.
        QCOMPARE(small.maxFileBytes(), quint64(4096));
        QCOMPARE(small.maxRotatedFiles(), qint64(1));
        QCOMPARE(PelkAppLogger(QStringLiteral("A"), logDir(), 1000, -3, fixedVersion()).maxFileBytes(), quint64(4096));
        QCOMPARE(PelkAppLogger(QStringLiteral("A"), logDir(), 1000, -3, fixedVersion()).maxRotatedFiles(), qint64(1));
        QCOMPARE(PelkAppLogger(QStringLiteral("A"), logDir(), 4097, 7, fixedVersion()).maxFileBytes(), quint64(4097));

        // Spaces stay in the folder and become hyphens in file and subsystem names.
        const QString expectedDir = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuespoOn/Pelk Task Pro/logs");
        QCOMPARE(small.logDirectoryPath(), expectedDir);
        QCOMPARE(small.currentLogFilePath(), expectedDir + QStringLiteral("/pelk-task-pro.log"));
        QCOMPARE(small.currentLogFileURL().fileName(), QStringLiteral("pelk-task-pro.log"));
        QCOMPARE(small.rotatedLogFilePath(3), expectedDir + QStringLiteral("/pelk-task-pro.log.3"));
        QCOMPARE(small.systemLog().subsystem(), QStringLiteral("com.quespoon.pelk-task-pro"));
        QCOMPARE(small.systemLog().category(), QStringLiteral("runtime"));
        // A given folder is used as it is; construction touches nothing on disk.
        const auto logger = makeLogger();
        QCOMPARE(logger->currentLogFilePath(), logDir() + QStringLiteral("/pelktask.log"));
        QVERIFY(!QFileInfo::exists(logDir()));
        QVERIFY(!QFileInfo::exists(expectedDir));
    }

    void sharedRegistryKeepsOneLoggerPerExactName()
    {
        // The counters show whose provider is in use. The second request for "RegistryApp" gets
        // the existing logger, so its provider is never called, and the first one runs once for
        // each logged line: two lines, two calls.
        std::atomic<int> firstCalls = 0;
        std::atomic<int> secondCalls = 0;
        PelkAppLogger &a = PelkAppLogger::shared(QStringLiteral("RegistryApp"), [&] {
            ++firstCalls;
            return PelkAppVersion(QStringLiteral("2.0.0"), QStringLiteral("7"));
        });
        PelkAppLogger &b = PelkAppLogger::shared(QStringLiteral("RegistryApp"), [&] {
            ++secondCalls;
            return PelkAppVersion();
        });
        QCOMPARE(&a, &b);
        // Names are compared with case, so a different spelling gives a different logger.
        QVERIFY(&PelkAppLogger::shared(QStringLiteral("registryapp")) != &a);
        QCOMPARE(a.maxFileBytes(), quint64(2097152));
        QCOMPARE(a.maxRotatedFiles(), qint64(5));
        a.info(QStringLiteral("one"), QStringLiteral("lifecycle"));
        a.info(QStringLiteral("two"), QStringLiteral("lifecycle"));
        // Read without a flush, so info has to call the provider before it returns rather than
        // leave that to the writer.
        QCOMPARE(firstCalls.load(), 2);
        QCOMPARE(secondCalls.load(), 0);
        QCOMPARE(a.recentEntries(1, PelkLogLevel::debug).first().version, QStringLiteral("2.0.0"));

        // Without a provider the main bundle is read on every call.
        PelkAppLogger &c = PelkAppLogger::shared(QStringLiteral("BundleApp"));
        c.info(QStringLiteral("before"), QStringLiteral("t"));
        PelkBundle::setMain(PelkBundle::forVersion(QStringLiteral("3.1.0"), QStringLiteral("310")));
        c.info(QStringLiteral("after"), QStringLiteral("t"));
        // Reset before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave version 3.1.0 set for the tests that follow.
        PelkBundle::setMain(PelkBundle());
        const auto entries = c.recentEntries(2, PelkLogLevel::debug);
        // Entries come newest first, so index 1 is the line logged before the main bundle changed.
        // It keeps the version of that moment.
        QCOMPARE(entries[1].version + u'#' + entries[1].build, QStringLiteral("1.0.0#100"));
        QCOMPARE(entries[0].version + u'#' + entries[0].build, QStringLiteral("3.1.0#310"));
        // These loggers were given no folder, so replacing m_dir does not remove their files.
        c.clear();
        a.clear();
    }

    void lineFormat()
    {
        const auto logger = makeLogger();
        // Holds each kind of character the encoder has to treat with care: slashes, quotes, a
        // backslash, a tab, a line feed and letters outside ASCII.
        const QString message = QString::fromUtf8("GET https://example.com/a/b \"quoted\" back\\slash tab\t nl\n çağrı ✓");
        logger->warn(message, QStringLiteral("net/http"));
        logger->flush();
        const QByteArray bytes = PelkTest::readFile(logger->currentLogFilePath());
        QVERIFY(bytes.endsWith("}\n"));
        // The message has a line feed of its own. A count of one shows that it was written as the
        // two characters \n, which keeps one entry on one line.
        QCOMPARE(bytes.count('\n'), 1);
        const QRegularExpression shape(QStringLiteral(
            R"(^\{"build":"140","category":"net\\/http","id":"[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}",)"
            R"("level":"warn","message":"GET https:\\/\\/example.com\\/a\\/b \\"quoted\\" back\\\\slash tab\\t nl\\n çağrı ✓",)"
            R"("timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","version":"1.4.0"\}\n$)"));
        QVERIFY2(shape.match(QString::fromUtf8(bytes)).hasMatch(), bytes.constData());

        // An independent parser reads the same values back.
        const PelkTest::ProcessResult py = PelkTest::runProcess(
            PelkTest::systemPython(),
            {QStringLiteral("-c"), QStringLiteral("import json,sys\n"
                                                  "e=json.loads(open(sys.argv[1],encoding='utf-8').readline())\n"
                                                  "sys.stdout.write(e['message']+'|'+e['category']+'|'+str(len(e)))"),
             logger->currentLogFilePath()});
        QCOMPARE(py.exitCode, 0);
        // The 7 is the number of members: build, category, id, level, message, timestamp and
        // version. An extra member would change it.
        QCOMPARE(QString::fromUtf8(py.out), message + QStringLiteral("|net/http|7"));

        // value(0) gives a default entry if nothing was read back, so the test fails at the
        // comparison instead of reading past the end of the list.
        const PelkLogEntry entry = logger->recentEntries(10, PelkLogLevel::debug).value(0);
        QCOMPARE(entry.message, message);
        const QDateTime stamp = QDateTime::fromString(entry.timestamp, Qt::ISODateWithMs);
        QVERIFY(stamp.isValid());
        QCOMPARE(stamp.timeSpec(), Qt::UTC);
    }

    // The rows come in groups: bearer tokens, keys known by their prefix, then named values. Many
    // are pairs around a limit, one row that must be hidden and a near miss that must stay as it
    // is, since a rule that hides too much would make the log useless.
    void redaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Nine characters follow "Bearer " here and are hidden; the seven in the next row are too
        // few and stay.
        QTest::newRow("bearer 8") << "Authorization: Bearer abcd.12_-" << "Authorization: Bearer [REDACTED]";
        QTest::newRow("bearer 7") << "Authorization: Bearer abcd.12" << "Authorization: Bearer abcd.12";
        QTest::newRow("bearer case and spacing") << "bEaReR \t  aaaaaaaaaaaaaaaa!" << "bEaReR \t  [REDACTED]!";
        // Ten characters after "sk-" are enough and nine are not. Keys known by their prefix get a
        // marker of their own, [REDACTED_KEY].
        QTest::newRow("openai 10") << "key sk-abcdefghij end" << "key [REDACTED_KEY] end";
        QTest::newRow("openai 9") << "key sk-abcdefghi end" << "key sk-abcdefghi end";
        // The prefix has to start a word, and unlike "bearer" it is matched with case, as the next
        // row shows.
        QTest::newRow("openai inside a word") << "xsk-abcdefghijkl" << "xsk-abcdefghijkl";
        QTest::newRow("openai upper prefix") << "SK-abcdefghijkl" << "SK-abcdefghijkl";
        // Sixteen characters after "AIza" are enough; the fifteen in the next row are not.
        QTest::newRow("google 16") << "k=AIzaabcdefghijklmnop" << "k=[REDACTED_KEY]";
        QTest::newRow("google 15") << "(AIzaabcdefghijklmno)" << "(AIzaabcdefghijklmno)";
        QTest::newRow("google in text") << "use AIzaSyA-1234567890_abcdef now" << "use [REDACTED_KEY] now";
        // Only the value is replaced; the name, the separator and the spaces around it stay. An
        // unquoted value ends at a space here, and at a comma, a semicolon, an ampersand or a
        // closing brace in later rows.
        QTest::newRow("password equals") << "password=hunter2 next" << "password=[REDACTED] next";
        QTest::newRow("token colon space") << "Token: abc123,rest" << "Token: [REDACTED],rest";
        QTest::newRow("secret spaced") << "SECRET = s3cr3t;x" << "SECRET = [REDACTED];x";
        QTest::newRow("api_key, quoted") << "api_key=\"q\"" << "api_key=\"[REDACTED]\"";
        QTest::newRow("JSON member") << R"({"token":"x","n":1})" << R"({"token":"[REDACTED]","n":1})";
        // The value is a\"b with an escaped quote inside. A rule that ended at the first quote
        // would leave the b readable after the marker.
        QTest::newRow("JSON member, spaced, escaped quote")
            << "{\"access_token\" : \"a\\\"b\", \"id\": 2}" << "{\"access_token\" : \"[REDACTED]\", \"id\": 2}";
        QTest::newRow("JSON member, bare") << R"({"refresh_token":12345678})" << R"({"refresh_token":[REDACTED]})";
        QTest::newRow("single-quoted") << "client_secret='s p'" << "client_secret='[REDACTED]'";
        QTest::newRow("query string") << "GET /cb?access_token=abc&state=1" << "GET /cb?access_token=[REDACTED]&state=1";
        QTest::newRow("code verifier") << "code_verifier=abcdefgh" << "code_verifier=[REDACTED]";
        // The slash comes after only two characters. If it ended the token, "ab" would be too
        // short for the rule and the whole token would stay readable.
        QTest::newRow("bearer, base64 characters") << "Authorization: Bearer ab/cd+ef~gh==" << "Authorization: Bearer [REDACTED]";
        QTest::newRow("basic") << "Authorization: Basic dXNlcjpwYXNz" << "Authorization: Basic [REDACTED]";
        QTest::newRow("API key header") << "X-Api-Key: k3y-value" << "X-Api-Key: [REDACTED]";
        // The name has to end where "token" ends, so "token_count" and "tokens" keep their
        // numbers.
        QTest::newRow("a count is no secret") << R"({"token_count":5,"tokens":3})" << R"({"token_count":5,"tokens":3})";
        QTest::newRow("api-key") << "x api-key:v4lue'y" << "x api-key:[REDACTED]'y";
        QTest::newRow("apikey") << "ApiKey=abc def" << "ApiKey=[REDACTED] def";
        QTest::newRow("no separator") << "password hunter2" << "password hunter2";
        QTest::newRow("several") << "token=a password=b" << "token=[REDACTED] password=[REDACTED]";
        // Shows the order of the rules. The bearer rule first gives "token: Bearer [REDACTED]",
        // then the named-value rule takes "Bearer" as the value of "token". The other way round,
        // "Bearer" would be gone first and "abcdefgh1" would stay readable.
        QTest::newRow("bearer then key rule") << "token: Bearer abcdefgh1" << "token: [REDACTED] [REDACTED]";
        QTest::newRow("plain text") << "Focus session started on task 42" << "Focus session started on task 42";
    }
    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PelkAppLogger::redactSecrets(text), expected);
    }

    void messageIsRedactedCategoryIsNotAndMirrorFollows()
    {
        // Declared before the logger, so it is destroyed after it: the sink holds a reference to
        // this list for as long as the logger lives.
        QList<QPair<int, QByteArray>> mirrored;
        const auto logger = makeLogger(2 * 1024 * 1024, 5, [&](int priority, const QByteArray &line) {
            mirrored.append({priority, line});
        });
        logger->debug(QStringLiteral("token=abc"), QStringLiteral("password=visible"));
        logger->info(QStringLiteral("i"), QStringLiteral("c"));
        logger->warn(QStringLiteral("w"), QStringLiteral("c"));
        logger->error(QStringLiteral("e"), QStringLiteral("c"));
        const auto entries = logger->recentEntries(10, PelkLogLevel::debug);
        // The debug line was logged first, so it is last in the newest-first list. Its category
        // looks like a secret and is still kept word for word; callers must not put secrets in a
        // category.
        QCOMPARE(entries.last().category, QStringLiteral("password=visible"));
        QCOMPARE(entries.last().message, QStringLiteral("token=[REDACTED]"));
        QCOMPARE(mirrored.size(), 4);
        // A mirrored line is the subsystem, the log's own category "runtime", the entry's category
        // in brackets and then the message, already redacted.
        QCOMPARE(mirrored[0], qMakePair(int(LOG_DEBUG), QByteArray("com.quespoon.pelktask runtime: [password=visible] token=[REDACTED]")));
        QCOMPARE(mirrored[1].first, int(LOG_INFO));
        // Warnings go to the system log with the same priority as errors.
        QCOMPARE(mirrored[2].first, int(LOG_ERR));
        QCOMPARE(mirrored[3], qMakePair(int(LOG_ERR), QByteArray("com.quespoon.pelktask runtime: [c] e")));
    }

    // Pre-existing files stand in for earlier runs; the size test happens
    // before each append, so a file of exactly the threshold rotates.
    void rotation_data()
    {
        QTest::addColumn<int>("rotatedFiles");
        QTest::addColumn<int>("currentSize");
        QTest::addColumn<bool>("rotates");
        QTest::newRow("one file, at threshold") << 1 << 4096 << true;
        QTest::newRow("one file, one byte below") << 1 << 4095 << false;
        QTest::newRow("five files, at threshold") << 5 << 4096 << true;
        QTest::newRow("five files, one byte below") << 5 << 4095 << false;
        QTest::newRow("five files, far above") << 5 << 9000 << true;
    }
    void rotation()
    {
        QFETCH(int, rotatedFiles);
        QFETCH(int, currentSize);
        QFETCH(bool, rotates);
        const auto logger = makeLogger(4096, rotatedFiles);
        QDir().mkpath(logDir());
        // Has no line feed at its end, so in the rows that do not rotate the new entry's brace
        // comes right after the last x.
        const QByteArray old(currentSize, 'x');
        PelkTest::writeFile(logger->currentLogFilePath(), old);
        // Fills every rotated place, so that a rotation has to drop the oldest file. With five
        // files, the current one becomes .1, "rotated 1" moves to .2 and so on up to "rotated 4"
        // at .5, and "rotated 5" is gone. With one file, the old content simply takes the place of
        // "rotated 1".
        for (int k = 1; k <= rotatedFiles; ++k)
            PelkTest::writeFile(logger->rotatedLogFilePath(k), "rotated " + QByteArray::number(k));

        logger->info(QStringLiteral("new entry"), QStringLiteral("t"));
        logger->flush();

        if (!rotates) {
            QVERIFY(PelkTest::readFile(logger->currentLogFilePath()).startsWith(QByteArray(old + "{")));
            for (int k = 1; k <= rotatedFiles; ++k)
                QCOMPARE(PelkTest::readFile(logger->rotatedLogFilePath(k)), "rotated " + QByteArray::number(k));
            return;
        }
        QCOMPARE(PelkTest::readFile(logger->rotatedLogFilePath(1)), old);
        for (int k = 2; k <= rotatedFiles; ++k)
            QCOMPARE(PelkTest::readFile(logger->rotatedLogFilePath(k)), "rotated " + QByteArray::number(k - 1));
        // No file beyond the limit may appear: the folder holds the rotated files and the current
        // one, so six files for a limit of five.
        QVERIFY(!QFileInfo::exists(logger->rotatedLogFilePath(rotatedFiles + 1)));
        QCOMPARE(QDir(logDir()).entryList(QDir::Files | QDir::Hidden).size(), rotatedFiles + 1);
        // The fresh current file holds only the new entry, owner-only.
        QCOMPARE(lines(logger->currentLogFilePath()).size(), 1);
        QCOMPARE(modeOf(logger->currentLogFilePath()), mode_t(0600));
        QCOMPARE(logger->recentEntries(10, PelkLogLevel::debug).size(), 1);
        // A single entry is far below 4096 bytes, so this one joins the fresh file instead of
        // rotating again.
        logger->info(QStringLiteral("appended"), QStringLiteral("t"));
        logger->flush();
        QCOMPARE(lines(logger->currentLogFilePath()).size(), 2);
    }

    void rotationKeepsEveryFileNearTheThreshold()
    {
        const auto logger = makeLogger(4096, 2);
        for (int i = 0; i < 300; ++i)
            logger->info(QStringLiteral("entry %1").arg(i), QStringLiteral("t"));
        logger->flush();
        QCOMPARE(QDir(logDir()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        const qint64 lineSize = PelkTest::readFile(logger->currentLogFilePath()).indexOf('\n') + 1;
        for (const QString &path : {logger->rotatedLogFilePath(1), logger->rotatedLogFilePath(2)}) {
            const qint64 size = QFileInfo(path).size();
            // A file is left only once it has reached the threshold, so it goes over by less than
            // its last line. With lines of 169 bytes, 24 lines make 4056 bytes and the 25th brings
            // the file to 4225, under the bound of 4273. The 8 spare bytes allow for entry numbers
            // of different length.
            QVERIFY2(size >= 4096 && size < 4096 + lineSize + 8, qPrintable(QString::number(size)));
        }
        // Read-back sees only the current file, newest first.
        const auto entries = logger->recentEntries(1000, PelkLogLevel::debug);
        QCOMPARE(entries.first().message, QStringLiteral("entry 299"));
        QCOMPARE(qint64(entries.size()), qint64(lines(logger->currentLogFilePath()).size()));
    }

    void readBackSkipsBadLinesAndFilters()
    {
        const auto logger = makeLogger();
        logger->debug(QStringLiteral("d1"), QStringLiteral("c"));
        logger->warn(QStringLiteral("w1"), QStringLiteral("c"));
        // Writes both entries out first, so the lines added by hand below land after them and not
        // in between.
        logger->flush();
        QByteArray garbage;
        // Each of these lines breaks one rule: an unknown level, a missing timestamp, a null where
        // text belongs, a byte that is not UTF-8, then empty lines. Reading has to skip them one
        // by one and go on.
        garbage += "{\"build\":\"1\",\"category\":\"c\",\"id\":\"X\",\"level\":\"fatal\",\"message\":\"bad level\",\"timestamp\":\"t\",\"version\":\"v\"}\n";
        garbage += "{\"build\":\"1\",\"category\":\"c\",\"id\":\"X\",\"level\":\"error\",\"message\":\"no timestamp\",\"version\":\"v\"}\n";
        garbage += "{\"build\":null,\"category\":\"c\",\"id\":\"X\",\"level\":\"error\",\"message\":\"null build\",\"timestamp\":\"t\",\"version\":\"v\"}\n";
        garbage += "{\"build\":\"1\",\"category\":\"c\",\"id\":\"X\",\"level\":\"error\",\"message\":\"bad \xff utf8\",\"timestamp\":\"t\",\"version\":\"v\"}\n";
        garbage += "\n\n";
        garbage += "{\"build\":\"1\",\"category\":\"c\",\"id\":\"X\",\"level\":\"error\",\"mess";  // torn, no line feed
        {
            QFile f(logger->currentLogFilePath());
            QVERIFY(f.open(QIODevice::Append));
            f.write(garbage);
        }
        // A torn line whose cut split a multi-byte character.
        logger->error(QStringLiteral("e1"), QStringLiteral("c"));
        logger->flush();
        {
            QFile f(logger->currentLogFilePath());
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray("{\"message\":\"ça").chopped(1) + "\n");
        }
        // The line added just before ends with a line feed, so this entry starts on a line of its
        // own and can be read back.
        logger->info(QStringLiteral("i1"), QStringLiteral("c"));
        logger->warn(QStringLiteral("w2"), QStringLiteral("c"));
        // Entries of rotated files never show.
        PelkTest::writeFile(logger->rotatedLogFilePath(1), logger->recentEntries(1, PelkLogLevel::debug).first().jsonLine());

        auto messages = [](const QList<PelkLogEntry> &entries) {
            QStringList out;
            for (const auto &e : entries)
                out << e.message;
            return out;
        };
        // The torn line and the next entry shared a line: that entry is lost too.
        QCOMPARE(messages(logger->recentEntries(100, PelkLogLevel::debug)), (QStringList{"w2", "i1", "w1", "d1"}));
        // The level is a lower bound, not an exact match. The limit in the next check counts the
        // entries that pass, not the lines skipped on the way.
        QCOMPARE(messages(logger->recentEntries(100, PelkLogLevel::warn)), (QStringList{"w2", "w1"}));
        QCOMPARE(messages(logger->recentEntries(2, PelkLogLevel::debug)), (QStringList{"w2", "i1"}));
        QVERIFY(logger->recentEntries(0, PelkLogLevel::debug).isEmpty());

        const auto warnings = logger->recentEntries(100, PelkLogLevel::warn);
        // The export runs oldest first, the reverse of recentEntries, so index 1 comes before
        // index 0. There is no line feed after the last line.
        QCOMPARE(logger->exportPlainText(100, PelkLogLevel::warn),
                 u'[' + warnings[1].timestamp + u"] [WARN] [v1.4.0#140] [c] w1\n[" + warnings[0].timestamp
                     + u"] [WARN] [v1.4.0#140] [c] w2");
    }

    void emptyLogClearAndRevealFolder()
    {
        const auto logger = makeLogger();
        QVERIFY(logger->recentEntries(120, PelkLogLevel::debug).isEmpty());
        QCOMPARE(logger->exportPlainText(250, PelkLogLevel::debug), QString());
        logger->clear();   // never wrote: nothing to do, nothing reported
        QVERIFY(!QFileInfo::exists(logDir()));

        const auto small = makeLogger(4096, 3);
        // Enough entries to rotate several times: at about 25 lines a file, 200 entries fill eight
        // files, more than the current and three rotated ones that are kept.
        for (int i = 0; i < 200; ++i)
            small->info(QStringLiteral("entry %1").arg(i), QStringLiteral("t"));
        small->flush();
        // Makes sure the oldest rotated file is there, so the empty folder after clear shows that
        // rotated files are removed as well.
        QVERIFY(QFileInfo::exists(small->rotatedLogFilePath(3)));
        small->clear();
        QCOMPARE(QDir(logDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(small->recentEntries(10, PelkLogLevel::debug).isEmpty());
    }

    void folderAndFilesAreOwnerOnly()
    {
        // None of the three levels exists yet, so the logger has to create the parents too, and
        // they must be as private as the log folder. A common umask of 022 would otherwise leave
        // 0755 on folders and 0644 on files.
        const QString nested = m_dir->filePath(QStringLiteral("a/b/logs"));
        PelkAppLogger logger(QStringLiteral("PelkTask"), nested, 4096, 5, fixedVersion(), [](int, const QByteArray &) {});
        logger.info(QStringLiteral("hello"), QStringLiteral("t"));
        logger.flush();
        QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("a"))), mode_t(0700));
        QCOMPARE(modeOf(nested), mode_t(0700));
        QCOMPARE(modeOf(logger.currentLogFilePath()), mode_t(0600));
        // No temporary file is left behind.
        QCOMPARE(QDir(nested).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pelktask.log")});
    }

    // A link planted at the log's name (pointing at a file the user cares
    // about) is not followed: the file it leads to stays as it was, and the
    // log is a file of its own again, owner-only.
    void linkAtTheLogsNameIsNotFollowed()
    {
        const QString nested = m_dir->filePath(QStringLiteral("logs"));
        PelkAppLogger logger(QStringLiteral("PelkTask"), nested, 4096, 5, fixedVersion(), [](int, const QByteArray &) {});
        logger.info(QStringLiteral("first"), QStringLiteral("t"));
        // The first line has to be on disk before the file is swapped for a link; otherwise a late
        // write could create the file again in between.
        logger.flush();
        const QString victim = m_dir->filePath(QStringLiteral("bashrc"));
        PelkTest::writeFile(victim, "export PATH\n");
        QVERIFY(QFile::remove(logger.currentLogFilePath()));
        QVERIFY(QFile::link(victim, logger.currentLogFilePath()));
        logger.info(QStringLiteral("second"), QStringLiteral("t"));
        logger.flush();
        QCOMPARE(PelkTest::readFile(victim), QByteArray("export PATH\n"));
        // Checked before the mode, because modeOf follows links and would report the mode of the
        // file at the other end.
        QVERIFY(!QFileInfo(logger.currentLogFilePath()).isSymLink());
        QCOMPARE(modeOf(logger.currentLogFilePath()), mode_t(0600));
        QVERIFY(PelkTest::readFile(logger.currentLogFilePath()).contains("second"));
    }

    void writeFailureIsReportedOnStandardErrorAndRetried()
    {
        // The log folder's place is taken by a plain file.
        PelkTest::writeFile(logDir(), "not a folder");
        const auto logger = makeLogger();
        QByteArray reported;
        {
            PelkTest::StderrCapture capture;
            logger->error(QStringLiteral("lost"), QStringLiteral("t"));
            // The write happens on the logger's own thread, so the report is only sure to be there
            // once flush has waited for the attempt.
            logger->flush();
            reported = capture.text();
        }
        QVERIFY2(reported.startsWith("[PelkAppLogger:PelkTask] write failed: "), reported.constData());
        QVERIFY(reported.contains(logDir().toUtf8()));
        QVERIFY(reported.endsWith('\n'));
        QCOMPARE(reported.count('\n'), 1);

        // With the plain file gone, the next line can create the folder. The logger must not give
        // up for good after a failure.
        QFile::remove(logDir());
        logger->info(QStringLiteral("kept"), QStringLiteral("t"));
        // The entry that failed is not kept for later, so only "kept" is found. No flush comes
        // first: recentEntries itself has to wait for the lines already queued.
        QCOMPARE(logger->recentEntries(10, PelkLogLevel::debug).size(), 1);
    }

    // A file system that cannot add to a file (FUSE's FAT on a USB stick
    // answers EPERM) still keeps the log: each line writes it whole, and
    // nothing is reported as failed.
    void logIsKeptWhereTheFileSystemCannotAddToAFile_data()
    {
        QTest::addColumn<bool>("fatImage");
        QTest::newRow("adding refused") << false;
        QTest::newRow("a FAT image") << true;
    }
    void logIsKeptWhereTheFileSystemCannotAddToAFile()
    {
        QFETCH(bool, fatImage);
        // Declared before the logger so that it outlives it: the mount must stay in place until
        // the logger has finished with its files.
        std::optional<PelkTest::FatMount> fat;
        if (fatImage) {
            fat.emplace(logDir(), m_dir->filePath(QStringLiteral("stick.img")));
            if (!fat->unavailable.isEmpty())
                QSKIP(qPrintable(fat->unavailable));
        }
        const auto logger = makeLogger();
        QByteArray reported;
        {
            PelkTest::StderrCapture capture;
            logger->info(QStringLiteral("first"), QStringLiteral("t"));
            logger->flush();
            // Turned on only after the first line is on disk, so the refusal meets a file that
            // already has content to preserve. The FAT row leaves it off, as the mounted file
            // system refuses by itself.
            PelkTest::appendRefused = !fatImage;
            const auto allowed = qScopeGuard([] { PelkTest::appendRefused = false; });
            for (const char *message : {"second", "third", "fourth"})
                logger->info(QString::fromLatin1(message), QStringLiteral("t"));
            // Has to come before the guard's scope ends, or the queued lines could be written
            // after adding is allowed again and the test would show nothing.
            logger->flush();
            reported = capture.text();
        }
        QCOMPARE(reported, QByteArray());
        QStringList messages;
        // Entries come newest first, so each is put at the front to get them back in the order
        // they were logged.
        for (const PelkLogEntry &e : logger->recentEntries(10, PelkLogLevel::debug))
            messages.prepend(e.message);
        QCOMPARE(messages, QStringList({"first", "second", "third", "fourth"}));
        QCOMPARE(lines(logger->currentLogFilePath()).size(), 4);
    }

    // A thread that logs never waits on the disk: here the log's place is
    // a pipe nobody reads yet, so the write itself cannot finish. The line
    // is written, in order after the earlier one, once the pipe is read.
    void loggingThreadNeverWaitsOnTheDisk()
    {
        // mkfifo does not create folders, and the logger has not written yet, so the folder has to
        // be made here.
        QDir().mkpath(logDir());
        const auto logger = makeLogger();
        const QByteArray pipe = QFile::encodeName(logger->currentLogFilePath());
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        std::atomic<bool> logged = false;
        std::thread window([&] {
            logger->info(QStringLiteral("first"), QStringLiteral("t"));
            logger->warn(QStringLiteral("second"), QStringLiteral("t"));
            logged = true;
        });
        // Kept and checked only after the join: if logging did wait for the pipe, the thread can
        // end only once the pipe is opened below.
        const bool returned = QTest::qWaitFor([&] { return logged.load(); }, 5000);
        // Opened for reading only now: the writer's open of the pipe, held
        // until then, goes on. Opened for writing too, so the pipe never
        // ends between the writer's lines.
        const int reader = ::open(pipe.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(reader >= 0);
        window.join();
        QVERIFY2(returned, "logging waited for the log's file");
        QByteArray read;
        char buffer[4096];
        // Stops by counting line feeds, because a pipe also held open for writing here never
        // reports its end; one more read after the second line would block.
        while (read.count('\n') < 2) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n <= 0)
                break;
            read.append(buffer, n);
        }
        // Both lines have been read by now; this waits until the writer is done with the pipe
        // before its reading end is closed.
        logger->flush();
        ::close(reader);
        QVERIFY(read.indexOf("\"first\"") >= 0);
        QVERIFY(read.indexOf("\"first\"") < read.indexOf("\"second\""));
    }

    // The logger goes (the app quitting) while its writer is held by the
    // disk with lines still queued behind: every line is written before it
    // is gone, with no flush asked for.
    void linesQueuedWhenTheLoggerGoesAreAllWritten()
    {
        QDir().mkpath(logDir());
        auto logger = makeLogger();
        const QByteArray pipe = QFile::encodeName(logger->currentLogFilePath());
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        constexpr int lines = 20;
        // The first is taken by the writer, held opening the pipe; the
        // others wait in the queue behind it.
        logger->info(QStringLiteral("queued 0"), QStringLiteral("t"));
        // Without this wait the writer might not have reached the pipe yet, and the test would not
        // show lines queued behind a write under way.
        QVERIFY(QTest::qWaitFor(writerHeldOpening, PelkTest::stateWaitMs));
        for (int i = 1; i < lines; ++i)
            logger->info(QStringLiteral("queued %1").arg(i), QStringLiteral("t"));
        // Holds the kernel's thread id of the destroying thread, needed to find it under /proc; 0
        // means that it has not started yet.
        std::atomic<pid_t> destroying = 0;
        std::thread destroyer([&] {
            destroying = pid_t(::syscall(SYS_gettid));
            logger.reset();
        });
        // The pipe is opened once the logger waits for its writer to end.
        const auto waitsForWriter = [&destroying] {
            if (destroying == 0)
                return false;
            QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(destroying.load()));
            // Waiting for another thread, in a join or on a condition, shows up on Linux as a
            // futex call.
            return call.open(QIODevice::ReadOnly) && call.readAll().split(' ').value(0).toLong() == SYS_futex;
        };
        const bool waited = QTest::qWaitFor(waitsForWriter, PelkTest::stateWaitMs);
        // Without O_NONBLOCK the loop below would block on the empty pipe instead of ending. The
        // twenty lines, about 3.4 kB together, fit in a Linux pipe's buffer, so the writer can
        // finish before anything is read.
        const int reader = ::open(pipe.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        destroyer.join();
        QVERIFY(waited);
        QByteArray read;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            read.append(buffer, n);
        ::close(reader);
        // The quotes are part of the text looked for, so "queued 1" is not found inside "queued
        // 10".
        for (int i = 0; i < lines; ++i)
            QVERIFY2(read.contains(QStringLiteral("\"queued %1\"").arg(i).toUtf8()), read.constData());
    }

    // The log's folder stops answering for good (a network home gone) as
    // the app quits: the logger still goes, says how many lines it could
    // not write, and its write under way ends later without it.
    void loggerGoesThoughTheDiskNeverAnswers()
    {
        QDir().mkpath(logDir());
        // A stop limit of 50 ms in place of the long default, since here the writer is meant to
        // outlast it.
        auto logger = makeLogger(2 * 1024 * 1024, 5, [](int, const QByteArray &) {}, std::chrono::milliseconds(50));
        const QByteArray pipe = QFile::encodeName(logger->currentLogFilePath());
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        logger->info(QStringLiteral("under way"), QStringLiteral("t"));
        QVERIFY(QTest::qWaitFor(writerHeldOpening, PelkTest::stateWaitMs));
        for (int i = 0; i < 3; ++i)
            logger->info(QStringLiteral("queued %1").arg(i), QStringLiteral("t"));
        QByteArray reported;
        std::atomic<bool> gone = false;
        bool wentWhileHeld = false;
        {
            PelkTest::StderrCapture capture;
            std::thread quitting([&] {
                logger.reset();
                gone = true;
            });
            // The pipe is still closed at this point, so the logger can only be gone if it gave up
            // waiting for its writer. The result is checked further down, after the thread has
            // been joined.
            wentWhileHeld = QTest::qWaitFor([&gone] { return gone.load(); }, PelkTest::stateWaitMs);
            reported = capture.text();
            // Let go of the write either way, so that a logger that waited
            // for it ends and the check below fails instead of hanging.
            const int reader = ::open(pipe.constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(reader >= 0);
            quitting.join();
            // The write under way goes on alone: its line, and nothing queued
            // behind it, reaches the pipe.
            QByteArray read;
            char buffer[4096];
            while (!read.contains('\n')) {
                const ssize_t n = ::read(reader, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                read.append(buffer, n);
            }
            ::close(reader);
            QVERIFY2(read.contains("\"under way\""), read.constData());
        }
        QVERIFY2(wentWhileHeld, "the logger waited for a disk that never answered");
        QVERIFY2(reported.startsWith("[PelkAppLogger:PelkTask] write failed: "), reported.constData());
        // The four are the line under way and the three queued behind it. The one under way counts
        // as not written, although it does reach the pipe later, because the logger cannot know
        // that when it goes.
        QVERIFY2(reported.contains(" 4 line(s) not written"), reported.constData());
        QCOMPARE(reported.count('\n'), 1);
    }

    void concurrentWritersNeverInterleave()
    {
        // The limits are chosen so that no file is dropped: 1200 entries of about 218 bytes fill
        // some 32 files of 8192 bytes, well below the 50 rotated ones allowed. Many rotations
        // still happen while the threads are logging.
        const auto logger = makeLogger(8192, 50);
        constexpr int threads = 8;
        constexpr int perThread = 150;
        std::vector<std::thread> workers;
        // The thread number is captured by value, because the loop variable changes while the
        // workers run.
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i)
                    logger->info(QStringLiteral("thread %1 entry %2 ").arg(t).arg(i) + QString(40, u'x'), QStringLiteral("t"));
            });
        for (auto &w : workers)
            w.join();
        logger->flush();
        // Every line of every file is a whole entry, and none went missing.
        QSet<QString> ids;
        QStringList files = QDir(logDir()).entryList(QDir::Files | QDir::Hidden);
        // At the limit there would be 51 files, the current one and 50 rotated. Fewer means that
        // no rotation threw entries away, which the count at the end relies on.
        QVERIFY(files.size() < 51);
        for (const QString &name : files) {
            for (const QByteArray &line : lines(logDir() + u'/' + name)) {
                const auto entry = PelkLogEntry::decode(line);
                QVERIFY2(entry, line.constData());
                ids.insert(entry->id);
            }
        }
        // Ids go into a set, so a line written twice counts once. Reaching 1200 means that each
        // entry is there under an id of its own.
        QCOMPARE(ids.size(), threads * perThread);
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestAppLogger)
#include "tst_app_logger.moc"
