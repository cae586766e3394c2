#pragma once
// The outcome of one poll of a device-code sign-in.

#include <QString>

struct PelkDevicePollResult {
    enum Kind { approved, pending, slowDown, denied, expired };

    Kind kind = pending;
    QString token;   // only for `approved`

    static PelkDevicePollResult approvedWith(const QString &token) { return {approved, token}; }

    friend bool operator==(const PelkDevicePollResult &a, const PelkDevicePollResult &b)
    {
        return a.kind == b.kind && (a.kind != approved || a.token == b.token);
    }
};
