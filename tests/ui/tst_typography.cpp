// The type scale resolves to the packaged fonts at whole-pixel sizes.
#include "design/PelkEngineSetup.h"
#include "design/PelkTypography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QGuiApplication>
#include <QtTest>

// Asks Qt which font it really picked for a request, because a missing family or weight is
// otherwise replaced without an error.
class TypographyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other tests; without the packaged files the families below would depend on
    // what the system has installed.
    void initTestCase() { QVERIFY(PelkEngineSetup::registerPackagedFonts().isEmpty()); }

    void styleResolvesToInter_data()
    {
        // Enums travel as plain int through the table and are cast back in the test.
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("weight");
        const struct {
            const char *name;
            PelkTypography::Style style;
            int pixels;
            int weight;
        } rows[] = {
            {"largeTitle", PelkTypography::LargeTitle, 26, 400}, {"title", PelkTypography::Title, 22, 400},
            {"title2", PelkTypography::Title2, 17, 400},         {"title3", PelkTypography::Title3, 15, 400},
            {"headline", PelkTypography::Headline, 13, 700},     {"body", PelkTypography::Body, 13, 400},
            {"callout", PelkTypography::Callout, 12, 400},       {"subheadline", PelkTypography::Subheadline, 11, 400},
            {"footnote", PelkTypography::Footnote, 10, 400},     {"caption", PelkTypography::Caption, 10, 400},
            {"caption2", PelkTypography::Caption2, 10, 400},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << int(row.style) << row.pixels << row.weight;
    }
    void styleResolvesToInter()
    {
        QFETCH(int, style);
        QFETCH(int, pixels);
        QFETCH(int, weight);
        // QFontInfo describes the font that was matched, while QFont would only repeat the
        // request.
        const QFontInfo info(PelkTypography::styleFont(PelkTypography::Style(style)));
        QCOMPARE(info.family(), QStringLiteral("Inter"));
        QCOMPARE(info.pixelSize(), pixels);
        QCOMPARE(info.weight(), weight);
    }

    void everyWeightResolves_data()
    {
        QTest::addColumn<int>("weight");
        // Starts at 400, the lightest weight asked for here; a weight without its own font file
        // would show up as a neighbouring one.
        for (int weight : {400, 500, 600, 700, 800, 900})
            QTest::addRow("%d", weight) << weight;
    }
    void everyWeightResolves()
    {
        QFETCH(int, weight);
        // Rounded has no typeface of its own and must give the same family as Standard.
        for (auto design : {PelkTypography::Standard, PelkTypography::Rounded}) {
            const QFontInfo info(PelkTypography::styleFont(PelkTypography::Body, PelkTypography::Weight(weight), design));
            QCOMPARE(info.family(), QStringLiteral("Inter"));
            QCOMPARE(info.weight(), weight);
        }
    }

    void monospacedResolvesToJetBrainsMono()
    {
        const QFontInfo info(
            PelkTypography::styleFont(PelkTypography::Caption, PelkTypography::Bold, PelkTypography::Monospaced));
        QCOMPARE(info.family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(info.pixelSize(), 10);
        QCOMPARE(info.weight(), 700);
        QVERIFY(info.fixedPitch());
    }

    // What the typeface draws stays its own; an emoji comes from the emoji
    // font, found without a search through every font on the system.
    void emojiComeFromTheEmojiFont_data()
    {
        QTest::addColumn<int>("design");
        QTest::addRow("standard") << int(PelkTypography::Standard);
        QTest::addRow("monospaced") << int(PelkTypography::Monospaced);
    }
    void emojiComeFromTheEmojiFont()
    {
        QFETCH(int, design);
        const QString emojiFamily = QStringLiteral("Noto Color Emoji");
        // The emoji font belongs to the desktop, not to the packaged files, so its absence skips
        // the test instead of failing it.
        if (!QFontDatabase::families().contains(emojiFamily))
            QSKIP("the desktop's emoji font is not installed");
        const QFont font = PelkTypography::sizedFont(12.5, PelkTypography::Medium, PelkTypography::Design(design));
        // Returns one family name for each glyph run and keeps duplicates, so the comparisons
        // below also fix the number of runs.
        const auto familiesOf = [&font](const QString &text) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QStringList families;
            for (const QGlyphRun &run : layout.glyphRuns())
                families.append(run.rawFont().familyName());
            families.sort();
            return families;
        };
        const QString typeface = PelkTypography::family(PelkTypography::Design(design));
        QCOMPARE(familiesOf(QStringLiteral("25m (0/1)")), QStringList{typeface});
        // Both sides are sorted, so the order of the runs does not matter.
        QStringList both{typeface, emojiFamily};
        both.sort();
        // The \U escape takes exactly eight digits, 0001F345, so the 0 after them is text and
        // begins 0/1. Letters stand on both sides of the emoji, yet the typeface is expected once,
        // as glyph runs are grouped by font.
        QCOMPARE(familiesOf(QStringLiteral("25m (\U0001F3450/1)")), both);
        // A symbol that has a plain form keeps it: the checklist's box is
        // not drawn as a coloured emoji.
        QVERIFY(!familiesOf(QStringLiteral("\u2611 3/7")).contains(emojiFamily));
    }

    void pointSizesRoundHalvesUp_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        // Rounding to the even neighbour would give 12 here.
        QTest::newRow("12.5") << 12.5 << 13;
        QTest::newRow("9.5") << 9.5 << 10;
        QTest::newRow("10.49") << 10.49 << 10;
        QTest::newRow("13.5") << 13.5 << 14;
        QTest::newRow("whole") << 16.0 << 16;
        // 0.2 would round to 0, which is no valid pixel size for a font, so the result is held at
        // 1 or more.
        QTest::newRow("tiny stays visible") << 0.2 << 1;
    }
    void pointSizesRoundHalvesUp()
    {
        QFETCH(double, points);
        QFETCH(int, pixels);
        QCOMPARE(PelkTypography::pixelSize(points), pixels);
        // The font must carry the same rounded size as the helper returns.
        QCOMPARE(PelkTypography::sizedFont(points).pixelSize(), pixels);
    }

    void missingFontFileIsReported()
    {
        const QString missing = QStringLiteral("/nonexistent/Inter-Imaginary.otf");
        // Has to come before the call. It keeps the expected message out of the log and fails the
        // test if the message never appears.
        QTest::ignoreMessage(QtCriticalMsg, "Font file missing: /nonexistent/Inter-Imaginary.otf");
        // The failed path is handed back, which is why an empty list means success in
        // initTestCase.
        QCOMPARE(PelkEngineSetup::registerFontFiles({missing}), QStringList{missing});
    }
};

// The font database needs a GUI application object, which this macro creates.
QTEST_MAIN(TypographyTest)
#include "tst_typography.moc"
