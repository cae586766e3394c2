#pragma once
// Where the studio keeps a copy of a workspace it could not save, and where
// it looks for copies an earlier session left: beside the workspace first,
// then the app's own data folder, then folders on other file systems (the
// first two share one, which may be full). A folder under a shared parent
// such as /var/tmp, where anyone may have made the name first, is used and
// trusted only when it is a real folder of the user's own, owner-only.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace RecoveryCopyFolders {

// Folders of the user's own, off the workspace's file system, in order: one
// that outlives the session (/var/tmp/PelkTask-<uid>, or under
// $PELKTASK_PERSISTENT_TMPDIR when that is an absolute path), then the
// runtime folder ($XDG_RUNTIME_DIR/PelkTask), which a logout empties.
QStringList fallbacks();
// Where a new copy goes, in order: beside the workspace, the app's own data
// folder, then the fallbacks.
QStringList forNewCopy(const QString &workspacePath);
// Every folder a copy may have been left in, by this version or an earlier
// one (which used the temporary folder).
QStringList holdingCopies(const QString &workspacePath);

// A real folder (a link is not followed) of this user's, owner-only.
bool isOwnPrivateFolder(const QString &folder);
// Makes `folder` ready to take a copy: a fallback is made owner-only and
// taken only when it passes isOwnPrivateFolder; any other folder is made
// as needed.
bool prepare(const QString &folder);
// Whether copies found in `folder` may be named to the user: anyone could
// have left files under that name in a shared folder not of the user's own.
bool mayNameCopiesIn(const QString &folder, const QString &workspacePath);
// `folder`/`fileName`, or with "-2", "-3", … added where that name is taken
// (by a file or a link).
QString freePath(const QString &folder, const QString &fileName);

// What a quit could not hand on (to a folder that did not answer in time),
// kept owner-only as "<prefix><UTC time of `at`>" in the first fallback
// that takes it: its path, or empty with the last folder's refusal in `error`.
QString keepInFallback(const QString &prefix, const QDateTime &at, const QByteArray &bytes, QString *error = nullptr);
// What earlier quits kept so (in fallbacks of the user's own), by folder
// then name: each copy's path and bytes.
QList<std::pair<QString, QByteArray>> keptInFallbacks(const QString &prefix);

} // namespace RecoveryCopyFolders
