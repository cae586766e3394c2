/*
 * Draws a blurred rounded rectangle into an image and keeps that image until something it depends
 * on changes. Setters and size changes go through invalidate(), which drops the cache and asks for
 * a repaint; paint() then calls render() again. render() fills the shape into an alpha mask, blurs
 * the mask and tints it with the colour.
 */
#include "design/PelkSoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal box-blur pass over an 8-bit alpha plane, writing transposed
// so that the next pass blurs the other axis.
void boxBlurTransposed(const std::vector<int> &in, std::vector<int> &out, int width, int height, int radius)
{
    const int window = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        const int *row = in.data() + size_t(y) * size_t(width);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += row[std::clamp(i, 0, width - 1)];
        for (int x = 0; x < width; ++x) {
            out[size_t(x) * size_t(height) + size_t(y)] = sum / window;
            // Sliding the window by one adds the sample entering on the right and removes the one
            // leaving on the left, so the cost per pixel does not grow with the radius. Indexes
            // past either end repeat the edge sample.
            sum += row[std::min(x + radius + 1, width - 1)] - row[std::max(x - radius, 0)];
        }
    }
}

} // namespace

PelkSoftShadow::PelkSoftShadow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &QQuickItem::widthChanged, this, &PelkSoftShadow::invalidate);
    connect(this, &QQuickItem::heightChanged, this, &PelkSoftShadow::invalidate);
}

void PelkSoftShadow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    invalidate();
}

void PelkSoftShadow::setBlurRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_blurRadius))
        return;
    // A negative radius becomes zero, since render() would otherwise grow the shape beyond the
    // image.
    m_blurRadius = std::max<qreal>(0, radius);
    Q_EMIT blurRadiusChanged();
    invalidate();
}

void PelkSoftShadow::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = std::max<qreal>(0, radius);
    Q_EMIT cornerRadiusChanged();
    invalidate();
}

void PelkSoftShadow::invalidate()
{
    m_cache = QImage();
    update();
}

QImage PelkSoftShadow::render(QSize size, qreal cornerRadius, qreal blurRadius, const QColor &color)
{
    if (size.isEmpty())
        return {};
    const int width = size.width();
    const int height = size.height();
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(blurRadius, blurRadius, -blurRadius, -blurRadius);
        // Nothing is left to fill when a side is no longer than twice the blur radius: 20 wide
        // with a blur of 12 leaves 20 - 24 = -4, and the image stays transparent.
        if (shape.isValid()) {
            QPainterPath path;
            const qreal r = std::min({cornerRadius, shape.width() / 2, shape.height() / 2});
            path.addRoundedRect(shape, r, r);
            p.fillPath(path, Qt::black);
        }
    }
    std::vector<int> a(size_t(width) * size_t(height));
    std::vector<int> b(a.size());
    for (int y = 0; y < height; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            a[size_t(y) * size_t(width) + size_t(x)] = line[x];
    }
    // Three box passes per axis approximate a Gaussian whose reach is the blur radius.
    const int box = std::max(1, int(std::lround(blurRadius / 3.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurTransposed(a, b, width, height, box);
        // Width and height are swapped because the input is transposed; this call turns the plane
        // upright again in a. With the default blur of 12 the box is 4, so three passes reach 12
        // pixels.
        boxBlurTransposed(b, a, height, width, box);
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgba();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int coverage = a[size_t(y) * size_t(width) + size_t(x)];
            // Coverage scales the colour's own alpha: 89 at coverage 128 gives 89 * 128 / 255 =
            // 44.
            const int alpha = qAlpha(base) * coverage / 255;
            line[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), alpha));
        }
    }
    return out;
}

void PelkSoftShadow::paint(QPainter *painter)
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    // A dropped cache has size 0 by 0, so any visible size renders anew. Colour and radii are not
    // compared here, which is why their setters must call invalidate().
    if (m_cache.size() != size)
        m_cache = render(size, m_cornerRadius, m_blurRadius, m_color);
    if (!m_cache.isNull())
        painter->drawImage(QPointF(0, 0), m_cache);
}
