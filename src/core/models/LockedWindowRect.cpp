/*
 * Constructs the record of a covered window and compares two of them field by field, leaving the
 * frame to sameFrame.
 */
#include "LockedWindowRect.h"

LockedWindowRect::LockedWindowRect(qint64 windowNumber, qint32 pid, QString bundleIdentifier, QString appName,
                                   QRectF appKitFrame, std::optional<QString> blockedDomain)
    : windowNumber(windowNumber),
      pid(pid),
      bundleIdentifier(std::move(bundleIdentifier)),
      appName(std::move(appName)),
      appKitFrame(appKitFrame),
      blockedDomain(std::move(blockedDomain))
{
}

bool LockedWindowRect::sameFrame(const QRectF &a, const QRectF &b)
{
    // A negative width or height is flipped first: x 10 with width -4 becomes x 6 with width 4, so
    // both forms of one area match.
    const QRectF na = a.normalized();
    const QRectF nb = b.normalized();
    return na.x() == nb.x() && na.y() == nb.y() && na.width() == nb.width() && na.height() == nb.height();
}

bool LockedWindowRect::operator==(const LockedWindowRect &o) const
{
    return windowNumber == o.windowNumber && pid == o.pid && bundleIdentifier == o.bundleIdentifier
        && appName == o.appName && sameFrame(appKitFrame, o.appKitFrame) && blockedDomain == o.blockedDomain;
}
