/*
 * Keeps one ready-made emblem picture in step with the item's properties and draws it centred.
 * Each setter ignores an equal value, otherwise stores it, lets refresh() rebuild the picture and
 * only then emits its signal, so a handler already sees the new picture. paint() does no emblem
 * rendering of its own.
 */
#include "PelkAppEmblem.h"

#include "PelkEmblemRenderer.h"

#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>

Q_LOGGING_CATEGORY(lcEmblem, "pelk.emblem")

PelkAppEmblem::PelkAppEmblem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(m_size);
    setImplicitHeight(m_size);
    // The picture depends on m_size and not on the item's geometry, so a resize needs a repaint
    // but no refresh().
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void PelkAppEmblem::setApp(const QString &app)
{
    if (app == m_app)
        return;
    m_app = app;
    m_identity = PelkAppIdentity::fromRaw(app);
    if (!m_identity && !app.isEmpty())
        qCWarning(lcEmblem) << "PelkAppEmblem: no suite identity has the raw value" << app;
    refresh();
    Q_EMIT appChanged();
}

void PelkAppEmblem::setEmblemSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    setImplicitWidth(std::max(size, qreal(0)));
    setImplicitHeight(std::max(size, qreal(0)));
    refresh();
    Q_EMIT sizeChanged();
}

void PelkAppEmblem::setAsTemplate(bool asTemplate)
{
    if (asTemplate == m_asTemplate)
        return;
    m_asTemplate = asTemplate;
    refresh();
    Q_EMIT asTemplateChanged();
}

void PelkAppEmblem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    refresh();
    Q_EMIT colorChanged();
}

void PelkAppEmblem::refresh()
{
    // Cleared first, so an unknown identity or a size of zero or less leaves a null picture and
    // paint() draws nothing.
    m_display = {};
    if (m_identity && m_size > 0) {
        const PelkEmblemImage emblem = PelkEmblemRenderer::image(*m_identity, m_size, 2, m_asTemplate);
        m_display = emblem.image;
        if (m_asTemplate && !m_display.isNull()) {
            // The silhouette keeps the emblem's alpha in the tint colour.
            QImage tinted = m_display.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&tinted);
            // SourceIn scales the fill by the alpha already in the image, so transparent areas
            // stay transparent and soft edges stay soft.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(tinted.rect(), m_color);
            p.end();
            m_display = tinted;
        }
    }
    update();
}

QImage PelkAppEmblem::displayImage() const
{
    return m_display;
}

QRectF PelkAppEmblem::targetRect() const
{
    // A size of 32 in a 100 x 20 item gives side 20 at (40, 0); a negative size gives side 0.
    const qreal side = std::max(qreal(0), std::min({m_size, width(), height()}));
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void PelkAppEmblem::paint(QPainter *painter)
{
    if (m_display.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawImage(targetRect(), m_display, QRectF(m_display.rect()));
}
