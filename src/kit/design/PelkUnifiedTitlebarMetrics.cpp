/*
 * Computes title-bar clearances from button frames. measure reduces the frames to a right edge, a
 * bottom and a centre line, which stay zero when no frame is usable; calculate puts fixed numbers
 * in place of zeros and adds the gaps. Full screen ignores the frames altogether.
 */
#include "PelkUnifiedTitlebarMetrics.h"

#include <algorithm>
#include <cmath>

PelkUnifiedTitlebarMetrics PelkUnifiedTitlebarMetrics::calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                                 double trafficLightBottomY, bool isFullScreen,
                                                                 double fullscreenLeading, double gap,
                                                                 double sidebarVerticalGap)
{
    if (isFullScreen)
        return {fullscreenLeading, 26, 0, fullscreenLeading, true};
    // Rounded up to a whole number: a right edge of 78.5 with a gap of 14 gives 92.5, hence 93.
    const double leading = trafficLightMaxX > 0 ? std::ceil(trafficLightMaxX + gap) : fallbackLeadingClearance;
    const double center = trafficLightCenterY > 0 ? trafficLightCenterY : 26;
    // The measuring fallback for the bottom is 23, not the environment's 33.
    const double bottom = trafficLightBottomY > 0 ? trafficLightBottomY : 23;
    // With no buttons and the usual gap of 14, the sidebar starts at 23 + 14 = 37, the same as the
    // default metrics.
    return {leading, center, bottom, std::ceil(bottom + sidebarVerticalGap), false};
}

PelkUnifiedTitlebarMetrics PelkUnifiedTitlebarMetrics::measure(const QList<QRectF> &buttonFrames, bool isFullScreen,
                                                               double fullscreenLeading, double gap)
{
    if (isFullScreen)
        return calculate(0, 0, 0, true, fullscreenLeading, gap, sidebarTrafficLightVerticalGap);
    double maxX = 0, maxBottom = 0, center = 0;
    for (const QRectF &frame : buttonFrames) {
        // Without this skip, an empty frame at the end of the list would decide the centre line.
        if (frame.width() <= 0 || frame.height() <= 0)
            continue;
        maxX = std::max(maxX, frame.right());
        maxBottom = std::max(maxBottom, frame.bottom());
        center = frame.center().y();  // the last button that counts decides
    }
    return calculate(maxX, center, maxBottom, false, fullscreenLeading, gap, sidebarTrafficLightVerticalGap);
}
