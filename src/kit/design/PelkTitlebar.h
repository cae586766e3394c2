#pragma once
// What the views of a window read about its title bar:
//   anchors.leftMargin: PelkTitlebar.metrics.leadingClearance
// Outside a PelkUnifiedTitlebarWindow the metrics are the defaults (leading
// 93, centre 26, bottom 33, sidebar top 37, not full screen).

#include "PelkUnifiedTitlebarMetrics.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQuickItem;
class QQuickWindow;
class QWindow;
class PelkTitlebarMetricsStore;

class PelkTitlebar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PelkTitlebar is an attached property")
    QML_ATTACHED(PelkTitlebar)
    Q_PROPERTY(PelkUnifiedTitlebarMetrics metrics READ metrics NOTIFY metricsChanged)

public:
    explicit PelkTitlebar(QObject *parent = nullptr);
    static PelkTitlebar *qmlAttachedProperties(QObject *object) { return new PelkTitlebar(object); }

    PelkUnifiedTitlebarMetrics metrics() const;

    // A window's store came or went: every attached object re-reads.
    static void storesChanged(QWindow *window);

Q_SIGNALS:
    void metricsChanged();

private:
    void follow(QQuickWindow *window);

    QPointer<QQuickItem> m_item;
    QPointer<PelkTitlebarMetricsStore> m_store;
    QMetaObject::Connection m_storeConnection;
};
