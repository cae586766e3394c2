// The credits views' number formats and the language revision of their
// states: formatter tables in English, Turkish, Brazilian Portuguese and
// German, the cap field round trip, and revisions bumped after the fact.
#include "CreditsTestSupport.h"
#include "ai/PelkCreditsHeaderPillUIState.h"
#include "ai/PelkCreditsUIFormatter.h"
#include "ai/PelkCreditsWalletPopoverUIState.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace PelkCreditsUIFormatter;

// Checks how credit amounts, byte counts and spending caps become text, how typed caps are read
// back, and how language changes reach the view states. The formatters are free functions run over
// tables of input and expected text; this declaration lets those tables carry optional numbers.
// The state tests need a running event loop, because a language change is only posted at first and
// raises the revision later.
Q_DECLARE_METATYPE(std::optional<double>)

class CreditsFormattersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void credits_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Small amounts keep at most two decimals and drop trailing zeros, so 42.004 gives "42".
        // At 1234.6 the fraction is rounded away, giving "1,235". Negative and non-finite amounts
        // show as 0.
        QTest::newRow("12.5") << 12.5 << "en" << "12.5";
        QTest::newRow("3.14159") << 3.14159 << "en" << "3.14";
        // 0.125 and 0.375 are exact in binary, so they are real ties: the first goes down to the
        // even 0.12, the second up to the even 0.38.
        QTest::newRow("0.125 ties to even") << 0.125 << "en" << "0.12";
        QTest::newRow("0.375 ties to even, upwards") << 0.375 << "en" << "0.38";
        QTest::newRow("42.004") << 42.004 << "en" << "42";
        QTest::newRow("99.999") << 99.999 << "en" << "100";
        QTest::newRow("1234.6") << 1234.6 << "en" << "1,235";
        QTest::newRow("1500 tr") << 1500.0 << "tr" << "1.500";
        QTest::newRow("2.5 tr") << 2.5 << "tr" << "2,5";
        QTest::newRow("-7") << -7.0 << "en" << "0";
        QTest::newRow("NaN") << nan << "en" << "0";
        QTest::newRow("infinity") << inf << "en" << "0";
        QTest::newRow("pt-BR groups with points") << 1234.6 << "pt-BR" << "1.235";
        QTest::newRow("pt-BR decimal comma") << 3.14159 << "pt-BR" << "3,14";
        QTest::newRow("de") << 2500000.0 << "de" << "2.500.000";
        QTest::newRow("de cents") << 0.125 << "de" << "0,12";
        QTest::newRow("huge stays whole") << 1e15 << "en" << "1,000,000,000,000,000";
    }
    void credits()
    {
        QFETCH(double, amount);
        QFETCH(QString, language);
        QFETCH(QString, text);
        // The language is dereferenced unchecked, so the table may only hold codes that fromRaw
        // knows.
        QCOMPARE(formatCredits(amount, *PelkLanguage::fromRaw(language)), text);
    }

    void bytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("-5") << qint64(-5) << "";
        QTest::newRow("1 MiB") << qint64(1048576) << "1 MB";
        // The unit is chosen before rounding: one byte short of 1 GiB is still counted in
        // megabytes, and 1023.999999 rounds to 1024.
        QTest::newRow("just below 1 GiB") << qint64(1073741823) << "1024 MB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.0 GB";
        QTest::newRow("1.5 GiB") << qint64(1610612736) << "1.5 GB";
        // 2^63 - 1 bytes divided by 2^30 rounds to 2^33, which is 8589934592.
        QTest::newRow("int64 max") << std::numeric_limits<qint64>::max() << "8589934592.0 GB";
    }
    void bytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }

    void bytesIgnoreTheProcessLocale()
    {
        // Qt takes LC_NUMERIC from the environment; a comma would creep in.
        const char *previous = setlocale(LC_NUMERIC, "de_DE.UTF-8");
        const QString text = formatBytes(1610612736);
        setlocale(LC_NUMERIC, previous ? previous : "C");
        QCOMPARE(text, QStringLiteral("1.5 GB"));
    }

    void limitInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::optional<double>>("value");
        const std::optional<double> none;
        // Validity and value are separate answers. Blank text and zero are valid but carry no
        // value, which stands for no cap; refused text is invalid and carries none either.
        QTest::newRow("empty") << "" << true << none;
        QTest::newRow("three spaces") << "   " << true << none;
        QTest::newRow("line breaks") << "\n\t\r\n" << true << none;
        QTest::newRow("0") << "0" << true << none;
        QTest::newRow("0.00") << "0.00" << true << none;
        // Spaces, no-break ones included, may group digits, and a lone comma is a decimal
        // separator. A comma together with a point is refused.
        QTest::newRow(" 1 500 ") << " 1 500 " << true << std::optional(1500.0);
        QTest::newRow("12,5") << "12,5" << true << std::optional(12.5);
        QTest::newRow("1e3") << "1e3" << true << std::optional(1000.0);
        QTest::newRow(".5") << ".5" << true << std::optional(0.5);
        QTest::newRow("no-break space groups") << QStringLiteral("1\u00A0500") << true << std::optional(1500.0);
        QTest::newRow("1,000.5") << "1,000.5" << false << none;
        QTest::newRow("-3") << "-3" << false << none;
        QTest::newRow("abc") << "abc" << false << none;
        QTest::newRow("12abc") << "12abc" << false << none;
        QTest::newRow("inf") << "inf" << false << none;
        QTest::newRow("nan") << "nan" << false << none;
        QTest::newRow("hex") << "0x10" << false << none;
        // The number is well formed but larger than a double can hold, so it is refused and does
        // not become infinity.
        QTest::newRow("overflow") << "1e400" << false << none;
        QTest::newRow("a lone point") << "." << false << none;
    }
    void limitInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(std::optional<double>, value);
        QCOMPARE(parseLimitInput(text), (PelkLimitInput{valid, value}));
    }

    void editableText_data()
    {
        QTest::addColumn<std::optional<double>>("limit");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << std::optional<double>() << "";
        QTest::newRow("0") << std::optional(0.0) << "";
        QTest::newRow("-1") << std::optional(-1.0) << "";
        QTest::newRow("NaN") << std::optional(std::numeric_limits<double>::quiet_NaN()) << "";
        QTest::newRow("infinity") << std::optional(std::numeric_limits<double>::infinity()) << "";
        // Whole numbers are written without decimals and others with exactly two. The choice
        // follows rounding: 25.004 gives "25", and 0.004 gives "0".
        QTest::newRow("25") << std::optional(25.0) << "25";
        QTest::newRow("25.004") << std::optional(25.004) << "25";
        QTest::newRow("2.5") << std::optional(2.5) << "2.50";
        QTest::newRow("12.5") << std::optional(12.5) << "12.50";
        QTest::newRow("0.004") << std::optional(0.004) << "0";
        // 2^63 is one more than the largest qint64, so it cannot be converted to an integer on the
        // way to text.
        QTest::newRow("2^63 leaves the integer path") << std::optional(9223372036854775808.0) << "9223372036854775808";
        QTest::newRow("1e20") << std::optional(1e20) << "100000000000000000000";
    }
    void editableText()
    {
        QFETCH(std::optional<double>, limit);
        QFETCH(QString, text);
        QCOMPARE(editableNumberText(limit), text);
    }

    void editorFieldsRoundTrip()
    {
        // What the editor writes into a field must read back as the same cap.
        for (double cap : {25.0, 12.5, 0.75, 1500.0, 99999.99}) {
            // This holds for caps of at most two decimals, as in this list; 25.004 would come back
            // as 25.
            const PelkLimitInput read = parseLimitInput(editableNumberText(cap));
            QVERIFY(read.valid);
            QCOMPARE(read.value, std::optional(cap));
        }
    }

    void unitWords()
    {
        QCOMPARE(creditUnit(PelkLanguage::en), QStringLiteral("cr"));
        QCOMPARE(creditUnit(PelkLanguage::tr), QStringLiteral("kr"));
    }

    void twoLanguageChangesRaiseTheRevisionByTwo()
    {
        PelkTest::CreditsSandbox sandbox;
        PelkCreditsHeaderPillUIState pill;
        PelkCreditsWalletPopoverUIState wallet;
        // The spy shows that the two bumps arrive separately and are not merged into one jump from
        // 0 to 2.
        QSignalSpy bumps(&pill, &PelkLanguageAwareUIState::languageRevisionChanged);
        PelkLanguage::setCurrent(PelkLanguage::tr);
        PelkLanguage::setCurrent(PelkLanguage::de);
        // Queued: nothing moves until the posting work is over.
        QCOMPARE(pill.languageRevision(), 0);
        // The retrying comparison runs the event loop, which is what delivers the posted bumps.
        QTRY_COMPARE(pill.languageRevision(), 2);
        QCOMPARE(wallet.languageRevision(), 2);
        QCOMPARE(bumps.size(), 2);
    }

    void aStateGoneBeforeItsBumpIsLeftAlone()
    {
        PelkTest::CreditsSandbox sandbox;
        auto *doomed = new PelkCreditsWalletPopoverUIState;
        PelkCreditsWalletPopoverUIState survivor;
        PelkLanguage::setCurrent(PelkLanguage::tr);
        // The state is deleted after its bump was posted and before the loop can deliver it. A
        // bump that still reached it would touch freed memory.
        delete doomed;
        QTRY_COMPARE(survivor.languageRevision(), 1);
        // One more pass of the loop gives any late event a chance to show up before the test ends.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(CreditsFormattersTest)
#include "tst_credits_formatters.moc"
