// Display formatters and file checksums. The formatter tables run once in
// the C locale and again under German and Turkish process locales, where a
// printf-based or QLocale-based formatter would write decimal commas.
#include "foundation/PelkByteFormatter.h"
#include "foundation/PelkChecksum.h"
#include "foundation/PelkFileError.h"

#include "ProcessLocale.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <limits>

// The locale is state of the whole process: enterLocale switches it for one row, and cleanup
// restores it before the next.
class TestByteFormatter : public QObject {
    Q_OBJECT

private:
    // The folder is shared by all slots and removed with the test object. File names must stay
    // distinct, and nope.bin must never be written, as the "missing" row relies on its absence.
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        PelkTest::writeFile(path, bytes);
        return path;
    }

    // Repeatable content that runs through 251 different values before it repeats (7, 138, 18 and
    // so on). 251 is prime and shares no factor with the chunk sizes, so chunks read twice or out
    // of order change the digest.
    static QByteArray pattern(qint64 size)
    {
        // The bytes may start uninitialized because the loop writes all of them; size 0 gives an
        // empty array.
        QByteArray out(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            out[i] = char((i * 131 + 7) % 251);
        return out;
    }

    static QString sha256Hex(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    void addLocaleRows()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QString();
        QTest::newRow("de_DE") << QStringLiteral("de_DE");
        QTest::newRow("tr_TR") << QStringLiteral("tr_TR");
    }

    // Skips the row when the machine cannot provide the locale.
    void enterLocale(const QString &locale)
    {
        if (locale.isEmpty())
            return;
        if (!PelkTest::setProcessLocale(locale))
            QSKIP(qPrintable(QStringLiteral("locale %1 is not available on this machine").arg(locale)));
        // The switch must really be in force, or the run proves nothing.
        char buf[16];
        // snprintf takes its decimal separator from the process locale, so 1.5 prints with a comma
        // under both de_DE and tr_TR.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        QCOMPARE(QByteArray(buf), QByteArray("1,5"));
    }

private Q_SLOTS:
    // Qt Test calls this after each row, also after a failed one, so a switched locale does not
    // leak into later tests.
    void cleanup() { PelkTest::resetProcessLocale(); }

    void formattersIgnoreTheProcessLocale_data() { addLocaleRows(); }
    void formattersIgnoreTheProcessLocale()
    {
        QFETCH(QString, locale);
        enterLocale(locale);

        // Units go in steps of 1000 and are chosen before rounding: 999'999 stays in KB and prints
        // as 1000.0, not as 1.0 MB. Bytes have no decimals, KB and MB one, GB and TB two. Negative
        // sizes count as 0, including the minimum, which has no positive counterpart in 64 bits.
        const std::pair<qint64, const char *> bytes[] = {
            {999, "999 B"},           {1000, "1.0 KB"},        {1536, "1.5 KB"},
            {999'999, "1000.0 KB"},   {1'000'000, "1.0 MB"},   {999'999'999, "1000.0 MB"},
            {1'000'000'000, "1.00 GB"}, {1'234'567'890'123, "1.23 TB"}, {0, "0 B"},
            {-5, "0 B"},              {std::numeric_limits<qint64>::min(), "0 B"},
        };
        for (const auto &[value, expected] : bytes)
            QCOMPARE(PelkByteFormatter::format(value), QString::fromLatin1(expected));

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Below 1000 the rate is rounded to whole bytes, halves upward, after the unit is chosen:
        // 999.6 gives 1000 B/s and 0.5 gives 1 B/s. Negative and NaN rates show as 0, while
        // infinity is printed as such.
        const std::pair<double, const char *> rates[] = {
            {999.4, "999 B/s"}, {999.6, "1000 B/s"}, {0.5, "1 B/s"},     {1500, "1.5 KB/s"},
            {2.5e6, "2.5 MB/s"}, {1e9, "1.00 GB/s"}, {-3, "0 B/s"},      {nan, "0 B/s"},
            {inf, "inf GB/s"},
        };
        for (const auto &[value, expected] : rates)
            QCOMPARE(PelkByteFormatter::formatRate(value), QString::fromLatin1(expected));

        // Seconds are rounded before they are split, so 59.5 becomes 60 and then 01:00, never
        // 00:60. Hours appear from 3600 on, without padding or a day part: 90061 is 25 hours, 1
        // minute and 1 second.
        const std::pair<double, const char *> durations[] = {
            {59.5, "01:00"},   {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3600, "1:00:00"},
            {90061, "25:01:01"}, {-10, "00:00"},  {0, "00:00"},        {360000, "100:00:00"},
            {nan, "00:00"},
        };
        for (const auto &[value, expected] : durations)
            QCOMPARE(PelkByteFormatter::formatDuration(value), QString::fromLatin1(expected));
    }

    void savingsPercent()
    {
        QCOMPARE(PelkByteFormatter::savingsPercent(200, 50), 75.0);
        // Without a positive original size there is no ratio to take, so the answer is 0 instead
        // of a division by zero.
        QCOMPARE(PelkByteFormatter::savingsPercent(0, 50), 0.0);
        QCOMPARE(PelkByteFormatter::savingsPercent(-10, 5), 0.0);
        // A result larger than the original gives a negative saving: (100 - 150) / 100 is -50
        // percent.
        QCOMPARE(PelkByteFormatter::savingsPercent(100, 150), -50.0);
        // A difference outside the 64-bit range must not wrap around.
        const qint64 max = std::numeric_limits<qint64>::max();
        // The true answer is 200, since the difference is twice max. The bound leaves slack for
        // floating-point rounding.
        QVERIFY(PelkByteFormatter::savingsPercent(max, -max) > 199.0);
    }

    void csvSafeField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Plan week" << "\"Plan week\"";
        QTest::newRow("empty") << "" << "\"\"";
        // Spreadsheets may take a field that starts with such a character as a formula; the
        // apostrophe put in front makes it plain text.
        QTest::newRow("equals") << "=SUM(A1)" << "\"'=SUM(A1)\"";
        QTest::newRow("plus") << "+1" << "\"'+1\"";
        QTest::newRow("minus") << "-2" << "\"'-2\"";
        QTest::newRow("at") << "@cmd" << "\"'@cmd\"";
        QTest::newRow("tab") << "\tx" << "\"'\tx\"";
        QTest::newRow("carriage return") << "\rx" << "\"'\rx\"";
        // Only the first character decides, so a minus further on adds no apostrophe.
        QTest::newRow("minus later") << "a-b" << "\"a-b\"";
        QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        // Both rules apply together: the apostrophe goes in front and the inner quotes are
        // doubled, all within the outer quotes.
        QTest::newRow("formula with quote") << "=\"x\"" << "\"'=\"\"x\"\"\"";
    }
    void csvSafeField()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PelkByteFormatter::csvSafeField(text), expected);
    }

    // The digest must equal the system's sha256sum of the same file, for
    // every chunk size, including an empty file and sizes around a chunk.
    void sha256MatchesSha256sum_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("4095") << qint64(4095);
        QTest::newRow("4096") << qint64(4096);
        QTest::newRow("1 MiB + 3") << qint64(1024 * 1024 + 3);
    }
    void sha256MatchesSha256sum()
    {
        QFETCH(qint64, size);
        const QString path = writeFile(QStringLiteral("data-%1.bin").arg(size), pattern(size));
        const PelkTest::ProcessResult tool = PelkTest::runProcess(QStringLiteral("sha256sum"), {path});
        QCOMPARE(tool.exitCode, 0);
        // sha256sum prints the digest before the file name; 256 bits make 64 hex digits.
        const QString expected = QString::fromLatin1(tool.out.left(64));
        // 3 and 7 leave a short last chunk for most sizes (4096 is 1365 times 3, plus 1), and 8
        // MiB is larger than any file here, so a single read covers it.
        for (qint64 chunk : {qint64(3), qint64(7), qint64(4096), qint64(65536), qint64(8 << 20)})
            QCOMPARE(PelkChecksum::sha256(path, chunk), expected);
    }

    void partialFingerprint()
    {
        // The size goes into the hash as eight bytes, lowest first: 10000 is 0x2710 and becomes 10
        // 27 followed by six zero bytes. Shifting makes this independent of the machine's byte
        // order.
        auto sizePrefix = [](qint64 size) {
            QByteArray le(8, '\0');
            for (int i = 0; i < 8; ++i)
                le[i] = char((quint64(size) >> (8 * i)) & 0xFF);
            return le;
        };
        // At most one sample long: size and the whole content once.
        const QByteArray small = pattern(100);
        const QString smallPath = writeFile(QStringLiteral("small.bin"), small);
        QCOMPARE(PelkChecksum::partialFingerprint(smallPath, 100), sha256Hex(sizePrefix(100) + small));
        QCOMPARE(PelkChecksum::partialFingerprint(smallPath, 4096), sha256Hex(sizePrefix(100) + small));
        // Longer than one sample but shorter than two: the samples overlap.
        QCOMPARE(PelkChecksum::partialFingerprint(smallPath, 60),
                 sha256Hex(sizePrefix(100) + small.left(60) + small.right(60)));
        // A larger file: size, head and tail.
        const QByteArray big = pattern(10000);
        const QString bigPath = writeFile(QStringLiteral("big.bin"), big);
        QCOMPARE(PelkChecksum::partialFingerprint(bigPath, 1000),
                 sha256Hex(sizePrefix(10000) + big.left(1000) + big.right(1000)));
        // The middle does not count; the size does.
        QByteArray changedMiddle = big;
        // Byte 5000 lies outside the head (0 to 999) and the tail (9000 to 9999), and the XOR is
        // certain to change it.
        changedMiddle[5000] = char(changedMiddle[5000] ^ 0xFF);
        QCOMPARE(PelkChecksum::partialFingerprint(writeFile(QStringLiteral("mid.bin"), changedMiddle), 1000),
                 PelkChecksum::partialFingerprint(bigPath, 1000));
        const QString empty = writeFile(QStringLiteral("empty.bin"), {});
        // An empty file still has its size hashed, so the result is not the digest of empty input.
        QCOMPARE(PelkChecksum::partialFingerprint(empty, 1000), sha256Hex(sizePrefix(0)));
    }

    void checksumsThrowFileErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("errorNumber");
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("nope.bin")) << ENOENT;
        QTest::newRow("folder") << m_dir.path() << EISDIR;
    }
    void checksumsThrowFileErrors()
    {
        QFETCH(QString, path);
        QFETCH(int, errorNumber);
        // Both functions must report the same error number and the path as it was passed.
        for (int which = 0; which < 2; ++which) {
            try {
                which == 0 ? PelkChecksum::sha256(path, 4096) : PelkChecksum::partialFingerprint(path, 4096);
                QFAIL("no error thrown");
            } catch (const PelkFileError &e) {
                QCOMPARE(e.errorNumber(), errorNumber);
                QCOMPARE(e.path(), path);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestByteFormatter)
#include "tst_byte_formatter.moc"
