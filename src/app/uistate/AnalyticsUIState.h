#pragma once
// The analytics tab's own state. Created with the tab, so the heatmap is
// open again every time the tab is shown.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AnalyticsUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isHeatmapExpanded READ isHeatmapExpanded WRITE setHeatmapExpanded NOTIFY isHeatmapExpandedChanged)

public:
    explicit AnalyticsUIState(QObject *parent = nullptr) : QObject(parent) {}

    bool isHeatmapExpanded() const { return m_isHeatmapExpanded; }
    void setHeatmapExpanded(bool value)
    {
        if (value == m_isHeatmapExpanded)
            return;
        m_isHeatmapExpanded = value;
        Q_EMIT isHeatmapExpandedChanged();
    }

Q_SIGNALS:
    void isHeatmapExpandedChanged();

private:
    bool m_isHeatmapExpanded = true;
};
