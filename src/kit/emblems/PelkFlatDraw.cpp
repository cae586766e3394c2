/*
 * Paints three emblem shapes in layers, each call wrapping the caller's painter in a
 * PelkFlatCanvas of its own and taking its paints from the tone. Later parts lie over earlier
 * ones, so the order of the calls is part of the artwork.
 */
#include "PelkFlatDraw.h"

#include "PelkFlatCanvas.h"

namespace PelkFlatDraw {

void displayFrame(QPainter &painter, const PelkEmblemTone &tone)
{
    PelkFlatCanvas c(painter, tone);
    const QRectF screen(21, 25, 58, 39);
    c.fillRect(screen, 8.5, tone.soft());
    // The stroke is centred on the screen's edge, so its 3 units reach 1.5 past the fill, from x
    // 19.5 to 80.5.
    c.strokeRect(screen, 8.5, 3, tone.primary());
    c.fillRect(QRectF(38, 70, 24, 4.6), 2.3, tone.primaryAlpha(0.82));
}

void foldedSheet(QPainter &painter, const PelkEmblemTone &tone)
{
    PelkFlatCanvas c(painter, tone);
    QPainterPath sheet = PelkFlatCanvas::path();
    sheet.moveTo(33, 22);
    sheet.lineTo(56, 22);
    sheet.lineTo(73, 39);
    sheet.lineTo(73, 72);
    sheet.cubicTo(73, 75.3, 70.3, 78, 67, 78);
    sheet.lineTo(33, 78);
    sheet.cubicTo(29.7, 78, 27, 75.3, 27, 72);
    sheet.lineTo(27, 28);
    sheet.cubicTo(27, 24.7, 29.7, 22, 33, 22);
    sheet.closeSubpath();
    c.fill(sheet, tone.primary());

    QPainterPath fold = PelkFlatCanvas::path();
    fold.moveTo(56, 22);
    fold.lineTo(56, 34);
    fold.cubicTo(56, 36.8, 58.2, 39, 61, 39);
    fold.lineTo(73, 39);
    fold.closeSubpath();
    // On white glass the fold erases part of the sheet beneath it, so the sheet must be filled
    // first.
    c.fill(fold, tone.isWhiteGlass ? tone.cutout(0.55) : tone.accent());
}

void splitShield(QPainter &painter, const PelkEmblemTone &tone)
{
    PelkFlatCanvas c(painter, tone);
    QPainterPath left = PelkFlatCanvas::path();
    // The halves stop at x 48.7 and 51.3, mirrored about 50, which leaves a gap of 2.6 units.
    left.moveTo(48.7, 23);
    left.lineTo(27, 31.4);
    left.cubicTo(27, 49.4, 33.8, 65.4, 48.7, 76);
    left.closeSubpath();
    c.fill(left, tone.primary());

    QPainterPath right = PelkFlatCanvas::path();
    right.moveTo(51.3, 23);
    right.lineTo(73, 31.4);
    right.cubicTo(73, 49.4, 66.2, 65.4, 51.3, 76);
    right.closeSubpath();
    c.fill(right, tone.mid());
}

} // namespace PelkFlatDraw
