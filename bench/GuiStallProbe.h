#pragma once
// The longest time a thread's event loop goes without turning: a 5 ms timer
// ticks on it, and the gap between two ticks beyond the 5 ms is time the
// loop spent elsewhere. Used in the view model's own benchmark
// (bench_app_gui_stall) and, preloaded, inside the real app
// (gui_stall_probe.cpp).

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

struct GuiStalls {
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    int over100 = 0;
    QList<qint64> gaps;
    // Told of each gap, with the time it ended (milliseconds of the
    // monotonic clock QElapsedTimer reads).
    std::function<void(qint64 endedAt, qint64 gap)> report;
    QTimer *ticker = nullptr;

    void tick()
    {
        const qint64 at = clock.nsecsElapsed();
        if (last >= 0) {
            const qint64 gap = (at - last) / 1000000;
            longest = std::max(longest, gap);
            over100 += gap > 100 ? 1 : 0;
            gaps.append(gap);
            if (report)
                report(clock.msecsSinceReference() + at / 1000000, gap);
        }
        last = at;
    }
    qint64 percentile(double p) const
    {
        if (gaps.isEmpty())
            return 0;
        QList<qint64> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[qsizetype(double(sorted.size() - 1) * p)];
    }
    // Ticks on the calling thread's event loop from now on, until `owner` goes.
    void start(QObject *owner)
    {
        clock.start();
        ticker = new QTimer(owner);
        ticker->setTimerType(Qt::PreciseTimer);
        QObject::connect(ticker, &QTimer::timeout, owner, [this] { tick(); });
        ticker->start(5);
    }
    void stop()
    {
        if (ticker)
            ticker->stop();
    }
};
