/*
 * Gives each attached object the metrics of the store registered for its item's window, or the
 * defaults when there is none. A shared list of live objects lets storesChanged find those in one
 * window, and follow then moves the connection from the old store to the new one.
 */
#include "PelkTitlebar.h"

#include "PelkTitlebarMetricsStore.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
QList<QPointer<PelkTitlebar>> &attachedObjects()
{
    static QList<QPointer<PelkTitlebar>> all;
    return all;
}
} // namespace

PelkTitlebar::PelkTitlebar(QObject *parent) : QObject(parent), m_item(qobject_cast<QQuickItem *>(parent))
{
    // Entries of destroyed objects turn null by themselves and are swept out here, so no
    // destructor has to unregister.
    attachedObjects().removeAll(nullptr);
    attachedObjects().append(this);
    if (m_item) {
        connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { follow(window); });
        follow(m_item->window());
    }
}

PelkUnifiedTitlebarMetrics PelkTitlebar::metrics() const
{
    return m_store ? m_store->metrics() : PelkUnifiedTitlebarMetrics::environmentDefault();
}

void PelkTitlebar::storesChanged(QWindow *window)
{
    attachedObjects().removeAll(nullptr);
    for (const QPointer<PelkTitlebar> &attached : std::as_const(attachedObjects())) {
        if (attached && attached->m_item && attached->m_item->window() == window)
            attached->follow(attached->m_item->window());
    }
}

void PelkTitlebar::follow(QQuickWindow *window)
{
    PelkTitlebarMetricsStore *store = PelkTitlebarMetricsStore::forWindow(window);
    if (store == m_store)
        return;
    // Read before the swap, so that moving between stores with equal metrics emits nothing.
    const PelkUnifiedTitlebarMetrics before = metrics();
    disconnect(m_storeConnection);
    m_store = store;
    if (store)
        m_storeConnection = connect(store, &PelkTitlebarMetricsStore::metricsChanged, this, &PelkTitlebar::metricsChanged);
    if (metrics() != before)
        Q_EMIT metricsChanged();
}
