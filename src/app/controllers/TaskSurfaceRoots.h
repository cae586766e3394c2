#pragma once
// Where the shell's hosted views live and how a fresh one is made.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QQmlEngine;
class QQuickItem;

// Runs an action when a root view's signal fires; lives as long as the root.
class TaskSignalRelay final : public QObject {
    Q_OBJECT
public:
    TaskSignalRelay(QObject *root, std::function<void()> action) : QObject(root), m_action(std::move(action))
    {
    }

public Q_SLOTS:
    void fire()
    {
        if (m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

namespace TaskSurfaceRoots {

QUrl studio();
QUrl quickCapture();
QUrl miniCompanion();
QUrl popover();

// A new root item of `url` with the given initial (and required)
// properties, or null (with the reasons logged) when it cannot be made.
QQuickItem *create(QQmlEngine &engine, const QUrl &url, const QVariantMap &properties);

// Connects the root's signal of that signature (e.g. "closeRequested()") to
// the action; false when the root has no such signal.
bool onSignal(QObject *root, const char *signature, std::function<void()> action);

} // namespace TaskSurfaceRoots
