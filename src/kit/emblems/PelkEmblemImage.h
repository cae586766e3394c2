#pragma once
// A rendered emblem: the bitmap (its device pixel ratio is pixels per point),
// the point size it was made for and whether it is a template (shown as a
// tinted silhouette rather than in its own colours).

#include <QImage>

struct PelkEmblemImage {
    QImage image;
    qreal pointSize = 0;
    bool isTemplate = false;

    bool isNull() const { return image.isNull(); }
};
