#pragma once
// A cancellation token shared between a caller and one running child. Once
// cancelled it stays cancelled; it refers to the child without keeping it.

#include <memory>
#include <mutex>

class PelkChildProcess;

class PelkProcessCancellation final {
public:
    PelkProcessCancellation() = default;
    PelkProcessCancellation(const PelkProcessCancellation &) = delete;
    PelkProcessCancellation &operator=(const PelkProcessCancellation &) = delete;

    bool isCancelled() const;
    // Records the child (replacing an earlier one); a token that was already
    // cancelled asks it to terminate at once.
    void attach(const std::shared_ptr<PelkChildProcess> &process);
    // Safe from any thread, any number of times.
    void cancel();

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    std::weak_ptr<PelkChildProcess> m_process;
};
