#pragma once
// A window frame as the live status carries it: Qt global coordinates
// (logical pixels, origin at the top-left of the primary screen, y down).
// Construction turns a negative or undefined size into 0; decoding takes the
// numbers as written.

#include "json/Json.h"

#include <QRectF>

#include <optional>

struct PelkScreenRect {
    PelkScreenRect(double x, double y, double width, double height);
    explicit PelkScreenRect(const QRectF &rect) : PelkScreenRect(rect.x(), rect.y(), rect.width(), rect.height()) {}

    double x;
    double y;
    double width;
    double height;

    QRectF toRectF() const { return QRectF(x, y, width, height); }

    Json::Node toJsonNode() const;
    // Strict: all four keys, numbers.
    static PelkScreenRect decode(const Json::Value &value);

    bool operator==(const PelkScreenRect &other) const = default;
};
