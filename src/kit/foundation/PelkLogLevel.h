#pragma once
// Severity of a log entry. Ordered by declaration: a level compares lower
// than every later one, so "at or above" filters are plain comparisons.

#include "models/EnumText.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkLogLevel {
    enum Case { debug, info, warn, error };

    constexpr PelkLogLevel(Case c = debug) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }

    QString rawValue() const;
    static std::optional<PelkLogLevel> fromRaw(QStringView text);
    // All four levels in order, for pickers.
    static QList<PelkLogLevel> allCases();
    // The raw value in upper case ("DEBUG", "INFO", "WARN", "ERROR").
    QString label() const;
    // syslog(3) priority of the system-log mirror: warnings are raised to
    // LOG_ERR so they survive the usual "errors only" filters.
    int syslogPriority() const;
};
