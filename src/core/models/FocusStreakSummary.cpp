/*
 * Fills an empty summary by running the ordinary heatmap builder on no input, so its cells follow
 * the builder's own layout.
 */
#include "FocusStreakSummary.h"

#include "engine/FocusHeatmapEngine.h"

FocusStreakSummary FocusStreakSummary::empty()
{
    return empty(QDateTime::currentDateTimeUtc(), Calendar::current());
}

FocusStreakSummary FocusStreakSummary::empty(const QDateTime &referenceDate, const Calendar &calendar)
{
    return FocusHeatmapEngine::buildSummary({}, {}, referenceDate, calendar);
}
