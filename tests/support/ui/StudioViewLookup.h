#pragma once
// Loading the whole studio, finding its parts by a name made at run time,
// and asking what the workspace file holds with an independent parser. Header only:
// only tests that link the application include it.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"

#include "viewmodels/TaskStudioViewModel.h"

#include <QProcess>
#include <QQuickItem>
#include <QSize>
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
