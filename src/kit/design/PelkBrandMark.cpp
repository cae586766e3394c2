/*
 * Shows one of two child items, the suite mark or an application emblem, in a centred square. A
 * new style or app goes through refresh, which resolves the emblem's identity, switches the
 * visible child and lays both out; a new size only lays them out again. An empty identity stands
 * for the suite mark throughout.
 */
#include "design/PelkBrandMark.h"

#include "design/PelkSuiteMark.h"
#include "emblems/PelkAppEmblem.h"

PelkBrandMark::PelkBrandMark(QQuickItem *parent)
    : QQuickItem(parent), m_suiteMark(new PelkSuiteMark(this)), m_emblem(new PelkAppEmblem(this))
{
    // The emblem shows in its own colours.
    m_emblem->setAsTemplate(false);
    // Both children must exist by now: a new implicit size can call geometryChange, which places
    // them.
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
    // An item with an explicit width and height keeps its geometry when its implicit size changes,
    // so the children are placed here as well.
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

QString PelkBrandMark::emblemFor(Style style, const QString &app)
{
    // Resolving the running program reads its bundle; only CurrentApp needs it.
    return emblemFor(style, app, style == CurrentApp ? PelkAppIdentity::current() : std::nullopt);
}

QString PelkBrandMark::emblemFor(Style style, const QString &app, const std::optional<PelkAppIdentity> &running)
{
    switch (style) {
    case App:
        if (const auto identity = PelkAppIdentity::fromRaw(app))
            return identity->rawValue();
        return {};
    case CurrentApp:
        return running ? running->rawValue() : QString();
    case QuespoSuite:
        break;
    }
    return {};
}

void PelkBrandMark::refresh()
{
    const QString emblem = emblemFor(m_style, m_app);
    m_suiteMark->setVisible(emblem.isEmpty());
    m_emblem->setVisible(!emblem.isEmpty());
    m_emblem->setApp(emblem);
    // A new app set under CurrentApp leaves the emblem as it was, and then no change is told.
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

// In a 40 × 30 item a mark of 22 sits at (9, 4); in a 16 × 16 one it starts at (-3, -3) and
// overhangs evenly.
void PelkBrandMark::layoutChildren()
{
    // size × size, centred in whatever room the item is given.
    const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    m_suiteMark->setPosition(box.topLeft());
    m_suiteMark->setSize(box.size());
    m_emblem->setEmblemSize(m_size);
    m_emblem->setPosition(box.topLeft());
    m_emblem->setSize(box.size());
}
