/*
 * Holds a cancelled flag and a weak reference to the child under one lock, so whichever of
 * attach() and cancel() comes second sees the other's effect and requests termination.
 */
#include "PelkProcessCancellation.h"

#include "PelkChildProcess.h"

bool PelkProcessCancellation::isCancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancelled;
}

void PelkProcessCancellation::attach(const std::shared_ptr<PelkChildProcess> &process)
{
    std::lock_guard guard(m_lock);
    m_process = process;
    if (m_cancelled && process && process->isRunning())
        process->requestTermination();
}

void PelkProcessCancellation::cancel()
{
    std::lock_guard guard(m_lock);
    m_cancelled = true;
    if (auto process = m_process.lock(); process && process->isRunning())
        process->requestTermination();
}
