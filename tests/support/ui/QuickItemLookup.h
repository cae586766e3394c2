#pragma once
// Finding the items of a loaded view by objectName and typing into them with
// real key events. Views loaded by a Loader hang below it as items, not as
// QObject children, so the search walks both trees.

#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <functional>

namespace PelkTest {

inline QObject *findNamed(QObject *object, const QString &name)
{
    if (object->objectName() == name)
        return object;
    for (QObject *c : object->children())
        if (QObject *found = findNamed(c, name))
            return found;
    if (auto *item = qobject_cast<QQuickItem *>(object))
        for (QQuickItem *c : item->childItems())
            if (QObject *found = findNamed(c, name))
                return found;
    return nullptr;
}

// The item named `name` at or below `root`, or null.
inline QQuickItem *namedItem(QQuickItem *root, const QString &name)
{
    return root ? qobject_cast<QQuickItem *>(findNamed(root, name)) : nullptr;
}

// The first visible item at or below `item`, in paint order, that
// `matches`; a hidden item's children are not looked at.
inline QQuickItem *findItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, matches))
            return found;
    return nullptr;
}

// The object named `name` below `root` as a T; warns (and gives null) when there is none.
template <typename T>
T *child(QQuickItem *root, const char *name)
{
    T *found = root ? qobject_cast<T *>(findNamed(root, QString::fromLatin1(name))) : nullptr;
    if (!found)
        qWarning("no child named %s", name);
    return found;
}

// The items below `root` whose name starts with `prefix`, by name: how a
// test counts the delegates a list has made. Popups hang below the window's
// overlay: pass the window's content item for them.
inline void collectNamedLike(QQuickItem *root, const QString &prefix, QHash<QString, QQuickItem *> &into)
{
    if (root->objectName().startsWith(prefix))
        into.insert(root->objectName(), root);
    for (QQuickItem *child : root->childItems())
        collectNamedLike(child, prefix, into);
}

inline QHash<QString, QQuickItem *> namedLike(QQuickItem *root, const QString &prefix)
{
    QHash<QString, QQuickItem *> found;
    collectNamedLike(root, prefix, found);
    return found;
}

// Whether the window has drawn two more frames, so a scroll is laid out.
inline bool drawTwice(QQuickWindow *window)
{
    int frames = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::afterFrameEnd, window, [&frames] { ++frames; });
    const bool drawn = QTest::qWaitFor([&] {
        window->requestUpdate();
        return frames >= 2;
    });
    QObject::disconnect(connection);
    return drawn;
}

// Focuses `field` and types `text` (Latin-1) into the window key by key.
inline void typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    window->requestActivate();
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace PelkTest
