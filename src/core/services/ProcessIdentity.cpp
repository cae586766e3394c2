#include "ProcessIdentity.h"

#include <QFile>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray readStat(qint32 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The fields after the command name, which may itself hold blanks and ')'.
QList<QByteArray> fieldsAfterName(const QByteArray &stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 1).simplified().split(' ');
}

} // namespace

std::optional<quint64> ProcessIdentity::parseStartTime(const QByteArray &statContents)
{
    // Field 22 overall; the list starts at field 3 (state).
    const QList<QByteArray> fields = fieldsAfterName(statContents);
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 value = fields.at(19).toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<char> ProcessIdentity::parseState(const QByteArray &statContents)
{
    const QList<QByteArray> fields = fieldsAfterName(statContents);
    if (fields.isEmpty() || fields.first().size() != 1)
        return std::nullopt;
    return fields.first().at(0);
}

std::optional<ProcessIdentity> ProcessIdentity::of(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray stat = readStat(pid);
    const auto start = parseStartTime(stat);
    if (!start || parseState(stat) == 'Z')
        return std::nullopt;
    return ProcessIdentity{pid, *start};
}

bool ProcessIdentity::isAlive() const
{
    const auto now = of(pid);
    return now && now->startTime == startTime;
}

bool ProcessIdentity::sendSignal(int signal) const
{
    if (pid <= 0)
        return false;
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return false;
    // The pidfd pins one process; if that is still the one we learned about,
    // the signal cannot reach anyone else however the pid is reused later.
    const bool same = isAlive();
    const bool sent = same && ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
    ::close(fd);
    return sent;
}
