/*
 * Turns tabs into text and back through one name table, whose order must match the enum's.
 */
#include "TaskStudioTab.h"

#include "models/EnumText.h"

#include <iterator>

namespace {
// Indexed by Case: projects is 4, so its name stands fifth. Reordering one side alone would
// misname tabs.
const char *const kTabNames[] = {"today", "board", "timebox", "matrix", "projects", "analytics", "settings"};
} // namespace

QString TaskStudioTab::rawValue() const
{
    return QLatin1String(kTabNames[int(value)]);
}

std::optional<TaskStudioTab> TaskStudioTab::fromRaw(QStringView text)
{
    if (auto i = EnumText::indexOf(text, kTabNames))
        return TaskStudioTab(Case(*i));
    return std::nullopt;
}

QList<TaskStudioTab> TaskStudioTab::allCases()
{
    QList<TaskStudioTab> out;
    for (int i = 0; i < int(std::size(kTabNames)); ++i)
        out.append(TaskStudioTab(Case(i)));
    return out;
}
