#pragma once
// The four vocabularies that classify every task. Text form = case name.

#include "models/EnumText.h"

#include <QList>
#include <QString>
#include <QHashFunctions>

#include <optional>

struct TaskStatus {
    enum Case : quint8 { inbox, todo, inProgress, blocked, review, done, archived };
    PELK_ENUM_COMMON(TaskStatus)
    QString symbolName() const;
    // done and archived; everything else is "open".
    bool isCompleted() const { return value == done || value == archived; }
    bool isActiveWork() const { return value == todo || value == inProgress || value == review; }
    // Every status but archived, in declaration order.
    static QList<TaskStatus> boardColumns();
};

struct TaskPriority {
    enum Case : quint8 { urgent, high, medium, low };
    PELK_ENUM_COMMON(TaskPriority)
    QString symbolName() const;
    quint32 colorHex() const;
    QString shortCode() const { return QStringLiteral("P") + QString::number(int(value) + 1); }
    int sortRank() const { return 4 - int(value); }
};

struct EisenhowerQuadrant {
    enum Case : quint8 { doNow, schedule, delegate, eliminate };
    PELK_ENUM_COMMON(EisenhowerQuadrant)
    QString subtitleEN() const;
    QString subtitleTR() const;
    quint32 colorHex() const;
    // The quadrant that corresponds to a priority by position.
    static EisenhowerQuadrant forPriority(TaskPriority p) { return EisenhowerQuadrant(Case(int(p.value))); }
};

struct TaskEnergyLevel {
    enum Case : quint8 { deep, medium, low };
    PELK_ENUM_COMMON(TaskEnergyLevel)
    QString symbolName() const;
};
