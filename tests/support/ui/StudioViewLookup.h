#pragma once
// Loading the whole studio, finding its parts by a name made at run time,
// and asking what the workspace file holds with an independent parser. Header only:
// only tests that link the application include it.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "TestSupport.h"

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

// namedLike and drawTwice, for counting a list's delegates, are in
// QuickItemLookup.h.

// Opens the move menu of a planning card or row (its part "moveMenu") and
// chooses the target `key` with mouse clicks; false when either is missing.
inline bool chooseMoveTarget(QQuickWindow *window, QQuickItem *cardOrRow, const QString &key)
{
    const auto middle = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    auto *button = namedPart<QQuickItem>(cardOrRow, QStringLiteral("moveMenu"));
    if (!button)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(button));
    if (!drawTwice(window))
        return false;
    auto *target = namedPart<QQuickItem>(window->contentItem(), QStringLiteral("moveTarget-") + key);
    if (!target)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(target));
    return true;
}

// Whether `assertion`, a python3 expression over `w` (the parsed workspace
// file) and `t` (its tasks by identifier), holds.
inline bool workspaceFileHolds(const QString &path, const QString &assertion)
{
    return QProcess::execute(PelkTest::systemPython(),
               { QStringLiteral("-c"),
                   QStringLiteral("import json,sys; w=json.load(open(sys.argv[1])); "
                                  "t={x['id']:x for x in w['tasks']}; sys.exit(0 if (")
                       + assertion + QStringLiteral(") else 1)"),
                   path })
        == 0;
}

} // namespace PelkTest
