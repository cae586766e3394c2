#pragma once
// What one finished child left behind: its status and the captured output.

#include <QByteArray>
#include <QString>

struct PelkProcessResult {
    // The exit status when the child exited, the signal number when a signal ended it.
    qint32 exitCode = 0;
    QByteArray stdout;
    QByteArray stderr;

    // Never absent: invalid UTF-8 sequences become U+FFFD.
    QString stdoutString() const { return QString::fromUtf8(stdout); }
    QString stderrString() const { return QString::fromUtf8(stderr); }
};
