#include "design/PelkBrandMark.h"

#include "design/PelkSuiteMark.h"

PelkBrandMark::PelkBrandMark(QQuickItem *parent) : QQuickItem(parent), m_suiteMark(new PelkSuiteMark(this))
{
    setImplicitSize(m_size, m_size);
    refresh();
}

void PelkBrandMark::setMarkSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    layoutChildren();
}

void PelkBrandMark::setStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    Q_EMIT styleChanged();
    refresh();
}

void PelkBrandMark::setApp(const QString &app)
{
    if (app == m_app)
        return;
    m_app = app;
    Q_EMIT appChanged();
    refresh();
}

QString PelkBrandMark::emblemFor(Style, const QString &)
{
    return {};
}

void PelkBrandMark::refresh()
{
    const QString emblem = emblemFor(m_style, m_app);
    m_suiteMark->setVisible(emblem.isEmpty());
    if (emblem != m_emblemApp) {
        m_emblemApp = emblem;
        Q_EMIT emblemAppChanged();
    }
    layoutChildren();
}

void PelkBrandMark::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutChildren();
}

void PelkBrandMark::layoutChildren()
{
    // size × size, centred in whatever room the item is given.
    const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    m_suiteMark->setPosition(box.topLeft());
    m_suiteMark->setSize(box.size());
}
