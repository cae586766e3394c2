/*
 * Joins an observer, which measures the window, to a store, which publishes the result. A scene
 * change withdraws the store from the old window, registers it for the new one and points the
 * observer at the top-level window. New metrics reach the store through the callback, and its
 * change signal is passed on as this item's own.
 */
#include "PelkUnifiedTitlebarWindow.h"

#include "PelkWindowChrome.h"

#include <QQuickWindow>

PelkUnifiedTitlebarWindow::PelkUnifiedTitlebarWindow(QQuickItem *parent) : QQuickItem(parent)
{
    connect(&m_store, &PelkTitlebarMetricsStore::metricsChanged, this, &PelkUnifiedTitlebarWindow::metricsChanged);
    m_observer.onMetricsChange = [this](const PelkUnifiedTitlebarMetrics &metrics) { m_store.setMetrics(metrics); };
}

PelkUnifiedTitlebarWindow::~PelkUnifiedTitlebarWindow()
{
    // Another item may have registered its store for this window since, so the entry is removed
    // only while it is still this one's.
    if (m_sceneWindow && PelkTitlebarMetricsStore::forWindow(m_sceneWindow) == &m_store)
        PelkTitlebarMetricsStore::setForWindow(m_sceneWindow, nullptr);
}

void PelkUnifiedTitlebarWindow::setMode(PelkUnifiedTitlebarMode mode)
{
    if (m_observer.mode == mode)
        return;
    // Only stored here: the observer applies the mode when it attaches to a window, so the current
    // one keeps its configuration.
    m_observer.mode = mode;
    Q_EMIT modeChanged();
}

void PelkUnifiedTitlebarWindow::setFullscreenLeading(double leading)
{
    if (m_observer.fullscreenLeading == leading)
        return;
    m_observer.fullscreenLeading = leading;
    Q_EMIT lengthsChanged();
    m_observer.report();
}

void PelkUnifiedTitlebarWindow::setTrafficLightGap(double gap)
{
    if (m_observer.trafficLightGap == gap)
        return;
    m_observer.trafficLightGap = gap;
    Q_EMIT lengthsChanged();
    m_observer.report();
}

void PelkUnifiedTitlebarWindow::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        attachTo(value.window);
    QQuickItem::itemChange(change, value);
}

void PelkUnifiedTitlebarWindow::attachTo(QQuickWindow *window)
{
    if (m_sceneWindow && PelkTitlebarMetricsStore::forWindow(m_sceneWindow) == &m_store)
        PelkTitlebarMetricsStore::setForWindow(m_sceneWindow, nullptr);
    m_sceneWindow = window;
    // Registered under the scene's window, because attached items look up the window they are in;
    // the observer needs the top-level one, which can differ.
    if (window)
        PelkTitlebarMetricsStore::setForWindow(window, &m_store);
    m_observer.attach(pelkTopLevelWindow(window));
}
