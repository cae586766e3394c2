#pragma once
// Finished focus sessions that a quit could not see written into the
// sibling's history (its folder on a disk that did not answer in time, or a
// history that could not be read) are kept on a local disk, beside the
// workspace's recovery copies off the workspace's disk, in the history's own
// form: "completed-sessions.json.recovered-<UTC time>" (a kind of KeptCopies).
// The next start adds them to the history (each session once) and removes
// the copy.

#include "models/CompletedFocusSession.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class FocusStorageService;

namespace KeptFocusSessions {

// What a copy holds; throws Json::EncodeError for what cannot be written.
QByteArray encode(const QList<CompletedFocusSession> &sessions);
// The copy's path, or empty with the last folder's refusal in `error`.
QString keep(const QList<CompletedFocusSession> &sessions, const QDateTime &at, QString *error = nullptr);
// Every copy an earlier quit left (in a folder of the user's own), its
// sessions handed to `storage` to hold; the copies read.
QStringList holdEarlier(FocusStorageService &storage, const QDateTime &now);
void remove(const QStringList &copies);

} // namespace KeptFocusSessions
