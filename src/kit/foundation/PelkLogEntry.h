#pragma once
// One line of an application log.

#include "PelkLogLevel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>

struct PelkLogEntry {
    QString id;          // upper-case UUID text
    QString timestamp;   // "YYYY-MM-DDTHH:MM:SS.mmmZ", UTC
    PelkLogLevel level;
    QString category;
    QString message;     // already redacted
    QString version;
    QString build;

    PelkLogEntry() = default;
    PelkLogEntry(QString id, QString timestamp, PelkLogLevel level, QString category, QString message,
                 QString version, QString build)
        : id(std::move(id)), timestamp(std::move(timestamp)), level(level), category(std::move(category)),
          message(std::move(message)), version(std::move(version)), build(std::move(build))
    {
    }

    // One compact JSON object with sorted keys and "/" written as "\/",
    // followed by a line feed.
    void appendJsonLine(std::string &out) const;
    QByteArray jsonLine() const;
    // Strict: all seven keys as text and a known level, or nothing.
    static std::optional<PelkLogEntry> decode(QByteArrayView line);

    // "[timestamp] [LEVEL] [vVERSION#BUILD] [category] message"
    QString plainTextLine() const;

    friend bool operator==(const PelkLogEntry &a, const PelkLogEntry &b)
    {
        return a.id == b.id && a.timestamp == b.timestamp && a.level == b.level && a.category == b.category
               && a.message == b.message && a.version == b.version && a.build == b.build;
    }
};
