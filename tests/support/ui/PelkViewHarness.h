#pragma once
// Loads one view the way the program does (a prepared engine, the static
// modules by qrc path) in each requested language, fails on any warning or
// component error while loading and drawing its first frames, and saves what
// it drew as <screenshot dir>/<name>-<language>.png for people to look at.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace PelkTest {

struct ViewShot {
    QString language;
    QStringList problems; // warnings and errors seen while loading and drawing
    QImage image;
    QString savedPath;    // empty when nothing was saved
    bool ok() const { return problems.isEmpty() && !image.isNull(); }
};

struct ViewRequest {
    QUrl url;                        // e.g. qrc:/PelkKit/UI/DesignGallery.qml
    QString name;                    // screenshot base name; empty saves nothing
    QVariantMap initialProperties;   // set as the view is created
    QSize size;                      // window size; empty takes the view's implicit size
    // Languages to show; "ar" (or any right-to-left language) mirrors the layout.
    QStringList languages = {QStringLiteral("en"), QStringLiteral("tr")};
    // Runs once the view is loaded, before the screenshot (e.g. to press a button).
    std::function<void(QQuickItem *root, QQuickWindow *window)> prepare;
};

// Loads and draws the view once per language. Never throws; check ok().
QList<ViewShot> showView(const ViewRequest &request);

// QVERIFY-style helper: every shot ok, otherwise a message naming the problems.
bool allShotsOk(const QList<ViewShot> &shots, QString *message);

// Where screenshots go: $PELK_SCREENSHOT_DIR, else the build's folder.
QString screenshotDirectory();

} // namespace PelkTest

// Fails the current test function when any shot has a problem.
#define PELK_VERIFY_VIEW(request)                                                 \
    do {                                                                          \
        QString pelkViewMessage;                                                  \
        const auto pelkViewShots = PelkTest::showView(request);                   \
        QVERIFY2(PelkTest::allShotsOk(pelkViewShots, &pelkViewMessage),           \
                 qPrintable(pelkViewMessage));                                    \
    } while (false)
