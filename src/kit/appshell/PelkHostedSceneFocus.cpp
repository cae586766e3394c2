/*
 * Stands in front of Qt's accessibility updates. install() registers update(), which asks
 * toldFocus() about each focus event and then passes it on, sends one for another object instead,
 * or drops it; other events go through pass() untouched.
 */
#include "PelkHostedSceneFocus.h"

#include "PelkAppMenuBuilder.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>

namespace PelkHostedSceneFocus {
namespace {

QAccessible::UpdateHandler previousHandler = nullptr;

void pass(QAccessibleEvent *event)
{
    // Qt calls an installed handler instead of notifying the platform, so without the fallback
    // below a reader would hear nothing when no earlier handler exists.
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility *accessibility = integration->accessibility())
            accessibility->notifyAccessibilityUpdate(event);
}

void update(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus || !event->object()) {
        pass(event);
        return;
    }
    QObject *told = toldFocus(event->object());
    if (told == event->object()) {
        pass(event);
    } else if (told) {
        // Lives on the stack: it is valid only until pass() returns.
        QAccessibleEvent focus(told, QAccessible::Focus);
        pass(&focus);
    }
}

} // namespace

QObject *toldFocus(QObject *object)
{
    if (!object || !object->inherits("QWindowContainer"))
        return object;
    // A container without the property, or naming something other than a Quick window, is told as
    // itself.
    auto *scene = qobject_cast<QQuickWindow *>(object->property(PelkAppMenuBuilder::hostedSceneProperty).value<QObject *>());
    if (!scene)
        return object;
    // A scene going (hidden, or the app quitting) has nothing to tell.
    if (!scene->isVisible() || QCoreApplication::closingDown())
        return nullptr;
    QQuickItem *focused = scene->activeFocusItem();
    // The control the focused item belongs to, as the scene tells it.
    return focused && focused != scene->contentItem() ? QQuickAccessibleAttached::findAccessible(focused) : nullptr;
}

void install()
{
    static bool installed = false;
    // A second run would save update() as its own previous handler, and pass() would recurse
    // without end.
    if (installed)
        return;
    installed = true;
    previousHandler = QAccessible::installUpdateHandler(update);
}

} // namespace PelkHostedSceneFocus
