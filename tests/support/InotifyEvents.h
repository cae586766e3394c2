#pragma once
// The events an inotify descriptor (made with IN_NONBLOCK) holds right now,
// each handed to `each` in the order the kernel queued them.

#include <sys/inotify.h>
#include <unistd.h>

namespace PelkTest {

template<typename Each>
void drainInotify(int fd, Each each)
{
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            each(*event);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace PelkTest
