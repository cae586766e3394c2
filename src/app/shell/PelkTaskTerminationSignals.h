#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread. The handler
// only writes the signal's number into a pipe; a socket notifier reads it in
// the event loop, where it is safe to save and tear down.

#include <QObject>

class QSocketNotifier;

class PelkTaskTerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit PelkTaskTerminationSignals(QObject *parent = nullptr);
    ~PelkTaskTerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};
