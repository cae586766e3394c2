#pragma once
// A moment past which a thread begins no new call on a folder that may not
// answer (a network home gone stale, a disk that takes seconds a call): a
// process whose thread is held by the kernel in a call on such a folder
// cannot end, even killed, until that call returns, and every call begun
// after it would hold it again. The bound is shared (the quitting thread
// sets it) and looked at between calls by the thread it is bound to: a
// worker that owns those calls binds itself once. A call already begun is
// the system's to end; the closing of a file the thread had open is not
// held back, so nothing is left open.

#include <atomic>
#include <chrono>
#include <memory>

namespace FolderCallBound {

using Clock = std::chrono::steady_clock;
using End = std::atomic<Clock::rep>;

// No bound: the calls go on as long as they take.
inline constexpr Clock::rep none = Clock::time_point::max().time_since_epoch().count();

inline void set(End &end, Clock::time_point at)
{
    end.store(at.time_since_epoch().count(), std::memory_order_relaxed);
}

// Every later call on the calling thread keeps to `end`.
void bindThisThread(std::shared_ptr<const End> end);
// Whether the bound of this thread has passed; false for a thread with none.
bool passed();

} // namespace FolderCallBound
