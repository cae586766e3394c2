/*
 * Watches one window and hands its measured metrics to a callback when they change. attach
 * configures the window, listens for state and size changes and reports at once. A result counts
 * as reported even with no callback set, so the callback has to be in place before attach.
 */
#include "PelkTitlebarObserver.h"

#include "PelkWindowChrome.h"

#include <QTimer>

PelkTitlebarObserver::PelkTitlebarObserver(QObject *parent) : QObject(parent) {}

PelkTitlebarObserver::~PelkTitlebarObserver()
{
    removeObservers();
}

void PelkTitlebarObserver::attach(QWindow *window)
{
    if (m_window) {
        if (!window) {
            removeObservers();
            // The last reported metrics are kept, so a later window that measures the same reports
            // nothing.
            m_window = nullptr;
            return;
        }
        if (window == m_window) {
            // The mode reaches a window only when it is attached anew.
            report();
            return;
        }
    } else if (!window) {
        report();
        return;
    }
    removeObservers();
    m_window = window;
    pelkConfigureUnifiedTitlebar(window, mode);
    // Queued below, so measuring runs from the event loop and not inside the window's own signal.
    // A resize in both directions calls report twice, and the equality check drops the repeat.
    const auto later = [this] { report(); };
    m_observers << connect(window, &QWindow::windowStateChanged, this, later, Qt::QueuedConnection)
                << connect(window, &QWindow::widthChanged, this, later, Qt::QueuedConnection)
                << connect(window, &QWindow::heightChanged, this, later, Qt::QueuedConnection);
    report();
    QTimer::singleShot(0, this, [this] { report(); });
}

void PelkTitlebarObserver::report()
{
    if (!m_window)
        return;
    const PelkUnifiedTitlebarMetrics metrics = pelkMeasureTitlebarMetrics(m_window, fullscreenLeading, trafficLightGap);
    if (m_lastReported && *m_lastReported == metrics)
        return;
    m_lastReported = metrics;
    if (onMetricsChange)
        onMetricsChange(metrics);
}

void PelkTitlebarObserver::removeObservers()
{
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}
