#include "PelkFirstClickHostingView.h"

PelkFirstClickHostingView::PelkFirstClickHostingView(QQuickItem *parent) : QQuickItem(parent) {}

// The host owns its content (a replaced one is deleted too): it is only a
// visual child, which QQuickItem does not delete.
PelkFirstClickHostingView::~PelkFirstClickHostingView()
{
    delete m_content.data();
}

void PelkFirstClickHostingView::setContent(QQuickItem *content)
{
    if (m_content == content)
        return;
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParentItem(this);
        content->setPosition({0, 0});
        content->setSize(size());
    }
}

bool PelkFirstClickHostingView::isInside(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (qobject_cast<const PelkFirstClickHostingView *>(at))
            return true;
    }
    return false;
}

void PelkFirstClickHostingView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_content)
        m_content->setSize(newGeometry.size());
}
