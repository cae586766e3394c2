#pragma once
// A sync of the projects' rules into the sibling's settings that a quit
// could not see written (its folder on a disk that did not answer in time)
// is kept on a local disk, beside the kept focus sessions: the projects the
// sync was to merge, in the workspace's own form, as
// "project-rules.json.recovered-<UTC time>" (a kind of KeptCopies). The next
// start merges them into
// the sibling's settings as the sync would have, and removes the copy.

#include "models/TaskProject.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class FocusStorageService;

namespace KeptProjectRules {

// What a copy holds; throws Json::EncodeError for what cannot be written.
QByteArray encode(const QList<TaskProject> &projects);
// The copy's path, or empty with the last folder's refusal in `error`.
QString keep(const QList<TaskProject> &projects, const QDateTime &at, QString *error = nullptr);

struct Applied {
    // Copies merged into the settings, and removed.
    QStringList merged;
    // Copies found and left, for a later start: the settings could not be
    // read (a sync never writes over settings it could not read) or written.
    QStringList left;
    QString problem;
};
// Every copy an earlier quit left (in a folder of the user's own), merged
// into `storage`'s settings in the order they were kept.
Applied applyEarlier(FocusStorageService &storage, const QDateTime &now);

} // namespace KeptProjectRules
