#pragma once
// One task of the workspace: the central record every engine and view reads.
// A plain value: the constructor and the decoder keep the numbers in range;
// assigning a field stores it as given, so code that assigns
// estimatedMinutes, trackedFocusSeconds or completedPomodoros keeps them in
// range itself. id and createdAt are never changed after construction.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/RecordContext.h"
#include "models/TaskEnums.h"
#include "models/TaskFocusShieldProfile.h"
#include "models/TaskRecurrenceRule.h"
#include "models/TaskSubtask.h"
#include "time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct PelkTaskItem {
    QUuid id;
    QString title;
    QString notes;
    TaskStatus status;
    TaskPriority priority;
    EisenhowerQuadrant quadrant;
    TaskEnergyLevel energyLevel;
    std::optional<QUuid> projectID;
    QStringList tags;
    QList<TaskSubtask> subtasks;
    QList<QUuid> blockedByTaskIDs;
    qint64 estimatedMinutes;        // 5…960
    double trackedFocusSeconds;     // not negative
    qint64 completedPomodoros;      // not negative
    std::optional<QDateTime> dueDate;
    TaskRecurrenceRule recurrence;
    TaskFocusShieldProfile focusProfile;
    bool isPinnedToday;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> completedAt;

    // An absent quadrant becomes defaultQuadrant(priority); the estimate is
    // limited to 5…960, negative (or NaN) tracked seconds and negative
    // pomodoro counts become 0.
    PelkTaskItem(QUuid id, QString title, QString notes, TaskStatus status, TaskPriority priority,
                 std::optional<EisenhowerQuadrant> quadrant, TaskEnergyLevel energyLevel, std::optional<QUuid> projectID,
                 QStringList tags, QList<TaskSubtask> subtasks, QList<QUuid> blockedByTaskIDs, qint64 estimatedMinutes,
                 double trackedFocusSeconds, qint64 completedPomodoros, std::optional<QDateTime> dueDate,
                 TaskRecurrenceRule recurrence, TaskFocusShieldProfile focusProfile, bool isPinnedToday, QDateTime createdAt,
                 QDateTime updatedAt, std::optional<QDateTime> completedAt = std::nullopt);

    static constexpr qint64 kMinEstimate = 5;
    static constexpr qint64 kMaxEstimate = 960;

    static EisenhowerQuadrant defaultQuadrant(TaskPriority priority) { return EisenhowerQuadrant::forPriority(priority); }

    // Open, dated and due before the start of today in the calendar's zone.
    bool isOverdue(const QDateTime &now, const Calendar &calendar) const;
    // The same with the start of today (`calendar.startOfDay(now)`) worked
    // out once: a list of thousands asks it of every task.
    bool isOverdueAfter(const QDateTime &startOfToday) const;
    // Dated on the calendar day of `now`, whatever the status.
    bool isDueToday(const QDateTime &now, const Calendar &calendar) const;
    // Tracked seconds as whole minutes, halves away from zero.
    qint64 trackedMinutes() const;
    // Estimate minus tracked minutes, never below 5.
    qint64 remainingEstimatedMinutes() const;
    // Estimate in 25-minute intervals, rounded up, at least 1.
    qint64 estimatedPomodoros() const;
    // Share of ticked subtasks; without subtasks 1 when completed, else 0.
    double subtaskCompletionRatio() const;

    // Members a newer version wrote that this one does not know; written
    // back unchanged.
    Json::UnknownMembers unknownMembers;

    bool operator==(const PelkTaskItem &) const = default;

    // Lenient, key by key (missing or null → default, wrong type or unknown
    // text → throws Json::DecodeError); clamps like the constructor.
    static PelkTaskItem fromJson(const Json::Value &value, const RecordContext &context = RecordContext::current());
    Json::Node toJson() const;
    // Throws Json::EncodeError when trackedFocusSeconds is not finite.
    void writeJson(Json::Sink &sink) const;
};

size_t qHash(const PelkTaskItem &task, size_t seed = 0);
