#pragma once
// What the app held unsaved at a quit whose workspace folder did not answer
// in time, kept as a KeptCopies kind ("workspace-changes.json.recovered-<UTC
// time>"): what that session last knew the file to hold (the base) and what
// it held, so that the next writer puts the session's changes on top of the
// file as it is then, as that session's own save would have: a three-way
// merge (WorkspaceMerge) with base, mine and the file as theirs. A session
// that quit before its first read knew nothing of the file: its base is
// the empty workspace it started from, and the copy says so.

#include "models/TaskWorkspaceSnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace KeptWorkspaceChanges {

struct Changes {
    // The workspace file the session worked on: a copy is put back only
    // into that one.
    QString workspacePath;
    // Whether the base is what the session read from the file (or last
    // wrote there); false: only what the session changed is known.
    bool readFromFile = false;
    TaskWorkspaceSnapshot base = TaskWorkspaceSnapshot::empty(QDateTime());
    TaskWorkspaceSnapshot mine = TaskWorkspaceSnapshot::empty(QDateTime());
};

// Throws Json::EncodeError for what cannot be written.
QByteArray encode(const Changes &changes);
std::optional<Changes> decode(const QByteArray &bytes, const QDateTime &now);

// What a put-back brings to a file, for saying it once.
struct Summary {
    qsizetype captured = 0;      // tasks the file did not have
    qsizetype completed = 0;     // tasks done in the copy, open in the file
    qsizetype focusCredited = 0; // tasks whose focus time or pomodoros grew
    qsizetype otherChanges = 0;  // every other record (or the settings) changed
    bool isEmpty() const { return !captured && !completed && !focusCredited && !otherChanges; }
    Summary &operator+=(const Summary &other);
};
Summary summarize(const Changes &changes, const TaskWorkspaceSnapshot &theirs);

// Copies earlier quits left for `workspacePath`, in the order kept, and
// those that cannot be put back there (another workspace's, or unreadable).
struct Found {
    QList<std::pair<QString, Changes>> forThisWorkspace;
    QStringList notPutBack;
    bool isEmpty() const { return forThisWorkspace.isEmpty() && notPutBack.isEmpty(); }
};
// The paths of the copies.
QStringList pathsOf(const QList<std::pair<QString, Changes>> &copies);
Found earlier(const QString &workspacePath, const QDateTime &now);

// Whether `theirs` holds every change of the copy as the copy has it, field
// by field: the quit's own save landed after all, or a writer put the copy
// back and ended before it could remove it. (Put back again, a focus time
// both sides added to would count twice.)
bool heldBy(const Changes &changes, const TaskWorkspaceSnapshot &theirs);

// `theirs` with every copy's changes on top (but those it holds already), in the order kept; `summary`
// (when given) gets what they brought.
TaskWorkspaceSnapshot putBack(const QList<std::pair<QString, Changes>> &copies, TaskWorkspaceSnapshot theirs,
                              Summary *summary = nullptr);

} // namespace KeptWorkspaceChanges
