// A 1320 × 820 window with the kit's unified header and a sidebar, normal and
// full screen, rendered offscreen for people to look at. Fails on any QML
// warning.

#include "design/PelkWindowChrome.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

// The QML document under test, held as text and written to a file at run time. Root property
// language drives t(), which returns the Turkish string only for "tr" and the English one for
// anything else. PelkUnifiedTitlebarWindow must stay the root's first child, because the test
// finds it by position. At 1320 px wide the header starts at x 232, and the card below it at 256
// with a width of 1320 - 232 - 48 = 1040.
constexpr const char *scene = R"(
import QtQuick
import PelkKit.UI

Rectangle {
    id: scene
    property string language: "en"
    function t(en, tr) { return language === "tr" ? tr : en }
    width: 1320; height: 820
    color: "#0d1526"

    PelkUnifiedTitlebarWindow {
        id: chrome
        anchors.fill: parent

        Rectangle {
            id: sidebar
            width: 232; height: parent.height
            color: "#111c33"
            PelkSidebarTitlebarClearance {
                anchors.fill: parent
                extraTop: 8
                Column {
                    x: 16; width: parent.width - 32
                    spacing: 6
                    Repeater {
                        model: [scene.t("Today", "Bugün"), scene.t("Board", "Pano"), scene.t("Timebox", "Zaman Kutusu"),
                                scene.t("Matrix", "Matris"), scene.t("Projects", "Projeler"),
                                scene.t("Analytics", "Analizler"), scene.t("Settings", "Ayarlar")]
                        Rectangle {
                            required property string modelData
                            required property int index
                            width: parent.width; height: 34; radius: 9
                            color: index === 0 ? "#24406e" : "transparent"
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                x: 12
                                text: modelData
                                color: index === 0 ? "#ffffff" : "#b8c4dc"
                                font: PelkTypography.sized(13)
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }
        }

        PelkUnifiedHeaderBar {
            id: header
            x: sidebar.width
            width: parent.width - sidebar.width
            backgroundColor: "#142142"
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: scene.t("Today · 12 tasks", "Bugün · 12 görev")
                color: "#ffffff"
                font: PelkTypography.sized(17, PelkTypography.Semibold)
                textFormat: Text.PlainText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                text: chrome.metrics.isFullScreen ? scene.t("Full screen", "Tam ekran") : scene.t("Window", "Pencere")
                color: "#8fa3c8"
                font: PelkTypography.sized(12)
                textFormat: Text.PlainText
            }
        }

        Rectangle {
            x: sidebar.width + 24; y: header.height + 24
            width: parent.width - sidebar.width - 48; height: parent.height - header.height - 48
            radius: 16
            color: "#18264a"
            border.color: "#2a3c66"
            Text {
                anchors.centerIn: parent
                text: scene.t("Header content starts %1 px from the left edge", "Başlık içeriği sol kenardan %1 px sonra başlar")
                      .arg(PelkTitlebar.metrics.leadingClearance)
                color: "#b8c4dc"
                font: PelkTypography.sized(15)
                textFormat: Text.PlainText
            }
        }
    }
}
)";

} // namespace

// Loads the scene once per data row, waits until the window has settled, saves a picture and then
// fails if anything was logged above info level. Messages reach the running test through a static
// pointer, which is set before the handler is installed and cleared after it is replaced.
class TestUnifiedWindowUi : public QObject {
    Q_OBJECT

    QStringList m_warnings;
    // Qt's message handler is a plain function with no context argument, so this pointer leads it
    // to the test object. While null, collect() drops what it receives.
    static TestUnifiedWindowUi *s_current;

    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Warnings and more severe messages count, and none are passed on to the previous handler.
        // The raise() message comes from the platform plugin, not from QML, so it must not fail
        // the test.
        if (type != QtDebugMsg && type != QtInfoMsg && s_current
            && !message.contains(u"does not support raise()"))
            s_current->m_warnings << message;
    }

private Q_SLOTS:
    // Column names and types must match the QFETCH lines in screenshot(). Language and window
    // state are crossed, giving four rows and four images.
    void screenshot_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("en normal") << "en" << false;
        QTest::newRow("tr normal") << "tr" << false;
        QTest::newRow("en full screen") << "en" << true;
        QTest::newRow("tr full screen") << "tr" << true;
    }

    void screenshot()
    {
        QFETCH(QString, language);
        QFETCH(bool, fullScreen);
        s_current = this;
        m_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1320, 820);
        // Has to come before setSource(), since these values are applied while the root object is
        // being created.
        view.setInitialProperties({{QStringLiteral("language"), language}});
        // The view loads from a URL, so the scene needs a real file. It lasts until this object is
        // destroyed, and closing it flushes the text before loading.
        QTemporaryFile file(QDir::tempPath() + u"/unified-XXXXXX.qml");
        QVERIFY(file.open());
        file.write(scene);
        file.close();
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        if (fullScreen)
            view.showFullScreen();
        else
            view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(pelkHasUnifiedHeader(&view));
        // value(0) gives null instead of asserting when the root has no children, and the next
        // check catches that.
        QQuickItem *chrome = view.rootObject()->childItems().value(0);
        QVERIFY(chrome);
        // Window state can arrive after the window is exposed, so both this and the size are
        // polled rather than read once.
        QTRY_COMPARE(chrome->property("metrics").value<PelkUnifiedTitlebarMetrics>().isFullScreen, fullScreen);
        QTRY_COMPARE(view.size(), QSize(1320, 820));
        // Lets the event loop run a little longer, so late layout changes and warnings land before
        // the grab.
        QTest::qWait(50);
        const QImage image = view.grabWindow();
        // Restored before the verdict, so a failure is reported through the usual handler.
        qInstallMessageHandler(previous);
        s_current = nullptr;
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
        QDir().mkpath(QStringLiteral(PELK_SCREENSHOT_DIR));
        // The directory macro must be a string literal, as it is joined to the pattern at compile
        // time. Full screen with "tr" gives unified-window-fullscreen-tr.png.
        const QString name = QStringLiteral(PELK_SCREENSHOT_DIR "/unified-window-%1-%2.png")
                                 .arg(fullScreen ? QStringLiteral("fullscreen") : QStringLiteral("normal"), language);
        QVERIFY(image.save(name));
    }
};

TestUnifiedWindowUi *TestUnifiedWindowUi::s_current = nullptr;

int main(int argc, char **argv)
{
    // A screen the window's size, so full screen keeps 1320 × 820.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": 1320, "height": 820, "logicalDpi": 96}]})");
    file.close();
    // Must be set before QGuiApplication is constructed, because that is when the platform plugin
    // is loaded and given its screen file. This is why main() is written by hand.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QGuiApplication app(argc, argv);
    TestUnifiedWindowUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unified_window_ui.moc"
