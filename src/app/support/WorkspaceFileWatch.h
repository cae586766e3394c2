#pragma once
// Tells the studio what happens to its workspace file in its folder: taken
// away (deleted, renamed away, its folder removed or moved), or written
// (in place, or a new file made or renamed over it: every writer's atomic
// save, a sync tool's copy, an editor, a script). Replacing the file by a
// rename over it is a write, not taking it away.
//
// The kernel queues what happens (inotify), so a caller can also ask
// between two turns of the event loop whether the file went away meanwhile:
// a change notice from a writer that made a new file in its place may
// arrive before the watch's own turn comes.
//
// Writes come in bursts (a write in pieces, a rename after a temporary
// file, a writer holding the lock while it writes): they are told once the
// file has been still a moment, or the lock let go, and at the latest a
// short while after the burst began, so a writer that never stops is still
// followed. Whose write it was is not the watch's to know: the owner tells
// its own apart by what the file holds.
//
// A workspace that is a symbolic link (into a synced folder) is the file it
// leads to: a sync tool renames its new copy over that file, in that file's
// folder, and says nothing in the link's. So every folder along the chain of
// links is watched: the link's own (the link removed or pointed elsewhere),
// each further link's, and the target's (its writes and its removal).
//
// Nothing here touches the file system on the owner's thread: reading the
// kernel's queue is no disk access, and arming the watch (which looks the
// folders up, maybe on a slow or network file system) is for the thread
// that does the owner's disk work.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class QSocketNotifier;
class QTimer;

class WorkspaceFileWatch final : public QObject {
public:
    // How long the file must have been still before a write is told, and
    // how long a burst is told late at most.
    static constexpr int settleMilliseconds = 120;
    static constexpr int burstMilliseconds = 500;

    // `onTakenAway` runs on the owner's thread once for each batch of queued
    // events in which the file went away; `onWritten` once a burst of writes
    // has settled. Nothing is watched before the first arm().
    WorkspaceFileWatch(const QString &filePath, std::function<void()> onTakenAway, std::function<void()> onWritten,
                       QObject *parent = nullptr);
    ~WorkspaceFileWatch() override;

    // Whether the file went away since the last call (or since the watch
    // began); reads what the kernel queued without waiting.
    bool takeTakenAway();
    // Forgets what is queued: for the owner's own moves of the file.
    void discardQueued();
    // Watches the folder, or again after it was removed or moved and made
    // anew; true while it is watched. Looks the folder up: call it from the
    // thread that does the disk work, never the window's. Safe beside the
    // owner's thread reading the queue.
    bool arm();
    // Follows the chain of links again when the file is one (or was one when
    // last armed), watching where it leads now; a plain file that stayed one
    // costs a single look. For the thread that does the disk work, before
    // each read, so a link pointed elsewhere is followed from then on.
    void followLinks();
    // Whether the folder is watched as last armed: false when the kernel
    // gave no watch (the user's watch limit used up), and the owner then
    // has to look at the file at moments of its own.
    bool isWatching() const { return m_watch.load() >= 0; }

private:
    // One name watched in one folder: the file's own, a link's on the way,
    // or the file at the chain's end.
    struct Watched {
        int watch = -1;
        QByteArray name;
        bool isLink = false;
    };
    void readQueued();
    void heardWrite();
    // Watches the folders of every link from the file's own name to the
    // file at the chain's end (the first entry: the file's own name).
    void armChain(int ownWatch);
    void forget(const std::vector<Watched> &old, const std::vector<Watched> &kept);

    QString m_path;
    QString m_folder;
    QByteArray m_name;
    QByteArray m_lockName;
    std::function<void()> m_onTakenAway;
    std::function<void()> m_onWritten;
    int m_fd = -1;
    std::atomic<int> m_watch = -1;
    bool m_takenAway = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_settle = nullptr;
    QElapsedTimer m_burst;
    // Written by the arming thread, read by the owner's.
    std::mutex m_chainMutex;
    std::vector<Watched> m_chain;
};
