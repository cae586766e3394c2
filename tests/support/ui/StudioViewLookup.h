#pragma once
// Loading the whole studio, finding its parts by a name made at run time,
// and asking what the workspace file holds with an independent parser. Header only:
// only tests that link the application include it.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"

#include "viewmodels/TaskStudioViewModel.h"

#include <QHash>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTest>
#include <QUrl>

namespace PelkTest
{

// The whole studio window's content over `vm`, in one language.
inline ViewRequest studioViewRequest(TaskStudioViewModel &vm, const QString &language)
{
    ViewRequest request;
    request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
    request.initialProperties = { { QStringLiteral("viewModel"), QVariant::fromValue(&vm) } };
    request.size = QSize(1320, 820);
    request.languages = { language };
    return request;
}

// The named part as a T, or null with a warning that names it.
template <typename T> T *namedPart(QQuickItem *root, const QString &name)
{
    T *found = qobject_cast<T *>(findNamed(root, name));
    if (!found)
        qWarning("no part named %s", qPrintable(name));
    return found;
}

// The items below `root` whose name starts with `prefix`, by name. Popups
// hang below the window's overlay: pass the window's content item for them.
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

// Whether `assertion`, a python3 expression over `w` (the parsed workspace
// file) and `t` (its tasks by identifier), holds.
inline bool workspaceFileHolds(const QString &path, const QString &assertion)
{
    return QProcess::execute(QStringLiteral("python3"),
               { QStringLiteral("-c"),
                   QStringLiteral("import json,sys; w=json.load(open(sys.argv[1])); "
                                  "t={x['id']:x for x in w['tasks']}; sys.exit(0 if (")
                       + assertion + QStringLiteral(") else 1)"),
                   path })
        == 0;
}

} // namespace PelkTest
