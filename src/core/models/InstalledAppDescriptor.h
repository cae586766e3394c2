#pragma once
// One application offered for locking, as found among running and installed
// applications. Every key is required when reading.

#include "json/Json.h"

#include <QHashFunctions>
#include <QString>

struct InstalledAppDescriptor {
    QString bundleIdentifier; // case as reported by the system
    QString displayName;
    QString appPath; // may be empty for a running program without a known location
    bool isCurrentlyRunning = false;

    InstalledAppDescriptor() = default;
    InstalledAppDescriptor(QString bundleIdentifier, QString displayName, QString appPath, bool isCurrentlyRunning);

    QString id() const { return bundleIdentifier.toLower(); }

    bool operator==(const InstalledAppDescriptor &) const = default;
    friend size_t qHash(const InstalledAppDescriptor &d, size_t seed = 0)
    {
        return qHashMulti(seed, d.bundleIdentifier, d.displayName, d.appPath, d.isCurrentlyRunning);
    }

    Json::Node toJson() const;
    // Throws Json::DecodeError.
    static InstalledAppDescriptor fromJson(const Json::Value &value);
};
