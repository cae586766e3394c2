/*
 * Paints the brand mark across the item's bounding rectangle, with smoothed edges and without
 * taking mouse buttons.
 */
#include "design/PelkSuiteMark.h"

#include "design/PelkBrandMarkGeometry.h"

#include <QPainter>

PelkSuiteMark::PelkSuiteMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void PelkSuiteMark::paint(QPainter *painter)
{
    PelkBrandMarkGeometry::paint(*painter, boundingRect());
}
