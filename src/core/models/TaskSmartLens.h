#pragma once
// The sidebar's saved views over the task list. Text form = case name.

#include "models/EnumText.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

struct TaskSmartLens {
    enum Case : quint8 { allActive, inbox, upcoming7Days, recurring, blocked, deepFocusOnly };
    PELK_ENUM_COMMON(TaskSmartLens)
    QString symbolName() const;
};
