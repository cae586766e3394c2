/*
 * Gives each level its texts and its syslog priority.
 */
#include "PelkLogLevel.h"

#include <syslog.h>

#include <iterator>

namespace {
const char *const kLevelNames[] = {"debug", "info", "warn", "error"};
// Indexed by the enum's value, so the order must follow the declaration: warn is 2 and gives
// "WARN".
const char *const kLevelLabels[] = {"DEBUG", "INFO", "WARN", "ERROR"};
} // namespace

PELK_ENUM_RAW_IMPL(PelkLogLevel, kLevelNames)

QString PelkLogLevel::label() const
{
    return QLatin1String(kLevelLabels[value]);
}

int PelkLogLevel::syslogPriority() const
{
    switch (value) {
    case debug:
        return LOG_DEBUG;
    case info:
        return LOG_INFO;
    case warn:
    case error:
        break;
    }
    // Reached by both warn and error, which leave the switch through break.
    return LOG_ERR;
}
