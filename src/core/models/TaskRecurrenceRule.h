#pragma once
// Whether and how a task repeats. Stored as a one-key JSON object:
// {"weekly":{}} or {"customDays":{"_0":N}}.

#include "json/Json.h"
#include "json/JsonSink.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

class TaskRecurrenceRule {
public:
    enum Kind : quint8 { none, daily, weekdays, weekly, biweekly, monthly, customDays };

    constexpr TaskRecurrenceRule(Kind kind = none) : m_kind(kind) {}
    static constexpr TaskRecurrenceRule every(qint64 days)
    {
        TaskRecurrenceRule r(customDays);
        r.m_days = days;
        return r;
    }

    Kind kind() const { return m_kind; }
    // N of customDays as stored (may be zero or negative); 0 for other kinds.
    qint64 customDayCount() const { return m_days; }

    QString labelEN() const;
    QString labelTR() const;
    bool isRecurring() const { return m_kind != none; }
    static QList<TaskRecurrenceRule> standardCases();

    bool operator==(const TaskRecurrenceRule &o) const { return m_kind == o.m_kind && m_days == o.m_days; }
    bool operator!=(const TaskRecurrenceRule &o) const { return !(*this == o); }
    friend size_t qHash(const TaskRecurrenceRule &r, size_t seed = 0) { return qHashMulti(seed, int(r.m_kind), r.m_days); }

    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
    // Throws Json::DecodeError.
    static TaskRecurrenceRule fromJson(const Json::Value &value);

    static constexpr const char *kInvalidKeyCount = "Invalid number of keys found, expected one.";

private:
    Kind m_kind = none;
    qint64 m_days = 0;
};
