/*
 * Keeps a shared bound in thread-local state and checks it against the steady clock, so binding
 * affects only the calling thread.
 */
#include "FolderCallBound.h"

namespace FolderCallBound {

namespace {
thread_local std::shared_ptr<const End> t_end;
} // namespace

void bindThisThread(std::shared_ptr<const End> end)
{
    t_end = std::move(end);
}

bool passed()
{
    if (!t_end)
        return false;
    const Clock::rep end = t_end->load(std::memory_order_relaxed);
    return end != none && Clock::now().time_since_epoch().count() >= end;
}

} // namespace FolderCallBound
