#pragma once
// The running program's version as its bundle declares it.

#include "PelkBundle.h"
#include "PelkSemVer.h"

#include <QString>

#include <optional>

struct PelkAppVersion {
    QString shortVersion;
    QString buildNumber;

    PelkAppVersion() = default;
    PelkAppVersion(QString shortVersion, QString buildNumber)
        : shortVersion(std::move(shortVersion)), buildNumber(std::move(buildNumber))
    {
    }

    // The fallbacks every caller in the suite passes.
    static constexpr const char *defaultFallbackVersion = "1.0.0";
    static constexpr const char *defaultFallbackBuild = "100";

    // Reads both keys on every call. A key that is missing, not text, or
    // blank after trimming gives its fallback as passed.
    static PelkAppVersion current(const PelkBundle &bundle, const QString &fallbackVersion, const QString &fallbackBuild);

    // current() with the suite's standard fallbacks.
    static PelkAppVersion current(const PelkBundle &bundle);

    QString tag() const { return u'v' + shortVersion; }
    QString detailedDisplay() const { return u'v' + shortVersion + u" (" + buildNumber + u')'; }
    std::optional<PelkSemVer> semVer() const { return PelkSemVer::parsing(shortVersion); }

    friend bool operator==(const PelkAppVersion &, const PelkAppVersion &) = default;
};
