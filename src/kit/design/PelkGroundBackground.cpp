/*
 * Paints a window's ground in two layers, a diagonal gradient from the palette and a white glow
 * over it. setProductPalette resolves a name and asks for a repaint when the palette changes;
 * paint passes the item's rectangle to the static paintGround, which needs no item.
 */
#include "design/PelkGroundBackground.h"

#include "design/PelkPalettes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

PelkGroundBackground::PelkGroundBackground(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Promises Qt that paint covers the whole item; the first fill in paintGround spans the full
    // rectangle for that.
    setOpaquePainting(true);
    // A ground never takes clicks; what sits on it does.
    setAcceptedMouseButtons(Qt::NoButton);
}

void PelkGroundBackground::setProductPalette(const QString &name)
{
    const PelkProductPalette palette = PelkPalettes::resolve(name);
    // Compared after resolving, so two names for the same palette cause no repaint.
    if (palette == m_palette)
        return;
    m_palette = palette;
    Q_EMIT productPaletteChanged();
    update();
}

void PelkGroundBackground::paint(QPainter *painter)
{
    paintGround(*painter, boundingRect(), m_palette);
}

void PelkGroundBackground::paintGround(QPainter &painter, const QRectF &rect, PelkProductPalette palette)
{
    const auto stops = palette.groundStops();
    QLinearGradient ground(rect.topLeft(), rect.bottomRight());
    ground.setColorAt(0.0, stops.topLeft);
    ground.setColorAt(0.5, stops.middle);
    ground.setColorAt(1.0, stops.bottomRight);
    painter.fillRect(rect, ground);

    // Position 0 lies at radius 20 and position 1 at 520, so halfway, at 270 pixels, the glow has
    // half its opacity, 0.045.
    QRadialGradient glow(rect.topLeft(), glowEndRadius, rect.topLeft(), glowStartRadius);
    glow.setColorAt(0.0, pelkColor(0xFFFFFF, glowOpacity));
    glow.setColorAt(1.0, pelkColor(0xFFFFFF, 0.0));
    // Pad spread keeps everything beyond the end radius clear.
    glow.setSpread(QGradient::PadSpread);
    painter.fillRect(rect, glow);
}
