#pragma once
// Files activity under a project: matched on the application's bundle id or
// name and on the window title, and gives the project's category, billing and
// rate. Every key is required when reading.

#include "json/Json.h"
#include "models/FocusEnums.h"

#include <QString>
#include <QUuid>

struct ProjectRule {
    QUuid id;
    QString projectName;
    QString bundleIDContains;
    QString titleContains;
    FocusCategory category = FocusCategory::neutral;
    bool isBillable = false;
    double hourlyRate = 0; // currency units per hour

    ProjectRule() = default;
    ProjectRule(const QUuid &id, QString projectName, QString bundleIDContains, QString titleContains,
                FocusCategory category, bool isBillable, double hourlyRate);

    bool operator==(const ProjectRule &o) const
    {
        return id == o.id && projectName == o.projectName && bundleIDContains == o.bundleIDContains
            && titleContains == o.titleContains && category == o.category && isBillable == o.isBillable
            && hourlyRate == o.hourlyRate;
    }

    Json::Node toJson() const;
    // Throws Json::DecodeError.
    static ProjectRule fromJson(const Json::Value &value);
};
