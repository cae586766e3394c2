#pragma once
// One tracked stretch of foreground activity, already filed under a project
// and a category. A day's slices form that day's activity file; every key is
// required when reading.

#include "json/Json.h"
#include "models/FocusEnums.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

struct ActivitySlice {
    QUuid id;
    QString appName;
    QString bundleIdentifier;
    QString windowTitle; // may be empty
    QString projectName;
    FocusCategory category = FocusCategory::neutral;
    bool isBillable = false;
    QDateTime startedAt;
    QDateTime endedAt; // moves on as later samples are merged in

    ActivitySlice() = default;
    // Takes the values as given: an end before the start is allowed.
    ActivitySlice(const QUuid &id, QString appName, QString bundleIdentifier, QString windowTitle, QString projectName,
                  FocusCategory category, bool isBillable, QDateTime startedAt, QDateTime endedAt);

    // Seconds from start to end; never negative.
    double durationSeconds() const;

    bool operator==(const ActivitySlice &o) const
    {
        return id == o.id && appName == o.appName && bundleIdentifier == o.bundleIdentifier
            && windowTitle == o.windowTitle && projectName == o.projectName && category == o.category
            && isBillable == o.isBillable && startedAt == o.startedAt && endedAt == o.endedAt;
    }

    Json::Node toJson() const;
    // Throws Json::DecodeError.
    static ActivitySlice fromJson(const Json::Value &value);
};
