#pragma once

#include <QtGlobal>

#include <csignal>

#include <sys/resource.h>

namespace PelkTest
{

// Files written by this process stop at `bytes` while it lives: a write
// past it fails with EFBIG (the signal is ignored, as the app ignores it),
// root's included.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("cannot limit file sizes");
    }
    ~FileSizeLimit() { end(); }
    void end()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }

private:
    rlimit m_saved {};
    void (*m_previous)(int) = SIG_DFL;
};

} // namespace PelkTest
