#pragma once
// One day of the focus heatmap. In memory only.

#include <QDateTime>
#include <QString>

struct HeatmapDayCell {
    QDateTime date; // start of the day in the calendar used
    QString dayKey; // also the cell's identity
    double focusedSeconds = 0; // overlaps counted once
    qint64 completedSessions = 0; // focus sessions, breaks excluded
    int intensityLevel = 0; // 0…4

    HeatmapDayCell() = default;
    HeatmapDayCell(QDateTime date, QString dayKey, double focusedSeconds, qint64 completedSessions, int intensityLevel)
        : date(std::move(date)), dayKey(std::move(dayKey)), focusedSeconds(focusedSeconds),
          completedSessions(completedSessions), intensityLevel(intensityLevel)
    {
    }

    QString id() const { return dayKey; }
    bool isActive() const { return intensityLevel >= 1; }

    bool operator==(const HeatmapDayCell &) const = default;
};
