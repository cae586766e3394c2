// The brand mark: the suite mark's artwork, its mapping and lighting, and
// which picture each style shows.
#include "design/PelkBrandMark.h"
#include "design/PelkBrandMarkGeometry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

namespace {
QImage paintFullBox(int side)
{
    // One piece covering the whole box shows the shadings themselves.
    const PelkBrandMarkGeometry::Piece full = {QPointF(0, 0),   QPointF(32, 0),  QPointF(64, 0),  QPointF(64, 32),
                                               QPointF(64, 64), QPointF(32, 64), QPointF(0, 64), QPointF(0, 32)};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PelkBrandMarkGeometry::paintPieces(painter, QRectF(0, 0, side, side), &full, 1);
    return image;
}

int lightness(QRgb rgb)
{
    return qRed(rgb) + qGreen(rgb) + qBlue(rgb);
}
} // namespace

class BrandMarkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void artworkStaysInTheBox()
    {
        const auto &pieces = PelkBrandMarkGeometry::allPieces();
        QCOMPARE(pieces[0], PelkBrandMarkGeometry::topRightPiece());
        QCOMPARE(pieces[1], PelkBrandMarkGeometry::leftPiece());
        QCOMPARE(pieces[2], PelkBrandMarkGeometry::bottomRightPiece());
        for (const auto &piece : pieces) {
            QCOMPARE(piece.size(), size_t(8));
            for (const QPointF &p : piece)
                QVERIFY(p.x() >= 0 && p.x() <= 64 && p.y() >= 0 && p.y() <= 64);
        }
    }

    void boxMapsOntoTheCanvas_data()
    {
        QTest::addColumn<QRectF>("canvas");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("22: far corner") << QRectF(0, 0, 22, 22) << QPointF(64, 64) << QPointF(22, 22);
        QTest::newRow("22: centre") << QRectF(0, 0, 22, 22) << QPointF(32, 32) << QPointF(11, 11);
        QTest::newRow("offset canvas") << QRectF(5, 7, 28, 28) << QPointF(64, 0) << QPointF(33, 7);
        QTest::newRow("stretched when not square") << QRectF(0, 0, 64, 32) << QPointF(64, 64) << QPointF(64, 32);
    }
    void boxMapsOntoTheCanvas()
    {
        QFETCH(QRectF, canvas);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        QCOMPARE(PelkBrandMarkGeometry::map(point, canvas), expected);
    }

    void lightestTopLeftSheenAtTheCentre_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("17") << 17;
        QTest::newRow("22") << 22;
        QTest::newRow("64") << 64;
    }
    void lightestTopLeftSheenAtTheCentre()
    {
        QFETCH(int, side);
        const QImage image = paintFullBox(side);
        const int last = side - 1;
        const int topLeft = lightness(image.pixel(0, 0));
        for (const QPoint p : {QPoint(last, 0), QPoint(0, last), QPoint(last, last), QPoint(side / 2, side / 2)})
            QVERIFY(topLeft >= lightness(image.pixel(p)));
        QVERIFY(topLeft > lightness(image.pixel(last, last)));
        // Along the bottom-left to top-right diagonal the base shading is
        // constant, so only the sheen varies: it peaks in the middle.
        const int centre = lightness(image.pixel(side / 2, side / 2));
        const int quarter = side / 4;
        QVERIFY(centre > lightness(image.pixel(quarter, last - quarter)));
        QVERIFY(centre > lightness(image.pixel(last - quarter, quarter)));
        QCOMPARE(qAlpha(image.pixel(last, last)), 255);
    }

    void suiteMarkLeavesItsCornersClear()
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PelkBrandMarkGeometry::paint(painter, QRectF(0, 0, 64, 64));
        painter.end();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(63, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(0, 63)), 0);
        // A point well inside each piece is covered.
        QVERIFY(qAlpha(image.pixel(16, 30)) == 255);  // left stroke
        QVERIFY(qAlpha(image.pixel(52, 24)) == 255);  // top-right wing
        QVERIFY(qAlpha(image.pixel(40, 40)) == 255);  // bottom-right tail
    }

    void suiteStyleShowsNoEmblem()
    {
        QCOMPARE(PelkBrandMark::emblemFor(PelkBrandMark::QuespoSuite, QStringLiteral("pelktask")), QString());
    }
};

QTEST_MAIN(BrandMarkTest)
#include "tst_brand_mark.moc"
