#pragma once
// Standard error redirected into a file for as long as it lives, for code
// that reports there.

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace PelkTest {

class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        std::fclose(m_file);
    }
    QByteArray text() const
    {
        std::fflush(stderr);
        QByteArray out;
        std::rewind(m_file);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
            out.append(buf, qsizetype(n));
        return out;
    }

private:
    int m_saved = -1;
    FILE *m_file = nullptr;
};

} // namespace PelkTest
