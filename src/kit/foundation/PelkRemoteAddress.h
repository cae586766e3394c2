#pragma once
// Which addresses taken from the environment, settings or a server may be
// sent credentials or data: absolute https with a host, or plain http only
// to this machine's loopback (127.0.0.0/8, ::1, localhost), where nothing
// crosses a network.

#include <QUrl>

namespace PelkRemoteAddress {

bool isSafeRemoteURL(const QUrl &url);
// The host is "localhost" or a loopback address, whatever the scheme.
bool isLoopbackHost(const QUrl &url);

} // namespace PelkRemoteAddress
