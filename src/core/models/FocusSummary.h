#pragma once
// Totals of a set of activity slices with their per-project lines. In memory
// only.

#include "models/FocusEnums.h"
#include "models/ProjectBreakdown.h"

#include <QList>
#include <QMap>

struct FocusSummary {
    double totalSeconds = 0;
    double productiveSeconds = 0;
    double distractionSeconds = 0;
    double billableSeconds = 0;
    double estimatedBillableAmount = 0; // currency units, unrounded
    QList<ProjectBreakdown> projectBreakdowns;
    QMap<FocusCategory, double> categoryTotals; // only categories with counted time

    FocusSummary() = default;
    FocusSummary(double totalSeconds, double productiveSeconds, double distractionSeconds, double billableSeconds,
                 double estimatedBillableAmount, QList<ProjectBreakdown> projectBreakdowns,
                 QMap<FocusCategory, double> categoryTotals);

    // Productive share of the tracked time in whole percent, halves away
    // from zero; 0 when nothing (or no finite amount) was tracked.
    qint64 focusScorePercent() const;

    bool operator==(const FocusSummary &o) const
    {
        return totalSeconds == o.totalSeconds && productiveSeconds == o.productiveSeconds
            && distractionSeconds == o.distractionSeconds && billableSeconds == o.billableSeconds
            && estimatedBillableAmount == o.estimatedBillableAmount && projectBreakdowns == o.projectBreakdowns
            && categoryTotals == o.categoryTotals;
    }
};
