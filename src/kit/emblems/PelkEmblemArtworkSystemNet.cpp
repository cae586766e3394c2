/*
 * Draws the system and network glyphs in the same layered style as the productivity block. The
 * public draw() maps an identity to one file-local function, which builds its own canvas on the
 * caller's painter and paints from back to front in fixed coordinates, roughly 20 to 80 with y
 * growing downward. Two helpers build paths that are then filled, and a few glyphs start from a
 * shared shape in PelkFlatDraw that must be laid down before their own details. Gap calls prepare
 * the room around a part and have to come before that part's fill. No state survives a call.
 */
#include "PelkEmblemArtworkSystemNet.h"

#include "PelkFlatCanvas.h"
#include "PelkFlatDraw.h"

#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

using Canvas = PelkFlatCanvas;
using namespace PelkFlatShorthand;

// Places the corners evenly on a circle, the first one at startAngle in radians. For 8 sides and
// pi / 8 they fall at 22.5, 67.5, 112.5 degrees and so on, which gives an octagon with flat top
// and bottom. With zero sides the loop does not run, so nothing is divided by zero.
QPainterPath regularPolygon(const QPointF &centre, qreal radius, int sides, qreal startAngle)
{
    QPolygonF points;
    for (int i = 0; i < sides; ++i)
        points << Canvas::onCircle(centre, radius, startAngle + 2 * pi * i / sides);
    QPainterPath p = Canvas::path();
    p.addPolygon(points);
    // addPolygon leaves the outline open, so the last side from the final corner back to the first
    // exists only through this call.
    p.closeSubpath();
    return p;
}

// Builds a flame from proportions, so one outline serves several sizes. The tip is at (cx, top)
// and the widest point 68 percent of the way down. For flame(50, 34, 66, 10) the height is 32, and
// it is widest, from x 40 to 60, at about y 55.8.
QPainterPath flame(qreal cx, qreal top, qreal bottom, qreal halfWidth)
{
    QPainterPath p = Canvas::path();
    const qreal h = bottom - top;
    p.moveTo(cx, top);
    p.cubicTo(cx + halfWidth * 0.9, top + h * 0.3, cx + halfWidth, top + h * 0.55, cx + halfWidth, top + h * 0.68);
    p.cubicTo(cx + halfWidth, bottom - h * 0.1, cx + halfWidth * 0.55, bottom, cx, bottom);
    p.cubicTo(cx - halfWidth * 0.55, bottom, cx - halfWidth, bottom - h * 0.1, cx - halfWidth, top + h * 0.68);
    // The left side differs from the right: it swings in to a notch 30 percent down and a third of
    // the half width from the axis, then the next curve climbs back to the tip. In the same
    // example the notch is at (46.5, 43.6).
    p.cubicTo(cx - halfWidth, top + h * 0.5, cx - halfWidth * 0.5, top + h * 0.42, cx - halfWidth * 0.35, top + h * 0.3);
    p.cubicTo(cx - halfWidth * 0.1, top + h * 0.42, cx, top + h * 0.2, cx, top);
    p.closeSubpath();
    return p;
}

// Draws pins on four sides, then the body over their inner ends, then the die. A pin is 10 long
// and reaches 3 units under the body, so painting the body earlier would leave the pin ends lying
// on it.
void drawPelkRAM(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    for (int i = 0; i < 4; ++i) {
        const qreal at = 33 + i * 10;
        c.fillRect(R(at - 2, 20, 4, 10), 1.5, tone.mid());
        c.fillRect(R(at - 2, 70, 4, 10), 1.5, tone.mid());
        c.fillRect(R(20, at - 2, 10, 4), 1.5, tone.mid());
        c.fillRect(R(70, at - 2, 10, 4), 1.5, tone.mid());
    }
    const QRectF body(27, 27, 46, 46);
    c.gapRect(body, 7, 1.4);
    c.fillRect(body, 7, tone.primary());
    const QRectF die(39, 39, 22, 22);
    c.gapRect(die, 3.5, 1.6);
    c.fillRect(die, 3.5, tone.accent());
    c.fillEllipse(Canvas::disc(QPointF(33, 33), 2.6), tone.onPrimaryAccent());
}

// Nests three octagons and puts a cross on top.
void drawPelkKill(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    const qreal turn = pi / 8;
    c.fill(regularPolygon(centre, 31, 8, turn), tone.mid());
    // The margin is in the radius here, 27.5 against 26 for the fill that follows, so the last
    // argument is 0.
    c.gapFill(regularPolygon(centre, 27.5, 8, turn), 0);
    c.fill(regularPolygon(centre, 26, 8, turn), tone.primary());
    const QPainterPath a = Canvas::polyline({{40, 40}, {60, 60}});
    const QPainterPath b = Canvas::polyline({{60, 40}, {40, 60}});
    c.gapStroke(a, 7, 2);
    // Both gaps are made before either bar is stroked. Gap and stroke for one bar followed by gap
    // and stroke for the other would let the second gap cut through the first bar where they cross
    // at (50, 50).
    c.gapStroke(b, 7, 2);
    c.stroke(a, 7, tone.accent());
    c.stroke(b, 7, tone.accent());
}

// Draws a soft panel with an outline and a pulse line that ends in a dot. The line stops at x 68
// and the dot's left edge is at 68.3, so the dot closes the line without covering its last bend.
void drawPelkPulse(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 25, 60, 50), 11, tone.soft());
    c.strokeRect(R(20, 25, 60, 50), 11, 2.4, tone.stroke());
    const QPainterPath trace =
        Canvas::polyline({{25, 52}, {36, 52}, {42, 38}, {50, 67}, {57, 44}, {62, 52}, {68, 52}});
    c.stroke(trace, 4.4, tone.primary());
    c.fillEllipse(Canvas::disc(QPointF(72.5, 52), 4.2), tone.accent());
}

void drawPelkVM(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // The shared frame comes first, and the small window with its title rule and two text bars is
    // placed on top of it. The window's position is fixed here, so it has to fit the area the
    // frame offers.
    PelkFlatDraw::displayFrame(painter, tone);
    const QRectF window(33, 33, 34, 23);
    c.fillRect(window, 4, tone.accent());
    c.fillRect(R(33, 38.6, 34, 2), 0, tone.cutout(0.55));
    c.fillRect(R(37, 44, 18, 3), 1.5, tone.cutout(0.88));
    c.fillRect(R(37, 49, 12, 3), 1.5, tone.cutout(0.72));
}

// Puts an arrow on a disc, above a tray. Shaft and head overlap near the tip at (50, 56), so both
// gaps are made first and both strokes follow, which keeps the arrow whole.
void drawPelkDownloader(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 44);
    c.fillEllipse(Canvas::disc(centre, 24), tone.primary());
    const QPainterPath shaft = Canvas::polyline({{50, 30}, {50, 55}});
    const QPainterPath head = Canvas::polyline({{40, 46}, {50, 56}, {60, 46}});
    c.gapStroke(shaft, 5, 2);
    c.gapStroke(head, 5, 2);
    c.stroke(shaft, 5, tone.accent());
    c.stroke(head, 5, tone.accent());
    c.fillRect(R(28, 73, 44, 6), 3, tone.mid());
}

void drawPelkNet(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF hub(50, 52);
    QPointF nodes[3];
    // Three nodes 120 degrees apart, starting at the top: -90, 30 and 150 degrees give about (50,
    // 28), (70.8, 64) and (29.2, 64).
    for (int i = 0; i < 3; ++i)
        nodes[i] = Canvas::onCircle(hub, 24, (-90 + 120 * i) * pi / 180);
    // Spokes and the connecting triangle run from centre to centre, so they must be painted before
    // the discs that cover their ends.
    for (const QPointF &n : nodes)
        c.strokeLine(hub, n, 3.6, tone.mid());
    c.stroke(Canvas::polyline({nodes[0], nodes[1], nodes[2]}, true), 2.2, tone.stroke());
    for (const QPointF &n : nodes) {
        c.gapEllipse(Canvas::disc(n, 8), 1.6);
        c.fillEllipse(Canvas::disc(n, 8), tone.primary());
    }
    c.gapEllipse(Canvas::disc(hub, 9), 2);
    c.fillEllipse(Canvas::disc(hub, 9), tone.accent());
}

// Draws a globe with a signpost in front of its lower right part.
void drawPelkDNS(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(43, 44);
    const QRectF globe = Canvas::disc(centre, 22);
    c.fillEllipse(globe, tone.soft());
    c.strokeEllipse(globe, 3.2, tone.primary());
    // Only the x of this ellipse follows the centre. Its top 22 and height 44, and the ends of the
    // line below it, are written out to match a globe of radius 22 around (43, 44), so a moved
    // globe needs all of them changed.
    c.strokeEllipse(R(centre.x() - 9, 22, 18, 44), 2.6, tone.primary());
    c.strokeLine(QPointF(21, 44), QPointF(65, 44), 2.6, tone.primary());
    c.gapStroke(Canvas::polyline({{67, 58}, {67, 79}}), 4, 1.6);
    // The post starts at y 58, behind the sign that covers 52 to 63, and is therefore painted
    // before it.
    c.strokeLine(QPointF(67, 58), QPointF(67, 79), 4, tone.mid());
    QPainterPath sign = Canvas::polyline({{54, 52}, {74, 52}, {79, 57.5}, {74, 63}, {54, 63}}, true);
    c.gapFill(sign, 2);
    c.fill(sign, tone.accent());
}

// Draws a browser window with three dots, an address bar and two sparkles. The dots are centred on
// y 29.8, which is also the middle of the bar from 27.3 to 32.3; the last dot ends at x 41.6 and
// the bar begins at 47.
void drawPelkAgentBrowser(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 23, 60, 54), 9, tone.primary());
    c.fillRect(R(20, 36, 60, 2.4), 0, tone.cutout(0.72));
    const qreal depths[] = {0.88, 0.72, 0.55};
    for (int i = 0; i < 3; ++i)
        c.fillEllipse(Canvas::disc(QPointF(27.5 + i * 6, 29.8), 2.1), tone.cutout(depths[i]));
    c.fillRect(R(47, 27.3, 27, 5), 2.5, tone.cutout(0.55));
    const QPainterPath spark = Canvas::sparkle(QPointF(50, 57), 14);
    c.gapFill(spark, 2);
    c.fill(spark, tone.accent());
    c.fill(Canvas::sparkle(QPointF(67, 68), 5), tone.cutout(0.72));
}

// Places a padlock on the shared shield, which has to be painted first.
void drawPelkVPN(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    PelkFlatDraw::splitShield(painter, tone);
    // The upper half circle ends at x 44.2 and 55.8 on y 46, exactly the top edge of the lock's
    // body, so the two parts touch.
    const QPainterPath shackle = Canvas::arc(QPointF(50, 46), 5.8, pi, 2 * pi);
    const QRectF body(41, 46, 18, 14);
    c.gapStroke(shackle, 3, 1.8);
    // Because shackle and body touch, both gaps come before either part is painted. Otherwise the
    // body's margin would eat into the shackle's ends.
    c.gapRect(body, 3, 1.8);
    c.stroke(shackle, 3, tone.accent());
    c.fillRect(body, 3, tone.accent());
    c.fillEllipse(Canvas::disc(QPointF(50, 52), 2.2), tone.cutout(0.88));
}

void drawPelkWifi(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF origin(50, 70);
    // These angles span the 90 degrees centred straight up, from upper left to upper right. All
    // three arcs and the dot share one origin; with radii 14, 26 and 38 and a width of 6.5, 5.5
    // units stay free between arcs.
    const qreal from = -3 * pi / 4, to = -pi / 4;
    c.strokeArc(origin, 38, from, to, 6.5, tone.mid());
    c.strokeArc(origin, 26, from, to, 6.5, tone.primary());
    c.strokeArc(origin, 14, from, to, 6.5, tone.primary());
    c.fillEllipse(Canvas::disc(origin, 5.5), tone.accent());
}

// Draws the outlined case, its contact, three cells and a bolt. The cells are 12 wide with 3
// between them, and the last one takes the mid tone instead of primary. The bolt runs from y 26 to
// 74, past the case on both ends, and so comes last.
void drawPelkBattery(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF body(20, 33, 54, 34);
    c.fillRect(body, 8, tone.soft());
    c.strokeRect(body, 8, 3.6, tone.primary());
    // The case outline is 3.6 wide and reaches x 75.8, so the contact at 76 stands just clear of
    // it.
    c.fillRect(R(76, 43, 5, 14), 2.5, tone.primary());
    c.fillRect(R(26, 39, 12, 22), 3, tone.primary());
    c.fillRect(R(41, 39, 12, 22), 3, tone.primary());
    c.fillRect(R(56, 39, 12, 22), 3, tone.mid());
    QPainterPath bolt = Canvas::polyline({{52, 26}, {40, 52}, {49, 52}, {45, 74}, {60, 45}, {51, 45}, {56, 26}}, true);
    c.gapFill(bolt, 2);
    c.fill(bolt, tone.accent());
}

// Draws a drive with a slab behind it, two screws, a label bar and a light. The light is centred
// on y 61.7, the middle of the bar that starts at 60 and is 3.4 high.
void drawPelkDisk(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(25, 24, 50, 14), 6, tone.mid());
    const QRectF body(20, 32, 60, 40);
    c.gapRect(body, 9, 1.6);
    c.fillRect(body, 9, tone.primary());
    c.fillRect(R(28, 60, 30, 3.4), 1.7, tone.cutout(0.72));
    for (const QPointF &screw : {QPointF(27, 40), QPointF(73, 40)})
        c.fillEllipse(Canvas::disc(screw, 2), tone.cutout(0.55));
    const QRectF light = Canvas::disc(QPointF(67, 61.7), 4.2);
    c.gapEllipse(light, 1.6);
    c.fillEllipse(light, tone.accent());
}

void drawPelkClean(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fill(Canvas::sparkle(QPointF(29, 30), 9), tone.accent());
    c.fill(Canvas::sparkle(QPointF(44, 25), 4.5), tone.accent());
    // The brush is laid out along a local x axis around (54, 55): the handle points to the upper
    // right, ending near (78, 31), and the bristles to the lower left.
    c.rotated(QPointF(54, 55), -pi / 4, [&] {
        c.fillRect(R(4, -2.4, 30, 4.8), 2.4, tone.mid());
        QPainterPath head = Canvas::polyline({{6, -8}, {-20, -14}, {-20, 14}, {6, 8}}, true);
        // The head starts at local x 6 while the handle begins at 4, so the head hides the joint
        // and has to follow the handle.
        c.gapFill(head, 1.4);
        c.fill(head, tone.primary());
        c.fillRect(R(-2, -9, 3, 18), 1.5, tone.cutout(0.88));
        for (int i = -1; i <= 1; ++i)
            c.strokeLine(QPointF(-18, i * 7), QPointF(-7, i * 5), 2, tone.cutout(0.55));
    });
}

// Draws a clock face inside an almost closed arrow ring. The hub disc is painted last to cover the
// ends of both hands.
void drawPelkBackup(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    const qreal start = -pi / 2 + 0.5;
    // The arc begins 0.5 radians after the top and stops 0.35 before it, leaving 0.85 radians,
    // about 49 degrees, for the arrow head.
    const qreal end = 3 * pi / 2 - 0.35;
    c.fillEllipse(Canvas::disc(centre, 16), tone.soft());
    c.strokeArc(centre, 24, start, end, 5, tone.primary());
    // The head sits 0.27 radians past the end of the arc, so the stroke does not show beyond the
    // point. Adding pi / 2 turns the direction from outward to along the circle, clockwise.
    c.fill(Canvas::arrowHead(Canvas::onCircle(centre, 24, end + 0.27), end + 0.27 + pi / 2, 10, 6.5), tone.primary());
    c.strokeLine(centre, QPointF(50, 39), 3.4, tone.mid());
    c.strokeLine(centre, QPointF(58, 55), 3.4, tone.mid());
    c.fillEllipse(Canvas::disc(centre, 4), tone.accent());
}

// Draws two arrows that chase each other around a dot.
void drawPelkSync(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    const qreal r = 24;
    c.strokeArc(centre, r, pi + 0.35, 2 * pi - 0.55, 5.2, tone.primary());
    c.fill(Canvas::arrowHead(Canvas::onCircle(centre, r, 2 * pi - 0.3), 2 * pi - 0.3 + pi / 2, 11, 7.5), tone.primary());
    // The second arrow has the first one's angles less pi, so it is the same shape turned by half
    // a circle. Changing the 0.35, 0.55 or 0.3 in one arrow only would break that symmetry.
    c.strokeArc(centre, r, 0.35, pi - 0.55, 5.2, tone.mid());
    c.fill(Canvas::arrowHead(Canvas::onCircle(centre, r, pi - 0.3), pi - 0.3 + pi / 2, 11, 7.5), tone.mid());
    c.fillEllipse(Canvas::disc(centre, 7), tone.accent());
}

// Draws feet, then the safe's body over their upper ends, then the frame, dial and handle. The
// body ends at y 76 and the feet start at 74. Dial and handle are both centred on y 48.5, the
// middle of the frame.
void drawPelkVault(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(25, 74, 10, 5), 2, tone.mid());
    c.fillRect(R(65, 74, 10, 5), 2, tone.mid());
    const QRectF body(20, 21, 60, 55);
    c.gapRect(body, 9, 1.2);
    c.fillRect(body, 9, tone.primary());
    c.strokeRect(R(27, 28, 46, 41), 6, 2.4, tone.cutout(0.55));
    const QPointF dial(46, 48.5);
    c.gapEllipse(Canvas::disc(dial, 10.5), 1.8);
    c.fillEllipse(Canvas::disc(dial, 10.5), tone.accent());
    for (int i = 0; i < 4; ++i)
        c.strokeLine(Canvas::onCircle(dial, 3, i * pi / 2), Canvas::onCircle(dial, 8, i * pi / 2), 2, tone.cutout(0.88));
    c.fillRect(R(63, 40, 4, 17), 2, tone.cutout(0.72));
}

// Draws a box from a lid and two faces, kept apart by plain distances in the coordinates, such as
// the 2.8 units between x 48.6 and 51.4, and then lays a strip of tape over them.
void drawPelkBox(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fill(Canvas::polyline({{50, 20}, {78, 32}, {50, 45}, {22, 32}}, true), tone.mid());
    c.fill(Canvas::polyline({{21, 36}, {48.6, 49}, {48.6, 80}, {21, 67}}, true), tone.primary());
    c.fill(Canvas::polyline({{51.4, 49}, {79, 36}, {79, 67}, {51.4, 80}}, true), tone.primary());
    // The same outline as the line above is filled again to shade the right face, so both point
    // lists must stay identical or an unshaded edge appears.
    c.fill(Canvas::polyline({{51.4, 49}, {79, 36}, {79, 67}, {51.4, 80}}, true), tone.cutout(0.4));
    c.stroke(Canvas::polyline({{36, 26}, {64, 39}}), 5, tone.accent());
    // The tape continues down the right face. It is 5 wide and centred on x 64, matching the width
    // and end point of the stroke across the lid, and its slanted ends follow the slope of the
    // face's upper edge.
    c.fill(Canvas::polyline({{61.5, 40}, {66.5, 37.7}, {66.5, 49}, {61.5, 51.3}}, true), tone.accent());
}

void drawPelkZip(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    PelkFlatDraw::foldedSheet(painter, tone);
    for (int i = 0; i < 6; ++i) {
        const qreal y = 25 + i * 5.5;
        // Even teeth start at x 39 and odd ones at 43, so the two rows interlock around x 44. The
        // first three are deeper than the rest. The last tooth ends at y 55.5, above the pull that
        // begins at 58 and is centred on the same x 44.
        c.fillRect(R(i % 2 ? 43 : 39, y, 6, 3), 1.2, tone.cutout(i < 3 ? 0.88 : 0.72));
    }
    const QRectF pull(38, 58, 12, 15);
    c.gapRect(pull, 3.5, 1.8);
    c.fillRect(pull, 3.5, tone.accent());
    c.fillRect(R(42, 64, 4, 5), 2, tone.cutout(0.88));
}

// Draws a window with a title rule, a prompt, a cursor and one line of output. The prompt's tip is
// at x 39 and the cursor begins at 45, with its radius of 2.3, half its height, rounding the ends.
void drawPelkTerm(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 23, 60, 54), 9, tone.primary());
    c.fillRect(R(20, 34, 60, 2.4), 0, tone.cutout(0.55));
    c.stroke(Canvas::polyline({{30, 46}, {39, 53}, {30, 60}}), 4.2, tone.onPrimaryAccent());
    const QRectF cursor(45, 58, 16, 4.6);
    c.gapRect(cursor, 2.3, 1.6);
    c.fillRect(cursor, 2.3, tone.accent());
    c.fillRect(R(26, 67, 30, 3.4), 1.7, tone.cutout(0.72));
}

// Paints the branch, then the trunk, then the commits over both.
void drawPelkGit(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    QPainterPath branch = Canvas::path();
    branch.moveTo(36, 66);
    // The curve starts at (36, 66) and ends at (64, 38), each within 7.5 units of a commit's
    // centre, so the discs hide both ends. Moving a commit means moving the matching end.
    branch.cubicTo(36, 52, 64, 54, 64, 38);
    c.stroke(branch, 4.4, tone.mid());
    c.strokeLine(QPointF(36, 28), QPointF(36, 72), 4.4, tone.primary());
    const QPointF commits[] = {{36, 28}, {36, 72}, {64, 34}};
    for (int i = 0; i < 3; ++i) {
        c.gapEllipse(Canvas::disc(commits[i], 7.5), 2);
        c.fillEllipse(Canvas::disc(commits[i], 7.5), i == 2 ? tone.accent() : tone.primary());
        c.fillEllipse(Canvas::disc(commits[i], 2.6), tone.cutout(0.72));
    }
}

// Builds a cylinder from three slabs and an oval lid.
void drawPelkSQL(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const auto slab = [](qreal top) {
        QPainterPath p = Canvas::path();
        p.addRect(R(24, top, 52, 11));
        // The ellipse is centred on the rectangle's lower edge, at top + 11, so its lower half
        // forms the curved bottom. The upper half overlaps the rectangle and is only filled there
        // if the path does not use the odd-even rule.
        p.addEllipse(R(24, top + 3, 52, 16));
        return p;
    };
    // Goes from the bottom slab to the top one. A slab is 19 high in all but the step is 15, so
    // each curved bottom hangs 4 units over the slab beneath and has to be painted after it.
    for (int i = 2; i >= 0; --i) {
        const QPainterPath s = slab(30 + i * 15);
        c.gapFill(s, 1.4);
        c.fill(s, tone.primary());
        c.fillRect(R(31, 40 + i * 15, 8, 3), 1.5, tone.cutout(0.55));
    }
    // The lid's centre line is y 30, the top edge of the uppermost slab, so it covers that flat
    // edge. It comes last, after all slabs.
    const QRectF cap(24, 21, 52, 18);
    c.gapEllipse(cap, 1.6);
    c.fillEllipse(cap, tone.accent());
}

// Draws a plug facing a socket with a cable on each. The cables start inside the two bodies, at
// (22, 50) and (77, 50), and are painted first so that the bodies hide those ends.
void drawPelkAPI(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    QPainterPath leftCable = Canvas::path();
    leftCable.moveTo(22, 50);
    leftCable.cubicTo(21, 62, 26, 70, 34, 76);
    c.stroke(leftCable, 4, tone.mid());
    QPainterPath rightCable = Canvas::path();
    rightCable.moveTo(77, 50);
    rightCable.cubicTo(78, 38, 73, 30, 66, 24);
    c.stroke(rightCable, 4, tone.mid());
    c.fillRect(R(20, 40, 20, 20), 6, tone.primary());
    // The prongs lie at y 45 and 55, level with the socket's two slots, whose middles are at 45.1
    // and 55.1. They end at x 49 and so stay short of the socket at 55.
    c.strokeLine(QPointF(41, 45), QPointF(49, 45), 3.6, tone.primary());
    c.strokeLine(QPointF(41, 55), QPointF(49, 55), 3.6, tone.primary());
    const QRectF socket(55, 37, 24, 26);
    c.gapRect(socket, 7, 1.2);
    c.fillRect(socket, 7, tone.accent());
    c.fillRect(R(58, 43.5, 8, 3.2), 1.6, tone.cutout(0.88));
    c.fillRect(R(58, 53.5, 8, 3.2), 1.6, tone.cutout(0.88));
}

// Tiles one tall pane and two short ones without any gap calls, since the panes never overlap.
// Both gutters are 3 units, and two short panes of 25.5 plus one gutter add up to the tall pane's
// height of 54.
void drawPelkWindow(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 23, 33, 54), 7, tone.primary());
    c.fillRect(R(20, 32, 33, 2.4), 0, tone.cutout(0.72));
    c.fillRect(R(26, 41, 18, 3.4), 1.7, tone.cutout(0.55));
    c.fillRect(R(26, 48, 12, 3.4), 1.7, tone.cutout(0.55));
    c.fillRect(R(56, 23, 24, 25.5), 7, tone.mid());
    c.fillRect(R(56, 51.5, 24, 25.5), 7, tone.accent());
}

void drawPelkKeys(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 28, 60, 44), 9, tone.primary());
    const qreal depths[] = {0.88, 0.72};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            c.fillRect(R(27 + col * 9.6 + row * 2.4, 35 + row * 10, 6.6, 6.6), 1.8, tone.cutout(depths[row]));
    // The bottom row is mirrored about x 50: the long key spans 34 to 66 and the small ones 27 to
    // 31.5 and 68.5 to 73.
    c.fillRect(R(34, 57, 32, 6), 3, tone.onPrimaryAccent());
    c.fillRect(R(27, 57, 4.5, 6), 1.8, tone.cutout(0.55));
    c.fillRect(R(68.5, 57, 4.5, 6), 1.8, tone.cutout(0.55));
    const QRectF lamp = Canvas::disc(QPointF(72, 28), 5);
    c.gapEllipse(lamp, 2);
    c.fillEllipse(lamp, tone.accent());
}

// Places two flames on the shared shield. The inner one, from y 50 to 63 and at most 4.5 units to
// each side, lies within the outer one, so it needs no gap of its own.
void drawPelkFirewall(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    PelkFlatDraw::splitShield(painter, tone);
    const QPainterPath fire = flame(50, 34, 66, 10);
    c.gapFill(fire, 2);
    c.fill(fire, tone.accent());
    c.fill(flame(50, 50, 63, 4.5), tone.cutout(0.72));
}

// Paints the side branches first and the trunk over them, so their starting points at x 50 vanish
// under it. The trunk's upper end at y 29 lies under the arrow head, which spans y 20 to 31, and
// its lower end lies under the disc.
void drawPelkUSB(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.stroke(Canvas::polyline({{50, 58}, {33, 48}, {33, 40}}), 4, tone.mid());
    c.fillEllipse(Canvas::disc(QPointF(33, 37), 5), tone.mid());
    c.stroke(Canvas::polyline({{50, 52}, {67, 42}, {67, 37}}), 4, tone.accent());
    c.fillRect(R(62, 28, 10, 10), 2, tone.accent());
    c.strokeLine(QPointF(50, 72), QPointF(50, 29), 5, tone.primary());
    c.fill(Canvas::polyline({{50, 20}, {42.5, 31}, {57.5, 31}}, true), tone.primary());
    c.fillEllipse(Canvas::disc(QPointF(50, 73), 6.5), tone.primary());
}

void drawPelkBluetooth(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    c.fillEllipse(Canvas::disc(centre, 29), tone.mid());
    c.gapEllipse(Canvas::disc(centre, 25), 1.8);
    c.fillEllipse(Canvas::disc(centre, 25), tone.primary());
    // The rune is one unbroken line through six points, symmetric about y 50, so a point moved in
    // one half needs the same change in the other.
    c.stroke(Canvas::polyline({{39, 40}, {60, 59}, {50, 68}, {50, 32}, {60, 41}, {39, 60}}), 4.2,
             tone.onPrimaryAccent());
}

// Layers the paper behind, the printer body and the printed sheet in front. The body covers the
// lower part of the first paper from y 36, and the sheet overlaps the body from y 54, so the order
// cannot change.
void drawPelkPrint(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(32, 20, 36, 22), 3, tone.mid());
    const QRectF body(20, 36, 60, 28);
    c.gapRect(body, 8, 1.4);
    c.fillRect(body, 8, tone.primary());
    c.fillEllipse(Canvas::disc(QPointF(71, 44), 2.4), tone.cutout(0.88));
    const QRectF sheet(31, 54, 38, 25);
    c.gapRect(sheet, 3, 1.8);
    c.fillRect(sheet, 3, tone.accent());
    c.fillRect(R(37, 62, 22, 3), 1.5, tone.cutout(0.72));
    c.fillRect(R(37, 69, 15, 3), 1.5, tone.cutout(0.55));
}

// Draws three equal units, 16 high and 19.5 apart, which leaves 3.5 between them and ends the last
// at y 77. The last unit uses the mid tone.
void drawPelkServer(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    for (int i = 0; i < 3; ++i) {
        const qreal y = 22 + i * 19.5;
        c.fillRect(R(21, y, 58, 16), 5, i == 2 ? tone.mid() : tone.primary());
        for (int v = 0; v < 3; ++v)
            c.fillRect(R(28 + v * 6, y + 5, 3, 6), 1.5, tone.cutout(v == 0 ? 0.88 : v == 1 ? 0.72 : 0.55));
        // The light is centred at y + 8, the middle of the unit, and so are the vents, which run
        // from y + 5 to y + 11.
        const QRectF light = Canvas::disc(QPointF(69, y + 8), 3.4);
        c.gapEllipse(light, 1.4);
        c.fillEllipse(light, tone.accent());
    }
}

void drawPelkLogs(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(24, 20, 48, 54), 7, tone.primary());
    const qreal depths[] = {0.88, 0.72, 0.72, 0.55, 0.55};
    // Depths and widths are read with the same index as the row, so both tables need an entry for
    // every pass of the loop.
    const qreal widths[] = {26, 20, 24, 16, 22};
    for (int i = 0; i < 5; ++i) {
        const qreal y = 27 + i * 8.6;
        // The second row's bullet takes the highlight colour in place of its depth, while its line
        // still uses depths[1]. Adding 1.8, half the line's height, centres the bullet on the
        // line.
        c.fillEllipse(Canvas::disc(QPointF(32, y + 1.8), 2.3), i == 1 ? tone.onPrimaryAccent() : tone.cutout(depths[i]));
        c.fillRect(R(38, y, widths[i], 3.6), 1.8, tone.cutout(depths[i]));
    }
    // The roll covers the sheet's lower edge at y 74. The last row ends at 65, so it remains
    // visible above the roll.
    const QRectF roll(20, 70, 56, 10);
    c.gapRect(roll, 5, 1.6);
    c.fillRect(roll, 5, tone.mid());
}

// Draws a radar dial: a soft disc, rings, a sweep wedge and one echo dot.
void drawPelkPing(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    c.fillEllipse(Canvas::disc(centre, 29), tone.soft());
    c.strokeEllipse(Canvas::disc(centre, 19), 2.2, tone.mid());
    c.strokeEllipse(Canvas::disc(centre, 9.5), 2.2, tone.mid());
    c.strokeEllipse(Canvas::disc(centre, 29), 3.2, tone.primary());
    // The wedge covers 60 degrees clockwise from the top. Its radius of 27 stays just within the
    // outer ring, whose inner edge is at 27.4. Going to the centre and closing the path turns the
    // open arc into a slice.
    QPainterPath wedge = Canvas::arc(centre, 27, -pi / 2, -pi / 6);
    wedge.lineTo(centre);
    wedge.closeSubpath();
    c.fill(wedge, tone.primaryAlpha(0.3));
    // The hand lies on the wedge's leading edge, so its angle of -pi / 6 and radius of 27 have to
    // match the arc's end.
    c.strokeLine(centre, Canvas::onCircle(centre, 27, -pi / 6), 3.4, tone.primary());
    c.fillEllipse(Canvas::disc(QPointF(37, 61), 4.6), tone.accent());
}

// Puts an upward arrow and a bar inside an open ring. The ring follows the same scheme as the one
// in drawPelkBackup: the arc stops short of the top and the head is set 0.27 radians beyond its
// end, turned along the circle.
void drawPelkUpdate(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 50);
    const qreal start = -pi / 2 + 0.55;
    const qreal end = 3 * pi / 2 - 0.4;
    c.strokeArc(centre, 24.5, start, end, 4.6, tone.mid());
    c.fill(Canvas::arrowHead(Canvas::onCircle(centre, 24.5, end + 0.27), end + 0.27 + pi / 2, 9.5, 6), tone.mid());
    c.strokeLine(QPointF(50, 60), QPointF(50, 37), 6, tone.primary());
    // The head's tip at y 36 lies above the shaft's end at 37, so the shaft does not poke through
    // the point.
    c.stroke(Canvas::polyline({{40, 46}, {50, 36}, {60, 46}}), 6, tone.primary());
    c.fillRect(R(40, 64, 20, 5), 2.5, tone.accent());
}

// Draws a scale, a tube, a bulb and the level inside them. The bulb is painted over the outlined
// tube because it hides the tube's lower end, at y 67.5.
void drawPelkThermo(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    for (int i = 0; i < 4; ++i)
        c.strokeLine(QPointF(62, 29 + i * 8), QPointF(i % 2 ? 66 : 70, 29 + i * 8), 2.4, tone.mid());
    const QRectF tube(41, 21.5, 18, 46);
    c.fillRect(tube, 9, tone.soft());
    c.strokeRect(tube, 9, 3.2, tone.primary());
    const QPointF bulb(50, 68);
    c.gapEllipse(Canvas::disc(bulb, 12.5), 0.6);
    c.fillEllipse(Canvas::disc(bulb, 12.5), tone.primary());
    c.gapEllipse(Canvas::disc(bulb, 7), 1.6);
    c.fillEllipse(Canvas::disc(bulb, 7), tone.accent());
    c.gapRect(R(47, 36, 6, 29), 3, 1.6);
    // The level ends at y 65, inside the inner disc whose top is at 61, and uses the same accent,
    // so column and disc overlap.
    c.fillRect(R(47, 36, 6, 29), 3, tone.accent());
}

} // namespace

namespace PelkEmblemArtworkSystemNet {

// Chooses the glyph and reports whether it drew one, in the same way as the productivity block.
// For an identity without a case the painter is left untouched, so the caller can go on to another
// block.
bool draw(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone)
{
    using I = PelkAppIdentity;
    switch (identity.value) {
    case I::pelkRAM: drawPelkRAM(painter, tone); return true;
    case I::pelkKill: drawPelkKill(painter, tone); return true;
    case I::pelkPulse: drawPelkPulse(painter, tone); return true;
    case I::pelkVM: drawPelkVM(painter, tone); return true;
    case I::pelkDownloader: drawPelkDownloader(painter, tone); return true;
    case I::pelkNet: drawPelkNet(painter, tone); return true;
    case I::pelkDNS: drawPelkDNS(painter, tone); return true;
    case I::pelkAgentBrowser: drawPelkAgentBrowser(painter, tone); return true;
    case I::pelkVPN: drawPelkVPN(painter, tone); return true;
    case I::pelkWifi: drawPelkWifi(painter, tone); return true;
    case I::pelkBattery: drawPelkBattery(painter, tone); return true;
    case I::pelkDisk: drawPelkDisk(painter, tone); return true;
    case I::pelkClean: drawPelkClean(painter, tone); return true;
    case I::pelkBackup: drawPelkBackup(painter, tone); return true;
    case I::pelkSync: drawPelkSync(painter, tone); return true;
    case I::pelkVault: drawPelkVault(painter, tone); return true;
    case I::pelkBox: drawPelkBox(painter, tone); return true;
    case I::pelkZip: drawPelkZip(painter, tone); return true;
    case I::pelkTerm: drawPelkTerm(painter, tone); return true;
    case I::pelkGit: drawPelkGit(painter, tone); return true;
    case I::pelkSQL: drawPelkSQL(painter, tone); return true;
    case I::pelkAPI: drawPelkAPI(painter, tone); return true;
    case I::pelkWindow: drawPelkWindow(painter, tone); return true;
    case I::pelkKeys: drawPelkKeys(painter, tone); return true;
    case I::pelkFirewall: drawPelkFirewall(painter, tone); return true;
    case I::pelkUSB: drawPelkUSB(painter, tone); return true;
    case I::pelkBluetooth: drawPelkBluetooth(painter, tone); return true;
    case I::pelkPrint: drawPelkPrint(painter, tone); return true;
    case I::pelkServer: drawPelkServer(painter, tone); return true;
    case I::pelkLogs: drawPelkLogs(painter, tone); return true;
    case I::pelkPing: drawPelkPing(painter, tone); return true;
    case I::pelkUpdate: drawPelkUpdate(painter, tone); return true;
    case I::pelkThermo: drawPelkThermo(painter, tone); return true;
    default: return false;
    }
}

} // namespace PelkEmblemArtworkSystemNet
