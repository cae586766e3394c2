#pragma once
// One visible window the lock covers with a shield, either because its owner
// is a locked application or because it shows a blocked domain. Lives in
// memory only.

#include <QRectF>
#include <QString>

#include <optional>

struct LockedWindowRect {
    qint64 windowNumber = 0; // the window system's id of the window
    qint32 pid = 0;
    QString bundleIdentifier;
    QString appName;
    // The window's frame in screen coordinates as its producer measured them
    // (x, y, width, height in logical pixels).
    QRectF appKitFrame;
    std::optional<QString> blockedDomain; // set when covered for a domain

    LockedWindowRect() = default;
    LockedWindowRect(qint64 windowNumber, qint32 pid, QString bundleIdentifier, QString appName, QRectF appKitFrame,
                     std::optional<QString> blockedDomain);

    // Frames compare exactly after standardising negative sizes; QRectF's own
    // operator== is fuzzy, which would make nearly equal frames equal.
    static bool sameFrame(const QRectF &a, const QRectF &b);
    bool operator==(const LockedWindowRect &o) const;
};
