#pragma once
// Small builders for tests over tasks, projects and activity: fixed ids so
// that golden outputs stay put, everything else at plain defaults that a test
// overrides by assigning the fields it is about.

#include "models/ActivitySlice.h"
#include "models/FocusSummary.h"
#include "models/PelkTaskItem.h"
#include "models/TaskProject.h"
#include "models/TaskWorkspaceSnapshot.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace PelkTest {

// "00000000-0000-4000-8000-" + n as twelve decimal digits.
inline QUuid fixedId(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline QDateTime utc(const QString &iso)
{
    QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t;
}

// An open, medium-priority task estimated at 30 minutes, created at the epoch
// of 2026 with nothing tracked.
inline PelkTaskItem makeTask(int n, const QString &title, TaskStatus status = TaskStatus::todo)
{
    const QDateTime created = utc("2026-01-01T00:00:00Z");
    return PelkTaskItem(fixedId(n), title, {}, status, TaskPriority::medium, std::nullopt, TaskEnergyLevel::medium,
                        std::nullopt, {}, {}, {}, 30, 0, 0, std::nullopt, {}, TaskFocusShieldProfile(), false, created,
                        created);
}

inline TaskProject makeProject(int n, const QString &name, bool isBillable = false, double hourlyRate = 0)
{
    return TaskProject(fixedId(n), name, {}, 0x5CC4FF, QStringLiteral("folder.fill"), isBillable, hourlyRate,
                       FocusCategory::deepWork, {}, {}, false, utc("2026-01-01T00:00:00Z"));
}

inline ActivitySlice makeSlice(const QString &projectName, FocusCategory category, const QDateTime &start,
                               const QDateTime &end, bool isBillable = false)
{
    return ActivitySlice(QUuid(), QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), QString(), projectName,
                         category, isBillable, start, end);
}

// A focus summary with only its tracked and productive seconds set.
inline FocusSummary makeFocusSummary(double totalSeconds, double productiveSeconds)
{
    FocusSummary s;
    s.totalSeconds = totalSeconds;
    s.productiveSeconds = productiveSeconds;
    return s;
}

inline TaskWorkspaceSnapshot makeWorkspace(QList<TaskProject> projects, QList<PelkTaskItem> tasks)
{
    return TaskWorkspaceSnapshot(1, utc("2026-01-01T00:00:00Z"), std::move(projects), std::move(tasks), {},
                                 TaskWorkspaceSettings());
}

} // namespace PelkTest
