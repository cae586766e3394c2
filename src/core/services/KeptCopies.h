#pragma once
// What a quit could not hand on to a folder that did not answer in time is
// kept on a local disk until the next start puts it where it belongs. Every
// kind has the same life: kept as "<prefix><UTC time>" in the first folder
// of the user's own off the workspace's disk (RecoveryCopyFolders::fallbacks)
// that takes it, owner-only; found by the next start, oldest first; removed
// only once what it holds has landed where it belongs. A copy that cannot
// be put back is left where it is, for the user to look at.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace KeptCopies {

// The kinds, by the name of the file each would have reached.
inline const QString workspaceChanges = QStringLiteral("workspace-changes.json.recovered-");
inline const QString focusSessions = QStringLiteral("completed-sessions.json.recovered-");
inline const QString projectRules = QStringLiteral("project-rules.json.recovered-");

// Where a copy went: its path, or empty with the last folder's refusal.
struct Kept {
    QString path;
    QString error;
};
Kept keep(const QString &prefix, const QDateTime &at, const QByteArray &bytes);

struct Copy {
    QString path;
    QByteArray bytes;
};
// Copies of the kind earlier quits left, in folders of the user's own, in
// the order they were kept.
QList<Copy> earlier(const QString &prefix);
// Copies whose content has landed; false when one could not be removed.
bool remove(const QStringList &copies);

} // namespace KeptCopies
