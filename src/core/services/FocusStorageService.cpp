#include "FocusStorageService.h"

#include "util/AtomicFile.h"
#include "services/DayKey.h"
#include "util/UserDataFolder.h"

#include <QDir>
#include <QFileInfo>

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

FocusStorageService::FocusStorageService(const std::optional<QString> &directory, Clock clock, CalendarSource calendar)
    : m_baseDirectory(directory ? QDir(*directory).absolutePath() : standardDirectory())
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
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
    return AtomicFile::write(path(name), bytes, 0644, error);
}

FocusSettings FocusStorageService::loadSettings() const
{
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
    try {
        bytes = Json::writeBytes(settings.toJson());
    } catch (const Json::EncodeError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    bool unreadable = false;
    if (const auto existing = AtomicFile::read(path(kSettings)))
        unreadable = !Json::decodeBytes(*existing, [](const Json::Value &v) { return FocusSettings::fromJson(v); });
    return writeFile(kSettings, bytes, unreadable, error);
}

QList<ActivitySlice> FocusStorageService::loadSlices(const QString &dayKey) const
{
    if (const auto bytes = AtomicFile::read(path(activityFile(dayKey)))) {
        if (auto list = decodeList<ActivitySlice>(*bytes, [](const Json::Value &v) { return ActivitySlice::fromJson(v); }))
            return std::move(*list);
    }
    return {};
}

void FocusStorageService::saveSlices(const QList<ActivitySlice> &slices, const QString &dayKey)
{
    try {
        AtomicFile::write(path(activityFile(dayKey)), encodeList(slices));
    } catch (const Json::EncodeError &) {
    }
}

QList<ActivitySlice> FocusStorageService::loadSlicesForLast(qint64 days, const QDateTime &referenceDate,
                                                            const Calendar &calendar) const
{
    QList<ActivitySlice> out;
    if (days < 1)
        return out;
    const QDateTime start = calendar.startOfDay(referenceDate);
    for (qint64 offset = -(days - 1); offset <= 0; ++offset) {
        const QDateTime day = calendar.addingDays(start, offset);
        if (!day.isValid())
            continue;
        const QString file = path(activityFile(dayKey(day, calendar)));
        if (!QFileInfo::exists(file))
            continue;
        out.append(loadSlices(dayKey(day, calendar)));
    }
    return out;
}

std::optional<QList<CompletedFocusSession>> FocusStorageService::readSessions() const
{
    const auto bytes = AtomicFile::read(path(kSessions));
    if (!bytes)
        return QList<CompletedFocusSession>();
    RecordContext context = RecordContext::at(now());
    return decodeList<CompletedFocusSession>(
        *bytes, [&](const Json::Value &v) { return CompletedFocusSession::fromJson(v, context); });
}

QList<CompletedFocusSession> FocusStorageService::loadCompletedSessions() const
{
    return readSessions().value_or(QList<CompletedFocusSession>());
}

void FocusStorageService::saveCompletedSessions(const QList<CompletedFocusSession> &sessions)
{
    const bool unreadable = !readSessions().has_value();
    try {
        writeFile(kSessions, encodeList(sessions), unreadable);
    } catch (const Json::EncodeError &) {
    }
}

QList<CompletedFocusSession> FocusStorageService::appendCompletedSession(const CompletedFocusSession &session)
{
    const auto existing = readSessions();
    QList<CompletedFocusSession> list = existing.value_or(QList<CompletedFocusSession>());
    list.append(session);
    const Calendar cal = m_calendar ? m_calendar() : Calendar::current();
    const QDateTime cutoff = cal.addingDays(now(), -366);
    QList<CompletedFocusSession> kept;
    kept.reserve(list.size());
    for (const CompletedFocusSession &s : list) {
        if (!cutoff.isValid() || s.endedAt >= cutoff)
            kept.append(s);
    }
    try {
        writeFile(kSessions, encodeList(kept), !existing.has_value());
    } catch (const Json::EncodeError &) {
    }
    return kept;
}
