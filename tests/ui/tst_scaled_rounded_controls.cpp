// The design's rounded controls and cards drawn at a fractional scale by the
// software renderer: the inside of each one is its fill and nothing darker,
// its edges are whole, wherever it lies on the device's pixels, and it keeps
// to the clips of the items above it. The scale is 125 % unless
// QT_SCALE_FACTOR names another.
#include "design/PelkEngineSetup.h"
#include "design/PelkGlassTokens.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// A ground as dark as the app's, opaque, so any pixel the control leaves
// unpainted shows darker than its fill.
const QColor groundColour(0x0d, 0x14, 0x26);
// Antialiasing and rounding move a fill by a level or two, never more.
constexpr int allowedDarkening = 3;
// Offsets in logical pixels: at 125 % and 175 % they fall on each quarter of
// a device pixel, at 150 % on each half.
constexpr qreal offsets[] = {0, 0.2, 0.4, 0.6, 0.8};

int grey(QRgb pixel)
{
    return qGray(pixel);
}

// A scene of `count` boxes (`box` is one's opening, up to its own settings)
// in `columns`, placed and sized so that their edges and the ends of their
// corners fall on every fraction of a device pixel.
QString scattered(const QString &box, QSize area, int count, int columns, QSizeF step, QSizeF size)
{
    QString qml = QStringLiteral("import QtQuick\nimport PelkKit.UI\nItem {\n width: %1; height: %2\n")
                      .arg(area.width())
                      .arg(area.height());
    const QString opening = box.trimmed().endsWith(u'{') ? box : box + u';';
    for (int i = 0; i < count; ++i)
        qml += QStringLiteral("  %1 x: %2; y: %3; width: %4; height: %5 }\n")
                   .arg(opening)
                   .arg(10 + (i % columns) * step.width() + offsets[i % 5])
                   .arg(10 + (i / columns) * step.height() + 0.13 * (i % 7))
                   .arg(size.width() + 0.37 * (i % 13))
                   .arg(size.height() + 0.45 * (i % 5));
    return qml + u'}';
}

// A scene of boxes drawn into a window on the dark ground and read back.
struct Drawn {
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QQuickWindow window;
    QQuickItem *root = nullptr;
    QImage shot;
    qreal ratio = 1;

    bool show(const QString &qml, QSize windowSize = {})
    {
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/Controls.qml")));
        object.reset(component.create());
        if (!object) {
            qWarning("%s", qPrintable(component.errorString()));
            return false;
        }
        root = qobject_cast<QQuickItem *>(object.get());
        window.setColor(groundColour);
        window.resize(windowSize.isEmpty() ? QSize(int(root->width()), int(root->height())) : windowSize);
        root->setParentItem(window.contentItem());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        ratio = window.effectiveDevicePixelRatio();
        return shot.size() == (QSizeF(window.size()) * ratio).toSize();
    }

    QRectF deviceRect(const QQuickItem *item) const
    {
        const QRectF placed = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return {placed.topLeft() * ratio, placed.size() * ratio};
    }

    // The grey of a box's fill: the pixel at its centre, or at `reference`
    // where the centre is off the window.
    int fillGrey(const QRectF &device, QPoint reference) const
    {
        return grey(shot.pixel(reference.x() >= 0 ? reference : device.center().toPoint()));
    }

    // The inside of each of the root's children: the rounded shape within
    // its border, one device pixel clear of the antialiased edges, compared
    // with its fill.
    QStringList darkerInside(qreal radius, qreal border, QPoint reference = {-1, -1}) const
    {
        QStringList darker;
        const QRect onScreen = shot.rect();
        const auto children = root->childItems();
        for (QQuickItem *item : children) {
            const QRectF device = deviceRect(item);
            const qreal inset = (border + 1) * ratio + 1;
            QPainterPath inside;
            inside.addRoundedRect(device.adjusted(inset, inset, -inset, -inset), radius * ratio - inset + 1,
                                  radius * ratio - inset + 1);
            const int fill = fillGrey(device, reference);
            int worst = 0;
            QPoint where;
            const QRect scanned = device.toAlignedRect() & onScreen;
            for (int y = scanned.top(); y <= scanned.bottom(); ++y)
                for (int x = scanned.left(); x <= scanned.right(); ++x) {
                    if (!inside.contains(QPointF(x + 0.5, y + 0.5)))
                        continue;
                    const int drop = fill - grey(shot.pixel(x, y));
                    if (drop > worst) {
                        worst = drop;
                        where = QPoint(x, y);
                    }
                }
            if (worst > allowedDarkening)
                darker << QStringLiteral("at %1,%2 (logical): %3 levels darker at device pixel %4,%5")
                              .arg(device.x() / ratio).arg(device.y() / ratio).arg(worst).arg(where.x()).arg(where.y());
        }
        return darker;
    }

    // Along each straight stretch of each child's edges, the device pixels
    // from the first one wholly inside the box to where its inside begins:
    // the border and the fill's edge, where a piece painted on its own
    // leaves a row of ground. The rows' borders are lighter than their fills,
    // so nothing there may be darker than the fill.
    QStringList brokenEdges(qreal radius, qreal border, QPoint reference = {-1, -1}) const
    {
        QStringList broken;
        const QRect onScreen = shot.rect();
        const auto children = root->childItems();
        for (QQuickItem *item : children) {
            const QRectF device = deviceRect(item);
            const int fill = fillGrey(device, reference);
            const int depth = int((border + 1) * ratio + 1);
            const int along = int(radius * ratio) + 2;
            auto check = [&](QPoint from, QPoint step, QPoint across, int count, const char *edge) {
                for (int i = 0; i < count; ++i)
                    for (int d = 0; d <= depth; ++d) {
                        const QPoint p = from + step * i + across * d;
                        if (!onScreen.contains(p))
                            continue;
                        if (fill - grey(shot.pixel(p)) > allowedDarkening) {
                            broken << QStringLiteral("%1 edge of the box at %2,%3 (logical): %4 levels darker at device pixel %5,%6")
                                          .arg(QString::fromLatin1(edge))
                                          .arg(device.x() / ratio).arg(device.y() / ratio)
                                          .arg(fill - grey(shot.pixel(p))).arg(p.x()).arg(p.y());
                            return;
                        }
                    }
            };
            const int left = int(std::ceil(device.left()));
            const int top = int(std::ceil(device.top()));
            const int right = int(std::floor(device.right())) - 1;
            const int bottom = int(std::floor(device.bottom())) - 1;
            const int width = right - left - 2 * along;
            const int height = bottom - top - 2 * along;
            check({left + along, top}, {1, 0}, {0, 1}, width, "top");
            check({left + along, bottom}, {1, 0}, {0, -1}, width, "bottom");
            check({left, top + along}, {0, 1}, {1, 0}, height, "left");
            check({right, top + along}, {0, 1}, {-1, 0}, height, "right");
        }
        return broken;
    }

    void save() const
    {
        shot.save(QDir::temp().filePath(QStringLiteral("scaled-rounded-%1.png")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
    }
};

} // namespace

class ScaledRoundedControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qGuiApp->devicePixelRatio() > 1.0 && qGuiApp->devicePixelRatio() != 2.0,
                 "the test needs a fractional scale (QT_SCALE_FACTOR)");
    }

    // Each control, empty of text so only its shape is drawn, at every
    // offset and at heights whose bottom edge falls on different fractions.
    void insideIsTheFill_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("border");
        QTest::newRow("glass button") << QByteArray("PelkGlassButton") << QByteArray("text: \"\"") << 8.0 << 1.0;
        QTest::newRow("glass button, active") << QByteArray("PelkGlassButton") << QByteArray("text: \"\"; isActive: true")
                                              << 8.0 << 1.0;
        QTest::newRow("primary button") << QByteArray("PelkPrimaryButton") << QByteArray("text: \"\"") << 9.0 << 0.0;
        QTest::newRow("text field") << QByteArray("PelkGlassTextField") << QByteArray() << 8.0 << 1.0;
        QTest::newRow("text field, radius 9") << QByteArray("PelkGlassTextField") << QByteArray("cornerRadius: 9") << 9.0
                                              << 1.0;
    }
    void insideIsTheFill()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, settings);
        QFETCH(qreal, radius);
        QFETCH(qreal, border);
        const QString qml = scattered(QStringLiteral("%1 { %2").arg(QString::fromUtf8(type), QString::fromUtf8(settings)),
                                      {800, 260}, 30, 5, {155, 40}, {130, 30});
        Drawn drawn;
        QVERIFY(drawn.show(qml));
        const QStringList darker = drawn.darkerInside(radius, border);
        if (!darker.isEmpty())
            drawn.save();
        QVERIFY2(darker.isEmpty(), qPrintable(darker.join(QStringLiteral("; "))));
    }

    // Cards and containers as big as the views make them: their inside is
    // their fill and their edges are whole, with no row of ground between
    // the border and the fill, wherever they lie.
    void cardsAreWholeToTheirEdges_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("border");
        QTest::newRow("glass card") << QByteArray("PelkGlassCard { cornerRadius: 14") << 14.0 << 1.0;
        // The radii the views' cards and containers use, with the kinds of
        // colour they have: an opaque border, a translucent one, none.
        for (const qreal radius : {9.0, 10.0, 11.0, 16.0, 17.0}) {
            QTest::addRow("radius %g, opaque border", radius)
                << QStringLiteral("PelkRoundedBox { radius: %1; color: \"#27324d\"; border.width: 1; "
                                  "border.color: \"#7d8cb0\"").arg(radius).toUtf8()
                << radius << 1.0;
            QTest::addRow("radius %g, translucent border 1.3", radius)
                << QStringLiteral("PelkRoundedBox { radius: %1; color: Qt.rgba(1, 1, 1, 0.07); border.width: 1.3; "
                                  "border.color: Qt.rgba(1, 1, 1, 0.16)").arg(radius).toUtf8()
                << radius << 1.3;
            QTest::addRow("radius %g, opaque, no border", radius)
                << QStringLiteral("PelkRoundedBox { radius: %1; color: \"#dfe6f5\"").arg(radius).toUtf8() << radius
                << 0.0;
        }
    }
    void cardsAreWholeToTheirEdges()
    {
        QFETCH(QByteArray, card);
        QFETCH(qreal, radius);
        QFETCH(qreal, border);
        const QString qml = scattered(QString::fromUtf8(card), {800, 1000}, 12, 2, {395, 164}, {370, 150});
        Drawn drawn;
        QVERIFY(drawn.show(qml));
        const QStringList faults = drawn.darkerInside(radius, border) + drawn.brokenEdges(radius, border);
        if (!faults.isEmpty())
            drawn.save();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A box as tall as a quadrant holding thousands of rows, scrolled to its
    // middle: the window shows its fill and its edges, and it costs no image
    // of its own size (one would be hundreds of megabytes at this scale).
    void aBoxAsTallAsThousandsOfRowsIsDrawn()
    {
        const QString qml = QStringLiteral(
            "import QtQuick\nimport PelkKit.UI\nItem {\n width: 600; height: 400\n"
            "  PelkRoundedBox { x: 40.3; y: -60000.4; width: 500.3; height: 150000; radius: 14; "
            "color: \"#27324d\"; border.width: 1; border.color: \"#7d8cb0\" }\n}");
        Drawn drawn;
        QVERIFY(drawn.show(qml));
        QCOMPARE(drawn.shot.pixelColor(drawn.shot.rect().center()), QColor(0x27, 0x32, 0x4d));
        const QStringList faults =
            drawn.darkerInside(14, 1, drawn.shot.rect().center()) + drawn.brokenEdges(14, 1, drawn.shot.rect().center());
        if (!faults.isEmpty())
            drawn.save();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A box in a clipping item (a scrolled list, the sidebar) shows only
    // inside the clip, as every other item there does, however deep the clip
    // lies and however far the content is scrolled; one wholly outside it
    // shows nowhere.
    void keepsToTheClipOfItemsAbove_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::newRow("clipping parent") << QByteArray(
            "Item { x: 20.4; y: 20.6; width: 200; height: 100; clip: true\n"
            "  PelkRoundedBox { x: 10; y: 50; width: 150; height: 200; radius: 8; color: \"#3a4566\"; objectName: \"box\" }\n"
            "  PelkRoundedBox { x: 10; y: 150; width: 150; height: 30; radius: 8; color: \"#3a4566\"; objectName: \"outside\" } }");
        QTest::newRow("scrolled list, clip two levels up") << QByteArray(
            "Flickable { x: 20.4; y: 20.6; width: 200; height: 100; contentHeight: 600; contentY: 130.3; clip: true\n"
            "  Item { y: 40; width: 200; height: 600\n"
            "    PelkRoundedBox { x: 10; y: 140; width: 150; height: 200; radius: 8; color: \"#3a4566\"; objectName: \"box\" }\n"
            "    PelkRoundedBox { x: 10; y: 260; width: 150; height: 30; radius: 8; color: \"#3a4566\"; objectName: \"outside\" } } }");
    }
    void keepsToTheClipOfItemsAbove()
    {
        QFETCH(QByteArray, scene);
        const QString qml = QStringLiteral("import QtQuick\nimport PelkKit.UI\nItem {\n width: 300; height: 300\n%1\n}")
                                .arg(QString::fromUtf8(scene));
        Drawn drawn;
        QVERIFY(drawn.show(qml));
        // Repainted on its own, as a hovered or updated row is: the frame
        // redraws only what changed, and the box with it.
        auto *box = drawn.root->findChild<QQuickItem *>(QStringLiteral("box"));
        auto *outside = drawn.root->findChild<QQuickItem *>(QStringLiteral("outside"));
        QVERIFY(box && outside);
        QSignalSpy swapped(&drawn.window, &QQuickWindow::frameSwapped);
        box->setProperty("color", QColor(0x7d, 0x8c, 0xb0));
        outside->setProperty("color", QColor(0x7d, 0x8c, 0xb0));
        QVERIFY(swapped.wait());
        // What the window shows now, read back as the platform holds it
        // (a fresh grab would draw the whole frame again).
        drawn.shot = drawn.window.screen()->grabWindow(drawn.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QQuickItem *clip = drawn.root->childItems().constFirst();
        const QRectF kept = drawn.deviceRect(clip);
        const QColor fill(0x7d, 0x8c, 0xb0);
        // Inside the clip the box shows; a pixel clear of the clip's edge
        // shows only the ground.
        const QPoint inside(int(kept.left() + 30 * drawn.ratio), int(kept.bottom() - 3));
        QCOMPARE(drawn.shot.pixelColor(inside), fill);
        QStringList leaked;
        for (int y = int(std::ceil(kept.bottom())) + 1; y < drawn.shot.height(); ++y)
            for (int x = 0; x < drawn.shot.width(); ++x)
                if (drawn.shot.pixelColor(x, y) != groundColour) {
                    leaked << QStringLiteral("device pixel %1,%2").arg(x).arg(y);
                    break;
                }
        if (!leaked.isEmpty())
            drawn.save();
        QVERIFY2(leaked.isEmpty(), qPrintable(QStringLiteral("drawn below the clip at ") + leaked.mid(0, 5).join(u',')));
    }
};

int main(int argc, char **argv)
{
    // The scale is the platform's to apply, so it is set before the
    // application exists; the zone is pinned as in every test.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.25");
    qputenv("TZ", "Europe/Istanbul");
    QGuiApplication app(argc, argv);
    ScaledRoundedControlsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled_rounded_controls.moc"
