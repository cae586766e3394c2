// The design's rounded controls drawn at a fractional scale by the software
// renderer: the inside of each one is its fill and nothing darker, wherever
// it lies on the device's pixels. The scale is 125 % unless QT_SCALE_FACTOR
// names another.
#include "design/PelkEngineSetup.h"
#include "design/PelkGlassTokens.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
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
        // Sizes and places that put the edges, and the ends of the corners,
        // on every fraction of a device pixel.
        QString qml = QStringLiteral("import QtQuick\nimport PelkKit.UI\nItem {\n width: 800; height: 260\n");
        for (int i = 0; i < 30; ++i)
            qml += QStringLiteral("  %1 { x: %2; y: %3; width: %4; height: %5; %6 }\n")
                       .arg(QString::fromUtf8(type))
                       .arg(10 + (i % 5) * 155 + offsets[i % 5])
                       .arg(10 + (i / 5) * 40 + 0.13 * (i % 7))
                       .arg(130 + 0.37 * (i % 13))
                       .arg(30 + 0.45 * (i % 5))
                       .arg(QString::fromUtf8(settings));
        qml += u'}';

        QQmlEngine engine;
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/Controls.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(object.get());
        QQuickWindow window;
        window.setColor(groundColour);
        window.resize(int(root->width()), int(root->height()));
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = window.effectiveDevicePixelRatio();
        QCOMPARE(shot.size(), (QSizeF(window.size()) * ratio).toSize());

        QStringList darker;
        const auto children = root->childItems();
        for (QQuickItem *item : children) {
            // The inside: the rounded shape within its border, one device
            // pixel clear of the antialiased edges.
            const QRectF placed = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRectF device(placed.topLeft() * ratio, placed.size() * ratio);
            const qreal inset = (border + 1) * ratio + 1;
            QPainterPath inside;
            inside.addRoundedRect(device.adjusted(inset, inset, -inset, -inset), radius * ratio - inset + 1,
                                  radius * ratio - inset + 1);
            const QRgb fill = shot.pixel(device.center().toPoint());
            int worst = 0;
            QPoint where;
            for (int y = int(device.top()); y <= int(device.bottom()); ++y)
                for (int x = int(device.left()); x <= int(device.right()); ++x) {
                    if (!inside.contains(QPointF(x + 0.5, y + 0.5)))
                        continue;
                    const int drop = grey(fill) - grey(shot.pixel(x, y));
                    if (drop > worst) {
                        worst = drop;
                        where = QPoint(x, y);
                    }
                }
            if (worst > allowedDarkening)
                darker << QStringLiteral("at %1,%2 (logical): %3 levels darker at device pixel %4,%5")
                              .arg(placed.x()).arg(placed.y()).arg(worst).arg(where.x()).arg(where.y());
        }
        if (!darker.isEmpty())
            shot.save(QDir::temp().filePath(QStringLiteral("scaled-rounded-%1.png")
                                                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
        QVERIFY2(darker.isEmpty(), qPrintable(darker.join(QStringLiteral("; "))));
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
