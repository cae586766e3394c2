#pragma once
// Image services: text recognition with its fallback chain, feature prints
// for similarity, and the translation that lays one image onto another.
// They block their caller and keep no state; keep them off the main thread.

#include "desktop/PelkImageFeaturePrint.h"
#include "desktop/PelkTextRecognitionRequest.h"
#include "desktop/PelkVisionError.h"

#include <QImage>
#include <QPointF>
#include <QStringList>

namespace PelkVisionServices {

// Tries the requested level, then the same level on the processor, then the
// fast level on the processor; only the last attempt's failure reaches the
// caller (as PelkVisionError).
PelkOCRResult recognizeText(const QImage &image, const QStringList &languages, bool accurate);
PelkOCRResult recognizeText(const QImage &image, const QStringList &languages, bool accurate,
                            const PelkTextRecognizer &recognizer);

// Throws PelkVisionError in the domain "PelkVisionServices", code 1, when the
// image gives no print.
PelkImageFeaturePrint featurePrint(const QImage &image);

// The shift, in pixels, that lays `to` onto `from`: x to the right, y upwards
// (the text boxes' convention). The zero vector when the images have nothing
// to register (no overlap with any texture). Throws PelkVisionError for an
// empty image.
QPointF translationalOffset(const QImage &from, const QImage &to);

} // namespace PelkVisionServices
