#pragma once
// The nine product palettes: an accent and a dark three-stop ground each.
// Text form (and JSON form) = case name, matched exactly.

#include "json/Json.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// 0xRRGGBB (bits 24 to 31 ignored) at the given opacity, clamped to 0…1 so Qt
// never warns about an out-of-range alpha; NaN counts as 0.
QColor pelkColor(quint32 hex, double opacity = 1.0);

struct PelkRGB {
    double r;
    double g;
    double b;
};

struct PelkProductPalette {
    enum Case : quint8 { deepViolet, deepCrimson, deepAmber, deepEmerald, deepCobalt, deepIndigo, deepAbyss, deepCoral, deepCyan };

    constexpr PelkProductPalette(Case c = deepCobalt) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkProductPalette p, size_t seed = 0) { return ::qHash(int(p.value), seed); }

    struct GroundStops {
        QColor topLeft;
        QColor middle;
        QColor bottomRight;
    };
    using RGBStops = std::array<PelkRGB, 3>;

    QString rawValue() const;
    static std::optional<PelkProductPalette> fromRaw(QStringView text);
    static QList<PelkProductPalette> allCases();

    QColor accentColor() const;
    GroundStops groundStops() const;
    // The stops as stored, rounded to three decimals, for plain painting.
    const RGBStops &rgbStops() const;
    quint32 accentHex() const;
    std::array<quint32, 3> groundHex() const;

    // The JSON string; an unknown name fails with a data-corrupted error.
    static PelkProductPalette fromJson(const Json::Value &value);
    Json::Node toJson() const { return Json::Node(rawValue()); }
};
