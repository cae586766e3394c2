// The brand mark: the suite mark's artwork, its mapping and lighting, and
// which picture each style shows.
#include "design/PelkBrandMark.h"
#include "design/PelkBrandMarkGeometry.h"
#include "emblems/PelkAppEmblem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Renders the brand mark off screen and in a real window, and checks its coordinates, its shading
// and the picture each style picks. The geometry tests paint straight into images and read single
// pixels. The style tests go from the static choice of emblem, through a live item and its change
// signal, to QML cells grabbed from one window. Those cells are compared as whole images, which is
// why they share one ground colour and one size. Here one full-box piece is painted, because the
// real pieces leave gaps where the shading could not be sampled.
QImage paintFullBox(int side)
{
    // One piece covering the whole box shows the shadings themselves.
    const PelkBrandMarkGeometry::Piece full = {QPointF(0, 0),   QPointF(32, 0),  QPointF(64, 0),  QPointF(64, 32),
                                               QPointF(64, 64), QPointF(32, 64), QPointF(0, 64), QPointF(0, 32)};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The last argument is the number of pieces, so the address of a single piece serves as an
    // array of one.
    PelkBrandMarkGeometry::paintPieces(painter, QRectF(0, 0, side, side), &full, 1);
    return image;
}

int lightness(QRgb rgb)
{
    // The plain channel sum runs from 0 to 765 and leaves alpha out. It serves only to rank pixels
    // of the same image.
    return qRed(rgb) + qGreen(rgb) + qBlue(rgb);
}

// Marks side by side in 40-point cells on an opaque window, so cells can be
// compared pixel for pixel.
std::unique_ptr<QQuickWindow> showCells(QQmlEngine &engine, const QStringList &cells)
{
    // The window is as wide as the cells need, for example 160 points for four.
    QByteArray source = "import QtQuick\nimport PelkKit.UI\n"
                        "Window { width: " + QByteArray::number(40 * cells.size()) + "; height: 40; visible: true;"
                        " color: \"#0D1C38\"\n";
    for (int i = 0; i < cells.size(); ++i)
        source += "  Item { x: " + QByteArray::number(40 * i) + "; width: 40; height: 40; "
                  + cells[i].toUtf8() + " }\n";
    source += "}\n";
    QQmlComponent component(&engine);
    // The source is compiled from memory; the address only names it in error messages and anchors
    // relative paths.
    component.setData(source, QUrl(QStringLiteral("qrc:/test/BrandMarkCells.qml")));
    // create() returns null when the source does not compile. The caller then gets an empty
    // pointer, and the reason has been logged.
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window)
        qCritical("%s", qPrintable(component.errorString()));
    // The caller owns the window and must destroy it before the engine it was created from.
    return std::unique_ptr<QQuickWindow>(window);
}

QImage cell(const QImage &grab, int index)
{
    // Cell 3 is cut from x = 120 to 159. The offsets are image pixels, so the grab must have one
    // pixel per point. Dropping alpha makes the comparison depend on colour alone.
    return grab.copy(40 * index, 0, 40, 40).convertToFormat(QImage::Format_RGB32);
}
} // namespace

class BrandMarkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void artworkStaysInTheBox()
    {
        // The order of the pieces is part of the check: top right, left, bottom right.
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
        // Each axis is scaled from the 64-unit box and then shifted by the canvas origin. For the
        // offset canvas, x is 5 + 64/64 * 28 = 33 and y is 7 + 0 = 7.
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
        // An odd side has a true centre pixel, an even one does not, so both kinds are tried.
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
        // Ties are allowed here, since neighbouring shades can round to the same colour; only the
        // opposite corner must be strictly darker.
        for (const QPoint p : {QPoint(last, 0), QPoint(0, last), QPoint(last, last), QPoint(side / 2, side / 2)})
            QVERIFY(topLeft >= lightness(image.pixel(p)));
        QVERIFY(topLeft > lightness(image.pixel(last, last)));
        // Along the bottom-left to top-right diagonal the base shading is
        // constant, so only the sheen varies: it peaks in the middle.
        const int centre = lightness(image.pixel(side / 2, side / 2));
        // Both sample points have coordinates adding up to side - 1, which puts them on that
        // diagonal. With side 17 they are (4, 12) and (12, 4), and the centre is (8, 8).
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
        // Painting is ended before the pixels are read.
        painter.end();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(63, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(0, 63)), 0);
        // A point well inside each piece is covered.
        QVERIFY(qAlpha(image.pixel(16, 30)) == 255);  // left stroke
        QVERIFY(qAlpha(image.pixel(52, 24)) == 255);  // top-right wing
        QVERIFY(qAlpha(image.pixel(40, 40)) == 255);  // bottom-right tail
    }

    void styleChoosesTheEmblem_data()
    {
        QTest::addColumn<PelkBrandMark::Style>("style");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("expected");
        // App uses the given name even while another application runs, and wants its exact raw
        // spelling, so "PelkTask" finds nothing. CurrentApp looks only at the running application,
        // and the suite style takes no emblem from either.
        QTest::newRow("app") << PelkBrandMark::App << "pelktask" << "" << "pelktask";
        QTest::newRow("app ignores the running one") << PelkBrandMark::App << "pelkram" << "pelkfocus" << "pelkram";
        QTest::newRow("app: only raw values") << PelkBrandMark::App << "PelkTask" << "" << "";
        QTest::newRow("app: unknown") << PelkBrandMark::App << "textedit" << "pelkfocus" << "";
        QTest::newRow("current app") << PelkBrandMark::CurrentApp << "pelktask" << "pelkfocus" << "pelkfocus";
        QTest::newRow("current app unresolved") << PelkBrandMark::CurrentApp << "pelktask" << "" << "";
        QTest::newRow("suite") << PelkBrandMark::QuespoSuite << "pelktask" << "pelkfocus" << "";
    }
    void styleChoosesTheEmblem()
    {
        QFETCH(PelkBrandMark::Style, style);
        QFETCH(QString, app);
        QFETCH(QString, running);
        QFETCH(QString, expected);
        QCOMPARE(PelkBrandMark::emblemFor(style, app, PelkAppIdentity::fromRaw(running)), expected);
    }

    void switchingStyleSwapsThePicture()
    {
        PelkBrandMark mark;
        QSignalSpy changed(&mark, &PelkBrandMark::emblemAppChanged);
        mark.setApp(QStringLiteral("pelktask"));
        // The signal reports the emblem that results, not the property that was set. Naming an
        // application under the initial style changes no picture, so nothing is sent until the
        // style is App.
        QCOMPARE(changed.count(), 0);
        mark.setStyle(PelkBrandMark::App);
        QCOMPARE(mark.emblemApp(), QStringLiteral("pelktask"));
        QCOMPARE(changed.count(), 1);
        auto *emblem = mark.findChild<PelkAppEmblem *>();
        QVERIFY(emblem && emblem->isVisible());
        QVERIFY(!emblem->asTemplate());
        mark.setMarkSize(17);
        QCOMPARE(emblem->emblemSize(), 17.0);
        mark.setStyle(PelkBrandMark::QuespoSuite);
        QCOMPARE(mark.emblemApp(), QString());
        QCOMPARE(changed.count(), 2);
        // The emblem item is hidden and not deleted, so the pointer found earlier is still valid
        // here.
        QVERIFY(!emblem->isVisible());
    }

    void appStylesDrawTheEmblemOrTheSuiteMark()
    {
        // The test program's own name belongs to no suite application.
        QVERIFY(!PelkAppIdentity::current());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        auto window = showCells(engine,
                                {QStringLiteral("PelkBrandMark { anchors.fill: parent; size: 28; style: PelkBrandMark.App;"
                                                " app: \"pelktask\" }"),
                                 QStringLiteral("PelkAppEmblem { anchors.fill: parent; size: 28; app: \"pelktask\" }"),
                                 QStringLiteral("PelkBrandMark { anchors.fill: parent; size: 28;"
                                                " style: PelkBrandMark.CurrentApp }"),
                                 QStringLiteral("PelkBrandMark { anchors.fill: parent; size: 28;"
                                                " style: PelkBrandMark.QuespoSuite }")});
        QVERIFY(window);
        // Grabbing has to wait until the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage grab = window->grabWindow();
        // The mark in App style must match the bare emblem pixel for pixel, and CurrentApp without
        // a running suite application must match the suite mark. The third check keeps both from
        // passing with one and the same picture everywhere.
        QCOMPARE(cell(grab, 0), cell(grab, 1));
        QCOMPARE(cell(grab, 2), cell(grab, 3));
        QVERIFY(cell(grab, 0) != cell(grab, 3));
        // Each draws inside its centred 28-point square and nowhere else.
        const QColor ground(0x0D, 0x1C, 0x38);
        // Cells 1 and 2 were just shown to equal 0 and 3, so these two stand for all four.
        for (int i : {0, 3}) {
            const QImage shown = cell(grab, i);
            int inked = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    if (shown.pixelColor(x, y) == ground)
                        continue;
                    // A 28-point square centred in 40 points leaves a margin of (40 - 28) / 2 = 6,
                    // so ink may lie at 6 to 33 on both axes.
                    QVERIFY2(x >= 6 && x < 34 && y >= 6 && y < 34, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    ++inked;
                }
            // An empty cell would pass the margin check, so more than 200 of the 784 pixels must
            // be inked.
            QVERIFY2(inked > 200, qPrintable(QString::number(inked)));
        }
    }
};

QTEST_MAIN(BrandMarkTest)
#include "tst_brand_mark.moc"
