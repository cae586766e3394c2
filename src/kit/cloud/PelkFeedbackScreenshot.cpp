/*
 * Formats the attachment's byte count through the kit's shared formatter.
 */
#include "PelkFeedbackScreenshot.h"

#include "foundation/PelkByteFormatter.h"

QString PelkFeedbackScreenshot::formattedSize() const
{
    return PelkByteFormatter::format(data.size());
}
