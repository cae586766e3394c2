#pragma once
// The metrics a window's views read; written only when they really change,
// so views re-render only on real changes.

#include "PelkUnifiedTitlebarMetrics.h"

#include <QObject>

class QWindow;

class PelkTitlebarMetricsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(PelkUnifiedTitlebarMetrics metrics READ metrics NOTIFY metricsChanged)

public:
    explicit PelkTitlebarMetricsStore(PelkUnifiedTitlebarMetrics initial = {}, QObject *parent = nullptr)
        : QObject(parent), m_metrics(initial)
    {
    }

    PelkUnifiedTitlebarMetrics metrics() const { return m_metrics; }
    void setMetrics(const PelkUnifiedTitlebarMetrics &metrics)
    {
        if (metrics == m_metrics)
            return;
        m_metrics = metrics;
        Q_EMIT metricsChanged();
    }

    // The store of the window `window` belongs to; none outside a window that
    // publishes metrics.
    static PelkTitlebarMetricsStore *forWindow(const QWindow *window);
    static void setForWindow(QWindow *window, PelkTitlebarMetricsStore *store);

Q_SIGNALS:
    void metricsChanged();

private:
    PelkUnifiedTitlebarMetrics m_metrics;
};
