#pragma once
// What one write turn of the studio came to, told once: whether the file
// holds what was sent, why not, what stays unsaved, when the save is tried
// again, whether a recovery copy goes first, and the log lines and the
// notice that follow. The window only shows it.
//
// StudioWriteTurns decides it from what the turn found and what the turns
// before it found (a lock held several turns in a row, a save that failed
// and has not gone through since, an unreadable file moved aside by a
// failed turn). It touches no file, timer or window: a test hands it turns
// and reads what it would say.

#include "foundation/PelkLogLevel.h"
#include "services/SharedProductivityStore.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct StudioWriteOutcome {
    enum class Retry {
        none,
        // The unsaved changes are saved again.
        save,
        // What is held is written back to a file taken away, with nothing
        // unsaved: another writer's replacement holds the lock meanwhile.
        writeBack,
    };
    struct LogLine {
        PelkLogLevel level;
        QString text;
        bool operator==(const LogLine &) const = default;
    };
    struct Notice {
        QString english;
        QString turkish;
        bool isError = false;
        bool operator==(const Notice &) const = default;
    };
    // What is said of it: log lines in order, then the notice, if any.
    struct Telling {
        QList<LogLine> log;
        std::optional<Notice> notice;
        bool operator==(const Telling &) const = default;
    };

    // The file holds what was sent.
    bool ok = false;
    // What the store said of the write.
    WorkspaceWriteOutcome store;
    // Whether changes the file lacks are held now; unchanged when empty.
    std::optional<bool> unsaved;
    // The save tried again on the retry timer, this often; `retryRestarts`:
    // started anew even when a retry already waits.
    Retry retry = Retry::none;
    int retryMilliseconds = 0;
    bool retryRestarts = false;
    // Said at once.
    Telling now;
    // What the app holds goes to a recovery copy first: said then is that
    // it was kept there, or, when none could be kept, `failure`.
    bool keepCopy = false;
    Telling failure;

    // Nothing was said of the turn, and it went through: the change that
    // led to it may say its own.
    bool clean() const { return ok && !now.notice; }
};

class StudioWriteTurns final {
public:
    // While a change waits unsaved, saving is tried again this often.
    static constexpr int saveRetryMilliseconds = 5000;
    // A save that found the lock taken by another writer is tried again this
    // soon, quietly, this many times before the user is told as of any
    // failed save: an honest writer holds it for a moment only, but a busy
    // machine can stretch that moment to seconds. With each try waiting a
    // second for the lock on the store's thread, the lock must stay taken
    // about ten seconds before it counts as a failure.
    static constexpr int lockRetryMilliseconds = 250;
    static constexpr int quietLockRetries = 8;
    // A write-back of what the app holds (its file was taken away) that finds
    // the lock taken is another writer's replacement under way: it waits for
    // the lock this many tries, quietly and with nothing unsaved, then reads
    // what that writer made.
    static constexpr int writeBackLockRetries = 40;

    // What the window knows of a turn as it takes it.
    struct Seen {
        // The tasks held once the turn was taken.
        qsizetype heldTasks = 0;
        // A change of the user's waits for it: its failure is told.
        bool quietFailure = false;
        // Changes were made while it was away: they are not in the file yet.
        bool changedSinceTurn = false;
        // The notice that the file cannot be read is up.
        bool unreadableNoticeUp = false;
        // A recovery copy already holds what is held now.
        bool copyHoldsHeld = false;
    };
    // One turn as it came back.
    struct Turn {
        WorkspaceWriteOutcome store;
        // What the turn found at the workspace path.
        WorkspaceFileState state = WorkspaceFileState::missing;
        bool fileThere = false;
        // The turn found the file missing and wrote it again, or found
        // another writer's new file and put ours (first) beside theirs.
        bool foundMissing = false;
        std::optional<std::pair<qsizetype, qsizetype>> foundReplaced;
        QString workspacePath;
        Seen seen;
    };

    StudioWriteOutcome tell(const Turn &turn);

    // The next turn writes back what is held to a file taken away.
    void writingBack() { m_writingBack = true; }
    // What the last failed turn found at the workspace path; nothing once a
    // turn went through.
    const std::optional<WorkspaceFileState> &failedTurnState() const { return m_failedTurnState; }

private:
    StudioWriteOutcome wentThrough(const Turn &turn, StudioWriteOutcome outcome);
    static StudioWriteOutcome::Telling failedSave(const Turn &turn, bool quietFailure, bool first);

    int m_lockBusyTries = 0;
    bool m_writingBack = false;
    // A save failed and has not gone through since.
    bool m_saveFailing = false;
    std::optional<WorkspaceFileState> m_failedTurnState;
    // An unreadable file moved aside by a turn that failed: named once a
    // turn goes through.
    QString m_keptAsideFile;
    // The file system that keeps no modes was logged: every later write
    // meets the same one.
    bool m_loggedModeNotKept = false;
};
