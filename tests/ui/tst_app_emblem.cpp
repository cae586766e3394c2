// The QML emblem item: loads from the module, paints the cached emblem at
// scale 2, tints templates, and warns once about an unknown app.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "emblems/PelkAppEmblem.h"

// A message handler is installed around every test run, so each test can check exactly which
// warnings its own QML produced.
class AppEmblemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheEmblem_data();
    void showsTheEmblem();
    void unknownAppDrawsNothingWithOneWarning();

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // Static because qInstallMessageHandler takes a plain function pointer, which has no object to
    // store into.
    static QStringList s_warnings;
    QtMessageHandler m_previous = nullptr;
};

QStringList AppEmblemTest::s_warnings;

void AppEmblemTest::collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings and anything more severe are kept. They are not passed on to the previous handler,
    // so a test has to print them itself if they matter.
    if (type != QtDebugMsg && type != QtInfoMsg)
        s_warnings.append(message);
}

// QTest calls this before each data row as well as each plain test, so no row sees the warnings of
// the one before.
void AppEmblemTest::init()
{
    s_warnings.clear();
    m_previous = qInstallMessageHandler(collect);
}

void AppEmblemTest::cleanup()
{
    qInstallMessageHandler(m_previous);
}

namespace {

// Returns a visible 120 by 120 window with the emblem centred, or null if the QML fails. The
// caller owns the window and must destroy it before the engine, which is why the tests declare the
// engine first.
std::unique_ptr<QQuickWindow> load(QQmlEngine &engine, const QByteArray &emblemProperties)
{
    QQmlComponent component(&engine);
    // The properties are pasted into the source as they are, so they must be valid QML separated
    // by semicolons.
    component.setData("import QtQuick\nimport PelkKit.UI\n"
                      "Window { width: 120; height: 120; visible: true; color: \"#0D1C38\"\n"
                      "  PelkAppEmblem { objectName: \"emblem\"; anchors.centerIn: parent; "
                          + emblemProperties + " }\n}\n",
                      QUrl(QStringLiteral("qrc:/test/EmblemHost.qml")));
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window)
        qCritical("%s", qPrintable(component.errorString()));
    return std::unique_ptr<QQuickWindow>(window);
}

} // namespace

void AppEmblemTest::showsTheEmblem_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<bool>("asTemplate");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("in its own colours") << QByteArray("app: \"pelktask\"; size: 64") << false << QColor();
    // No colour is set in this row, so it pins white as the default tint.
    QTest::newRow("template, white by default") << QByteArray("app: \"pelkfocus\"; size: 64; asTemplate: true")
                                                << true << QColor(Qt::white);
    QTest::newRow("template tinted") << QByteArray("app: \"pelktask\"; size: 64; asTemplate: true; color: \"#ff3b30\"")
                                     << true << QColor(0xff, 0x3b, 0x30);
}

void AppEmblemTest::showsTheEmblem()
{
    QFETCH(QByteArray, properties);
    QFETCH(bool, asTemplate);
    QFETCH(QColor, tint);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto window = load(engine, properties);
    QVERIFY(window);
    auto *emblem = window->findChild<PelkAppEmblem *>(QStringLiteral("emblem"));
    QVERIFY(emblem);
    QCOMPARE(emblem->width(), 64.0);
    QCOMPARE(emblem->asTemplate(), asTemplate);
    // Scale 2 whatever the screen.
    const QImage shown = emblem->displayImage();
    // An emblem of 64 units at scale 2 gives 128 pixels a side.
    QCOMPARE(shown.size(), QSize(128, 128));
    QCOMPARE(emblem->targetRect(), QRectF(0, 0, 64, 64));
    if (asTemplate) {
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // Faint edge pixels are left out, since a colour recovered from low alpha can be
                // off by more than the tolerance of 2.
                if (c.alpha() < 128)
                    continue;
                ++inked;
                QVERIFY2(qAbs(c.red() - tint.red()) <= 2 && qAbs(c.green() - tint.green()) <= 2
                             && qAbs(c.blue() - tint.blue()) <= 2,
                         "template ink takes the tint");
            }
        // Without this count a fully transparent image would pass the loop above unchecked.
        QVERIFY(inked > 500);
    }
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage grab = window->grabWindow();
    // The emblem's ink shows over the window colour in the middle.
    int lit = 0;
    // The emblem spans (120 - 64) / 2 = 28 up to 92 in window units. The window colour has a grey
    // value of about 27, so a pixel above 120 must come from the emblem.
    for (int y = 28; y < 92; ++y)
        for (int x = 28; x < 92; ++x)
            if (qGray(grab.pixel(x, y)) > 120)
                ++lit;
    QVERIFY2(lit > 400, qPrintable(QString::number(lit)));
    QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join(u'\n')));
}

void AppEmblemTest::unknownAppDrawsNothingWithOneWarning()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto window = load(engine, "app: \"textedit\"; size: 48");
    QVERIFY(window);
    auto *emblem = window->findChild<PelkAppEmblem *>(QStringLiteral("emblem"));
    QVERIFY(emblem);
    // Changing size and mode while the app is still unknown must not repeat the warning.
    emblem->setEmblemSize(40);
    emblem->setAsTemplate(true);
    QVERIFY(emblem->displayImage().isNull());
    QCOMPARE(s_warnings.size(), 1);
    QVERIFY(s_warnings.first().contains(QStringLiteral("textedit")));
    emblem->setApp(QStringLiteral("pelkram"));
    // The item recovers once the app is known and keeps the size set meanwhile: 40 units at scale
    // 2 is 80 pixels.
    QCOMPARE(emblem->displayImage().size(), QSize(80, 80));
    QCOMPARE(s_warnings.size(), 1);
}

QTEST_MAIN(AppEmblemTest)
#include "tst_app_emblem.moc"
