#pragma once
// A catalogue text in Turkish and English. Turkish readers get the Turkish
// variant, everyone else the English one; an empty variant gives way to the
// other. No language catalogue is consulted.

#include "json/Json.h"
#include "localization/PelkLanguage.h"

#include <QString>

struct PelkAILocalizedText {
    QString tr;
    QString en;

    PelkAILocalizedText() = default;
    PelkAILocalizedText(QString tr, QString en) : tr(std::move(tr)), en(std::move(en)) {}

    QString resolved(PelkLanguage language) const;

    // Both keys required; throws Json::DecodeError.
    static PelkAILocalizedText fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAILocalizedText &) const = default;
};

size_t qHash(const PelkAILocalizedText &text, size_t seed = 0);
