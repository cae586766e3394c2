// Every glyph, in both tones: drawn inside the design window, of similar
// weight, built from several paint levels, safe on an opaque page, and
// different enough from every other glyph to be told apart.
#include "EmblemProbe.h"

#include <QtTest>

#include <array>
#include <vector>

class EmblemArtworkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachGlyph_data();
    void eachGlyph();
    void glyphsAreTellApart();
};

namespace {

constexpr int kSize = 240;
// Ink: at least 4 % opacity.
constexpr int kInk = 10;

qreal designAt(int pixelEdge)
{
    const qreal s = kSize * 0.88 / 60;
    return 50 + (pixelEdge - kSize / 2.0) / s;
}

struct InkStats {
    int inked = 0;
    QRect box;
    std::array<int, 10> levels{};
};

InkStats inkOf(const QImage &bitmap)
{
    InkStats stats;
    int left = bitmap.width(), top = bitmap.height(), right = -1, bottom = -1;
    for (int y = 0; y < bitmap.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha < kInk)
                continue;
            ++stats.inked;
            ++stats.levels[std::min(9, alpha * 10 / 256)];
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    stats.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return stats;
}

} // namespace

void EmblemArtworkTest::eachGlyph_data()
{
    QTest::addColumn<int>("identity");
    for (PelkAppIdentity identity : PelkAppIdentity::allCases())
        QTest::newRow(qPrintable(identity.rawValue())) << int(identity.value);
}

void EmblemArtworkTest::eachGlyph()
{
    QFETCH(int, identity);
    const PelkAppIdentity app{PelkAppIdentity::Case(identity)};

    bool drew = false;
    const QImage glass = EmblemProbe::drawnOver(EmblemProbe::transparentSquare(kSize), app,
                                                PelkEmblemTone::whiteGlass(), &drew);
    QVERIFY(drew);
    QCOMPARE(glass, PelkEmblemRenderer::renderBitmap(app, kSize));
    const InkStats ink = inkOf(glass);

    // Inside 18 to 82 design units on both axes.
    const qreal left = designAt(ink.box.left()), right = designAt(ink.box.right() + 1);
    const qreal top = designAt(ink.box.top()), bottom = designAt(ink.box.bottom() + 1);
    QVERIFY2(left >= 18 && top >= 18 && right <= 82 && bottom <= 82,
             qPrintable(QStringLiteral("ink box %1,%2 to %3,%4").arg(left).arg(top).arg(right).arg(bottom)));
    // Neither a speck nor a blob: the ink covers a share of the bitmap in
    // the range the family's glyphs keep to.
    const qreal coverage = qreal(ink.inked) / (kSize * kSize);
    QVERIFY2(coverage >= 0.15 && coverage <= 0.75, qPrintable(QStringLiteral("coverage %1").arg(coverage)));
    // White glass reads through several depths: at least three opacity
    // bands each hold 2 % of the ink.
    int bands = 0;
    for (int count : ink.levels)
        if (count >= ink.inked * 0.02)
            ++bands;
    QVERIFY2(bands >= 3, qPrintable(QStringLiteral("%1 opacity bands").arg(bands)));

    // Flat light never erases: over an opaque page everything stays opaque,
    // and the glyph shows up on it.
    QImage page(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    page.fill(PelkEmblemTone::pageColor());
    const QImage flat = EmblemProbe::drawnOver(page, app, EmblemProbe::flatCobalt(), &drew);
    QVERIFY(drew);
    int changed = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = flat.pixel(x, y);
            if (qAlpha(pixel) != 255)
                QFAIL(qPrintable(QStringLiteral("flat light left a hole at %1,%2").arg(x).arg(y)));
            if (pixel != page.pixel(x, y))
                ++changed;
        }
    QVERIFY2(changed >= ink.inked / 2, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(ink.inked)));
}

void EmblemArtworkTest::glyphsAreTellApart()
{
    constexpr int n = 96;
    const auto all = PelkAppIdentity::allCases();
    std::vector<QImage> alphas;
    for (PelkAppIdentity identity : all)
        alphas.push_back(PelkEmblemRenderer::renderBitmap(identity, n).convertToFormat(QImage::Format_Alpha8));
    qreal worst = 1;
    QString worstPair;
    for (size_t a = 0; a < alphas.size(); ++a) {
        for (size_t b = a + 1; b < alphas.size(); ++b) {
            int ink = 0, differ = 0;
            for (int y = 0; y < n; ++y) {
                const uchar *pa = alphas[a].constScanLine(y);
                const uchar *pb = alphas[b].constScanLine(y);
                for (int x = 0; x < n; ++x) {
                    if (pa[x] < kInk && pb[x] < kInk)
                        continue;
                    ++ink;
                    // A quarter of full opacity apart.
                    if (std::abs(int(pa[x]) - int(pb[x])) >= 64)
                        ++differ;
                }
            }
            const qreal share = qreal(differ) / ink;
            if (share < worst) {
                worst = share;
                worstPair = all[int(a)].rawValue() + u'/' + all[int(b)].rawValue();
            }
        }
    }
    QVERIFY2(worst >= 0.08, qPrintable(QStringLiteral("%1 differ in only %2 of their ink").arg(worstPair).arg(worst)));
    qInfo("closest pair: %s, %.0f %% of ink differs", qPrintable(worstPair), worst * 100);
}

QTEST_MAIN(EmblemArtworkTest)
#include "tst_emblem_artwork.moc"
