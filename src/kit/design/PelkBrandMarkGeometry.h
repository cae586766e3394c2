#pragma once
// The suite's own mark: three eight-point polygons in a 64-unit box (origin
// top-left, y down), lit as one silver surface with a diagonal sheen.

#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

namespace PelkBrandMarkGeometry {

constexpr double viewBoxSize = 64;
using Piece = std::array<QPointF, 8>;

const Piece &topRightPiece();
const Piece &leftPiece();
const Piece &bottomRightPiece();
// Drawing order: later pieces paint over earlier ones.
const std::array<Piece, 3> &allPieces();

// Maps the 64-unit box onto `canvas` (stretching when it is not square) and
// fills each piece with the base shading, then the sheen; both shadings span
// the whole canvas so the pieces read as one lit surface.
void paint(QPainter &painter, const QRectF &canvas);
void paintPieces(QPainter &painter, const QRectF &canvas, const Piece *pieces, size_t count);

// A point of the 64-unit box on `canvas`.
QPointF map(QPointF point, const QRectF &canvas);

} // namespace PelkBrandMarkGeometry
