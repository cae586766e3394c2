/*
 * Supplies the addresses of the shell's QML views, builds a root item from one, and ties a root's
 * signals to plain C++ callbacks. An item from create() can be handed to onSignal(), which finds
 * the signal by its text at run time, since QML-declared signals have no C++ member to point at.
 */
#include "TaskSurfaceRoots.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace TaskSurfaceRoots {

QUrl studio()
{
    return QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
}

QUrl quickCapture()
{
    return QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskQuickCaptureView.qml"));
}

QUrl miniCompanion()
{
    return QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml"));
}

QUrl popover()
{
    return QUrl(QStringLiteral("qrc:/PelkTask/Views/MenuBarTaskPopoverView.qml"));
}

QQuickItem *create(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties)
{
    QQmlComponent component(&engine, url);
    QObject *object = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // An object that was made but is no QQuickItem ends up here too, and would leak without
        // this.
        delete object;
        qWarning("cannot create %s: %s", qPrintable(url.toString()), qPrintable(component.errorString()));
        return nullptr;
    }
    // Keeps the QML garbage collector off the item; the caller must delete it or give it a parent.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

namespace {

// Takes over `relay`, deleting it when the signal is not found.
bool connectRelay(QObject *root, const char *signature, TaskSignalRelay *relay, const char *slot)
{
    const int index = root ? root->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) : -1;
    if (index < 0) {
        delete relay;
        return false;
    }
    // fire() takes no parameters, so a signal with arguments connects as well and they are
    // dropped.
    const int slotIndex = relay->metaObject()->indexOfSlot(slot);
    return bool(QObject::connect(root, root->metaObject()->method(index), relay, relay->metaObject()->method(slotIndex)));
}

} // namespace

bool onSignal(QObject *root, const char *signature, std::function<void()> action)
{
    if (!root)
        return false;
    return connectRelay(root, signature, new TaskSignalRelay(root, std::move(action)), "fire()");
}


} // namespace TaskSurfaceRoots
