/*
 * Backs the version and logs sheet: it gathers version texts, release records and filtered log
 * entries, and carries out the log actions. Release records are loaded on the caller's thread,
 * while log reads, copies, clears and reveals go through offThread() and return their results to
 * this object's thread. A counter for each kind of work lets a newer request discard an older
 * answer. Changing the application name or the log directory drops the view's own logger but reads
 * nothing; entries are read by reload(), refresh(), selectLevel() and clear().
 */
#include "views/PelkVersionLogsViewState.h"

#include "design/PelkGlassTokens.h"
#include "emblems/PelkAppIdentity.h"
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkReleaseLogReader.h"
#include "localization/PelkLocalizationStore.h"
#include "views/PelkVersionBadgePresenter.h"

#include <QClipboard>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

PelkVersionLogsViewState::PelkVersionLogsViewState(QObject *parent) : QObject(parent)
{
    connect(&m_entries, &QAbstractItemModel::modelReset, this, &PelkVersionLogsViewState::entriesChanged);
    connect(&m_releases, &QAbstractItemModel::modelReset, this, &PelkVersionLogsViewState::releasesChanged);
}

PelkVersionLogsViewState::~PelkVersionLogsViewState() = default;

void PelkVersionLogsViewState::setAppName(const QString &name)
{
    if (name == m_appName)
        return;
    m_appName = name;
    // The own logger was built for the old name; the next call of logger() builds another. Work
    // already queued keeps the old one alive through its shared pointer.
    m_ownLogger.reset();
    Q_EMIT inputsChanged();
}

QString PelkVersionLogsViewState::shortVersion() const
{
    if (!m_shortVersion.isEmpty())
        return m_shortVersion;
    // A bundle set on this view comes before the main one, here and in buildNumber() and reload().
    return PelkAppVersion::current(m_bundle.value_or(PelkBundle::main())).shortVersion;
}

void PelkVersionLogsViewState::setShortVersion(const QString &value)
{
    if (value == m_shortVersion)
        return;
    m_shortVersion = value;
    Q_EMIT inputsChanged();
}

QString PelkVersionLogsViewState::buildNumber() const
{
    if (!m_buildNumber.isEmpty())
        return m_buildNumber;
    return PelkAppVersion::current(m_bundle.value_or(PelkBundle::main())).buildNumber;
}

void PelkVersionLogsViewState::setBuildNumber(const QString &value)
{
    if (value == m_buildNumber)
        return;
    m_buildNumber = value;
    Q_EMIT inputsChanged();
}

void PelkVersionLogsViewState::setLanguage(const QString &code)
{
    const PelkLanguage language = PelkLanguage::fromRaw(code).value_or(PelkLanguage::en);
    if (language == m_language)
        return;
    // records() refers to the model's own list; setRecords() takes its list by value, so handing
    // it back passes a copy and not an alias.
    m_language = language;
    // Release texts are resolved per language.
    m_releases.setRecords(m_releases.records(), m_language);
    Q_EMIT inputsChanged();
    // The copy button's label is translated as well but has a signal of its own.
    Q_EMIT copyLabelChanged();
}

QString PelkVersionLogsViewState::productPalette() const
{
    return m_palette.rawValue();
}

void PelkVersionLogsViewState::setProductPalette(const QString &name)
{
    // An unknown name selects deepCobalt and is not reported as an error.
    const PelkProductPalette palette = PelkProductPalette::fromRaw(name).value_or(PelkProductPalette::deepCobalt);
    if (palette == m_palette)
        return;
    m_palette = palette;
    Q_EMIT inputsChanged();
}

void PelkVersionLogsViewState::setClosable(bool closable)
{
    if (closable == m_closable)
        return;
    m_closable = closable;
    Q_EMIT inputsChanged();
}

void PelkVersionLogsViewState::setScreenRoom(QSize room)
{
    if (room == m_screenRoom)
        return;
    m_screenRoom = room;
    Q_EMIT screenRoomChanged();
}

namespace {
// The room left around the sheet: the window manager's frame and a strip of
// the window below.
constexpr int sheetMarginWidth = 40;
constexpr int sheetMarginHeight = 60;
// The floor the view still works at, above the screen's room if need be.
constexpr QSize sheetFloor(320, 240);

// Takes the margins off the room, caps the designed size at the rest, then applies the floor last
// so that it wins. For 860x680 in a 1280x720 room the result is 860x660; in a 300x200 room the
// rest is 260x140, and the floor gives 320x240.
QSize fitted(QSize designed, QSize room)
{
    return {std::max(sheetFloor.width(), std::min(designed.width(), room.width() - sheetMarginWidth)),
            std::max(sheetFloor.height(), std::min(designed.height(), room.height() - sheetMarginHeight))};
}
} // namespace

QSize PelkVersionLogsViewState::sheetSize(QSize room)
{
    return fitted(QSize(860, 680), room);
}

QSize PelkVersionLogsViewState::sheetMinimumSize(QSize room)
{
    // It goes through the same fitting as sheetSize(), so the minimum cannot exceed the size: in a
    // 500x400 room both are 460x340.
    return fitted(QSize(600, 440), room);
}

void PelkVersionLogsViewState::setLogDirectory(const QString &path)
{
    if (path == m_logDirectory)
        return;
    m_logDirectory = path;
    m_ownLogger.reset();
    Q_EMIT inputsChanged();
}

void PelkVersionLogsViewState::setLogger(PelkAppLogger *logger)
{
    m_logger = logger;
    Q_EMIT inputsChanged();
}

// Picks the host's logger first, then the shared one for the application name when no directory is
// set, and otherwise an own logger for that directory. The own one is built on first use, with the
// shared logger's size and rotation limits, and kept until the name or the directory changes.
PelkAppLogger &PelkVersionLogsViewState::logger() const
{
    if (m_logger)
        return *m_logger;
    if (m_logDirectory.isEmpty())
        return PelkAppLogger::shared(m_appName);
    if (!m_ownLogger) {
        const PelkAppLogger &shared = PelkAppLogger::shared(m_appName);
        m_ownLogger = std::make_shared<PelkAppLogger>(m_appName, m_logDirectory, shared.maxFileBytes(),
                                                      shared.maxRotatedFiles(), PelkAppLogger::VersionProvider());
    }
    return *m_ownLogger;
}

std::shared_ptr<PelkAppLogger> PelkVersionLogsViewState::loggerForWork() const
{
    PelkAppLogger &used = logger();
    // Sharing ownership lets queued work finish on this logger even if the view is destroyed or
    // pointed at another directory meanwhile.
    if (m_ownLogger.get() == &used)
        return m_ownLogger;
    // The host's logger or the process's: they outlive the view.
    return std::shared_ptr<PelkAppLogger>(std::shared_ptr<PelkAppLogger>(), &used);
}

// Runs `work` with the logger on a pool thread, then `then` on this object's thread, unless a
// newer request has raised the same counter. Two quick level choices take `m_entriesRead` from 0
// to 1 and 2; the answer carrying 1 no longer matches and is dropped. The work itself still runs:
// only its answer is discarded. `serial` must be a member of this object, because the continuation
// reads it by reference after this call has returned.
template <typename Result>
void PelkVersionLogsViewState::offThread(quint64 &serial, std::function<Result(PelkAppLogger &)> work,
                                         std::function<void(Result)> then)
{
    const quint64 asked = ++serial;
    // QPromise can only be moved; the shared pointer lets the pool's task be copied and keeps the
    // promise alive until the result is in.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // One thread, so a clear and the reads around it run in the order asked.
    static QThreadPool *const logWork = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    // The logger is resolved in the capture list, still on the caller's thread, so the pool never
    // touches `m_ownLogger`.
    logWork->start([promise, work = std::move(work), logger = loggerForWork()] {
        promise->addResult(work(*logger));
        promise->finish();
    });
    // With this object as the context, the continuation is not run once the view is gone, which
    // also keeps the reference to the counter valid.
    future.then(this, [&serial, asked, then = std::move(then)](Result result) {
        if (asked == serial)
            then(std::move(result));
    });
}

QString PelkVersionLogsViewState::resolve(const char *en, const char *tr) const
{
    return pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), m_language);
}

QVariantMap PelkVersionLogsViewState::texts() const
{
    // Built afresh on each read in the current language. The keys are fixed; only the values are
    // translated.
    return {
        {QStringLiteral("close"), resolve("Close", "Kapat")},
        {QStringLiteral("summaryTitle"), resolve("Version & Release Info", "Sürüm Bilgileri")},
        {QStringLiteral("summaryText"),
         resolve("Application version details, full release changelog from initial release to latest, and runtime logs.",
                 "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik geçmişi ve çalışma logları.")},
        {QStringLiteral("versionTitle"), QString(resolve("Version", "Sürüm") + u':')},
        {QStringLiteral("buildTitle"), QStringLiteral("Build:")},
        {QStringLiteral("historyTitle"), resolve("Release History (CHANGELOG)", "Sürüm Geçmişi (Değişiklik Logu)")},
        {QStringLiteral("historyEmpty"),
         resolve("No release log records found for this build.", "Bu derleme için sürüm geçmişi kaydı bulunamadı.")},
        {QStringLiteral("logsTitle"), resolve("Rotating Runtime Logs", "Uygulama Çalışma Logları")},
        {QStringLiteral("refreshTooltip"), resolve("Refresh logs", "Logları yenile")},
        {QStringLiteral("folder"), resolve("Folder", "Klasör")},
        {QStringLiteral("clear"), resolve("Clear", "Temizle")},
        {QStringLiteral("logsEmpty"),
         resolve("No runtime log entries match the filter yet.", "Filtreye uyan çalışma logu henüz yok.")},
    };
}

QString PelkVersionLogsViewState::headerTitle() const
{
    return m_appName + u" · " + resolve("Version & Logs", "Sürüm & Loglar");
}

QString PelkVersionLogsViewState::badgeText() const
{
    // Uses the badge's own formatter with the build always shown, so the sheet and the badge
    // cannot drift apart in format.
    return PelkVersionBadgePresenter::badgeText(shortVersion(), buildNumber(), true);
}

QString PelkVersionLogsViewState::logFileName() const
{
    return QFileInfo(logger().currentLogFilePath()).fileName();
}

QColor PelkVersionLogsViewState::accentColor() const
{
    return m_palette.accentColor();
}

QColor PelkVersionLogsViewState::categoryColor() const
{
    QColor color = accentColor();
    // Scaled, not set, so an accent that is already translucent stays in proportion: an alpha of
    // 0.5 becomes 0.45.
    color.setAlphaF(color.alphaF() * 0.9f);
    return color;
}

QColor PelkVersionLogsViewState::entryFill()
{
    QColor fill = PelkGlassTokens::surface1();
    fill.setAlphaF(fill.alphaF() * 0.65f);
    return fill;
}

QString PelkVersionLogsViewState::brandApp() const
{
    const auto identity = PelkAppIdentity::resolve(m_appName);
    // Empty when the name matches no known identity.
    return identity ? identity->rawValue() : QString();
}

QStringList PelkVersionLogsViewState::levelTitles(PelkLanguage language)
{
    return {pelkText(QStringLiteral("All"), QStringLiteral("Tümü"), language), QStringLiteral("INFO+"),
            QStringLiteral("WARN+"), QStringLiteral("ERROR")};
}

QString PelkVersionLogsViewState::copyLabel() const
{
    return m_copied ? resolve("Copied", "Kopyalandı") : resolve("Copy", "Kopyala");
}

void PelkVersionLogsViewState::reload()
{
    QList<PelkReleaseLogRecord> records =
        PelkReleaseLogReader::loadBundled(m_appName, m_bundle.value_or(PelkBundle::main()));
    // The fallback list replaces the bundled records only when there are none; the two are not
    // merged.
    if (records.isEmpty())
        records = m_fallbackReleases;
    m_releases.setRecords(std::move(records), m_language);
    // The releases are in place when reload() returns, but the entries arrive later, through the
    // continuation.
    loadEntries();
}

void PelkVersionLogsViewState::selectLevel(int index)
{
    const QList<PelkLogLevel> levels = PelkLogLevel::allCases();
    // An index outside the list of levels is ignored: the filter stays as it is and nothing is
    // read.
    if (index < 0 || index >= levels.size())
        return;
    const bool changed = levels.at(index) != m_level;
    m_level = levels.at(index);
    if (changed)
        Q_EMIT selectedLevelChanged();
    // Read even when the level is unchanged, so choosing the same filter again refreshes the
    // entries.
    loadEntries();
}

void PelkVersionLogsViewState::refresh()
{
    loadEntries();
}

void PelkVersionLogsViewState::copy()
{
    // Copied at the click, so the worker reads no member of this object and a later change of
    // filter does not alter what is copied.
    const PelkLogLevel level = m_level;
    // Copies have their own counter, so a refresh does not cancel one; of two quick copies only
    // the later reaches the clipboard.
    offThread<QString>(
        m_copiesMade, [level](PelkAppLogger &log) { return log.exportPlainText(copiedEntryLimit, level); },
        [this](QString text) { putOnClipboard(text); });
}

void PelkVersionLogsViewState::putOnClipboard(const QString &text)
{
    // A clipboard function set by the host replaces the system's. Otherwise the cast gives null
    // under a plain QCoreApplication, and no clipboard is touched.
    if (m_clipboard) {
        m_clipboard(text);
    } else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->clipboard()->clear();
        app->clipboard()->setText(text);
    }
    // A further copy while the flag is still set writes the text again but sends no signals.
    if (!m_copied) {
        m_copied = true;
        Q_EMIT copiedToastChanged();
        Q_EMIT copyLabelChanged();
    }
}

void PelkVersionLogsViewState::reveal()
{
    // The log is flushed to its file first, and the file manager asked on
    // the bus: on the log's thread, after the reads and the clear before it.
    offThread<bool>(
        m_revealsMade,
        [](PelkAppLogger &log) {
            // offThread() needs a result to deliver, so a bool stands in for one and the
            // continuation ignores it.
            log.revealInFinder();
            return true;
        },
        [](bool) {});
}

void PelkVersionLogsViewState::clear()
{
    // Cleared, then read again, on the pool thread in that order.
    const PelkLogLevel level = m_level;
    // Shares its counter with loadEntries(), so a read asked for before the clear cannot put the
    // old entries back afterwards.
    offThread<QList<PelkLogEntry>>(
        m_entriesRead,
        [level](PelkAppLogger &log) {
            log.clear();
            return log.recentEntries(shownEntryLimit, level);
        },
        [this](QList<PelkLogEntry> entries) { m_entries.setEntries(entries); });
}

void PelkVersionLogsViewState::close()
{
    // Only asks: closing is left to whoever listens, and a view that is not closable ignores the
    // call.
    if (m_closable)
        Q_EMIT closeRequested();
}

void PelkVersionLogsViewState::loadEntries()
{
    // The level is taken by value for the worker, while setEntries() runs on this object's thread,
    // where the model is used.
    const PelkLogLevel level = m_level;
    offThread<QList<PelkLogEntry>>(
        m_entriesRead, [level](PelkAppLogger &log) { return log.recentEntries(shownEntryLimit, level); },
        [this](QList<PelkLogEntry> entries) { m_entries.setEntries(entries); });
}
