// Product palettes, glass tokens and the hex colour helper.
#include "design/PelkGlassTokens.h"
#include "design/PelkPalettes.h"
#include "design/PelkProductPalette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {
// QColor keeps 16 bits per channel.
constexpr double kAlphaStep = 1.0 / 65535;

// Leaves alpha out, so callers compare alpha separately. Upper case matches the way the tables
// spell their colours.
QString hexOf(const QColor &c)
{
    return c.name(QColor::HexRgb).toUpper();
}
} // namespace

// Pins the design colours to literal values, so a change to a palette or token must be repeated
// here on purpose. Most checks are table driven: a _data slot fills the rows and the slot of the
// same name runs once per row. Colours are compared in two halves, the RGB part as text through
// hexOf and the alpha within kAlphaStep.
class DesignTokensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void palettes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QStringList>("ground");
        QTest::addColumn<QList<double>>("rgb");
        // The name serves twice, as the row's label and as the raw name the palette is looked up
        // by.
        auto row = [](const char *name, const char *accent, QStringList ground, QList<double> rgb) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(accent) << ground << rgb;
        };
        // The nine numbers are three stops of red, green and blue, in the same order as the hex
        // strings. For deepViolet the first three, 0.275, 0.165 and 0.49, belong to #462A7D.
        row("deepViolet", "#A98BFF", {"#462A7D", "#311F59", "#1D133B"},
            {0.275, 0.165, 0.49, 0.192, 0.122, 0.349, 0.114, 0.075, 0.231});
        row("deepCrimson", "#FF6B9D", {"#7A2248", "#4A1634", "#240D1D"},
            {0.478, 0.133, 0.282, 0.29, 0.086, 0.204, 0.141, 0.051, 0.114});
        row("deepAmber", "#FFA95C", {"#783C1E", "#4A2515", "#24130C"},
            {0.471, 0.235, 0.118, 0.29, 0.145, 0.082, 0.141, 0.075, 0.047});
        row("deepEmerald", "#47E6C1", {"#156256", "#103F3D", "#0B2124"},
            {0.082, 0.384, 0.337, 0.063, 0.247, 0.239, 0.043, 0.129, 0.141});
        row("deepCobalt", "#5CC4FF", {"#1D4E89", "#16335E", "#0D1C38"},
            {0.114, 0.306, 0.537, 0.086, 0.2, 0.369, 0.051, 0.11, 0.22});
        row("deepIndigo", "#7CA4FF", {"#24347A", "#182356", "#0D1433"},
            {0.141, 0.204, 0.478, 0.094, 0.137, 0.337, 0.051, 0.078, 0.2});
        row("deepAbyss", "#66D9EF", {"#1F4A5C", "#153445", "#0C1F2B"},
            {0.122, 0.29, 0.361, 0.082, 0.204, 0.271, 0.047, 0.122, 0.169});
        row("deepCoral", "#F472D0", {"#6E1F63", "#471645", "#240B26"},
            {0.431, 0.122, 0.388, 0.278, 0.086, 0.271, 0.141, 0.043, 0.149});
        row("deepCyan", "#38E8FF", {"#0D5668", "#0B3A4A", "#07202B"},
            {0.051, 0.337, 0.408, 0.043, 0.227, 0.29, 0.027, 0.125, 0.169});
    }
    // Checks one palette through its separate views of the same colours: the QColor stops, the
    // stored fractions and the packed hex. The loop ties the last two together, so editing one
    // without the other fails.
    void palettes()
    {
        QFETCH(QString, name);
        QFETCH(QString, accent);
        QFETCH(QStringList, ground);
        QFETCH(QList<double>, rgb);
        const auto palette = PelkProductPalette::fromRaw(name);
        // Must come before the first dereference, since an unknown name yields an empty result.
        QVERIFY(palette);
        QCOMPARE(palette->rawValue(), name);
        QCOMPARE(hexOf(palette->accentColor()), accent);
        QCOMPARE(palette->accentColor().alphaF(), 1.0f);
        const auto stops = palette->groundStops();
        QCOMPARE((QStringList{hexOf(stops.topLeft), hexOf(stops.middle), hexOf(stops.bottomRight)}), ground);
        const auto &stored = palette->rgbStops();
        const auto hex = palette->groundHex();
        for (int i = 0; i < 3; ++i) {
            const double channels[] = {stored[i].r, stored[i].g, stored[i].b};
            for (int c = 0; c < 3; ++c) {
                // The flat list is indexed by stop, then channel: the blue of the middle stop is
                // rgb[1 * 3 + 2], the sixth number.
                QCOMPARE(channels[c], rgb[i * 3 + c]);
                // Each stored channel is its hex byte / 255 rounded to three decimals.
                const int byte = int((hex[i] >> (16 - 8 * c)) & 0xFF);
                // For deepViolet's first stop, the shift by 16 takes 0x46 = 70 out of 0x462A7D,
                // and 70 / 255 = 0.2745 rounds to 0.275.
                QCOMPARE(std::round(byte / 255.0 * 1000) / 1000, channels[c]);
            }
        }
        // The three stops darken from the first to the last.
        QVERIFY(stops.topLeft.lightnessF() > stops.middle.lightnessF());
        // Both comparisons are strict, so two equally light stops fail. deepViolet gives
        // lightnesses of about 0.33, 0.24 and 0.15.
        QVERIFY(stops.middle.lightnessF() > stops.bottomRight.lightnessF());
    }

    // The list is compared element by element, so reordering the palettes fails as surely as
    // adding or removing one.
    void declarationOrder()
    {
        QCOMPARE(PelkPalettes::names(),
                 (QStringList{"deepViolet", "deepCrimson", "deepAmber", "deepEmerald", "deepCobalt", "deepIndigo",
                              "deepAbyss", "deepCoral", "deepCyan"}));
        // These two accents exist both as palette accents and as tokens; the comparison keeps the
        // pairs equal when either is edited.
        QCOMPARE(PelkProductPalette(PelkProductPalette::deepViolet).accentColor(), PelkGlassTokens::accentViolet());
        QCOMPARE(PelkProductPalette(PelkProductPalette::deepCyan).accentColor(), PelkGlassTokens::accentCyan());
    }

    // Lookup is exact: letter case counts, and neither separators nor surrounding spaces are
    // dropped before matching.
    void rejectedRawNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("capital first letter") << "DeepCobalt";
        QTest::newRow("hyphen") << "deep-cobalt";
        QTest::newRow("empty") << "";
        QTest::newRow("padded") << " deepCobalt";
    }
    void rejectedRawNames()
    {
        QFETCH(QString, text);
        QVERIFY(!PelkProductPalette::fromRaw(text));
    }

    // The inputs are whole JSON documents made of a single value, so the quotes belong to the text
    // of the name rows.
    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("decoded"); // empty: the decode fails
        QTest::newRow("name") << QByteArray(R"("deepCobalt")") << "deepCobalt";
        QTest::newRow("unknown name") << QByteArray(R"("deepOrange")") << "";
        QTest::newRow("wrong case") << QByteArray(R"("DEEPCOBALT")") << "";
        QTest::newRow("number") << QByteArray("4") << "";
    }
    // One body serves rows that decode and rows that must fail. Which outcome is right depends on
    // whether the decoded column is empty.
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, decoded);
        Json::Document doc;
        QVERIFY(doc.parse(json));
        try {
            const PelkProductPalette palette = PelkProductPalette::fromJson(doc.root());
            // A row that should fail but decodes is caught here, as the palette's name then
            // differs from the empty expectation.
            QCOMPARE(palette.rawValue(), decoded);
            // Writing the palette back must give the input byte for byte, quotes included, so the
            // name survives a round trip.
            QCOMPARE(Json::writeBytes(palette.toJson(), Json::compact()), json);
        } catch (const Json::DecodeError &error) {
            // Reaching the handler is correct only for rows with no expected name; otherwise the
            // decoder's own description becomes the failure message.
            QVERIFY2(decoded.isEmpty(), qPrintable(error.description()));
            // The error kind is pinned just for strings that name no palette. The number row has
            // the wrong JSON type, and its kind is left open.
            if (doc.root().isString())
                QCOMPARE(error.kind(), Json::DecodeError::Kind::DataCorrupted);
        }
    }

    void tokens_data()
    {
        QTest::addColumn<QColor>("token");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<double>("opacity");
        QTest::newRow("surface1") << PelkGlassTokens::surface1() << "#FFFFFF" << 0.06;
        QTest::newRow("surface2") << PelkGlassTokens::surface2() << "#FFFFFF" << 0.10;
        QTest::newRow("surface3") << PelkGlassTokens::surface3() << "#FFFFFF" << 0.16;
        QTest::newRow("borderSubtle") << PelkGlassTokens::borderSubtle() << "#FFFFFF" << 0.14;
        QTest::newRow("borderStrong") << PelkGlassTokens::borderStrong() << "#FFFFFF" << 0.28;
        QTest::newRow("textPrimary") << PelkGlassTokens::textPrimary() << "#FFFFFF" << 0.96;
        QTest::newRow("textSecondary") << PelkGlassTokens::textSecondary() << "#FFFFFF" << 0.72;
        QTest::newRow("textMuted") << PelkGlassTokens::textMuted() << "#FFFFFF" << 0.50;
        QTest::newRow("success") << PelkGlassTokens::success() << "#3EE6A8" << 1.0;
        QTest::newRow("warning") << PelkGlassTokens::warning() << "#FFB84D" << 1.0;
        QTest::newRow("danger") << PelkGlassTokens::danger() << "#FF647C" << 1.0;
        QTest::newRow("accentViolet") << PelkGlassTokens::accentViolet() << "#A98BFF" << 1.0;
        QTest::newRow("accentCyan") << PelkGlassTokens::accentCyan() << "#38E8FF" << 1.0;
        QTest::newRow("white") << PelkGlassTokens::white() << "#FFFFFF" << 1.0;
        QTest::newRow("black") << PelkGlassTokens::black() << "#000000" << 1.0;
        // Black at zero alpha: the RGB column alone could not tell it from the black token.
        QTest::newRow("clear") << PelkGlassTokens::clear() << "#000000" << 0.0;
        QTest::newRow("signal") << PelkGlassTokens::signal() << "#38F2B8" << 1.0;
        QTest::newRow("dropGlow") << PelkGlassTokens::dropGlow() << "#10B981" << 1.0;
        QTest::newRow("popupSurface") << PelkGlassTokens::popupSurface() << "#1D2230" << 1.0;
        // The alpha is written as a byte fraction because the tolerance is so tight: 0xF2 / 255 is
        // about 0.949, and a rounded 0.95 would miss it by far more than one 16-bit step.
        QTest::newRow("menuSurface") << PelkGlassTokens::menuSurface() << "#121A26" << 0xF2 / 255.0;
        QTest::newRow("moveMenuSurface") << PelkGlassTokens::moveMenuSurface() << "#141C28" << 0xF2 / 255.0;
        QTest::newRow("tooltipSurface") << PelkGlassTokens::tooltipSurface() << "#121A26" << 0xE6 / 255.0;
        QTest::newRow("walletSurface") << PelkGlassTokens::walletSurface() << "#121528" << 0.97;
        QTest::newRow("focusCardTop") << PelkGlassTokens::focusCardTop() << "#156256" << 0.92;
        QTest::newRow("focusCardBottom") << PelkGlassTokens::focusCardBottom() << "#0B2124" << 0.95;
        QTest::newRow("companionTop") << PelkGlassTokens::companionTop() << "#1D4E89" << 0.95;
        QTest::newRow("companionBottom") << PelkGlassTokens::companionBottom() << "#0D1C38" << 0.97;
    }

    // Covers replacing the alpha, clamping it to the range 0 to 1, and turning nan into 0.
    void faded_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("alpha");
        QTest::newRow("opaque to a tint") << PelkGlassTokens::warning() << 0.24 << 0.24;
        // The colour's own alpha is replaced, not multiplied.
        QTest::newRow("half-opaque to more") << PelkGlassTokens::textMuted() << 0.9 << 0.9;
        QTest::newRow("above one") << PelkGlassTokens::signal() << 1.7 << 1.0;
        QTest::newRow("negative") << PelkGlassTokens::signal() << -0.2 << 0.0;
        QTest::newRow("nan") << PelkGlassTokens::signal() << std::nan("") << 0.0;
    }
    // Only the alpha may change, so the RGB part is compared with that of the input colour.
    void faded()
    {
        QFETCH(QColor, color);
        QFETCH(double, opacity);
        QFETCH(double, alpha);
        // The pattern matches any message, so 1.7, -0.2 and nan must be handled without a warning.
        // It has to be set before the call it watches.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const QColor out = PelkGlassTokens().faded(color, opacity);
        QCOMPARE(hexOf(out), hexOf(color));
        QVERIFY2(std::abs(out.alphaF() - alpha) < kAlphaStep, qPrintable(QString::number(out.alphaF())));
    }
    void tokens()
    {
        QFETCH(QColor, token);
        QFETCH(QString, rgb);
        QFETCH(double, opacity);
        QCOMPARE(hexOf(token), rgb);
        // An alpha rounded to 8 bits would fail here: 0.06 would become 15 / 255, about 0.0588,
        // which is far outside the tolerance.
        QVERIFY2(std::abs(token.alphaF() - opacity) < kAlphaStep, qPrintable(QString::number(token.alphaF())));
    }

    void tokensOverBlack()
    {
        // surface2 over black is a 10 % grey; textMuted is exactly half-opaque white.
        QImage image(1, 1, QImage::Format_RGB32);
        // The ground must be filled first, because a new QImage holds uninitialised pixels and the
        // translucent fill blends with what is there.
        image.fill(Qt::black);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the pixel is read.
        QPainter(&image).fillRect(QRect(0, 0, 1, 1), PelkGlassTokens::surface2());
        // White at 0.10 over black gives 0.10 * 255 = 25.5, expected as 26.
        QCOMPARE(qRed(image.pixel(0, 0)), 26);
        QVERIFY(std::abs(PelkGlassTokens::textMuted().alphaF() - 0.5) < kAlphaStep);
    }

    // The helper takes its colour from the low three bytes and its alpha from the opacity argument
    // alone.
    void hexHelper_data()
    {
        QTest::addColumn<quint32>("hex");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<double>("alpha");
        QTest::newRow("cobalt accent") << quint32(0x5CC4FF) << 1.0 << "#5CC4FF" << 1.0;
        // 0xAB in the top byte would be an alpha of about 0.67 if it were read; the expected alpha
        // stays 1.0.
        QTest::newRow("top byte ignored") << quint32(0xAB5CC4FF) << 1.0 << "#5CC4FF" << 1.0;
        QTest::newRow("all top bits") << quint32(0xFF000000) << 0.5 << "#000000" << 0.5;
        QTest::newRow("opacity above one") << quint32(0x5CC4FF) << 1.7 << "#5CC4FF" << 1.0;
        QTest::newRow("negative opacity") << quint32(0x5CC4FF) << -0.2 << "#5CC4FF" << 0.0;
        QTest::newRow("nan opacity") << quint32(0x5CC4FF) << std::nan("") << "#5CC4FF" << 0.0;
    }
    // Holds the helper to the same limits as faded: out-of-range opacities are clamped, nan gives
    // 0, and no warning is printed.
    void hexHelper()
    {
        QFETCH(quint32, hex);
        QFETCH(double, opacity);
        QFETCH(QString, rgb);
        QFETCH(double, alpha);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const QColor color = pelkColor(hex, opacity);
        // An invalid QColor also prints as #000000, so the name check alone would not tell it from
        // black.
        QVERIFY(color.isValid());
        QCOMPARE(hexOf(color), rgb);
        QVERIFY(std::abs(color.alphaF() - alpha) < kAlphaStep);
    }

    void unknownPaletteNameWarnsAndDrawsCobalt()
    {
        // Registers the exact text before the call that prints it. The test also fails if the
        // message never comes, so the warning is required and not just tolerated.
        QTest::ignoreMessage(QtWarningMsg, "Unknown product palette deepOrange");
        // The fallback differs from fromRaw, which returns nothing for an unknown name; here the
        // caller still gets a palette to draw with.
        QCOMPARE(PelkPalettes::resolve(QStringLiteral("deepOrange")), PelkProductPalette::deepCobalt);
    }
};

QTEST_MAIN(DesignTokensTest)
#include "tst_design_tokens.moc"
