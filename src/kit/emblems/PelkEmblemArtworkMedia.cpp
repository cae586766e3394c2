/*
 * Draws the media emblems, one independent function for each. Every function wraps the painter and
 * tone in a canvas and paints from back to front, so the order of calls decides what covers what.
 * A gap call takes the same shape as the fill that follows it and must stay between that fill and
 * the shapes beneath. Coordinates are laid out around a centre of (50, 50) with y growing
 * downwards, and angles are in radians.
 */
#include "PelkEmblemArtworkMedia.h"

#include "PelkFlatCanvas.h"
#include "PelkFlatDraw.h"

#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

using Canvas = PelkFlatCanvas;
using namespace PelkFlatShorthand;

} // namespace

namespace PelkEmblemArtworkMedia {

void drawPelkMusic(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // The beams fall by 7 over their width of 33, and the stems start inside the upper beam, so
    // their ends do not show above it. Changing the slope means moving the stem tops too.
    c.fill(Canvas::polyline({{38, 27}, {71, 20}, {71, 29}, {38, 36}}, true), tone.primary());
    c.fill(Canvas::polyline({{38, 40}, {71, 33}, {71, 38}, {38, 45}}, true), tone.mid());
    c.strokeLine(QPointF(40, 30), QPointF(40, 66), 4, tone.primary());
    c.strokeLine(QPointF(69, 24), QPointF(69, 60), 4, tone.primary());
    c.rotated(QPointF(32, 67), -0.4, [&] { c.fillEllipse(R(-10, -7, 20, 14), tone.primary()); });
    // The second note is the first one shifted by (29, -6): the stem foot goes from (40, 66) to
    // (69, 60) and the head from (32, 67) to (61, 61). Shapes inside the callback are centred on
    // the origin, so the given point places the head as well as turning it.
    c.rotated(QPointF(61, 61), -0.4, [&] {
        c.gapEllipse(R(-10, -7, 20, 14), 1.6);
        c.fillEllipse(R(-10, -7, 20, 14), tone.accent());
    });
}

void drawPelkMixer(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const qreal xs[] = {30, 50, 70};
    // Centre heights, so a smaller number is a higher knob. The middle knob, at 34, covers y 28 to
    // 40, and its slit runs from 32.8 to 35.2 around the same centre.
    const qreal knobs[] = {58, 34, 48};
    for (int i = 0; i < 3; ++i)
        c.fillRect(R(xs[i] - 3.5, 21, 7, 58), 3.5, tone.mid());
    for (int i = 0; i < 3; ++i) {
        const QRectF knob(xs[i] - 9, knobs[i] - 6, 18, 12);
        c.gapRect(knob, 4, 1.8);
        c.fillRect(knob, 4, i == 1 ? tone.accent() : tone.primary());
        c.fillRect(R(xs[i] - 5, knobs[i] - 1.2, 10, 2.4), 1.2, tone.cutout(0.72));
    }
}

void drawPelkPhoto(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF frame(20, 25, 60, 50);
    c.fillRect(frame, 9, tone.soft());
    c.strokeRect(frame, 9, 3.2, tone.primary());
    // The ridge stands on y 68 and runs from x 26 to 74, which keeps it 6 units clear of the
    // frame's left and right edges.
    c.fill(Canvas::polyline({{26, 68}, {42, 45}, {53, 59}, {61, 50}, {74, 68}}, true), tone.primary());
    c.fillEllipse(Canvas::disc(QPointF(62, 37), 5.5), tone.accent());
}

void drawPelkVideo(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(21, 21, 58, 58), 9, tone.primary());
    const qreal depths[] = {0.88, 0.72, 0.55, 0.72, 0.88};
    // The holes start at y 27, 37, 47, 57 and 67, leaving 6 units to the frame's top and bottom
    // edges. The two columns mirror each other about x 50.
    for (int i = 0; i < 5; ++i) {
        c.fillRect(R(25, 27 + i * 10, 6, 6), 1.8, tone.cutout(depths[i]));
        c.fillRect(R(69, 27 + i * 10, 6, 6), 1.8, tone.cutout(depths[i]));
    }
    // The corners average to x (44 + 44 + 62) / 3 = 50, so the triangle looks centred although its
    // bounding box is not. The stroke in the same colour then widens it by one unit all round.
    QPainterPath play = Canvas::polyline({{44, 38}, {44, 62}, {62, 50}}, true);
    c.gapFill(play, 2);
    c.fill(play, tone.accent());
    c.stroke(play, 2, tone.accent());
}

void drawPelkCast(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF screen(24, 22, 54, 42);
    c.fillRect(screen, 8, tone.soft());
    c.strokeRect(screen, 8, 3.4, tone.primary());
    const QPointF origin(25, 76);
    // Must come after the screen and before the arcs. The outer arc reaches 28 + 2.1 = 30.1, so a
    // radius of 32.5 leaves 2.4 units between the arcs and the screen.
    c.gapEllipse(Canvas::disc(origin, 32.5), 0);
    c.strokeArc(origin, 10, -pi / 2, 0, 4.2, tone.primary());
    c.strokeArc(origin, 19, -pi / 2, 0, 4.2, tone.primary());
    c.strokeArc(origin, 28, -pi / 2 + 0.05, -0.05, 4.2, tone.mid());
    c.fillEllipse(Canvas::disc(origin, 4), tone.accent());
}

void drawPelkRadio(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // The antenna is painted before the body because its foot lies on the body's top edge, at y
    // 34, and the body has to cover the end of the line.
    c.strokeLine(QPointF(34, 34), QPointF(64, 21), 3, tone.mid());
    c.fillEllipse(Canvas::disc(QPointF(64, 21), 2.6), tone.mid());
    const QRectF body(20, 34, 60, 42);
    c.gapRect(body, 8, 1.4);
    c.fillRect(body, 8, tone.primary());
    const QPointF grille(36, 55);
    c.fillEllipse(Canvas::disc(grille, 11), tone.cutout(0.55));
    c.fillEllipse(Canvas::disc(grille, 5.5), tone.cutout(0.88));
    const QRectF dial = Canvas::disc(QPointF(64, 50), 7);
    c.gapEllipse(dial, 1.8);
    c.fillEllipse(dial, tone.accent());
    c.fillRect(R(55, 63, 18, 3.6), 1.8, tone.cutout(0.72));
}

void drawPelkPodcast(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QPointF centre(50, 46);
    // The arc runs over the top, through 1.5 pi, and stays open for a quarter turn at the bottom,
    // where the stand passes.
    c.strokeArc(centre, 25, 0.75 * pi, 2.25 * pi, 3.8, tone.mid());
    c.strokeArc(centre, 17, 0.8 * pi, 2.2 * pi, 3.8, tone.accent());
    const QRectF head(44, 33, 12, 22);
    c.fillRect(head, 6, tone.primary());
    c.fillRect(R(47, 39, 6, 2.4), 1.2, tone.cutout(0.72));
    c.fillRect(R(47, 44.5, 6, 2.4), 1.2, tone.cutout(0.55));
    c.strokeLine(QPointF(50, 57), QPointF(50, 74), 4, tone.primary());
    c.strokeLine(QPointF(41, 76), QPointF(59, 76), 4, tone.primary());
}

void drawPelkVoice(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // From 0 to pi is the lower half of the circle. Its lowest point is 42 + 15 = 57, exactly
    // where the stem begins.
    c.strokeArc(QPointF(44, 42), 15, 0, pi, 3.6, tone.mid());
    c.strokeLine(QPointF(44, 57), QPointF(44, 72), 3.6, tone.mid());
    c.strokeLine(QPointF(32, 76), QPointF(56, 76), 4, tone.mid());
    c.fillRect(R(34, 20, 20, 36), 10, tone.primary());
    for (int i = 0; i < 3; ++i)
        c.fillRect(R(39, 30 + i * 6, 10, 2.4), 1.2, tone.cutout(i == 0 ? 0.88 : i == 1 ? 0.72 : 0.55));
    // Bar heights, each centred on y 50: the middle one, 28 high, runs from 36 to 64.
    const qreal levels[] = {16, 28, 20};
    for (int i = 0; i < 3; ++i)
        c.fillRect(R(64 + i * 6, 50 - levels[i] / 2, 4, levels[i]), 2, i == 1 ? tone.accent() : tone.primary());
}

void drawPelkShot(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const qreal lo = 22, hi = 78, arm = 12;
    for (const QPointF &corner : {QPointF(lo, lo), QPointF(hi, lo), QPointF(hi, hi), QPointF(lo, hi)}) {
        // Both arms point inwards. The corner (78, 22) gets dx -12 and dy 12, so its line runs
        // (78, 34), (78, 22), (66, 22). Comparing with == is exact here because the corners are
        // built from the same constants.
        const qreal dx = corner.x() == lo ? arm : -arm;
        const qreal dy = corner.y() == lo ? arm : -arm;
        c.stroke(Canvas::polyline({corner + QPointF(0, dy), corner, corner + QPointF(dx, 0)}), 5, tone.mid());
    }
    c.fillEllipse(Canvas::disc(QPointF(50, 50), 17), tone.primary());
    // Aperture blades: a hexagonal opening in the lens.
    QPolygonF blades;
    // Corners fall at 30, 90 and so on up to 330 degrees, which puts one straight up and one
    // straight down.
    for (int i = 0; i < 6; ++i)
        blades << Canvas::onCircle(QPointF(50, 50), 10, (30 + 60 * i) * pi / 180);
    QPainterPath opening = Canvas::path();
    opening.addPolygon(blades);
    opening.closeSubpath();
    c.fill(opening, tone.cutout(0.72));
    c.fillEllipse(Canvas::disc(QPointF(50, 50), 5), tone.accent());
}

void drawPelkColor(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    QPainterPath drop = Canvas::path();
    drop.moveTo(31, 52);
    drop.cubicTo(35, 58, 40, 63, 40, 69);
    drop.cubicTo(40, 74, 36, 78, 31, 78);
    drop.cubicTo(26, 78, 22, 74, 22, 69);
    drop.cubicTo(22, 63, 27, 58, 31, 52);
    drop.closeSubpath();
    c.fill(drop, tone.accent());
    // Local x runs along the eyedropper: the tip at -29, the collar from 3 to 9 and the bulb from
    // 10 to 32. One angle therefore turns the whole tool.
    c.rotated(QPointF(54, 46), -pi / 4, [&] {
        QPainterPath tube = Canvas::roundedRect(R(-22, -4, 26, 8), 3);
        // The tip shares the tube's left edge and belongs to the same path, so the gap and the
        // fill treat both as one shape.
        tube.addPolygon(QPolygonF({QPointF(-22, -4), QPointF(-29, 0), QPointF(-22, 4)}));
        c.gapFill(tube, 1.4);
        c.fill(tube, tone.mid());
        c.fillRect(R(-18, -1.3, 16, 2.6), 1.3, tone.cutout(0.55));
        c.gapRect(R(3, -10, 6, 20), 2.5, 1.4);
        c.fillRect(R(3, -10, 6, 20), 2.5, tone.primary());
        c.fillRect(R(10, -8, 22, 16), 8, tone.primary());
    });
}

void drawPelkIcon(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const QRectF tile(21, 27, 50, 50);
    c.fillRect(tile, 13, tone.primary());
    const qreal depths[] = {0.88, 0.72, 0.72, 0.55};
    // The remainder gives the column and the whole-number quotient the row: i = 2 lands at (32,
    // 53).
    for (int i = 0; i < 4; ++i)
        c.fillRect(R(32 + (i % 2) * 15, 38 + (i / 2) * 15, 12, 12), 3.5, tone.cutout(depths[i]));
    const QRectF badge = Canvas::disc(QPointF(70, 29), 9);
    c.gapEllipse(badge, 2.2);
    c.fillEllipse(badge, tone.accent());
}

void drawPelkFont(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.stroke(Canvas::polyline({{24, 75}, {38, 25}, {52, 75}}), 6, tone.primary());
    // At y 59 the legs' centre lines are near x 28.5 and 47.5, so the bar ends inside their
    // strokes. Moving it up or down needs new x values.
    c.strokeLine(QPointF(29.5, 59), QPointF(46.5, 59), 4.4, tone.mid());
    c.strokeLine(QPointF(20, 76), QPointF(29, 76), 3.4, tone.primary());
    c.strokeLine(QPointF(47, 76), QPointF(56, 76), 3.4, tone.primary());
    c.strokeEllipse(Canvas::disc(QPointF(67, 65), 8), 4.6, tone.accent());
    // The stem stands at x 75, the right edge of the ring: 67 + 8.
    c.strokeLine(QPointF(75, 54), QPointF(75, 75), 4.6, tone.accent());
}

void drawPelkRecorder(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    // Draws straight on the painter, and comes first so that the ring and dot lie over the frame.
    PelkFlatDraw::displayFrame(painter, tone);
    const QPointF centre(50, 44.5);
    c.strokeEllipse(Canvas::disc(centre, 12.5), 2.6, tone.primary());
    c.fillEllipse(Canvas::disc(centre, 7.5), tone.accent());
}

void drawPelkEQ(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    const qreal heights[] = {28, 44, 22, 50, 34};
    for (int i = 0; i < 5; ++i) {
        const qreal x = 22 + i * 12;
        // All bars stand on y 78. The fourth is 50 high, so its top is 28 and its cap runs from 21
        // to 24.4.
        const qreal top = 78 - heights[i];
        c.fillRect(R(x, top, 8, heights[i]), 3, i == 3 ? tone.accent() : tone.primary());
        c.fillRect(R(x, top - 7, 8, 3.4), 1.7, tone.mid());
    }
}

void drawPelkSubtitle(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(20, 24, 60, 52), 9, tone.mid());
    const QRectF first(28, 53, 44, 7);
    const QRectF second(35, 64, 30, 7);
    // The captions are 4 units apart, so their two gaps of 1.6 do not meet.
    c.gapRect(first, 3.5, 1.6);
    c.gapRect(second, 3.5, 1.6);
    c.fillRect(first, 3.5, tone.primary());
    c.fillRect(second, 3.5, tone.accent());
    QPainterPath play = Canvas::polyline({{45, 32}, {45, 45}, {56, 38.5}}, true);
    c.fill(play, tone.primary());
    c.stroke(play, 2, tone.primary());
}

void drawPelkConvert(QPainter &painter, const PelkEmblemTone &tone)
{
    Canvas c(painter, tone);
    c.fillRect(R(21, 21, 30, 24), 6, tone.primary());
    c.fill(Canvas::polyline({{32, 28}, {32, 38}, {40, 33}}, true), tone.cutout(0.72));
    c.fillRect(R(49, 55, 30, 24), 6, tone.mid());
    c.fillRect(R(55, 63, 18, 3.4), 1.7, tone.cutout(0.55));
    c.fillRect(R(55, 69, 12, 3.4), 1.7, tone.cutout(0.55));
    // The drawing is symmetric under a half turn about this point: the frame at (21, 21) to (51,
    // 45) maps onto the one at (49, 55) to (79, 79), and the second arrow is the first with pi
    // added.
    const QPointF centre(50, 50);
    const qreal r = 23;
    c.strokeArc(centre, r, -0.95, 0.05, 4, tone.accent());
    // The head sits at 0.34, beyond the arc's end at 0.05, to leave it room. Adding pi / 2 turns
    // the radius direction into the direction of travel.
    c.fill(Canvas::arrowHead(Canvas::onCircle(centre, r, 0.34), 0.34 + pi / 2, 8.5, 5.6), tone.accent());
    c.strokeArc(centre, r, pi - 0.95, pi + 0.05, 4, tone.accent());
    c.fill(Canvas::arrowHead(Canvas::onCircle(centre, r, pi + 0.34), pi + 0.34 + pi / 2, 8.5, 5.6), tone.accent());
}

} // namespace PelkEmblemArtworkMedia
