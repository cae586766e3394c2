#pragma once
// A compact description of an image's look for similarity tests: the image
// reduced to 16 × 16 colour cells, centred and scaled to unit length.
// Distances run from 0 (same look) to 2.

#include <QImage>
#include <QList>

#include <optional>

class PelkImageFeaturePrint {
public:
    static constexpr int side = 16;

    // Nothing for an image without pixels.
    static std::optional<PelkImageFeaturePrint> make(const QImage &image);

    const QList<float> &elements() const { return m_elements; }
    float computeDistance(const PelkImageFeaturePrint &other) const;

    friend bool operator==(const PelkImageFeaturePrint &, const PelkImageFeaturePrint &) = default;

private:
    QList<float> m_elements;
};
