/*
 * A plain value whose defaults are neutral, not billable and a rate of zero.
 */
#pragma once
// Where one foreground sample is booked: project, category and billing terms.

#include "models/FocusEnums.h"

#include <QString>

struct ActivityClassification {
    QString projectName;
    FocusCategory category = FocusCategory::neutral;
    bool isBillable = false;
    double hourlyRate = 0;

    ActivityClassification() = default;
    ActivityClassification(QString projectName, FocusCategory category, bool isBillable, double hourlyRate)
        : projectName(std::move(projectName)), category(category), isBillable(isBillable), hourlyRate(hourlyRate)
    {
    }

    // The rate is compared exactly, with no tolerance: 0.1 + 0.2 and 0.3 make two different
    // classifications.
    bool operator==(const ActivityClassification &o) const
    {
        return projectName == o.projectName && category == o.category && isBillable == o.isBillable
            && hourlyRate == o.hourlyRate;
    }
};
