#pragma once
// The fifteen things a catalogue model can or cannot do. Every flag is
// required in the catalogue: a missing one fails the model.

#include "json/Json.h"

struct PelkAIModelCapabilities {
    bool toolCalling = false;
    bool parallelToolCalling = false;
    bool vision = false;
    bool reasoning = false;
    bool structuredOutputs = false;
    bool jsonMode = false;
    bool streaming = false;
    bool systemPrompt = false;
    bool promptCaching = false;
    bool webSearch = false;
    bool computerUse = false;
    bool codeExecution = false;
    bool pdfInput = false;
    bool audioInput = false;
    bool audioOutput = false;

    static PelkAIModelCapabilities fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAIModelCapabilities &) const = default;
};

size_t qHash(const PelkAIModelCapabilities &capabilities, size_t seed = 0);
