// The glass components' state table, the ground, the toast's shadow and the dashed border.
#include "design/PelkComponentStyles.h"
#include "design/PelkDashedBorder.h"
#include "design/PelkGlassTokens.h"
#include "design/PelkGroundBackground.h"
#include "design/PelkProductPalette.h"
#include "design/PelkSoftShadow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {
// The largest difference in red, green or blue, with alpha ignored. A limit of 2 therefore means
// that no single channel is off by more than 2.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// What painting `top` over an opaque `base` should give, worked out per channel and rounded. Red
// 0x1D (29) under 9 % white gives 29 * 0.91 + 255 * 0.09, about 49.
QRgb over(QRgb base, QColor top)
{
    const double a = top.alphaF();
    auto mix = [a](int b, int t) { return int(std::lround(b * (1 - a) + t * a)); };
    return qRgb(mix(qRed(base), top.red()), mix(qGreen(base), top.green()), mix(qBlue(base), top.blue()));
}

// With the glow, the ground comes from the component's own painting; without it, just the diagonal
// gradient is rebuilt here from the palette's stops. Comparing the two images pixel by pixel
// isolates the glow.
QImage ground(QSize size, PelkProductPalette palette, bool withGlow)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    if (withGlow) {
        PelkGroundBackground::paintGround(painter, QRectF(QPointF(0, 0), QSizeF(size)), palette);
    } else {
        const auto stops = palette.groundStops();
        // Running from corner to corner puts stop 0.5 at the image's centre, where groundCorners
        // samples the middle colour.
        QLinearGradient linear(QPointF(0, 0), QPointF(size.width(), size.height()));
        linear.setColorAt(0, stops.topLeft);
        linear.setColorAt(0.5, stops.middle);
        linear.setColorAt(1, stops.bottomRight);
        painter.fillRect(image.rect(), linear);
    }
    return image;
}
} // namespace

// The style tests compare lookup results with tables of expected values. The painting tests render
// into a QImage and sample chosen pixels, so they need no window.
class GlassComponentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void styleTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("animationMs");
        // Stands for "no border" in the table; styleTable maps any border with zero alpha to this
        // value before comparing.
        const QColor none = Qt::transparent;
        QTest::newRow("primary") << int(PelkComponentStyles::Primary) << false << false << pelkColor(0xFFFFFF, 0.96)
                                 << none << 1.0 << 1.0 << 120;
        // A pressed primary button thins its fill from 0.96 to 0.82 and shrinks to 0.98, while its
        // opacity stays at 1. A pressed glass button does the reverse: it keeps fill and scale and
        // drops its opacity to 0.78.
        QTest::newRow("primary pressed") << int(PelkComponentStyles::Primary) << false << true
                                         << pelkColor(0xFFFFFF, 0.82) << none << 1.0 << 0.98 << 120;
        QTest::newRow("glass") << int(PelkComponentStyles::Glass) << false << false << PelkGlassTokens::surface2()
                               << PelkGlassTokens::borderSubtle() << 1.0 << 1.0 << 0;
        QTest::newRow("glass pressed") << int(PelkComponentStyles::Glass) << false << true << PelkGlassTokens::surface2()
                                       << PelkGlassTokens::borderSubtle() << 0.78 << 1.0 << 0;
        QTest::newRow("glass active") << int(PelkComponentStyles::Glass) << true << false << PelkGlassTokens::surface3()
                                      << PelkGlassTokens::borderStrong() << 1.0 << 1.0 << 0;
        // The two flags act independently on glass: active picks the surface and border, pressed
        // picks the opacity.
        QTest::newRow("glass active pressed") << int(PelkComponentStyles::Glass) << true << true
                                              << PelkGlassTokens::surface3() << PelkGlassTokens::borderStrong() << 0.78
                                              << 1.0 << 0;
        QTest::newRow("input field") << int(PelkComponentStyles::InputField) << false << false
                                     << PelkGlassTokens::surface2() << PelkGlassTokens::borderSubtle() << 1.0 << 1.0 << 0;
    }
    void styleTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, active);
        QFETCH(bool, pressed);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(double, opacity);
        QFETCH(double, scale);
        QFETCH(int, animationMs);
        // The kind travels through the table as an int and is cast back to the enum here.
        const PelkButtonLook look = PelkComponentStyles::lookFor(PelkComponentStyles::Kind(kind), active, pressed);
        QCOMPARE(look.fill, fill);
        // QColor equality also compares the colour channels, so two invisible borders could
        // differ. Any zero-alpha border is therefore treated as plain transparent.
        QCOMPARE(look.border.alpha() == 0 ? QColor(Qt::transparent) : look.border, border);
        QCOMPARE(look.opacity, opacity);
        QCOMPARE(look.scale, scale);
        QCOMPARE(look.animationMs, animationMs);
        // QML reads the same row.
        const QVariantMap map = PelkComponentStyles().look(PelkComponentStyles::Kind(kind), active, pressed);
        QCOMPARE(map.value(QStringLiteral("fill")).value<QColor>(), fill);
        QCOMPARE(map.value(QStringLiteral("opacity")).toDouble(), opacity);
        QCOMPARE(map.value(QStringLiteral("scale")).toDouble(), scale);
    }

    void buttonMetrics_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("vertical");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<int>("weight");
        QTest::newRow("primary") << int(PelkComponentStyles::Primary) << 9.0 << 14.0 << 7.0 << 13 << 600;
        // Both kinds end up at 13 pixels, so in text style they differ by weight alone, 500
        // against 600.
        QTest::newRow("glass: 12.5 rounds to 13") << int(PelkComponentStyles::Glass) << 8.0 << 11.0 << 6.0 << 13 << 500;
    }
    void buttonMetrics()
    {
        QFETCH(int, kind);
        QFETCH(double, radius);
        QFETCH(double, horizontal);
        QFETCH(double, vertical);
        QFETCH(int, fontPixels);
        QFETCH(int, weight);
        // Metrics are read at rest, neither active nor pressed, and through the map that QML gets.
        const QVariantMap look = PelkComponentStyles().look(PelkComponentStyles::Kind(kind), false, false);
        QCOMPARE(look.value(QStringLiteral("cornerRadius")).toDouble(), radius);
        QCOMPARE(look.value(QStringLiteral("horizontalPadding")).toDouble(), horizontal);
        QCOMPARE(look.value(QStringLiteral("verticalPadding")).toDouble(), vertical);
        QCOMPARE(look.value(QStringLiteral("fontPixels")).toInt(), fontPixels);
        QCOMPARE(look.value(QStringLiteral("fontWeight")).toInt(), weight);
    }

    void toastKinds_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("success") << false << "checkmark.circle.fill" << PelkGlassTokens::success();
        // A failure shows the warning colour, never the danger red.
        QTest::newRow("error") << true << "exclamationmark.triangle.fill" << PelkGlassTokens::warning();
    }
    void toastKinds()
    {
        QFETCH(bool, isError);
        QFETCH(QString, symbol);
        QFETCH(QColor, tint);
        const PelkToastLook look = PelkComponentStyles::toastFor(isError);
        QCOMPARE(look.symbol, symbol);
        QCOMPARE(look.tint, tint);
        QCOMPARE(look.fill, pelkColor(0x000000, 0.84));
        QCOMPARE(look.border, PelkGlassTokens::borderSubtle());
        QCOMPARE(look.shadow, pelkColor(0x000000, 0.35));
        QCOMPARE(look.shadowRadius, 12.0);
        QCOMPARE(look.shadowOffsetY, 4.0);
        // Everything but the symbol and its tint is shared.
        const PelkToastLook other = PelkComponentStyles::toastFor(!isError);
        QCOMPARE(other.fill, look.fill);
        QCOMPARE(other.text, look.text);
        QCOMPARE(other.horizontalPadding, 16.0);
        QCOMPARE(other.verticalPadding, 10.0);
    }

    void groundCorners()
    {
        // Even sides make (660, 410) the pixel at the gradient's midpoint.
        const QSize size(1320, 820);
        const QImage image = ground(size, PelkProductPalette::deepCobalt, true);
        // Top-left: the first stop under the glow's full 9 % white.
        QVERIFY(channelDistance(image.pixel(0, 0), over(qRgb(0x1D, 0x4E, 0x89), pelkColor(0xFFFFFF, 0.09))) <= 2);
        // This corner and the centre lie about 1552 and 777 px from the top-left, beyond the
        // glow's 520, so they are compared with the bare stops.
        QVERIFY(channelDistance(image.pixel(size.width() - 1, size.height() - 1), qRgb(0x0D, 0x1C, 0x38)) <= 2);
        QVERIFY(channelDistance(image.pixel(size.width() / 2, size.height() / 2), qRgb(0x16, 0x33, 0x5E)) <= 2);
    }

    void glowEndsAt520()
    {
        const QSize size(1320, 820);
        // Both images share size and palette, so a pixel that differs does so because of the glow.
        const QImage withGlow = ground(size, PelkProductPalette::deepCobalt, true);
        const QImage plain = ground(size, PelkProductPalette::deepCobalt, false);
        // Inside the glow the ground is lighter; from 520 px on it is untouched.
        for (const QPoint p : {QPoint(100, 0), QPoint(0, 300), QPoint(300, 300)})
            QVERIFY(qGreen(withGlow.pixel(p)) > qGreen(plain.pixel(p)));
        // (370, 370) is about 523 px from the corner, just past the end, while (300, 300) above is
        // about 424 and still lit. The diagonal points show that the glow ends on a circle, not on
        // a square. The match must be exact here, with no tolerance.
        for (const QPoint p : {QPoint(522, 0), QPoint(0, 522), QPoint(370, 370), QPoint(900, 600)})
            QVERIFY2(channelDistance(withGlow.pixel(p), plain.pixel(p)) == 0,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    void toastShadowIsSoft()
    {
        const QSize size(200, 64);
        const QImage shadow = PelkSoftShadow::render(size, 20, 12, pelkColor(0x000000, 0.35));
        const int full = qAlpha(shadow.pixel(100, 32));
        // 0.35 * 255 is about 89: the blur must leave the middle of the shape at the full shadow
        // colour.
        QVERIFY2(std::abs(full - 89) <= 2, qPrintable(QString::number(full)));
        QCOMPARE(qAlpha(shadow.pixel(0, 0)), 0);
        // Fading out across the shape's edge (x = 12), reaching past it.
        const int inside = qAlpha(shadow.pixel(20, 32));
        const int edge = qAlpha(shadow.pixel(12, 32));
        const int outside = qAlpha(shadow.pixel(5, 32));
        // The first comparison allows equality because 8 px inside the edge the shadow may already
        // be at full strength. From there outwards each sample must be strictly weaker, and 7 px
        // outside the edge some shadow must remain.
        QVERIFY(full >= inside && inside > edge && edge > outside && outside > 0);
    }

    void dashedBorder_data()
    {
        QTest::addColumn<QList<qreal>>("pattern");
        QTest::addColumn<qreal>("lineWidth");
        QTest::addColumn<bool>("dashed");
        QTest::newRow("4 on 3 off") << QList<qreal>{4, 3} << 1.0 << true;
        // Pattern lengths are multiples of the line width, as in QPen: 9 / 2.5 = 3.6 widths of 2.5
        // px draw a 9 px dash, and 5 / 2.5 = 2 widths leave a 5 px gap.
        QTest::newRow("thick, in line widths") << QList<qreal>{9 / 2.5, 5 / 2.5} << 2.5 << true;
        // Dashes and gaps come in pairs, so a pattern with an odd count can't be used and the line
        // is drawn unbroken.
        QTest::newRow("odd pattern draws solid") << QList<qreal>{4} << 1.0 << false;
        QTest::newRow("empty pattern draws solid") << QList<qreal>{} << 1.8 << false;
        QTest::newRow("zero length draws solid") << QList<qreal>{4, 0} << 1.0 << false;
    }
    void dashedBorder()
    {
        QFETCH(QList<qreal>, pattern);
        QFETCH(qreal, lineWidth);
        QFETCH(bool, dashed);
        const QSize size(160, 60);
        const QImage image = PelkDashedBorder::render(size, 14, lineWidth, pattern, Qt::white);
        // Along the straight top edge: gaps between dashes, or none at all.
        int gaps = 0;
        // Starting as "on" lets a scan that begins inside a gap count that gap too.
        bool wasOn = true;
        // The scan keeps 20 px away from both ends of the edge, clear of the rounded corners.
        for (int x = 20; x < 140; ++x) {
            // Antialiased dash ends are partly transparent; up to alpha 100 they count as gap.
            const bool on = qAlpha(image.pixel(x, 0)) > 100;
            // Counts steps from on to off, so a gap several pixels wide adds one.
            gaps += wasOn && !on ? 1 : 0;
            wasOn = on;
        }
        // The 120 px scanned hold about 17 periods of 4 + 3 px, or about 8 of the thick 9 + 5 px.
        // More than 5 gaps therefore fits both dashed rows, wherever the pattern starts.
        QCOMPARE(gaps > 5, dashed);
        if (!dashed)
            QCOMPARE(gaps, 0);
        // The line stays inside the item: the rounded corner's very pixel is
        // empty, the middle untouched, and the other edges drawn too.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(80, 30)), 0);
        int edges = 0;
        // Alpha is summed over 20 px on the left, right and bottom edges, because one sampled
        // pixel could fall into a gap; the longest gap in the table is 5 px.
        for (int i = 20; i < 40; ++i)
            edges += qAlpha(image.pixel(0, i)) + qAlpha(image.pixel(159, i)) + qAlpha(image.pixel(60 + i, 59));
        QVERIFY(edges > 0);
        // Too small for a line: nothing.
        QVERIFY(PelkDashedBorder::outline(QSizeF(1, 40), 9, 2).isEmpty());
    }
};

QTEST_MAIN(GlassComponentsTest)
#include "tst_glass_components.moc"
