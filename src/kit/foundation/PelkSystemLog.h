#pragma once
// The system-log mirror of an application log, through syslog(3). Each line
// names the subsystem and category of its logger. The sink can be replaced
// so tests can see what would have been sent.

#include "PelkLogLevel.h"

#include <QByteArray>
#include <QString>

#include <functional>

class PelkSystemLog {
public:
    // Receives the syslog priority and the finished line.
    using Sink = std::function<void(int priority, const QByteArray &line)>;

    // An empty sink writes to syslog(3).
    PelkSystemLog(QString subsystem, QString category, Sink sink = {});

    QString subsystem() const { return m_subsystem; }
    QString category() const { return m_category; }
    // False when syslog's mask drops this level anyway.
    bool isEnabled(PelkLogLevel level) const;
    // "<subsystem> <category>: [<entry category>] <message>"
    void write(PelkLogLevel level, const QString &entryCategory, const QString &message) const;

private:
    QString m_subsystem;
    QString m_category;
    Sink m_sink;
};
