#pragma once
// How much room a window's standard buttons take at the top of its content,
// and where a sidebar may start. A value; the measuring is a pure function of
// the button frames.

#include <QList>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

struct PelkUnifiedTitlebarMetrics {
    Q_GADGET
    QML_VALUE_TYPE(pelkUnifiedTitlebarMetrics)
    Q_PROPERTY(double leadingClearance MEMBER leadingClearance CONSTANT)
    Q_PROPERTY(double trafficLightCenterY MEMBER trafficLightCenterY CONSTANT)
    Q_PROPERTY(double trafficLightBottomY MEMBER trafficLightBottomY CONSTANT)
    Q_PROPERTY(double sidebarTopClearance MEMBER sidebarTopClearance CONSTANT)
    Q_PROPERTY(bool isFullScreen MEMBER isFullScreen CONSTANT)
    Q_PROPERTY(double standardHeight READ headerHeight CONSTANT)

public:
    static constexpr double standardHeight = 52;
    static constexpr double fallbackLeadingClearance = 93;
    static constexpr double fullscreenLeadingMargin = 16;
    static constexpr double trafficLightGap = 14;
    static constexpr double sidebarTrafficLightVerticalGap = 14;

    double leadingClearance = 93;
    double trafficLightCenterY = 26;
    double trafficLightBottomY = 33;
    double sidebarTopClearance = 37;
    bool isFullScreen = false;

    PelkUnifiedTitlebarMetrics() = default;  // what views outside any titled window read
    PelkUnifiedTitlebarMetrics(double leadingClearance, double trafficLightCenterY, double trafficLightBottomY,
                               double sidebarTopClearance, bool isFullScreen)
        : leadingClearance(leadingClearance), trafficLightCenterY(trafficLightCenterY),
          trafficLightBottomY(trafficLightBottomY), sidebarTopClearance(sidebarTopClearance),
          isFullScreen(isFullScreen)
    {
    }

    static PelkUnifiedTitlebarMetrics environmentDefault() { return {}; }

    static PelkUnifiedTitlebarMetrics calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                double trafficLightBottomY, bool isFullScreen,
                                                double fullscreenLeading, double gap, double sidebarVerticalGap);

    // Measures from the frames of the buttons a window shows, in the order
    // close, minimise, zoom, in window coordinates (y down, from the top of
    // the window). Buttons a window lacks or hides are left out of the list.
    static PelkUnifiedTitlebarMetrics measure(const QList<QRectF> &buttonFrames, bool isFullScreen,
                                              double fullscreenLeading, double gap);

    double headerHeight() const { return standardHeight; }

    friend bool operator==(const PelkUnifiedTitlebarMetrics &, const PelkUnifiedTitlebarMetrics &) = default;
};
Q_DECLARE_METATYPE(PelkUnifiedTitlebarMetrics)
