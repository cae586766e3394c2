#pragma once
// Runs a step when a future settles, in `context`'s thread, whether it
// finished with a result or was cancelled (then the value is absent). Unlike
// QFuture::then, a cancelled future still reaches the step, so an owner can
// always run its final step.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace PelkFutureSettled {

template <typename T>
void onSettled(QFuture<T> future, QObject *context, std::function<void(std::optional<T>)> step)
{
    auto *watcher = new QFutureWatcher<T>(context);
    auto fired = std::make_shared<bool>(false);
    const auto settle = [watcher, fired, step = std::move(step)] {
        if (*fired)
            return;
        *fired = true;
        const QFuture<T> settled = watcher->future();
        std::optional<T> value;
        if (!settled.isCanceled() && settled.resultCount() > 0)
            value = settled.result();
        watcher->deleteLater();
        step(std::move(value));
    };
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, settle);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, context, settle);
    watcher->setFuture(future);
}

// For futures without a value: `completed` is false when it was cancelled.
inline void onSettled(QFuture<void> future, QObject *context, std::function<void(bool completed)> step)
{
    auto *watcher = new QFutureWatcher<void>(context);
    auto fired = std::make_shared<bool>(false);
    const auto settle = [watcher, fired, step = std::move(step)] {
        if (*fired)
            return;
        *fired = true;
        const bool completed = !watcher->future().isCanceled();
        watcher->deleteLater();
        step(completed);
    };
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, settle);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, context, settle);
    watcher->setFuture(future);
}

} // namespace PelkFutureSettled
