/*
 * Loads a QML view once per requested language, shows it in a window, grabs the picture and
 * gathers what went wrong on the way. Each language gets a new engine, so no engine state carries
 * over to the next. Messages from Qt's handler, the engine and the component meet in one problem
 * list, which allShotsOk turns into a verdict. The capture works through file-wide variables, so
 * only one view may load at a time.
 */
#include "PelkViewHarness.h"
#include "TestSupport.h"

#include "design/PelkEngineSetup.h"
#include "design/PelkI18nState.h"
#include "localization/PelkLanguage.h"

#include <QDir>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtMath>

#include <memory>

namespace PelkTest {
namespace {

// Messages of warning level and above, from any thread, while a view loads.
QMutex gCaptureLock;
QStringList *gCaptured = nullptr;
QtMessageHandler gPreviousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt names every family it tries for a complex script (Devanagari in a
    // list of native language names) before the fallback font draws it.
    const bool fontFallbackNotice = message.startsWith(QLatin1String("  OpenType support missing for"));
    // Qt numbers QtInfoMsg after QtFatalMsg, so a test for "warning or higher" by value would let
    // info messages in; hence the two explicit exclusions.
    if (type != QtDebugMsg && type != QtInfoMsg && !fontFallbackNotice) {
        QMutexLocker lock(&gCaptureLock);
        if (gCaptured)
            gCaptured->append(message);
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Scopes must not nest: an inner one would record captureHandler as the previous handler, and the
// handler would then call itself without end. The sink has to outlive the scope.
class CaptureScope {
public:
    explicit CaptureScope(QStringList *sink)
    {
        QMutexLocker lock(&gCaptureLock);
        gCaptured = sink;
        gPreviousHandler = qInstallMessageHandler(captureHandler);
    }
    ~CaptureScope()
    {
        QMutexLocker lock(&gCaptureLock);
        qInstallMessageHandler(gPreviousHandler);
        gCaptured = nullptr;
    }
};

bool isRightToLeft(const QString &code)
{
    const auto language = PelkLanguage::fromRaw(code);
    return language && language->isRTL();
}

bool waitForFrames(QQuickWindow *window, int frames)
{
    int swapped = 0;
    // With a threaded render loop this signal comes from the render thread. Naming the window as
    // context queues the lambda to the window's own thread, so the counter needs no lock.
    const auto connection = QObject::connect(window, &QQuickWindow::afterFrameEnd, window, [&swapped] { ++swapped; });
    window->requestUpdate();
    const bool drawn = QTest::qWaitFor([&] {
        // A still scene does not redraw by itself, so each check asks for another frame until
        // enough have ended.
        if (swapped < frames)
            window->requestUpdate();
        return swapped >= frames;
    }, stateWaitMs);
    QObject::disconnect(connection);
    return drawn;
}

ViewShot showOnce(const ViewRequest &request, const QString &language)
{
    ViewShot shot;
    shot.language = language;
    QStringList problems;
    {
        // Declared before the engine, and so destroyed after it: messages sent while the view and
        // engine are torn down still reach the list, which is copied to the shot after this block.
        CaptureScope capture(&problems);
        QQmlEngine engine;
        // The warnings signal below already delivers these; printing them as well would send them
        // through the message handler and list them twice.
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&problems](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                problems.append(warning.toString());
        });
        PelkEngineSetup::prepare(engine);

        // Set before the component is created, so the first evaluation of its bindings already
        // sees the right language.
        if (QObject *i18n = PelkEngineSetup::i18n(engine))
            i18n->setProperty("language", language);
        else
            problems.append(QStringLiteral("PelkI18n is not available"));

        QQmlComponent component(&engine, request.url);
        std::unique_ptr<QObject> root;
        if (component.isReady()) {
            root.reset(component.createWithInitialProperties(request.initialProperties));
        }
        for (const QQmlError &error : component.errors())
            problems.append(error.toString());
        if (!root) {
            if (problems.isEmpty())
                problems.append(QStringLiteral("%1 created nothing").arg(request.url.toString()));
            shot.problems = problems;
            return shot;
        }
        // A language the request sets itself wins over the loop's language.
        if (!request.initialProperties.contains(QStringLiteral("language"))
            && root->metaObject()->indexOfProperty("language") >= 0)
            root->setProperty("language", language);

        std::unique_ptr<QQuickWindow> ownWindow;
        QQuickWindow *window = qobject_cast<QQuickWindow *>(root.get());
        std::unique_ptr<QObject> mirror;
        if (!window) {
            auto *item = qobject_cast<QQuickItem *>(root.get());
            if (!item) {
                shot.problems = problems << QStringLiteral("%1 is neither an item nor a window").arg(request.url.toString());
                return shot;
            }
            ownWindow = std::make_unique<QQuickWindow>();
            window = ownWindow.get();
            window->setColor(Qt::black);
            QQmlComponent mirrorComponent(&engine);
            mirrorComponent.setData(QByteArrayLiteral("import QtQuick\nItem { property bool mirrored: false;"
                                                      " LayoutMirroring.enabled: mirrored;"
                                                      " LayoutMirroring.childrenInherit: true }"),
                                    QUrl());
            mirror.reset(mirrorComponent.create());
            auto *mirrorItem = qobject_cast<QQuickItem *>(mirror.get());
            // The mirroring sits on a parent item and is inherited by the view, whose own
            // properties stay untouched. A view that is itself a window does not get this parent.
            mirrorItem->setProperty("mirrored", isRightToLeft(language));
            mirrorItem->setParentItem(window->contentItem());
            QSize size = request.size;
            // The requested size comes first, then the implicit size rounded up, then 800 x 600.
            // An implicit 320.4 x 0 counts as empty because one side is zero, so it takes the
            // last.
            if (size.isEmpty())
                size = QSize(qCeil(item->implicitWidth()), qCeil(item->implicitHeight()));
            if (size.isEmpty())
                size = QSize(800, 600);
            window->resize(size);
            mirrorItem->setSize(size);
            item->setParentItem(mirrorItem);
            item->setSize(size);
        } else if (!request.size.isEmpty()) {
            window->resize(request.size);
        }

        window->show();
        bool drawn = waitForFrames(window, 2);
        // A view sized by its content may only know its final size once laid out.
        auto *rootItem = qobject_cast<QQuickItem *>(root.get());
        // Resizing can change the implicit size again, as when text wraps at a new width, so this
        // repeats until both agree; the limit of three rounds stops a view that never settles.
        for (int round = 0; ownWindow && request.size.isEmpty() && rootItem && round < 3; ++round) {
            const QSize settled(qCeil(rootItem->implicitWidth()), qCeil(rootItem->implicitHeight()));
            if (settled.isEmpty() || settled == window->size())
                break;
            window->resize(settled);
            rootItem->parentItem()->setSize(settled);
            rootItem->setSize(settled);
            drawn = waitForFrames(window, 2) && drawn;
        }
        if (request.prepare) {
            // The item is null when the root is a window, so a callback for such a view works
            // through the window argument.
            request.prepare(qobject_cast<QQuickItem *>(root.get()), window);
            drawn = waitForFrames(window, 2) && drawn;
        }
        if (!drawn)
            problems.append(QStringLiteral("the view drew no frame"));
        shot.image = window->grabWindow();
        if (shot.image.isNull())
            problems.append(QStringLiteral("the window could not be grabbed"));

        window->hide();
        // setParentItem passes no ownership, so deleting the window leaves the mirror and the view
        // to their own pointers. All of them go while the engine still exists.
        ownWindow.reset();
        mirror.reset();
        root.reset();
    }
    shot.problems = problems;
    if (!request.name.isEmpty() && !shot.image.isNull()) {
        const QString dir = screenshotDirectory();
        QDir().mkpath(dir);
        // A request named "credits" shown in "tr" is saved as credits-tr.png, so the languages do
        // not overwrite each other.
        const QString path = dir + QLatin1Char('/') + request.name + QLatin1Char('-') + language + QStringLiteral(".png");
        if (shot.image.save(path))
            shot.savedPath = path;
        else
            shot.problems.append(QStringLiteral("could not save ") + path);
    }
    return shot;
}

} // namespace

QString screenshotDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("PELK_SCREENSHOT_DIR");
    // A non-empty environment variable wins over the directory compiled in through the macro of
    // the same name.
    return fromEnvironment.isEmpty() ? QStringLiteral(PELK_SCREENSHOT_DIR) : fromEnvironment;
}

QList<ViewShot> showView(const ViewRequest &request)
{
    QList<ViewShot> shots;
    for (const QString &language : request.languages)
        shots.append(showOnce(request, language));
    return shots;
}

bool allShotsOk(const QList<ViewShot> &shots, QString *message)
{
    QStringList lines;
    for (const ViewShot &shot : shots) {
        if (shot.image.isNull() && shot.problems.isEmpty())
            lines.append(shot.language + QStringLiteral(": nothing was drawn"));
        for (const QString &problem : shot.problems)
            lines.append(shot.language + QStringLiteral(": ") + problem);
    }
    if (message)
        *message = lines.join(QLatin1Char('\n'));
    // An empty list counts as a failure too, though the message is then empty.
    return lines.isEmpty() && !shots.isEmpty();
}

} // namespace PelkTest
