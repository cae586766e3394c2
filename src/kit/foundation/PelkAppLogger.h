#pragma once
// An application's runtime log: one JSON-lines file per application under the
// suite folder, rotated by size, every message redacted and mirrored to the
// system log. Safe to share between threads; nothing here throws. Write
// failures end in one line on standard error, read failures in empty results.
//
// A line is made on the thread that logs and written by the logger's own
// thread, in the order logged: a window's thread that logs never waits on
// the disk (a network home gone slow). The readers, clear() and the
// destructor first wait for the lines logged before them to be written.

#include "PelkAppVersion.h"
#include "PelkFileViewer.h"
#include "PelkLogEntry.h"
#include "PelkLogLevel.h"
#include "PelkSystemLog.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <optional>

class PelkAppLogger final {
public:
    // Asked on every log call, from whichever thread logs.
    using VersionProvider = std::function<PelkAppVersion()>;

    // The process's logger for `appName` (exact, case-sensitive). The first
    // call creates it at the default location with 2 MiB files and five
    // rotated files; later calls ignore `versionProvider`. Without a provider
    // the main bundle's version is read on every call.
    static PelkAppLogger &shared(const QString &appName, VersionProvider versionProvider = {});

    // `directory` is the log folder itself; without one the folder is
    // <data home>/QuespoOn/<appName>/logs. The threshold is at least 4096
    // bytes and at least one rotated file is kept. Touches nothing on disk.
    PelkAppLogger(QString appName, std::optional<QString> directory, quint64 maxFileBytes, qint64 maxRotatedFiles,
                  VersionProvider versionProvider, PelkSystemLog::Sink systemLogSink = {},
                  PelkFileViewer fileViewer = PelkFileViewer());
    ~PelkAppLogger();
    PelkAppLogger(const PelkAppLogger &) = delete;
    PelkAppLogger &operator=(const PelkAppLogger &) = delete;

    void log(PelkLogLevel level, const QString &category, const QString &message);
    void debug(const QString &message, const QString &category) { log(PelkLogLevel::debug, category, message); }
    void info(const QString &message, const QString &category) { log(PelkLogLevel::info, category, message); }
    void warn(const QString &message, const QString &category) { log(PelkLogLevel::warn, category, message); }
    void error(const QString &message, const QString &category) { log(PelkLogLevel::error, category, message); }

    // Returns once every line logged before the call is written (or its
    // failure said).
    void flush() const;

    // Bearer tokens, API-key-shaped tokens and key=value secrets replaced.
    static QString redactSecrets(const QString &text);

    // Up to `limit` entries of the current file at or above the level, newest
    // first; lines that are not complete entries are skipped.
    QList<PelkLogEntry> recentEntries(int limit, PelkLogLevel minimumLevel) const;
    // The same selection, oldest first, one line per entry.
    QString exportPlainText(int limit, PelkLogLevel minimumLevel) const;
    // Deletes the current and every rotated file.
    void clear();
    // Shows the current file in the file manager, or the folder while there is none.
    void revealInFinder() const;

    QString appName() const { return m_appName; }
    QUrl logDirectoryURL() const { return QUrl::fromLocalFile(m_logDirectory); }
    QUrl currentLogFileURL() const { return QUrl::fromLocalFile(m_currentFile); }
    QString logDirectoryPath() const { return m_logDirectory; }
    QString currentLogFilePath() const { return m_currentFile; }
    QString rotatedLogFilePath(qint64 k) const { return m_currentFile + u'.' + QString::number(k); }
    quint64 maxFileBytes() const { return m_maxFileBytes; }
    qint64 maxRotatedFiles() const { return m_maxRotatedFiles; }
    const PelkSystemLog &systemLog() const { return m_systemLog; }

    // pelktask for "PelkTask": lower case, each space a hyphen.
    static QString slug(const QString &appName);
    static QString defaultLogDirectory(const QString &appName);

private:
    void writeLineLocked(const std::string &line);
    void writeQueuedLines();
    // Rotates when the open current file has reached the threshold; true
    // when the caller must open the current file again.
    bool rotateIfNeededLocked(int currentFd);
    void reportWriteFailure(const QString &description) const;
    // Writes the current file anew beside it, `kept` then `line`, and puts
    // it in place; false (and says so) when that fails.
    bool writeWholeLocked(const QByteArray &kept, const std::string &line);

    const QString m_appName;
    const QString m_logDirectory;
    const QString m_currentFile;
    const QByteArray m_currentFileNative;
    const quint64 m_maxFileBytes;
    const qint64 m_maxRotatedFiles;
    mutable std::mutex m_lock;
    // Guarded by m_lock: the log's file system refused to add to the file
    // (FUSE's FAT cannot grow a file it did not just make), so each line
    // writes the file whole.
    bool m_writesWhole = false;
    const PelkSystemLog m_systemLog;
    const VersionProvider m_versionProvider;
    const PelkFileViewer m_fileViewer;

    // The lines logged and not yet written, and the thread writing them
    // (started by the first line). Guarded by m_queueLock.
    mutable std::mutex m_queueLock;
    mutable std::condition_variable m_queueChanged;
    std::deque<std::string> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_writer;
};
