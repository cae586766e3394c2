#pragma once
// The kind of step a release takes. `build` keeps the version as it is.

#include "models/EnumText.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkVersionBumpKind {
    enum Case { build, patch, minor, major };

    constexpr PelkVersionBumpKind(Case c = build) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }

    QString rawValue() const;
    static std::optional<PelkVersionBumpKind> fromRaw(QStringView text);
    static QList<PelkVersionBumpKind> allCases();
};
