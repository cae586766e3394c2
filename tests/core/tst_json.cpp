/*
 * Checks the JSON layer in both directions: text to typed values through the document reader, and
 * node trees to text through the writer. Table-driven tests take their rows from a slot with the
 * `_data` suffix, and a row fetches its cells by column name. Several tests hold two
 * implementations against each other, such as the syntax scan against the parser, the writer
 * against Python's json module, and a hand-written tokenizer against simdjson's buffers. The tests
 * share no fields, so each builds its own documents and nodes.
 */
#include "json/Json.h"
#include "json/JsonStreamWriter.h"
#include "json/JsonText.h"
#include "TestSupport.h"
#include "time/IsoDate.h"
#include "util/CoreFormat.h"

#include <QProcess>
#include <QtTest>

#include <cstring>
#include <string_view>

using Json::DecodeError;

// Qt Test runs these private slots as tests and pairs a slot with its rows by name: `helpers` has
// no `helpers_data` and runs once, while `integersAreStrict` runs once for each row of
// `integersAreStrict_data`. Renaming one of a pair means renaming the other.
class JsonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lenientAndStrict_data();
    void lenientAndStrict();
    void integersAreStrict_data();
    void integersAreStrict();
    void notJsonIsRejected();
    void firstSyntaxErrorIsPlacedAsAnEditorCounts_data();
    void firstSyntaxErrorIsPlacedAsAnEditorCounts();
    void writerSortsKeysAndEscapes();
    void writerOutputReadsBackWithIndependentParser();
    void compactOutputAndOptionalsOmitted();
    void nonFiniteNumberFailsToEncode();
    void terminalOutputEscapesControlsFilesKeepThem_data();
    void terminalOutputEscapesControlsFilesKeepThem();
    void soundTextAndMending_data();
    void soundTextAndMending();
    void helpers();
    void parserBuffersAreLaidOutAsTheKeptSpansReadThem();
};

// Each row: a JSON object, the key, the accessor, and the expectation.
// "lenient" accessors use defaults for missing/null; "strict" ones require the key.
void JsonTest::lenientAndStrict_data()
{
    // Column names and types must match the QFETCH lines of the test below, which look them up by
    // name at run time.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lenient missing → default") << QByteArray(R"({})") << "string" << false << "dflt";
    QTest::newRow("lenient null → default") << QByteArray(R"({"k":null})") << "string" << false << "dflt";
    QTest::newRow("lenient present") << QByteArray(R"({"k":"v"})") << "string" << false << "v";
    QTest::newRow("lenient wrong type fails") << QByteArray(R"({"k":5})") << "string" << true << "";
    QTest::newRow("lenient bool as string fails") << QByteArray(R"({"k":true})") << "string" << true << "";
    QTest::newRow("strict missing fails") << QByteArray(R"({})") << "requireString" << true << "";
    QTest::newRow("strict null fails") << QByteArray(R"({"k":null})") << "requireString" << true << "";
    QTest::newRow("strict present") << QByteArray(R"({"k":"v"})") << "requireString" << false << "v";
    QTest::newRow("date good") << QByteArray(R"({"k":"2026-03-29T01:30:00Z"})") << "date" << false << "2026-03-29T01:30:00Z";
    // 04:30 at +03:00 is 01:30 UTC, so the expected text shows the offset being applied and not
    // merely dropped.
    QTest::newRow("date offset") << QByteArray(R"({"k":"2026-03-29T04:30:00+03:00"})") << "date" << false << "2026-03-29T01:30:00Z";
    QTest::newRow("date bad fails") << QByteArray(R"({"k":"yesterday"})") << "date" << true << "";
    // The default passed by the test is second 0 of the epoch, which is why a missing date reads
    // as 1970-01-01T00:00:00Z.
    QTest::newRow("date missing → default") << QByteArray(R"({})") << "date" << false << "1970-01-01T00:00:00Z";
    // Lower-case digits are accepted on the way in; the upper case comes from uuidText on the way
    // out.
    QTest::newRow("uuid good upper") << QByteArray(R"({"k":"3f2504e0-4f89-11d3-9a0c-0305e82c3301"})") << "uuid" << false << "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    QTest::newRow("uuid braces fail") << QByteArray(R"({"k":"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"})") << "uuid" << true << "";
    QTest::newRow("uuid short fails") << QByteArray(R"({"k":"3F2504E0"})") << "uuid" << true << "";
    // The test joins the list with a bar, so "a|ü" stands for two separate elements.
    QTest::newRow("string list") << QByteArray(R"({"k":["a","ü"]})") << "stringList" << false << "a|ü";
    QTest::newRow("string list with number fails") << QByteArray(R"({"k":["a",1]})") << "stringList" << true << "";
}

// Turns the accessor name of the row into a call, then compares two things: whether it threw, and,
// only for rows meant to succeed, the value as text. Dates and UUIDs are formatted first so that
// one string column serves all accessors.
void JsonTest::lenientAndStrict()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, accessor);
    QFETCH(bool, fails);
    QFETCH(QString, expected);

    Json::Document doc;
    // Parsing must succeed even for rows that expect failure: the JSON is well formed there, and
    // the refusal has to come from the accessor.
    QVERIFY(doc.parse(json));
    const Json::Object o = doc.root().toObject();
    QString got;
    bool threw = false;
    try {
        // A new accessor name in the rows needs a branch here too; without one nothing is called
        // and `got` stays empty.
        if (accessor == "string")
            got = o.string("k", "dflt");
        else if (accessor == "requireString")
            got = o.requireString("k");
        else if (accessor == "date")
            got = IsoDate::format(o.date("k", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)));
        else if (accessor == "uuid")
            got = CoreFormat::uuidText(o.uuid("k", QUuid()));
        else if (accessor == "stringList")
            got = o.stringList("k").join('|');
    } catch (const DecodeError &) {
        // Only DecodeError counts as the expected refusal. Another exception type leaves the test
        // function and is reported as a failure.
        threw = true;
    }
    QCOMPARE(threw, fails);
    if (!fails)
        QCOMPARE(got, expected);
}

void JsonTest::integersAreStrict_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("int") << QByteArray("42") << true << qint64(42);
    QTest::newRow("negative") << QByteArray("-7") << true << qint64(-7);
    // A number written with a fraction part is accepted when its value is whole: 3.0 gives 3,
    // while 3.5 in the next row is refused and not rounded.
    QTest::newRow("integral double") << QByteArray("3.0") << true << qint64(3);
    QTest::newRow("fraction") << QByteArray("3.5") << false << qint64(0);
    QTest::newRow("bool") << QByteArray("true") << false << qint64(0);
    QTest::newRow("string") << QByteArray("\"4\"") << false << qint64(0);
    // 2^63 - 1 has no exact double; the nearest one is 2^63. The row therefore passes only if the
    // digits are read as an integer, never by way of a double.
    QTest::newRow("max") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
    // One above the largest qint64: it must be refused, not wrapped to a negative number or
    // clamped to the maximum.
    QTest::newRow("beyond int64") << QByteArray("9223372036854775808") << false << qint64(0);
}

void JsonTest::integersAreStrict()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    Json::Document doc;
    // The cell is pasted in as raw JSON, so the string row has to bring its own quotes and becomes
    // {"n":"4"}.
    QVERIFY(doc.parse("{\"n\":" + value + "}"));
    const Json::Object o = doc.root().toObject();
    try {
        // No successful row expects -1, so a default returned in place of the value would show up
        // in the comparison.
        const qint64 n = o.integer("n", -1);
        QVERIFY(ok);
        QCOMPARE(n, expected);
    } catch (const DecodeError &e) {
        QVERIFY2(!ok, e.what());
        // A fraction and an integer out of range are reported with the same kind as a bool or a
        // string.
        QCOMPARE(e.kind(), DecodeError::Kind::TypeMismatch);
    }
}

void JsonTest::notJsonIsRejected()
{
    Json::Document doc;
    // The text ends right after the colon, where a value has to follow.
    QVERIFY(!doc.parse(QByteArray("{\"a\":")));
    QVERIFY(!doc.error().isEmpty());
    // The callback's DecodeError must not escape from decodeBytes: a requireString on the number 1
    // comes back as a result without a value.
    auto r = Json::decodeBytes(QByteArray("{\"a\":1}"), [](const Json::Value &v) { return v.toObject().requireString("a"); });
    QVERIFY(!r.has_value()); // wrong type → no record, no exception
    auto ok = Json::decodeBytes(QByteArray("{\"a\":\"x\"}"), [](const Json::Value &v) { return v.toObject().requireString("a"); });
    QCOMPARE(ok.value(), QStringLiteral("x"));
}

// Where a file that is not JSON went wrong first, for the user who mends
// it by hand: the line and column an editor shows. Every text the scan finds
// sound the parser takes too, and the other way round.
void JsonTest::firstSyntaxErrorIsPlacedAsAnEditorCounts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line"); // 0: no error
    QTest::addColumn<int>("column");
    QTest::newRow("sound") << QByteArray("{\n  \"a\": [1, -2.5e3, true, null, {}],\n  \"b\": \"x\\u00e9\\n\"\n}\n") << 0 << 0;
    QTest::newRow("a stray comma before a brace: the comma")
        << QByteArray("{\n  \"tasks\": [],\n  \"schemaVersion\": 1,\n}\n") << 3 << 21;
    // With a closing bracket after it, the comma itself is the error, at column 6, not the bracket
    // at column 7. In "two commas" below it is the second comma that is named.
    QTest::newRow("a stray comma in a list") << QByteArray("[1, 2,]") << 1 << 6;
    QTest::newRow("a comma missing") << QByteArray("{\"a\": 1\n \"b\": 2}") << 2 << 2;
    QTest::newRow("two commas") << QByteArray("[1,,2]") << 1 << 4;
    // The tab counts as one column, whatever width an editor draws it with, so the bare key starts
    // at column 2.
    QTest::newRow("a key without quotes") << QByteArray("{\n\ttasks: []}") << 2 << 2;
    // The place is where the literal stops matching, not where it starts: "tru" fills columns 7 to
    // 9, and the brace at 10 stands where the "e" should be.
    QTest::newRow("a literal misspelt") << QByteArray("{\"a\": tru}") << 1 << 10;
    QTest::newRow("a number with a leading zero") << QByteArray("[01]") << 1 << 3;
    // The backslash that opens the escape is named, at column 4, not the letter after it.
    QTest::newRow("an escape JSON has not") << QByteArray("[\"a\\qb\"]") << 1 << 4;
    // For text that ends too early the place is one past the last character: 25 characters, so
    // column 26.
    QTest::newRow("cut short inside a string") << QByteArray("{\"tasks\": [{\"title\": \"Wri") << 1 << 26;
    QTest::newRow("cut short after a value") << QByteArray("{\"a\": 1\n") << 2 << 1;
    QTest::newRow("something after the document") << QByteArray("{}\n{}") << 2 << 1;
    QTest::newRow("empty") << QByteArray() << 1 << 1;
    // Columns count characters: "é" and "😀" are one each.
    QTest::newRow("after letters of several bytes") << QByteArray("[\"é😀\" 1]") << 1 << 7;
    // Bad UTF-8 and raw controls inside a string are mended, not syntax.
    QTest::newRow("a raw tab and a bad byte in a string, then a stray comma")
        << QByteArray("[\"a\tb\xff\",]") << 1 << 8;
}

void JsonTest::firstSyntaxErrorIsPlacedAsAnEditorCounts()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    const std::string_view view(text.constData(), size_t(text.size()));
    const std::optional<Json::TextPlace> at = Json::firstSyntaxError(view);
    if (line == 0) {
        QVERIFY2(!at, at ? qPrintable(QStringLiteral("%1:%2").arg(at->line).arg(at->column)) : "");
    } else {
        QVERIFY(at);
        QCOMPARE(int(at->line), line);
        QCOMPARE(int(at->column), column);
    }
    const std::optional<std::string> mended = Json::mendedText(view);
    // The scan ignores bad bytes and raw controls inside strings, but the parser refuses them, so
    // the parser is given the mended text where there is one. After that both must agree: it
    // parses exactly when the scan found no error.
    QCOMPARE(Json::Document().parse(mended ? QByteArray::fromStdString(*mended) : text), !at);
}

void JsonTest::writerSortsKeysAndEscapes()
{
    Json::Node n = Json::Node::object();
    // Keys are set out of order on purpose; the expected text has alpha, empty, list, zeta. It
    // also fixes that an empty object stays on one line and that a slash is written as \/.
    n.set("zeta", 1);
    n.set("alpha", QString::fromUtf8("İnceleme \"q\" \\ / \n\t\x01 😀"));
    n.set("list", Json::Node::array().push(true).push(nullptr).push(2.5));
    n.set("empty", Json::Node::object());
    const std::string out = Json::write(n);
    const std::string expected = "{\n"
                                 "  \"alpha\" : \"İnceleme \\\"q\\\" \\\\ \\/ \\n\\t\\u0001 😀\",\n"
                                 "  \"empty\" : {},\n"
                                 "  \"list\" : [\n"
                                 "    true,\n"
                                 "    null,\n"
                                 "    2.5\n"
                                 "  ],\n"
                                 "  \"zeta\" : 1\n"
                                 "}";
    QCOMPARE(QString::fromStdString(out), QString::fromStdString(expected));

    // Round trip through our own reader restores the exact text.
    Json::Document doc;
    QVERIFY(doc.parse(out));
    QCOMPARE(doc.root().toObject().string("alpha"), QString::fromUtf8("İnceleme \"q\" \\ / \n\t\x01 😀"));
}

void JsonTest::writerOutputReadsBackWithIndependentParser()
{
    Json::Node n = Json::Node::object();
    n.set("text", QString::fromUtf8("Tamamlandı / \"x\" \x1f"));
    // This is -(2^53 + 1), the first whole number of that sign a double cannot hold. Written by
    // way of a double it would end in 992 and the Python assertion would fail.
    n.set("n", qint64(-9007199254740993LL));
    n.set("d", 0.1);
    const QByteArray bytes = Json::writeBytes(n);
    // The JSON travels as a command-line argument. A failed assertion makes Python exit with a
    // nonzero status, which the comparison with 0 below turns into a test failure.
    const auto r = QProcess::execute(PelkTest::systemPython(), {"-c",
        "import json,sys; d=json.loads(sys.argv[1]); "
        "assert d['text']=='Tamamlandı / \"x\" \\x1f', d; assert d['n']==-9007199254740993; assert d['d']==0.1",
        QString::fromUtf8(bytes)});
    // QProcess::execute returns -2 when the program could not be started; a crash gives -1 and
    // still fails the test.
    if (r == -2)
        QSKIP("python3 not available");
    QCOMPARE(r, 0);
}

void JsonTest::terminalOutputEscapesControlsFilesKeepThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("escaped"); // the string literal for a terminal
    QTest::newRow("C1 introducer") << QString::fromUtf8("x\u009b2J") << QByteArray(R"("x\u009b2J")");
    QTest::newRow("next line, DEL") << QString::fromUtf8("a\u0085b\x7f") << QByteArray(R"("a\u0085b\u007f")");
    QTest::newRow("bidi override and pop") << QString::fromUtf8("a\u202Egnp\u202C") << QByteArray(R"("a\u202egnp\u202c")");
    QTest::newRow("isolates") << QString::fromUtf8("\u2066\u2067\u2068\u2069") << QByteArray(R"("\u2066\u2067\u2068\u2069")");
    QTest::newRow("marks") << QString::fromUtf8("\u200E\u200F\u061C") << QByteArray(R"("\u200e\u200f\u061c")");
    // These controls are already escaped by the writer, so the terminal step must leave the
    // sequences as they are and not escape their backslashes again.
    QTest::newRow("C0 as before") << QString::fromUtf8("\x1b[31m\x07") << QByteArray(R"("\u001b[31m\u0007")");
    // Neighbours of the escaped ranges stay as they are.
    QTest::newRow("neighbours") << QString::fromUtf8("\u00A0\u2029\u2030\u206A\u061B é ı 😀")
                                << QByteArray("\"\u00A0\u2029\u2030\u206A\u061B é ı 😀\"");
}

// JSON shown on a terminal has every control a terminal obeys and every
// bidirectional control escaped: the same JSON still. The writer, and so
// every file, keeps them raw, byte for byte as ever.
void JsonTest::terminalOutputEscapesControlsFilesKeepThem()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, escaped);
    const std::string utf8 = text.toStdString();
    // The writer takes strings as UTF-16 and as UTF-8; both routes must give the same bytes as
    // appendEscaped, and so the same terminal text.
    for (const bool viaUtf16 : {false, true}) {
        std::string file;
        Json::StreamWriter writer(file, Json::prettySorted());
        if (viaUtf16)
            writer.string(QStringView(text));
        else
            writer.string(std::string_view(utf8));
        std::string plain;
        Json::appendEscaped(plain, utf8);
        QCOMPARE(file, plain);
        std::string shown;
        Json::appendForTerminal(shown, file);
        QCOMPARE(QByteArray::fromStdString(shown), escaped);
    }
    Json::Node n = Json::Node::object();
    n.set("t", text);
    std::string shown;
    Json::appendForTerminal(shown, Json::write(n));
    // Here the literal sits inside a whole document with a key and layout around it, hence a
    // search and not an exact comparison.
    QVERIFY(QByteArray::fromStdString(shown).contains(escaped));
    Json::Document doc;
    // Escaping for the terminal changes only the spelling: parsed again, the shown text gives back
    // the original string.
    QVERIFY(doc.parse(shown));
    QCOMPARE(doc.root().toObject().string("t"), text);
}

void JsonTest::soundTextAndMending_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QByteArray>("mended"); // empty: nothing to mend
    QTest::newRow("plain") << QByteArray(R"({"a":"b\n\"c\\"})") << true << QByteArray();
    QTest::newRow("line breaks between values") << QByteArray("{\n  \"a\" : 1\n}") << true << QByteArray();
    QTest::newRow("escaped pair") << QByteArray(R"(["\ud83d\ude00"])") << true << QByteArray();
    QTest::newRow("four-byte UTF-8") << QByteArray("[\"\xf0\x9f\x98\x80\"]") << true << QByteArray();
    // The literal is split because a hex escape takes as many hex digits as follow: "\xffb" would
    // be read as one escape and swallow the b.
    QTest::newRow("invalid byte") << QByteArray("[\"a\xff" "b\"]") << false << QByteArray("[\"a\xef\xbf\xbd" "b\"]");
    // These three bytes spell the surrogate U+D800, which UTF-8 does not allow. They become one
    // replacement character, while the two bytes of the overlong slash below become two.
    QTest::newRow("encoded surrogate") << QByteArray("[\"\xed\xa0\x80\"]") << false << QByteArray("[\"\xef\xbf\xbd\"]");
    QTest::newRow("overlong slash") << QByteArray("[\"\xc0\xaf\"]") << false
                                    << QByteArray("[\"\xef\xbf\xbd\xef\xbf\xbd\"]");
    // The cut sequence is replaced as one unit, and the x that interrupts it is kept.
    QTest::newRow("cut sequence") << QByteArray("[\"\xe2\x82x\"]") << false << QByteArray("[\"\xef\xbf\xbdx\"]");
    QTest::newRow("lone high escape") << QByteArray(R"(["a\ud800b"])") << false << QByteArray(R"(["a\ufffdb"])");
    QTest::newRow("lone low escape") << QByteArray(R"(["\uDC00"])") << false << QByteArray(R"(["\ufffd"])");
    // The first high has no low after it and is replaced; the second one does, so that pair must
    // survive untouched.
    QTest::newRow("two highs") << QByteArray(R"(["\ud800\ud83d\ude00"])") << false << QByteArray(R"(["\ufffd\ud83d\ude00"])");
    QTest::newRow("raw control in a string") << QByteArray("[\"a\x1b\tb\"]") << false
                                             << QByteArray("[\"a\xef\xbf\xbd\xef\xbf\xbd" "b\"]");
    QTest::newRow("raw line break in a string") << QByteArray("[\"a\nb\"]") << false << QByteArray("[\"a\xef\xbf\xbd" "b\"]");
    // The backslash makes the quote part of the string. If it were taken for the end, the control
    // after it would seem to lie outside the string.
    QTest::newRow("escaped quote then control") << QByteArray("[\"\\\"\x01\"]") << false
                                                << QByteArray("[\"\\\"\xef\xbf\xbd\"]");
    // Long enough for the wide steps: the bad byte well past the first 16.
    QTest::newRow("control far into a long string") << "[\"" + QByteArray(40, 'x') + "\x02\"]" << false
                                                     << "[\"" + QByteArray(40, 'x') + "\xef\xbf\xbd\"]";
    QTest::newRow("quote far into a long string") << "[\"" + QByteArray(40, 'x') + "\"]" << true << QByteArray();
}

// The check run on text copied as bytes, and the mending that lets a file
// with one bad string read: both agree with a strict parser.
void JsonTest::soundTextAndMending()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, sound);
    QFETCH(QByteArray, mended);
    const std::string_view view(text.constData(), size_t(text.size()));
    QCOMPARE(Json::isSoundText(view), sound);
    Json::Document doc;
    // The check and the parser must give the same verdict on the untouched text, row by row.
    QCOMPARE(doc.parse(text), sound);
    std::vector<size_t> at;
    const std::optional<std::string> result = Json::mendedText(view, &at);
    // An empty cell means that no mended text comes back at all, not that it comes back empty.
    QCOMPARE(result.has_value(), !mended.isEmpty());
    if (!result)
        return;
    QCOMPARE(QByteArray::fromStdString(*result), mended);
    QVERIFY(!at.empty());
    // Mending must be complete in one pass: its result satisfies both the check and the parser,
    // which is reused here after having refused the original.
    QVERIFY(Json::isSoundText(*result));
    QVERIFY(doc.parse(*result));
}

void JsonTest::compactOutputAndOptionalsOmitted()
{
    Json::Node n = Json::Node::object();
    n.set("b", 1);
    // An empty optional leaves out the key altogether and does not write null, so "missing" does
    // not appear in the expected text. The remaining keys are sorted in compact form too.
    n.setOptional("missing", std::optional<QString>());
    n.setOptional("present", std::optional<QString>(QStringLiteral("p")));
    n.set("a", Json::Node::array());
    QCOMPARE(QString::fromStdString(Json::write(n, Json::compact())), QStringLiteral(R"({"a":[],"b":1,"present":"p"})"));
}

void JsonTest::nonFiniteNumberFailsToEncode()
{
    // Setting infinity is accepted; the error is raised only when the node is written, since JSON
    // has no spelling for it.
    Json::Node n = Json::Node::object().set("x", std::numeric_limits<double>::infinity());
    QVERIFY_THROWS_EXCEPTION(Json::EncodeError, Json::write(n));
}

void JsonTest::helpers()
{
    QCOMPARE(CoreFormat::roundHalfAway(2.5), qint64(3));
    // Halves go away from zero on both sides. Adding 0.5 and rounding down would give -2 here.
    QCOMPARE(CoreFormat::roundHalfAway(-2.5), qint64(-3));
    QCOMPARE(CoreFormat::roundHalfAway(0.49999), qint64(0));
    // A comma-decimal process locale never leaks into the text.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QCOMPARE(CoreFormat::fixed(12.5, 2), QStringLiteral("12.50"));
    // The numeric locale belongs to the whole process, so it is put back before the remaining
    // checks and the tests that follow.
    setlocale(LC_NUMERIC, "C");
    QCOMPARE(CoreFormat::padded(9, 2), QStringLiteral("09"));
    // The sign counts towards the width: -5 in width 3 is "-05". The next line shows that a number
    // longer than the width is not cut.
    QCOMPARE(CoreFormat::padded(-5, 3), QStringLiteral("-05"));
    QCOMPARE(CoreFormat::padded(12345, 4), QStringLiteral("12345"));
    const QUuid u = CoreFormat::newUuid();
    QCOMPARE(CoreFormat::uuidText(u), CoreFormat::uuidText(u).toUpper());
    // Parsing takes lower case as well, although uuidText writes upper case.
    QCOMPARE(CoreFormat::parseUuid(CoreFormat::uuidText(u).toLower()), std::optional<QUuid>(u));
}

// The kept spans of unknown values are found through the DOM parser's own
// buffers (Json::Source): the offset of each token of the text, in order,
// and each string as a 32-bit length, its bytes and a zero, in the order
// the text holds them. A simdjson that lays them out otherwise fails here,
// before it could make a peer's members be written back wrong.
void JsonTest::parserBuffersAreLaidOutAsTheKeptSpansReadThem()
{
    // The text mixes the cases that matter for both buffers: an escaped quote, an é as an escape
    // and as raw bytes, nested containers, and numbers of several characters.
    const std::string text = R"({"a": "x\"y", "b": [12, {"c": "\u00e9é"}], "d": null, "e": -1.5e3})";
    std::vector<uint32_t> tokens;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Nothing inside a string is a token, and neither is its closing quote; only the opening
        // quote gets an offset. The escaped flag keeps the \" in x\"y from ending the string
        // early.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else
                inString = c != '"';
            continue;
        }
        const bool punctuation = std::strchr("{}[]:,", c) != nullptr;
        // A number or literal counts once, at its first character, which is the one that follows a
        // space or punctuation: of 12 only the 1 is recorded. Looking back at i - 1 is in range
        // because the first character is a brace, which settles the condition before that part is
        // reached.
        if (c == '"' || punctuation || (c != ' ' && std::strchr(" {}[]:,", text[i - 1])))
            tokens.push_back(uint32_t(i));
        inString = c == '"';
    }
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    QCOMPARE(parser.parse(simdjson::padded_string(text)).get(root), simdjson::SUCCESS);
    const auto &found = *parser.implementation;
    // The counts are compared first, so the loop below stays within both lists.
    QCOMPARE(size_t(found.n_structural_indexes), tokens.size());
    for (size_t t = 0; t < tokens.size(); ++t)
        QCOMPARE(found.structural_indexes[t], tokens[t]);

    const uint8_t *strings = parser.doc.string_buf.get();
    size_t at = 0;
    // Keys and string values share one buffer in text order, already unescaped: x"y is 3 bytes,
    // and the two é are 4 bytes, whichever way they were spelled.
    for (const std::string_view expected : {"a", "x\"y", "b", "c", "\u00e9\u00e9", "d", "e"}) {
        uint32_t length = 0;
        // Copied out and not read through a pointer, because a length may start at an offset that
        // is not a multiple of 4.
        std::memcpy(&length, strings + at, sizeof length);
        QCOMPARE(length, uint32_t(expected.size()));
        QCOMPARE(std::string_view(reinterpret_cast<const char *>(strings) + at + sizeof length, length), expected);
        QCOMPARE(strings[at + sizeof length + length], uint8_t(0));
        // Skips the length, the bytes and the closing zero: "a" takes 4 + 1 + 1 = 6, so the length
        // of x"y lies at 6, and after its 4 + 3 + 1 = 8 the next one lies at 14.
        at += sizeof length + length + 1;
    }
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(JsonTest)
#include "tst_json.moc"
