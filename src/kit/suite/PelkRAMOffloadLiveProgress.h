#pragma once
// The memory offload in progress (or just finished), nested in the memory
// manager's live status. Decoding is strict and applies no clamp.

#include "json/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct PelkRAMOffloadLiveProgress {
    // `totalSteps` below 1 becomes 1; `fractionCompleted` is limited to 0...1
    // (NaN becomes 0).
    PelkRAMOffloadLiveProgress(QDateTime timestamp, bool isRunning, bool isCompletedSummary, qint64 stepIndex,
                               qint64 totalSteps, double fractionCompleted, QString phaseTitleEN, QString phaseTitleTR,
                               QString detailEN, QString detailTR, qint64 allocatedBytes, qint64 targetBytes,
                               QStringList frozenAppNames, QString livePressure);

    QDateTime timestamp;
    bool isRunning;
    bool isCompletedSummary;
    qint64 stepIndex;
    qint64 totalSteps;
    double fractionCompleted;
    QString phaseTitleEN;
    QString phaseTitleTR;
    QString detailEN;
    QString detailTR;
    qint64 allocatedBytes;
    qint64 targetBytes;
    QStringList frozenAppNames;
    QString livePressure; // "normal", "warning", "critical" in the kit's own readings

    Json::Node toJsonNode() const;
    static PelkRAMOffloadLiveProgress decode(const Json::Value &value);

    bool operator==(const PelkRAMOffloadLiveProgress &other) const = default;
};
