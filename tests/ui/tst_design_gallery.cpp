// The design gallery renders every component without a warning, in English
// and Turkish, and the components wire their states to the style table.
#include "PelkViewHarness.h"

#include "design/PelkEngineSetup.h"
#include "design/PelkGlassTokens.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// Builds buttons from short QML snippets in a real engine and compares the fill, opacity and scale
// they end up with against a table of states. A row's flags are written straight to the button's
// properties, so no window or pointer event is involved. Each row gets its own prepared engine,
// and nothing carries over between rows. The gallery page goes through the shared view check
// instead.
class DesignGalleryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml)
    {
        // The component dies on return while the created object lives on, so the engine must
        // belong to the caller and outlive the object.
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Component.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

private Q_SLOTS:
    void galleryInBothLanguages()
    {
        PelkTest::ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkKit/UI/DesignGallery.qml"));
        request.name = QStringLiteral("design-gallery");
        PELK_VERIFY_VIEW(request);
    }

    void buttonsFollowTheirState_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::newRow("glass") << QByteArray("PelkGlassButton") << false << false << PelkGlassTokens::surface2() << 1.0 << 1.0;
        QTest::newRow("glass active pressed") << QByteArray("PelkGlassButton") << true << true << PelkGlassTokens::surface3()
                                              << 0.78 << 1.0;
        // Scale is the value that moves here: 0.98 while pressed, with opacity left at 1.0.
        QTest::newRow("primary pressed") << QByteArray("PelkPrimaryButton") << false << true
                                         << QColor::fromRgbF(1, 1, 1, 0.82f) << 1.0 << 0.98;
    }
    void buttonsFollowTheirState()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, active);
        QFETCH(bool, down);
        QFETCH(QColor, fill);
        QFETCH(double, opacity);
        QFETCH(double, scale);
        QQmlEngine engine;
        PelkEngineSetup::prepare(engine);
        auto button = create(engine, "import QtQuick\nimport PelkKit.UI\n" + type + " { text: \"Go\" }\n");
        QVERIFY(button);
        // Only active rows write isActive, so the others also check its default.
        if (active)
            QVERIFY(button->setProperty("isActive", true));
        button->setProperty("down", down);
        auto *background = button->property("background").value<QQuickItem *>();
        QVERIFY(background);
        // rgba() packs 8 bits per channel, so an alpha of 0.82 is compared as 209 on both sides.
        QCOMPARE(background->property("color").value<QColor>().rgba(), fill.rgba());
        QCOMPARE(button->property("opacity").toDouble(), opacity);
        // The primary button animates its scale; wait for it to settle.
        QTRY_COMPARE(button->property("scale").toDouble(), scale);
    }
};

QTEST_MAIN(DesignGalleryTest)
#include "tst_design_gallery.moc"
