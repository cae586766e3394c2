#pragma once
// Everything the version-and-logs view shows and does: the version summary,
// the release history of the application (newest first), the tail of its
// runtime log with a level filter, and refresh, copy, reveal and clear.
// One state per presented view: a sheet opened again starts afresh. Nothing
// here reports an error; unreadable logs and release lists show as empty.

#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"
#include "foundation/PelkReleaseLogRecord.h"
#include "design/PelkProductPalette.h"
#include "localization/PelkLanguage.h"
#include "views/PelkLogEntryModel.h"
#include "views/PelkReleaseRowModel.h"

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class PelkVersionLogsViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY inputsChanged)
    // Empty: the main bundle's version with the suite's fallbacks.
    Q_PROPERTY(QString shortVersion READ shortVersion WRITE setShortVersion NOTIFY inputsChanged)
    Q_PROPERTY(QString buildNumber READ buildNumber WRITE setBuildNumber NOTIFY inputsChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY inputsChanged)
    Q_PROPERTY(QString productPalette READ productPalette WRITE setProductPalette NOTIFY inputsChanged)
    // A sheet has a header with a close button, a background and Escape.
    Q_PROPERTY(bool closable READ closable WRITE setClosable NOTIFY inputsChanged)
    // A folder to read the log from instead of the application's shared logger.
    Q_PROPERTY(QString logDirectory READ logDirectory WRITE setLogDirectory NOTIFY inputsChanged)

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY inputsChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString versionValue READ versionValue NOTIFY inputsChanged)
    Q_PROPERTY(QString buildValue READ buildValue NOTIFY inputsChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY inputsChanged)
    Q_PROPERTY(QString logFileName READ logFileName NOTIFY inputsChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor categoryColor READ categoryColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor entryFill READ entryFill CONSTANT)
    // The brand mark: an identity's raw value, or empty for the running application's.
    Q_PROPERTY(QString brandApp READ brandApp NOTIFY inputsChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY inputsChanged)

    Q_PROPERTY(QStringList levelTitles READ levelTitles NOTIFY inputsChanged)
    Q_PROPERTY(int selectedLevelIndex READ selectedLevelIndex NOTIFY selectedLevelChanged)
    Q_PROPERTY(PelkLogEntryModel *entries READ entries CONSTANT)
    Q_PROPERTY(PelkReleaseRowModel *releases READ releases CONSTANT)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY entriesChanged)
    Q_PROPERTY(bool hasReleases READ hasReleases NOTIFY releasesChanged)
    Q_PROPERTY(bool copiedToast READ copiedToast NOTIFY copiedToastChanged)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY copyLabelChanged)
    // The room the screen leaves the sheet (its available size), which the
    // sheet's size and minimum are fitted to.
    Q_PROPERTY(QSize screenRoom READ screenRoom WRITE setScreenRoom NOTIFY screenRoomChanged)
    Q_PROPERTY(QSize sheetSize READ sheetSize NOTIFY screenRoomChanged)
    Q_PROPERTY(QSize sheetMinimumSize READ sheetMinimumSize NOTIFY screenRoomChanged)

public:
    static constexpr int shownEntryLimit = 120;
    static constexpr int copiedEntryLimit = 250;
    using Clipboard = std::function<void(const QString &)>;

    explicit PelkVersionLogsViewState(QObject *parent = nullptr);
    ~PelkVersionLogsViewState() override;

    QString appName() const { return m_appName; }
    void setAppName(const QString &name);
    QString shortVersion() const;
    void setShortVersion(const QString &value);
    QString buildNumber() const;
    void setBuildNumber(const QString &value);
    QString language() const { return m_language.rawValue(); }
    void setLanguage(const QString &code);
    QString productPalette() const;
    void setProductPalette(const QString &name);
    bool closable() const { return m_closable; }
    void setClosable(bool closable);
    QString logDirectory() const { return m_logDirectory; }
    void setLogDirectory(const QString &path);

    // Seams for hosts and tests; none of them is owned.
    void setLogger(PelkAppLogger *logger);
    void setBundle(const PelkBundle &bundle) { m_bundle = bundle; }
    void setFallbackReleases(QList<PelkReleaseLogRecord> records) { m_fallbackReleases = std::move(records); }
    void setClipboard(Clipboard clipboard) { m_clipboard = std::move(clipboard); }

    QVariantMap texts() const;
    QString headerTitle() const;
    QString versionValue() const { return u'v' + shortVersion(); }
    QString buildValue() const { return u'#' + buildNumber(); }
    // The summary card's badge always names the build.
    QString badgeText() const;
    QString logFileName() const;
    QColor accentColor() const;
    QColor categoryColor() const;
    static QColor entryFill();
    QString brandApp() const;
    bool rightToLeft() const { return m_language.isRTL(); }

    static QStringList levelTitles(PelkLanguage language);
    QStringList levelTitles() const { return levelTitles(m_language); }
    int selectedLevelIndex() const { return int(m_level.value); }
    PelkLogLevel selectedMinLevel() const { return m_level; }
    PelkLogEntryModel *entries() { return &m_entries; }
    PelkReleaseRowModel *releases() { return &m_releases; }
    bool hasEntries() const { return m_entries.rowCount() > 0; }
    bool hasReleases() const { return m_releases.rowCount() > 0; }
    bool copiedToast() const { return m_copied; }
    QString copyLabel() const;

    QSize screenRoom() const { return m_screenRoom; }
    void setScreenRoom(QSize room);
    // The designed size, never larger than `room` leaves with a margin (a
    // laptop at 125 %: 1093 x 614), and never below a floor the view still
    // works at.
    static QSize sheetSize(QSize room);
    static QSize sheetMinimumSize(QSize room);
    QSize sheetSize() const { return sheetSize(m_screenRoom); }
    QSize sheetMinimumSize() const { return sheetMinimumSize(m_screenRoom); }

    // The logger whose current file is read: the given one, one over
    // `logDirectory`, or the application's shared logger.
    PelkAppLogger &logger() const;
    // The logger as the pool thread that reads it holds it.
    std::shared_ptr<PelkAppLogger> loggerForWork() const;
    // Runs `work` with the logger on a pool thread (the log lives in the
    // home, which may be slow) and `then` with its result back here, unless
    // a later run of the same kind began meanwhile.
    template <typename Result>
    void offThread(quint64 &serial, std::function<Result(PelkAppLogger &)> work, std::function<void(Result)> then);

    // Each showing: the release list (the bundle's records for this
    // application, else the fallback ones) and the log tail.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectLevel(int index);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void clear();
    // Asks the host to close the sheet; an embedded view never does.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void inputsChanged();
    void selectedLevelChanged();
    void entriesChanged();
    void releasesChanged();
    void copiedToastChanged();
    void copyLabelChanged();
    void screenRoomChanged();
    void closeRequested();

private:
    void loadEntries();
    void putOnClipboard(const QString &text);
    QString resolve(const char *en, const char *tr) const;

    QString m_appName = QStringLiteral("PelkTask");
    QString m_shortVersion;
    QString m_buildNumber;
    PelkLanguage m_language = PelkLanguage::en;
    PelkProductPalette m_palette = PelkProductPalette::deepCobalt;
    bool m_closable = false;
    QString m_logDirectory;
    PelkAppLogger *m_logger = nullptr;
    // Shared with the reads under way, which may end after it is replaced.
    mutable std::shared_ptr<PelkAppLogger> m_ownLogger;
    std::optional<PelkBundle> m_bundle;
    QList<PelkReleaseLogRecord> m_fallbackReleases;
    Clipboard m_clipboard;

    PelkLogLevel m_level = PelkLogLevel::debug;
    PelkLogEntryModel m_entries;
    PelkReleaseRowModel m_releases;
    bool m_copied = false;
    quint64 m_entriesRead = 0;
    quint64 m_copiesMade = 0;
    quint64 m_revealsMade = 0;
    QSize m_screenRoom;
};
