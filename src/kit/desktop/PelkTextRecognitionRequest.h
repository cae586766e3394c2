#pragma once
// One text-recognition attempt as the recognition chain asks for it.

#include "desktop/PelkOCRResult.h"

#include <QImage>
#include <QStringList>

#include <functional>

struct PelkTextRecognitionRequest {
    enum class Level { fast, accurate };

    Level recognitionLevel = Level::accurate;
    bool usesLanguageCorrection = true;
    bool automaticallyDetectsLanguage = true;
    QStringList recognitionLanguages;   // identifiers such as "en-US", in order of preference
    bool processorOnly = false;         // pinned to the main processor

    friend bool operator==(const PelkTextRecognitionRequest &, const PelkTextRecognitionRequest &) = default;
};

// Performs one attempt; throws PelkVisionError when it fails.
using PelkTextRecognizer = std::function<PelkOCRResult(const QImage &, const PelkTextRecognitionRequest &)>;
