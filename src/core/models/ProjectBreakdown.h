#pragma once
// One project's line of a focus summary. In memory only.

#include "models/FocusEnums.h"

#include <QString>

struct ProjectBreakdown {
    QString projectName; // also the line's identity
    FocusCategory category = FocusCategory::neutral;
    double totalSeconds = 0;
    double billableAmount = 0; // currency units

    ProjectBreakdown() = default;
    ProjectBreakdown(QString projectName, FocusCategory category, double totalSeconds, double billableAmount)
        : projectName(std::move(projectName)), category(category), totalSeconds(totalSeconds), billableAmount(billableAmount)
    {
    }

    QString id() const { return projectName; }

    bool operator==(const ProjectBreakdown &o) const
    {
        return projectName == o.projectName && category == o.category && totalSeconds == o.totalSeconds
            && billableAmount == o.billableAmount;
    }
};
