// The tone's paints, and pixel probes on 600-pixel renders of the two glyphs
// whose geometry is fixed.
#include "EmblemProbe.h"
#include "emblems/PelkEmblemArtworkProductivity.h"
#include "emblems/PelkEmblemArtworkSystemNet.h"
#include "emblems/PelkFlatCanvas.h"

#include <QtTest>

#include <functional>

// Checks emblem drawing from the inside out. The paints a tone hands out are compared as plain
// values first; then whole glyphs are rendered and single points are compared with colours worked
// out from those same paint values, so a changed alpha in the tone shows up in both places.
// Further tests cover the direction and sweep of arcs and which glyphs a dispatcher accepts. Most
// cases run against two tones, white glass and flat cobalt, picked by a bool column through
// toneFor().
class EmblemPaintsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paints_data();
    void paints();
    void taskGlyphProbes_data();
    void taskGlyphProbes();
    void focusArcRunsClockwiseFromNoon_data();
    void focusArcRunsClockwiseFromNoon();
    void dispatchersDrawOnlyTheirBlock_data();
    void dispatchersDrawOnlyTheirBlock();
    void wrappingArcSweepsThroughIncreasingAngles();
};

namespace {

using PaintOf = std::function<PelkFlatPaint(const PelkEmblemTone &)>;

const QColor kPage(238, 241, 247);
const QColor kCobalt(0x1D, 0x4E, 0x89);
const QColor kAmber(0xF2, 0x9F, 0x05);
const QColor kWhite(255, 255, 255);

PelkEmblemTone toneFor(bool glass)
{
    return glass ? PelkEmblemTone::whiteGlass() : EmblemProbe::flatCobalt();
}

// Expected colour from the premultiplied bitmap: alpha within 2/255 and, where
// there is enough ink to tell, the colour within 3 per channel.
void compareColor(const QColor &actual, const QColor &expected, const char *where)
{
    // Built before the checks so that either failure prints the full colours.
    const QString text = QStringLiteral("%1: got rgba(%2,%3,%4,%5), expected rgba(%6,%7,%8,%9)")
                             .arg(QLatin1String(where))
                             .arg(actual.red()).arg(actual.green()).arg(actual.blue()).arg(actual.alpha())
                             .arg(expected.red()).arg(expected.green()).arg(expected.blue()).arg(expected.alpha());
    // A failing check returns from this helper only. The test is marked as failed, but its caller
    // carries on with the next line.
    QVERIFY2(qAbs(actual.alpha() - expected.alpha()) <= 2, qPrintable(text));
    // Little colour survives in a premultiplied pixel of low alpha: at 40, one step of a stored
    // channel is already about 6 steps of the real one. The glass first bullet, expected at alpha
    // 35, is therefore compared by alpha alone.
    if (expected.alpha() >= 40) {
        QVERIFY2(qAbs(actual.red() - expected.red()) <= 3 && qAbs(actual.green() - expected.green()) <= 3
                     && qAbs(actual.blue() - expected.blue()) <= 3,
                 qPrintable(text));
    }
}

QColor rgba(const QColor &rgb, qreal alpha)
{
    QColor c = rgb;
    c.setAlphaF(float(alpha));
    return c;
}

// Source-over of a colour at `alpha` onto an opaque colour.
QColor over(const QColor &top, qreal alpha, const QColor &below)
{
    // Page at 0.88 over cobalt, red channel: 238 * 0.88 + 29 * 0.12 = 212.92, which rounds to 213.
    // The result is opaque, like the colour below.
    auto mix = [&](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()), mix(top.blue(), below.blue()));
}

} // namespace

void EmblemPaintsTest::paints_data()
{
    QTest::addColumn<PaintOf>("paint");
    QTest::addColumn<bool>("glass");
    QTest::addColumn<bool>("isCutout");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("alpha");

    // The alpha is captured by value because the row outlives this function. On glass the rows
    // expect 1.15 times the alpha, held between 0.55 and 1: 0.4 gives 0.46 and is raised to 0.55,
    // 0.75 gives 0.8625, and 0.9 gives 1.035 and is cut to 1.
    const auto cut = [](qreal a) { return PaintOf([a](const PelkEmblemTone &t) { return t.cutout(a); }); };
    QTest::newRow("glass cutout 0.4 floors at 0.55") << cut(0.4) << true << true << QColor() << 0.55;
    QTest::newRow("glass cutout 0.75 deepens") << cut(0.75) << true << true << QColor() << 0.8625;
    QTest::newRow("glass cutout 0.9 caps at 1") << cut(0.9) << true << true << QColor() << 1.0;
    QTest::newRow("glass cutout 1.5 caps at 1") << cut(1.5) << true << true << QColor() << 1.0;
    // In flat light a cutout is no hole but an ordinary paint in the page colour, with the alpha
    // as given.
    QTest::newRow("flat cutout 0.4 paints the page") << cut(0.4) << false << false << kPage << 0.4;
    QTest::newRow("flat cutout 0.75 has no factor") << cut(0.75) << false << false << kPage << 0.75;
    QTest::newRow("flat cutout 0.9") << cut(0.9) << false << false << kPage << 0.9;

    // Turns a tone method without arguments into the same kind of function, so both sorts of row
    // share one column.
    const auto get = [](PelkFlatPaint (PelkEmblemTone::*member)() const) {
        return PaintOf([member](const PelkEmblemTone &t) { return (t.*member)(); });
    };
    QTest::newRow("glass primary") << get(&PelkEmblemTone::primary) << true << false << kWhite << 0.98;
    QTest::newRow("glass accent") << get(&PelkEmblemTone::accent) << true << false << kWhite << 0.72;
    // The alpha is 0.46 itself, not 0.46 of the primary's 0.98.
    QTest::newRow("glass mid replaces the alpha") << get(&PelkEmblemTone::mid) << true << false << kWhite << 0.46;
    QTest::newRow("flat mid") << get(&PelkEmblemTone::mid) << false << false << kCobalt << 0.46;
    QTest::newRow("glass soft") << get(&PelkEmblemTone::soft) << true << false << kWhite << 0.16;
    QTest::newRow("flat soft") << get(&PelkEmblemTone::soft) << false << false << kCobalt << 0.11;
    QTest::newRow("glass stroke") << get(&PelkEmblemTone::stroke) << true << false << kWhite << 0.42;
    QTest::newRow("flat stroke") << get(&PelkEmblemTone::stroke) << false << false << kCobalt << 0.28;
    // The same call gives a different kind of paint in each tone: a hole on glass, the opaque
    // accent in flat light.
    QTest::newRow("glass accent detail is a hole") << get(&PelkEmblemTone::onPrimaryAccent) << true << true << QColor()
                                                   << 0.86;
    QTest::newRow("flat accent detail is the accent") << get(&PelkEmblemTone::onPrimaryAccent) << false << false
                                                      << kAmber << 1.0;
    QTest::newRow("flat primary alpha") << PaintOf([](const PelkEmblemTone &t) { return t.primaryAlpha(0.3); })
                                        << false << false << kCobalt << 0.3;
    QTest::newRow("glass accent alpha") << PaintOf([](const PelkEmblemTone &t) { return t.accentAlpha(0.5); })
                                        << true << false << kWhite << 0.5;
}

void EmblemPaintsTest::paints()
{
    QFETCH(PaintOf, paint);
    QFETCH(bool, glass);
    QFETCH(bool, isCutout);
    QFETCH(QColor, colour);
    QFETCH(double, alpha);
    const PelkFlatPaint p = paint(toneFor(glass));
    QCOMPARE(p.isCutout(), isCutout);
    // A cutout carries only a depth, so the row's colour is left invalid and never looked at.
    if (isCutout) {
        QVERIFY2(qAbs(p.alpha - alpha) < 1e-9, qPrintable(QString::number(p.alpha)));
        return;
    }
    QCOMPARE(p.color, p.color.toRgb()); // an sRGB colour, as the painter expects
    // rgb() reports full opacity whatever the colour's alpha, so this compares the three channels
    // only and the alpha gets its own check.
    QCOMPARE(p.color.rgb(), colour.rgb());
    // QColor keeps alpha in 16 bits, so it cannot match a double as closely as the cutout depth
    // above.
    QVERIFY2(qAbs(p.color.alphaF() - alpha) < 1e-3, qPrintable(QString::number(p.color.alphaF())));
}

// Points are in the glyph's own units, not in pixels of the render. Several points appear once per
// tone, which shows where the two differ: at (70.5, 50) glass has a clear rim while flat light
// shows the back card.
void EmblemPaintsTest::taskGlyphProbes_data()
{
    QTest::addColumn<bool>("glass");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("expected");
    const QColor clear(0, 0, 0, 0);
    // White glass: ink is white; what matters is how much of it is left.
    QTest::newRow("glass back card") << true << QPointF(74, 40) << rgba(kWhite, 0.46);
    QTest::newRow("glass front card") << true << QPointF(30, 74) << rgba(kWhite, 0.98);
    QTest::newRow("glass rim beside the front card") << true << QPointF(70.5, 50) << clear;
    QTest::newRow("glass rim above the front card") << true << QPointF(50, 27.5) << clear;
    QTest::newRow("glass ring round the badge") << true << QPointF(55.7, 67) << clear;
    QTest::newRow("glass badge") << true << QPointF(69, 59) << rgba(kWhite, 0.72);
    QTest::newRow("glass tick punched through") << true << QPointF(67.4, 71.2) << clear;
    // A hole of depth d leaves 1 - d of the ink below it. Here 0.86 is the depth of the accent
    // detail, so 0.98 * 0.14 remains.
    QTest::newRow("glass first bullet 0.86 deep") << true << QPointF(32, 40) << rgba(kWhite, 0.98 * 0.14);
    // The flat row for this line uses 0.88; on glass 0.88 * 1.15 is above 1, so nothing is left.
    QTest::newRow("glass first line fully cut") << true << QPointF(50, 40) << clear;
    // Flat light uses 0.72 here, and 0.72 * 1.15 = 0.828, leaving 0.172 of the card.
    QTest::newRow("glass second line 0.828 deep") << true << QPointF(48, 53) << rgba(kWhite, 0.98 * 0.172);
    // From 0.55 * 1.15 = 0.6325, which leaves 0.3675.
    QTest::newRow("glass third bullet 0.6325 deep") << true << QPointF(32, 66) << rgba(kWhite, 0.98 * 0.3675);
    // Flat light: no gaps, details in the page colour over the cobalt card.
    QTest::newRow("flat front card") << false << QPointF(30, 74) << kCobalt;
    QTest::newRow("flat back card where glass has its rim") << false << QPointF(70.5, 50) << rgba(kCobalt, 0.46);
    QTest::newRow("flat first bullet in the accent") << false << QPointF(32, 40) << kAmber;
    // The detail is translucent, so the expected colour is the page mixed with the cobalt card and
    // the alpha stays full.
    QTest::newRow("flat first line page at 0.88") << false << QPointF(50, 40) << over(kPage, 0.88, kCobalt);
    QTest::newRow("flat second bullet page at 0.75") << false << QPointF(32, 53) << over(kPage, 0.75, kCobalt);
    QTest::newRow("flat second line page at 0.72") << false << QPointF(48, 53) << over(kPage, 0.72, kCobalt);
    QTest::newRow("flat third bullet page at 0.55") << false << QPointF(32, 66) << over(kPage, 0.55, kCobalt);
    QTest::newRow("flat third line page at 0.55") << false << QPointF(45, 66) << over(kPage, 0.55, kCobalt);
    // On glass the same point is a clear ring round the badge; here the card runs right up to it.
    QTest::newRow("flat badge over the card, no ring") << false << QPointF(55.7, 67) << kCobalt;
    QTest::newRow("flat badge") << false << QPointF(69, 59) << kAmber;
    QTest::newRow("flat tick in the page colour") << false << QPointF(67.4, 71.2) << kPage;
}

void EmblemPaintsTest::taskGlyphProbes()
{
    QFETCH(bool, glass);
    QFETCH(QPointF, point);
    QFETCH(QColor, expected);
    const QImage bitmap = PelkEmblemRenderer::renderBitmap(PelkAppIdentity::pelkTask, 600, toneFor(glass));
    QCOMPARE(bitmap.size(), QSize(600, 600));
    QCOMPARE(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    // The row name is passed on so that a failure says which point was wrong.
    compareColor(EmblemProbe::at(bitmap, point.x(), point.y()), expected, QTest::currentDataTag());
}

void EmblemPaintsTest::focusArcRunsClockwiseFromNoon_data()
{
    QTest::addColumn<bool>("glass");
    QTest::addColumn<QColor>("arcColour");
    // The arc takes a different paint in each tone, so the expected colour is part of the row.
    QTest::newRow("glass: the primary") << true << rgba(kWhite, 0.98);
    QTest::newRow("flat: the accent") << false << kAmber;
}

// Samples four points on the arc's circle. The arc has to cover half past one and three o'clock
// and be absent at six and nine; one drawn the other way round from noon would reach nine first.
void EmblemPaintsTest::focusArcRunsClockwiseFromNoon()
{
    QFETCH(bool, glass);
    QFETCH(QColor, arcColour);
    const QImage bitmap = PelkEmblemRenderer::renderBitmap(PelkAppIdentity::pelkFocus, 600, toneFor(glass));
    // The face's centre is (50, 53) and the arc's radius 23.
    const QColor threeOClock = EmblemProbe::at(bitmap, 73, 53);
    const QColor nineOClock = EmblemProbe::at(bitmap, 27, 53);
    const QColor sixOClock = EmblemProbe::at(bitmap, 50, 76);
    // y grows downwards, so the negative angle of about 45 degrees points up and to the right, at
    // roughly (66.3, 36.7).
    const QColor oneThirty = EmblemProbe::at(bitmap, 50 + 23 * std::cos(-0.785), 53 + 23 * std::sin(-0.785));
    // Checked here and not only in compareColor(), because a failure on this line ends the test.
    QVERIFY2(threeOClock.alpha() >= arcColour.alpha() - 2, "the arc passes three o'clock");
    compareColor(threeOClock, arcColour, "three o'clock");
    compareColor(oneThirty, arcColour, "half past one");
    // Nine and six o'clock show only the ring over the face.
    QVERIFY2(nineOClock.alpha() < 160, qPrintable(QString::number(nineOClock.alpha())));
    // Six o'clock must look like nine; if the arc ran on that far, its alpha would be much higher.
    QVERIFY2(qAbs(sixOClock.alpha() - nineOClock.alpha()) <= 12,
             qPrintable(QStringLiteral("%1 against %2").arg(sixOClock.alpha()).arg(nineOClock.alpha())));
}

// Dispatcher 0 is the productivity one and 1 the system one. Identities travel as int and are
// turned back into a case in the test.
void EmblemPaintsTest::dispatchersDrawOnlyTheirBlock_data()
{
    QTest::addColumn<int>("dispatcher");
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("draws");
    QTest::newRow("productivity draws the task") << 0 << int(PelkAppIdentity::pelkTask) << true;
    QTest::newRow("productivity refuses a system glyph") << 0 << int(PelkAppIdentity::pelkRAM) << false;
    QTest::newRow("productivity refuses a media glyph") << 0 << int(PelkAppIdentity::pelkMusic) << false;
    QTest::newRow("system refuses the task") << 1 << int(PelkAppIdentity::pelkTask) << false;
    QTest::newRow("system refuses a media glyph") << 1 << int(PelkAppIdentity::pelkPhoto) << false;
}

void EmblemPaintsTest::dispatchersDrawOnlyTheirBlock()
{
    QFETCH(int, dispatcher);
    QFETCH(int, identity);
    QFETCH(bool, draws);
    // Both tones, because accepting or refusing a glyph must not depend on the paints.
    for (bool glass : {true, false}) {
        QImage bitmap = EmblemProbe::transparentSquare(120);
        QPainter painter(&bitmap);
        // The artwork draws in design units, so the painter needs the transform to the 120-pixel
        // bitmap first.
        painter.setTransform(PelkEmblemRenderer::designTransform(120));
        const PelkAppIdentity app{PelkAppIdentity::Case(identity)};
        const bool drew = dispatcher == 0 ? PelkEmblemArtworkProductivity::draw(app, painter, toneFor(glass))
                                          : PelkEmblemArtworkSystemNet::draw(app, painter, toneFor(glass));
        // The painter has to let go of the bitmap before its pixels are compared.
        painter.end();
        QCOMPARE(drew, draws);
        const QImage empty = EmblemProbe::transparentSquare(120);
        // The return value alone is not enough: a refusal must leave the bitmap untouched, and an
        // accepted glyph must leave some ink.
        QCOMPARE(bitmap == empty, !draws);
    }
}

void EmblemPaintsTest::wrappingArcSweepsThroughIncreasingAngles()
{
    // From 5 o'clock-ish (60 degrees) to 30 degrees wraps almost all the way
    // round, through nine o'clock; the short way would be only 30 degrees.
    const QPainterPath arc = PelkFlatCanvas::arc(QPointF(50, 50), 20, 60 * M_PI / 180, 30 * M_PI / 180);
    const QRectF box = arc.boundingRect();
    // The full circle reaches 30 at the left and at the top, and 31 allows for rounding. The short
    // way from 30 to 60 degrees would have its left and top edges at 60.
    QVERIFY2(box.left() < 31 && box.top() < 31, "passes nine and twelve o'clock");
    // Start and end fall on the same point here, yet the arc must be a whole circle and not an
    // empty path.
    const QPainterPath full = PelkFlatCanvas::arc(QPointF(50, 50), 20, 0, 2 * M_PI);
    QVERIFY(qAbs(full.boundingRect().width() - 40) < 0.01);
    // The circumference is about 125.66; the wider tolerance is for the curves that approximate
    // the circle.
    QVERIFY(qAbs(full.length() - 2 * M_PI * 20) < 0.5);
}

QTEST_MAIN(EmblemPaintsTest)
#include "tst_emblem_paints.moc"
