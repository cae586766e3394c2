/*
 * Reduces an image to 768 numbers, three channels for each of 256 cells, and compares two such
 * lists by Euclidean distance. Subtracting the mean and dividing by the length largely cancels
 * overall brightness and contrast, so the pattern is what counts.
 */
#include "desktop/PelkImageFeaturePrint.h"

#include <cmath>

std::optional<PelkImageFeaturePrint> PelkImageFeaturePrint::make(const QImage &image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // Transparent pixels count as black, whatever colour they carry.
    const QImage cells = image.convertToFormat(QImage::Format_RGB32)
                             .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    PelkImageFeaturePrint print;
    print.m_elements.reserve(side * side * 3);
    double sum = 0;
    for (int y = 0; y < side; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(cells.constScanLine(y));
        for (int x = 0; x < side; ++x)
            for (const int channel : {qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) {
                print.m_elements.append(float(channel) / 255.0f);
                sum += channel / 255.0;
            }
    }
    // One mean serves all three channels, so differences between red, green and blue survive the
    // centring.
    const float mean = float(sum / double(print.m_elements.size()));
    double norm = 0;
    for (float &e : print.m_elements) {
        e -= mean;
        norm += double(e) * e;
    }
    // A flat image keeps all zeros: it looks like every other flat image.
    if (norm > 1e-12) {
        // The norm is a sum of squares: at 4 the scale is 0.5, giving length 1.
        const float scale = float(1.0 / std::sqrt(norm));
        for (float &e : print.m_elements)
            e *= scale;
    }
    return print;
}

float PelkImageFeaturePrint::computeDistance(const PelkImageFeaturePrint &other) const
{
    double sum = 0;
    // Stops at the shorter list, so unequal sizes never read out of range.
    for (qsizetype i = 0; i < m_elements.size() && i < other.m_elements.size(); ++i) {
        const double d = double(m_elements.at(i)) - other.m_elements.at(i);
        sum += d * d;
    }
    return float(std::sqrt(sum));
}
