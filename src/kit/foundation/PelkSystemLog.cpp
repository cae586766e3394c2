/*
 * Formats one line per entry and passes it to the sink if there is one, otherwise to syslog(3). A
 * level that syslog's mask drops is discarded before any text is built.
 */
#include "PelkSystemLog.h"

#include <syslog.h>

PelkSystemLog::PelkSystemLog(QString subsystem, QString category, Sink sink)
    : m_subsystem(std::move(subsystem)), m_category(std::move(category)), m_sink(std::move(sink))
{
}

bool PelkSystemLog::isEnabled(PelkLogLevel level) const
{
    // The mask belongs to syslog, so a sink receives every level.
    if (m_sink)
        return true;
    // setlogmask(0) only reads the mask.
    return (setlogmask(0) & LOG_MASK(level.syslogPriority())) != 0;
}

void PelkSystemLog::write(PelkLogLevel level, const QString &entryCategory, const QString &message) const
{
    if (!isEnabled(level))
        return;
    const QByteArray line = (m_subsystem + u' ' + m_category + u": [" + entryCategory + u"] " + message).toUtf8();
    // The sink gets the bare priority; LOG_USER is added for syslog only.
    if (m_sink) {
        m_sink(level.syslogPriority(), line);
        return;
    }
    // The text goes in as an argument, never as the format.
    syslog(LOG_USER | level.syslogPriority(), "%s", line.constData());
}
