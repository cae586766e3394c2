/*
 * Probes for an X server by opening a connection and closing it at once.
 */
#include "desktop/PelkX11Display.h"

#include <xcb/xcb.h>

namespace PelkX11Display {

bool isReachable(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    // xcb_connect reports failure through the connection's error state, and even a failed
    // connection must be disconnected.
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return ok;
}

} // namespace PelkX11Display
