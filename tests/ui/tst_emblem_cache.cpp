// The renderer's pixel rule, its cache and its PNG output.
#include "TestSupport.h"
#include "emblems/PelkEmblemRenderer.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <thread>

// Tests the emblem renderer by its public calls: how point size and scale turn into pixels and a
// cache key, when requests share an image, what eviction and parallel use do, and what the PNG
// bytes hold. One cache serves the whole run and is not emptied between the test functions, which
// Qt Test calls in declared order, so some checks compare the entry count with one read just
// before. Whether an image was drawn or reused is told by QImage::cacheKey(), its content by
// comparing pixels.
class EmblemCacheTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pixelRule_data();
    void pixelRule();
    void samePixelCountSharesTheFirstImage();
    void templateAndGlassAreTwoEntries();
    // Belongs after the test above, which needs room for two more entries: this one asks for 257
    // keys and may leave the cache full.
    void evictedEmblemRedrawsIdentically();
    void pngDataIsFreshRgba();
    void pngDataRejectsSizesOutsideTheLimit_data();
    void pngDataRejectsSizesOutsideTheLimit();
    void concurrentRequests();
};

namespace {

// NaN fails every comparison with a number, so a clamp gives whichever bound its comparisons fall
// through to. The rows below fix that: 10 for the point size, 3 for the scale.
constexpr qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal inf = std::numeric_limits<qreal>::infinity();

} // namespace

void EmblemCacheTest::pixelRule_data()
{
    // Each row asks for another identity so no row sees another's image
    // (but the last).
    QTest::addColumn<int>("identity");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<qreal>("scale");
    // The point size after clamping to 10 to 4096. It is not rounded: 15.5 stays 15.5 although the
    // bitmap is 16 wide.
    QTest::addColumn<qreal>("points");
    // Clamped points times the scale clamped to 1 to 3, rounded, then held within 16 to 4096:
    // infinity at scale 2 becomes 4096 points, 8192 pixels, and ends at 4096.
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("key");
    using I = PelkAppIdentity;
    QTest::newRow("5 @ 1: 10 pt over 16 px") << int(I::pelkTask) << 5.0 << 1.0 << 10.0 << 16 << "pelktask_16_glass";
    QTest::newRow("15.5 @ 1 rounds up to 16") << int(I::pelkFocus) << 15.5 << 1.0 << 15.5 << 16 << "pelkfocus_16_glass";
    QTest::newRow("16.5 @ 1 rounds half away: 17") << int(I::pelkRAM) << 16.5 << 1.0 << 16.5 << 17 << "pelkram_17_glass";
    QTest::newRow("scale 0.5 counts as 1") << int(I::pelkKill) << 20.0 << 0.5 << 20.0 << 20 << "pelkkill_20_glass";
    QTest::newRow("scale 4 counts as 3") << int(I::pelkPulse) << 20.0 << 4.0 << 20.0 << 60 << "pelkpulse_60_glass";
    QTest::newRow("NaN point size counts as 10") << int(I::pelkVM) << notANumber << 2.0 << 10.0 << 20 << "pelkvm_20_glass";
    QTest::newRow("NaN scale counts as 3") << int(I::pelkNet) << 20.0 << notANumber << 20.0 << 60 << "pelknet_60_glass";
    QTest::newRow("both NaN") << int(I::pelkDNS) << notANumber << notANumber << 10.0 << 30 << "pelkdns_30_glass";
    QTest::newRow("negative infinity is small") << int(I::pelkWifi) << -inf << 1.0 << 10.0 << 16 << "pelkwifi_16_glass";
    // A huge request is capped instead of allocating gigabytes.
    QTest::newRow("infinity is capped") << int(I::pelkDisk) << inf << 2.0 << 4096.0 << 4096 << "pelkdisk_4096_glass";
    // Same capped key as the row above: served from the cache, not drawn again.
    QTest::newRow("huge is capped") << int(I::pelkDisk) << 1e300 << 1.0 << 4096.0 << 4096 << "pelkdisk_4096_glass";
}

void EmblemCacheTest::pixelRule()
{
    QFETCH(int, identity);
    QFETCH(qreal, pointSize);
    QFETCH(qreal, scale);
    QFETCH(qreal, points);
    QFETCH(int, pixels);
    QFETCH(QString, key);
    const PelkAppIdentity app{PelkAppIdentity::Case(identity)};
    QCOMPARE(PelkEmblemRenderer::pixelCount(pointSize, scale), pixels);
    QCOMPARE(PelkEmblemRenderer::cacheKey(app, pixels, false), key);
    const PelkEmblemImage emblem = PelkEmblemRenderer::image(app, pointSize, scale, false);
    QVERIFY(PelkEmblemRenderer::isCached(key));
    QCOMPARE(emblem.image.size(), QSize(pixels, pixels));
    QCOMPARE(emblem.image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(emblem.pointSize, points);
    // The ratio follows the final pixels and points, not the scale asked for: 16 over 10 gives 1.6
    // in the first row, where the scale is 1.
    QVERIFY(qFuzzyCompare(emblem.image.devicePixelRatio(), pixels / points));
    QVERIFY(!emblem.isTemplate);
}

void EmblemCacheTest::samePixelCountSharesTheFirstImage()
{
    const PelkEmblemImage first = PelkEmblemRenderer::image(PelkAppIdentity::pelkTask, 20, 2, false);
    QVERIFY(PelkEmblemRenderer::isCached(QStringLiteral("pelktask_40_glass")));
    const int held = PelkEmblemRenderer::cachedCount();
    const PelkEmblemImage second = PelkEmblemRenderer::image(PelkAppIdentity::pelkTask, 40, 1, false);
    QCOMPARE(PelkEmblemRenderer::cachedCount(), held);
    // Both requests come to 40 pixels and so to one key. The second caller gets the first one's
    // point size and ratio as well, 20 at 2 instead of 40 at 1.
    QCOMPARE(second.pointSize, 20.0);
    QCOMPARE(second.image.cacheKey(), first.image.cacheKey());
    QCOMPARE(second.image.devicePixelRatio(), 2.0);
}

void EmblemCacheTest::templateAndGlassAreTwoEntries()
{
    const int before = PelkEmblemRenderer::cachedCount();
    const PelkEmblemImage glass = PelkEmblemRenderer::image(PelkAppIdentity::pelkMail, 32, 2, false);
    const PelkEmblemImage tpl = PelkEmblemRenderer::image(PelkAppIdentity::pelkMail, 32, 2, true);
    // Holds only while neither key was asked for before and the cache has room; an eviction would
    // lower the count.
    QCOMPARE(PelkEmblemRenderer::cachedCount(), before + 2);
    QVERIFY(PelkEmblemRenderer::isCached(QStringLiteral("pelkmail_64_glass")));
    QVERIFY(PelkEmblemRenderer::isCached(QStringLiteral("pelkmail_64_tpl")));
    QVERIFY(!glass.isTemplate);
    QVERIFY(tpl.isTemplate);
    QVERIFY(glass.image.cacheKey() != tpl.image.cacheKey());
    QCOMPARE(glass.image, tpl.image);
}

void EmblemCacheTest::evictedEmblemRedrawsIdentically()
{
    const QString firstKey = PelkEmblemRenderer::cacheKey(PelkAppIdentity::pelkSync, 16, false);
    const PelkEmblemImage first = PelkEmblemRenderer::image(PelkAppIdentity::pelkSync, 16, 1, false);
    const QImage kept = first.image.copy();
    QVERIFY(PelkEmblemRenderer::isCached(firstKey));
    // 256 more keys push the least recently used one out.
    for (int pixels = 17; pixels <= 272; ++pixels)
        PelkEmblemRenderer::image(PelkAppIdentity::pelkSync, pixels, 1, false);
    QVERIFY(PelkEmblemRenderer::cachedCount() <= PelkEmblemRenderer::cacheLimit);
    // This needs at least as many later keys as the cache holds; a cacheLimit above 256 would call
    // for a longer loop.
    QVERIFY(!PelkEmblemRenderer::isCached(firstKey));
    const PelkEmblemImage again = PelkEmblemRenderer::image(PelkAppIdentity::pelkSync, 16, 1, false);
    QVERIFY(again.image.cacheKey() != first.image.cacheKey());
    QCOMPARE(again.image.convertToFormat(QImage::Format_ARGB32_Premultiplied), kept);
    QVERIFY(PelkEmblemRenderer::cachedCount() <= PelkEmblemRenderer::cacheLimit);
}

void EmblemCacheTest::pngDataIsFreshRgba()
{
    const QString key = QStringLiteral("pelkvault_64_glass");
    QVERIFY(!PelkEmblemRenderer::isCached(key));
    const int before = PelkEmblemRenderer::cachedCount();
    const QByteArray png = PelkEmblemRenderer::pngData(PelkAppIdentity::pelkVault, 64);
    QCOMPARE(PelkEmblemRenderer::cachedCount(), before);
    // The count alone can't show this: in a full cache, an insertion that evicts another entry
    // leaves it unchanged.
    QVERIFY(!PelkEmblemRenderer::isCached(key));

    // An independent reader: width, height, bit depth and colour type from IHDR.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emblem.png"));
    PelkTest::writeFile(path, png);
    // The header's fields start at byte 16, after the 8-byte signature and the chunk's length and
    // type. A failed assert in the script shows up as a non-zero exit code.
    const PelkTest::ProcessResult header = PelkTest::runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import struct,sys\n"
                        "d=open(sys.argv[1],'rb').read()\n"
                        "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n' and d[12:16]==b'IHDR'\n"
                        "w,h,depth,colour=struct.unpack('>IIBB',d[16:26])\n"
                        "print(w,h,depth,colour)\n"),
         path});
    QCOMPARE(header.exitCode, 0);
    // Colour type 6 is truecolour with alpha.
    QCOMPARE(header.out.trimmed(), QByteArray("64 64 8 6"));
    // Straight alpha in the file: the coverage survives exactly.
    QCOMPARE(QImage::fromData(png).convertToFormat(QImage::Format_Alpha8),
             PelkEmblemRenderer::renderBitmap(PelkAppIdentity::pelkVault, 64).convertToFormat(QImage::Format_Alpha8));
}

void EmblemCacheTest::pngDataRejectsSizesOutsideTheLimit_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("empty");
    QTest::newRow("zero") << 0 << true;
    QTest::newRow("negative") << -16 << true;
    // Below the 16 that pixelCount() starts from, yet accepted: the two have different lower
    // limits.
    QTest::newRow("one pixel") << 1 << false;
    QTest::newRow("past the limit") << 4097 << true;
    QTest::newRow("absurd") << std::numeric_limits<int>::max() << true;
}

void EmblemCacheTest::pngDataRejectsSizesOutsideTheLimit()
{
    QFETCH(int, pixels);
    QFETCH(bool, empty);
    QCOMPARE(PelkEmblemRenderer::pngData(PelkAppIdentity::pelkClean, pixels).isEmpty(), empty);
}

void EmblemCacheTest::concurrentRequests()
{
    // Eight threads ask for overlapping keys at once: every answer is whole
    // and equal to a drawing made alone.
    const QList<PelkAppIdentity> apps = {PelkAppIdentity::pelkBox, PelkAppIdentity::pelkTerm,
                                         PelkAppIdentity::pelkMusic, PelkAppIdentity::pelkCal};
    QHash<QString, QImage> expected;
    for (PelkAppIdentity app : apps)
        for (int pixels : {24, 48})
            expected.insert(PelkEmblemRenderer::cacheKey(app, pixels, false), PelkEmblemRenderer::renderBitmap(app, pixels));
    // The threads only count mismatches; the Qt Test macro runs on the main thread after the
    // joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                // Eight threads share four identities: in any round, threads 0 and 4 ask for the
                // same key. Even threads go through one half of the eight keys and odd ones
                // through the other, each key ten times.
                const PelkAppIdentity app = apps[(t + round) % apps.size()];
                const int pixels = (round % 2) ? 24 : 48;
                const PelkEmblemImage emblem = PelkEmblemRenderer::image(app, pixels, 1, false);
                if (emblem.image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    != expected.value(PelkEmblemRenderer::cacheKey(app, pixels, false)))
                    ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
    // These eight keys are the most recently used, so none may have been evicted, however full the
    // cache was before.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY(PelkEmblemRenderer::isCached(it.key()));
}

// Drawing has to manage without a GUI application, as QImage does and QPixmap doesn't.
QTEST_GUILESS_MAIN(EmblemCacheTest)
#include "tst_emblem_cache.moc"
