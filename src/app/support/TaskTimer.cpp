#include "TaskTimer.h"

#include <QTimer>

namespace {

class QtTaskTimer final : public TaskTimer {
public:
    QtTaskTimer() : m_timer(new QTimer)
    {
        // A countdown shown to the second must not drift by the coarse
        // timer's 5 % slack.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, [this] {
            // The callback may restart, stop or destroy this timer: call a copy.
            if (auto callback = m_onTimeout)
                callback();
        });
    }
    ~QtTaskTimer() override
    {
        // The owner may drop its timer from inside the timer's own callback:
        // the QTimer goes once control is back in the event loop.
        m_timer->disconnect();
        m_timer->stop();
        m_timer->deleteLater();
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> onTimeout) override
    {
        m_onTimeout = std::move(onTimeout);
        m_timer->setSingleShot(!repeating);
        m_timer->start(interval);
    }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer *m_timer;
    std::function<void()> m_onTimeout;
};

} // namespace

TaskTimerFactory qtTaskTimerFactory()
{
    return [] { return std::make_unique<QtTaskTimer>(); };
}
