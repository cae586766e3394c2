/*
 * Runs text recognition with retries, computes feature prints, and finds the shift between two
 * images. Recognition goes through a replaceable recogniser, with Tesseract as the default.
 * Registration turns both images into grey planes, halves them together into a pyramid, searches
 * the smallest pair fully and refines the result on each larger pair. Every candidate shift is
 * scored by the mean grey difference over the overlap, so scores of overlaps of different size can
 * be compared.
 */
#include "desktop/PelkVisionServices.h"

#include "desktop/PelkTesseractRecognizer.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

PelkTextRecognitionRequest attempt(PelkTextRecognitionRequest::Level level, const QStringList &languages, bool processorOnly)
{
    PelkTextRecognitionRequest request;
    request.recognitionLevel = level;
    request.usesLanguageCorrection = true;
    request.automaticallyDetectsLanguage = true;
    request.recognitionLanguages = languages;
    request.processorOnly = processorOnly;
    return request;
}

// A grey-level image as floats, for the registration search.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;
    float at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Plane planeOf(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    Plane plane{gray.width(), gray.height(), {}};
    plane.pixels.reserve(size_t(plane.width) * size_t(plane.height));
    for (int y = 0; y < plane.height; ++y) {
        // Fetched row by row, since QImage rows may carry padding that the packed plane must not
        // contain.
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < plane.width; ++x)
            plane.pixels.push_back(row[x] / 255.0f);
    }
    return plane;
}

// Averages blocks of 2 by 2 pixels. An odd last row or column is dropped (width 5 gives 2), but a
// side of 1 stays 1, and the clamped second index then reads the same pixel twice instead of
// running past the edge.
Plane halved(const Plane &p)
{
    Plane half{std::max(1, p.width / 2), std::max(1, p.height / 2), {}};
    half.pixels.reserve(size_t(half.width) * size_t(half.height));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            const int x1 = std::min(2 * x + 1, p.width - 1);
            const int y1 = std::min(2 * y + 1, p.height - 1);
            half.pixels.push_back((p.at(2 * x, 2 * y) + p.at(x1, 2 * y) + p.at(2 * x, y1) + p.at(x1, y1)) / 4);
        }
    return half;
}

// True when the greys span less than one step of 255. The plane must have pixels, as the iterators
// are dereferenced unchecked.
bool isFlat(const Plane &p)
{
    const auto [lo, hi] = std::minmax_element(p.pixels.begin(), p.pixels.end());
    return *hi - *lo < 1.0f / 255.0f;
}

// Mean absolute difference between from(x, y) and to(x + dx, y + dy) over
// their overlap; nothing when the overlap is under half the smaller image.
std::optional<double> mismatch(const Plane &from, const Plane &to, int dx, int dy)
{
    // Limits x and y so that both (x, y) and the shifted point stay inside their planes. With both
    // 10 wide, dx = 3 gives x from 0 to 6, and dx = -3 gives 3 to 9.
    const int x0 = std::max(0, -dx), x1 = std::min(from.width, to.width - dx);
    const int y0 = std::max(0, -dy), y1 = std::min(from.height, to.height - dy);
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    const double area = double(x1 - x0) * (y1 - y0);
    const double smaller = std::min(double(from.width) * from.height, double(to.width) * to.height);
    // Without this floor a thin strip that happens to match would win. For two 10 by 10 planes, dx
    // = 5 leaves 50 of 100 pixels and passes; dx = 6 leaves 40 and is refused.
    if (area * 2 < smaller)
        return std::nullopt;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += std::fabs(from.at(x, y) - to.at(x + dx, y + dy));
    return sum / area;
}

struct Shift {
    int dx = 0;
    int dy = 0;
};

// Best shift within the window; ties go to the smaller shift so that
// featureless stretches do not wander.
std::optional<Shift> bestShift(const Plane &from, const Plane &to, int dxMin, int dxMax, int dyMin, int dyMax)
{
    std::optional<Shift> best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (int dy = dyMin; dy <= dyMax; ++dy)
        for (int dx = dxMin; dx <= dxMax; ++dx) {
            const std::optional<double> cost = mismatch(from, to, dx, dy);
            if (!cost)
                continue;
            // Costs within 1e-9 count as equal, so rounding in the sums does not decide a tie; the
            // squared length of the shift does.
            const bool better = *cost < bestCost - 1e-9
                                || (std::fabs(*cost - bestCost) <= 1e-9 && best
                                    && dx * dx + dy * dy < best->dx * best->dx + best->dy * best->dy);
            if (better) {
                bestCost = *cost;
                best = Shift{dx, dy};
            }
        }
    return best;
}

} // namespace

namespace PelkVisionServices {

PelkOCRResult recognizeText(const QImage &image, const QStringList &languages, bool accurate, const PelkTextRecognizer &recognizer)
{
    using Level = PelkTextRecognitionRequest::Level;
    const Level level = accurate ? Level::accurate : Level::fast;
    // Only PelkVisionError leads to the next attempt; any other exception leaves at once. The last
    // call stands outside a try block so that its failure reaches the caller.
    try {
        return recognizer(image, attempt(level, languages, false));
    } catch (const PelkVisionError &) {
    }
    try {
        return recognizer(image, attempt(level, languages, true));
    } catch (const PelkVisionError &) {
    }
    return recognizer(image, attempt(Level::fast, languages, true));
}

PelkOCRResult recognizeText(const QImage &image, const QStringList &languages, bool accurate)
{
    return recognizeText(image, languages, accurate, &PelkTesseractRecognizer::recognize);
}

PelkImageFeaturePrint featurePrint(const QImage &image)
{
    if (std::optional<PelkImageFeaturePrint> print = PelkImageFeaturePrint::make(image))
        return *print;
    throw PelkVisionError(QStringLiteral("PelkVisionServices"), 1, QStringLiteral("Could not compute image feature print."));
}

QPointF translationalOffset(const QImage &from, const QImage &to)
{
    if (from.isNull() || to.isNull())
        throw PelkVisionError(QStringLiteral("PelkImageRegistration"), 1, QStringLiteral("The image is empty."));
    // Coarse to fine: a full search on images of at most 32 pixels a side,
    // then a small correction at each doubling.
    std::vector<std::pair<Plane, Plane>> levels{{planeOf(from), planeOf(to)}};
    // Both images are halved the same number of times, even if one is already small, so that a
    // shift has the same scale in both.
    while (std::max({levels.back().first.width, levels.back().first.height, levels.back().second.width,
                     levels.back().second.height}) > 32)
        levels.emplace_back(halved(levels.back().first), halved(levels.back().second));
    // Measured on the full-size pair. Against a flat image the differences say nothing about
    // displacement.
    if (isFlat(levels.front().first) || isFlat(levels.front().second))
        return {};

    const auto &[coarseFrom, coarseTo] = levels.back();
    // The window spans every shift at which the planes could overlap; mismatch discards those with
    // too little in common.
    std::optional<Shift> shift = bestShift(coarseFrom, coarseTo, -coarseFrom.width, coarseTo.width, -coarseFrom.height, coarseTo.height);
    // One pixel here is two on the next larger level, so the shift doubles and is corrected by at
    // most 2 each way. For a 100-pixel side the levels are 100, 50 and 25: a coarse dx of 3
    // searches 4 to 8, and a 7 found there searches 12 to 16.
    for (auto level = levels.rbegin() + 1; shift && level != levels.rend(); ++level) {
        const int cx = shift->dx * 2, cy = shift->dy * 2;
        shift = bestShift(level->first, level->second, cx - 2, cx + 2, cy - 2, cy + 2);
    }
    // Empty when no shift kept enough overlap, as with a 100 by 1 image against a 1 by 100 one.
    if (!shift)
        return {};
    // `to` shows the content moved by (dx, dy), rows downwards; laying it
    // back onto `from` moves it by (-dx, -dy), which is (-dx, +dy) upwards.
    return QPointF(-shift->dx, shift->dy);
}

} // namespace PelkVisionServices
