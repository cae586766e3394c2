#pragma once
// What kept the workspace from being read or written, in parts: the kind,
// the file, the errno, the value. The store words none of it; the app says
// it in its language and the CLI in English.

#include <QString>

#include <chrono>
#include <optional>

// A value the store must understand (an id, a status, a date) that holds
// damaged text: the file cannot be read, and is never replaced.
struct DamagedValue {
    QString task; // the title of its task; empty outside the tasks
    QString field; // within the task ("status", "subtasks[0].id"), or where in the file
    QString value; // as read, each bad sequence as U+FFFD
    bool operator==(const DamagedValue &other) const = default;
};

// A value this version could not read, as the decoder located it: where in
// the file it lies and what it is there.
struct FailedValue {
    QString field; // "tasks[1].status", "updatedAt"
    QString value; // as the file writes it ("\"waiting\"", "1e400"), shortened when long; empty when unreadable
    bool operator==(const FailedValue &other) const = default;
};

// Where the first syntax error of a file that is not JSON lies, as an
// editor counts: lines and columns (characters) from 1.
struct SyntaxErrorAt {
    qint64 line = 0;
    qint64 column = 0;
    bool operator==(const SyntaxErrorAt &other) const = default;
};

struct WorkspaceFailure {
    enum class Kind {
        none,
        // The lock file (`path`): a symbolic link, not to be opened (`error`),
        // not a regular file, not to be locked (`error`), held by another
        // program (at once, or past `waited`).
        lockFileIsLink,
        lockFileCannotOpen,
        lockFileNotRegular,
        cannotLock,
        lockBusy,
        lockHeldTooLong,
        // The workspace (`path`) is a symbolic link to `target` (as the link
        // names it), which does not exist or cannot be followed (`error`), or
        // to `target` (resolved), which is not a regular file.
        linkLeadsNowhere,
        linkCannotBeFollowed,
        linkNotRegularFile,
        // There, but not to be opened or read to the end (`error`).
        cannotOpen,
        // Not JSON, and still changing when the read had waited `waited`
        // for it: another program is writing it.
        fileChanging,
        // JSON this version does not understand: a schema above ours
        // (`schemaVersion`), a value it cannot read (`failed`), or else the
        // decoder's own untranslated account of it (`value`).
        notUnderstood,
        // A value the store must understand holds damaged text (`damaged`).
        damagedValue,
        // A write refused because the damaged or unreadable file it would
        // replace could not be kept.
        damagedCopyNotKept,
        unreadableNotMovedAside,
        // The new file could not be written: `step` failed with `error`.
        writeFailed,
        // Another program changed or replaced the file each time the write
        // was about to take its place, as often as the write tried.
        changedAtEveryTry,
        // The workspace holds what cannot be written as JSON: `value` is the
        // encoder's account of it.
        // Stays last: the wording's table of kinds is sized by it.
        notEncodable,
    };
    Kind kind = Kind::none;
    QString path;
    QString target;
    int error = 0;
    QString value;
    std::optional<FailedValue> failed;
    qint64 schemaVersion = 0;
    std::optional<DamagedValue> damaged;
    QString step;
    std::chrono::milliseconds waited { 0 };
    // A file read as not JSON (kind none): where its first syntax error
    // lies, when that can be told.
    std::optional<SyntaxErrorAt> notJsonAt;

    bool isLink() const
    {
        return kind == Kind::linkLeadsNowhere || kind == Kind::linkCannotBeFollowed || kind == Kind::linkNotRegularFile;
    }
    bool operator==(const WorkspaceFailure &other) const = default;
};
