#include "views/PelkReleaseRowModel.h"
#include "foundation/PelkModelRoles.h"

QVariant PelkReleaseRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkReleaseLogRecord &record = m_records.at(index.row());
    switch (role) {
    case RecordIdRole: return record.id();
    case Qt::DisplayRole:
    case VersionRole: return QString(u'v' + record.toVersion);
    case BuildLineRole: return buildLine(record);
    case DateRole: return record.shortDate();
    case SummaryRole: return record.localizedSummary(m_language);
    case DetailsRole: return detailLines(record, m_language);
    default: return {};
    }
}

QHash<int, QByteArray> PelkReleaseRowModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkReleaseRowModel::setRecords(QList<PelkReleaseLogRecord> records, PelkLanguage language)
{
    beginResetModel();
    m_records = std::move(records);
    m_language = language;
    endResetModel();
}

QString PelkReleaseRowModel::buildLine(const PelkReleaseLogRecord &record)
{
    return u"Build " + QString::number(record.toBuild) + u" · " + record.bumpKind + u'/' + record.section;
}

QStringList PelkReleaseRowModel::detailLines(const PelkReleaseLogRecord &record, PelkLanguage language)
{
    QStringList lines;
    for (const QString &detail : record.localizedDetails(language))
        lines.append(u"• " + detail);
    return lines;
}
