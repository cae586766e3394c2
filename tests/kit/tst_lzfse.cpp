// The LZFSE decoder against streams made by the format's reference encoder,
// and against damaged streams: truncations, flipped bytes and hand-made
// blocks that point outside what has been decoded. Run under AddressSanitizer
// in CI, so "no crash" also means "no read or write out of bounds".

#include "TestSupport.h"
#include "localization/PelkLZFSE.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using PelkLZFSE::Error;

namespace {

QByteArray fixture(const QString &name)
{
    return PelkTest::readFile(PelkTest::sharedFixture(QStringLiteral("lzfse/") + name));
}

// Writes the low byte first by shifting, so the bytes come out little-endian whatever the host's
// order: 0x10 becomes 10 00 00 00.
void put32(QByteArray &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}
// Low byte first as in put32(). A 16-bit value shifted right by 8 is at most 0xff, so the second
// byte needs no mask.
void put16(QByteArray &out, uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

// Rewrites every compressed-header block of a stream with the uncompressed
// ("bvx1") header layout, leaving the payloads as they are.
QByteArray withVersion1Headers(const QByteArray &stream)
{
    QByteArray out;
    qsizetype pos = 0;
    // Each round handles one block and needs four bytes for its magic. Only the end marker gives a
    // result; leaving the loop any other way returns an empty array, which the callers can tell
    // from a rewritten stream.
    while (pos + 4 <= stream.size()) {
        const QByteArray magic = stream.mid(pos, 4);
        if (magic == "bvx$") {
            out.append(magic);
            return out;
        }
        // Raw and LZVN blocks have no frequency tables to unpack, so a stream holding one is
        // refused as a whole rather than copied in part.
        if (magic != "bvx2")
            return {};
        const auto h = PelkLZFSE::readBlockHeader(QByteArrayView(stream).sliced(pos));
        if (!h)
            return {};
        out.append("bvx1");
        put32(out, h->rawBytes);
        // The combined payload size comes before the two separate ones further down; the order of
        // these fields is the layout itself.
        put32(out, h->literalPayloadBytes + h->lmdPayloadBytes);
        put32(out, h->literalCount);
        put32(out, h->matchCount);
        put32(out, h->literalPayloadBytes);
        put32(out, h->lmdPayloadBytes);
        put32(out, uint32_t(h->literalBits));
        for (uint16_t s : h->literalStates)
            put16(out, s);
        put32(out, uint32_t(h->lmdBits));
        put16(out, h->lState);
        put16(out, h->mState);
        put16(out, h->dState);
        // The tables go in the order L, M, D, literals, with two bytes for each entry instead of
        // the packed codes of a "bvx2" header.
        for (uint16_t f : h->lFreq)
            put16(out, f);
        for (uint16_t f : h->mFreq)
            put16(out, f);
        for (uint16_t f : h->dFreq)
            put16(out, f);
        for (uint16_t f : h->literalFreq)
            put16(out, f);
        // In the LZFSE format the tables hold 20, 20, 64 and 256 entries. With 50 bytes before
        // them that makes 50 + 2 * 360 = 770, and this pad brings the header to 772.
        put16(out, 0); // the header's trailing alignment
        // The first operand is widened before the addition, so two large 32-bit sizes cannot wrap
        // around on a 64-bit build.
        const qsizetype payload = qsizetype(h->literalPayloadBytes) + h->lmdPayloadBytes;
        // The payload starts headerBytes after the block's magic. If the stream ends early, mid()
        // returns what there is, pos moves past the end and the loop stops without a result.
        out.append(stream.mid(pos + h->headerBytes, payload));
        pos += h->headerBytes + payload;
    }
    return {};
}

// The declared output size is a separate argument and is not checked against the payload, so a row
// can declare more or less than its opcodes produce.
QByteArray lzvnBlock(uint32_t rawBytes, const QByteArray &payload)
{
    QByteArray out("bvxn");
    put32(out, rawBytes);
    put32(out, uint32_t(payload.size()));
    return out + payload;
}

// A raw block has a single length field, because its stored and decoded sizes are the same.
QByteArray rawBlock(const QByteArray &bytes)
{
    QByteArray out("bvx-");
    put32(out, uint32_t(bytes.size()));
    return out + bytes;
}

// Decodes from a heap copy of exactly the stream's bytes (QByteArray keeps a
// terminating zero after its data), so AddressSanitizer flags a read of even
// one byte past the end.
PelkLZFSE::Result decodeExact(QByteArrayView data, qsizetype limit = PelkLZFSE::defaultOutputLimit)
{
    // An empty stream gives an empty vector whose data() may be null; with length 0 the view is
    // still valid.
    const std::vector<char> copy(data.begin(), data.end());
    return PelkLZFSE::decompress(QByteArrayView(copy.data(), qsizetype(copy.size())), limit);
}

// The end opcode 0x06 and its seven padding bytes. The explicit length is needed because the
// literal contains zeros, at the first of which a plain conversion would stop.
const QByteArray lzvnEnd = QByteArray("\x06\0\0\0\0\0\0\0", 8);

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not a
// test: it fills the rows for the slot of the same name.
class LZFSETest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesReferenceStreams_data();
    void decodesReferenceStreams();
    void decodesVersion1Headers();
    void damagedStreamsFailCleanly_data();
    void damagedStreamsFailCleanly();
    void everyTruncationFails();
    void randomMutationsNeverOverrun();
    void outputLimitIsEnforced();
    void handMadeBlocks_data();
    void handMadeBlocks();
};

void LZFSETest::decodesReferenceStreams_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("raw block") << "small.json" << QByteArray("bvx-");
    QTest::newRow("LZVN block") << "medium.json" << QByteArray("bvxn");
    QTest::newRow("one LZFSE block") << "catalogue.json" << QByteArray("bvx2");
    QTest::newRow("many LZFSE blocks") << "large.json" << QByteArray("bvx2");
    QTest::newRow("literal-heavy block") << "random.bin" << QByteArray("bvx2");
}

void LZFSETest::decodesReferenceStreams()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QByteArray compressed = fixture(name + QStringLiteral(".lzfse"));
    const QByteArray original = fixture(name);
    QVERIFY(!original.isEmpty());
    // Ties the row to the block type it is named after. Only the first block's magic is looked at.
    QCOMPARE(compressed.left(4), magic);
    const PelkLZFSE::Result r = decodeExact(compressed);
    QCOMPARE(r.error, Error::none);
    // With the sizes compared first, a length mismatch is reported with both numbers; the byte
    // comparison after it only says true or false.
    QCOMPARE(r.data.size(), original.size());
    QVERIFY(r.data == original);
}

void LZFSETest::decodesVersion1Headers()
{
    for (const QString &name : {QStringLiteral("catalogue.json"), QStringLiteral("large.json")}) {
        const QByteArray v1 = withVersion1Headers(fixture(name + QStringLiteral(".lzfse")));
        // Also catches a failed rewrite, since withVersion1Headers() returns an empty array then.
        QVERIFY2(v1.startsWith("bvx1"), qPrintable(name));
        const PelkLZFSE::Result r = decodeExact(v1);
        QCOMPARE(r.error, Error::none);
        QVERIFY(r.data == fixture(name));
        // A header cut short is a truncated stream, not a read past the end.
        QCOMPARE(decodeExact(QByteArrayView(v1).first(600)).error, Error::truncated);
    }
}

void LZFSETest::damagedStreamsFailCleanly_data()
{
    QTest::addColumn<QString>("name");
    // False means that either outcome is accepted, as long as the result is consistent with it.
    QTest::addColumn<bool>("mustFail");
    QTest::newRow("first half only") << "truncated.json.lzfse" << true;
    QTest::newRow("no end marker") << "no-end-marker.json.lzfse" << true;
    QTest::newRow("two bytes flipped") << "corrupt.json.lzfse" << false;
}

void LZFSETest::damagedStreamsFailCleanly()
{
    QFETCH(QString, name);
    QFETCH(bool, mustFail);
    const PelkLZFSE::Result r = decodeExact(fixture(name));
    if (mustFail) {
        QCOMPARE(r.error, Error::truncated);
        // A failed decode must not hand out the part it had already produced.
        QVERIFY(r.data.isEmpty());
    } else if (r.ok()) {
        // Flipped payload bits may still decode, just to other bytes.
        QVERIFY(r.data != fixture(QStringLiteral("catalogue.json")));
    } else {
        QVERIFY(r.data.isEmpty());
        QVERIFY(!PelkLZFSE::errorText(r.error).isEmpty());
    }
}

void LZFSETest::everyTruncationFails()
{
    for (const QString &name : {QStringLiteral("small.json.lzfse"), QStringLiteral("medium.json.lzfse"),
                               QStringLiteral("catalogue.json.lzfse"), QStringLiteral("random.bin.lzfse")}) {
        const QByteArray whole = fixture(name);
        // Every cut of the small streams; a spread of cuts (and the last few
        // bytes) of the larger ones.
        const qsizetype step = whole.size() > 4096 ? 61 : 1;
        // In a 10000-byte stream the cuts go 0, 61, 122 and so on up to 9943, the first one above
        // 9936, and from there byte by byte to 9999. The whole stream is never tried, as it would
        // decode.
        for (qsizetype cut = 0; cut < whole.size(); cut += (cut > whole.size() - 64 ? 1 : step)) {
            const PelkLZFSE::Result r = decodeExact(QByteArrayView(whole).first(cut));
            QVERIFY2(!r.ok(), qPrintable(name + QStringLiteral(" cut at ") + QString::number(cut)));
        }
    }
}

void LZFSETest::randomMutationsNeverOverrun()
{
    // Deterministic: the same mutations on every run.
    QRandomGenerator random(20240917);
    const QByteArray sources[] = {fixture(QStringLiteral("small.json.lzfse")), fixture(QStringLiteral("medium.json.lzfse")),
                                  fixture(QStringLiteral("catalogue.json.lzfse")), fixture(QStringLiteral("random.bin.lzfse")),
                                  withVersion1Headers(fixture(QStringLiteral("catalogue.json.lzfse")))};
    // A mutated size field can ask for gigabytes; 1 MiB keeps each round small.
    constexpr qsizetype limit = 1 << 20;
    int decodedAnyway = 0;
    for (int round = 0; round < 3000; ++round) {
        // The copy shares its bytes with the source until the first edit detaches it, so edits
        // never add up from one round to the next.
        QByteArray data = sources[random.bounded(int(std::size(sources)))];
        const int edits = 1 + random.bounded(4);
        // Removals can empty the array, and then there is no valid position left to pick.
        for (int e = 0; e < edits && !data.isEmpty(); ++e) {
            const qsizetype at = random.bounded(int(data.size()));
            switch (random.bounded(4)) {
            case 0: // flip bits, most often inside the headers where they do the most harm
                // A position of 64 or more is replaced by a new one among the first 64 bytes, or
                // within the whole stream if that is shorter.
                data[at < 64 ? at : random.bounded(int(std::min<qsizetype>(data.size(), 64)))] ^= char(1 << random.bounded(8));
                break;
            case 1:
                data[at] = char(random.bounded(256));
                break;
            case 2:
                data.remove(at, 1 + random.bounded(16));
                break;
            case 3:
                data.insert(at, QByteArray(1 + random.bounded(8), char(random.bounded(256))));
                break;
            }
        }
        // Both outcomes are fine here. The real check is that the decoder stays within its
        // buffers, which AddressSanitizer watches.
        const PelkLZFSE::Result r = decodeExact(data, limit);
        if (r.ok()) {
            QVERIFY(r.data.size() <= limit);
            ++decodedAnyway;
        } else {
            QVERIFY(r.data.isEmpty());
        }
    }
    qInfo("%d of 3000 mutated streams still decoded", decodedAnyway);
}

void LZFSETest::outputLimitIsEnforced()
{
    const QByteArray compressed = fixture(QStringLiteral("catalogue.json.lzfse"));
    const qsizetype size = fixture(QStringLiteral("catalogue.json")).size();
    // The limit is inclusive: exactly the original size passes, one byte less is refused.
    QCOMPARE(decodeExact(compressed, size).error, Error::none);
    QCOMPARE(decodeExact(compressed, size - 1).error, Error::outputTooLarge);
    QCOMPARE(decodeExact(fixture(QStringLiteral("large.json.lzfse")), 1 << 20).error, Error::outputTooLarge);
    // A raw block that claims 4 GiB is refused before anything is allocated.
    QByteArray huge("bvx-\xff\xff\xff\xff", 8);
    // Only 68 bytes follow the header, so the missing payload is reported rather than the limit.
    // The LZVN block below has its whole payload, and there the declared size meets the limit.
    QCOMPARE(decodeExact(QByteArray(huge + QByteArray(64, 'x') + "bvx$")).error, Error::truncated);
    QCOMPARE(decodeExact(QByteArray(lzvnBlock(0xffffffffu, lzvnEnd) + "bvx$")).error, Error::outputTooLarge);
}

void LZFSETest::handMadeBlocks_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("output");
    const int ok = int(Error::none), corrupt = int(Error::corrupt), truncated = int(Error::truncated);

    QTest::newRow("empty input") << QByteArray() << truncated << QByteArray();
    QTest::newRow("end marker only") << QByteArray("bvx$") << ok << QByteArray();
    QTest::newRow("unknown magic") << QByteArray("bvx9abcd") << corrupt << QByteArray();
    QTest::newRow("two raw blocks") << rawBlock("abc") + rawBlock("de") + "bvx$" << ok << QByteArray("abcde");
    // Literal "ab", then 4 bytes from distance 2 (an overlapping copy).
    QTest::newRow("LZVN overlapping match") << lzvnBlock(6, QByteArray("\xe2" "ab" "\x08\x02", 5) + lzvnEnd) + "bvx$"
                                            << ok << QByteArray("ababab");
    // The literal is split after \xe2 because a and b are hex digits and would join the escape.
    // Opcode 00 copies 3 bytes, here from distance 3 with only two bytes decoded.
    QTest::newRow("LZVN distance before the start")
        << lzvnBlock(5, QByteArray("\xe2" "ab" "\x00\x03", 5) + lzvnEnd) + "bvx$" << corrupt << QByteArray();
    QTest::newRow("LZVN zero distance") << lzvnBlock(5, QByteArray("\xe2" "ab" "\x00\x00", 5) + lzvnEnd) + "bvx$"
                                        << corrupt << QByteArray();
    // Opcode f3 copies 3 bytes from the previous distance, and as the first opcode it has none to
    // reuse.
    QTest::newRow("LZVN match with no distance yet") << lzvnBlock(3, QByteArray("\xf3", 1) + lzvnEnd) + "bvx$"
                                                     << corrupt << QByteArray();
    // Opcode ef announces 15 literals while the payload holds two. The end marker after the block
    // must not be taken for more of them.
    QTest::newRow("LZVN literals past the payload") << lzvnBlock(15, QByteArray("\xefxy", 3)) + "bvx$" << truncated
                                                    << QByteArray();
    QTest::newRow("LZVN more output than declared") << lzvnBlock(1, QByteArray("\xe2" "ab", 3) + lzvnEnd) + "bvx$"
                                                    << corrupt << QByteArray();
    QTest::newRow("LZVN less output than declared") << lzvnBlock(9, QByteArray("\xe2" "ab", 3) + lzvnEnd) + "bvx$"
                                                    << corrupt << QByteArray();
    QTest::newRow("LZVN undefined opcode") << lzvnBlock(2, QByteArray("\xe2" "ab\x70", 4) + lzvnEnd) + "bvx$"
                                           << corrupt << QByteArray();
    // The declared two bytes are complete, yet the block still counts as cut short until its end
    // opcode is seen.
    QTest::newRow("LZVN without end opcode") << lzvnBlock(2, QByteArray("\xe2" "ab", 3)) + "bvx$" << truncated
                                             << QByteArray();
    QTest::newRow("LZFSE header cut short") << QByteArray("bvx2\x10\0\0\0", 8) << truncated << QByteArray();
    // With the 24 zero bytes added next this is 32 bytes, the fixed part of a "bvx2" header, so
    // the size field is rejected for its value and not for missing data.
    QByteArray badSize("bvx2\x10\0\0\0", 8);
    badSize.append(QByteArray(24, '\0')); // header size field 0: smaller than the header itself
    QTest::newRow("LZFSE header size too small") << badSize + "bvx$" << corrupt << QByteArray();
}

void LZFSETest::handMadeBlocks()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, error);
    QFETCH(QByteArray, output);
    const PelkLZFSE::Result r = decodeExact(stream);
    QCOMPARE(int(r.error), error);
    // The error rows expect an empty output, so this also checks that no partial data comes back.
    QCOMPARE(r.data, output);
}

// Needs no display, as only a QCoreApplication is created. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LZFSETest)
#include "tst_lzfse.moc"
