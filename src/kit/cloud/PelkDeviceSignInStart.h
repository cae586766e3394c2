#pragma once
// The gateway's answer to a device-code request: what the user confirms in
// the browser and how the client should poll meanwhile.

#include "json/Json.h"

#include <QString>

struct PelkDeviceSignInStart {
    QString deviceCode;
    QString userCode;
    QString verificationURI;
    QString verificationURIComplete;
    qint64 expiresIn = 0;
    qint64 interval = 0;

    // Every key is required; throws Json::DecodeError.
    static PelkDeviceSignInStart fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkDeviceSignInStart &) const = default;
};
