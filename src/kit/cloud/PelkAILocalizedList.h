#pragma once
// A catalogue list of texts in Turkish and English, chosen by the rule of
// PelkAILocalizedText: a list without elements gives way to the other.

#include "json/Json.h"
#include "localization/PelkLanguage.h"

#include <QStringList>

struct PelkAILocalizedList {
    QStringList tr;
    QStringList en;

    PelkAILocalizedList() = default;
    PelkAILocalizedList(QStringList tr, QStringList en) : tr(std::move(tr)), en(std::move(en)) {}

    QStringList resolved(PelkLanguage language) const;

    static PelkAILocalizedList fromJson(const Json::Value &value);
    Json::Node toJson() const;

    bool operator==(const PelkAILocalizedList &) const = default;
};

size_t qHash(const PelkAILocalizedList &list, size_t seed = 0);
