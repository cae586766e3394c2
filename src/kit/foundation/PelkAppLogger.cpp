#include "PelkAppLogger.h"

#include "PelkFileError.h"
#include "PelkJsonLines.h"
#include "util/CoreFormat.h"
#include "util/UserDataFolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint64 kMinimumFileBytes = 4096;
constexpr quint64 kSharedMaxFileBytes = 2 * 1024 * 1024;
constexpr qint64 kSharedRotatedFiles = 5;

QString errorText(const char *operation, const QString &path, int errorNumber)
{
    return PelkFileError(QLatin1String(operation), path, errorNumber).description();
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Creates the folder and any missing parents, owner-only. Returns 0 or errno.
int makeOwnerOnlyPath(const QString &path)
{
    struct stat st;
    if (::stat(native(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const QString parent = QFileInfo(path).path();
    if (parent != path) {
        if (const int e = makeOwnerOnlyPath(parent))
            return e;
    }
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// write(2) until everything is out. Returns 0 or errno.
int writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// The file at `path` (a link is not followed); nothing (errno set) when it
// cannot be read.
std::optional<QByteArray> readWhole(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    const auto closed = qScopeGuard([fd] {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    });
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        return bytes;
    }
}

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of the present moment, in UTC.
QString timestampNow()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    qint64 days = ms / 86'400'000;
    qint64 rest = ms % 86'400'000;
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    const QDate date = QDate(1970, 1, 1).addDays(days);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(), date.day(),
                  int(rest / 3'600'000), int(rest / 60'000 % 60), int(rest / 1000 % 60), int(rest % 1000));
    return QString::fromLatin1(buf);
}

struct Redaction {
    QRegularExpression pattern;
    QString replacement;
};

// Compiled once per thread: matching shares no state between threads.
const std::vector<Redaction> &redactions()
{
    thread_local const std::vector<Redaction> table = [] {
        // \s and \b follow Unicode, as the patterns were written for.
        const auto options = QRegularExpression::UseUnicodePropertiesOption;
        // A secret's name, as a header, a query parameter, a JSON member or
        // prose writes it ("access_token", "client_secret" and "X-Api-Key"
        // hold one of these), with its quote when it is a member's name.
        const char *const named = R"((?i)((?:api[_-]?key|token|secret|password|passwd|verifier)["']?\s*[=:]\s*))";
        const std::pair<QString, const char *> source[] = {
            // RFC 6750's token characters, with its trailing "=" padding;
            // Basic credentials are base64.
            {QStringLiteral(R"((?i)(bearer\s+)[A-Za-z0-9._~+/\-]{8,}=*)"), R"(\1[REDACTED])"},
            {QStringLiteral(R"((?i)(basic\s+)[A-Za-z0-9+/]{8,}=*)"), R"(\1[REDACTED])"},
            {QStringLiteral(R"(\b(sk-[A-Za-z0-9_\-]{10,})\b)"), "[REDACTED_KEY]"},
            {QStringLiteral(R"(\b(AIza[0-9A-Za-z\-_]{16,})\b)"), "[REDACTED_KEY]"},
            // A quoted value, escapes and all (a JSON string, a quoted
            // header or setting), keeps its quotes.
            {QString::fromLatin1(named) + QStringLiteral(R"("(?:[^"\\]|\\.)*")"), R"(\1"[REDACTED]")"},
            {QString::fromLatin1(named) + QStringLiteral(R"('[^']*')"), R"(\1'[REDACTED]')"},
            // A bare value ends where a list, a query string or an object
            // goes on.
            {QString::fromLatin1(named) + QStringLiteral(R"((?!["'\[])[^\s,;"'&}]+)"), R"(\1[REDACTED])"},
        };
        std::vector<Redaction> out;
        for (const auto &[pattern, replacement] : source) {
            QRegularExpression re(pattern, options);
            if (!re.isValid())
                continue;
            re.optimize();
            out.push_back({std::move(re), QString::fromLatin1(replacement)});
        }
        return out;
    }();
    return table;
}

} // namespace

struct PelkAppLogger::Disk {
    Disk(QString appName, QString logDirectory, quint64 maxFileBytes, qint64 maxRotatedFiles)
        : m_appName(std::move(appName)), m_logDirectory(std::move(logDirectory)),
          m_currentFile(m_logDirectory + u'/' + slug(m_appName) + QStringLiteral(".log")),
          m_currentFileNative(native(m_currentFile)),
          m_maxFileBytes(maxFileBytes), m_maxRotatedFiles(maxRotatedFiles)
    {
    }

    void writeLineLocked(const std::string &line);
    // Rotates when the open current file has reached the threshold; true
    // when the caller must open the current file again.
    bool rotateIfNeededLocked(int currentFd);
    void reportWriteFailure(const QString &description) const;
    // Writes the current file anew beside it, `kept` then `line`, and puts
    // it in place; false (and says so) when that fails.
    bool writeWholeLocked(const QByteArray &kept, const std::string &line);
    QString rotatedLogFilePath(qint64 k) const { return m_currentFile + u'.' + QString::number(k); }
    const QString m_appName;
    const QString m_logDirectory;
    const QString m_currentFile;
    const QByteArray m_currentFileNative;
    const quint64 m_maxFileBytes;
    const qint64 m_maxRotatedFiles;
    // Held while the files are written or read; timed, as a reader gives
    // up on a disk that does not answer.
    std::timed_mutex m_lock;
    // Guarded by m_lock: the log's file system refused to add to the file
    // (FUSE's FAT cannot grow a file it did not just make), so each line
    // writes the file whole.
    bool m_writesWhole = false;
};

PelkAppLogger &PelkAppLogger::shared(const QString &appName, VersionProvider versionProvider)
{
    static std::mutex registryLock;
    static std::map<QString, std::unique_ptr<PelkAppLogger>> registry;
    std::lock_guard guard(registryLock);
    auto it = registry.find(appName);
    if (it == registry.end()) {
        if (!versionProvider)
            versionProvider = [] { return PelkAppVersion::current(PelkBundle::main()); };
        auto logger = std::make_unique<PelkAppLogger>(appName, std::nullopt, kSharedMaxFileBytes, kSharedRotatedFiles,
                                                      std::move(versionProvider));
        it = registry.emplace(appName, std::move(logger)).first;
    }
    return *it->second;
}

PelkAppLogger::PelkAppLogger(QString appName, std::optional<QString> directory, quint64 maxFileBytes,
                             qint64 maxRotatedFiles, VersionProvider versionProvider,
                             PelkSystemLog::Sink systemLogSink, PelkFileViewer fileViewer,
                             std::chrono::milliseconds stopLimit)
    : m_appName(std::move(appName)),
      m_systemLog(QStringLiteral("com.quespoon.") + slug(m_appName), QStringLiteral("runtime"),
                  std::move(systemLogSink)),
      m_versionProvider(std::move(versionProvider)),
      m_fileViewer(std::move(fileViewer)),
      m_stopLimit(stopLimit),
      m_disk(std::make_shared<Disk>(m_appName, directory ? *directory : defaultLogDirectory(m_appName),
                                    std::max(maxFileBytes, kMinimumFileBytes), std::max<qint64>(maxRotatedFiles, 1)))
{
}

QString PelkAppLogger::logDirectoryPath() const
{
    return m_disk->m_logDirectory;
}

QString PelkAppLogger::currentLogFilePath() const
{
    return m_disk->m_currentFile;
}

QString PelkAppLogger::rotatedLogFilePath(qint64 k) const
{
    return m_disk->rotatedLogFilePath(k);
}

quint64 PelkAppLogger::maxFileBytes() const
{
    return m_disk->m_maxFileBytes;
}

qint64 PelkAppLogger::maxRotatedFiles() const
{
    return m_disk->m_maxRotatedFiles;
}

QString PelkAppLogger::slug(const QString &appName)
{
    QString s = appName.toLower();
    s.replace(u' ', u'-');
    return s;
}

QString PelkAppLogger::defaultLogDirectory(const QString &appName)
{
    return UserDataFolder::path() + QStringLiteral("/QuespoOn/") + appName + QStringLiteral("/logs");
}

QString PelkAppLogger::redactSecrets(const QString &text)
{
    QString out = text;
    for (const Redaction &r : redactions())
        out.replace(r.pattern, r.replacement);
    return out;
}

void PelkAppLogger::log(PelkLogLevel level, const QString &category, const QString &message)
{
    const PelkAppVersion version = m_versionProvider ? m_versionProvider() : PelkAppVersion::current(PelkBundle());
    const QString redacted = redactSecrets(message);
    const PelkLogEntry entry(CoreFormat::uuidText(CoreFormat::newUuid()), timestampNow(), level, category, redacted,
                             version.shortVersion, version.buildNumber);
    m_systemLog.write(level, category, redacted);
    std::string line;
    line.reserve(size_t(200 + redacted.size() + category.size()));
    entry.appendJsonLine(line);

    // Started by the first line: a logger made only to read its files has
    // no thread.
    std::lock_guard guard(m_writerLock);
    if (!m_writer)
        m_writer = std::make_unique<PelkOrderedWorker>(PelkOrderedWorker::Mode::plainThread, QStringLiteral("PelkLog"));
    // One line a job: a stop finds the lines not begun still queued.
    m_writer->post(nullptr, [disk = m_disk, line = std::move(line)] {
        std::lock_guard files(disk->m_lock);
        disk->writeLineLocked(line);
    }, {});
}

PelkOrderedWorker *PelkAppLogger::writer() const
{
    std::lock_guard guard(m_writerLock);
    return m_writer.get();
}

PelkAppLogger::~PelkAppLogger()
{
    PelkOrderedWorker *lines = writer();
    if (!lines)
        return;
    // The lines logged are written until the stop limit: past it, those
    // not written are counted rather than holding the quit on a folder
    // that does not answer. Each went to the system log as it was logged.
    const PelkOrderedWorker::Stopped stopped = lines->stop(PelkOrderedWorker::Clock::now() + m_stopLimit);
    const int lost = stopped.dropped + stopped.kept + (stopped.underWay ? 1 : 0);
    if (lost > 0)
        m_disk->reportWriteFailure(
            QStringLiteral("the log's folder did not answer: %1 line(s) not written to %2 (the system log has them)")
                .arg(lost)
                .arg(m_disk->m_currentFile));
}

bool PelkAppLogger::flush() const
{
    PelkOrderedWorker *lines = writer();
    return !lines || lines->waitUntilIdle(m_stopLimit);
}

void PelkAppLogger::Disk::writeLineLocked(const std::string &line)
{
    // The folder check, the size test and the append share one open file:
    // the file's existence proves the folder's, and fstat on the descriptor
    // spares a second path lookup. This keeps a line at four system calls.
    // A link planted at the log's name is never followed (it could lead the
    // log into any file the user may write): it is replaced by a fresh file,
    // as a missing log is.
    const QByteArray &path = m_currentFileNative;
    constexpr int appending = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.constData(), appending);
    if (fd >= 0 && rotateIfNeededLocked(fd)) {
        ::close(fd);
        fd = ::open(path.constData(), appending);
    }
    if (fd >= 0) {
        if (m_writesWhole) {
            ::close(fd);
            const std::optional<QByteArray> kept = readWhole(path);
            if (!kept)
                reportWriteFailure(errorText("Cannot read", m_currentFile, errno));
            else
                writeWholeLocked(*kept, line);
            return;
        }
        const int e = writeAll(fd, line.data(), line.size());
        if (e == 0) {
            ::close(fd);
            return;
        }
        // Some file systems cannot add to a file at all (FUSE's FAT answers
        // EPERM), though they make, write and rename files: from then on
        // the log is written whole, as a fresh one is.
        ::close(fd);
        if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS) {
            if (const std::optional<QByteArray> kept = readWhole(path)) {
                m_writesWhole = writeWholeLocked(*kept, line);
                return;
            }
        }
        reportWriteFailure(errorText("Cannot write to", m_currentFile, e));
        return;
    }
    const int openError = errno;
    if (const int e = makeOwnerOnlyPath(m_logDirectory)) {
        reportWriteFailure(errorText("Cannot create the folder", m_logDirectory, e));
        return;
    }
    if (openError != ENOENT && openError != ELOOP) {
        reportWriteFailure(errorText("Cannot open", m_currentFile, openError));
        return;
    }
    writeWholeLocked({}, line);
}

bool PelkAppLogger::Disk::writeWholeLocked(const QByteArray &kept, const std::string &line)
{
    // A fresh file appears whole or not at all: written beside it, then renamed.
    QByteArray temp = native(m_logDirectory + u"/." + slug(m_appName) + QStringLiteral(".log.XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);   // created 0600
    if (fd < 0) {
        reportWriteFailure(errorText("Cannot create a file in", m_logDirectory, errno));
        return false;
    }
    int e = writeAll(fd, kept.constData(), size_t(kept.size()));
    if (!e)
        e = writeAll(fd, line.data(), line.size());
    if (!e && ::fsync(fd) != 0)
        e = errno;
    ::close(fd);
    if (!e && ::rename(temp.constData(), m_currentFileNative.constData()) != 0)
        e = errno;
    if (e) {
        ::unlink(temp.constData());
        reportWriteFailure(errorText("Cannot write", m_currentFile, e));
        return false;
    }
    return true;
}

bool PelkAppLogger::Disk::rotateIfNeededLocked(int currentFd)
{
    struct stat st;
    if (::fstat(currentFd, &st) != 0 || st.st_size < 0)
        return false;
    if (quint64(st.st_size) < m_maxFileBytes)
        return false;
    ::unlink(native(rotatedLogFilePath(m_maxRotatedFiles)).constData());
    for (qint64 i = m_maxRotatedFiles - 1; i >= 1; --i)
        ::rename(native(rotatedLogFilePath(i)).constData(), native(rotatedLogFilePath(i + 1)).constData());
    ::rename(m_currentFileNative.constData(), native(rotatedLogFilePath(1)).constData());
    return true;
}

void PelkAppLogger::Disk::reportWriteFailure(const QString &description) const
{
    // One write(2), so lines from several threads never mix.
    const QByteArray line = (u"[PelkAppLogger:" + m_appName + u"] write failed: " + description + u'\n').toUtf8();
    writeAll(STDERR_FILENO, line.constData(), size_t(line.size()));
}

QList<PelkLogEntry> PelkAppLogger::recentEntries(int limit, PelkLogLevel minimumLevel) const
{
    QList<PelkLogEntry> result;
    if (limit <= 0)
        return result;
    // A log folder that does not answer reads as an empty log.
    if (!flush())
        return result;
    std::unique_lock guard(m_disk->m_lock, std::chrono::steady_clock::now() + m_stopLimit);
    if (!guard.owns_lock())
        return result;
    QFile file(currentLogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    // Each line is checked on its own (the JSON parser rejects invalid
    // UTF-8), so one torn line cannot hide the rest of the log.
    PelkJsonLines::forEachReversed(bytes, [&](QByteArrayView line) {
        const std::optional<PelkLogEntry> entry = PelkLogEntry::decode(line);
        if (entry && entry->level >= minimumLevel)
            result.append(*entry);
        return result.size() < limit;
    });
    return result;
}

QString PelkAppLogger::exportPlainText(int limit, PelkLogLevel minimumLevel) const
{
    const QList<PelkLogEntry> entries = recentEntries(limit, minimumLevel);
    QStringList lines;
    lines.reserve(entries.size());
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        lines.append(it->plainTextLine());
    return lines.join(u'\n');
}

void PelkAppLogger::clear()
{
    flush();
    std::unique_lock guard(m_disk->m_lock, std::chrono::steady_clock::now() + m_stopLimit);
    if (!guard.owns_lock()) {
        m_disk->reportWriteFailure(QStringLiteral("the log's folder did not answer: not cleared"));
        return;
    }
    ::unlink(native(currentLogFilePath()).constData());
    for (qint64 k = 1; k <= maxRotatedFiles(); ++k)
        ::unlink(native(rotatedLogFilePath(k)).constData());
}

void PelkAppLogger::revealInFinder() const
{
    flush();
    makeOwnerOnlyPath(logDirectoryPath());
    if (QFileInfo::exists(currentLogFilePath()))
        m_fileViewer.revealFile(currentLogFilePath());
    else
        m_fileViewer.openFolder(logDirectoryPath());
}
