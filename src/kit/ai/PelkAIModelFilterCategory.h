/*
 * Wraps a plain enum in a value type that converts to and from Case implicitly, so it can be
 * compared and switched on like the enum, and adds keys, titles and listing.
 */
#pragma once
// The model picker's filter chips, in the order they are shown.

#include "localization/PelkLanguage.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkAIModelFilterCategory {
    // The numbers index the text table, so a new case needs its row at the same place there.
    enum Case : quint8 { all, quespoOn, cloud, local, installed, reasoning, vision };

    constexpr PelkAIModelFilterCategory(Case c = all) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }

    QString rawValue() const;
    QString title(PelkLanguage language) const;

    static std::optional<PelkAIModelFilterCategory> fromRaw(QStringView raw);
    static QList<PelkAIModelFilterCategory> allCases();
};
