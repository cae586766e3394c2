#pragma once
// What a model needs to run on the user's own machine. Every field is
// optional; the memory figures drive the model's memory verdict.

#include "json/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

struct PelkAILocalModelSpecs {
    std::optional<double> parameterSizeB;
    std::optional<double> activeParametersB;
    std::optional<QString> architecture;
    std::optional<QString> quantizationDefault;
    std::optional<QStringList> quantizations;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<double> diskSizeGb;
    std::optional<qint64> kvCacheMbPer4k;
    std::optional<bool> appleSiliconOptimized;
    std::optional<QString> ollamaTag;
    std::optional<QString> lmStudioId;
    std::optional<QString> mlxRepo;
    std::optional<QString> huggingFaceRepo;

    static PelkAILocalModelSpecs fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAILocalModelSpecs &) const = default;
};

size_t qHash(const PelkAILocalModelSpecs &specs, size_t seed = 0);
