#pragma once
// The kit's unified header on Linux. Windows keep the window manager's own
// frame and buttons; a window configured with the unifiedHeader mode gives its
// content a 52-pixel header band at the top of the client area, which drags
// the window.

#include "PelkUnifiedTitlebarMetrics.h"
#include "PelkUnifiedTitlebarMode.h"

class QQuickWindow;
class QWindow;

// Marks a window whose header band is the kit's.
inline constexpr const char *pelkUnifiedTitlebarIdentifier = "com.quespoon.unifiedTitlebar";
// The window property that holds the identifier (empty: no kit header).
inline constexpr const char *pelkToolbarIdentifierProperty = "pelkToolbarIdentifier";

// The real top-level window: for a Qt Quick scene rendered into a widget,
// the widget's window rather than the offscreen one.
QWindow *pelkTopLevelWindow(QQuickWindow *window);

// unifiedHeader marks the window as carrying the kit's header; the other mode
// takes the kit's mark away and leaves any other identifier alone. Running it
// again changes nothing.
void pelkConfigureUnifiedTitlebar(QWindow *window, PelkUnifiedTitlebarMode mode);

// Whether the window carries the kit's header.
bool pelkHasUnifiedHeader(const QWindow *window);

// The window's metrics. The window manager draws the buttons outside the
// client area, so there are no buttons to clear: the measurement with no
// buttons, which is the full-screen clearance, for every window.
PelkUnifiedTitlebarMetrics pelkMeasureTitlebarMetrics(const QWindow *window, double fullscreenLeading, double gap);
