// Release-log records and the reader: order, filtering, decoding rules and
// the language fallbacks of summaries and details.
#include "foundation/PelkReleaseLogReader.h"
#include "foundation/PelkSemVer.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test writes its own small log, or decodes a single line, and compares the records that come
// out. Just the last test reads the log that ships with the program.
class TestReleaseLog : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the object and removed with it, so each log needs a file name of its
    // own.
    QTemporaryDir m_dir;

    QString writeLog(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        PelkTest::writeFile(path, bytes);
        return path;
    }

    // Reduces records to their target versions in the given order, so one comparison checks both
    // which records survived and how they are sorted.
    static QStringList versions(const QList<PelkReleaseLogRecord> &records)
    {
        QStringList out;
        for (const auto &r : records)
            out << r.toVersion;
        return out;
    }

private Q_SLOTS:
    // Order comes from position in the file, last line first, and not from the version: 3.0.0
    // stands between 1.2.0 and 1.0.0 just as it was written. A bad line costs that line alone, an
    // unknown key costs nothing, and the last line counts without a line feed.
    void newestFirstWithBadLinesSkipped()
    {
        const QString path = writeLog(QStringLiteral("release-log.jsonl"),
                                      "{\"app\":\"PelkTask\",\"toVersion\":\"1.0.0\"}\n"
                                      "\n"
                                      "{\"app\":\"PelkTask\",\"toVersion\":\"1.1.0\",\"toBuild\":\"110\"}\n"  // wrong type
                                      "not json\n"
                                      "[1,2]\n"
                                      "{\"app\":\"PelkFocus\",\"toVersion\":\"3.0.0\"}\n"
                                      "{\"app\":\"PelkTask\",\"toVersion\":\"1.2.0\",\"unknown\":[1]}\n"
                                      "{\"app\":\"pelktask\",\"toVersion\":\"1.3.0\"}");  // no final line feed
        QCOMPARE(versions(PelkReleaseLogReader::load(path, std::nullopt)),
                 (QStringList{"1.3.0", "1.2.0", "3.0.0", "1.0.0"}));
        // The app filter ignores case, so both "PelkTask" and "pelktask" match.
        QCOMPARE(versions(PelkReleaseLogReader::load(path, QStringLiteral("PELKTASK"))),
                 (QStringList{"1.3.0", "1.2.0", "1.0.0"}));
        // The filter is not trimmed, and as the next check shows, a leading part of the name is no
        // match either.
        QCOMPARE(versions(PelkReleaseLogReader::load(path, QStringLiteral("PelkTask "))), QStringList());
        QCOMPARE(versions(PelkReleaseLogReader::load(path, QStringLiteral("Pelk"))), QStringList());
    }

    // The reader answers with an empty list instead of throwing, whether the file is missing,
    // empty or badly encoded.
    void unreadableInputGivesNothing()
    {
        QVERIFY(PelkReleaseLogReader::load(m_dir.filePath(QStringLiteral("missing.jsonl")), std::nullopt).isEmpty());
        QVERIFY(PelkReleaseLogReader::load(writeLog(QStringLiteral("empty.jsonl"), {}), std::nullopt).isEmpty());
        // The byte E9 is not valid UTF-8 here. It discards the whole file, not just its line: the
        // `{}` below it would otherwise decode to a record of defaults.
        QVERIFY(PelkReleaseLogReader::load(writeLog(QStringLiteral("latin1.jsonl"), "{\"app\":\"Caf\xe9\"}\n{}\n"),
                                           std::nullopt).isEmpty());
        QVERIFY(PelkReleaseLogReader::loadBundled(std::nullopt, PelkBundle({}, m_dir.filePath(QStringLiteral("none"))))
                    .isEmpty());
    }

    void emptyObjectTakesDefaultsAndEncodesEveryKey()
    {
        const auto r = PelkReleaseLogRecord::decode("{}");
        QVERIFY(r);
        // Comparing with a default-constructed record ties the decoder's defaults to those of the
        // type; the checks after it pin the actual values.
        QCOMPARE(*r, PelkReleaseLogRecord());
        QCOMPARE(r->fromVersion, QStringLiteral("0.0.0"));
        QCOMPARE(r->toVersion, QStringLiteral("1.0.0"));
        QCOMPARE(r->fromBuild, 0);
        QCOMPARE(r->toBuild, 100);
        QCOMPARE(r->bumpKind, QStringLiteral("patch"));
        QCOMPARE(r->section, QStringLiteral("Changed"));
        QVERIFY(r->summary.isEmpty() && r->details.isEmpty() && r->summaryI18n.isEmpty() && r->detailsI18n.isEmpty());
        // Nulls count as absent.
        QCOMPARE(PelkReleaseLogRecord::decode(R"({"toBuild":null,"details":null,"summary_i18n":null})"),
                 std::optional(PelkReleaseLogRecord()));

        // Writing leaves nothing out, so empty texts, lists and maps still appear. Keys come out
        // sorted, and the two translation maps use the spelling `_i18n`, unlike the member names.
        const std::string json = Json::write(PelkReleaseLogRecord().toJson(), Json::compact());
        QCOMPARE(json, std::string(R"({"app":"","bumpKind":"patch","details":[],"details_i18n":{},"fromBuild":0,)"
                                   R"("fromVersion":"0.0.0","gitCommit":"","section":"Changed","summary":"",)"
                                   R"("summary_i18n":{},"timestamp":"","toBuild":100,"toVersion":"1.0.0"})"));
    }

    // One value of the wrong type rejects the entire record, with no conversion and no falling
    // back to a default. This reaches into the translation maps and their lists.
    void wrongTypesFailTheRecord_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("build as text") << QByteArray(R"({"toBuild":"140"})");
        // Builds are whole numbers; 1.5 is refused, not rounded.
        QTest::newRow("fractional build") << QByteArray(R"({"fromBuild":1.5})");
        QTest::newRow("details as text") << QByteArray(R"({"details":"one"})");
        QTest::newRow("summary as list") << QByteArray(R"({"summary":["a"]})");
        QTest::newRow("summary map value") << QByteArray(R"({"summary_i18n":{"tr":1}})");
        // A null counts as absent for a top-level key, but not for an entry inside a map.
        QTest::newRow("null summary map value") << QByteArray(R"({"summary_i18n":{"tr":null}})");
        QTest::newRow("details map value") << QByteArray(R"({"details_i18n":{"tr":"bir"}})");
        QTest::newRow("details map element") << QByteArray(R"({"details_i18n":{"tr":["bir",2]}})");
        QTest::newRow("not an object") << QByteArray(R"("text")");
    }
    void wrongTypesFailTheRecord()
    {
        QFETCH(QByteArray, line);
        QCOMPARE(PelkReleaseLogRecord::decode(line), std::nullopt);
    }

    void roundTripAndDerivedValues()
    {
        const PelkReleaseLogRecord r(QStringLiteral("2026-03-01T10:00:00Z"), QStringLiteral("PelkTask"),
                                     QStringLiteral("1.3.2"), QStringLiteral("1.4.0"), 132, 140, QStringLiteral("minor"),
                                     QStringLiteral("Added"), QStringLiteral("Board view"), {QStringLiteral("Drag cards")},
                                     {{QStringLiteral("tr"), QStringLiteral("Pano görünümü")}},
                                     {{QStringLiteral("tr"), {QStringLiteral("Kartları sürükle")}}},
                                     QStringLiteral("abc123"));
        // The non-ASCII translations go through the byte form here, so this also covers their
        // encoding.
        QCOMPARE(PelkReleaseLogRecord::decode(Json::writeBytes(r.toJson(), Json::compact())), std::optional(r));
        // The id joins timestamp, app, target version and target build with hyphens. Two records
        // that agree in these four share an id, whatever their texts say.
        QCOMPARE(r.id(), QStringLiteral("2026-03-01T10:00:00Z-PelkTask-1.4.0-140"));
        QCOMPARE(r.shortDate(), QStringLiteral("2026-03-01"));
        PelkReleaseLogRecord shortStamp = r;
        // The short date is the first ten characters of the timestamp, with no date parsing. A
        // shorter text such as this one of six characters comes back whole.
        shortStamp.timestamp = QStringLiteral("2026-3");
        QCOMPARE(shortStamp.shortDate(), QStringLiteral("2026-3"));
    }

    // The lookup tries the language itself, then a related variant if it has one, then English,
    // then the untranslated base text. An empty entry is treated as missing at each step.
    void languageFallbacks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("summaries");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own entry") << "tr" << QByteArray(R"({"tr":"TR","en":"EN"})") << "TR";
        QTest::newRow("pt-PT uses pt-BR") << "pt-PT" << QByteArray(R"({"pt-BR":"BR","en":"EN"})") << "BR";
        QTest::newRow("pt-PT empty entry skipped") << "pt-PT" << QByteArray(R"({"pt-PT":"","pt-BR":"BR"})") << "BR";
        QTest::newRow("pt-PT only English") << "pt-PT" << QByteArray(R"({"en":"EN"})") << "EN";
        QTest::newRow("zh-Hant uses zh-Hans") << "zh-Hant" << QByteArray(R"({"zh-Hans":"HANS","en":"EN"})") << "HANS";
        // The link runs one way: pt-PT may borrow from pt-BR, but pt-BR goes straight to English.
        QTest::newRow("pt-BR has no parent") << "pt-BR" << QByteArray(R"({"pt-PT":"PT","en":"EN"})") << "EN";
        QTest::newRow("de falls to English") << "de" << QByteArray(R"({"pt-BR":"BR","en":"EN"})") << "EN";
        QTest::newRow("empty English skipped") << "tr" << QByteArray(R"({"en":""})") << "BASE";
        QTest::newRow("tr without entries") << "tr" << QByteArray(R"({})") << "BASE";
    }
    void languageFallbacks()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, summaries);
        QFETCH(QString, expected);
        // The details carry the same chain, with lists in place of texts.
        QByteArray details = summaries;
        // Turns each text into a one-element list, so {"pt-PT":"","pt-BR":"BR"} becomes
        // {"pt-PT":[],"pt-BR":["BR"]}. Empty texts go first, because the next step would otherwise
        // open a list around them and yield a list holding one empty text, not an empty list. The
        // patterns rely on the rows having no spaces.
        details.replace(":\"\"", ":[]");
        details.replace(QByteArrayLiteral(":\""), QByteArrayLiteral(":[\""));
        details.replace(QByteArrayLiteral("\","), QByteArrayLiteral("\"],"));
        details.replace(QByteArrayLiteral("\"}"), QByteArrayLiteral("\"]}"));
        const QByteArray line = R"({"summary":"BASE","details":["BASE"],"summary_i18n":)" + summaries
                                + R"(,"details_i18n":)" + details + "}";
        const auto r = PelkReleaseLogRecord::decode(line);
        // Shows the assembled line on failure, since a slip in the replacements above would
        // surface here as a record that does not decode.
        QVERIFY2(r, line.constData());
        QCOMPARE(r->localizedSummary(language), expected);
        QCOMPARE(r->localizedDetails(language), QStringList{expected});
    }

    // A record may have a Turkish summary and no Turkish details. Each then follows its own chain,
    // so the summary stays Turkish while the details come from English.
    void summaryAndDetailsFallBackIndependently()
    {
        const auto r = PelkReleaseLogRecord::decode(
            R"({"summary":"Base","details":["Base line"],"summary_i18n":{"tr":"Özet"},"details_i18n":{"en":["English line"]}})");
        QVERIFY(r);
        QCOMPARE(r->localizedSummary(PelkLanguage::tr), QStringLiteral("Özet"));
        QCOMPARE(r->localizedDetails(PelkLanguage::tr), QStringList{QStringLiteral("English line")});
        // There is no entry for pt-PT, pt-BR or English among the summaries, which leaves the base
        // text.
        QCOMPARE(r->localizedSummary(PelkLanguage::ptPT), QStringLiteral("Base"));
    }

    void shippedReleaseLogIsReadable()
    {
        const auto records = PelkReleaseLogReader::loadBundled(QStringLiteral("PelkTask"), PelkBundle::main());
        // Needed before the loop, which would pass without checking anything if the list were
        // empty.
        QVERIFY(!records.isEmpty());
        for (const auto &r : records) {
            // Stricter than the filter, which ignores case: the shipped records must spell the
            // name exactly so.
            QCOMPARE(r.app, QStringLiteral("PelkTask"));
            QVERIFY(PelkSemVer::parsing(r.toVersion));
            QVERIFY(!r.localizedSummary(u"en").isEmpty());
            // This goes through the fallbacks, so a record without a Turkish entry still passes as
            // long as English or the base text is there.
            QVERIFY(!r.localizedSummary(u"tr").isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestReleaseLog)
#include "tst_release_log.moc"
