/*
 * Logs the launch and brings the application's main window forward, shortly after starting and
 * again on a reopen request. Both paths end in bringStudioWindowToFront(), which looks the window
 * up afresh through mainWindow() each time, so no window pointer is kept that could go stale. With
 * no visible window a reopen only emits a signal.
 */
#include "PelkAppActivationDelegate.h"

#include "foundation/PelkAppLogger.h"
#include "foundation/PelkAppVersion.h"
#include "design/PelkDraggableFloatingPanel.h"
#include "design/PelkFloatingNSPanel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

PelkAppActivationDelegate::PelkAppActivationDelegate(QObject *parent) : QObject(parent) {}

QString PelkAppActivationDelegate::applicationName(const PelkBundle &bundle, const QString &processName)
{
    // The first key that holds a string wins; a missing value or one of another type falls through
    // to the next key, then to the process name.
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant value = bundle.object(QString::fromLatin1(key));
        if (value.typeId() == QMetaType::QString)
            return value.toString();
    }
    return processName;
}

QString PelkAppActivationDelegate::launchMessage(const PelkBundle &bundle, const QString &processName,
                                                 const QString &systemName)
{
    const PelkAppVersion version = PelkAppVersion::current(bundle, QStringLiteral("1.0.0"), QStringLiteral("100"));
    return applicationName(bundle, processName) + u' ' + version.detailedDisplay() + u" launched (" + systemName
        + u')';
}

// The timer has this object as its context, so a delegate destroyed before the delay ends gets no
// late call.
void PelkAppActivationDelegate::applicationDidFinishLaunching()
{
    const PelkBundle bundle = PelkBundle::main();
    QString processName = QCoreApplication::applicationName();
    if (processName.isEmpty())
        processName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    PelkAppLogger::shared(applicationName(bundle, processName))
        .info(launchMessage(bundle, processName, QSysInfo::prettyProductName()), QStringLiteral("lifecycle"));
    // Every application is a regular desktop application already: no policy
    // to set.
    QTimer::singleShot(frontDelayMs, this, [] { bringStudioWindowToFront(); });
}

bool PelkAppActivationDelegate::handleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        bringStudioWindowToFront();
    else
        Q_EMIT pelkReopenStudioWindow();
    return true;
}

QWindow *PelkAppActivationDelegate::mainWindow(const QList<QWindow *> &windows)
{
    for (QWindow *window : windows) {
        // The type must be exactly Qt::Window, which rules out dialogs, popups and tool windows; a
        // window with a parent is embedded in another one.
        if (!window || window->parent() || window->type() != Qt::Window)
            continue;
        if (qobject_cast<PelkDraggableFloatingPanel *>(window) || qobject_cast<PelkFloatingNSPanel *>(window))
            continue;
        // A scene drawn through a render control has a window of its own that is never on screen.
        // renderWindowFor() names the real window it is drawn into, so a non-null answer marks the
        // offscreen one.
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && QQuickRenderControl::renderWindowFor(quick))
            continue;
        return window;
    }
    return nullptr;
}

void PelkAppActivationDelegate::bringStudioWindowToFront()
{
    QWindow *window = mainWindow(QGuiApplication::topLevelWindows());
    if (!window)
        return;
    // Only the minimized flag is cleared, so a window that was maximized before comes back
    // maximized.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
