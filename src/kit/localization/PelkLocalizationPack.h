#pragma once
// The pack form of a catalogue file: names, writing direction, exact strings
// and templates. Also reads the flat form, one object of string translations.

#include "json/Json.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

struct PelkLocalizationPack {
    QString code;
    QString nativeName;
    QString englishName;
    bool isRTL = false;
    QMap<QString, QString> strings;
    QMap<QString, QString> templates;

    // Every key optional; a key present with the wrong type fails the pack.
    // Throws Json::DecodeError.
    static PelkLocalizationPack fromJson(const Json::Value &value);
    static std::optional<PelkLocalizationPack> decode(const QByteArray &json, QString *error = nullptr);
    // One JSON object whose values are all strings.
    static std::optional<QMap<QString, QString>> decodeFlat(const QByteArray &json);
    // Writes all six keys.
    Json::Node toJson() const;

    friend bool operator==(const PelkLocalizationPack &, const PelkLocalizationPack &) = default;
};
