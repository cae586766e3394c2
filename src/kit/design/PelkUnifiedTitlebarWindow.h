#pragma once
// Placed once at the root of a window's content: configures the window it
// ends up in for `mode`, follows its size and full-screen state, and
// publishes the metrics to every item of the window through PelkTitlebar.

#include "PelkTitlebarMetricsStore.h"
#include "PelkTitlebarObserver.h"
#include "PelkUnifiedTitlebarMetrics.h"
#include "PelkUnifiedTitlebarMode.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class PelkUnifiedTitlebarWindow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PelkUnifiedTitlebarModeNS::PelkUnifiedTitlebarMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(double fullscreenLeading READ fullscreenLeading WRITE setFullscreenLeading NOTIFY lengthsChanged)
    Q_PROPERTY(double trafficLightGap READ trafficLightGap WRITE setTrafficLightGap NOTIFY lengthsChanged)
    Q_PROPERTY(PelkUnifiedTitlebarMetrics metrics READ metrics NOTIFY metricsChanged)

public:
    explicit PelkUnifiedTitlebarWindow(QQuickItem *parent = nullptr);
    ~PelkUnifiedTitlebarWindow() override;

    PelkUnifiedTitlebarMode mode() const { return m_observer.mode; }
    void setMode(PelkUnifiedTitlebarMode mode);
    double fullscreenLeading() const { return m_observer.fullscreenLeading; }
    void setFullscreenLeading(double leading);
    double trafficLightGap() const { return m_observer.trafficLightGap; }
    void setTrafficLightGap(double gap);
    PelkUnifiedTitlebarMetrics metrics() const { return m_store.metrics(); }

    PelkTitlebarMetricsStore *store() { return &m_store; }

Q_SIGNALS:
    void modeChanged();
    void lengthsChanged();
    void metricsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void attachTo(QQuickWindow *window);

    PelkTitlebarMetricsStore m_store;
    PelkTitlebarObserver m_observer;
    QPointer<QQuickWindow> m_sceneWindow;
};
