#pragma once
// What one typed line says about a new task. A transient value: never stored
// or encoded; the caller copies its fields into the task it creates.

#include "models/TaskEnums.h"
#include "models/TaskRecurrenceRule.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// An aggregate, so the memberwise form works positionally or with designated
// initialisers that leave `projectName` and `dueDate` absent.
struct ParsedTaskDraft {
    QString title;
    std::optional<QString> projectName;
    QStringList tags;
    TaskPriority priority = TaskPriority::medium;
    TaskEnergyLevel energyLevel = TaskEnergyLevel::medium;
    qint64 estimatedMinutes = 0;
    std::optional<QDateTime> dueDate;
    TaskRecurrenceRule recurrence;
    bool isPinnedToday = false;

    // Texts compare by canonical equivalence (a composed "ü" equals "u" plus a
    // combining diaeresis); tags element by element, in order.
    friend bool operator==(const ParsedTaskDraft &a, const ParsedTaskDraft &b);
};
