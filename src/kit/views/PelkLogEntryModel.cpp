/*
 * Turns log entries into display values when a view asks for a role: the clock time is cut from
 * the stamp, the colour comes from the level, and the category gets its brackets.
 */
#include "views/PelkLogEntryModel.h"

#include "design/PelkGlassTokens.h"
#include "foundation/PelkModelRoles.h"

QVariant PelkLogEntryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkLogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case EntryIdRole: return entry.id;
    case TimeRole: return timeText(entry.timestamp);
    case LevelRole: return entry.level.label();
    case LevelColorRole: return levelColor(entry.level);
    case CategoryRole: return categoryText(entry.category);
    case Qt::DisplayRole:
    case MessageRole: return entry.message;
    default: return {};
    }
}

QHash<int, QByteArray> PelkLogEntryModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkLogEntryModel::setEntries(QList<PelkLogEntry> entries)
{
    // Every call resets the model, even with an equal list, so views rebuild all their rows.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

QString PelkLogEntryModel::timeText(const QString &timestamp)
{
    const qsizetype t = timestamp.indexOf(u'T');
    // "2024-05-01T09:30:15Z" has its T at 10, so mid(11, 8) gives "09:30:15". The time is cut out
    // as written, with no time zone conversion.
    return t < 0 ? timestamp.left(8) : timestamp.mid(t + 1, 8);
}

QColor PelkLogEntryModel::levelColor(PelkLogLevel level)
{
    switch (level) {
    case PelkLogLevel::debug: return PelkGlassTokens::textMuted();
    case PelkLogLevel::info: return PelkGlassTokens::success();
    case PelkLogLevel::warn: return PelkGlassTokens::warning();
    case PelkLogLevel::error: return PelkGlassTokens::danger();
    }
    // Covers a value outside the four cases, so every path returns a colour.
    return PelkGlassTokens::textMuted();
}
