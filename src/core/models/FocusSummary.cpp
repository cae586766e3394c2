#include "FocusSummary.h"

#include "util/CoreFormat.h"

#include <cmath>

FocusSummary::FocusSummary(double totalSeconds, double productiveSeconds, double distractionSeconds,
                           double billableSeconds, double estimatedBillableAmount,
                           QList<ProjectBreakdown> projectBreakdowns, QMap<FocusCategory, double> categoryTotals)
    : totalSeconds(totalSeconds),
      productiveSeconds(productiveSeconds),
      distractionSeconds(distractionSeconds),
      billableSeconds(billableSeconds),
      estimatedBillableAmount(estimatedBillableAmount),
      projectBreakdowns(std::move(projectBreakdowns)),
      categoryTotals(std::move(categoryTotals))
{
}

qint64 FocusSummary::focusScorePercent() const
{
    if (!(totalSeconds > 0))
        return 0;
    const double ratio = productiveSeconds / totalSeconds * 100.0;
    // Only inconsistent input (an infinite total or productive time) gets
    // here without a finite ratio; call that no score rather than guess.
    if (!std::isfinite(ratio))
        return 0;
    return CoreFormat::roundHalfAway(ratio);
}
