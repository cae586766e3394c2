/*
 * Decides from the URL's text alone, first by scheme and then, for plain http, by host.
 */
#include "PelkRemoteAddress.h"

#include <QHostAddress>

namespace PelkRemoteAddress {

bool isSafeRemoteURL(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    return isLoopbackHost(url);
}

bool isLoopbackHost(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host == u"localhost")
        return true;
    // QHostAddress parses literal addresses only, so any other host name gives a null address and
    // is refused without a DNS lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace PelkRemoteAddress
