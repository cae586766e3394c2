#pragma once
// Text recognition with Tesseract. It runs on the processor only, so an
// attempt pinned to the processor is the same work; both levels use its
// neural line recogniser. Failures are PelkVisionError in the domain "Tesseract".

#include "desktop/PelkTextRecognitionRequest.h"

#include <optional>

namespace PelkTesseractRecognizer {

enum ErrorCode { emptyImage = 1, unsupportedLanguage = 2, languageDataMissing = 3, recognitionFailed = 4 };

PelkOCRResult recognize(const QImage &image, const PelkTextRecognitionRequest &request);

// "en-US" → "eng", "tr" → "tur", "zh-Hans" → "chi_sim"; nothing for
// languages Tesseract has no model name for.
std::optional<QString> tesseractLanguage(const QString &identifier);

} // namespace PelkTesseractRecognizer
