#pragma once
// Follows one window at a time: configures it for its mode when attached, and
// reports its metrics whenever they may have moved (full screen, resize),
// once right away and once more on the next turn of the event loop. Equal
// results are not reported again.

#include "PelkUnifiedTitlebarMetrics.h"
#include "PelkUnifiedTitlebarMode.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <optional>

class PelkTitlebarObserver : public QObject {
    Q_OBJECT

public:
    explicit PelkTitlebarObserver(QObject *parent = nullptr);
    ~PelkTitlebarObserver() override;

    PelkUnifiedTitlebarMode mode = PelkUnifiedTitlebarMode::unifiedHeader;
    double fullscreenLeading = PelkUnifiedTitlebarMetrics::fullscreenLeadingMargin;
    double trafficLightGap = PelkUnifiedTitlebarMetrics::trafficLightGap;
    std::function<void(const PelkUnifiedTitlebarMetrics &)> onMetricsChange;

    // `window` may be null (the view left its window).
    void attach(QWindow *window);
    void report();

    QWindow *observedWindow() const { return m_window; }

private:
    void removeObservers();

    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_observers;
    std::optional<PelkUnifiedTitlebarMetrics> m_lastReported;
};
