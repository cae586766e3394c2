#pragma once
// One application the user has locked for focus time. Stored in the focus
// settings' "lockedApps" list; every key is required when reading.

#include "json/Json.h"

#include <QHashFunctions>
#include <QString>

struct LockedAppEntry {
    QString bundleIdentifier; // case as reported by the system
    QString displayName;
    QString appPath;

    LockedAppEntry() = default;
    LockedAppEntry(QString bundleIdentifier, QString displayName, QString appPath);

    // Identity ignores letter case; equality does not, so a list may hold two
    // entries that differ only in the case of their bundle identifier.
    QString id() const { return bundleIdentifier.toLower(); }

    bool operator==(const LockedAppEntry &) const = default;
    friend size_t qHash(const LockedAppEntry &e, size_t seed = 0)
    {
        return qHashMulti(seed, e.bundleIdentifier, e.displayName, e.appPath);
    }

    Json::Node toJson() const;
    // Throws Json::DecodeError.
    static LockedAppEntry fromJson(const Json::Value &value);
};
