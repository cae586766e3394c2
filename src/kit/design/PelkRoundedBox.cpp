#include "design/PelkRoundedBox.h"

#include <QJSEngine>
#include <QPainter>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>

namespace {

// Paints the box onto the software renderer's own painter while the frame is
// drawn. The renderer hands it the region being redrawn (the damaged part of
// the window, cut by the clips of the items above it), so a box that spans
// thousands of rows paints only the rows on screen.
class BoxNode final : public QSGRenderNode {
public:
    explicit BoxNode(QQuickWindow *window) : m_window(window) {}

    void setLooks(const PelkRoundedBox::Looks &looks) { m_looks = looks; }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), m_looks.size); }

    void render(const RenderState *state) override
    {
        QSGRendererInterface *renderer = m_window->rendererInterface();
        auto *painter =
            static_cast<QPainter *>(renderer->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The region is in the scene's coordinates: set before the box's own.
        // It is already cut to the clips of the items above (a list's, a
        // scrolled sidebar's); an empty one means the box lies wholly
        // outside them, or outside what is redrawn, not "no clip".
        if (const QRegion *clip = state->clipRegion()) {
            if (clip->isEmpty())
                return;
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        }
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        PelkRoundedBox::paintBox(*painter, m_looks);
    }

private:
    QQuickWindow *m_window;
    PelkRoundedBox::Looks m_looks;
};

// The Rectangle a box hands its looks to on a GPU, compiled once per engine.
QQmlComponent *rectangleComponent(QQmlEngine *engine)
{
    static const QString name = QStringLiteral("PelkRoundedBox.rectangle");
    if (auto *known = engine->findChild<QQmlComponent *>(name, Qt::FindDirectChildrenOnly))
        return known;
    auto *component = new QQmlComponent(engine, engine);
    component->setObjectName(name);
    component->setData(QByteArrayLiteral("import QtQuick\nRectangle { z: -1 }\n"), QUrl());
    return component;
}

} // namespace

void PelkRoundedBoxBorder::setWidth(qreal width)
{
    width = std::max<qreal>(0, width);
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    Q_EMIT changed();
}

void PelkRoundedBoxBorder::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
}

PelkRoundedBox::PelkRoundedBox(QQuickItem *parent) : QQuickItem(parent)
{
    setAntialiasing(true);
    connect(&m_border, &PelkRoundedBoxBorder::changed, this, &PelkRoundedBox::changed);
    changed();
}

void PelkRoundedBox::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    // A resize changes the shape only, never the looks handed on.
    if (m_rectangle)
        m_rectangle->setSize(size());
    else if (m_paintsItself)
        update();
}

void PelkRoundedBox::changed()
{
    if (!m_paintsItself) {
        passToRectangle();
        return;
    }
    // A box with nothing to show (a highlight waiting for its drag, say) is
    // left out of the frame altogether.
    setFlag(ItemHasContents,
            m_color.alpha() != 0 || m_gradient || (m_border.color().alpha() != 0 && m_border.width() > 0));
    update();
}

void PelkRoundedBox::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    changed();
}

void PelkRoundedBox::setGradient(QObject *gradient)
{
    if (gradient == m_gradient)
        return;
    if (m_gradient)
        disconnect(m_gradient, nullptr, this, nullptr);
    m_gradient = gradient;
    // A Gradient says when a stop's place or colour moved.
    if (gradient && gradient->metaObject()->indexOfSignal("updated()") >= 0)
        connect(gradient, SIGNAL(updated()), this, SLOT(update()));
    Q_EMIT gradientChanged();
    changed();
}

PelkRoundedBox::Looks PelkRoundedBox::looks() const
{
    Looks looks{size(), m_radius, m_color, {}, Qt::Vertical, m_border.width(), m_border.color()};
    if (!m_gradient)
        return looks;
    const QQmlListReference stops(m_gradient, "stops");
    for (qsizetype i = 0; i < stops.count(); ++i) {
        const QObject *stop = stops.at(i);
        looks.stops.append({stop->property("position").toReal(), stop->property("color").value<QColor>()});
    }
    std::sort(looks.stops.begin(), looks.stops.end(),
              [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    if (m_gradient->property("orientation").toInt() == Qt::Horizontal)
        looks.orientation = Qt::Horizontal;
    return looks;
}

void PelkRoundedBox::setRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    changed();
}

void PelkRoundedBox::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || !data.window)
        return;
    // The window's renderer is known before its scene graph starts; the
    // process-wide answer is not until then.
    m_paintsItself = data.window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (m_paintsItself)
        delete m_rectangle;
    else if (!m_rectangle)
        makeRectangle();
    setFlag(ItemHasContents, false);
    changed();
}

void PelkRoundedBox::makeRectangle()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    QQmlComponent *component = rectangleComponent(engine);
    auto *rectangle = qobject_cast<QQuickItem *>(component->create(qmlContext(this)));
    if (!rectangle) {
        qWarning("PelkRoundedBox: %s", qPrintable(component->errorString()));
        return;
    }
    rectangle->setParent(this);
    rectangle->setParentItem(this);
    m_rectangle = rectangle;
}

void PelkRoundedBox::passToRectangle()
{
    if (!m_rectangle)
        return;
    m_rectangle->setSize(size());
    m_rectangle->setProperty("color", m_color);
    m_rectangle->setProperty("radius", m_radius);
    if (QJSEngine *engine = qjsEngine(this))
        m_rectangle->setProperty("gradient", QVariant::fromValue(m_gradient ? engine->newQObject(m_gradient)
                                                                            : QJSValue(QJSValue::UndefinedValue)));
    if (auto *border = m_rectangle->property("border").value<QObject *>()) {
        border->setProperty("width", m_border.width());
        border->setProperty("color", m_border.color());
    }
}

QSGNode *PelkRoundedBox::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (!m_paintsItself || !window()) {
        delete oldNode;
        return nullptr;
    }
    auto *node = static_cast<BoxNode *>(oldNode);
    if (!node)
        node = new BoxNode(window());
    node->setLooks(looks());
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

void PelkRoundedBox::paintBox(QPainter &painter, const Looks &looks)
{
    if (looks.size.isEmpty())
        return;
    const qreal shortest = std::min(looks.size.width(), looks.size.height());
    const qreal outerRadius = std::min(looks.radius, shortest / 2);
    // As a Rectangle: the border lies inside the box, a transparent one is none.
    const qreal border = looks.borderColor.alpha() == 0 ? 0 : std::min(looks.borderWidth, shortest / 2);
    const QRectF outer(QPointF(0, 0), looks.size);
    const QRectF inner = outer.adjusted(border, border, -border, -border);
    const qreal innerRadius = std::max<qreal>(0, outerRadius - border);

    QPainterPath outerPath;
    outerPath.addRoundedRect(outer, outerRadius, outerRadius);
    QPainterPath innerPath;
    if (!inner.isEmpty())
        innerPath.addRoundedRect(inner, innerRadius, innerRadius);

    QBrush fill(looks.fill);
    bool fillShows = looks.fill.alpha() != 0;
    if (!looks.stops.isEmpty()) {
        QLinearGradient gradient(outer.topLeft(),
                                 looks.orientation == Qt::Vertical ? outer.bottomLeft() : outer.topRight());
        gradient.setStops(looks.stops);
        fill = QBrush(gradient);
        fillShows = true;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (border <= 0) {
        if (fillShows)
            painter.fillPath(outerPath, fill);
    } else {
        QPainterPath ring = outerPath;
        ring.addPath(innerPath);
        ring.setFillRule(Qt::OddEvenFill);
        if (looks.borderColor.alpha() == 255) {
            // An opaque border covers the fill wholly where it lies, so the
            // fill goes under the whole box and the pixels the two share
            // along the border's inner edge are the border over the fill,
            // never the ground showing between two partial coverages.
            if (fillShows)
                painter.fillPath(outerPath, fill);
            painter.fillPath(ring, looks.borderColor);
        } else {
            // A translucent border shows the ground through it, as a
            // Rectangle's does, so it and the fill stay side by side.
            painter.fillPath(ring, looks.borderColor);
            if (fillShows && !inner.isEmpty())
                painter.fillPath(innerPath, fill);
        }
    }
    painter.restore();
}
