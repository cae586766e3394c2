#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread. The handler
// only writes the signal's number into a pipe; a socket notifier reads it in
// the event loop, where it is safe to save and tear down.
//
// Until startUpFinished(), a thread of its own reads the pipe instead: the
// start-up (loading, building the studio's views) can keep the main thread
// away from the event loop for minutes with a large workspace, and before it
// is over the user cannot have changed anything, so a signal then ends the
// process at once, without writing, after `beforeStartUpExit`.

#include <QObject>

#include <functional>
#include <thread>

class QSocketNotifier;

class PelkTaskTerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit PelkTaskTerminationSignals(std::function<void()> beforeStartUpExit = {}, QObject *parent = nullptr);
    ~PelkTaskTerminationSignals() override;

    bool isInstalled() const { return m_installed; }
    // From now on signals arrive as `received`, in the event loop.
    void startUpFinished();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void watchStartUp();
    void stopWatching();

    bool m_installed = false;
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_beforeStartUpExit;
    std::thread m_startUpWatcher;
    int m_stopWatching = -1; // eventfd that ends the watcher
};
