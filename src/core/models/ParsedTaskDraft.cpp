/*
 * Decides whether two drafts say the same thing, matching texts by canonical form and everything
 * else by plain equality.
 */
#include "ParsedTaskDraft.h"

namespace {

bool canonicallyEqual(const QString &a, const QString &b)
{
    // Identical strings leave here without the cost of normalising both.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

bool operator==(const ParsedTaskDraft &a, const ParsedTaskDraft &b)
{
    if (!canonicallyEqual(a.title, b.title))
        return false;
    if (a.projectName.has_value() != b.projectName.has_value())
        return false;
    // Both names are present or both absent by now, so testing one is enough before reading both.
    if (a.projectName && !canonicallyEqual(*a.projectName, *b.projectName))
        return false;
    // The loop indexes both lists by the same position, so unequal lengths must leave first.
    if (a.tags.size() != b.tags.size())
        return false;
    for (qsizetype i = 0; i < a.tags.size(); ++i)
        if (!canonicallyEqual(a.tags.at(i), b.tags.at(i)))
            return false;
    return a.priority == b.priority && a.energyLevel == b.energyLevel && a.estimatedMinutes == b.estimatedMinutes
        && a.dueDate == b.dueDate && a.recurrence == b.recurrence && a.isPinnedToday == b.isPinnedToday;
}
