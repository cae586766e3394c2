#pragma once
// An application's runtime log: one JSON-lines file per application under the
// suite folder, rotated by size, every message redacted and mirrored to the
// system log. Safe to share between threads; nothing here throws. Write
// failures end in one line on standard error, read failures in empty results.
//
// A line is made on the thread that logs and written by the logger's own
// worker (PelkOrderedWorker), in the order logged: a window's thread that
// logs never waits on the disk (a network home gone slow). The readers,
// clear() and the destructor first wait for the lines logged before them
// to be written, for the stop limit at most: a log folder that stops
// answering never holds the quit. The destructor stops the worker by its
// rule: the lines not written by then (each mirrored to the system log
// already) are counted on standard error, and a write under way is left to
// its thread, which holds only what it shares with the logger.

#include "PelkAppVersion.h"
#include "PelkFileViewer.h"
#include "PelkLogEntry.h"
#include "PelkLogLevel.h"
#include "PelkOrderedWorker.h"
#include "PelkSystemLog.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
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
                  PelkFileViewer fileViewer = PelkFileViewer(),
                  std::chrono::milliseconds stopLimit = PelkOrderedWorker::defaultStopLimit);
    ~PelkAppLogger();
    PelkAppLogger(const PelkAppLogger &) = delete;
    PelkAppLogger &operator=(const PelkAppLogger &) = delete;

    void log(PelkLogLevel level, const QString &category, const QString &message);
    void debug(const QString &message, const QString &category) { log(PelkLogLevel::debug, category, message); }
    void info(const QString &message, const QString &category) { log(PelkLogLevel::info, category, message); }
    void warn(const QString &message, const QString &category) { log(PelkLogLevel::warn, category, message); }
    void error(const QString &message, const QString &category) { log(PelkLogLevel::error, category, message); }

    // Returns once every line logged before the call is written (or its
    // failure said), true; false when the stop limit passed first.
    bool flush() const;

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
    QUrl logDirectoryURL() const { return QUrl::fromLocalFile(logDirectoryPath()); }
    QUrl currentLogFileURL() const { return QUrl::fromLocalFile(currentLogFilePath()); }
    QString logDirectoryPath() const;
    QString currentLogFilePath() const;
    QString rotatedLogFilePath(qint64 k) const;
    quint64 maxFileBytes() const;
    qint64 maxRotatedFiles() const;
    const PelkSystemLog &systemLog() const { return m_systemLog; }

    // pelktask for "PelkTask": lower case, each space a hyphen.
    static QString slug(const QString &appName);
    static QString defaultLogDirectory(const QString &appName);

private:
    // What the writer's thread uses: shared with it, so a write the disk
    // never ends outlives the logger safely.
    struct Disk;

    const QString m_appName;
    const PelkSystemLog m_systemLog;
    const VersionProvider m_versionProvider;
    const PelkFileViewer m_fileViewer;
    const std::chrono::milliseconds m_stopLimit;
    const std::shared_ptr<Disk> m_disk;
    // Made by the first line logged; none until then.
    mutable std::mutex m_writerLock;
    std::unique_ptr<PelkOrderedWorker> m_writer;
    PelkOrderedWorker *writer() const;
};
