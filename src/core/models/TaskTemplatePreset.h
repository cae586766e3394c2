#pragma once
// Ready-made task lists (sprint templates) the projects screen offers; adding
// the generated tasks to a workspace is the caller's work.

#include "models/EnumText.h"
#include "models/PelkTaskItem.h"
#include "models/RecordContext.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct TaskTemplatePreset {
    enum Case : quint8 { featureSprint, bugHotfix, weeklyReview, releaseLaunch };
    PELK_ENUM_COMMON(TaskTemplatePreset)
    QString titleEN() const { return labelEN(); }
    QString titleTR() const { return labelTR(); }
    QString symbolName() const;

    // Two or three new tasks with fresh ids, chained by their prerequisites
    // where the list says so; due dates are `now` plus whole days in the
    // user's calendar. Changes nothing.
    QList<PelkTaskItem> generateTasks(std::optional<QUuid> projectID, const QDateTime &now) const;
    QList<PelkTaskItem> generateTasks(std::optional<QUuid> projectID, const RecordContext &context) const;
};
