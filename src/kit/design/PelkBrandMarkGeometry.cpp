/*
 * Holds the mark's outline as three fixed polygons and paints them at any size. paint hands them
 * all to paintPieces, which takes each corner through map and fills every shape twice, with
 * gradients laid over the whole canvas. The shapes are function-local statics built on first use,
 * so allPieces can copy them whatever is called first.
 */
#include "design/PelkBrandMarkGeometry.h"

#include "design/PelkProductPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace PelkBrandMarkGeometry {

// A folded ribbon: a tall left stroke, a hooked top-right wing and a tail
// that runs out to the bottom-right corner.
const Piece &topRightPiece()
{
    // Corners are listed in the order the outline joins them. In all three pieces they stay
    // between 6 and 58 on both axes, which leaves a margin of 6 units round the mark.
    static const Piece piece = {QPointF(24, 6), QPointF(48, 6), QPointF(58, 16), QPointF(58, 34),
                                QPointF(48, 34), QPointF(48, 20), QPointF(42, 15), QPointF(24, 15)};
    return piece;
}

const Piece &leftPiece()
{
    static const Piece piece = {QPointF(6, 16), QPointF(16, 6), QPointF(22, 6), QPointF(22, 44),
                                QPointF(32, 54), QPointF(24, 58), QPointF(16, 58), QPointF(6, 48)};
    return piece;
}

const Piece &bottomRightPiece()
{
    static const Piece piece = {QPointF(28, 26), QPointF(38, 26), QPointF(44, 32), QPointF(44, 44),
                                QPointF(58, 58), QPointF(46, 58), QPointF(35, 47), QPointF(28, 40)};
    return piece;
}

const std::array<Piece, 3> &allPieces()
{
    static const std::array<Piece, 3> pieces = {topRightPiece(), leftPiece(), bottomRightPiece()};
    return pieces;
}

// On a canvas 128 wide and 64 high whose left edge is at 10 and top at 0, the point (32, 16) lands
// on (74, 16).
QPointF map(QPointF point, const QRectF &canvas)
{
    return QPointF(canvas.left() + point.x() * canvas.width() / viewBoxSize,
                   canvas.top() + point.y() * canvas.height() / viewBoxSize);
}

// `pieces` must point to at least `count` pieces in a row.
void paintPieces(QPainter &painter, const QRectF &canvas, const Piece *pieces, size_t count)
{
    QLinearGradient base(canvas.topLeft(), canvas.bottomRight());
    base.setColorAt(0.0, pelkColor(0xFFFFFF));
    base.setColorAt(0.55, QColor(238, 241, 246));
    base.setColorAt(1.0, QColor(195, 202, 216));

    // The sheen runs across the base shading, from bottom left to top right. It adds nothing up to
    // 0.3, peaks at 0.5 and is gone again from 0.7, which leaves a band of light through the
    // centre.
    QLinearGradient sheen(canvas.bottomLeft(), canvas.topRight());
    sheen.setColorAt(0.0, pelkColor(0xFFFFFF, 0));
    sheen.setColorAt(0.3, pelkColor(0xFFFFFF, 0));
    sheen.setColorAt(0.5, pelkColor(0xFFFFFF, 0.55));
    sheen.setColorAt(0.7, pelkColor(0xFFFFFF, 0));
    sheen.setColorAt(1.0, pelkColor(0xFFFFFF, 0));

    // The render hint and the missing pen must not leak into what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < count; ++i) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(map(pieces[i][0], canvas));
        for (size_t p = 1; p < pieces[i].size(); ++p)
            path.lineTo(map(pieces[i][p], canvas));
        path.closeSubpath();
        painter.fillPath(path, base);
        painter.fillPath(path, sheen);
    }
    painter.restore();
}

void paint(QPainter &painter, const QRectF &canvas)
{
    paintPieces(painter, canvas, allPieces().data(), allPieces().size());
}

} // namespace PelkBrandMarkGeometry
