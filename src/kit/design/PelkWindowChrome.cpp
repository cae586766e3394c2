/*
 * Finds the window that really shows a Qt Quick scene, marks it with a dynamic property for the
 * unified header, and works out its title-bar metrics.
 */
#include "PelkWindowChrome.h"

#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QVariant>

QWindow *pelkTopLevelWindow(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    // Yields a window when the scene is drawn through a render control; otherwise the scene's own
    // window is used.
    if (QWindow *rendered = QQuickRenderControl::renderWindowFor(window))
        return rendered;
    return window;
}

void pelkConfigureUnifiedTitlebar(QWindow *window, PelkUnifiedTitlebarMode mode)
{
    if (!window)
        return;
    switch (mode) {
    case PelkUnifiedTitlebarMode::unifiedHeader:
        window->setProperty(pelkToolbarIdentifierProperty, QString::fromLatin1(pelkUnifiedTitlebarIdentifier));
        break;
    case PelkUnifiedTitlebarMode::fullHeightSidebar:
        // Clears the property only while it holds this identifier, leaving other values alone. An
        // invalid QVariant removes a dynamic property.
        if (pelkHasUnifiedHeader(window))
            window->setProperty(pelkToolbarIdentifierProperty, QVariant());
        break;
    }
}

bool pelkHasUnifiedHeader(const QWindow *window)
{
    return window && window->property(pelkToolbarIdentifierProperty).toString() == QLatin1String(pelkUnifiedTitlebarIdentifier);
}

PelkUnifiedTitlebarMetrics pelkMeasureTitlebarMetrics(const QWindow *window, double fullscreenLeading, double gap)
{
    // Uses the full-screen figures in every state, so the leading clearance is fullscreenLeading
    // and the bottom 0; the flag alone then follows the window's real state, false for a null
    // window.
    PelkUnifiedTitlebarMetrics metrics = PelkUnifiedTitlebarMetrics::measure({}, true, fullscreenLeading, gap);
    metrics.isFullScreen = window && (window->windowStates() & Qt::WindowFullScreen);
    return metrics;
}
