// The drag image: the dragged item as the window shows it, on the design's
// ground, opaque where the window system shows no translucency (its drag
// window is white below translucent pixels there).

#include "design/PelkDragImage.h"
#include "design/PelkEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

class DragImageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opacityByWindowSystem_data()
    {
        QTest::addColumn<bool>("translucencyShown");
        QTest::addColumn<double>("opacity");
        QTest::newRow("no compositor: opaque") << false << 1.0;
        QTest::newRow("compositor: nearly opaque glass") << true << PelkDragImage::translucentOpacity;
    }

    void opacityByWindowSystem()
    {
        QFETCH(bool, translucencyShown);
        QFETCH(double, opacity);
        QCOMPARE(PelkDragImage::opacityFor(translucencyShown), opacity);
        // Off X11 (Wayland, offscreen) the window system blends drag images.
        QVERIFY(PelkDragImage::translucencyShown());
    }

    void composesTheWindowsPixelsInTheItemsShape()
    {
        QImage pixels(40, 20, QImage::Format_RGB32);
        pixels.fill(QColor(30, 50, 90));
        const QImage opaque = PelkDragImage::compose(pixels, 8, 1.0);
        QCOMPARE(opaque.size(), pixels.size());
        QCOMPARE(opaque.pixel(0, 0), 0u);                        // outside the rounded corner
        QCOMPARE(opaque.pixel(20, 10), QColor(30, 50, 90).rgba()); // inside, as the window shows it
        QCOMPARE(opaque.pixel(20, 0), QColor(30, 50, 90).rgba());  // the straight edge is whole
        const QImage glass = PelkDragImage::compose(pixels, 8, PelkDragImage::translucentOpacity);
        QVERIFY(std::abs(qAlpha(glass.pixel(20, 10)) - qRound(PelkDragImage::translucentOpacity * 255)) <= 1);
    }

    void readsTheItemFromItsWindow()
    {
        QQmlEngine engine;
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        // A dark ground, a column's glass and a card's glass with a white
        // title: the image holds all of them, as the window shows them.
        component.setData(R"(
import QtQuick
import PelkKit.UI
Rectangle {
    width: 200; height: 100
    color: "#0f172a"
    Rectangle {
        x: 20; y: 10; width: 160; height: 80
        color: PelkGlassTokens.surface1
        Rectangle {
            id: card
            objectName: "card"
            x: 10; y: 10; width: 120; height: 40; radius: 8
            color: PelkGlassTokens.surface2
            Drag.imageSource: dragImage.url
            Rectangle { x: 10; y: 10; width: 60; height: 20; color: "white" }
            PelkDragImage { id: dragImage; objectName: "dragImage"; source: card }
        }
    }
}
)",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(object.get());
        auto *dragImage = object->findChild<PelkDragImage *>(QStringLiteral("dragImage"));
        QVERIFY(dragImage);
        QQuickWindow window;
        window.resize(200, 100);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.grabWindow();

        dragImage->refresh();
        const QUrl first = dragImage->url();
        QCOMPARE(first.scheme(), QStringLiteral("image"));
        auto *provider = static_cast<QQuickImageProvider *>(engine.imageProvider(PelkDragImage::providerName()));
        QVERIFY(provider);
        QSize size;
        const QImage image = provider->requestImage(first.path().mid(1), &size, {});
        QCOMPARE(size, QSize(120, 40));
        // Offscreen shows translucency: the window's pixels at the glass opacity.
        const auto atOpacity = [](QRgb rgb) {
            const double o = PelkDragImage::translucentOpacity;
            return qRgba(qRound(qRed(rgb) * o), qRound(qGreen(rgb) * o), qRound(qBlue(rgb) * o), qRound(255 * o));
        };
        for (const QPoint p : {QPoint(100, 20), QPoint(40, 20), QPoint(60, 1)}) {
            const QRgb expected = atOpacity(shown.pixel(p + QPoint(30, 20)));
            const QRgb got = image.pixel(p);
            QVERIFY2(std::abs(qRed(got) - qRed(expected)) <= 1 && std::abs(qBlue(got) - qBlue(expected)) <= 1
                         && std::abs(qAlpha(got) - qAlpha(expected)) <= 1,
                     qPrintable(QStringLiteral("%1,%2: %3 for %4").arg(p.x()).arg(p.y()).arg(got, 8, 16).arg(expected, 8, 16)));
        }
        // The glass stays dark, the white title white: readable.
        QVERIFY(qGray(image.pixel(40, 20)) - qGray(image.pixel(100, 20)) > 150);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // outside the rounded corner

        // Every drag reads afresh under a new name (the engine caches by name).
        dragImage->refresh();
        QVERIFY(dragImage->url() != first);
        QVERIFY(PelkDragImage::stored(first.path().mid(1)).isNull());
    }
};

QTEST_MAIN(DragImageTest)
#include "tst_drag_image.moc"
