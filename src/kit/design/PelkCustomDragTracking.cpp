/*
 * Tells whether an object carries a marker that is switched on.
 */
#include "PelkCustomDragTracking.h"

bool PelkCustomDragTracking::isMarked(QObject *object)
{
    // Passing false avoids creating a marker: a new one starts enabled, so merely asking would
    // mark the object.
    auto *marker = qobject_cast<PelkCustomDragTracking *>(
        qmlAttachedPropertiesObject<PelkCustomDragTracking>(object, false));
    return marker && marker->isEnabled();
}
