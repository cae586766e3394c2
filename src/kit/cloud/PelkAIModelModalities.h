#pragma once
// What a catalogue model takes in and gives out, as catalogue words.

#include "json/Json.h"

#include <QStringList>

struct PelkAIModelModalities {
    QStringList input;
    QStringList output;

    static PelkAIModelModalities fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAIModelModalities &) const = default;
};

size_t qHash(const PelkAIModelModalities &modalities, size_t seed = 0);
