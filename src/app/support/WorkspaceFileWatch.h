#pragma once
// Tells the studio when its workspace file is taken away: deleted, renamed
// away, or its folder removed or moved. Replacing the file by a rename over
// it (every writer's atomic save) is not taking it away and is not reported.
//
// The kernel queues what happens (inotify), so a caller can also ask
// between two turns of the event loop whether the file went away meanwhile:
// a change notice from a writer that made a new file in its place may
// arrive before the watch's own turn comes.

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

class WorkspaceFileWatch final : public QObject {
public:
    // `onTakenAway` runs on the owner's thread once for each batch of queued
    // events in which the file went away.
    WorkspaceFileWatch(const QString &filePath, std::function<void()> onTakenAway, QObject *parent = nullptr);
    ~WorkspaceFileWatch() override;

    // Whether the file went away since the last call (or since the watch
    // began); reads what the kernel queued without waiting.
    bool takeTakenAway();
    // Forgets what is queued: for the owner's own moves of the file.
    void discardQueued();
    // Watches the folder again, after it was removed or moved and made anew.
    void rearm();

private:
    void readQueued();

    QString m_folder;
    QByteArray m_name;
    std::function<void()> m_onTakenAway;
    int m_fd = -1;
    int m_watch = -1;
    bool m_takenAway = false;
    QSocketNotifier *m_notifier = nullptr;
};
