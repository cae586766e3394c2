#pragma once
// The suite's release-version policy: MAJOR.MINOR.PATCH values, their bumps,
// and the rule that a release moves forward by exactly one step of the
// declared kind.

#include "PelkVersionBumpKind.h"

#include <QString>

#include <compare>
#include <optional>

#include "json/Json.h"

struct PelkSemVer {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    PelkSemVer() = default;
    // Negative components become 0.
    PelkSemVer(qint64 major, qint64 minor, qint64 patch);

    // "1.2.3", optionally trimmed and with one leading "v"/"V"; nothing for
    // anything else (no pre-release or build suffixes).
    static std::optional<PelkSemVer> parsing(const QString &text);
    // As parsing(), but throws PelkSemVerError::invalidFormat with the text as passed.
    static PelkSemVer parse(const QString &text);

    // A component already at the 64-bit maximum stays there (it has no +1).
    PelkSemVer bumped(PelkVersionBumpKind kind) const;
    // Returns normally when `to` is exactly `from` bumped by `kind`; throws
    // PelkSemVerError otherwise.
    static void validateTransition(const PelkSemVer &from, const PelkSemVer &to, PelkVersionBumpKind kind);

    QString description() const;

    Json::Node toJson() const;
    // Strict: all three keys are required. Throws Json::DecodeError.
    static PelkSemVer fromJson(const Json::Value &value);

    friend bool operator==(const PelkSemVer &, const PelkSemVer &) = default;
    friend auto operator<=>(const PelkSemVer &, const PelkSemVer &) = default;
    friend size_t qHash(const PelkSemVer &v, size_t seed = 0) { return qHashMulti(seed, v.major, v.minor, v.patch); }
};
