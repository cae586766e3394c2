#pragma once
// A timer the view models own, so tests can drive time by hand. The programs
// use Qt's timers; every callback runs on the thread that owns the timer.

#include <chrono>
#include <functional>
#include <memory>

class TaskTimer {
public:
    virtual ~TaskTimer() = default;
    // Starts, or restarts from now with the new interval and callback.
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using TaskTimerFactory = std::function<std::unique_ptr<TaskTimer>()>;

// Timers on the calling thread's event loop.
TaskTimerFactory qtTaskTimerFactory();
