/*
 * Keeps settings, per-day activity and the session history as JSON files in one folder, and reads
 * them back. Settings and history are saved through writeFile, which sets an undecodable file
 * aside first. The history turns on readSessions: it leaves its verdict in m_historyState, and
 * writeSessions goes by that verdict to refuse the write, set the old file aside or simply replace
 * it. Sessions that could not be written wait in m_pendingSessions, are added to what is loaded,
 * and go out with the next write that succeeds. These members are shared without a lock, so calls
 * on one object must not overlap.
 */
#include "FocusStorageService.h"

#include <QSet>

#include "util/AtomicFile.h"
#include "services/DayKey.h"
#include "util/UserDataFolder.h"

#include <QDir>
#include <QSet>
#include <QFileInfo>

#include <cstring>
#include <exception>
#include <utility>

namespace {

const QString kSettings = QStringLiteral("settings.json");
const QString kSessions = QStringLiteral("completed-sessions.json");

QString activityFile(const QString &dayKey)
{
    return QStringLiteral("activity-") + dayKey + QStringLiteral(".json");
}

template <typename T, typename F>
std::optional<QList<T>> decodeList(const QByteArray &bytes, F &&decode)
{
    // An element that makes decode throw ends the whole list: bad elements are not skipped one by
    // one, so a result is complete or absent.
    return Json::decodeBytes(bytes, [&](const Json::Value &root) {
        QList<T> out;
        const Json::Array a = root.toArray();
        out.reserve(qsizetype(a.size()));
        for (Json::Value e : a)
            out.append(decode(e));
        return out;
    });
}

template <typename T>
QByteArray encodeList(const QList<T> &items)
{
    // Json::EncodeError can leave this function, so the methods that write files call it inside a
    // try.
    Json::Node list = Json::Node::array(size_t(items.size()));
    for (const T &item : items)
        list.push(item.toJson());
    return Json::writeBytes(list);
}

} // namespace

QString FocusStorageService::standardDirectory()
{
    return UserDataFolder::path() + QStringLiteral("/PelkFocus");
}

// A relative directory is made absolute once, here, so a later change of the working directory
// does not move the files.
FocusStorageService::FocusStorageService(const std::optional<QString> &directory, Clock clock, CalendarSource calendar)
    : m_baseDirectory(directory ? QDir(*directory).absolutePath() : standardDirectory())
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
}

void FocusStorageService::makeFolder()
{
    // Made by a write, not by the making of this service: the window's
    // thread makes it and must not wait on the disk. Made again when it went.
    QDir().mkpath(m_baseDirectory);
}

QDateTime FocusStorageService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QString FocusStorageService::dayKey(const QDateTime &instant, const Calendar &calendar)
{
    return DayKey::dayKey(instant, calendar);
}

bool FocusStorageService::writeFile(const QString &name, const QByteArray &bytes, bool existingIsUnreadable,
                                    QString *error)
{
    // Callers pass true only after reading the present file and failing to decode it. When it
    // cannot be kept but is gone by now, there is nothing left to lose and the write goes on.
    if (existingIsUnreadable) {
        const auto kept = AtomicFile::keepUnreadable(path(name), now());
        if (!kept && QFileInfo::exists(path(name))) {
            // Never write over a file we could neither read nor keep.
            if (error)
                *error = QStringLiteral("the unreadable ") + name + QStringLiteral(" could not be kept");
            return false;
        }
        m_keptUnreadable = kept;
    }
    makeFolder();
    return AtomicFile::write(path(name), bytes, 0644, error);
}

FocusSettings FocusStorageService::loadSettings() const
{
    // Cleared first so that the flag describes this call alone. A missing file leaves it false,
    // because the defaults are then the real settings and may be written.
    m_lastReadUnreadable = false;
    if (const auto bytes = AtomicFile::read(path(kSettings))) {
        if (auto s = Json::decodeBytes(*bytes, [](const Json::Value &v) { return FocusSettings::fromJson(v); }))
            return std::move(*s);
        m_lastReadUnreadable = true;
    } else if (QFileInfo::exists(path(kSettings))) {
        m_lastReadUnreadable = true; // there, but the file system would not give it up
    }
    return FocusSettings::defaults();
}

bool FocusStorageService::saveSettings(const FocusSettings &settings, QString *error)
{
    QByteArray bytes;
    // Encoding comes before any work on the disk: settings that cannot be encoded leave the
    // present file neither moved nor replaced.
    try {
        bytes = Json::writeBytes(settings.toJson());
    } catch (const Json::EncodeError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // The file is decoded again here instead of relying on m_lastReadUnreadable, which speaks of
    // the last loadSettings and may be out of date, or unset if none ran.
    bool unreadable = false;
    if (const auto existing = AtomicFile::read(path(kSettings)))
        unreadable = !Json::decodeBytes(*existing, [](const Json::Value &v) { return FocusSettings::fromJson(v); });
    return writeFile(kSettings, bytes, unreadable, error);
}

QList<ActivitySlice> FocusStorageService::loadSlices(const QString &dayKey) const
{
    // A missing, unreadable or undecodable day gives an empty list, and no member records which of
    // these it was.
    if (const auto bytes = AtomicFile::read(path(activityFile(dayKey)))) {
        if (auto list = decodeList<ActivitySlice>(*bytes, [](const Json::Value &v) { return ActivitySlice::fromJson(v); }))
            return std::move(*list);
    }
    return {};
}

void FocusStorageService::saveSlices(const QList<ActivitySlice> &slices, const QString &dayKey)
{
    // The list is encoded as an argument, before the write begins, so an encoding failure leaves
    // the day's earlier file as it was.
    try {
        makeFolder();
        AtomicFile::write(path(activityFile(dayKey)), encodeList(slices));
    } catch (const Json::EncodeError &) {
    }
}

QList<ActivitySlice> FocusStorageService::loadSlicesForLast(qint64 days, const QDateTime &referenceDate,
                                                            const Calendar &calendar,
                                                            const std::function<bool()> &stopped) const
{
    QList<ActivitySlice> out;
    if (days < 1)
        return out;
    const QDateTime start = calendar.startOfDay(referenceDate);
    // With days = 3 the offsets run −2, −1, 0, so the reference day itself is the last one read.
    // `stopped` is asked before each day, the first included, and never in the middle of a file.
    for (qint64 offset = -(days - 1); offset <= 0 && !(stopped && stopped()); ++offset) {
        const QDateTime day = calendar.addingDays(start, offset);
        if (!day.isValid())
            continue;
        // Days without a file are normal and add nothing, so the result may cover fewer days than
        // were asked for.
        const QString file = path(activityFile(dayKey(day, calendar)));
        if (!QFileInfo::exists(file))
            continue;
        out.append(loadSlices(dayKey(day, calendar)));
    }
    return out;
}

std::optional<QList<CompletedFocusSession>> FocusStorageService::readSessions() const
{
    // Both details are reset so that they never describe an earlier read. Each return below sets
    // m_historyState, which callers look at next.
    m_historyProblem.clear();
    m_historyError = 0;
    int failure = 0;
    const auto bytes = AtomicFile::read(path(kSessions), 0, &failure);
    if (!bytes) {
        if (AtomicFile::isAccessFailure(failure)) {
            // Nothing was read whole: the file says nothing about its content.
            m_historyState = FocusHistoryState::cannotOpen;
            m_historyError = failure;
            return std::nullopt;
        }
        // A missing file is an empty history, not a failure: the result holds an empty list, while
        // nullopt is kept for a file whose sessions could not be had.
        m_historyState = FocusHistoryState::missing;
        return QList<CompletedFocusSession>();
    }
    // Parsing is done apart from decoding, unlike in decodeList, so that broken JSON and JSON with
    // unexpected content end in different states.
    Json::Document document;
    if (!document.parse(*bytes)) {
        m_historyState = FocusHistoryState::notJson;
        return std::nullopt;
    }
    // One context serves the whole list, so each record is decoded against the same instant.
    RecordContext context = RecordContext::at(now());
    // One bad record fails the read as a whole. Skipping it would let the next write drop it from
    // the file for good; this way the entire file is set aside first.
    try {
        QList<CompletedFocusSession> out;
        const Json::Array a = document.root().toArray();
        out.reserve(qsizetype(a.size()));
        for (Json::Value e : a)
            out.append(CompletedFocusSession::fromJson(e, context));
        m_historyState = FocusHistoryState::readable;
        return out;
    } catch (const std::exception &e) {
        m_historyState = FocusHistoryState::notUnderstood;
        m_historyProblem = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QList<CompletedFocusSession> FocusStorageService::loadCompletedSessions() const
{
    return readSessions().value_or(QList<CompletedFocusSession>()) + m_pendingSessions;
}

bool FocusStorageService::writeSessions(QList<CompletedFocusSession> sessions, bool append,
                                        QList<CompletedFocusSession> *written)
{
    // Needed even when replacing, although the list is then unused: this read sets the
    // m_historyState that decides below whether writing is allowed and whether the old file must
    // be kept.
    const auto existing = readSessions();
    // What could not be read is never written over: it stays as it is.
    if (m_historyState == FocusHistoryState::cannotOpen)
        return false;
    QList<CompletedFocusSession> list = append ? existing.value_or(QList<CompletedFocusSession>()) : QList<CompletedFocusSession>();
    // A held session the history got meanwhile (a write that landed after
    // its writer gave up on it) is the same session: written once.
    QSet<QUuid> known;
    for (const CompletedFocusSession &s : std::as_const(list))
        known.insert(s.id);
    // Held sessions go after those of the file and before the new ones, which keeps them in the
    // order they were handed over.
    for (const CompletedFocusSession &s : std::as_const(m_pendingSessions))
        if (!known.contains(s.id))
            list.append(s);
    list += std::move(sessions);
    if (append) {
        const Calendar cal = m_calendar ? m_calendar() : Calendar::current();
        const QDateTime cutoff = cal.addingDays(now(), -366);
        // Held and new sessions are subject to the limit too. The comparison is strict, so one
        // that ended exactly at the cutoff stays, and an invalid cutoff removes nothing.
        list.removeIf([&](const CompletedFocusSession &s) { return cutoff.isValid() && s.endedAt < cutoff; });
    }
    try {
        // What could be read but not decoded is kept aside first.
        const bool undecodable =
            m_historyState == FocusHistoryState::notJson || m_historyState == FocusHistoryState::notUnderstood;
        // encodeList runs before writeFile is entered, so a list that cannot be encoded does not
        // cause the old file to be moved aside.
        if (!writeFile(kSessions, encodeList(list), undecodable))
            return false;
    } catch (const Json::EncodeError &) {
        return false;
    }
    // Only now are the held sessions on disk. Clearing them any earlier would lose them if the
    // write failed.
    m_pendingSessions.clear();
    m_historyState = FocusHistoryState::readable;
    if (written)
        *written = std::move(list);
    return true;
}

bool FocusStorageService::saveCompletedSessions(const QList<CompletedFocusSession> &sessions)
{
    // A replacement holds what the caller wants, not what waited.
    const QList<CompletedFocusSession> waiting = std::exchange(m_pendingSessions, {});
    // writeSessions merges m_pendingSessions even when it does not append, which is why the list
    // was emptied beforehand. A failure puts it back.
    if (writeSessions(sessions, false))
        return true;
    m_pendingSessions = waiting;
    return false;
}

QList<CompletedFocusSession> FocusStorageService::appendCompletedSession(const CompletedFocusSession &session)
{
    QList<CompletedFocusSession> written;
    // Any failure leads to holding the session: a history that cannot be read, a refused write or
    // a failed encoding.
    if (writeSessions({session}, true, &written))
        return written;
    // Held until the file can be read again, and shown meanwhile.
    m_pendingSessions.append(session);
    return m_pendingSessions;
}

void FocusStorageService::holdSessions(const QList<CompletedFocusSession> &sessions)
{
    QSet<QUuid> held;
    for (const CompletedFocusSession &s : std::as_const(m_pendingSessions))
        held.insert(s.id);
    for (const CompletedFocusSession &s : sessions)
        if (!held.contains(s.id)) {
            // Adding the id at once also drops duplicates within `sessions` itself.
            held.insert(s.id);
            m_pendingSessions.append(s);
        }
}

QByteArray FocusStorageService::encodeSessions(const QList<CompletedFocusSession> &sessions)
{
    return encodeList(sessions);
}

std::optional<QList<CompletedFocusSession>> FocusStorageService::decodeSessions(const QByteArray &bytes,
                                                                                const QDateTime &now)
{
    const RecordContext context = RecordContext::at(now);
    try {
        // Failure may come as an empty optional or as an exception; the caller sees nullopt for
        // both.
        return decodeList<CompletedFocusSession>(
            bytes, [&context](const Json::Value &v) { return CompletedFocusSession::fromJson(v, context); });
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool FocusStorageService::writePendingSessions()
{
    if (m_pendingSessions.isEmpty())
        return true;
    // Appending an empty list is enough, since writeSessions adds the held sessions itself and
    // applies the age limit on the way.
    return writeSessions({}, true);
}
