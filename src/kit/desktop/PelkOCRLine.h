#pragma once

#include <QRectF>
#include <QString>

// One recognised line: its best reading, its box in image-normalised
// coordinates (0 to 1, origin at the lower left) and the confidence, 0 to 1.
struct PelkOCRLine {
    QString text;
    QRectF boundingBox;
    float confidence = 0;

    friend bool operator==(const PelkOCRLine &, const PelkOCRLine &) = default;
};
