#pragma once
// The suite's cross-process notification: one session-bus signal that every
// application of the suite posts and observes.
//
//   path /com/quespoon/DistributedNotification
//   interface com.quespoon.DistributedNotification
//   member Posted (s name, s object, b hasObject)
//
// The notification's name travels as the first argument and observers match
// on it. Without a session bus posting and observing silently do nothing.
//
// An instance is one observation: it lives on the thread that created it
// (normally the main thread), its handler runs there, and destroying it stops
// the observation.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PelkDistributedNotification final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const std::optional<QString> &object)>;

    static const QString path;
    static const QString interface;
    static const QString member;

    PelkDistributedNotification(const QString &name, Handler handler, QObject *parent = nullptr);
    ~PelkDistributedNotification() override;

    QString name() const { return m_name; }
    // False when there was no session bus to observe.
    bool isObserving() const { return m_observing; }

    // Posts and flushes, so a process that exits right after posting still
    // delivers the notification. False without a session bus.
    static bool post(const QString &name, const std::optional<QString> &object = std::nullopt);
    // Waits until everything this process queued on the session bus was
    // written (a round trip to the bus: replies come back in order).
    static bool flush();

private Q_SLOTS:
    void deliver(const QString &name, const QString &object, bool hasObject);

private:
    QString m_name;
    Handler m_handler;
    bool m_observing = false;
};
