/*
 * Draws the productivity glyphs as flat layered shapes and picks the right one for an app
 * identity. The public draw() switches on the identity and hands painter and tone to one of the
 * file-local functions, which wraps them in a short-lived canvas and paints in fixed coordinates,
 * roughly 20 to 80 on both axes with y growing downward. Statement order is stacking order, back
 * to front. Many parts that lie over another get a gap call with their outline and a margin just
 * before their own fill, and that pair has to stay together. Nothing is kept between calls, as the
 * tables here are constant.
 */
#include "PelkEmblemArtworkProductivity.h"

#include "PelkFlatCanvas.h"
#include "PelkFlatDraw.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

using Canvas = PelkFlatCanvas;
using namespace PelkFlatShorthand;

// Text lines on a sheet fade downward: the first is the deepest.
void cutLines(Canvas &c, qreal x, qreal y, qreal step, std::initializer_list<qreal> widths, qreal height = 4)
{
    // One depth per line, with the index clamped at the last entry, so a sixth line or later would
    // reuse 0.55 instead of reading past the table. Each call starts again at 0.88, which is why a
    // glyph with two text blocks gets two deep first lines.
    static const qreal depths[] = {0.88, 0.72, 0.55, 0.55, 0.55};
    int i = 0;
    for (qreal w : widths) {
        // Step is the distance from one line's top to the next, not the space between them: y 30,
        // step 9 and height 4 put lines at 30, 39, 48 and 57 with 5 units free between. A radius
        // of half the height rounds the ends fully.
        c.fillRect(R(x, y + i * step, w, height), height / 2, c.tone().cutout(depths[std::min(i, 4)]));
        ++i;
    }
}

// Layers a page, a header rule, a 4 by 3 grid of days and two rings. The rings come last because
// they overlap the page's top edge: they run from y 20 to 33 while the page starts at 27.
void drawPelkCal(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF page(21, 27, 58, 51);
    c.fillRect(page, 9, tone.primary());
    // Header band, then a grid of days fading row by row.
    c.fillRect(R(21, 38.5, 58, 2.6), 0, tone.cutout(0.72));
    const qreal depths[] = {0.88, 0.72, 0.55};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // Columns are 11.5 apart and rows 9.5, so the last day starts at (62.5, 65) and ends
            // at (70, 71), inside the page that ends at (79, 78).
            const QRectF day(28 + col * 11.5, 46 + row * 9.5, 7.5, 6);
            // The marked day grows by 1 unit on each side, here from 7.5 by 6 to 9.5 by 8. The
            // columns leave 4 units between days and the rows 3.5, so it still clears its
            // neighbours.
            if (row == 1 && col == 2)
                c.fillRect(day.adjusted(-1, -1, 1, 1), 2.5, tone.onPrimaryAccent());
            else
                c.fillRect(day, 2, tone.cutout(depths[row]));
        }
    // Binder rings stand above the page.
    for (qreal x : {34.0, 60.0}) {
        // The x values are left edges. With a width of 6 the ring centres fall on 37 and 63, the
        // same distance from the middle at 50.
        const QRectF ring(x, 20, 6, 13);
        c.gapRect(ring, 3, 1.8);
        c.fillRect(ring, 3, tone.accent());
    }
}

// Paints a small ball, then the large one over it, then the strands. The strands are not clipped
// to the ball, so their angles alone decide where they end; moving or resizing the ball means
// choosing the arcs again.
void drawYarnvale(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF back(52, 50, 28, 28);
    c.fillEllipse(back, tone.mid());
    const QRectF ball(22, 22, 46, 46);
    c.gapEllipse(ball, 2);
    c.fillEllipse(ball, tone.primary());
    // Wound strands cross the ball in three directions.
    c.strokeArc(QPointF(20, 48), 17, -1.0, 1.0, 2.6, tone.cutout(0.88));
    // Same centre as the arc before, with a larger radius and a slightly narrower angle. That
    // centre, (20, 48), lies about 25 units from the ball's centre (45, 45), just outside its
    // radius of 23, so only the part of the circle facing the ball is stroked.
    c.strokeArc(QPointF(20, 48), 26, -0.95, 0.95, 2.6, tone.cutout(0.72));
    // This pair turns about (62, 18), above and to the right of the ball, and therefore crosses
    // the first pair.
    c.strokeArc(QPointF(62, 18), 22, 1.45, 2.75, 2.6, tone.cutout(0.75));
    c.strokeArc(QPointF(62, 18), 32, 1.4, 2.55, 2.6, tone.cutout(0.55));
    QPainterPath strand = Canvas::path();
    // The loose end starts just inside the ball's rim, about 22.5 units from its centre, so it
    // looks attached, and then leaves towards the lower left.
    strand.moveTo(33, 64);
    strand.cubicTo(30, 72, 24, 71, 21, 78);
    c.stroke(strand, 3.2, tone.accent());
}

// Puts an eye over the lower right corner of a text sheet. The fourth text line is only 12 wide
// and ends at x 41, short of the eye's left tip at 44.
void drawTessmark(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(22, 20, 38, 52), 7, tone.primary());
    cutLines(c, 29, 30, 9, {24, 19, 22, 12});
    QPainterPath eye = Canvas::path();
    eye.moveTo(44, 62);
    // The two curves mirror each other about y 62 and meet at the tips (44, 62) and (80, 62). The
    // iris and pupil below use the midpoint (62, 62), so all three must be moved together.
    eye.cubicTo(52, 49, 72, 49, 80, 62);
    eye.cubicTo(72, 75, 52, 75, 44, 62);
    eye.closeSubpath();
    c.gapFill(eye, 2.2);
    c.fill(eye, tone.accent());
    c.fillEllipse(Canvas::disc(QPointF(62, 62), 6), tone.cutout(0.88));
    c.fillEllipse(Canvas::disc(QPointF(62, 62), 2.4), tone.accent());
}

// Leaves go first and berries after them, because the topmost berry reaches up to about y 38 and
// has to cover the point near (50, 40) where the two leaves meet.
void drawBrambly(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    QPainterPath leaf = Canvas::path();
    leaf.moveTo(50, 40);
    leaf.cubicTo(52, 28, 62, 21, 76, 21);
    leaf.cubicTo(75, 33, 64, 41, 50, 40);
    leaf.closeSubpath();
    c.fill(leaf, tone.accent());
    QPainterPath second = Canvas::path();
    second.moveTo(49, 40);
    second.cubicTo(45, 30, 36, 24, 24, 25);
    second.cubicTo(27, 36, 37, 42, 49, 40);
    second.closeSubpath();
    c.fill(second, tone.mid());
    // Seven drupelets: one in the middle, six around it.
    const QPointF centre(50, 58);
    // The middle berry is first in the list and so lies lowest. The others follow at 30, 90, 150,
    // 210, 270 and 330 degrees, each one painted over those before it.
    QList<QPointF> berries{centre};
    for (int i = 0; i < 6; ++i)
        berries.append(Canvas::onCircle(centre, 12.5, (30 + 60 * i) * pi / 180));
    for (const QPointF &b : berries) {
        // On a ring of radius 12.5 neighbours are also 12.5 apart, less than the 14.4 diameter of
        // a berry, so they overlap. Gap, body and highlight are therefore done berry by berry;
        // separate loops would change what covers what.
        c.gapEllipse(Canvas::disc(b, 7.2), 1.2);
        c.fillEllipse(Canvas::disc(b, 7.2), tone.primary());
        c.fillEllipse(Canvas::disc(b - QPointF(2.4, 2.4), 2), tone.cutout(0.55));
    }
}

// Draws the ground line and ink dot in normal coordinates and the quill in a turned local frame.
void drawQuillfen(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.strokeLine(QPointF(40, 77), QPointF(76, 77), 3.4, tone.mid());
    c.fillEllipse(Canvas::disc(QPointF(27, 74), 4), tone.accent());
    // Inside the lambda, (0, 0) stands for (48, 50) and the x axis points to the upper right. The
    // quill's tip at local (-26, 0) lands near (30, 68), just above the ink dot at (27, 74), so
    // the dot and the pivot belong together.
    c.rotated(QPointF(48, 50), -pi / 4, [&] {
        QPainterPath vane = Canvas::path();
        vane.moveTo(-26, 0);
        vane.cubicTo(-8, -15, 18, -15, 34, -1);
        vane.cubicTo(18, 8, -6, 9, -26, 0);
        vane.closeSubpath();
        c.fill(vane, tone.primary());
        c.strokeLine(QPointF(-24, 0), QPointF(30, -1.5), 2, tone.cutout(0.88));
        // Barbs split the vane.
        c.strokeLine(QPointF(2, -1), QPointF(12, -10), 1.8, tone.cutout(0.72));
        c.strokeLine(QPointF(14, -1.3), QPointF(22, -9), 1.8, tone.cutout(0.55));
        c.strokeLine(QPointF(-4, 0), QPointF(4, 6.5), 1.8, tone.cutout(0.55));
    });
}

// Stacks handle, cap, glass and base along the axis x 50. The cap ends at y 35, the glass runs
// from 38 to 69 and the base starts at 72, which leaves 3 units between parts before the width of
// the glass outline.
void drawLanternly(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // From pi to 2 * pi is the upper half circle, since y grows downward. Its ends at y 29 sit
    // behind the cap, which starts at 28 and is painted next.
    c.strokeArc(QPointF(50, 29), 9, pi, 2 * pi, 3, tone.primary());
    c.fillRect(R(35, 28, 30, 7), 3, tone.primary());
    const QRectF glassBody(37, 38, 26, 31);
    c.fillRect(glassBody, 6, tone.soft());
    // The outline follows the fill of the same rectangle, because half of its 3-unit width lies
    // inside the edge and would otherwise be painted over.
    c.strokeRect(glassBody, 6, 3, tone.primary());
    QPainterPath flame = Canvas::path();
    flame.moveTo(50, 43);
    flame.cubicTo(56, 50, 57, 55, 57, 58);
    flame.cubicTo(57, 62, 54, 65, 50, 65);
    flame.cubicTo(46, 65, 43, 62, 43, 58);
    flame.cubicTo(43, 54, 46, 50, 50, 43);
    flame.closeSubpath();
    c.fill(flame, tone.accent());
    c.fillRect(R(35, 72, 30, 7), 3, tone.mid());
}

// Builds the envelope from a back sheet, a body, a flap and two lower folds, all but the back
// sheet and the dot mirrored about x 48, the middle of the body.
void drawPelkMail(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(29, 21, 34, 20), 4, tone.mid());
    const QRectF body(20, 31, 56, 42);
    c.gapRect(body, 7, 1.6);
    c.fillRect(body, 7, tone.primary());
    c.stroke(Canvas::polyline({{23, 35}, {48, 55}, {73, 35}}), 3.2, tone.cutout(0.88));
    // The folds stop at y 54. The flap line passes x 40 at about y 49, so folds and flap stay
    // apart instead of crossing.
    c.strokeLine(QPointF(24, 69), QPointF(40, 54), 2.4, tone.cutout(0.55));
    c.strokeLine(QPointF(72, 69), QPointF(56, 54), 2.4, tone.cutout(0.55));
    const QRectF dot = Canvas::disc(QPointF(72, 30), 8);
    c.gapEllipse(dot, 2.2);
    c.fillEllipse(dot, tone.accent());
}

// Draws two pages mirrored about x 50, with 2.8 units between their inner edges at 48.6 and 51.4.
// A change to one page's curve has to be repeated in the other as 100 - x.
void drawPelkRead(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    QPainterPath left = Canvas::path();
    left.moveTo(48.6, 31);
    left.cubicTo(41, 25, 30, 25, 21, 27);
    left.lineTo(21, 72);
    left.cubicTo(30, 70, 41, 70, 48.6, 76);
    left.closeSubpath();
    c.fill(left, tone.primary());
    QPainterPath right = Canvas::path();
    right.moveTo(51.4, 31);
    right.cubicTo(59, 25, 70, 25, 79, 27);
    right.lineTo(79, 72);
    right.cubicTo(70, 70, 59, 70, 51.4, 76);
    right.closeSubpath();
    c.fill(right, tone.primary());
    cutLines(c, 27, 38, 9, {16, 14, 16, 10}, 3.4);
    // The right page starts its text one step lower, at y 47 instead of 38, and has three lines
    // instead of four. That leaves room for the ribbon, which hangs down to y 42 at x 62 to 70.
    cutLines(c, 56, 47, 9, {16, 12, 14}, 3.4);
    QPainterPath ribbon = Canvas::polyline({{62, 22}, {70, 22}, {70, 42}, {66, 38}, {62, 42}}, true);
    c.gapFill(ribbon, 1.6);
    c.fill(ribbon, tone.accent());
}

// Puts a clip across the top edge of a sheet. The clip covers y 19 to 31 and the text starts at
// 43, so the two never meet.
void drawPelkClip(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(24, 25, 52, 55), 8, tone.primary());
    cutLines(c, 32, 43, 8.5, {32, 27, 23, 15});
    const QRectF clip(37, 19, 26, 12);
    c.gapRect(clip, 4, 1.8);
    c.fillRect(clip, 4, tone.accent());
    c.fillRect(R(45, 22.5, 10, 4), 2, tone.cutout(0.88));
}

// Stacks back sheet, front sheet and a round badge. The badge's left edge is at x 53.5 and the
// third text line ends at 43, which keeps the text clear of it.
void drawPelkNotePlus(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(28, 20, 42, 50), 7, tone.mid());
    const QRectF sheet(22, 26, 42, 52);
    c.gapRect(sheet, 7, 1.4);
    c.fillRect(sheet, 7, tone.primary());
    cutLines(c, 29, 35, 9, {26, 21, 14});
    const QRectF badge = Canvas::disc(QPointF(66, 64), 12.5);
    c.gapEllipse(badge, 2.2);
    c.fillEllipse(badge, tone.accent());
    // The arms reach 6.5 units each way from the badge centre (66, 64). The centre is repeated
    // here as plain numbers, so moving the badge means editing both lines too.
    c.strokeLine(QPointF(66, 57.5), QPointF(66, 70.5), 3.4, tone.cutout(1));
    c.strokeLine(QPointF(59.5, 64), QPointF(72.5, 64), 3.4, tone.cutout(1));
}

void drawPelkMemo(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // The fourth side runs from (76, 62) to (62, 77) and cuts the corner off. The fold triangle
    // below reuses these two points, and with (62, 62) it covers exactly the folded part.
    QPainterPath memo = Canvas::polyline({{24, 28}, {76, 28}, {76, 62}, {62, 77}, {24, 77}}, true);
    c.fill(memo, tone.primary());
    c.fill(Canvas::polyline({{76, 62}, {62, 62}, {62, 77}}, true), tone.cutout(0.55));
    // The flap is a little smaller than the triangle beneath it, starting at 63 rather than 62, so
    // a thin edge of the darker layer remains as the crease.
    c.fill(Canvas::polyline({{74.5, 62.5}, {63, 62.5}, {63, 75.5}}, true), tone.mid());
    cutLines(c, 31, 40, 9, {36, 28, 18});
    const QRectF pin = Canvas::disc(QPointF(50, 26), 6.5);
    c.gapEllipse(pin, 2);
    c.fillEllipse(pin, tone.accent());
}

// Layers two speech bubbles. The left leg of the sign in the back bubble ends at (56, 42), inside
// the front bubble's area of x 20 to 60 and y 38 to 68, so the front one must be painted
// afterwards.
void drawPelkTranslate(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    QPainterPath back = Canvas::roundedRect(R(42, 21, 38, 29), 8);
    // Two of the tail's points lie inside the bubble and only (74, 57) sticks out. The overlap
    // merges into one shape only if the path's fill rule allows it; under Qt's default odd-even
    // rule the shared area would stay empty.
    back.addPolygon(QPolygonF({QPointF(66, 46), QPointF(74, 57), QPointF(58, 48)}));
    c.fill(back, tone.accent());
    c.strokeLine(QPointF(52, 30), QPointF(70, 30), 3, tone.cutout(0.75));
    c.strokeLine(QPointF(61, 30), QPointF(56, 42), 3, tone.cutout(0.75));
    c.strokeLine(QPointF(61, 30), QPointF(67, 42), 3, tone.cutout(0.75));
    QPainterPath front = Canvas::roundedRect(R(20, 38, 40, 30), 8);
    front.addPolygon(QPolygonF({QPointF(28, 64), QPointF(24, 78), QPointF(40, 66)}));
    c.gapFill(front, 2);
    c.fill(front, tone.primary());
    cutLines(c, 28, 47, 9, {24, 16});
}

// Draws four corner brackets, three text bars and a scan line across the middle bar, which spans y
// 47 to 53.
void drawPelkOCR(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const qreal lo = 22, hi = 78, arm = 13;
    for (const QPointF &corner : {QPointF(lo, lo), QPointF(hi, lo), QPointF(hi, hi), QPointF(lo, hi)}) {
        // The arms point inward from each corner. For (78, 22) dx is -13 and dy is 13, giving (78,
        // 35), (78, 22), (65, 22). Comparing with == is exact because the corners are built from
        // the same constants.
        const qreal dx = corner.x() == lo ? arm : -arm;
        const qreal dy = corner.y() == lo ? arm : -arm;
        c.stroke(Canvas::polyline({corner + QPointF(0, dy), corner, corner + QPointF(dx, 0)}), 4.6, tone.primary());
    }
    c.fillRect(R(33, 35, 34, 6), 3, tone.mid());
    c.fillRect(R(33, 47, 26, 6), 3, tone.mid());
    c.fillRect(R(33, 59, 30, 6), 3, tone.mid());
    c.gapStroke(Canvas::polyline({{28, 50}, {72, 50}}), 3, 1.6);
    c.strokeLine(QPointF(28, 50), QPointF(72, 50), 3, tone.accent());
}

// Layers back cover, front cover and index tabs. The tabs start at x 66, 2 units inside the
// cover's edge at 68, so they look attached and have to come after it.
void drawPelkDict(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(30, 23, 42, 56), 6, tone.mid());
    const QRectF cover(24, 20, 44, 56);
    c.gapRect(cover, 6, 1.4);
    c.fillRect(cover, 6, tone.primary());
    c.strokeLine(QPointF(32, 22), QPointF(32, 74), 2.4, tone.cutout(0.72));
    c.fillRect(R(39, 31, 22, 9), 3, tone.onPrimaryAccent());
    c.fillRect(R(39, 45, 16, 3.4), 1.7, tone.cutout(0.55));
    for (int i = 0; i < 3; ++i) {
        // The tabs sit 14 apart at y 30, 44 and 58, and only the first takes the accent.
        const QRectF tab(66, 30 + i * 14, 12, 9);
        c.gapRect(tab, 3, 1.4);
        c.fillRect(tab, 3, i == 0 ? tone.accent() : tone.primary());
    }
}

// Draws a lens over a text sheet, then its handle.
void drawPelkFind(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(21, 20, 38, 50), 7, tone.mid());
    cutLines(c, 28, 29, 8, {24, 18, 20});
    const QPointF centre(55, 53);
    // The gap uses radius 17 rather than the lens radius 14, because the 5.5-wide ring reaches out
    // to 16.75.
    c.gapEllipse(Canvas::disc(centre, 17), 1.8);
    c.fillEllipse(Canvas::disc(centre, 14), tone.soft());
    c.strokeEllipse(Canvas::disc(centre, 14), 5.5, tone.primary());
    c.gapStroke(Canvas::polyline({{66, 64}, {76, 74}}), 7, 1.6);
    // The handle starts about 16.3 units from the lens centre, within the ring that covers 11.25
    // to 16.75, so there is no hole at the joint. It is painted after the ring and lies on top.
    c.strokeLine(QPointF(66.5, 64.5), QPointF(76, 74), 7, tone.accent());
}

// Draws a text field with a caret and a pencil that points at it.
void drawPelkRename(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF field(20, 40, 60, 28);
    c.fillRect(field, 8, tone.primary());
    c.fillRect(R(27, 50, 20, 8), 3, tone.cutout(0.88));
    const QRectF caret(51, 46, 3.6, 16);
    c.gapRect(caret, 1.8, 1.6);
    c.fillRect(caret, 1.8, tone.accent());
    // Local (0, 0) is (66, 30), turned so that the pencil's tip at (-19, 0) lands near (52.6,
    // 43.4). That is just above the caret, which starts at y 46 and is centred on x 52.8, so caret
    // and pivot must move together.
    c.rotated(QPointF(66, 30), -pi / 4, [&] {
        const QRectF body(-12, -4, 24, 8);
        QPainterPath pencil = Canvas::roundedRect(body, 2);
        pencil.addPolygon(QPolygonF({QPointF(-12, -4), QPointF(-19, 0), QPointF(-12, 4)}));
        c.gapFill(pencil, 1.8);
        c.fill(pencil, tone.mid());
        c.fillRect(R(7, -4, 5, 8), 2, tone.primary());
    });
}

void drawPelkJSON(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    for (int side : {-1, 1}) {
        // Mirrors the brace about x 50: the left pass keeps x and the right pass uses 100 - x,
        // turning the ends at 37 into 63 and the middle point at 23 into 77. The bars below fit
        // between them, from 40 to 60.
        const auto X = [side](qreal x) { return side < 0 ? x : 100 - x; };
        QPainterPath brace = Canvas::path();
        brace.moveTo(X(37), 23);
        brace.cubicTo(X(30), 23, X(30), 27, X(30), 35);
        brace.cubicTo(X(30), 44, X(29), 48, X(23), 50);
        brace.cubicTo(X(29), 52, X(30), 56, X(30), 65);
        brace.cubicTo(X(30), 73, X(30), 77, X(37), 77);
        c.stroke(brace, 5, tone.primary());
    }
    c.fillRect(R(40, 36, 20, 6), 3, tone.mid());
    c.fillRect(R(40, 47, 13, 6), 3, tone.accent());
    c.fillRect(R(40, 58, 17, 6), 3, tone.mid());
}

void drawPelkRegex(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.stroke(Canvas::polyline({{29, 22}, {22, 22}, {22, 78}, {29, 78}}), 4, tone.mid());
    c.stroke(Canvas::polyline({{71, 22}, {78, 22}, {78, 78}, {71, 78}}), 4, tone.mid());
    const QPointF star(45, 42);
    for (int i = 0; i < 3; ++i) {
        const qreal a = (90 + 60 * i) * pi / 180;
        // A negative radius gives the point opposite, so each stroke is a full 28-unit diameter.
        // Three strokes at 90, 150 and 210 degrees make a star with six arms.
        c.strokeLine(Canvas::onCircle(star, 14, a), Canvas::onCircle(star, -14, a), 6.5, tone.primary());
    }
    c.fillEllipse(Canvas::disc(QPointF(61, 66), 6.5), tone.accent());
}

// Draws a 4 by 4 grid coloured from a fixed table, with a tick on one cell. Cells are 11.5 wide
// and 14.5 apart, so the grid runs from 22 to 77.
void drawPelkHabit(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // 1 done, 0 missed, 2 today's streak.
    static const int grid[4][4] = {{1, 1, 0, 1}, {1, 1, 1, 0}, {0, 1, 1, 1}, {1, 1, 2, 0}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const QRectF cell(22 + col * 14.5, 22 + row * 14.5, 11.5, 11.5);
            const int state = grid[row][col];
            c.fillRect(cell, 3.5, state == 2 ? tone.accent() : state == 1 ? tone.primary() : tone.mid());
        }
    // The tick has fixed coordinates inside the cell at row 0, column 0, which spans 22 to 33.5.
    // It does not consult the table, so that entry has to remain 1 for the tick to match.
    c.stroke(Canvas::polyline({{25.5, 28}, {27.5, 30.5}, {31.5, 25.5}}), 2.2, tone.cutout(0.88));
}

void drawPelkPDF(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // The shared sheet goes onto the same painter first, since the text lines and the band are
    // laid over it. The lines are split into two calls to leave y 47 to 60 free for the band.
    PelkFlatDraw::foldedSheet(painter, tone);
    cutLines(c, 34, 30, 8, {16, 12});
    cutLines(c, 34, 66, 8, {26});
    const QRectF band(20, 47, 44, 13);
    c.gapRect(band, 4, 1.8);
    c.fillRect(band, 4, tone.accent());
    c.fillRect(R(26, 51.5, 24, 4), 2, tone.cutout(0.88));
}

// Paints links, then nodes, then the hub. The links run from centre to centre, and the discs
// painted later hide both of their ends.
void drawPelkMindMap(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    const QPointF nodes[] = {{27, 28}, {73, 27}, {26, 72}, {74, 71}};
    for (const QPointF &n : nodes)
        c.strokeLine(centre, n, 3.4, tone.mid());
    for (int i = 0; i < 4; ++i) {
        c.gapEllipse(Canvas::disc(nodes[i], 7), 1.4);
        c.fillEllipse(Canvas::disc(nodes[i], 7), i == 1 ? tone.accent() : tone.primary());
    }
    c.gapEllipse(Canvas::disc(centre, 12), 2);
    c.fillEllipse(Canvas::disc(centre, 12), tone.primary());
    c.fillEllipse(Canvas::disc(centre, 4.5), tone.cutout(0.72));
}

// Draws a card with a portrait, three text lines and a tab over the top edge. Head and shoulders
// share the axis x 36, with 2.5 units between the head's lower edge at 51.5 and the shoulders at
// 54.
void drawPelkContacts(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF card(20, 27, 60, 47);
    c.fillRect(card, 8, tone.primary());
    c.fillEllipse(Canvas::disc(QPointF(36, 44), 7.5), tone.onPrimaryAccent());
    QPainterPath shoulders = Canvas::path();
    shoulders.moveTo(24, 66);
    shoulders.cubicTo(24, 58, 29, 54, 36, 54);
    shoulders.cubicTo(43, 54, 48, 58, 48, 66);
    shoulders.closeSubpath();
    c.fill(shoulders, tone.cutout(0.72));
    cutLines(c, 53, 41, 9, {20, 16, 12}, 3.6);
    const QRectF tab(43, 20, 14, 11);
    c.gapRect(tab, 3, 1.8);
    c.fillRect(tab, 3, tone.accent());
}

void drawPelkBudget(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // The note turns about its own centre at (46, 33) by roughly 7 degrees. The body starts at y
    // 34 and is painted next, so only the upper part of the note shows.
    c.rotated(QPointF(46, 33), -0.12, [&] { c.fillRect(R(-20, -9, 40, 18), 3, tone.mid()); });
    const QRectF body(20, 34, 58, 42);
    c.gapRect(body, 8, 1.6);
    c.fillRect(body, 8, tone.primary());
    c.fillRect(R(26, 44, 22, 3.6), 1.8, tone.cutout(0.55));
    const QRectF strap(58, 47, 22, 16);
    c.gapRect(strap, 6, 1.8);
    c.fillRect(strap, 6, tone.accent());
    c.fillEllipse(Canvas::disc(QPointF(66, 55), 3), tone.cutout(0.88));
}

void drawPelkSheets(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 22, 60, 56), 8, tone.primary());
    QPainterPath header = Canvas::roundedRect(R(20, 22, 60, 13), 8);
    // The added strip, y 29 to 35, squares off the header's lower corners so that it meets the
    // table in a straight line. It overlaps the rounded part, so this shape also depends on the
    // path not using the odd-even rule.
    header.addRect(R(20, 29, 60, 6));
    c.fill(header, tone.cutout(0.55));
    for (qreal y : {48.0, 61.0})
        c.fillRect(R(20, y - 1, 60, 2), 0, tone.cutout(0.72));
    for (qreal x : {40.0, 60.0})
        c.fillRect(R(x - 1, 35, 2, 43), 0, tone.cutout(0.72));
    // Sits between the vertical rules, whose inner edges are at x 41 and 59, and begins at y 49
    // where the first horizontal rule ends. Moving a rule means changing this rectangle.
    const QRectF cell(41, 49, 18, 12);
    c.gapRect(cell, 2, 0.8);
    c.fillRect(cell, 2, tone.accent());
}

void drawPelkSlides(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.strokeLine(QPointF(46, 62), QPointF(36, 79), 3.6, tone.mid());
    c.strokeLine(QPointF(54, 62), QPointF(64, 79), 3.6, tone.mid());
    const QRectF board(20, 23, 60, 40);
    c.gapRect(board, 6, 1.4);
    c.fillRect(board, 6, tone.primary());
    struct Bar {
        qreal x, h;
        PelkFlatPaint paint;
    };
    const Bar bars[] = {{29, 12, tone.cutout(0.55)}, {40, 19, tone.cutout(0.72)}, {51, 26, tone.onPrimaryAccent()},
                        {62, 16, tone.cutout(0.88)}};
    // Subtracting the height from 56 puts all bars on one baseline. The third, 26 high, starts at
    // y 30 and still clears the cap, which ends at 24.5.
    for (const Bar &bar : bars)
        c.fillRect(R(bar.x, 56 - bar.h, 8, bar.h), 2, bar.paint);
    const QRectF cap(42, 18.5, 16, 6);
    c.gapRect(cap, 3, 1.2);
    c.fillRect(cap, 3, tone.accent());
}

void drawPelkTask(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(QRectF(29, 21, 48, 52), 8, tone.mid());
    // This glyph lays its margins by hand, and only when c.glass() is true. The plate is 1 unit
    // larger than the front sheet on each side and must be painted between the two sheets; under
    // the badge the margin is 2.3.
    if (c.glass())
        c.fillRect(QRectF(21, 27, 50, 52), 9, PelkFlatPaint::ofCutout(1));
    c.fillRect(QRectF(22, 28, 48, 50), 8, tone.primary());

    struct Row {
        qreal y;
        PelkFlatPaint bullet;
        qreal lineWidth;
        PelkFlatPaint line;
    };
    const Row rows[] = {
        {36.6, tone.onPrimaryAccent(), 23, tone.cutout(0.88)},
        {49.6, tone.cutout(0.75), 19, tone.cutout(0.72)},
        {62.6, tone.cutout(0.55), 13, tone.cutout(0.55)},
    };
    for (const Row &row : rows) {
        c.fillEllipse(QRectF(28.6, row.y, 6.8, 6.8), row.bullet);
        // The offset of 1.4 centres a 4-high line on a 6.8-high bullet. The widths shrink row by
        // row towards the badge: the last line ends at x 52, before the badge's plate begins at
        // 54.5.
        c.fillRect(QRectF(39, row.y + 1.4, row.lineWidth, 4), 2, row.line);
    }

    if (c.glass())
        c.fillEllipse(QRectF(54.5, 52.5, 29, 29), PelkFlatPaint::ofCutout(1));
    c.fillEllipse(QRectF(56.8, 54.8, 24.4, 24.4), tone.accent());
    c.stroke(Canvas::polyline({{63.5, 67.2}, {67.4, 71.2}, {75.2, 62.8}}), 3.4, tone.cutout(1));
}

void drawPelkFocus(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(QRectF(43, 21, 14, 5.5), 2.75, tone.primary());
    const QRectF face(27, 30, 46, 46);
    c.fillEllipse(face, tone.soft());
    c.strokeEllipse(face, 4.8, tone.mid());
    // The arc lies on the ring of the dial, with the same centre and radius, and is 5.2 wide
    // against 4.8 so that no rim of the ring shows beside it. It runs clockwise from the top
    // through 125 degrees, and its colour depends on glass mode.
    c.strokeArc(QPointF(50, 53), 23, -pi / 2, 35 * pi / 180, 5.2, c.glass() ? tone.primary() : tone.accent());
    c.strokeLine(QPointF(50, 53), QPointF(50, 39), 3.8, tone.primary());
    c.strokeLine(QPointF(50, 53), QPointF(60, 58), 3.6, tone.primary());
    c.fillEllipse(QRectF(46.5, 49.5, 7, 7), tone.accent());
}

} // namespace

namespace PelkEmblemArtworkProductivity {

// This is the only way into the glyph functions, which are local to the file. A new glyph needs a
// case here; without one its identity ends in the default branch and the answer is false.
bool draw(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone)
{
    using I = PelkAppIdentity;
    switch (identity.value) {
    case I::pelkCal: drawPelkCal(painter, tone); return true;
    case I::yarnvale: drawYarnvale(painter, tone); return true;
    case I::tessmark: drawTessmark(painter, tone); return true;
    case I::brambly: drawBrambly(painter, tone); return true;
    case I::quillfen: drawQuillfen(painter, tone); return true;
    case I::lanternly: drawLanternly(painter, tone); return true;
    case I::pelkMail: drawPelkMail(painter, tone); return true;
    case I::pelkRead: drawPelkRead(painter, tone); return true;
    case I::pelkClip: drawPelkClip(painter, tone); return true;
    case I::pelkNotePlus: drawPelkNotePlus(painter, tone); return true;
    case I::pelkMemo: drawPelkMemo(painter, tone); return true;
    case I::pelkTranslate: drawPelkTranslate(painter, tone); return true;
    case I::pelkOCR: drawPelkOCR(painter, tone); return true;
    case I::pelkDict: drawPelkDict(painter, tone); return true;
    case I::pelkFind: drawPelkFind(painter, tone); return true;
    case I::pelkRename: drawPelkRename(painter, tone); return true;
    case I::pelkFocus: drawPelkFocus(painter, tone); return true;
    case I::pelkTask: drawPelkTask(painter, tone); return true;
    case I::pelkJSON: drawPelkJSON(painter, tone); return true;
    case I::pelkRegex: drawPelkRegex(painter, tone); return true;
    case I::pelkHabit: drawPelkHabit(painter, tone); return true;
    case I::pelkPDF: drawPelkPDF(painter, tone); return true;
    case I::pelkMindMap: drawPelkMindMap(painter, tone); return true;
    case I::pelkContacts: drawPelkContacts(painter, tone); return true;
    case I::pelkBudget: drawPelkBudget(painter, tone); return true;
    case I::pelkSheets: drawPelkSheets(painter, tone); return true;
    case I::pelkSlides: drawPelkSlides(painter, tone); return true;
    default: return false;
    }
}

} // namespace PelkEmblemArtworkProductivity
