#pragma once
// Books foreground samples (application, bundle id, window title) to a
// project and category, and grows a day's activity slices tick by tick.

#include "models/ActivityClassification.h"
#include "models/ActivitySlice.h"
#include "models/FocusSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ActivityClassifierEngine {

// First that applies: project rules, blocked applications, then the
// distraction, engineering, design, meetings and research keyword lists,
// else the application itself as neutral time.
ActivityClassification classify(const QString &appName, const QString &bundleIdentifier, const QString &windowTitle,
                                 const FocusSettings &settings);

// Extends the last slice when the sample continues it (same bundle id,
// project and category, gap at most maxGapSeconds), else appends a new one.
void appendOrMergeSlice(QList<ActivitySlice> &slices, const QString &appName, const QString &bundleIdentifier,
                        const QString &windowTitle, const ActivityClassification &classification,
                        const QDateTime &timestamp, double tickDuration, double maxGapSeconds);

// The middle of "file — project — application" window titles, when short.
std::optional<QString> inferWorkspaceName(const QString &windowTitle);

} // namespace ActivityClassifierEngine
